#pragma once

#include "importreport.h"
#include "questionbank.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Question banks in and out as files: the format told by the file's name
// and content, the size held to ExchangeLimits::MaxFileBytes.

namespace zorvo {

enum class BankFormat { MoodleXml, Gift, Aiken };

// ".xml" is Moodle XML and ".gift" GIFT; any other name goes by the content:
// XML, Aiken when it has "ANSWER:" lines and no braces, GIFT otherwise.
BankFormat bankFormatOf(const QString &fileName, const QByteArray &content);

// Reads a question bank in any of the three formats. Questions outside any
// category go into one named after the file.
std::optional<ExchangeError> readQuestionBank(const QByteArray &content, const QString &fileName, QuestionBank &bank,
                                              ImportReport &report);
// The same from a file, refused unread when it is larger than the limit.
std::optional<ExchangeError> readQuestionBankFile(const QString &path, QuestionBank &bank, ImportReport &report);

// ".xml" is written as Moodle XML; ".gift" and ".txt" as GIFT, as Moodle names
// its GIFT files. None for any other name.
std::optional<BankFormat> exportFormatOf(const QString &fileName);
QByteArray writeQuestionBank(const QuestionBank &bank, BankFormat format);

} // namespace zorvo
