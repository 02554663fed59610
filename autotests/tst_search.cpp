// The book's full-text search without a window: words and their stems, the
// query reader, the index on disk and the lookups of items by caption.

#include "bookbuilder.h"
#include "booktool.h"
#include "commands.h"
#include "search/htmltext.h"
#include "search/itemlookup.h"
#include "search/searchindex.h"
#include "search/searchquery.h"
#include "search/wordfold.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace zorvo;
using namespace zorvo::search;

namespace {

// Makes the missing parent folders, then replaces the file whole, so a test can name a page such
// as pages/a.html before its folder exists. The result is true only when the file opened and took
// every byte; an empty array writes 0 of 0 bytes and counts as success.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    // The result of mkpath needs no check of its own: without the folder the open below fails and
    // the function returns false.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Puts title and body in a page as they are, without escaping, so a body may hold tags and links.
// The declared charset agrees with the toUtf8 at the end, and the style rule gives each page some
// text that is not meant for reading.
QByteArray page(const QString &title, const QString &body)
{
    return (QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") + title
            + QStringLiteral("</title><style>p { color: red }</style></head><body>") + body
            + QStringLiteral("</body></html>"))
        .toUtf8();
}

// Keeps the order of the hits, so comparing the result with a list checks the ranking as well as
// which pages were found.
QStringList pathsOf(const QList<SearchHit> &hits)
{
    QStringList paths;
    for (const SearchHit &hit : hits) {
        paths.append(hit.path);
    }
    return paths;
}

// A book folder with pages on disk and its index in a folder of its own.
struct IndexFixture {
    // Both folders are made and removed with the fixture, so each fixture starts without an index
    // and leaves nothing behind. The index lies outside the book folder.
    QTemporaryDir book;
    QTemporaryDir cache;
    // The name is only handed to SearchIndex to say which book is meant; no test that uses the
    // fixture writes this file.
    QString bookFile() const { return book.filePath(QStringLiteral("bookconfig.ful")); }
    QString indexFile() const { return cache.filePath(QStringLiteral("index.sqlite")); }

    // QVERIFY returns from the function it stands in. A failed write therefore marks the test as
    // failed, but the calling test runs on after this call.
    void write(const QString &path, const QByteArray &bytes) const { QVERIFY(writeFile(book.filePath(path), bytes)); }

    // Opens the index anew for each call and closes it on return, so a second call sees only what
    // the first one left on disk, as two runs of a program would. The flag behind rebuilt is
    // written only after a successful open; callers give it a starting value.
    SearchIndex::UpdateResult index(const QList<BookPage> &pages, bool *rebuilt = nullptr) const
    {
        SearchIndex index(indexFile(), book.path(), bookFile());
        if (!index.open()) {
            qWarning() << index.lastError();
            // All counts are zero and both flags are false, so a caller that checks ok stops on a
            // failed open.
            return { 0, 0, 0, false, false };
        }
        if (rebuilt) {
            *rebuilt = index.wasRebuilt();
        }
        return index.update(pages);
    }

    // Reads through a SearchIndex of its own, opened for searching only. An index that cannot be
    // opened gives an empty list, the same as a query without hits; the test of hostile queries
    // opens the index itself to tell the two apart.
    QList<SearchHit> search(const QString &text) const
    {
        SearchIndex index(indexFile(), book.path(), bookFile());
        if (!index.openForSearch()) {
            return {};
        }
        return index.search(SearchQuery::parse(text));
    }
};

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a test once for each row
// of the slot with the same name and _data. The tests share no fields: each builds its own
// folders, index or tree, so one can be run alone or moved.
class TestSearch : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests. In test mode QStandardPaths answers with folders set apart for
    // tests, which keeps files whose place is taken from it out of the user's own data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void foldsCaseAndYo_data();
    void foldsCaseAndYo();
    void stemsWordsAsWrittenAsTheirFoldedForms_data();
    void stemsWordsAsWrittenAsTheirFoldedForms();
    void stemsStayRightWhenTheCacheStartsOver();
    void readsQueries_data();
    void readsQueries();
    void extractsReadableText();
    void decodesOlderPages();
    void pagePaths_data();
    void pagePaths();

    void stemmingThroughTheIndex_data();
    void stemmingThroughTheIndex();
    void hostileQueriesNeitherFailNorChangeMeaning_data();
    void hostileQueriesNeitherFailNorChangeMeaning();
    void startsOfWordsKeepTheirLetters();
    void captionsCountAndRankFirst();
    void snippetsAndWordsInTablesAndLinks();
    void followsLinksInsideTheFolderOnly();
    void changedPagesAreIndexedAgain();
    void largeBookIsIndexedWholeAndAStoppedUpdateResumes();
    void damagedOrForeignIndexIsRebuilt_data();
    void damagedOrForeignIndexIsRebuilt();
    void sampleBookFindsRouters();

    void bookToolIndexesAndSearches();
    void filterShowsMatchingItemsWithTheirParents();
    void remembersItemsByCaptionPath();
};

void TestSearch::foldsCaseAndYo_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("folded");
    QTest::newRow("upper") << QStringLiteral("СЕТЬ") << QStringLiteral("сеть");
    QTest::newRow("mixed") << QStringLiteral("МаРшРуТ") << QStringLiteral("маршрут");
    QTest::newRow("yo") << QStringLiteral("Ёлка") << QStringLiteral("елка");
    // Here ё comes as two characters, е and a combining diaeresis. It must fold to plain е just as
    // the single letter does.
    QTest::newRow("decomposed yo") << QStringLiteral("е\u0308ж") << QStringLiteral("еж");
    // The breve is treated differently from the diaeresis: и with a combining breve becomes the
    // single letter й and is not reduced to и.
    QTest::newRow("decomposed short i") << QStringLiteral("и\u0306од") << QStringLiteral("йод");
    QTest::newRow("latin") << QStringLiteral("Routers") << QStringLiteral("routers");
}

void TestSearch::foldsCaseAndYo()
{
    QFETCH(QString, word);
    QFETCH(QString, folded);
    QCOMPARE(foldWord(word), folded);
}

// Rows hold only the written form. The test works out the folded form with foldWord, so a new row
// needs no expected value.
void TestSearch::stemsWordsAsWrittenAsTheirFoldedForms_data()
{
    QTest::addColumn<QString>("written");
    QTest::newRow("lower") << QStringLiteral("маршрутизаторы");
    QTest::newRow("upper") << QStringLiteral("МАРШРУТИЗАТОРЫ");
    QTest::newRow("mixed") << QStringLiteral("МарШрутизаторами");
    QTest::newRow("yo") << QStringLiteral("Пройдёт");
    // The two forms differ in length here: 16 bytes of UTF-8 as written, 14 once the last two
    // characters have become й.
    QTest::newRow("decomposed short i") << QStringLiteral("Сетевои\u0306");
    QTest::newRow("latin") << QStringLiteral("ROUTERS");
    QTest::newRow("digits") << QStringLiteral("2024");
    // Seven letters repeated 40 times make 280 letters, or 560 bytes in UTF-8, to try the limit on
    // the size of a stem.
    QTest::newRow("longer than a stem") << QStringLiteral("Сетевых").repeated(40);
    QTest::newRow("long, upper") << QStringLiteral("СЕТЕВЫХ").repeated(40);
}

