// Manuals made books: help files compiled by chmcmd, EPUB containers and
// HTML manuals written by the tests, imported with no window.

#include "manualfixture.h"

#include "booktool.h"
#include "commands.h"
#include "manualimport.h"
#include "treeshape.h"

#include "book/book.h"
#include "book/bookfile.h"
#include "book/treemodel.h"
#include "exchange/manualbook.h"
#include "quiz/testrecords.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QtEndian>

using namespace zorvo;
using namespace zorvo::booktool;
using namespace zorvo::testing;

// Runs the manual importer end to end on small manuals that the tests write into temporary
// folders, then judges the book found on disk. Most tests go through importInto, which imports,
// loads the written book back and hands over the tree, the report lines and the error text for
// comparison. Table-driven tests take whole manuals as FileList columns, which is why that type is
// registered with Qt's meta-type system here. Two tests take another way in: one joins a manual to
// a tree built in memory, the other drives the command-line tool with its output captured.
Q_DECLARE_METATYPE(zorvo::testing::FileList)

namespace {

// The outcome of one import. An empty error means the book was written and also loaded back. After
// a refusal items is still -1 and book is still empty, while lines keeps what was reported before
// the import stopped. If only the loading fails, items holds the importer's count and error is
// set.
struct Imported {
    Book book;
    QStringList lines;
    int items = -1;
    QString error;
};

// Turns a refusal into data, so a test can compare the message instead of handling an exception.
// Only ManualError is caught; another exception would leave the function and fail the test.
// bookDir names the book's folder, not its file.
Imported importInto(ManualFormat format, const QString &input, const QString &bookDir,
                    const QString &selector = QString(), const ImportLimits &limits = ImportLimits {})
{
    Imported out;
    try {
        out.items = importManualBook(format, input, bookDir, selector, limits, out.lines);
    } catch (const ManualError &e) {
        // Returns before the load, since a refused import is expected to leave no book file to
        // read.
        out.error = e.message;
        return out;
    }
    TestPackage package;
    // The tests compare what a reader of the file would get, not the importer's own idea of the
    // tree, so a fault in writing the records shows up as well.
    if (loadBook(out.book, package, QDir(bookDir).filePath(BookFileName)) != BookLoadResult::Loaded) {
        out.error = QStringLiteral("the book written does not load");
    }
    return out;
}

// Every file under the folder, relative to it.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    // Hidden files are listed too, so a leftover with a leading dot would be noticed. Folders are
    // not listed themselves, so an empty one does not appear in the result.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << QDir(folder).relativeFilePath(it.next());
    }
    // The iterator promises no order, and several tests compare the result with an exact list.
    files.sort();
    return files;
}

// A file that is missing or cannot be opened gives an empty array, the same as an empty file.
// Comparing with bytes that are not empty therefore also proves that the file is there.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Used for the captions and title of the project compiled as 0x419, whose contents file names no
// charset of its own. The test with a UTF-8 contents file encodes its captions itself.
QByteArray cp1251(const QString &text)
{
    return toCp1251(text);
}

// The list item is left open, so a UL written straight after an entry holds that entry's children.
// Name and address go in unescaped and must hold no quotes or markup.
QByteArray sitemapEntry(const QByteArray &name, const QByteArray &local)
{
    return "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"" + name
        + "\"><param name=\"Local\" value=\"" + local + "\"></OBJECT>\n";
}

// The contents file is fixed as toc.hhc, so each caller has to write a file of that name beside
// the project. The topic is the start page, and the files are listed one to a line.
QByteArray project(const QByteArray &language, const QByteArray &title, const QByteArray &topic,
                   const QByteArrayList &files)
{
    return "[OPTIONS]\nCompiled file=manual.chm\nContents file=toc.hhc\nDefault topic=" + topic
        + "\nLanguage=" + language + "\nTitle=" + title + "\n\n[FILES]\n" + files.join('\n') + "\n";
}

} // namespace

// Qt Test runs the slot ending in _data first and then calls the slot of the same name once for
// each row, which fetches its columns by name. The class has no fields and each test works in its
// own temporary folder, so the tests do not depend on their order.
class TestManualImport : public QObject {
    Q_OBJECT

private slots:
    void chm_contentsBecomeTheTree();
    void chm_charactersWithoutAByteAreReportedOnce();
    void html_listsBecomeTheTree_data();
    void html_listsBecomeTheTree();
    void html_followsTheContentsOfNamedPagesOneLevel();
    void epub_navigationBecomesTheTree_data();
    void epub_navigationBecomesTheTree();
    void refused_writesNothing_data();
    void refused_writesNothing();
    void zipEntryInflatingPastWhatItDeclares_isRefused();
    void pathsTheRecordsCannotHold_areRenamedAndLinksFollow();
    void longCaptions_areCutAtACharacterWithAnEllipsis();
    void reimport_replacesTheFilesOfTheLastOne();
    void intoTheManualsOwnFolder_leavesItsFilesAsTheyAre();
    void manualUnderAnItem_joinsItsList_data();
    void manualUnderAnItem_joinsItsList();
    void commandLine_printsTheItemsAndRefusesBadUse();
};

