// Question banks in and out: Moodle XML, GIFT and Aiken files made into
// tests (one file a family of constructs, under data/banks), the layout of
// the questions they give, hostile files refused with their line, the sample
// book's tests out through Moodle XML and GIFT and back, and the book tool's
// import-tests and export-tests.

#include "bookbuilder.h"

#include "booktool.h"
#include "commands.h"
#include "exchange/bankexport.h"
#include "exchange/bankimport.h"
#include "exchange/questionlayout.h"
#include "exchange/questiontext.h"
#include "exchange/testexchange.h"
#include "quiz/componentrules.h"
#include "quiz/testpackage.h"
#include "records/controlvalues.h"
#include "rtf/rtfcodec.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QTextTable>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

using namespace zorvo;
using namespace zorvo::testing;
using K = ComponentKind;

namespace {

// The macro is joined to the literal at compile time. The slash at the end lets a bare file name
// be appended to make the whole path.
const QString BanksDir = QStringLiteral(ZORVO_TEST_DATA_DIR "/banks/");

// A file that cannot be opened gives a null array, not a failure here. A missing data file
// therefore shows up later, as a wrong or refused import in the test that asked for it.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A rich text component keeps no text of its own: its caption is the position of a document in the
// package's RTF list. A caption that is no valid position gives "?", which then shows up in the
// comparison. simplified() turns line breaks and runs of spaces into single spaces, so a
// description stays on one line.
QString plainOfRtf(const TestPackage &p, const ComponentRecord &r)
{
    const std::optional<int> n = captionListIndex(r.caption, int(p.rtfDocuments.size()));
    return n ? rtfPlainText(p.rtfDocuments[*n]).simplified() : QStringLiteral("?");
}

// Keeps the expected lists short: a text of up to 24 characters stays whole, a longer one keeps
// its first 24 and gets an ellipsis. So a choice beginning "Ответ, который не помеща" is listed
// with the ellipsis right after those letters, and a change behind them goes unseen here.
QString cut(const QString &text)
{
    return text.size() > 24 ? text.left(24) + QChar(0x2026) : text;
}

// One line a test ("[name]") and a question: its name and its components in
// order. T"…" its text, P60x40 a picture, R"4"* a radio button with its
// caption (* the key), C a check box, R+L"…" / R+F"…" a box without caption
// beside a one-line label / a field, N the "Далее" button.
QStringList describe(const TestPackage &p)
{
    QStringList lines;
    for (const Test &t : p.tests) {
        lines.append(u'[' + t.name.text() + u']');
        for (const Question &q : t.questions) {
            QStringList parts;
            const ComponentRecords &c = q.components;
            // Counted by index because a box without caption takes the component after it too,
            // moving the index on inside the loop.
            for (qsizetype i = 0; i < c.size(); ++i) {
                const ComponentRecord &r = c[i];
                const QString key = r.checked ? QStringLiteral("*") : QString();
                switch (r.kind()) {
                case K::Edit:
                    parts.append(QStringLiteral("T\"%1\"").arg(cut(plainOfRtf(p, r))));
                    break;
                case K::Image:
                    parts.append(QStringLiteral("P%1x%2").arg(r.width).arg(r.height));
                    break;
                case K::RadioButton:
                case K::CheckBox: {
                    const QString box = r.kind() == K::RadioButton ? QStringLiteral("R") : QStringLiteral("C");
                    // A box with a caption stands for itself. So does a box that ends the list,
                    // even with an empty caption: the test against the size keeps the step to the
                    // next component below in range.
                    if (!r.caption.isEmpty() || i + 1 >= c.size()) {
                        parts.append(QStringLiteral("%1\"%2\"%3").arg(box, r.caption.text(), key));
                    } else {
                        // The component after the box is used up here, so it is not listed a
                        // second time as a text of its own. Anything but a label is shown as a
                        // field.
                        const ComponentRecord &text = c[++i];
                        parts.append(QStringLiteral("%1+%2\"%3\"%4")
                                         .arg(box, text.kind() == K::Label ? QStringLiteral("L") : QStringLiteral("F"),
                                              cut(plainOfRtf(p, text)), key));
                    }
                    break;
                }
                case K::Button:
                    // Both the action and the caption have to match for the short "N". A button
                    // with another action or another caption is written out with its caption and
                    // so fails against a list that expects "N".
                    parts.append(r.action.text() == QLatin1String("NextQ")
                                         && r.caption.text() == QStringLiteral("Далее")
                                     ? QStringLiteral("N")
                                     : QStringLiteral("B\"%1\"").arg(r.caption.text()));
                    break;
                default:
                    // A kind the importer is not expected to make still leaves a mark, so it
                    // cannot slip through the comparison of the lists.
                    parts.append(QStringLiteral("?"));
                }
            }
            lines.append(q.name.text() + QStringLiteral(": ") + parts.join(u' '));
        }
    }
    return lines;
}

// What one import gave. With an error set, the package and the summary are as they were
// constructed, while the report may already hold lines from before the error.
struct Imported {
    std::optional<ExchangeError> error;
    TestPackage package;
    ImportReport report;
    ImportSummary summary;
};

// Goes the way of a real import in its two steps: the bytes into a bank, then the bank into an
// empty package. The second step is taken only if the first gave no error. The file name matters
// as well as the content: questions that stand outside any category land in a test named after it,
// as "[categories]" for categories.xml.
Imported import(const QByteArray &content, const QString &fileName)
{
    Imported out;
    QuestionBank bank;
    out.error = readQuestionBank(content, fileName, bank, out.report);
    if (!out.error) {
        out.summary = appendQuestionBank(out.package, bank, out.report);
    }
    return out;
}

// The bare name is passed on, not the whole path, so messages and test names do not depend on
// where the data directory lies.
Imported importFile(const QString &name)
{
    return import(fileBytes(BanksDir + name), name);
}

// The runs of a text with the formatting the codec keeps, one a line:
// text, then b, i, u, sub or sup.
QStringList fragments(QTextDocument &document)
{
    QStringList out;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            QString marks;
            // The marks have a fixed width of four: bold, italic, underline and vertical position,
            // with "-" for what is absent. Bold superscript gives "b--^". Any weight above normal
            // counts as bold.
            marks += f.fontWeight() > QFont::Normal ? u'b' : u'-';
            marks += f.fontItalic() ? u'i' : u'-';
            marks += f.fontUnderline() ? u'u' : u'-';
            marks += f.verticalAlignment() == QTextCharFormat::AlignSubScript ? u'_'
                : f.verticalAlignment() == QTextCharFormat::AlignSuperScript  ? u'^'
                                                                              : u'-';
            const QString text = it.fragment().text().trimmed();
            // A run of nothing but white space is dropped, since whether a space belongs to the
            // bold word or to the plain one beside it says nothing about the text.
            if (text.isEmpty()) {
                continue;
            }
            // Neighbouring runs with the same marks become one, across blocks and dropped blanks
            // too, so two documents that split the same text differently compare equal.
            if (!out.isEmpty() && out.last().endsWith(u'|' + marks)) {
                // The position is that of the "|". With "один|b---" it is 9 - 4 - 1 = 4, and
                // adding "два" gives "один два|b---".
                out.last().insert(out.last().size() - marks.size() - 1, u' ' + text);
            } else {
                out.append(text + u'|' + marks);
            }
        }
    }
    return out;
}

// Loads the HTML through the exchange code's own function, so the runs are those the exporter and
// importer work with, not those of a plain setHtml().
QStringList htmlFragments(const QString &html)
{
    QTextDocument document;
    setExchangeHtml(document, html);
    return fragments(document);
}

// Parses the stored RTF again, so what is listed is the formatting that survived being written
// into the package.
QStringList rtfFragments(const QByteArray &rtf)
{
    QTextDocument document;
    readRtf(rtf, document);
    return fragments(document);
}

