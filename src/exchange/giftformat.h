#pragma once

#include "importreport.h"
#include "questionbank.h"

#include <QString>

#include <optional>

// GIFT, the text format of question banks: questions separated by blank
// lines, "::title::", "[html]" and the other text formats, answers in braces
// ("=" right, "~" wrong, "~%50%" a share of the mark, "#" feedback), "{T}"
// and "{F}", "$CATEGORY:" lines, "//" comments and the escapes "\:", "\~",
// "\=", "\#", "\{", "\}", "\\" and "\n".

namespace zorvo {

// Reads the text into the bank; questions of other kinds (short answers,
// numbers, essays, matching) are left out with a line in the report. A
// question Moodle would not take (braces that do not close, a weight that is
// no number, a picture that does not decode) stops the reading with the
// error; the bank then holds nothing of the text.
std::optional<ExchangeError> readGift(const QString &text, const QString &fallbackCategory, QuestionBank &bank,
                                      ImportReport &report);

// The bank as GIFT: a "$CATEGORY:" line before each category's questions,
// each question in the [html] format with its pictures as data URLs.
QString writeGift(const QuestionBank &bank);

// The text with GIFT's reserved characters escaped, line breaks as "\n".
QString giftEscaped(const QString &text);

} // namespace zorvo
