/*
 * Picks the reader or writer for a question bank and passes the bytes to it. An import runs from
 * path to bytes, then to a format and that format's reader; the size limit is tested at both entry
 * points, because readQuestionBank can also be given bytes that came from no file. Failures come
 * back as an ExchangeError, and an empty optional means success. An export goes by the file name
 * alone and knows two formats, XML and GIFT.
 */
#include "testexchange.h"

#include "aikenformat.h"
#include "giftformat.h"
#include "moodlexml.h"
#include "questiontext.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace zorvo {

namespace {

// 70000000 bytes become "70000000 bytes (66.8 MiB)"; the exact count stays in, as a file just over
// the limit would round to the limit itself.
QString sizeText(qint64 bytes)
{
    return QStringLiteral("%1 bytes (%2 MiB)").arg(bytes).arg(double(bytes) / (1 << 20), 0, 'f', 1);
}

std::optional<ExchangeError> tooLarge(qint64 bytes)
{
    return ExchangeError { QStringLiteral("the file has %1; files over %2 MiB are not imported")
                               .arg(sizeText(bytes))
                               .arg(ExchangeLimits::MaxFileBytes >> 20) };
}

} // namespace

BankFormat bankFormatOf(const QString &fileName, const QByteArray &content)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("xml")) {
        return BankFormat::MoodleXml;
    }
    if (suffix == QLatin1String("gift")) {
        return BankFormat::Gift;
    }
    // Decoded before looking, since in a UTF-16 file the first bytes are a mark and not the '<'.
    const QString text = decodeTextFile(content);
    if (text.trimmed().startsWith(u'<')) {
        return BankFormat::MoodleXml;
    }
    // MultilineOption lets ^ match at the start of each line, not just of the text.
    static const QRegularExpression answerLine(QStringLiteral("^\\s*ANSWER\\s*:"),
                                               QRegularExpression::MultilineOption
                                                   | QRegularExpression::CaseInsensitiveOption);
    // One brace anywhere decides for GIFT, which keeps its answers in braces, even when a line
    // happens to begin with "ANSWER:".
    if (answerLine.match(text).hasMatch() && !text.contains(u'{')) {
        return BankFormat::Aiken;
    }
    return BankFormat::Gift;
}

std::optional<ExchangeError> readQuestionBank(const QByteArray &content, const QString &fileName, QuestionBank &bank,
                                              ImportReport &report)
{
    if (content.size() > ExchangeLimits::MaxFileBytes) {
        return tooLarge(content.size());
    }
    // Only the last suffix goes: "history.v2.gift" gives the category name "history.v2".
    const QString fallback = QFileInfo(fileName).completeBaseName();
    switch (bankFormatOf(fileName, content)) {
    case BankFormat::MoodleXml:
        return readMoodleXml(content, fallback, bank, report);
    case BankFormat::Gift:
        return readGift(decodeTextFile(content), fallback, bank, report);
    case BankFormat::Aiken:
        return readAiken(decodeTextFile(content), fallback, bank);
    }
    return std::nullopt;
}

std::optional<ExchangeError> readQuestionBankFile(const QString &path, QuestionBank &bank, ImportReport &report)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return ExchangeError { file.errorString() };
    }
    if (file.size() > ExchangeLimits::MaxFileBytes) {
        return tooLarge(file.size());
    }
    // Read to one byte past the limit: a file that grows meanwhile is still refused.
    const QByteArray content = file.read(ExchangeLimits::MaxFileBytes + 1);
    // A failed read returns fewer bytes or none; without this test the part that arrived would be
    // parsed as the whole bank.
    if (file.error() != QFileDevice::NoError) {
        return ExchangeError { file.errorString() };
    }
    // The size test in there catches the one extra byte.
    return readQuestionBank(content, path, bank, report);
}

std::optional<BankFormat> exportFormatOf(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("xml")) {
        return BankFormat::MoodleXml;
    }
    if (suffix == QLatin1String("gift") || suffix == QLatin1String("txt")) {
        return BankFormat::Gift;
    }
    return std::nullopt;
}

QByteArray writeQuestionBank(const QuestionBank &bank, BankFormat format)
{
    // exportFormatOf yields just GIFT and XML, so what is not GIFT is written as XML.
    if (format == BankFormat::Gift) {
        return writeGift(bank).toUtf8();
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeMoodleXml(bank, buffer);
    return bytes;
}

} // namespace zorvo