// Takes a compiled help file through the whole path: nested lists become levels, addresses are
// brought to the form of the files' real names, and the title, start page and files come along.
void TestManualImport::chm_contentsBecomeTheTree()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source"));
    // Six entries go in and five come out. The address sub\b.html#x must be stored as
    // sub/b.html#x, and SUB/C.HTML#end must find sub/c.html in spite of its case and keep its
    // fragment. The entry with ..\..\x.html climbs out of the manual and gets no item.
    const QByteArray hhc = "<HTML><HEAD></HEAD><BODY>\n<OBJECT type=\"text/site properties\"></OBJECT>\n<UL>\n"
        + sitemapEntry(cp1251(QStringLiteral("Глава 1")), "a.html") + "<UL>\n"
        + sitemapEntry(cp1251(QStringLiteral("Раздел 1.1")), "a.html#s1")
        + sitemapEntry(cp1251(QStringLiteral("Раздел 1.2")), "sub\\b.html#x") + "</UL>\n"
        + sitemapEntry(cp1251(QStringLiteral("Опасный")), "..\\..\\x.html")
        + sitemapEntry(cp1251(QStringLiteral("Глава 2")), "sub/c.html") + "<UL>\n"
        + sitemapEntry("Sub", "SUB/C.HTML#end") + "</UL>\n</UL>\n</BODY></HTML>\n";
    writeManualFiles(source,
                     {
                         { QStringLiteral("manual.hhp"),
                           project("0x419 Russian", cp1251(QStringLiteral("Учебник")), "a.html",
                                   { "a.html", "sub/b.html", "sub/c.html", "style.css" }) },
                         { QStringLiteral("toc.hhc"), hhc },
                         { QStringLiteral("a.html"), page("<a name=\"s1\">A</a> <a href=\"sub/b.html#x\">b</a>") },
                         { QStringLiteral("sub/b.html"), page("<a name=\"x\">B</a>") },
                         { QStringLiteral("sub/c.html"), page("<a name=\"end\">C</a>") },
                         { QStringLiteral("style.css"), "body { color: black }" },
                     });
    QString log;
    const QString chm = compileChm(source, QStringLiteral("manual.hhp"), &log);
    // An empty path means the compiler made no file; its log is then the failure message.
    QVERIFY2(!chm.isEmpty(), qPrintable(log));

    // The folder "out" does not exist yet, so the importer has to make both levels. It also gives
    // the book a parent of its own, where anything written beside the book would be seen further
    // down.
    const QString bookDir = dir.filePath(QStringLiteral("out/book"));
    const Imported imported = importInto(ManualFormat::Chm, chm, bookDir);
    QVERIFY2(imported.error.isEmpty(), qPrintable(imported.error));
    QCOMPARE(outline(imported.book.tree),
             QStringLiteral("Глава 1 a.html\n"
                            "  Раздел 1.1 a.html#s1\n"
                            "  Раздел 1.2 sub/b.html#x\n"
                            "Глава 2 sub/c.html\n"
                            "  Sub sub/c.html#end\n"));
    QCOMPARE(imported.items, 5);
    // The first record is the root, not an entry of the contents. Its page field holds the book's
    // start page, here the project's default topic, and the count of 5 above leaves it out.
    QCOMPARE(imported.book.tree.first().page.text(), QStringLiteral("a.html"));
    QCOMPARE(imported.book.settings.bookName.text(), QStringLiteral("Учебник"));
    // The dropped entry is reported in exactly one line, with the address spelled as the manual
    // has it, backslashes included.
    QVERIFY(imported.lines.filter(QStringLiteral("..\\..\\x.html")).size() == 1);
    // The pages as they were, in their folders; nothing beside the book.
    QCOMPARE(readFile(bookDir + QStringLiteral("/sub/b.html")), page("<a name=\"x\">B</a>"));
    QVERIFY(filesUnder(bookDir).contains(QStringLiteral("style.css")));
    QCOMPARE(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList { QStringLiteral("book") });
    const CheckReport report = check(QDir(bookDir).filePath(BookFileName));
    QVERIFY2(report.problems.isEmpty(), qPrintable(report.problems.join(u'\n')));
}

// Captions are stored in Windows-1251, and a character with no byte there becomes one question
// mark. All such characters of a manual are gathered into a single report line instead of one line
// per caption.
void TestManualImport::chm_charactersWithoutAByteAreReportedOnce()
{
    QTemporaryDir dir;
    const QByteArray hhc = "<HTML><HEAD><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></HEAD>"
                           "<BODY><UL>"
        + sitemapEntry(QStringLiteral("日本 1").toUtf8(), "a.html")
        + sitemapEntry(QStringLiteral("日本 2 ✓").toUtf8(), "a.html#b") + sitemapEntry("Plain", "a.html#c")
        + "</UL></BODY></HTML>";
    writeManualFiles(dir.path(),
                     { { QStringLiteral("manual.hhp"), project("0x409 English", "M", "a.html", { "a.html" }) },
                       { QStringLiteral("toc.hhc"), hhc },
                       { QStringLiteral("a.html"), page("A") } });
    QString log;
    const QString chm = compileChm(dir.path(), QStringLiteral("manual.hhp"), &log);
    QVERIFY2(!chm.isEmpty(), qPrintable(log));
    const Imported imported = importInto(ManualFormat::Chm, chm, dir.filePath(QStringLiteral("book")));
    QVERIFY2(imported.error.isEmpty(), qPrintable(imported.error));
    QCOMPARE(outline(imported.book.tree), QStringLiteral("?? 1 a.html\n?? 2 ? a.html#b\nPlain a.html#c\n"));
    const QStringList reported = imported.lines.filter(QStringLiteral("Windows-1251"));
    QCOMPARE(reported.size(), 1);
    // The line names each character once, in the order first met: 日 and 本 stand in both captions
    // but are listed a single time, followed by ✓ from the second.
    QVERIFY2(reported.first().endsWith(QStringLiteral(": 日 本 ✓")), qPrintable(reported.first()));
}

