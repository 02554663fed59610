/*
 * Builds the printable pages for one run and for a whole class as HTML strings, and paints such a
 * page on a printer or into a PDF. The two builders only assemble text; printSheet does the layout
 * through QTextDocument, and writeSheetPdf sets up a PDF device and hands it to printSheet. Names
 * that come from runs are escaped on their way into the HTML, a rule any new cell has to follow.
 */
#include "sheets.h"

#include "csv.h"
#include "runsource.h"

#include <QFile>
#include <QMap>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QTextDocument>

namespace zorvo {

namespace {

// Without this a name such as "a<b" would be read as the start of a tag and swallow the text after
// it.
QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

const QString SheetStyle
    = QStringLiteral("<style>body { font-family: 'DejaVu Sans', 'Liberation Sans', sans-serif; font-size: 10pt; }"
                     "h1 { font-size: 15pt; } h2 { font-size: 12pt; margin-top: 14pt; }"
                     "table { border-collapse: collapse; } th { background: #e8e8e8; text-align: left; }"
                     "td, th { padding: 2pt 6pt; }</style>");

// A run with total 7, maximum 10 and percent 70 gives "7 из 10 (70%)". The percent is the one
// stored in the run, not worked out again.
QString scoreText(const RunRecord &run)
{
    return QStringLiteral("%1 из %2 (%3%)").arg(run.total).arg(run.maximum).arg(run.percent);
}

} // namespace

QString takerSheetHtml(const RunRecord &run, bool withQuestions)
{
    QString html = QStringLiteral("<html><head>") + SheetStyle + QStringLiteral("</head><body>");
    html += QStringLiteral("<h1>") + esc(run.bookName) + QStringLiteral("</h1>");
    html += QStringLiteral("<table cellpadding=\"3\">");
    // Escapes both title and value, so callers pass plain text; markup passed in would appear
    // literally.
    const auto row = [&](const QString &title, const QString &value) {
        html += QStringLiteral("<tr><td>") + esc(title) + QStringLiteral("</td><td><b>") + esc(value)
            + QStringLiteral("</b></td></tr>");
    };
    row(QStringLiteral("Тест"), run.testName);
    row(QStringLiteral("Ученик"), run.taker.isEmpty() ? QStringLiteral("—") : run.taker);
    row(QStringLiteral("Дата"), localTimeText(run.started));
    row(QStringLiteral("Длительность"), durationText(run.durationSeconds()));
    row(QStringLiteral("Правильных ответов"), scoreText(run));
    // The ending gets a row only when the run stopped in some way other than being finished.
    if (run.ending != RunFinished) {
        row(QStringLiteral("Окончание"), endingText(run.ending));
    }
    html += QStringLiteral("</table>");
    if (withQuestions) {
        html += QStringLiteral(
            "<h2>Вопросы</h2><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr><th>№</th><th>Вопрос</th>"
            "<th>Ответ</th></tr>");
        // Positions count from 0 and are shown from 1. Any score but zero counts as right.
        for (const AnswerRecord &a : run.answers) {
            html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>")
                        .arg(a.position + 1)
                        .arg(esc(a.questionName),
                             a.score ? QStringLiteral("правильно") : QStringLiteral("<b>неправильно</b>"));
        }
        html += QStringLiteral("</table>");
    }
    html += QStringLiteral("</body></html>");
    return html;
}

QString classSheetHtml(const QString &bookName, const QList<RunRecord> &runs)
{
    // QMap keeps its keys sorted, so tests come out by ascending number, and within a test the
    // runs keep the order of the list passed in.
    QMap<int, QList<RunRecord>> byTest;
    for (const RunRecord &r : runs) {
        byTest[r.testNumber].append(r);
    }
    QString html = QStringLiteral("<html><head>") + SheetStyle + QStringLiteral("</head><body>");
    html += QStringLiteral("<h1>") + esc(bookName) + QStringLiteral(": результаты класса</h1>");
    if (byTest.isEmpty()) {
        html += QStringLiteral("<p>Результатов нет.</p>");
    }
    for (auto it = byTest.cbegin(); it != byTest.cend(); ++it) {
        const QList<RunRecord> &list = it.value();
        // Averages the stored whole percents, so each run weighs the same whatever its maximum: 67
        // and 50 give 117 / 2 = 58.5, shown as 59. A test is in the map only once a run was
        // appended, so the list is never empty and neither first() nor the division can fail.
        int percentSum = 0;
        for (const RunRecord &r : list) {
            percentSum += r.percent;
        }
        html += QStringLiteral("<h2>Тест %1: %2</h2>").arg(it.key()).arg(esc(list.first().testName));
        html += QStringLiteral("<p>Прохождений: %1, средний результат: %2%</p>")
                    .arg(list.size())
                    .arg(int(std::lround(double(percentSum) / double(list.size()))));
        html += QStringLiteral(
            "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr><th>Ученик</th><th>Начало</th>"
            "<th>Длительность</th><th>Правильно</th><th>%</th></tr>");
        for (const RunRecord &r : list) {
            html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4 из %5</td><td>%6</td></tr>")
                        .arg(esc(r.taker.isEmpty() ? QStringLiteral("—") : r.taker), localTimeText(r.started),
                             durationText(r.durationSeconds()))
                        .arg(r.total)
                        .arg(r.maximum)
                        .arg(r.percent);
        }
        html += QStringLiteral(
            "</table><h2>Доля правильных ответов по вопросам</h2>"
            "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr><th>Вопрос</th><th>Название</th>"
            "<th>Правильно</th><th>%</th></tr>");
        // The list already holds this test's runs alone; the key is passed because questionShares
        // picks runs by test number.
        for (const QuestionShare &s : questionShares(list, it.key())) {
            html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3 из %4</td><td>%5</td></tr>")
                        .arg(s.question + 1)
                        .arg(esc(s.name))
                        .arg(s.right)
                        .arg(s.asked)
                        .arg(s.percent());
        }
        html += QStringLiteral("</table>");
    }
    html += QStringLiteral("</body></html>");
    return html;
}

// No page size is set on the document, so print() breaks it into pages to fit the device, and the
// same HTML suits a printer and a PDF.
void printSheet(const QString &html, QPagedPaintDevice &device)
{
    QTextDocument document;
    document.setHtml(html);
    document.print(&device);
}

bool writeSheetPdf(const QString &html, const QString &path, const QString &title)
{
    // Opening for writing shows early whether the path can be written, and also empties an
    // existing file. The size test at the end therefore cannot be passed by what an earlier sheet
    // left there.
    QFile probe(path);
    if (!probe.open(QIODevice::WriteOnly)) {
        return false;
    }
    probe.close();
    QPdfWriter writer(path);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Zorvo"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    // A4 is 210 by 297 mm, so these margins leave 180 by 267 mm.
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    writer.setResolution(300);
    printSheet(html, writer);
    return QFile(path).size() > 0;
}

} // namespace zorvo