// The middle is farthest from the edges, where scaling may blend colours, so a picture of one
// colour can be compared exactly there. The image must not be null.
QRgb centre(const QImage &image)
{
    return image.pixel(image.width() / 2, image.height() / 2);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data runs
// before the slot of the same name and fills its table, and the test then runs once a row, so the
// two names must stay in step. The class has no fields: each test builds its own banks, packages
// and temporary directories, and none relies on what another left behind.
class TestQuestionBanks : public QObject {
    Q_OBJECT

private slots:
    void importsEachConstruct_data();
    void importsEachConstruct();
    void questionText_keepsItsFormatting();
    void pictures_comeInAtTheSizeTheTextShowsThem();
    void layout_stacksTheParts_withinThePreferredSize();
    void layout_growsForALongQuestion_andStopsAtTheLargestWindow();
    void hostileFiles_areRefusedWithTheirPlace_data();
    void hostileFiles_areRefusedWithTheirPlace();
    void fileOverTheLimit_isRefusedUnread();
    void rightChoiceShares_useMoodlesGrades_data();
    void rightChoiceShares_useMoodlesGrades();
    void export_leavesOutWhatMoodleCannotHold();
    void export_writesWhatMoodleReads();
    void export_givesBackAnyTextThroughEitherFormat();
    void roundTrip_sampleTests_data();
    void roundTrip_sampleTests();
    void roundTrip_importedQuestions_data();
    void roundTrip_importedQuestions();
    void bookTool_importsAndExports();
    void bookTool_refusesAndWritesNothing();
    void bookTool_runsWithoutADisplay();
};

// Each row gives a file, the description of the package it should make, and a piece of each line
// the report should hold, in order. An empty report list means the import must have nothing to
// say.
void TestQuestionBanks::importsEachConstruct_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("report");

    const auto row = [](const char *name, const QString &file, const QStringList &expected, const QStringList &report,
                        const QByteArray &content = QByteArray()) {
        // Null, not empty, is the sign that no content was passed: the bytes then come from the
        // data file of that name. When content is passed, the name only tells the reader what the
        // bytes are called, which lets one name serve for two encodings.
        QTest::newRow(name) << file << (content.isNull() ? fileBytes(BanksDir + file) : content) << expected << report;
    };
    // A question that is left out still takes its number: question 4 has a report line but no line
    // in the expected list. The doubled ampersand in "AT&&T" is how a caption shows one, as a
    // single one would mark a shortcut key. A choice that does not go into the caption appears as
    // a box with a label or a field beside it.
    row("moodle multichoice", QStringLiteral("multichoice.xml"),
        { QStringLiteral("[Арифметика]"),
          QStringLiteral("Сложение: T\"Сколько будет 2 + 2?\" R\"4\"* R\"5\" R+L\"x ≤ 4\" N"),
          QStringLiteral("Простые числа: T\"Какие числа простые?\" C\"2\"* C\"3\"* C\"4\" N"),
          QStringLiteral("Один ключ: T\"Что делится на 5?\" C\"10\"* C\"11\" N"),
          QStringLiteral("Подписи: T\"Выберите\" R+F\"Ответ, который не помеща…\" R\"AT&&T\"* R+L\"жирный ответ\" N") },
        { QStringLiteral("question 1 \"Сложение\" (line 15): only \"4\" is right here; \"x ≤ 4\" (50% of the "
                         "mark) counts as wrong"),
          QStringLiteral("question 2 \"Простые числа\" (line 63): partial credit is lost"),
          QStringLiteral("question 4 \"Без ответа\" (line 101): left out: no choice is right") });
    row("moodle truefalse", QStringLiteral("truefalse.xml"),
        { QStringLiteral("[Природа]"), QStringLiteral("Солнце: T\"Солнце — звезда.\" R\"Верно\"* R\"Неверно\" N"),
          QStringLiteral("Луна: T\"Луна — планета.\" R\"Верно\" R\"Неверно\"* N") },
        {});
    // The question before the first category goes into a test named after the file, and the nested
    // category keeps its path, "Школа/Химия", as the test's name. The description that ends the
    // file has no question to lead into, so it is reported and gives no line here.
    row("moodle categories", QStringLiteral("categories.xml"),
        { QStringLiteral("[categories]"), QStringLiteral("Вне категории: T\"Первый?\" R\"да\"* R\"нет\" N"),
          QStringLiteral("[Физика]"), QStringLiteral("Скорость: T\"Прочитайте условие. Един…\" R\"м/с\"* R\"кг\" N"),
          QStringLiteral("Масса: T\"Единица массы?\" R\"м/с\" R\"кг\"* N"), QStringLiteral("[Школа/Химия]"),
          QStringLiteral("Вода: T\"Формула воды?\" R\"H2O\"* R\"CO2\" N") },
        { QStringLiteral("question 6 \"Конец\" (line 43): a description with no question after it") });
    // Kinds of question this program has no form for do not make the file an error. Each is named
    // in the report with its line, and the remaining multiple choice question is imported.
    row("moodle kinds left out", QStringLiteral("skipped.xml"),
        { QStringLiteral("[skipped]"), QStringLiteral("Оставшийся: T\"Этот остаётся?\" R\"да\"* R\"нет\" N") },
        { QStringLiteral("question 1 \"Столица\" (line 4): left out: Moodle's \"shortanswer\" questions"),
          QStringLiteral("question 2 \"Пи\" (line 9): left out: Moodle's \"numerical\" questions"),
          QStringLiteral("question 3 \"Сочинение\" (line 14): left out: Moodle's \"essay\" questions"),
          QStringLiteral("question 4 \"Пары\" (line 18): left out: Moodle's \"matching\" questions") });
    // A picture that is absent from the file, or lies on the web, costs a report line but not the
    // question. This differs from a picture that is there and does not decode, which refuses the
    // whole file. The third keeps its proportions when shrunk: 1000 to 620 wide is a factor of
    // 0.62, giving the height of 62.
    row("moodle pictures", QStringLiteral("pictures.xml"),
        { QStringLiteral("[Рисунки]"),
          QStringLiteral("Флаги: T\"Какого цвета первый? вто…\" P60x40 P30x20 P620x62 R\"красный\"* R\"синий\" N") },
        { QStringLiteral("the picture \"@@PLUGINFILE@@/missing.png\" is not in the file"),
          QStringLiteral("the picture \"https://example.org/web.png\" is not in the file") });
    // The choice H2O has a label here because of its subscript, which a caption cannot show. In
    // the row of categories the same letters without formatting are an ordinary caption.
    row("moodle text formats", QStringLiteral("formats.xml"),
        { QStringLiteral("[Форматы]"), QStringLiteral("Простой текст: T\"a < b и <b> не тег\" R\"да\"* R\"нет\" N"),
          QStringLiteral("Разметка: T\"Это важно и наклонно\" R\"да\"* R\"нет\" N"),
          QStringLiteral("Оформление: T\"жирный наклонный подчёрк…\" R+L\"H2O\"* R\"CO2\" N") },
        {});
    // The question with the gap has no title, so its name is its own text, with the gap shown as
    // underscores where the answers stood. The row of signs has choices that contain GIFT's own
    // characters: these must come out as text and not split a choice.
    row("gift choices", QStringLiteral("choices.gift"),
        { QStringLiteral("[choices]"),
          QStringLiteral("Столица: T\"Столица России?\" R\"Москва\"* R\"Санкт-Петербург\" R\"Казань\" N"),
          QStringLiteral("Веса: T\"Какие числа чётные?\" C\"2\"* C\"4\"* C\"3\" N"),
          QStringLiteral("Знаки: T\"Знаки : ~ = # { } и \\ эк…\" R\"a=b\"* R\"c~d\" R\"e#f\" N"),
          QStringLiteral("Пропуск: Москва _____ России.: T\"Пропуск: Москва _____ Ро…\" R\"столица\"* R\"деревня\" N"),
          QStringLiteral("Разметка: T\"Это важно\" R\"да\"* R\"нет\" N") },
        { QStringLiteral("question 2 \"Веса\" (line 10): partial credit is lost") });
    row("gift true or false", QStringLiteral("truefalse.gift"),
        { QStringLiteral("[truefalse]"), QStringLiteral("Солнце: T\"Солнце — звезда.\" R\"Верно\"* R\"Неверно\" N"),
          QStringLiteral("Луна: T\"Луна — планета.\" R\"Верно\" R\"Неверно\"* N") },
        {});
    row("gift categories", QStringLiteral("categories.gift"),
        { QStringLiteral("[categories]"), QStringLiteral("До категории: T\"Первый?\" R\"да\"* R\"нет\" N"),
          QStringLiteral("[Физика]"), QStringLiteral("Скорость: T\"Прочитайте условие. Един…\" R\"м/с\"* R\"кг\" N"),
          QStringLiteral("[Химия]"), QStringLiteral("Вода: T\"Формула воды?\" R\"H2O\"* R\"CO2\" N") },
        {});
    row("gift kinds left out", QStringLiteral("others.gift"),
        { QStringLiteral("[others]"), QStringLiteral("Оставшийся: T\"Этот остаётся?\" R\"да\"* R\"нет\" N") },
        { QStringLiteral("question 1 \"Сочинение\" (line 2): left out: Moodle's \"essay\""),
          QStringLiteral("question 2 \"Пи\" (line 4): left out: Moodle's \"numerical\""),
          QStringLiteral("question 3 \"Столица\" (line 6): left out: Moodle's \"shortanswer\""),
          QStringLiteral("question 4 \"Пары\" (line 8): left out: Moodle's \"matching\"") });
    // Aiken has no titles, so the name of a question comes from its text. Both encodings below
    // must give this same list.
    const QStringList aiken
        = { QStringLiteral("[aiken]"),
            QStringLiteral("Сколько бит в байте?: T\"Сколько бит в байте?\" R\"4\" R\"8\"* R\"16\" N"),
            QStringLiteral(
                "Какой протокол доставляет данные надёжно: T\"Какой протокол доставляе…\" R\"UDP\" R\"TCP\"* N") };
    row("aiken in UTF-8", QStringLiteral("aiken.txt"), aiken, {});
    // The Windows-1251 bytes are made from the UTF-8 file while the test runs, so the two rows
    // cannot drift apart. The file name is the same in both, which leaves the bytes alone to tell
    // the reader which encoding it has.
    row("aiken in Windows-1251", QStringLiteral("aiken.txt"), aiken, {},
        toCp1251(QString::fromUtf8(fileBytes(BanksDir + QStringLiteral("aiken.txt")))));
}