// Each row is a manual folder, an optional selector, the expected outline and the text expected in
// the report. An empty selector leaves the importer to find the list of contents itself.
void TestManualImport::html_listsBecomeTheTree_data()
{
    QTest::addColumn<FileList>("files");
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("reported"); // a line holding this text; empty for none

    const FileList leaves = { { QStringLiteral("a.html"), page("<h1 id=\"x\">A</h1>") },
                              { QStringLiteral("b.html"), page("B") },
                              { QStringLiteral("sub/c.html"), page("<p id=\"p\">C</p>") } };
    // Adds the row's index page to a copy of the shared pages, so rows cannot affect one another.
    // That page must be called index.html, because the test imports that name.
    const auto with = [&](const QByteArray &index) {
        FileList files = leaves;
        files.append({ QStringLiteral("index.html"), index });
        return files;
    };
    QTest::newRow("nested ul") << with(
        page("<p>Intro</p><div id=\"toc\"><ul><li><a href=\"a.html\">A</a><ul><li><a href=\"a.html#x\">A "
             "x</a></li></ul></li><li><a href=\"b.html\">B</a></li></ul></div>"))
                               << QString() << QStringLiteral("A a.html\n  A x a.html#x\nB b.html\n") << QString();
    // Addresses are decoded and cleaned before they are stored: ./sub/c.html#p becomes
    // sub/c.html#p, sub/../b.html becomes b.html, and sub%2Fc.html becomes sub/c.html.
    QTest::newRow("ol in a subfolder, relative and encoded")
        << with(page(
               "<nav class=\"page-toc\"><ol><li><a href=\"./sub/c.html#p\">C</a><ol><li><a "
               "href=\"sub/../b.html\">B</a></li></ol></li><li><a href=\"sub%2Fc.html\">C again</a></li></ol></nav>"))
        << QString() << QStringLiteral("C sub/c.html#p\n  B b.html\nC again sub/c.html\n") << QString();
    // In a definition list the children are not inside their parent: the dd that follows a dt
    // holds the deeper list, and its entries belong to the dt before it.
    QTest::newRow("dl as documentation generators write it")
        << with(
               page("<div class=\"toc\"><p><b>Table of Contents</b></p><dl class=\"toc\"><dt><span "
                    "class=\"chapter\"><a href=\"a.html\">1. One</a></span></dt><dd><dl><dt><span class=\"section\"><a "
                    "href=\"a.html#x\">1.1. Part</a></span></dt></dl></dd><dt><span class=\"chapter\"><a "
                    "href=\"b.html\">2. Two</a></span></dt></dl></div>"))
        << QString() << QStringLiteral("1. One a.html\n  1.1. Part a.html#x\n2. Two b.html\n") << QString();
    // Repeated addresses are not merged. Each entry keeps its own item, caption and place, even
    // when two lead to the same page.
    QTest::newRow("a page named twice") << with(
        page("<ul class=\"toc\"><li><a href=\"a.html\">First</a></li><li><a href=\"b.html\">B</a></li><li><a "
             "href=\"a.html\">Again</a></li></ul>"))
                                        << QString() << QStringLiteral("First a.html\nB b.html\nAgain a.html\n")
                                        << QString();
    // Three kinds of link part ways here. "Out" and "Root" point outside the folder and lose their
    // items, but "Kept", the child of "Out", moves up a level instead of vanishing with it. The
    // web address keeps its item with an empty page, which the outline shows as "Web" and a space.
    QTest::newRow("a link leaving the folder")
        << with(page("<ul id=\"toc\"><li><a href=\"../x.html\">Out</a><ul><li><a "
                     "href=\"b.html\">Kept</a></li></ul></li><li><a href=\"/etc/passwd\">Root</a></li><li><a "
                     "href=\"http://example.org/\">Web</a></li></ul>"))
        << QString() << QStringLiteral("Kept b.html\nWeb \n") << QStringLiteral("../x.html");
    // The first list sits in an element whose id begins with "toc" and would be a likely choice;
    // the selector has to override that and take the list with the id "menu".
    QTest::newRow("a named element") << with(
        page("<div id=\"toc-first\"><ul><li><a href=\"a.html\">Not this</a></li></ul></div><ul "
             "id=\"menu\"><li><a href=\"b.html\">This</a></li></ul>"))
                                     << QStringLiteral("#menu") << QStringLiteral("This b.html\n") << QString();
    // An address inside the folder with no file behind it is treated more mildly than one that
    // leaves the folder: the item stays, with an empty page, and a line reports it. B.HTML shows
    // that names are matched without regard to case and stored as the file is really spelled.
    QTest::newRow("a page that is not there")
        << with(page("<ul class=\"toc\"><li><a href=\"gone.html\">Gone</a></li><li><a href=\"B.HTML\">B</a></li></ul>"))
        << QString() << QStringLiteral("Gone \nB b.html\n") << QStringLiteral("gone.html is not in the manual");
}

void TestManualImport::html_listsBecomeTheTree()
{
    QFETCH(FileList, files);
    QFETCH(QString, selector);
    QFETCH(QString, tree);
    QFETCH(QString, reported);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("manual"));
    writeManualFiles(source, files);
    const QString bookDir = dir.filePath(QStringLiteral("book"));
    const Imported imported = importInto(ManualFormat::Html, source + QStringLiteral("/index.html"), bookDir, selector);
    QVERIFY2(imported.error.isEmpty(), qPrintable(imported.error));
    QCOMPARE(outline(imported.book.tree), tree);
    // For an HTML manual the start page is the page that was given to the importer, not the first
    // page its list names.
    QCOMPARE(imported.book.tree.first().page.text(), QStringLiteral("index.html"));
    // A row that expects no report demands that there is none at all, so an unforeseen warning
    // fails the test. The other rows ask for at least one line with the given text.
    if (reported.isEmpty()) {
        QVERIFY2(imported.lines.isEmpty(), qPrintable(imported.lines.join(u'\n')));
    } else {
        QVERIFY2(!imported.lines.filter(reported).isEmpty(), qPrintable(imported.lines.join(u'\n')));
    }
    // No link in the "nested ul" row leads to sub/c.html, yet it must be copied: the folder's
    // files go into the book whether or not the contents name them.
    QVERIFY(filesUnder(bookDir).contains(QStringLiteral("sub/c.html")));
    const CheckReport report = check(QDir(bookDir).filePath(BookFileName));
    QVERIFY2(report.problems.isEmpty(), qPrintable(report.problems.join(u'\n')));
}

// When a page named by the index has a contents list of its own, that list becomes the page's
// sub-items. This goes one level deep: ch01.html is opened for its list, but ch01s02.html, found
// only through it, is not, so 1.3 is absent.
void TestManualImport::html_followsTheContentsOfNamedPagesOneLevel()
{
    QTemporaryDir dir;
    // The stated return type gives the caller a finished QByteArray. Where Qt's string builder is
    // switched on, a deduced type would be an expression still referring to parts that end with
    // the call.
    const auto toc
        = [](const QByteArray &items) -> QByteArray { return page("<div class=\"toc\"><dl>" + items + "</dl></div>"); };
    const auto dt = [](const QByteArray &href, const QByteArray &text) -> QByteArray {
        return "<dt><a href=\"" + href + "\">" + text + "</a></dt>";
    };
    writeManualFiles(dir.path(),
                     {
                         { QStringLiteral("index.html"),
                           toc(dt("ch01.html", "1. One") + dt("ch02.html", "2. Two") + dt("ch01.html", "1. Again")) },
                         // Its own contents: a section the index names already, and two it does not.
                         { QStringLiteral("ch01.html"),
                           toc(dt("ch01.html#intro", "Intro") + dt("ch01s02.html", "1.2") + dt("index.html", "Home")) },
                         { QStringLiteral("ch01s02.html"), toc(dt("ch01s03.html", "1.3 is not followed")) },
                         { QStringLiteral("ch01s03.html"), page("deep") },
                         { QStringLiteral("ch02.html"), page("two, no contents") },
                     });
    const Imported imported = importInto(ManualFormat::Html, dir.filePath(QStringLiteral("index.html")),
                                         dir.filePath(QStringLiteral("book")));
    QVERIFY2(imported.error.isEmpty(), qPrintable(imported.error));
    // "Intro" is kept although its page is already in the index, because its address has a
    // fragment. "Home", which leads back to the index, is dropped. The second mention of ch01.html
    // stays as an item but does not get the sub-items a second time.
    QCOMPARE(outline(imported.book.tree),
             QStringLiteral("1. One ch01.html\n"
                            "  Intro ch01.html#intro\n"
                            "  1.2 ch01s02.html\n"
                            "2. Two ch02.html\n"
                            "1. Again ch01.html\n"));
}

