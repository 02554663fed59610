/*
 * Parses Aiken text line by line into a local category and appends that category to the bank only
 * once the last line has been accepted, so an early error return leaves the bank untouched. One
 * optional pending question is the whole state of the parser: the first non-blank line opens it,
 * further lines extend its text until a choice appears, and an answer line closes it. Blank lines
 * are skipped wherever they stand and end nothing.
 */
#include "aikenformat.h"

#include "questionbank.h"

#include <QRegularExpression>

namespace zorvo {

namespace {

constexpr int UntitledNameLength = 40;

struct Pending {
    BankQuestion question;
    QStringList text;
    // letters[i] is the upper-cased letter of question.choices[i]. The two lists grow together, so
    // an index found in one holds for the other.
    QList<QChar> letters;
};

} // namespace

std::optional<ExchangeError> readAiken(const QString &text, const QString &category, QuestionBank &bank)
{
    // Lines are trimmed before matching, so a bare "A." has no white space left after the dot and
    // does not count as a choice.
    static const QRegularExpression choiceLine(QStringLiteral("^([A-Za-z])[.)]\\s+(.*)$"));
    static const QRegularExpression answerLine(QStringLiteral("^ANSWER\\s*:\\s*(\\S*)\\s*$"),
                                               QRegularExpression::CaseInsensitiveOption);
    BankCategory read { category, {} };
    std::optional<Pending> pending;
    int number = 0;
    const QStringList lines = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
    const auto fail = [](qint64 line, const QString &message) { return ExchangeError { message, line, 0 }; };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qint64 lineNumber = i + 1;
        const QString line = lines[i].trimmed();
        if (line.isEmpty()) {
            continue;
        }
        // A question's first line is taken as text before any pattern is tried, so a question may
        // itself begin like a choice, as in "A. Pushkin wrote".
        if (!pending) {
            pending = Pending();
            pending->question.number = ++number;
            pending->question.line = lineNumber;
            pending->question.name = line.simplified().left(UntitledNameLength);
            pending->text.append(line);
            continue;
        }
        const QString label = questionLabel(pending->question);
        if (const QRegularExpressionMatch answer = answerLine.match(line); answer.hasMatch()) {
            const QString letter = answer.captured(1).toUpper();
            if (pending->question.choices.isEmpty()) {
                return fail(lineNumber, QStringLiteral("%1 has no choices before its ANSWER: line").arg(label));
            }
            // Only a single letter can name a choice, so an empty answer or "AB" gives -1. With
            // choices A, B and C, "ANSWER: c" gives 2. If a letter was used twice, the first
            // choice with it is the right one.
            const qsizetype right = letter.size() == 1 ? pending->letters.indexOf(letter[0]) : -1;
            if (right < 0) {
                return fail(lineNumber, QStringLiteral("%1: ANSWER: %2 names none of its choices").arg(label, letter));
            }
            pending->question.choices[right].fraction = 100;
            pending->question.html = plainTextToHtml(pending->text.join(u'\n'));
            // Named, as Moodle names them, by the start of the text.
            pending->question.name = pending->text.join(u' ').simplified().left(UntitledNameLength);
            read.questions.append(pending->question);
            pending.reset();
            continue;
        }
        if (const QRegularExpressionMatch choice = choiceLine.match(line); choice.hasMatch()) {
            pending->letters.append(choice.captured(1).toUpper()[0]);
            pending->question.choices.append({ plainTextToHtml(choice.captured(2).trimmed()), 0 });
            continue;
        }
        if (!pending->question.choices.isEmpty()) {
            return fail(lineNumber,
                        QStringLiteral("%1: a line after its choices is neither a choice (\"A. …\") "
                                       "nor its ANSWER: line")
                            .arg(label));
        }
        pending->text.append(line);
    }
    // The text ended with a question still open. The error points at the line where that question
    // began, not at the last line.
    if (pending) {
        return fail(pending->question.line,
                    QStringLiteral("%1 has no ANSWER: line").arg(questionLabel(pending->question)));
    }
    // Blank text is no error, but it adds no empty category either.
    if (!read.questions.isEmpty()) {
        bank.categories.append(read);
    }
    return std::nullopt;
}

} // namespace zorvo