void TestQuestionBanks::importsEachConstruct()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, report);

    const Imported in = import(content, fileName);
    // Asking for the error's text only when there is one keeps the message valid even if the macro
    // evaluates it for a check that holds.
    QVERIFY2(!in.error, qPrintable(in.error ? in.error->text() : QString()));
    QCOMPARE(describe(in.package), expected);
    // The number of lines is compared first: it catches a report line nobody expected and keeps
    // the index in the loop below in range.
    QCOMPARE(in.report.lines().size(), report.size());
    for (qsizetype i = 0; i < report.size(); ++i) {
        // The expected strings are pieces of lines, so wording around them may change without
        // touching the table.
        QVERIFY2(in.report.lines()[i].contains(report[i]), qPrintable(in.report.lines()[i]));
    }
    // Tests are counted by the bracket that opens their line, so no question in the data may have
    // a name starting with "[". The row of Moodle categories has three such lines and must report
    // 3 tests.
    QCOMPARE(in.summary.tests, int(std::count_if(expected.cbegin(), expected.cend(), [](const QString &l) {
                 return l.startsWith(u'[');
             })));
    // Every test as the organizer makes a new one: no time limit, random order.
    for (const Test &t : in.package.tests) {
        QCOMPARE(t.timeMode, TimeUnlimited);
        QCOMPARE(t.testTime, 300);
        QCOMPARE(t.randomOrder, 1);
        for (const Question &q : t.questions) {
            QCOMPARE(q.answerTime, DefaultAnswerTime);
        }
    }
}

void TestQuestionBanks::questionText_keepsItsFormatting()
{
    const Imported in = importFile(QStringLiteral("formats.xml"));
    QVERIFY(!in.error);
    const Test &t = in.package.tests.at(0);
    // Finds the RTF document a component points to through the number in its caption. Both
    // positions count from 0, so (2, 2) is the third question's third component: after the text
    // and the first box comes the label beside that box.
    const auto rtfOf = [&](int question, int component) {
        return in.package.rtfDocuments.at(t.questions.at(question).components.at(component).caption.text().toInt());
    };
    // Plain text stays as typed, its line break a line break.
    QCOMPARE(rtfPlainText(rtfOf(0, 0)), QStringLiteral("a < b\nи <b> не тег"));
    QCOMPARE(rtfFragments(rtfOf(1, 0)),
             QStringList({ QStringLiteral("Это|----"), QStringLiteral("важно|b---"), QStringLiteral("и|----"),
                           QStringLiteral("наклонно|-i--") }));

    QTextDocument styled;
    readRtf(rtfOf(2, 0), styled);
    const QStringList runs = fragments(styled);
    // Only the presence of these runs is checked, not their order, since the question holds other
    // text between them. The two runs "2" differ in nothing but the last mark, below or above the
    // line.
    for (const char *run : { "жирный|b---", "наклонный|-i--", "подчёркнутый|--u-", "2|---_", "2|---^" }) {
        QVERIFY2(runs.contains(QString::fromUtf8(run)), qPrintable(runs.join(u'\n')));
    }
    // One known list item and one known cell stand for the whole. It is not enough that their
    // words are there: the block must belong to a list, or lie in a table, after the way through
    // RTF.
    bool list = false;
    bool table = false;
    for (QTextBlock b = styled.begin(); b.isValid(); b = b.next()) {
        list = list || (b.textList() && b.text() == QStringLiteral("два"));
        table = table || (QTextCursor(b).currentTable() && b.text() == QStringLiteral("яч2"));
    }
    QVERIFY(list);
    QVERIFY(table);
    // An answer with a subscript keeps it beside its box.
    QCOMPARE(rtfFragments(rtfOf(2, 2)),
             QStringList({ QStringLiteral("H|----"), QStringLiteral("2|---_"), QStringLiteral("O|----") }));
}

void TestQuestionBanks::pictures_comeInAtTheSizeTheTextShowsThem()
{
    const Imported in = importFile(QStringLiteral("pictures.xml"));
    QVERIFY(!in.error);
    const PictureStore &store = in.package.pictures;
    // The two pictures the file lacks take no place in the store, so the three found ones have the
    // positions 0, 1 and 2 in the order of the text.
    QCOMPARE(store.size(), 3);
    const struct {
        QSize size;
        QRgb colour;
    } expected[] = { { QSize(60, 40), qRgb(200, 30, 30) }, // its file, at the width and height asked for
                     { QSize(30, 20), qRgb(20, 40, 200) }, // a data URL
                     { QSize(620, 62), qRgb(20, 160, 60) } }; // 1000 wide: shrunk to the window
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(store.state(i), StoredPictureState::Readable);
        QVERIFY(store.bytes(i).startsWith("BM")); // kept as the package keeps every picture
        // The stored picture already has the size it is shown at, so it is the scaled copy that is
        // kept, not the original.
        const QImage picture = store.picture(i);
        QCOMPARE(picture.size(), expected[i].size);
        QCOMPARE(centre(picture), expected[i].colour);
    }
}