// Both rows hold the same pages and differ in where the package file lies and in the kind of
// navigation, so their outlines match except for the folder prefix and the entries peculiar to
// each row.
void TestManualImport::epub_navigationBecomesTheTree_data()
{
    QTest::addColumn<FileList>("entries");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("startPage");
    QTest::addColumn<QStringList>("skipped");

    // Stops inside the title element; pageOf puts in the title and closes everything. The title
    // matters, since a page missing from the navigation takes its caption from there.
    const QByteArray xhtml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" "
                             "xmlns:epub=\"http://www.idpf.org/2007/ops\"><head><title>";
    const auto pageOf = [&](const QByteArray &title, const QByteArray &body = QByteArray()) -> QByteArray {
        return xhtml + title + "</title></head><body>" + body + "</body></html>";
    };
    // These addresses are relative to the package file. The same text therefore means
    // OEBPS/ch2.xhtml in the first row and ch2.xhtml in the second.
    const QByteArray manifest = "<item id=\"c1\" href=\"text/ch1.xhtml\" media-type=\"application/xhtml+xml\"/>"
                                "<item id=\"c1b\" href=\"text/ch1b.xhtml\" media-type=\"application/xhtml+xml\"/>"
                                "<item id=\"c2\" href=\"ch2.xhtml\" media-type=\"application/xhtml+xml\"/>"
                                "<item id=\"css\" href=\"style/book.css\" media-type=\"text/css\"/>";
    // The page c1b is in the reading order but in neither navigation. The importer must not lose
    // it: it becomes a sub-item of the last item before it in that order, "Section A", under the
    // caption "One, continued".
    const QByteArray spine = "<itemref idref=\"c1\"/><itemref idref=\"c1b\"/><itemref idref=\"c2\"/>";
    // The parameter items adds the navigation document's own manifest entry, and spineAttributes
    // lets the EPUB 2 row point its spine at the NCX.
    const auto package = [&](const QByteArray &version, const QByteArray &items, const QByteArray &spineAttributes,
                             const QByteArray &extra = QByteArray()) -> QByteArray {
        return "<?xml version=\"1.0\"?>\n<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"" + version
            + "\"><metadata "
              "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Книга</dc:title></metadata><manifest>"
            + manifest + items + "</manifest><spine" + spineAttributes + ">" + spine + "</spine>" + extra
            + "</package>";
    };
    const FileList pages = {
        { QStringLiteral("OEBPS/text/ch1.xhtml"),
          pageOf("One", "<h1 id=\"a\">A</h1><link href=\"../style/book.css\"/><a href=\"../ch2.xhtml\">2</a>") },
        { QStringLiteral("OEBPS/text/ch1b.xhtml"), pageOf("One, continued") },
        { QStringLiteral("OEBPS/ch2.xhtml"), pageOf("Two") },
        { QStringLiteral("OEBPS/style/book.css"), "h1 { color: navy }" },
        { QStringLiteral("../x.xhtml"), pageOf("hostile") },
        { QStringLiteral("/abs.xhtml"), pageOf("hostile") },
    };
    const QStringList hostile = { QStringLiteral("../x.xhtml"), QStringLiteral("/abs.xhtml") };

    FileList epub3 = epubFrame() + pages;
    epub3.append(
        { QStringLiteral("OEBPS/content.opf"),
          package("3.0",
                  "<item id=\"nav\" href=\"nav.xhtml\" properties=\"nav\" media-type=\"application/xhtml+xml\"/>",
                  QByteArray()) });
    // The landmarks list comes first on purpose: it must not be taken for the contents. Its cover
    // link still counts, as it makes ch2.xhtml the start page although Chapter 1 leads the
    // contents. "Part" has no link and becomes an item with an empty page that holds Chapter 2.
    epub3.append(
        { QStringLiteral("OEBPS/nav.xhtml"),
          pageOf("Nav",
                 "<nav epub:type=\"landmarks\"><ol><li><a epub:type=\"cover\" "
                 "href=\"ch2.xhtml\">Cover</a></li></ol></nav><nav epub:type=\"toc\"><h1>Contents</h1><ol><li><a "
                 "href=\"text/ch1.xhtml\">Chapter 1</a><ol><li><a href=\"text/ch1.xhtml#a\">Section "
                 "A</a></li></ol></li><li><span>Part</span><ol><li><a "
                 "href=\"ch2.xhtml\">Chapter 2</a></li></ol></li></ol></nav>") });
    QTest::newRow("EPUB 3") << epub3
                            << QStringLiteral("Chapter 1 OEBPS/text/ch1.xhtml\n"
                                              "  Section A OEBPS/text/ch1.xhtml#a\n"
                                              "    One, continued OEBPS/text/ch1b.xhtml\n"
                                              "Part \n"
                                              "  Chapter 2 OEBPS/ch2.xhtml\n")
                            << QStringLiteral("OEBPS/ch2.xhtml") << hostile;

    FileList epub2 = epubFrame(QStringLiteral("content.opf"));
    // Moves the pages to the container's root by cutting the six characters of "OEBPS/". The two
    // names that lead outside lack that prefix and stay as they are.
    for (const auto &[name, bytes] : pages) {
        epub2.append({ name.startsWith(QLatin1String("OEBPS/")) ? name.mid(6) : name, bytes });
    }
    epub2.append({ QStringLiteral("content.opf"),
                   package("2.0", "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>",
                           " toc=\"ncx\"") });
    // With no landmarks here, the start page is the first page of the book. The entry "Out" points
    // above the container's root, so it is left out of the tree and reported by its caption in
    // quotes.
    epub2.append({ QStringLiteral("toc.ncx"),
                   "<?xml version=\"1.0\"?><ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\"><navMap>"
                   "<navPoint id=\"n1\"><navLabel><text>Chapter 1</text></navLabel><content src=\"text/ch1.xhtml\"/>"
                   "<navPoint id=\"n2\"><navLabel><text>Section A</text></navLabel><content "
                   "src=\"text/ch1.xhtml#a\"/></navPoint>"
                   "</navPoint><navPoint id=\"n3\"><navLabel><text>Chapter 2</text></navLabel><content "
                   "src=\"ch2.xhtml\"/></navPoint><navPoint id=\"n4\"><navLabel><text>Out</text></navLabel><content "
                   "src=\"../x.xhtml\"/></navPoint></navMap></ncx>" });
    QTest::newRow("EPUB 2") << epub2
                            << QStringLiteral("Chapter 1 text/ch1.xhtml\n"
                                              "  Section A text/ch1.xhtml#a\n"
                                              "    One, continued text/ch1b.xhtml\n"
                                              "Chapter 2 ch2.xhtml\n")
                            << QStringLiteral("text/ch1.xhtml")
                            << (hostile + QStringList { QStringLiteral("\"Out\"") });
}