void TestSearch::stemsWordsAsWrittenAsTheirFoldedForms()
{
    QFETCH(QString, written);
    const QByteArray raw = written.toUtf8();
    const QByteArray folded = foldWord(written).toUtf8();
    // The views borrow the bytes of raw and folded, so both arrays have to stay alive and
    // unchanged until the last stem is taken.
    const std::string_view rawView(raw.constData(), std::size_t(raw.size()));
    const std::string_view foldedView(folded.constData(), std::size_t(folded.size()));
    // Folding exists for UTF-8 bytes and for QString. The two must agree, or one word would have
    // two folded forms depending on which function met it.
    QCOMPARE(QByteArray::fromStdString(foldSpan(rawView)), folded);

    // Whichever form is met first, both give one stem, and again when met again.
    Stemmer foldedFirst;
    // Copied into a string of its own, so the expected value does not hang on what later calls do
    // inside the stemmer.
    const std::string expected(foldedFirst.stem(foldedView));
    QVERIFY(!expected.empty());
    QCOMPARE(std::string(foldedFirst.stem(rawView)), expected);
    // A second stemmer meets the written form first. Asking for the written form again after the
    // folded one shows that neither answer disturbs the other.
    Stemmer writtenFirst;
    QCOMPARE(std::string(writtenFirst.stem(rawView)), expected);
    QCOMPARE(std::string(writtenFirst.stem(foldedView)), expected);
    QCOMPARE(std::string(writtenFirst.stem(rawView)), expected);
    // The overload for QString has to give the same stem as the one for bytes.
    QCOMPARE(writtenFirst.stem(written).toStdString(), expected);
    QVERIFY(expected.size() <= Stemmer::MaxWordBytes);
}

// Stems 300000 different words with one stemmer, then asks it again for a sample and compares with
// the first answers and with a stemmer that has seen little else.
void TestSearch::stemsStayRightWhenTheCacheStartsOver()
{
    // More different words than the cache keeps: it starts over on the way.
    const QString letters = QStringLiteral("абвгдежзиклмнопрстуфхцчшщыэюя");
    // Writes n in base 29, lowest digit first, between a fixed start and ending. So 0 gives
    // "Сетами", 1 gives "Сетбами" and 29 gives "Сетабами". The last digit written is never the
    // zero letter "а", so two numbers never give the same word.
    const auto word = [&](int n) {
        QString w = QStringLiteral("Сет");
        for (; n > 0; n /= int(letters.size())) {
            w += letters[n % letters.size()];
        }
        return (w + QStringLiteral("ами")).toUtf8();
    };
    Stemmer stemmer;
    std::vector<std::string> first;
    constexpr int Words = 300000;
    first.reserve(Words);
    for (int n = 0; n < Words; ++n) {
        const QByteArray w = word(n);
        // Each stem is copied into a string as it is made, because the first answers must outlast
        // everything the stemmer does later.
        first.emplace_back(stemmer.stem(std::string_view(w.constData(), std::size_t(w.size()))));
    }
    Stemmer fresh;
    // Steps of 997 pick 301 words spread from the first to nearly the last, so the sample holds
    // words met early and late. The fresh stemmer sees just these 301.
    for (int n = 0; n < Words; n += 997) {
        const QByteArray w = word(n);
        const std::string_view view(w.constData(), std::size_t(w.size()));
        QCOMPARE(std::string(stemmer.stem(view)), first[std::size_t(n)]);
        QCOMPARE(std::string(fresh.stem(view)), first[std::size_t(n)]);
    }
}

// The expected expression puts each word or phrase in quotes and parts them with one space. A star
// that asks for the start of a word stands outside the quotes.
void TestSearch::readsQueries_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expression");
    QTest::newRow("words") << QStringLiteral("сети  маршрутизаторы") << QStringLiteral("\"сети\" \"маршрутизаторы\"");
    QTest::newRow("phrase") << QStringLiteral("\"таблица маршрутизации\" ip")
                            << QStringLiteral("\"таблица маршрутизации\" \"ip\"");
    QTest::newRow("prefix") << QStringLiteral("маршрут*") << QStringLiteral("\"маршрут\"*");
    QTest::newRow("prefix phrase") << QStringLiteral("\"сетевой адап\"*") << QStringLiteral("\"сетевой адап\"*");
    // A quote that is never closed runs to the end of the input, so the words after it form a
    // phrase.
    QTest::newRow("open quote") << QStringLiteral("сеть \"домашняя сеть")
                                << QStringLiteral("\"сеть\" \"домашняя сеть\"");
    QTest::newRow("lone quote") << QStringLiteral("\"") << QString();
    // Quoting turns OR and NOT into ordinary words, which are kept in the case they were typed in.
    QTest::newRow("operators are words") << QStringLiteral("сеть OR NOT кабель")
                                         << QStringLiteral("\"сеть\" \"OR\" \"NOT\" \"кабель\"");
    // The colon and the brackets stay inside the quoted word and so have no meaning of their own.
    // The last part, "+-", has no letter or digit and is dropped.
    QTest::newRow("brackets and columns")
        << QStringLiteral("caption:(сеть) ^ip +-") << QStringLiteral("\"caption:(сеть)\" \"^ip\"");
    // A star with no word in front of it is dropped and leaves no empty pair of quotes.
    QTest::newRow("star alone") << QStringLiteral("* ** сеть *") << QStringLiteral("\"сеть\"");
    // The star follows a hyphen and not a letter, so it asks for no start of a word: the hyphen
    // stays within the quotes and the star goes.
    QTest::newRow("star after a sign") << QStringLiteral("сеть-*") << QStringLiteral("\"сеть-\"");
    QTest::newRow("NEAR") << QStringLiteral("NEAR(сеть кабель, 2)")
                          << QStringLiteral("\"NEAR(сеть\" \"кабель,\" \"2)\"");
    // Nothing to look for gives an empty expression, and the query must then report itself as
    // empty.
    QTest::newRow("only signs") << QStringLiteral("()-+^:;") << QString();
}

void TestSearch::readsQueries()
{
    QFETCH(QString, input);
    QFETCH(QString, expression);
    const SearchQuery query = SearchQuery::parse(input);
    QCOMPARE(query.matchExpression(), expression);
    // Checked for every row, so isEmpty cannot drift from the expression: a query is empty exactly
    // when its expression is.
    QCOMPARE(query.isEmpty(), expression.isEmpty());
}