void TestQuestionBanks::layout_stacksTheParts_withinThePreferredSize()
{
    namespace M = QuestionLayoutMetrics;
    // These files hold ordinary short questions, which must all fit the preferred window. Longer
    // ones, for which the window may grow, have their own test below.
    for (const char *name : { "multichoice.xml", "categories.xml", "pictures.xml", "formats.xml", "choices.gift" }) {
        const Imported in = importFile(QString::fromLatin1(name));
        QVERIFY(!in.error);
        for (const Test &t : in.package.tests) {
            for (const Question &q : t.questions) {
                const QString what = QString::fromLatin1(name) + QStringLiteral(": ") + q.name.text();
                QVERIFY2(q.formWidth <= M::PreferredOuterSize.width() && q.formHeight <= M::PreferredOuterSize.height(),
                         qPrintable(what));
                // The form's width and height are outer measures, while components are placed
                // inside the frame. Taking the assumed frame off both gives the area they may use,
                // with its corner at 0, 0.
                const QRect client(0, 0, q.formWidth - M::AssumedFrame.left() - M::AssumedFrame.right(),
                                   q.formHeight - M::AssumedFrame.top() - M::AssumedFrame.bottom());
                // Text, pictures, choices and the button, top to bottom, each in
                // the window, none over another.
                QList<std::pair<QRect, int>> placed;
                // The highest part reached so far: 0 for the question's text, 1 for pictures, 2
                // for choices, 3 for the button. It must not go down from one component to the
                // next.
                int rank = 0;
                for (const ComponentRecord &r : q.components) {
                    const QRect at(r.left, r.top, r.width, r.height);
                    // An edit field is the question's text only when it comes first. A later one
                    // holds the text of a choice and ranks with the choices.
                    const int kindRank = r.kind() == K::Edit && placed.isEmpty() ? 0
                        : r.kind() == K::Image                                   ? 1
                        : r.kind() == K::Button                                  ? 3
                                                                                 : 2;
                    QVERIFY2(kindRank >= rank, qPrintable(what));
                    QVERIFY2(client.contains(at), qPrintable(what));
                    for (const auto &[other, otherRank] : std::as_const(placed)) {
                        QVERIFY2(!other.intersects(at), qPrintable(what));
                        // Components of one rank may stand side by side, as a box and its label
                        // do, but those of different ranks must be in separate rows. QRect's
                        // bottom is top + height - 1, so parts that touch pass: one at 10 with a
                        // height of 20 ends at 29, and the next may start at 30.
                        QVERIFY2(otherRank == kindRank || other.bottom() < at.top(), qPrintable(what));
                    }
                    placed.append({ at, kindRank });
                    rank = kindRank;
                }
                QCOMPARE(q.components.last().kind(), K::Button);
            }
        }
    }
}

void TestQuestionBanks::layout_growsForALongQuestion_andStopsAtTheLargestWindow()
{
    namespace M = QuestionLayoutMetrics;
    QuestionBank bank;
    BankCategory c { QStringLiteral("Длинные"), {} };
    QString words;
    // Six characters a time with the space, so 2100 characters: too much for the preferred window
    // at its usual width.
    for (int i = 0; i < 350; ++i) {
        words += QStringLiteral("слово ");
    }
    BankQuestion longText;
    longText.name = QStringLiteral("Длинный текст");
    longText.html = plainTextToHtml(words);
    longText.choices = { { QStringLiteral("да"), 100 }, { QStringLiteral("нет"), 0 } };
    c.questions.append(longText);

    // A copy, so the changes below leave the first question as it is. It keeps the two choices and
    // replaces only what this case is about.
    BankQuestion longChoice = longText;
    longChoice.name = QStringLiteral("Длинный ответ");
    longChoice.html = QStringLiteral("Выберите");
    // 600 characters are 100 whole words, as each takes six with its space.
    longChoice.choices[1].html = plainTextToHtml(words.left(600));
    c.questions.append(longChoice);

    BankQuestion manyChoices = longText;
    manyChoices.name = QStringLiteral("Много ответов");
    manyChoices.html = QStringLiteral("Выберите");
    manyChoices.choices.clear();
    // Only choice 0 is right, which makes this a valid question of one answer however many choices
    // follow.
    for (int i = 0; i < 400; ++i) {
        manyChoices.choices.append({ QString::number(i), i == 0 ? 100.0 : 0.0 });
    }
    c.questions.append(manyChoices);

    BankQuestion hugePicture = longText;
    hugePicture.name = QStringLiteral("Большой рисунок");
    hugePicture.html = QStringLiteral("Что это?");
    // Twice as high as wide. The ratio of 2 is what the check at the end of the test looks for
    // after shrinking.
    QImage picture(3000, 6000, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    hugePicture.pictures.append(picture);
    c.questions.append(hugePicture);
    bank.categories.append(c);

    TestPackage package;
    ImportReport report;
    // The four questions are laid out in the order they were added, so q[0] to q[3] below are the
    // long text, the long choice, the many choices and the huge picture.
    appendQuestionBank(package, bank, report);
    const Questions &q = package.tests.at(0).questions;

    // Too high at 640: a wider window takes the text within 480.
    QVERIFY(q[0].formWidth > M::PreferredOuterSize.width());
    QVERIFY(q[0].formHeight <= M::PreferredOuterSize.height());
    // A long choice wraps in a field beside its box, several lines high.
    const ComponentRecord &field = q[1].components.at(3);
    // Component 3 follows the text, the box with the caption "да" and the second box, whose
    // caption stays empty because its text is in this field.
    QCOMPARE(field.kind(), K::Edit);
    QVERIFY(field.height > 4 * 14);
    QVERIFY(q[1].formWidth <= M::PreferredOuterSize.width());
    // 400 choices: the largest window, the button still in it, and the report says so.
    QCOMPARE(q[2].formHeight, ControlLimits::MaxWindowExtent);
    QVERIFY(q[2].formWidth <= ControlLimits::MaxWindowExtent);
    const ComponentRecord &next = q[2].components.last();
    QCOMPARE(next.action.text(), QStringLiteral("NextQ"));
    // The button's place is measured inside the frame, the form's height outside it, so the frame
    // has to come off before the two can be compared.
    QVERIFY(next.top + next.height <= q[2].formHeight - M::AssumedFrame.top() - M::AssumedFrame.bottom());
    QVERIFY(report.text().contains(QStringLiteral("\"Много ответов\": higher than the largest question window")));
    // A picture larger than any window is shrunk to fit, proportions kept.
    const ComponentRecord &shown = q[3].components.at(1);
    QCOMPARE(shown.kind(), K::Image);
    QVERIFY(shown.top + shown.height < ControlLimits::MaxWindowExtent);
    // The tolerance is for rounding to whole pixels, which can move the ratio a little away from
    // 2.
    QVERIFY(std::abs(double(shown.height) / shown.width - 2.0) < 0.01);
    // The other three questions have no pictures, so this one is at position 0. The store holds
    // the shrunk copy, not the 3000 by 6000 original.
    QCOMPARE(package.pictures.pictureSize(0), QSize(shown.width, shown.height));
}

// Each row is a file that must be refused, with a piece of the message and the line it must name.
// The line is part of what is tested, so a change to the shared pieces below moves the numbers in
// the rows.
void TestQuestionBanks::hostileFiles_areRefusedWithTheirPlace_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("line");

    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n";
    const QByteArray question = "<question type=\"multichoice\">\n<name><text>Q</text></name>\n";
    const QByteArray text = "<questiontext format=\"html\"><text>?</text></questiontext>\n";
    const QByteArray answers = "<answer fraction=\"100\"><text>a</text></answer>\n</question>\n</quiz>\n";
    const auto xml = [](const char *name, const QByteArray &content, const char *message, int line) {
        QTest::newRow(name) << QStringLiteral("bank.xml") << content << QString::fromUtf8(message) << line;
    };
    xml("not XML", "Вопрос: сколько будет 2+2?\n", "not well-formed XML", 1);
    xml("empty", QByteArray(), "not well-formed XML", 1);
    xml("another root", "<?xml version=\"1.0\"?>\n<html><body/></html>", "the root element is <html>, not <quiz>", 2);
    xml("cut short", head + question + text, "not well-formed XML: Premature end of document", 6);
    xml("no question text", head + question + answers,
        "question 1 \"Q\" (line 3): <questiontext> with a <text> is missing", 3);
    xml("question text without text", head + question + "<questiontext format=\"html\"/>\n" + answers,
        "<questiontext> with a <text> is missing", 5);
    xml("no name", head + "<question type=\"multichoice\">\n" + text + answers, "question 1 has no <name>", 3);
    xml("fraction not a number",
        head + question + text + "<answer fraction=\"много\"><text>a</text></answer>\n</question></quiz>",
        "the fraction \"много\" of an answer is not a number", 6);
    // Qt's conversion of text to a number accepts "nan", so a successful conversion alone does not
    // make a usable fraction.
    xml("fraction not finite",
        head + question + text + "<answer fraction=\"nan\"><text>a</text></answer>\n</question></quiz>",
        "the fraction \"nan\" of an answer is not a number", 6);
    xml("entity bomb",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE quiz [\n<!ENTITY a \"aaaaaaaaaa\">\n<!ENTITY b "
        "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">\n<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">\n"
        "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">\n<!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">\n"
        "<!ENTITY i \"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">\n]>\n<quiz><question "
        "type=\"multichoice\"><name><text>&i;</text>"
        "</name></question></quiz>",
        "the file declares entities", 12);
    xml("picture that does not decode",
        head + question
            + "<questiontext format=\"html\"><text><![CDATA[<img src=\"@@PLUGINFILE@@/x.png\">]]></text>\n"
              "<file name=\"x.png\" path=\"/\" encoding=\"base64\">bm90IGEgcGljdHVyZQ==</file></questiontext>\n"
            + answers,
        "question 1 \"Q\" (line 3): the picture \"@@PLUGINFILE@@/x.png\" does not decode", 5);
    xml("data URL that does not decode",
        head + question
            + "<questiontext format=\"html\"><text><![CDATA[<img src=\"data:image/png;base64,AAAA\">]]></text>"
              "</questiontext>\n"
            + answers,
        "the picture a data URL does not decode", 5);

    // The ending of the file name varies here, .gift or .txt, because these two formats are plain
    // text and share this helper.
    const auto plain = [](const char *name, const char *file, const char *content, const char *message, int line) {
        QTest::newRow(name) << QString::fromLatin1(file) << QByteArray(content) << QString::fromUtf8(message) << line;
    };
    // The place is the line of the question whose brace is open, not the later one where the
    // reader runs into the next question or the end.
    plain("gift brace not closed", "bank.gift", "::A::Вопрос {=да ~нет\n\n::B::Второй {=a ~b}\n",
          "question 1: its answers' \"{\" is not closed", 1);
    plain("gift brace not opened", "bank.gift", "\n\n::A::Вопрос =да ~нет}\n", "question 1: a \"}\" closes no \"{\"",
          3);
    plain("gift title not closed", "bank.gift", "::A Вопрос {=да ~нет}\n", "its title has no closing \"::\"", 1);
    plain("gift text before the answers", "bank.gift", "::A::Вопрос {что-то =да ~нет}\n",
          "text stands before its first answer", 1);
    plain("aiken without an answer", "bank.txt", "Вопрос?\nA. да\nB. нет\nANSWER: B\n\nВторой?\nA. да\nB. нет\n",
          "question 2 \"Второй?\" (line 6) has no ANSWER: line", 6);
    plain("aiken answer names no choice", "bank.txt", "Вопрос?\nA. да\nB. нет\nANSWER: C\n",
          "ANSWER: C names none of its choices", 4);
    plain("aiken answer before choices", "bank.txt", "Вопрос?\nANSWER: A\n", "has no choices before its ANSWER: line",
          2);
    plain("aiken stray line", "bank.txt", "Вопрос?\nA. да\nB. нет\nещё строка\nANSWER: A\n",
          "a line after its choices is neither a choice", 4);
}