void TestManualImport::epub_navigationBecomesTheTree()
{
    QFETCH(FileList, entries);
    QFETCH(QString, tree);
    QFETCH(QString, startPage);
    QFETCH(QStringList, skipped);
    QTemporaryDir dir;
    const QString epub = dir.filePath(QStringLiteral("book.epub"));
    QString error;
    QVERIFY2(writeZip(epub, entries, &error), qPrintable(error));
    const QString bookDir = dir.filePath(QStringLiteral("out/book"));
    const Imported imported = importInto(ManualFormat::Epub, epub, bookDir);
    QVERIFY2(imported.error.isEmpty(), qPrintable(imported.error));
    QCOMPARE(outline(imported.book.tree), tree);
    QCOMPARE(imported.book.tree.first().page.text(), startPage);
    QCOMPARE(imported.book.settings.bookName.text(), QStringLiteral("Книга"));
    // Everything left out must be mentioned: the entries with names leading outside and, in the
    // second row, the navigation entry too.
    for (const QString &name : std::as_const(skipped)) {
        QVERIFY2(!imported.lines.filter(name).isEmpty(), qPrintable(name + u'\n' + imported.lines.join(u'\n')));
    }
    // The pages with their style sheet; the container's own files and the
    // hostile entries nowhere.
    const QStringList files = filesUnder(bookDir);
    QVERIFY(files.contains(startPage));
    QVERIFY(!files.contains(QStringLiteral("mimetype")));
    QVERIFY(files.filter(QStringLiteral("book.css")).size() == 1);
    QVERIFY(files.filter(QStringLiteral("x.xhtml")).isEmpty() && files.filter(QStringLiteral("abs.xhtml")).isEmpty());
    // Looks through the whole temporary folder, not just the book. An entry ../x.xhtml unpacked
    // relative to out/book would land in out, where a listing of the book's folder cannot show it.
    QCOMPARE(filesUnder(dir.path()).filter(QStringLiteral("x.xhtml")), QStringList {});
    const CheckReport report = check(QDir(bookDir).filePath(BookFileName));
    QVERIFY2(report.problems.isEmpty(), qPrintable(report.problems.join(u'\n')));
}

// Each row is an input the importer must refuse, with part of the message expected. The format is
// held as an int and cast back by the test. An empty file list asks the test to write a file of
// plain words under the given name.
void TestManualImport::refused_writesNothing_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("name");
    QTest::addColumn<FileList>("files"); // a ZIP's entries, or for other formats the folder's files
    QTest::addColumn<QString>("message");

    const FileList navigable = epubFrame()
        + FileList {
              { QStringLiteral("OEBPS/content.opf"),
                "<package><metadata/><manifest><item id=\"p\" href=\"p.xhtml\" "
                "media-type=\"application/xhtml+xml\"/><item "
                "id=\"nav\" href=\"nav.xhtml\" properties=\"nav\" "
                "media-type=\"application/xhtml+xml\"/></manifest><spine><itemref "
                "idref=\"p\"/></spine></package>" },
              { QStringLiteral("OEBPS/nav.xhtml"),
                "<html><body><nav><ol><li><a href=\"p.xhtml\">P</a></li></ol></nav></body></html>" },
              { QStringLiteral("OEBPS/p.xhtml"), "<html><body>P</body></html>" },
          };
    // A kilobyte that inflates to a megabyte, past the limit of the test's import.
    FileList bomb = navigable;
    // The entry inflates to 1,048,576 bytes, four times the 262,144 that the test sets as the
    // limit for one file.
    bomb.append({ QStringLiteral("OEBPS/zeros.bin"), QByteArray(1 << 20, '\0') });
    QTest::newRow("a ZIP bomb") << int(ManualFormat::Epub) << QStringLiteral("bomb.epub") << bomb
                                << QStringLiteral("past the limit");
    FileList empty = navigable;
    // Counted from the end, the second last entry is nav.xhtml, since p.xhtml follows it. A file
    // added after them in navigable would make this replace the wrong page.
    empty[empty.size() - 2].second = "<html><body><nav><ol></ol></nav></body></html>";
    QTest::newRow("an EPUB with an empty navigation")
        << int(ManualFormat::Epub) << QStringLiteral("empty.epub") << empty << QStringLiteral("no entries");
    QTest::newRow("a ZIP that is no EPUB")
        << int(ManualFormat::Epub) << QStringLiteral("plain.epub")
        << FileList { { QStringLiteral("readme.txt"), "text" } } << QStringLiteral("not an EPUB");
    QTest::newRow("a file that is no ZIP")
        << int(ManualFormat::Epub) << QStringLiteral("text.epub") << FileList {} << QStringLiteral("not an EPUB");
    QTest::newRow("a file that is no CHM")
        << int(ManualFormat::Chm) << QStringLiteral("text.chm") << FileList {} << QStringLiteral("not a CHM");
    // The name ends in .hhp, which tells the test to compile the files first and import the
    // resulting CHM, so the refusal comes from the empty contents and not from the file format.
    QTest::newRow("a CHM whose contents hold no entries")
        << int(ManualFormat::Chm) << QStringLiteral("manual.hhp")
        << FileList { { QStringLiteral("manual.hhp"), project("0x409", "M", "a.html", { "a.html" }) },
                      { QStringLiteral("toc.hhc"), "<HTML><BODY><UL></UL></BODY></HTML>" },
                      { QStringLiteral("a.html"), page("A") } }
        << QStringLiteral("no entries");
    QTest::newRow("an HTML page with no list of links")
        << int(ManualFormat::Html) << QStringLiteral("index.html")
        << FileList { { QStringLiteral("index.html"), page("<p>No contents here.</p>") } }
        << QStringLiteral("no table of contents");
}