void TestSearch::extractsReadableText()
{
    // One page holds the hard cases together. A word split by an inline tag must come out whole,
    // both numeric references stand for ё, and script, style and comment must leave nothing in the
    // text. The "<" in "a < b" opens no tag and has to stay.
    const PageText text = extractPageText(QStringLiteral(
        "<html><head><title>Заголовок &amp; тема</title><script>var сеть = 1;</script>"
        "<style>.сеть { }</style></head><body><!-- скрытый комментарий --><h1>Сет<b>ев</b>ой</h1>"
        "<p>Первый&nbsp;абзац &laquo;в кавычках&raquo; &#1105;&#x0451;</p><table><tr><td>ячейка</td><td>вторая</td>"
        "</tr></table><a href=\"ch1.html#x\">ссылка</a> <a href='a&amp;b.html'>и</a><p>a < b</p></body></html>"));
    QCOMPARE(text.title, QStringLiteral("Заголовок & тема"));
    // Paragraphs, headings and tables end a line, while neighbouring cells are parted by a space
    // so that their words do not run together. The title is kept out of the text.
    QCOMPARE(text.text, QStringLiteral("Сетевой\nПервый абзац «в кавычках» ёё\nячейка вторая\nссылка и\na < b"));
    // Links come in page order with entities decoded, and the anchor is left on. Cutting it off is
    // the work of bookRelativePath, tested below.
    QCOMPARE(text.links, (QStringList { QStringLiteral("ch1.html#x"), QStringLiteral("a&b.html") }));
}

void TestSearch::decodesOlderPages()
{
    // No charset is declared, so the bytes must decide. They are not valid UTF-8: 0xd1 opens a
    // two-byte character, and 0xe5 cannot follow it.
    const QByteArray cp1251 = "<html><body>\xd1\xe5\xf2\xfc</body></html>"; // "Сеть" in Windows-1251
    QCOMPARE(extractPageText(cp1251).text, QStringLiteral("Сеть"));
    // The same bytes with a declared charset, in a page that has neither html nor body tags.
    const QByteArray declared
        = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">\xd1\xe5\xf2\xfc";
    QCOMPARE(extractPageText(declared).text, QStringLiteral("Сеть"));
    // UTF-8 without a declaration must still be read as UTF-8, so the reading as Windows-1251 may
    // not be the first choice for undeclared pages.
    QCOMPARE(extractPageText(QStringLiteral("<p>Сеть</p>").toUtf8()).text, QStringLiteral("Сеть"));
}

// An empty "from" means that the page is named from the book folder itself; otherwise it is the
// page that holds the link. An empty "path" means that the reference leads to no page to be read
// in the folder.
void TestSearch::pagePaths_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << QStringLiteral("pages/ch1.html") << QString() << QStringLiteral("pages/ch1.html");
    QTest::newRow("anchor") << QStringLiteral("pages/ch1.html#part") << QString() << QStringLiteral("pages/ch1.html");
    QTest::newRow("backslashes") << QStringLiteral("pages\\ch1.html") << QString() << QStringLiteral("pages/ch1.html");
    QTest::newRow("web") << QStringLiteral("https://example.org/") << QString() << QString();
    QTest::newRow("out of the folder") << QStringLiteral("../secret.html") << QString() << QString();
    QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << QString() << QString();
    QTest::newRow("drive") << QStringLiteral("C:\\book\\a.html") << QString() << QString();
    // A link is resolved against the folder of the page that holds it: "ch2.html" in
    // "pages/ch1.html" is "pages/ch2.html", and the anchor falls away.
    QTest::newRow("link beside") << QStringLiteral("ch2.html#x") << QStringLiteral("pages/ch1.html")
                                 << QStringLiteral("pages/ch2.html");
    QTest::newRow("link up") << QStringLiteral("../index.html") << QStringLiteral("pages/ch1.html")
                             << QStringLiteral("index.html");
    // From "pages/" one step up is still the book folder, as in the row before, but the second
    // step leaves it.
    QTest::newRow("link escapes") << QStringLiteral("../../x.html") << QStringLiteral("pages/ch1.html") << QString();
    // Percent codes are decoded, because the result has to match the name of the file on disk.
    QTest::newRow("link encoded") << QStringLiteral("ip%20packet.html") << QStringLiteral("pages/ch1.html")
                                  << QStringLiteral("pages/ip packet.html");
    QTest::newRow("mail") << QStringLiteral("mailto:a@b") << QStringLiteral("pages/ch1.html") << QString();
    // An anchor alone gives an empty path and not the page it stands on, so a page never counts as
    // linking to itself this way.
    QTest::newRow("same page") << QStringLiteral("#top") << QStringLiteral("pages/ch1.html") << QString();
}

void TestSearch::pagePaths()
{
    QFETCH(QString, page);
    QFETCH(QString, from);
    QFETCH(QString, path);
    QCOMPARE(bookRelativePath(page, from), path);
}

void TestSearch::stemmingThroughTheIndex_data()
{
    QTest::addColumn<QString>("pageText");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("found");
    const QString net = QStringLiteral("Компьютерная сеть соединяет узлы.");
    QTest::newRow("сети finds сеть") << net << QStringLiteral("сети") << true;
    QTest::newRow("сетей finds сеть") << net << QStringLiteral("сетей") << true;
    QTest::newRow("сетями finds сеть") << net << QStringLiteral("сетями") << true;
    QTest::newRow("сеть finds сетей") << QStringLiteral("Много сетей.") << QStringLiteral("сеть") << true;
    // Related words with different stems are kept apart: "сетевой" must not find a page that only
    // has "сеть".
    QTest::newRow("сетевой is another word") << net << QStringLiteral("сетевой") << false;
    QTest::newRow("сетевой finds сетевые") << QStringLiteral("Сетевые карты.") << QStringLiteral("сетевой") << true;
    QTest::newRow("маршрутизаторы finds маршрутизатор")
        << QStringLiteral("Каждый маршрутизатор решает сам.") << QStringLiteral("маршрутизаторы") << true;
    QTest::newRow("маршрутизатор finds маршрутизаторов")
        << QStringLiteral("Таблицы маршрутизаторов.") << QStringLiteral("маршрутизатор") << true;
    QTest::newRow("маршрутизатор is not маршрутизация")
        << QStringLiteral("Маршрутизация пакетов.") << QStringLiteral("маршрутизатор") << false;
    QTest::newRow("prefix finds both") << QStringLiteral("Маршрутизация пакетов.") << QStringLiteral("маршрутиз*")
                                       << true;
    // No word on the page begins with "сетевые". The page is found because a start typed past the
    // stem is cut back to it.
    QTest::newRow("a start cut to the stem")
        << QStringLiteral("Сетевой адаптер.") << QStringLiteral("сетевые*") << true;
    QTest::newRow("a start in a phrase") << QStringLiteral("Сетевой адаптер.") << QStringLiteral("\"сетевые ада\"*")
                                         << true;
    QTest::newRow("ё typed, е written") << QStringLiteral("Зеленый свет.") << QStringLiteral("зелёный") << true;
    QTest::newRow("е typed, ё written") << QStringLiteral("Пакет пройдёт путь.") << QStringLiteral("пройдет") << true;
    QTest::newRow("mixed case") << QStringLiteral("протокол TCP") << QStringLiteral("ПроТОКОЛЫ tcp") << true;
    QTest::newRow("English plural") << QStringLiteral("A router forwards packets.") << QStringLiteral("routers")
                                    << true;
    QTest::newRow("English singular") << QStringLiteral("Two routers.") << QStringLiteral("Router") << true;
    QTest::newRow("other word") << net << QStringLiteral("кабель") << false;
    // A phrase compares stems in order, so "компьютерные сети" matches "Компьютерная сеть"
    // although both endings differ.
    QTest::newRow("phrase in order") << net << QStringLiteral("\"компьютерные сети\"") << true;
    QTest::newRow("phrase out of order") << net << QStringLiteral("\"сеть компьютерная\"") << false;
    // Words outside quotes must all be on the page; "сеть" alone is not enough.
    QTest::newRow("every word needed") << net << QStringLiteral("сеть кабель") << false;
}

