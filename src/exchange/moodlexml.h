#pragma once

#include "importreport.h"
#include "questionbank.h"

#include <QByteArray>

#include <optional>

class QIODevice;

// Moodle XML question banks (<quiz> of <question> elements): multichoice,
// truefalse and description questions and the categories they are in, their
// text in any of Moodle's text formats and the pictures the text shows, from
// base64 <file> elements and data URLs.

namespace zorvo {

// Reads the whole file into the bank. Questions of kinds that have no
// counterpart here (short answers, numbers, essays, matching) are left out
// with a line in the report. A file Moodle would not take (not XML, another
// root, a question without its text or name, a share of the mark that is no
// number, a picture that does not decode, declared entities) stops the
// reading with the error; the bank then holds nothing of the file.
// Questions before any category go into one named `fallbackCategory`.
std::optional<ExchangeError> readMoodleXml(const QByteArray &file, const QString &fallbackCategory, QuestionBank &bank,
                                           ImportReport &report);

// The bank as Moodle writes it: a category question before each category's
// questions, each question a multichoice one, its pictures as base64 files
// shown below its text.
void writeMoodleXml(const QuestionBank &bank, QIODevice &out);

} // namespace zorvo