// A refusal must leave the disk as it was, both when the book's folder does not exist and when it
// already holds somebody's page.
void TestManualImport::refused_writesNothing()
{
    QFETCH(int, format);
    QFETCH(QString, name);
    QFETCH(FileList, files);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source"));
    QDir().mkpath(source);
    QString input = QDir(source).filePath(name);
    // Chooses how to make the input: entries for an EPUB are zipped, a project is compiled and
    // input then names the CHM, other files are written as a folder, and an empty list gives a
    // text file under the expected name. The EPUB case comes first because its entries must not be
    // written out as loose files.
    if (format == int(ManualFormat::Epub) && !files.isEmpty()) {
        QVERIFY(writeZip(input, files));
    } else if (name.endsWith(QLatin1String(".hhp"))) {
        writeManualFiles(source, files);
        QString log;
        input = compileChm(source, name, &log);
        QVERIFY2(!input.isEmpty(), qPrintable(log));
    } else if (!files.isEmpty()) {
        writeManualFiles(source, files);
    } else {
        writeManualFiles(source, { { name, "This is not a manual, only some words." } });
    }
    ImportLimits limits;
    limits.maxFileBytes = 256 * 1024;
    const QString bookDir = dir.filePath(QStringLiteral("book"));
    const Imported imported = importInto(ManualFormat(format), input, bookDir, QString(), limits);
    QVERIFY2(imported.error.contains(message), qPrintable(imported.error));
    // Not even an empty folder may remain, so the folder must not be left behind by an import that
    // fails part way.
    QVERIFY(!QFileInfo::exists(bookDir));

    // Into a book's folder that holds a page of the same name: it stays as it was.
    writeManualFiles(bookDir, { { QStringLiteral("OEBPS/p.xhtml"), "mine" } });
    // Several EPUB rows contain an entry of this very name. The importer has to find its reason to
    // refuse before it overwrites anything, and the exact listing below also rules out a book file
    // or other new pages.
    const Imported again = importInto(ManualFormat(format), input, bookDir, QString(), limits);
    QVERIFY(!again.error.isEmpty());
    QCOMPARE(filesUnder(bookDir), QStringList { QStringLiteral("OEBPS/p.xhtml") });
    QCOMPARE(readFile(bookDir + QStringLiteral("/OEBPS/p.xhtml")), QByteArray("mine"));
}

// Makes a ZIP whose headers understate the size of one entry. The limits are the defaults here, so
// the refusal has to come from comparing the inflated bytes with the declared size while reading.
void TestManualImport::zipEntryInflatingPastWhatItDeclares_isRefused()
{
    QTemporaryDir dir;
    FileList entries = epubFrame()
        + FileList { { QStringLiteral("OEBPS/content.opf"),
                       "<package><manifest><item id=\"p\" href=\"p.xhtml\" media-type=\"application/xhtml+xml\"/>"
                       "</manifest><spine toc=\"ncx\"><itemref idref=\"p\"/></spine></package>" },
                     { QStringLiteral("OEBPS/p.xhtml"),
                       "<html><body><nav><ol><li><a href=\"p.xhtml\">P</a></li></ol></nav></body></html>" },
                     { QStringLiteral("OEBPS/zeros.bin"), QByteArray(1 << 20, '\0') } };
    // The package names the page as its navigation too, so the import reaches the files.
    entries[2].second.replace("<item id", "<item properties=\"nav\" id");
    const QString epub = dir.filePath(QStringLiteral("lying.epub"));
    QVERIFY(writeZip(epub, entries));
    // Both headers of the last entry say it inflates to 100 bytes.
    QFile file(epub);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const QByteArray name = "OEBPS/zeros.bin";
    // Walks through the headers with the given signature until one carries the entry's name, then
    // overwrites its uncompressed size with 100 in the little-endian order ZIP uses. It returns
    // false if no header matches, so the test cannot go on with an unchanged file.
    const auto patch = [&](const QByteArray &signature, int nameAt, int sizeAt) {
        for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 4)) {
            if (bytes.mid(at + nameAt, name.size()) == name) {
                qToLittleEndian<quint32>(100, bytes.data() + at + sizeAt);
                return true;
            }
        }
        return false;
    };
    // In a local file header the name starts at byte 30 and the uncompressed size at 22; in the
    // central directory they are at 46 and 24. Both are changed so that the two records agree with
    // each other.
    QVERIFY(patch(QByteArrayLiteral("PK\x03\x04"), 30, 22));
    QVERIFY(patch(QByteArrayLiteral("PK\x01\x02"), 46, 24));
    // Reading left the position at the end. The patch keeps the length, so writing from the start
    // replaces the whole file, and closing it flushes the bytes before the importer opens it.
    file.seek(0);
    file.write(bytes);
    file.close();

    const QString bookDir = dir.filePath(QStringLiteral("book"));
    const Imported imported = importInto(ManualFormat::Epub, epub, bookDir);
    QVERIFY2(imported.error.contains(QStringLiteral("zeros.bin: inflates past the 100 bytes it declares")),
             qPrintable(imported.error));
    QVERIFY(!QFileInfo::exists(bookDir));
}

// Some paths cannot be stored in an item's record, either for their characters or for their
// length. The importer renames such files, and then every link to them and every relative link
// inside them has to be rewritten to match.
void TestManualImport::pathsTheRecordsCannotHold_areRenamedAndLinksFollow()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("manual"));
    // 249 bytes: it fits a record, but not with its fragment, nor in its
    // own folder under a short name.
    const QString deep = QString(80, u'd') + u'/' + QString(80, u'e') + u'/' + QString(80, u'f') + u'/';
    const QString longPage = deep + QStringLiteral("g.html");
    // These characters have no bytes in Windows-1251, so neither the folder nor the file name can
    // be kept in the record.
    const QString wide = QStringLiteral("日本/ページ.html");
    writeManualFiles(
        source,
        {
            { QStringLiteral("index.html"),
              page("<ul class=\"toc\"><li><a href=\"" + QUrl::toPercentEncoding(wide, "/")
                   + "\">Wide</a></li><li><a href=\"" + longPage.toUtf8()
                   + "#section\">Long</a></li><li><a href=\"plain.html\">Plain</a></li></ul>") },
            { wide, page("<a href=\"../plain.html\">back</a> <img src=\"../pic.png\">") },
            { longPage, page("<link rel=\"stylesheet\" href=\"../../../style.css\"><h1 id=\"section\">L</h1>") },
            { QStringLiteral("plain.html"),
              page("<a href='" + QUrl::toPercentEncoding(wide, "/") + "#top'>wide</a> <a href=\"" + longPage.toUtf8()
                   + "\">long</a>") },
            { QStringLiteral("style.css"), "h1 { background: url(\"日本/bg.png\") }" },
            { QStringLiteral("日本/bg.png"), "png" },
            { QStringLiteral("pic.png"), "png" },
        });
    const QString bookDir = dir.filePath(QStringLiteral("book"));
    const Imported imported = importInto(ManualFormat::Html, source + QStringLiteral("/index.html"), bookDir);
    QVERIFY2(imported.error.isEmpty(), qPrintable(imported.error));
    const TreeItems &tree = imported.book.tree;
    QCOMPARE(outline(tree).count(u'\n'), 3);
    // At least two renames are expected, for the wide path and for the long one.
    QVERIFY(imported.lines.filter(QStringLiteral("renamed")).size() >= 2);

    // Every page field names a file of the book, and every link in the
    // pages and the style sheet leads to a file there.
    for (const TreeItem &item : tree) {
        const QString field = item.page.text();
        QVERIFY2(!field.contains(QStringLiteral("日本")), qPrintable(field));
        // The part after # is not in the file's name, so it is cut off before looking on disk.
        QVERIFY2(QFileInfo::exists(bookDir + u'/' + field.section(u'#', 0, 0)), qPrintable(field));
    }
    QVERIFY(outline(tree).contains(QStringLiteral("#section")));
    // Captures the address without its fragment, in either kind of quotes, or the address inside a
    // url() of the style sheet. Only one of the two groups is filled in a match, which is why they
    // can simply be joined below.
    static const QRegularExpression link(QStringLiteral("(?:href|src)=[\"']([^\"'#]+)|url\\(\"([^\"]+)\""));
    int links = 0;
    for (const QString &file : filesUnder(bookDir)) {
        if (!file.endsWith(QLatin1String(".html")) && !file.endsWith(QLatin1String(".css"))) {
            continue;
        }
        const QString text = QString::fromUtf8(readFile(bookDir + u'/' + file));
        for (auto it = link.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString target = QUrl::fromPercentEncoding((m.captured(1) + m.captured(2)).toUtf8());
            // A relative link counts from the folder of the file that holds it, not from the
            // book's folder, so a page that was moved passes only if its own links were rewritten
            // too.
            const QString resolved = QDir::cleanPath(QFileInfo(bookDir + u'/' + file).path() + u'/' + target);
            QVERIFY2(QFileInfo::exists(resolved), qPrintable(file + QStringLiteral(" -> ") + target));
            ++links;
        }
    }
    // Keeps the loop from passing because it found nothing to test. Three links are in the index,
    // two in the wide page, one in the long page, two in plain.html and one in the style sheet.
    QCOMPARE(links, 9);
    const CheckReport report = check(QDir(bookDir).filePath(BookFileName));
    QVERIFY2(report.problems.isEmpty(), qPrintable(report.problems.join(u'\n')));
}