void TestSearch::stemmingThroughTheIndex()
{
    QFETCH(QString, pageText);
    QFETCH(QString, query);
    QFETCH(bool, found);
    IndexFixture f;
    f.write(QStringLiteral("a.html"), page(QStringLiteral("Страница"), QStringLiteral("<p>") + pageText));
    // The second page shares no word with the queries. Comparing the whole list of paths therefore
    // also shows that a page without the word stays out.
    f.write(QStringLiteral("b.html"), page(QStringLiteral("Другая"), QStringLiteral("<p>Ничего общего.")));
    // Captions are searched along with the text, so these are words that no row asks for; a
    // caption such as "Сеть" would make the rows expecting nothing fail.
    QVERIFY(f.index({ { QStringLiteral("a.html"), { QStringLiteral("Раздел") } },
                      { QStringLiteral("b.html"), { QStringLiteral("Прочее") } } })
                .ok);
    QCOMPARE(pathsOf(f.search(query)), found ? QStringList { QStringLiteral("a.html") } : QStringList());
}

// Page a.html speaks of "сеть" and "узлы", b.html of "кабель". A row expecting a.html shows that
// signs around words are ignored; a row expecting nothing shows that an operator was read as a
// word.
void TestSearch::hostileQueriesNeitherFailNorChangeMeaning_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("found");
    const QStringList a { QStringLiteral("a.html") };
    const QStringList none;
    QTest::newRow("unbalanced quote") << QStringLiteral("\"сеть") << a;
    QTest::newRow("NOT does not negate") << QStringLiteral("NOT кабель") << none;
    // As an operator, OR would find both pages. As a word it is one of three that a single page
    // would have to hold.
    QTest::newRow("OR does not widen") << QStringLiteral("сеть OR кабель") << none;
    // Were "body:" a filter on a column, a.html would be found. It is read as text to look for,
    // which the page does not have.
    QTest::newRow("column filter") << QStringLiteral("body:сеть") << none;
    QTest::newRow("brackets") << QStringLiteral("(сеть") << a;
    QTest::newRow("caret and plus") << QStringLiteral("^сеть +узлы") << a;
    QTest::newRow("NEAR") << QStringLiteral("NEAR(сеть узлы)") << none;
    // A quote or a star inside a word breaks it, and the parts are not joined again into "сеть".
    QTest::newRow("quotes inside") << QStringLiteral("се\"ть\"") << none;
    QTest::newRow("star inside") << QStringLiteral("се*ть") << none;
    QTest::newRow("only signs") << QStringLiteral("\"\" () * - :") << none;
    QTest::newRow("SQL") << QStringLiteral("'); DROP TABLE pages; --") << none;
    // Four hundred times the same word, 2000 characters in all. Repeating a word must neither fail
    // nor change what is found.
    QTest::newRow("very long") << QString(QStringLiteral("сеть ")).repeated(400) << a;
}

void TestSearch::hostileQueriesNeitherFailNorChangeMeaning()
{
    QFETCH(QString, query);
    QFETCH(QStringList, found);
    IndexFixture f;
    f.write(QStringLiteral("a.html"), page(QStringLiteral("Сети"), QStringLiteral("<p>Сеть соединяет узлы.")));
    f.write(QStringLiteral("b.html"), page(QStringLiteral("Кабели"), QStringLiteral("<p>Кабель и разъём.")));
    QVERIFY(f.index({ { QStringLiteral("a.html"), {} }, { QStringLiteral("b.html"), {} } }).ok);
    // Opened here and not through the fixture's search, because the error text and the page count
    // are read after the query.
    SearchIndex index(f.indexFile(), f.book.path(), f.bookFile());
    QVERIFY(index.openForSearch());
    QCOMPARE(pathsOf(index.search(SearchQuery::parse(query))), found);
    // Without this check a query that failed would look like one that finds nothing, which is what
    // many rows expect.
    QVERIFY2(index.lastError().isEmpty(), qPrintable(index.lastError()));
    // Both pages must still be there after the query, above all after the row that holds an SQL
    // statement.
    QCOMPARE(index.pageCount(), 2);
}

void TestSearch::startsOfWordsKeepTheirLetters()
{
    IndexFixture f;
    f.write(QStringLiteral("a.html"), page(QStringLiteral("A"), QStringLiteral("<p>Компьютерная сеть.")));
    f.write(QStringLiteral("b.html"), page(QStringLiteral("B"), QStringLiteral("<p>Сетевой адаптер.")));
    QVERIFY(f.index({ { QStringLiteral("a.html"), {} }, { QStringLiteral("b.html"), {} } }).ok);
    // "сетев" would stem to "сет", the stem of "сеть": the start stays as typed.
    QCOMPARE(pathsOf(f.search(QStringLiteral("сетев*"))), QStringList { QStringLiteral("b.html") });
    // Typed past the stem the start is cut back to it: "сетевые" begins no word here.
    QCOMPARE(pathsOf(f.search(QStringLiteral("сетевые*"))), QStringList { QStringLiteral("b.html") });
    // This start is shorter than the stem and has to match as typed.
    QCOMPARE(pathsOf(f.search(QStringLiteral("комп*"))), QStringList { QStringLiteral("a.html") });
    // The opposite case with another ending: "адаптерами" is longer than any form on the page and
    // is cut back before it can find "адаптер".
    QCOMPARE(pathsOf(f.search(QStringLiteral("адаптерами*"))), QStringList { QStringLiteral("b.html") });
}

