#pragma once

#include "importreport.h"
#include "questionbank.h"

#include <QString>

#include <optional>

// Aiken, the plain text that teachers write by hand: a question's text on
// a line of its own, its choices on the lines after it lettered "A." or
// "A)", and "ANSWER: B" naming the right one.
//
//     Сколько бит в байте?
//     A. 4
//     B) 8
//     ANSWER: B

namespace zorvo {

// Reads the text into the bank, one category named `category`. A question
// Moodle would not take (no choices, no "ANSWER:" line, an answer that names
// no choice) stops the reading with the error and its line; the bank then
// holds nothing of the text.
std::optional<ExchangeError> readAiken(const QString &text, const QString &category, QuestionBank &bank);

} // namespace zorvo