// A caption holds 255 bytes, one for each character in Windows-1251, and the ellipsis takes one of
// them. So 300 letters are cut to 254 and the ellipsis.
void TestManualImport::longCaptions_areCutAtACharacterWithAnEllipsis()
{
    QTemporaryDir dir;
    const QString caption = QString(300, QChar(u'ж'));
    writeManualFiles(
        dir.path(),
        { { QStringLiteral("index.html"),
            page("<ul id=\"toc\"><li><a href=\"a.html\">" + caption.toUtf8() + "</a></li><li><a href=\"a.html\">"
                 + QString(250, u'я').toUtf8() + "  и ещё</a></li></ul>") },
          { QStringLiteral("a.html"), page("A") } });
    const Imported imported
        = importInto(ManualFormat::Html, dir.filePath(QStringLiteral("index.html")), dir.filePath(QStringLiteral("b")));
    QVERIFY2(imported.error.isEmpty(), qPrintable(imported.error));
    const ShortString &first = imported.book.tree[1].caption;
    QCOMPARE(int(first.length), 255);
    QCOMPARE(first.text(), QString(254, QChar(u'ж')) + u'…');
    // A cut that falls after a word keeps no space before the ellipsis.
    const QString second = imported.book.tree[2].caption.text();
    // The two spaces are first folded into one, which leaves 250 + 1 + 1 + 1 + 3 = 256 characters,
    // one too many. The first 254 end in " и е", and the ellipsis makes 255.
    QCOMPARE(second, QString(250, u'я') + QStringLiteral(" и е…"));
}

// Importing again into the same folder must overwrite the earlier pages under their old names.
void TestManualImport::reimport_replacesTheFilesOfTheLastOne()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("m"));
    const auto manual = [&](const QByteArray &text) {
        writeManualFiles(source,
                         { { QStringLiteral("index.html"),
                             page("<ul id=\"toc\"><li><a href=\"a.html\">" + text + "</a></li></ul>") },
                           { QStringLiteral("a.html"), page(text) } });
    };
    const QString bookDir = dir.filePath(QStringLiteral("book"));
    manual("First");
    QVERIFY(importInto(ManualFormat::Html, source + QStringLiteral("/index.html"), bookDir).error.isEmpty());
    manual("Second");
    const Imported again = importInto(ManualFormat::Html, source + QStringLiteral("/index.html"), bookDir);
    QVERIFY2(again.error.isEmpty(), qPrintable(again.error));
    QCOMPARE(outline(again.book.tree), QStringLiteral("Second a.html\n"));
    QCOMPARE(readFile(bookDir + QStringLiteral("/a.html")), page("Second"));
    // The exact list shows that the second import left no renamed copies and no temporary files
    // beside the new ones.
    QCOMPARE(filesUnder(bookDir),
             (QStringList { QStringLiteral("a.html"), BookFileName, QStringLiteral("index.html") }));
}

// When the book goes into the manual's own folder, source and target are the same files. They must
// be recognised as already in place: copying one onto itself could empty it or change its time.
void TestManualImport::intoTheManualsOwnFolder_leavesItsFilesAsTheyAre()
{
    QTemporaryDir dir;
    writeManualFiles(dir.path(),
                     { { QStringLiteral("index.html"), page("<ul id=\"toc\"><li><a href=\"a.html\">A</a></li></ul>") },
                       { QStringLiteral("a.html"), page("A") } });
    // Taken before the import, to be compared afterwards. The next step makes the page read-only,
    // so an attempt to open it for writing fails as well.
    const QDateTime written = QFileInfo(dir.filePath(QStringLiteral("a.html"))).lastModified();
    QFile::setPermissions(dir.filePath(QStringLiteral("a.html")), QFileDevice::ReadOwner); // not to be written
    const Imported imported = importInto(ManualFormat::Html, dir.filePath(QStringLiteral("index.html")), dir.path());
    QVERIFY2(imported.error.isEmpty(), qPrintable(imported.error));
    QCOMPARE(outline(imported.book.tree), QStringLiteral("A a.html\n"));
    QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("a.html"))).lastModified(), written);
    // The book file is the only thing the import adds to the folder.
    QCOMPARE(filesUnder(dir.path()),
             (QStringList { QStringLiteral("a.html"), BookFileName, QStringLiteral("index.html") }));
}

// The parent is an index into the records the test builds: 1 is "A", 4 is "B", and -1 means the
// top level. In each row the manual comes last in the list it joins, after "A1" or after "B".
void TestManualImport::manualUnderAnItem_joinsItsList_data()
{
    QTest::addColumn<int>("parent");
    QTest::addColumn<QString>("tree");
    // The book: "A" with the sub-item "A1", then "B".
    QTest::newRow("an item with sub-items")
        << 1 << QStringLiteral("A a\n  A1 a1\n  M m/index.html\n    P m/p.html\n    Q m/q.html\nB b\n");
    QTest::newRow("a leaf") << 4
                            << QStringLiteral("A a\n  A1 a1\nB b\n  M m/index.html\n    P m/p.html\n    Q m/q.html\n");
    QTest::newRow("no item") << -1 << QStringLiteral("A a\n  A1 a1\nB b\nM m/index.html\n  P m/p.html\n  Q m/q.html\n");
}