void TestSearch::captionsCountAndRankFirst()
{
    IndexFixture f;
    // The word looked for is only in this page's caption, not in its text, so finding the page at
    // all shows that captions are searched. Both titles are empty and cannot help.
    f.write(QStringLiteral("caption.html"), page(QString(), QStringLiteral("<p>Обзор раздела.")));
    f.write(QStringLiteral("body.html"), page(QString(), QStringLiteral("<p>Здесь мельком упомянут протокол.")));
    // The page that should come second is listed first, so the expected order cannot come from the
    // order of the list.
    QVERIFY(f.index({ { QStringLiteral("body.html"), { QStringLiteral("Введение") } },
                      { QStringLiteral("caption.html"), { QStringLiteral("Протоколы"), QStringLiteral("Другое") } } })
                .ok);
    const QList<SearchHit> hits = f.search(QStringLiteral("протокол"));
    QCOMPARE(pathsOf(hits), (QStringList { QStringLiteral("caption.html"), QStringLiteral("body.html") }));
    QCOMPARE(hits[0].caption, QStringLiteral("Протоколы")); // the first item's caption
    QCOMPARE(hits[1].caption, QStringLiteral("Введение"));
}

void TestSearch::snippetsAndWordsInTablesAndLinks()
{
    IndexFixture f;
    // The page has the word in two forms, one in a table cell and one as the text of a link, so
    // the checks below can tell the places apart.
    f.write(QStringLiteral("t.html"),
            page(QStringLiteral("Таблица"),
                 QStringLiteral("<p>Начало страницы.</p><table><tr><td>Адрес</td><td>маршрутизатора</td></tr></table>"
                                "<p>См. <a href=\"x.html\">Маршрутизаторы</a> дальше.</p>")));
    QVERIFY(f.index({ { QStringLiteral("t.html"), { QStringLiteral("Раздел") } } }).ok);
    SearchIndex index(f.indexFile(), f.book.path(), f.bookFile());
    QVERIFY(index.openForSearch());
    const SearchQuery query = SearchQuery::parse(QStringLiteral("маршрутизатор"));
    const QList<SearchHit> hits = index.search(query);
    QCOMPARE(hits.size(), 1);
    const QString start { QChar(MatchStart) };
    const QString end { QChar(MatchEnd) };
    // The marks stand around the word as the page writes it, with its own ending and capital
    // letter, and not around the stem or the word typed.
    QVERIFY2(hits[0].snippet.contains(start + QStringLiteral("маршрутизатора") + end), qPrintable(hits[0].snippet));
    QVERIFY2(hits[0].snippet.contains(start + QStringLiteral("Маршрутизаторы") + end), qPrintable(hits[0].snippet));
    // Unlike the snippet, this list gives the words folded: "Маршрутизаторы" in the link comes
    // back in lower case. Each form found on the page is listed, not their common stem.
    QCOMPARE(index.matchedWords(query, QStringLiteral("t.html")),
             (QStringList { QStringLiteral("маршрутизатора"), QStringLiteral("маршрутизаторы") }));
    // The phrase runs across two neighbouring cells. Its words are returned one by one, and
    // "маршрутизаторы" from the link is missing because it is no part of the phrase.
    QCOMPARE(
        index.matchedWords(SearchQuery::parse(QStringLiteral("\"адрес маршрутизатора\"")), QStringLiteral("t.html")),
        (QStringList { QStringLiteral("адрес"), QStringLiteral("маршрутизатора") }));
}

void TestSearch::followsLinksInsideTheFolderOnly()
{
    IndexFixture f;
    // Only the first link may be followed. The second climbs out of the book folder and the third
    // leads to the web.
    f.write(QStringLiteral("pages/a.html"),
            page(QStringLiteral("A"),
                 QStringLiteral("<a href=\"b.html#x\">дальше</a><a href=\"../../out.html\">вне</a>"
                                "<a href=\"http://example.org/c.html\">сайт</a>")));
    f.write(QStringLiteral("pages/b.html"),
            page(QStringLiteral("Страница Б"), QStringLiteral("<p>Коммутатор. <a href=\"c%20d.html\">ещё</a>")));
    f.write(QStringLiteral("pages/c d.html"), page(QStringLiteral("В"), QStringLiteral("<p>Концентратор.")));
    // A file that lies in the folder but is neither named by an item nor linked from a page.
    QVERIFY(
        QFile::link(f.book.filePath(QStringLiteral("pages/a.html")), f.book.filePath(QStringLiteral("pages/e.html"))));
    // Only a.html is named. b.html is reached from it, and "c d.html" from b.html, so links have
    // to be followed from linked pages too.
    const SearchIndex::UpdateResult result = f.index({ { QStringLiteral("pages/a.html"), { QStringLiteral("А") } } });
    QVERIFY(result.ok);
    // Three pages are a.html, b.html and "c d.html"; e.html and the two links that lead outside
    // are not among them.
    QCOMPARE(result.indexed, 3);
    const QList<SearchHit> hits = f.search(QStringLiteral("коммутатор"));
    QCOMPARE(pathsOf(hits), QStringList { QStringLiteral("pages/b.html") });
    QCOMPARE(hits[0].caption, QStringLiteral("Страница Б")); // a page no item names goes by its title
    QCOMPARE(pathsOf(f.search(QStringLiteral("концентратор"))), QStringList { QStringLiteral("pages/c d.html") });
}

void TestSearch::changedPagesAreIndexedAgain()
{
    IndexFixture f;
    f.write(QStringLiteral("a.html"), page(QStringLiteral("A"), QStringLiteral("<p>Коммутатор.")));
    f.write(QStringLiteral("b.html"), page(QStringLiteral("B"), QStringLiteral("<p>Кабель.")));
    const QList<BookPage> pages { { QStringLiteral("a.html"), { QStringLiteral("А") } },
                                  { QStringLiteral("b.html"), { QStringLiteral("Б") } } };
    SearchIndex::UpdateResult result = f.index(pages);
    QCOMPARE(result.indexed, 2);
    // The same list over untouched files: both pages must be recognised from what the index
    // stored, without being read in again.
    result = f.index(pages);
    QCOMPARE(result.indexed, 0);
    QCOMPARE(result.unchanged, 2);
    QVERIFY(!result.changed());

    // A page written again (a new size and time) is read again.
    f.write(QStringLiteral("a.html"), page(QStringLiteral("A"), QStringLiteral("<p>Теперь здесь маршрутизатор.")));
    {
        // Opened for reading and writing, which keeps the contents; setFileTime needs an open
        // file. Moving the time five seconds ahead makes it differ from the first write even where
        // file times are coarse and both writes fall in the same moment.
        QFile touched(f.book.filePath(QStringLiteral("a.html")));
        QVERIFY(touched.open(QIODevice::ReadWrite));
        QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    }
    result = f.index(pages);
    QCOMPARE(result.indexed, 1);
    QCOMPARE(result.unchanged, 1);
    QCOMPARE(pathsOf(f.search(QStringLiteral("маршрутизаторы"))), QStringList { QStringLiteral("a.html") });
    // The new words must replace the old ones, not be added to them.
    QVERIFY(f.search(QStringLiteral("коммутатор")).isEmpty());

    // A caption that changed counts as a change of the page.
    result = f.index({ pages[0], { QStringLiteral("b.html"), { QStringLiteral("Кабели и разъёмы") } } });
    // Only the caption of b.html differs, its file is untouched; a.html keeps its caption and is
    // not counted.
    QCOMPARE(result.indexed, 1);
    QCOMPARE(pathsOf(f.search(QStringLiteral("разъемы"))), QStringList { QStringLiteral("b.html") });

    // A page that left the tree, or the folder, leaves the index.
    QVERIFY(QFile::remove(f.book.filePath(QStringLiteral("a.html"))));
    // The list still names a.html, but its file is gone, and that alone must take it out of the
    // index.
    result = f.index(pages);
    QCOMPARE(result.removed, 1);
    QVERIFY(f.search(QStringLiteral("маршрутизатор")).isEmpty());
    // Now the other case: b.html is still on disk, but the list names only a.html, so b.html is
    // removed as well.
    result = f.index({ pages[0] });
    QCOMPARE(result.removed, 1);
    QVERIFY(f.search(QStringLiteral("кабель")).isEmpty());
}