void TestQuestionBanks::hostileFiles_areRefusedWithTheirPlace()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QFETCH(int, line);

    QuestionBank bank;
    ImportReport report;
    const std::optional<ExchangeError> error = readQuestionBank(content, fileName, bank, report);
    QVERIFY(error);
    // Only a piece of the message is compared, but on failure the whole error text is printed,
    // with its place.
    QVERIFY2(error->message.contains(message), qPrintable(error->text()));
    // The error keeps its line as a 64-bit number. QCOMPARE wants both sides of one type, hence
    // the conversion.
    QCOMPARE(error->line, qint64(line));
    QVERIFY(error->text().startsWith(QStringLiteral("line %1").arg(line)));
    QVERIFY(bank.categories.isEmpty()); // nothing of the file is taken
}

void TestQuestionBanks::fileOverTheLimit_isRefusedUnread()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One byte more than is allowed, the smallest size that must be refused.
    QVERIFY(file.resize(ExchangeLimits::MaxFileBytes + 1)); // sparse: nothing is written
    file.close();
    QuestionBank bank;
    ImportReport report;
    const std::optional<ExchangeError> error = readQuestionBankFile(path, bank, report);
    QVERIFY(error);
    // 64 * 1024 * 1024 + 1 = 67108865, which still rounds to 64.0 MiB. The bytes are all zero, so
    // a reader that had parsed them would complain of the XML instead of the size.
    QCOMPARE(error->text(),
             QStringLiteral("the file has 67108865 bytes (64.0 MiB); files over 64 MiB are not imported"));

    // Held in memory, the same.
    QVERIFY(readQuestionBank(QByteArray(ExchangeLimits::MaxFileBytes + 1, ' '), path, bank, report));
}

// The shares of the mark for a number of right choices, taken from the grades Moodle knows. They
// need not add up to exactly 100: three times 33.33333 is 99.99999.
void TestQuestionBanks::rightChoiceShares_useMoodlesGrades_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<double>>("shares");
    QTest::newRow("one") << 1 << QList<double>({ 100 });
    QTest::newRow("two") << 2 << QList<double>({ 50, 50 });
    QTest::newRow("three") << 3 << QList<double>({ 33.33333, 33.33333, 33.33333 });
    QTest::newRow("seven") << 7 << QList<double>(7, 14.28571);
    // 100 / 11 is no grade, so two grades are mixed: 9 * 10 + 2 * 5 = 100.
    QTest::newRow("eleven: two grades") << 11 << (QList<double>(9, 10) + QList<double>(2, 5));
    QTest::newRow("twenty") << 20 << QList<double>(20, 5);
    // The smallest grade above zero is 5, and 21 * 5 is already 105. An empty list says that no
    // shares exist.
    QTest::newRow("twenty-one: none") << 21 << QList<double>();
}

void TestQuestionBanks::rightChoiceShares_useMoodlesGrades()
{
    QFETCH(int, count);
    QFETCH(QList<double>, shares);
    QCOMPARE(rightChoiceShares(count), shares);
}