void TestManualImport::manualUnderAnItem_joinsItsList()
{
    QFETCH(int, parent);
    QFETCH(QString, tree);
    // Makes a leaf without links; the test then connects the records by index.
    const auto item = [](const char *caption, const char *page) {
        TreeItem r = newItemRecord(TreeItem::newRoot());
        r.caption.setText(QString::fromUtf8(caption));
        r.page.setText(QString::fromUtf8(page));
        r.state = StateLeaf;
        return r;
    };
    // Root, A, container, A1, B.
    TreeItems book { TreeItem::newRoot(), item("A", "a"), item("A1", "a1"), item("A1", "a1"), item("B", "b") };
    // The links are positions in the list. The field next leads to the following item on the same
    // level, and from the root to the first one. An item with sub-items points through first to a
    // container record, whose own next leads to the first sub-item: 1 to 2 to 3 here.
    book[0].next = 1;
    book[1].next = 4;
    book[1].first = 2;
    book[1].state = StateClosed;
    // This record was made as a copy of "A1" only to fill the place; its kind is what turns it
    // into the container.
    book[2].kind = KindContainer;
    book[2].next = 3;
    book[2].state = StateNone;

    TreeItems manual { TreeItem::newRoot(), item("P", "m/p.html"), item("Q", "m/q.html") };
    // The root's page is the manual's start page. It has to become the page of the new item "M",
    // as the outlines expect with m/index.html.
    manual[0].page.setText(QStringLiteral("m/index.html"));
    manual[0].next = 1;
    manual[1].next = 2;
    // The manual's tree is first wrapped in one item captioned "M" and then joined to the book,
    // which changes in place. The returned index is that of the new item, and the manual's own
    // indices must be shifted to fit the longer list.
    const int added = addManualItem(book, parent, manualAsItem(manual, QStringLiteral("M")));
    QCOMPARE(book[added].caption.text(), QStringLiteral("M"));
    QCOMPARE(outline(book), tree);
    // The outline shows the reading order; this looks at the links and the shape of the records
    // themselves, which must hold for the joined tree as well.
    const TreeShape shape = analyzeTree(book);
    QVERIFY2(shape.linkProblems.isEmpty() && shape.shapeProblems.isEmpty(),
             qPrintable((shape.linkProblems + shape.shapeProblems).join(u'\n')));
}

// Runs the tool as a user would and checks its exit status, its output and its error lines, along
// with the folders it must not create.
void TestManualImport::commandLine_printsTheItemsAndRefusesBadUse()
{
    QTemporaryDir dir;
    writeManualFiles(dir.path(),
                     { { QStringLiteral("index.html"),
                         page("<ul id=\"toc\"><li><a href=\"a.html\">A</a></li><li><a "
                              "href=\"../b.html\">B</a></li></ul><div id=\"menu\"><ul><li><a "
                              "href=\"a.html\">M</a></li></ul></div>") },
                       { QStringLiteral("a.html"), page("A") } });
    // The callbacks collect lines in local lists, which live until runBookTool returns. The
    // caller's lists are replaced and not added to, so they hold the last run that asked for them.
    // A password question gets no answer.
    const auto run = [](const QStringList &arguments, QStringList *out = nullptr, QStringList *err = nullptr) {
        ToolIo io;
        QStringList o;
        QStringList e;
        io.out = [&](const QString &line) { o << line; };
        io.err = [&](const QString &line) { e << line; };
        io.askPassword = [](const QString &) { return std::optional<QString>(); };
        const int status = runBookTool(arguments, io);
        if (out) {
            *out = o;
        }
        if (err) {
            *err = e;
        }
        return status;
    };
    const QString index = dir.filePath(QStringLiteral("index.html"));
    QStringList out;
    QStringList err;
    // The list in "toc" names two pages, but ../b.html leads out of the folder. The import still
    // succeeds with one item, and the dropped link goes to the error output as a warning, apart
    // from the count.
    QCOMPARE(run({ QStringLiteral("import-html"), index, QStringLiteral("-o"), dir.filePath(QStringLiteral("b1")) },
                 &out, &err),
             int(ExitOk));
    QCOMPARE(out, QStringList { QStringLiteral("1 item") });
    QCOMPARE(err.size(), 1);
    QVERIFY(err.first().startsWith(QStringLiteral("warning: ")) && err.first().contains(QStringLiteral("../b.html")));
    // The same page with a selector that joins element name and id, so the second list is taken
    // instead of the first.
    QCOMPARE(run({ QStringLiteral("import-html"), index, QStringLiteral("--toc-selector"), QStringLiteral("div#menu"),
                   QStringLiteral("-o"), dir.filePath(QStringLiteral("b2")) },
                 &out),
             int(ExitOk));
    QCOMPARE(out, QStringList { QStringLiteral("1 item") });

    QCOMPARE(run({ QStringLiteral("import-chm"), index }), int(ExitBadInput)); // no -o
    QCOMPARE(run({ QStringLiteral("import-epub"), index, QStringLiteral("--toc-selector"), QStringLiteral("x"),
                   QStringLiteral("-o"), dir.filePath(QStringLiteral("b3")) }),
             int(ExitBadInput));
    // A selector with a child combinator is refused with an error line instead of being read as
    // something simpler.
    QCOMPARE(run({ QStringLiteral("import-html"), index, QStringLiteral("--toc-selector"), QStringLiteral("a > b"),
                   QStringLiteral("-o"), dir.filePath(QStringLiteral("b4")) },
                 nullptr, &err),
             int(ExitBadInput));
    QVERIFY(err.first().startsWith(QStringLiteral("error: ")));
    // The command line is complete here, but the input is an HTML page and not a CHM; that ends in
    // the same status as bad arguments.
    QCOMPARE(run({ QStringLiteral("import-chm"), index, QStringLiteral("-o"), dir.filePath(QStringLiteral("b5")) }),
             int(ExitBadInput));
    // The runs that were given these output folders and refused must not have created them.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("b3")))
            && !QFileInfo::exists(dir.filePath(QStringLiteral("b4")))
            && !QFileInfo::exists(dir.filePath(QStringLiteral("b5"))));
}

// Gives the tests a main function with a core application only, so they run where there is no
// display. The generated moc file is included after it because the class with Q_OBJECT is declared
// in this source file and not in a header.
QTEST_GUILESS_MAIN(TestManualImport)
#include "tst_manualimport.moc"