void TestSearch::largeBookIsIndexedWholeAndAStoppedUpdateResumes()
{
    // More pages than are read ahead at a time, each named page linking to
    // one that no item names, and pages that change between updates.
    constexpr int Named = 150;
    IndexFixture f;
    QList<BookPage> pages;
    for (int i = 0; i < Named; ++i) {
        const QString n = QString::number(i);
        // Each page has a word of its own, "Узел" with its number, by which it can be found alone.
        // Its link is relative to the folder "p", where both kinds of page lie.
        f.write(QStringLiteral("p/n") + n + QStringLiteral(".html"),
                page(QStringLiteral("N") + n,
                     QStringLiteral("<p>Узел") + n + QStringLiteral(" <a href=\"l") + n
                         + QStringLiteral(".html\">далее</a>")));
        f.write(QStringLiteral("p/l") + n + QStringLiteral(".html"),
                page(QStringLiteral("Связь ") + n, QStringLiteral("<p>Ссылка") + n + QStringLiteral(" коммутатор")));
        // Only the "n" pages are named. The 150 "l" pages can be reached only through links, which
        // makes 300 pages for 150 entries.
        pages.append({ QStringLiteral("p/n") + n + QStringLiteral(".html"), { QStringLiteral("Раздел ") + n } });
    }

    // Stopped part-way: what was stored stays, and the next update does the rest.
    std::atomic<bool> cancel { false };
    // Starts below any real count, so a first report of 0 pages done is not taken for a step back.
    int lastDone = -1;
    int lastTotal = 0;
    // Collected in a flag and checked after the update, because a QVERIFY inside the callback
    // would return from the callback only and let the update go on.
    bool backwards = false;
    SearchIndex::UpdateResult result;
    {
        SearchIndex index(f.indexFile(), f.book.path(), f.bookFile());
        QVERIFY(index.open());
        result = index.update(
            pages,
            [&](int done, int total) {
                backwards = backwards || done < lastDone || done > total;
                lastDone = done;
                lastTotal = total;
                // The stop is asked for from within the update, once 100 pages are reported done,
                // so part of the work is already behind it and part is still ahead.
                if (done >= 100) {
                    cancel = true;
                }
            },
            &cancel);
    }
    // A stopped update is no failure: ok and cancelled are both true.
    QVERIFY(result.ok);
    QVERIFY(result.cancelled);
    QVERIFY(!backwards);
    QVERIFY(result.indexed >= 100);
    // Fewer than all 300 pages, or the stop would have had no effect and the second update nothing
    // to do.
    QVERIFY(result.indexed < 2 * Named);
    const int first = result.indexed;

    // The second update counts from the start again, so the last count is set back; otherwise its
    // first report would look like a step back.
    lastDone = -1;
    {
        SearchIndex index(f.indexFile(), f.book.path(), f.bookFile());
        QVERIFY(index.open());
        result = index.update(pages, [&](int done, int total) {
            backwards = backwards || done < lastDone || done > total;
            lastDone = done;
            lastTotal = total;
        });
        QCOMPARE(index.pageCount(), 2 * Named);
    }
    QVERIFY(result.ok);
    QVERIFY(!result.cancelled);
    QVERIFY(!backwards);
    QCOMPARE(lastDone, 2 * Named);
    QCOMPARE(lastTotal, 2 * Named);
    // Pages stored before the stop are kept and not read again, and the rest are read now. If the
    // first update stored 120, this one reports 120 unchanged and 180 indexed.
    QCOMPARE(result.unchanged, first);
    QCOMPARE(result.indexed, 2 * Named - first);
    QCOMPARE(result.removed, 0);

    // Every page, named or linked, is found by its own word.
    for (int i : { 0, 31, 32, 33, 99, 100, 101, Named - 1 }) {
        const QString n = QString::number(i);
        // Word and number form one word, so "узел1" would not also find "узел10"; exactly one page
        // is expected.
        QCOMPARE(pathsOf(f.search(QStringLiteral("узел") + n)),
                 QStringList { QStringLiteral("p/n") + n + QStringLiteral(".html") });
        const QList<SearchHit> linked = f.search(QStringLiteral("ссылка") + n);
        QCOMPARE(pathsOf(linked), QStringList { QStringLiteral("p/l") + n + QStringLiteral(".html") });
        QCOMPARE(linked[0].caption, QStringLiteral("Связь ") + n);
    }
    QCOMPARE(f.search(QStringLiteral("коммутаторы")).size(), 50); // the best 50 of 150

    // Stopped before any page is looked at: no page is taken for gone.
    {
        SearchIndex index(f.indexFile(), f.book.path(), f.bookFile());
        QVERIFY(index.open());
        // The flag is still true from the first update and has to be cleared, so that the stop
        // comes from this update's own callback.
        cancel = false;
        result = index.update(
            pages, [&](int, int) { cancel = true; }, &cancel);
        QVERIFY(result.cancelled);
        // Pages this update never got to must not be treated like pages that left the book, or an
        // early stop would empty the index.
        QCOMPARE(result.removed, 0);
        QCOMPARE(index.pageCount(), 2 * Named);
    }

    // Pages changed here and there are read again, the rest are kept.
    for (int i : { 3, 77, 140 }) {
        const QString path = QStringLiteral("p/l%1.html").arg(i);
        // The new text has neither "ссылка" with its number nor "коммутатор", so a search for the
        // old words shows whether they were dropped.
        f.write(path, page(QStringLiteral("Связь"), QStringLiteral("<p>Маршрутизатор")));
        QFile touched(f.book.filePath(path));
        QVERIFY(touched.open(QIODevice::ReadWrite));
        QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    }
    result = f.index(pages);
    QVERIFY(result.ok);
    QCOMPARE(result.indexed, 3);
    QCOMPARE(result.unchanged, 2 * Named - 3);
    QCOMPARE(pathsOf(f.search(QStringLiteral("маршрутизаторы"))).size(), 3);
    QVERIFY(f.search(QStringLiteral("ссылка77")).isEmpty());
}