// The package holds one question for each reason to leave something out or change it, among a few
// that go out. Report lines number the questions as they stand in their test, so those left out
// count too.
void TestQuestionBanks::export_leavesOutWhatMoodleCannotHold()
{
    PackageBuilder b;
    b.test(QStringLiteral("Проверка"));
    b.question(QStringLiteral("Кнопки")).component(K::Button, QStringLiteral("Далее"));
    b.question(QStringLiteral("Один выбор")).component(K::RadioButton, QStringLiteral("да"), true);
    b.question(QStringLiteral("Без выбора"))
        .component(K::RadioButton, QStringLiteral("а"))
        .component(K::RadioButton, QStringLiteral("б"));
    b.question(QStringLiteral("Без галочек"))
        .component(K::CheckBox, QStringLiteral("а"))
        .component(K::CheckBox, QStringLiteral("б"));
    b.question(QStringLiteral("Пустой ответ"))
        .component(K::CheckBox, QStringLiteral("а"), true)
        .component(K::CheckBox, QString());
    b.question(QStringLiteral("Три верных"))
        .component(K::CheckBox, QStringLiteral("а"), true)
        .component(K::CheckBox, QStringLiteral("б"), true)
        .component(K::CheckBox, QStringLiteral("в"))
        .component(K::CheckBox, QStringLiteral("г"), true);
    // Radio buttons and check boxes in one question have no counterpart in Moodle. The question
    // goes out as check boxes, and the report says so.
    b.question(QStringLiteral("Смесь"))
        .component(K::RadioButton, QStringLiteral("а"), true)
        .component(K::CheckBox, QStringLiteral("б"));
    b.question(QStringLiteral("Один"))
        .component(K::RadioButton, QStringLiteral("а"))
        .component(K::RadioButton, QStringLiteral("A&&B"), true);
    b.test(QStringLiteral("Пустой %2")); // a name is no pattern of the report's lines
    b.question(QStringLiteral("Только кнопка")).component(K::Button, QStringLiteral("Далее"));

    ImportReport report;
    const QuestionBank bank = packageToBank(b.package(), report);
    // The second test has only a question that is left out, so no empty category is made for it.
    QCOMPARE(bank.categories.size(), 1);
    const QList<BankQuestion> &q = bank.categories.at(0).questions;
    // Of the eight questions in the first test three are left: the sixth, the seventh and the
    // last.
    QCOMPARE(q.size(), 3);
    QCOMPARE(q[0].name, QStringLiteral("Три верных"));
    QVERIFY(!q[0].single);
    QList<double> fractions;
    for (const BankChoice &c : q[0].choices) {
        fractions.append(c.fraction);
    }
    // The three right choices share the mark and the wrong one takes it all away, so ticking every
    // box earns nothing: 99.99999 - 100 is below zero. The choices keep their order, with the
    // wrong one third.
    QCOMPARE(fractions, QList<double>({ 33.33333, 33.33333, -100, 33.33333 }));
    QVERIFY(!q[1].single); // a mix goes out as any answers
    QVERIFY(q[2].single);
    // A caption writes an ampersand twice to show it once. The text that goes out has the one the
    // reader of the test sees.
    QCOMPARE(htmlPlainText(q[2].choices[1].html), QStringLiteral("A&B"));
    QCOMPARE(q[2].choices[1].fraction, 100.0);

    const QStringList expected = {
        QStringLiteral(
            "test 1 \"Проверка\", question 1 \"Кнопки\": left out: Moodle has no form for a question without "
            "check boxes or radio buttons"),
        QStringLiteral("question 2 \"Один выбор\": left out: Moodle takes a question of choices only with two"),
        QStringLiteral("question 3 \"Без выбора\": left out: none of its radio buttons is chosen"),
        QStringLiteral("question 4 \"Без галочек\": left out: none of its check boxes is ticked"),
        QStringLiteral("question 5 \"Пустой ответ\": left out: choice 2 has no text"),
        QStringLiteral("question 6 \"Три верных\": Moodle gives part of the mark for some of its 3 right choices"),
        QStringLiteral("question 7 \"Смесь\": its radio buttons go out as check boxes"),
        QStringLiteral("test 2 \"Пустой %2\", question 1 \"Только кнопка\": left out"),
        QStringLiteral("test 2 \"Пустой %2\": no question goes out"),
    };
    // Nine lines for nine questions or tests. The question "Один" goes out unchanged and must not
    // be mentioned.
    QCOMPARE(report.lines().size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QVERIFY2(report.lines()[i].contains(expected[i]), qPrintable(report.lines()[i]));
    }
}

void TestQuestionBanks::export_writesWhatMoodleReads()
{
    const Imported in = importFile(QStringLiteral("multichoice.xml"));
    QVERIFY(!in.error);
    ImportReport report;
    // The questions come from an imported package, not from a bank built by hand, so the bank
    // written here has gone through the exporter first.
    const QByteArray xml = writeQuestionBank(packageToBank(in.package, report), BankFormat::MoodleXml);

    // As Moodle's importer reads it: a category question first, then each
    // multichoice one with its name, text and answers, the shares of the
    // mark Moodle's grades, one whole answer for one-answer questions and
    // right answers making the whole mark otherwise.
    static const QList<double> grades = { 100, 90, 83.33333, 80,       75,       70,   66.66667, 60, 50, 40, 33.33333,
                                          30,  25, 20,       16.66667, 14.28571, 12.5, 11.11111, 10, 5,  0 };
    // Read with Qt's reader and not with the importer under test, which might accept a mistake it
    // shares with the writer.
    QXmlStreamReader r(xml);
    QVERIFY(r.readNextStartElement());
    QCOMPARE(r.name(), QLatin1String("quiz"));
    QStringList types;
    // readNextStartElement() returns false at the end tag of the current element. For the loops to
    // step from sibling to sibling, each child has to be read to its end first, by
    // readElementText() or skipCurrentElement().
    while (r.readNextStartElement()) {
        QCOMPARE(r.name(), QLatin1String("question"));
        const QString type = r.attributes().value(QLatin1String("type")).toString();
        types.append(type);
        bool single = true;
        QList<double> fractions;
        QStringList seen;
        while (r.readNextStartElement()) {
            const QString element = r.name().toString();
            seen.append(element);
            if (element == QLatin1String("single")) {
                single = r.readElementText() == QLatin1String("true");
            } else if (element == QLatin1String("answer")) {
                bool ok = false;
                const double f = r.attributes().value(QLatin1String("fraction")).toDouble(&ok);
                QVERIFY(ok);
                // Wrong choices may carry a negative share, so the sign is dropped before looking
                // for the grade. The tolerance covers no more than the conversion from text.
                QVERIFY2(std::any_of(grades.cbegin(), grades.cend(),
                                     [f](double g) { return std::abs(std::abs(f) - g) < 1e-9; }),
                         qPrintable(QString::number(f)));
                fractions.append(f);
                r.skipCurrentElement();
            } else {
                r.skipCurrentElement();
            }
        }
        if (type == QLatin1String("category")) {
            // The category question has no answers and no mark, so the checks below do not apply
            // to it.
            QVERIFY(seen.contains(QStringLiteral("category")));
            continue;
        }
        QCOMPARE(type, QStringLiteral("multichoice"));
        QVERIFY(seen.contains(QStringLiteral("name")));
        QVERIFY(seen.contains(QStringLiteral("questiontext")));
        double positive = 0;
        for (const double f : std::as_const(fractions)) {
            // Only the shares above zero make up the mark. The penalties of wrong choices must not
            // be counted against them.
            positive += std::max(0.0, f);
        }
        if (single) {
            QCOMPARE(std::count(fractions.cbegin(), fractions.cend(), 100.0), 1);
        } else {
            // The grades have five decimals, so a sum such as 3 * 33.33333 misses 100 by a little.
            QVERIFY(std::abs(positive - 100) < 0.4);
        }
    }
    // The loops also end when the XML breaks, so this check tells a whole document from one that
    // stopped halfway.
    QVERIFY(!r.hasError());
    QCOMPARE(types,
             QStringList({ QStringLiteral("category"), QStringLiteral("multichoice"), QStringLiteral("multichoice"),
                           QStringLiteral("multichoice"), QStringLiteral("multichoice") }));
}

void TestQuestionBanks::export_givesBackAnyTextThroughEitherFormat()
{
    // Names typed with control characters (a pasted line break, a stray
    // escape) would make the XML unreadable or end a GIFT question early; a
    // choice that starts with "%" would read as GIFT's weight.
    PackageBuilder b;
    // XML 1.0 has no way to hold a character such as U+0001, not even as a numeric reference, so
    // the exporter has to deal with it before writing. The names are not compared below, only that
    // the file can be read and its choices are right.
    b.test(QStringLiteral("Тест\x01\nдва"));
    b.question(QStringLiteral("Вопрос\nс переносом\x1b"))
        .component(K::RadioButton, QStringLiteral("да\x02"))
        .component(K::RadioButton, QStringLiteral("%100% верно"), true);
    ImportReport report;
    const QuestionBank bank = packageToBank(b.package(), report);
    // One bank is written in both formats, so a difference between the two outcomes lies in the
    // format and not in the export from the package.
    for (const BankFormat format : { BankFormat::MoodleXml, BankFormat::Gift }) {
        QuestionBank read;
        const std::optional<ExchangeError> error = readQuestionBank(
            writeQuestionBank(bank, format),
            format == BankFormat::MoodleXml ? QStringLiteral("b.xml") : QStringLiteral("b.gift"), read, report);
        QVERIFY2(!error, qPrintable(error ? error->text() : QString()));
        QCOMPARE(read.questionCount(), 1);
        const BankQuestion &q = read.categories[0].questions[0];
        QVERIFY(q.single);
        QCOMPARE(q.choices.size(), 2);
        // The text must come back with both percent signs, and the share of 100 checked below must
        // come from the key, not from the "%100%" in the text.
        QCOMPARE(htmlPlainText(q.choices[1].html), QStringLiteral("%100% верно"));
        QCOMPARE(q.choices[1].fraction, 100.0);
        QCOMPARE(q.choices[0].fraction, 0.0);
    }
}

void TestQuestionBanks::roundTrip_sampleTests_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("Moodle XML") << int(BankFormat::MoodleXml);
    QTest::newRow("GIFT") << int(BankFormat::Gift);
}

namespace {

// The same questions, choices and keys, the text the same as plain text and
// as the codec's runs, the pictures the same pixels.
void compareBanks(const QuestionBank &a, const QuestionBank &b)
{
    // QCOMPARE returns from this helper and not from its caller, which goes on with the test
    // already marked as failed. Here each list's size is compared before its elements are, so the
    // indexes stay in range.
    QCOMPARE(b.categories.size(), a.categories.size());
    for (qsizetype c = 0; c < a.categories.size(); ++c) {
        QCOMPARE(b.categories[c].name, a.categories[c].name);
        const QList<BankQuestion> &qa = a.categories[c].questions;
        const QList<BankQuestion> &qb = b.categories[c].questions;
        QCOMPARE(qb.size(), qa.size());
        for (qsizetype i = 0; i < qa.size(); ++i) {
            QCOMPARE(qb[i].name, qa[i].name);
            // White space is evened out, since both formats may lay out the same paragraph
            // differently. The formatted runs are compared separately below.
            QCOMPARE(htmlPlainText(qb[i].html).simplified(), htmlPlainText(qa[i].html).simplified());
            QCOMPARE(htmlFragments(qb[i].html), htmlFragments(qa[i].html));
            QCOMPARE(qb[i].single, qa[i].single);
            QCOMPARE(qb[i].pictures.size(), qa[i].pictures.size());
            for (qsizetype p = 0; p < qa[i].pictures.size(); ++p) {
                // Both are brought to one pixel format first, because a picture may come back from
                // its file in another. What is compared is the colours, without transparency.
                QCOMPARE(qb[i].pictures[p].convertToFormat(QImage::Format_RGB32),
                         qa[i].pictures[p].convertToFormat(QImage::Format_RGB32));
            }
            QCOMPARE(qb[i].choices.size(), qa[i].choices.size());
            for (qsizetype k = 0; k < qa[i].choices.size(); ++k) {
                QCOMPARE(htmlPlainText(qb[i].choices[k].html).simplified(),
                         htmlPlainText(qa[i].choices[k].html).simplified());
                QCOMPARE(htmlFragments(qb[i].choices[k].html), htmlFragments(qa[i].choices[k].html));
                // Right or wrong is compared, not the share: a package stores only whether a box
                // is checked, so the shares are worked out anew on the way out.
                QCOMPARE(qb[i].choices[k].fraction > 0, qa[i].choices[k].fraction > 0);
            }
        }
    }
}

// Takes a bank the whole way round: written, read, laid out into the package, and exported from it
// again. The caller gets the new bank as the result and the package through the last parameter. If
// the file cannot be read, the error is printed and an empty bank returned, which then fails on
// the number of categories.
QuestionBank throughFile(const QuestionBank &bank, BankFormat format, TestPackage &package)
{
    const QByteArray file = writeQuestionBank(bank, format);
    QuestionBank read;
    ImportReport report;
    const std::optional<ExchangeError> error = readQuestionBank(
        file, format == BankFormat::MoodleXml ? QStringLiteral("out.xml") : QStringLiteral("out.gift"), read, report);
    if (error) {
        qWarning() << error->text();
        return {};
    }
    appendQuestionBank(package, read, report);
    ImportReport again;
    return packageToBank(package, again);
}

} // namespace

void TestQuestionBanks::roundTrip_sampleTests()
{
    QFETCH(int, format);
    QStringList warnings;
    // The sample is built from its sources as the book tool does it, so the test follows any
    // change to the sample's questions. Its tests, pictures and RTF are then moved into a package
    // of the exchange code's kind.
    const booktool::StoredBook sample = booktool::packBookSource(QStringLiteral(ZORVO_SAMPLE_DIR), warnings);
    TestPackage package;
    package.tests = sample.package.tests;
    // Appended in their order, so each picture keeps the position it had in the book.
    for (const QByteArray &bmp : sample.package.pictures) {
        package.pictures.appendStored(bmp);
    }
    package.rtfDocuments = sample.package.rtfStrings;

    ImportReport report;
    const QuestionBank out = packageToBank(package, report);
    // Every sample question goes out, its choices in reading order with their key.
    QCOMPARE(out.categories.size(), package.tests.size());
    for (qsizetype t = 0; t < package.tests.size(); ++t) {
        const Questions &stored = package.tests[t].questions;
        // Equal counts mean that no sample question was left out, which also lets the same index
        // stand for the same question in the rest of the test.
        QCOMPARE(out.categories[t].questions.size(), stored.size());
        for (qsizetype i = 0; i < stored.size(); ++i) {
            QStringList captions;
            QList<bool> key;
            for (const ComponentRecord &r : stored[i].components) {
                if (r.kind() == K::CheckBox || r.kind() == K::RadioButton) {
                    // The stored caption is compared as it is with the exported text. A sample
                    // choice with a doubled ampersand, or with its text beside the box, would not
                    // match, as the exporter gives the text that is shown.
                    captions.append(r.caption.text());
                    key.append(r.checked);
                }
            }
            QStringList exported;
            QList<bool> exportedKey;
            for (const BankChoice &c : out.categories[t].questions[i].choices) {
                exported.append(htmlPlainText(c.html));
                exportedKey.append(c.fraction > 0);
            }
            QCOMPARE(exported, captions);
            QCOMPARE(exportedKey, key);
        }
    }
    TestPackage back;
    // The bank exported first is the expected side. The call also fills the package used below.
    compareBanks(out, throughFile(out, BankFormat(format), back));
    // And the package made of it has the same answer keys as the sample.
    for (qsizetype t = 0; t < package.tests.size(); ++t) {
        for (qsizetype i = 0; i < package.tests[t].questions.size(); ++i) {
            // The key is the checked state of the boxes in their order. Labels, fields and
            // pictures are passed over, because the new layout may place them differently.
            const auto keyOf = [](const Question &q) {
                QList<bool> key;
                for (const ComponentRecord &r : q.components) {
                    if (r.kind() == K::CheckBox || r.kind() == K::RadioButton) {
                        key.append(r.checked);
                    }
                }
                return key;
            };
            QCOMPARE(keyOf(back.tests[t].questions[i]), keyOf(package.tests[t].questions[i]));
        }
    }
}