// Each row names one kind of damage by a key that the test turns into a branch. The last two share
// the final branch and differ only in the table they create.
void TestSearch::damagedOrForeignIndexIsRebuilt_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("garbage") << QStringLiteral("garbage");
    QTest::newRow("truncated") << QStringLiteral("truncated");
    QTest::newRow("empty") << QStringLiteral("empty");
    QTest::newRow("another book") << QStringLiteral("foreign");
    QTest::newRow("another program's database") << QStringLiteral("other");
    QTest::newRow("older format") << QStringLiteral("older");
}

void TestSearch::damagedOrForeignIndexIsRebuilt()
{
    QFETCH(QString, damage);
    IndexFixture f;
    f.write(QStringLiteral("a.html"), page(QStringLiteral("A"), QStringLiteral("<p>Коммутатор.")));
    const QList<BookPage> pages { { QStringLiteral("a.html"), { QStringLiteral("А") } } };
    // A good index is built first, so each kind of damage replaces or spoils a file that had been
    // working.
    QVERIFY(f.index(pages).ok);
    const QString file = f.indexFile();
    // SQLite keeps recent changes in these files beside the database. Left in place, they could be
    // applied to the file put there instead. The results are not checked because the files need
    // not exist.
    QFile::remove(file + QStringLiteral("-wal"));
    QFile::remove(file + QStringLiteral("-shm"));

    if (damage == u"garbage") {
        QVERIFY(writeFile(file, QByteArray(8192, '\x5a')));
    } else if (damage == u"truncated") {
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        // Closed before the same file is written again with the first half of its bytes.
        in.close();
        QVERIFY(writeFile(file, bytes.left(bytes.size() / 2)));
    } else if (damage == u"empty") {
        // SQLite opens a file of no length as a new, empty database without complaint, so the
        // missing tables have to give it away and not an error on opening.
        QVERIFY(writeFile(file, QByteArray()));
    } else if (damage == u"foreign") {
        // The index of another book copied over this one's.
        IndexFixture other;
        // The other book has a page of the same path and caption, and its index is sound. Only the
        // book it belongs to tells it from the right one.
        other.write(QStringLiteral("a.html"), page(QStringLiteral("A"), QStringLiteral("<p>Чужая книга.")));
        QVERIFY(other.index(pages).ok);
        // QFile::copy does not overwrite, so the old index has to go first.
        QFile::remove(file);
        QVERIFY(QFile::copy(other.indexFile(), file));
    } else {
        QFile::remove(file);
        {
            // The inner block ends the life of db and q before removeDatabase below. Qt warns that
            // a connection is still in use when such objects remain.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery q(db);
            if (damage == u"other") {
                QVERIFY(q.exec(QStringLiteral("CREATE TABLE pages(x)")));
                QVERIFY(q.exec(QStringLiteral("INSERT INTO pages VALUES('чужие данные')")));
            } else {
                QVERIFY(q.exec(QStringLiteral("CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT)")));
                // A readable database whose stored format is 0 stands for an index written in an
                // earlier layout.
                QVERIFY(q.exec(QStringLiteral("INSERT INTO meta VALUES('format', '0')")));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("damage"));
    }

    bool rebuilt = false;
    const SearchIndex::UpdateResult result = f.index(pages, &rebuilt);
    QVERIFY(result.ok);
    QVERIFY(rebuilt);
    // The page is read in again and not counted as unchanged, although its file was never touched:
    // nothing is taken over from the replaced index.
    QCOMPARE(result.indexed, 1);
    QCOMPARE(pathsOf(f.search(QStringLiteral("коммутаторы"))), QStringList { QStringLiteral("a.html") });
    QVERIFY(f.search(QStringLiteral("чужая")).isEmpty());
}

void TestSearch::sampleBookFindsRouters()
{
    // The build sets this macro to the folder of the sample book; the index goes to a temporary
    // folder, so the sample itself is not written to.
    const QDir sample(QStringLiteral(ZORVO_SAMPLE_DIR));
    QStringList warnings;
    const booktool::StoredBook book = booktool::packBookSource(sample.path(), warnings);
    QTemporaryDir cache;
    SearchIndex index(cache.filePath(QStringLiteral("i.sqlite")), sample.path(),
                      sample.filePath(QStringLiteral("bookconfig.ful")));
    QVERIFY(index.open());
    // The list of pages comes from the tree of the packed book and not from a list in the test, so
    // captions and paths are those of the real items.
    QVERIFY(index.update(treePages(book.tree)).ok);

    // The word in every form the pages use finds the pages about routers.
    for (const QString &form : { QStringLiteral("маршрутизаторы"), QStringLiteral("маршрутизатор"),
                                 QStringLiteral("Маршрутизатором"), QStringLiteral("МАРШРУТИЗАТОРОВ") }) {
        const QStringList found = pathsOf(index.search(SearchQuery::parse(form)));
        QVERIFY2(found.contains(QStringLiteral("pages/ch2-routing.html")), qPrintable(form));
        QVERIFY2(found.contains(QStringLiteral("pages/ch3-devices.html")), qPrintable(form));
        QVERIFY2(found.contains(QStringLiteral("pages/ch3-home.html")), qPrintable(form));
    }
    const QList<SearchHit> hits = index.search(SearchQuery::parse(QStringLiteral("маршрутизаторы")));
    QCOMPARE(hits.first().path, QStringLiteral("pages/ch2-routing.html")); // the page about them comes first
    QCOMPARE(hits.first().caption, QStringLiteral("2.4. Маршрутизация"));
}

void TestSearch::bookToolIndexesAndSearches()
{
    QTemporaryDir dir;
    testing::BookBuilder b;
    // The caption holds a tab and a backslash on purpose. Both would be ambiguous in output whose
    // fields are parted by tabs, so the search below must print them escaped.
    b.root(QStringLiteral("index.html")).item(QStringLiteral("Сети\tи\\узлы"), QStringLiteral("pages/a.html"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("bookconfig.ful")), b.bytes()));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("index.html")),
                      page(QStringLiteral("Начало"), QStringLiteral("<p>Привет"))));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("pages/a.html")),
                      page(QStringLiteral("A"), QStringLiteral("<h1>Узлы</h1><p>Сеть соединяет узлы."))));
    QStringList out;
    QStringList err;
    // The two callbacks gather the printed lines and the error lines; the other two members are
    // left empty.
    const booktool::ToolIo io {
        [&](const QString &l) { out.append(l); }, [&](const QString &l) { err.append(l); }, {}, {}
    };

    QCOMPARE(booktool::runBookTool({ QStringLiteral("index"), dir.path() }, io), 0);
    QCOMPARE(out.size(), 2);
    // The pages are index.html, which the root names, and pages/a.html, which the item names.
    QCOMPARE(out[0], QStringLiteral("2 pages: 2 indexed, 0 unchanged, 0 removed"));
    QCOMPARE(out[1], indexFileFor(dir.filePath(QStringLiteral("bookconfig.ful"))));
    QVERIFY(!out[1].startsWith(dir.path())); // never inside the book
    QVERIFY(QFileInfo::exists(out[1]));

    out.clear();
    // Here the book is given by its file, above by its folder; both must lead to the same index.
    // The words come as separate arguments and are searched together, in forms other than those on
    // the page.
    QCOMPARE(booktool::runBookTool({ QStringLiteral("search"), dir.filePath(QStringLiteral("bookconfig.ful")),
                                     QStringLiteral("сети"), QStringLiteral("узлами") },
                                   io),
             0);
    // One line holds caption, path and snippet, parted by real tabs. Within a field a tab, a
    // backslash and a line break are written as two characters each, so a line can always be split
    // at its tabs.
    QCOMPARE(out, QStringList { QStringLiteral("Сети\\tи\\\\узлы\tpages/a.html\tУзлы\\nСеть соединяет узлы.") });

    out.clear();
    // Finding nothing is no error: the tool returns 0 and prints no line.
    QCOMPARE(booktool::runBookTool({ QStringLiteral("search"), dir.path(), QStringLiteral("кабель") }, io), 0);
    QVERIFY(out.isEmpty());
    // A search without words and a book that does not exist both return 2, apart from the 0 of an
    // empty result.
    QCOMPARE(booktool::runBookTool({ QStringLiteral("search"), dir.path() }, io), 2);
    QCOMPARE(booktool::runBookTool({ QStringLiteral("index"), dir.filePath(QStringLiteral("nothing")) }, io), 2);
}

void TestSearch::filterShowsMatchingItemsWithTheirParents()
{
    testing::BookBuilder b;
    // The builder numbers what it adds: the root is 0 and the items follow as noted. Each subItem
    // takes two numbers, one for a container and one for the item within it.
    b.root(QStringLiteral("index.html"))
        .item(QStringLiteral("Глава 1. Сети"), QStringLiteral("ch1.html")) // 1
        .item(QStringLiteral("Глава 2. Маршрутизация"), QStringLiteral("ch2.html")); // 2
    b.subItem(1, QStringLiteral("1.1. Зачем нужны сети"), QStringLiteral("ch1-1.html")); // container 3, item 4
    b.subItem(4, QStringLiteral("Ещё о сетях"), QStringLiteral("ch1-1-1.html")); // container 5, item 6
    const TreeItems &items = b.book().tree;

    // Case is ignored and a word may match anywhere in a caption. Each match carries the captions
    // of its parents, outermost first; the containers 3 and 5 and the root do not appear among
    // them.
    QCOMPARE(
        filterItems(items, QStringLiteral("СЕТ")),
        (QList<ItemMatch> { { 1, {} },
                            { 4, { QStringLiteral("Глава 1. Сети") } },
                            { 6, { QStringLiteral("Глава 1. Сети"), QStringLiteral("1.1. Зачем нужны сети") } } }));
    // Both words must be in the item's own caption, and е finds ё. Item 4 has "сети" but neither
    // word in full, so it appears only as a parent.
    QCOMPARE(
        filterItems(items, QStringLiteral("еще сетях")),
        (QList<ItemMatch> { { 6, { QStringLiteral("Глава 1. Сети"), QStringLiteral("1.1. Зачем нужны сети") } } }));
    QCOMPARE(filterItems(items, QStringLiteral("  ")), QList<ItemMatch>());
    QCOMPARE(filterItems(items, QStringLiteral("Начало")), QList<ItemMatch>()); // the root is not a row

    // The words are marked where the caption holds them, as written there.
    const auto marked = [](const QString &text) {
        return QString(text).replace(u'[', QChar(MatchStart)).replace(u']', QChar(MatchEnd));
    };
    QCOMPARE(markFilterMatches(QStringLiteral("Ещё о сетях и СЕТЯХ"), QStringLiteral("еще сет")),
             marked(QStringLiteral("[Ещё] о [сет]ях и [СЕТ]ЯХ")));
    // Where two words of the filter cover the same letters, one mark around the longer stretch is
    // expected, not two marks within each other.
    QCOMPARE(markFilterMatches(QStringLiteral("1.1. Зачем нужны сети"), QStringLiteral("сети сет")),
             marked(QStringLiteral("1.1. Зачем нужны [сети]")));
    QCOMPARE(markFilterMatches(QStringLiteral("Сети"), QStringLiteral(" ")), QStringLiteral("Сети"));

    // Links in circles are walked once.
    TreeItems loop = items;
    // Item 6 lies below 4, which lies below 1, so this link leads back to where the walk came
    // from. The walk must end and still give the same three matches, none of them twice.
    loop[6].next = 1;
    QCOMPARE(filterItems(loop, QStringLiteral("сет")).size(), 3);
}

void TestSearch::remembersItemsByCaptionPath()
{
    testing::BookBuilder b;
    b.root(QStringLiteral("index.html"))
        .item(QStringLiteral("Глава"), QStringLiteral("ch1.html")) // 1
        .item(QStringLiteral("Глава"), QStringLiteral("ch2.html")); // 2
    b.subItem(2, QStringLiteral("Раздел"), QStringLiteral("ch2-1.html")); // container 3, item 4
    TreeItems items = b.book().tree;

    // The path names the items from the top down to item 4. Neither the root nor container 3 adds
    // a part to it.
    const QStringList path = captionPath(items, 4);
    QCOMPARE(path, (QStringList { QStringLiteral("Глава"), QStringLiteral("Раздел") }));
    QCOMPARE(findItem(items, path, QStringLiteral("ch2-1.html")), 4);
    // Two items with one caption are told apart by their pages.
    QCOMPARE(findItem(items, { QStringLiteral("Глава") }, QStringLiteral("ch2.html")), 2);
    QCOMPARE(findItem(items, { QStringLiteral("Глава") }, QStringLiteral("ch1.html")), 1);
    // A renamed page still finds the item by its path, a renamed item by its page.
    QCOMPARE(findItem(items, path, QStringLiteral("moved.html")), 4);
    QCOMPARE(findItem(items, { QStringLiteral("Глава"), QStringLiteral("Новое имя") }, QStringLiteral("ch2-1.html")),
             4);
    // Gone: neither path nor page.
    QCOMPARE(findItem(items, { QStringLiteral("Глава"), QStringLiteral("Нет") }, QStringLiteral("nope.html")), -1);
    // An empty path with an empty page gives -1 and not the root.
    QCOMPARE(findItem(items, {}, QString()), -1);
    // Indexes move when an author deletes; the path still leads to the item.
    items.removeAt(1);
    for (TreeItem &item : items) {
        // Both kinds of link hold indexes and need the same correction. Values below 1 fit neither
        // branch and stay as they are.
        for (std::int32_t *link : { &item.next, &item.first }) {
            if (*link > 1) {
                --*link;
            } else if (*link == 1) {
                *link = 1; // the root's next was the removed item; it now leads to the old item 2
            }
        }
    }
    // The path taken before the removal still leads to the same item, now at 3 and no longer at 4.
    QCOMPARE(findItem(items, path, QStringLiteral("ch2-1.html")), 3);
}

// Runs the tests on a QCoreApplication, so no window system is needed.
QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