// Four files by two formats, eight rows. A GIFT file goes out as Moodle XML and the XML files as
// GIFT, so features of one format must survive in the other.
void TestQuestionBanks::roundTrip_importedQuestions_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("format");
    for (const char *file : { "multichoice.xml", "pictures.xml", "formats.xml", "choices.gift" }) {
        QTest::addRow("%s via Moodle XML", file) << QString::fromLatin1(file) << int(BankFormat::MoodleXml);
        QTest::addRow("%s via GIFT", file) << QString::fromLatin1(file) << int(BankFormat::Gift);
    }
}

void TestQuestionBanks::roundTrip_importedQuestions()
{
    QFETCH(QString, file);
    QFETCH(int, format);
    const Imported in = importFile(file);
    QVERIFY(!in.error);
    ImportReport report;
    const QuestionBank out = packageToBank(in.package, report);
    TestPackage back;
    compareBanks(out, throughFile(out, BankFormat(format), back));
    // Laid out again the same way.
    QCOMPARE(describe(back), describe(in.package));
}

// Calls the tool's entry function inside the test, with its output, errors and password prompt
// replaced by functions that record or answer. The steps build on each other: the package imported
// first is given a password and then exported several times.
void TestQuestionBanks::bookTool_importsAndExports()
{
    QTemporaryDir dir;
    QStringList out;
    QStringList err;
    booktool::ToolIo io;
    io.out = [&](const QString &l) { out.append(l); };
    io.err = [&](const QString &l) { err.append(l); };
    QString typed = QStringLiteral("учитель");
    // The answer is taken from the variable at the time of the call, so changing it further down
    // changes what is typed at the next prompt.
    io.askPassword = [&](const QString &) { return std::optional<QString>(typed); };

    const QString package = dir.filePath(QStringLiteral("tests.qzm"));
    const QString bank = BanksDir + QStringLiteral("multichoice.xml");
    QCOMPARE(booktool::runBookTool({ QStringLiteral("import-tests"), bank, QStringLiteral("-o"), package }, io),
             int(booktool::ExitOk));
    QCOMPARE(out, QStringList({ package + QStringLiteral(": 1 test, 4 questions") }));
    // One warning for each line of the report that multichoice.xml gives in the table above, each
    // with the file's path in front.
    QCOMPARE(err.size(), 3);
    QVERIFY(err[0].startsWith(QStringLiteral("warning: ") + bank + QStringLiteral(": question 1 \"Сложение\"")));
    TestPackage written;
    QCOMPARE(loadTestPackage(written, package), PackageReadResult::Loaded);
    QCOMPARE(describe(written), describe(importFile(QStringLiteral("multichoice.xml")).package));

    // The package's tests out and in again; a password guards the keys.
    written.header.packagePassword.setText(QStringLiteral("учитель"));
    // Written over the imported package, so the exports below meet a file that asks for its
    // password.
    QVERIFY(saveTestPackage(written, package));
    for (const char *name : { "bank.xml", "bank.gift" }) {
        out.clear();
        err.clear();
        const QString exported = dir.filePath(QString::fromLatin1(name));
        QCOMPARE(booktool::runBookTool({ QStringLiteral("export-tests"), package, QStringLiteral("-o"), exported }, io),
                 int(booktool::ExitOk));
        QCOMPARE(out, QStringList({ exported + QStringLiteral(": 1 category, 4 questions") }));
        // Read from the bytes the tool wrote, so the comparison covers its file and not only the
        // bank behind it.
        const Imported again = import(fileBytes(exported), exported);
        QVERIFY(!again.error);
        QCOMPARE(describe(again.package), describe(written));
    }
    // From a script: the password on standard input.
    io.askPassword = nullptr;
    // With no prompt to call, the password can only come from this function, which is what the
    // option --password-stdin selects.
    io.readLine = [] { return std::optional<QString>(QStringLiteral("учитель")); };
    out.clear();
    QCOMPARE(booktool::runBookTool({ QStringLiteral("export-tests"), package, QStringLiteral("-o"),
                                     dir.filePath(QStringLiteral("script.xml")), QStringLiteral("--password-stdin") },
                                   io),
             int(booktool::ExitOk));
    io.askPassword = [&](const QString &) { return std::optional<QString>(typed); };
    // Now the prompt gives a wrong password. The export must end with a single error line and
    // leave no file at the target.
    typed = QStringLiteral("ученик");
    err.clear();
    QCOMPARE(booktool::runBookTool({ QStringLiteral("export-tests"), package, QStringLiteral("-o"),
                                     dir.filePath(QStringLiteral("no.xml")) },
                                   io),
             int(booktool::ExitBadInput));
    QCOMPARE(err, QStringList({ QStringLiteral("error: ") + package + QStringLiteral(": wrong package password") }));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("no.xml"))));
}

void TestQuestionBanks::bookTool_refusesAndWritesNothing()
{
    QTemporaryDir dir;
    QStringList err;
    booktool::ToolIo io;
    io.out = [](const QString &) {};
    io.err = [&](const QString &l) { err.append(l); };
    const QString bad = dir.filePath(QStringLiteral("bad.xml"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\"?>\n<quiz>\n<question type=\"multichoice\">\n</quiz>\n");
    f.close();
    const QString package = dir.filePath(QStringLiteral("tests.qzm"));
    QCOMPARE(booktool::runBookTool({ QStringLiteral("import-tests"), bad, QStringLiteral("-o"), package }, io),
             int(booktool::ExitBadInput));
    QCOMPARE(err.size(), 1);
    // The column is left open, as it depends on how the XML reader counts. The file and the line
    // are fixed.
    QVERIFY2(err[0].startsWith(QStringLiteral("error: ") + bad + QStringLiteral(": line 4, column ")),
             qPrintable(err[0]));
    QVERIFY(err[0].endsWith(QStringLiteral("; nothing written")));
    QVERIFY(!QFileInfo::exists(package));

    // A file of nothing this program takes: no package either.
    err.clear();
    // One question of skipped.xml is of a kind this program takes, so this import succeeds and
    // writes the package. The export after it needs that package to get as far as its own refusal.
    QCOMPARE(booktool::runBookTool({ QStringLiteral("import-tests"), BanksDir + QStringLiteral("skipped.xml"),
                                     QStringLiteral("-o"), package },
                                   io),
             int(booktool::ExitOk));
    QCOMPARE(booktool::runBookTool({ QStringLiteral("export-tests"), package, QStringLiteral("-o"),
                                     dir.filePath(QStringLiteral("out.doc")) },
                                   io),
             int(booktool::ExitBadInput));
    // The last line is checked because the import before it has already written its warnings for
    // the questions left out.
    QVERIFY(err.last().contains(QStringLiteral("must end in .xml")));
}

void TestQuestionBanks::bookTool_runsWithoutADisplay()
{
    // The tool is run on servers and in scripts: no screen, no platform named.
    QTemporaryDir dir;
    // A copy of this process's environment, so the variables are removed for the tool alone and
    // the test keeps its own platform.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess tool;
    tool.setProcessEnvironment(env);
    const QString package = dir.filePath(QStringLiteral("t.qzm"));
    // The built program is started here, not the function the other tests call, so its own
    // start-up is covered as well.
    tool.start(
        QStringLiteral(ZORVO_BOOK_TOOL),
        { QStringLiteral("import-tests"), BanksDir + QStringLiteral("aiken.txt"), QStringLiteral("-o"), package });
    // False after a minute, and also if the program could not be started, so a tool that hangs
    // fails the test instead of blocking it.
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);
    // The whole output has to be this one line. trimmed() takes off the line end, which differs
    // between platforms.
    QCOMPARE(QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed(),
             package + QStringLiteral(": 1 test, 2 questions"));
}

// Makes the application object before the tests run, which the fonts behind the text documents
// need. The generated moc code is included after it because the class with Q_OBJECT is defined in
// this source and must be known by then.
QTEST_MAIN(TestQuestionBanks)
#include "tst_questionbanks.moc"
