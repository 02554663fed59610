/*
 * Checks how a content browser turns page text into URLs and back, and what a real web engine
 * reports once pages have loaded. The conversion is tested from a table without a browser; the
 * engine tests write pages to a temporary folder, ask for them by text and read the addresses from
 * the navigationComplete signal. Loading is asynchronous, so those tests wait on the signal spy
 * with a generous limit.
 */
#include "shell/contentbrowser.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace zorvo;

class TestContentBrowser : public QObject {
    Q_OBJECT

private slots:
    void pageText_becomesAUrlAndBack_data();
    void pageText_becomesAUrlAndBack();
    void webEngine_reportsCompletedPagesAsText();
    void webEngine_reportsEachLoadByItsOwnAddress();
};

void TestContentBrowser::pageText_becomesAUrlAndBack_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("back");
    // fromLocalFile takes a # as part of the file name, so the anchor has to be set separately.
    QUrl anchored = QUrl::fromLocalFile(QStringLiteral("/книги/сети/глава 1.html"));
    anchored.setFragment(QStringLiteral("раздел-2"));
    QTest::newRow("plain") << "/book/pages/a.html" << QUrl(QStringLiteral("file:///book/pages/a.html"))
                           << "/book/pages/a.html";
    QTest::newRow("spaces and Cyrillic with an anchor")
        << "/книги/сети/глава 1.html#раздел-2" << anchored << "/книги/сети/глава 1.html#раздел-2";
    // The one row whose text does not come back as it went in: backslashes return as slashes.
    QTest::newRow("backslashes") << "/book\\pages\\b.html" << QUrl(QStringLiteral("file:///book/pages/b.html"))
                                 << "/book/pages/b.html";
    // The expected URL is built from the path, because in a URL string a bare percent sign would
    // begin an escape.
    QTest::newRow("percent sign in a name")
        << "/book/100%.html" << QUrl::fromLocalFile(QStringLiteral("/book/100%.html")) << "/book/100%.html";
    QTest::newRow("web address") << "https://example.org/a?b=1#c" << QUrl(QStringLiteral("https://example.org/a?b=1#c"))
                                 << "https://example.org/a?b=1#c";
    QTest::newRow("the book's folder itself") << "/book/" << QUrl(QStringLiteral("file:///book/")) << "/book/";
}

void TestContentBrowser::pageText_becomesAUrlAndBack()
{
    QFETCH(QString, page);
    QFETCH(QUrl, url);
    QFETCH(QString, back);
    QCOMPARE(ContentBrowser::urlFromPageText(page), url);
    // Starts from the table's URL, not from the result above, so two opposite errors cannot cancel
    // out.
    QCOMPARE(ContentBrowser::pageTextFromUrl(url), back);
}

void TestContentBrowser::webEngine_reportsCompletedPagesAsText()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("главы")));
    // The space and the Cyrillic folder show that the report comes back as readable text, not
    // percent-encoded.
    const QString page = dir.path() + QStringLiteral("/главы/стр 1.html");
    QFile file(page);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<!doctype html><meta charset=utf-8><h1 id=\"x\">Страница</h1><a id=next href=\"../b.html\">b</a>");
    file.close();

    WebContentBrowser browser;
    browser.resize(400, 300);
    browser.show();
    QSignalSpy completed(&browser, &ContentBrowser::navigationComplete);
    browser.showPage(page + QStringLiteral("#x"));
    QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 1, 30000);
    QCOMPARE(completed[0][0].toString(), page + QStringLiteral("#x"));

    // A missing page shows the engine's own error page; nothing breaks.
    browser.showPage(dir.path() + QStringLiteral("/нет такой.html"));
    // The failed load must still yield a report, the second in all; its address is left unchecked.
    QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 2, 30000);
}

void TestContentBrowser::webEngine_reportsEachLoadByItsOwnAddress()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("a.html"));
    const QString second = dir.filePath(QStringLiteral("b.html"));
    for (const QString &name : { first, second }) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<!doctype html><p>страница");
    }

    // Asked for at once, as the start page and the remembered page are:
    // the second stops the first, and each report names a page that did
    // arrive, the empty page the browser starts with never.
    WebContentBrowser browser;
    browser.resize(400, 300);
    browser.show();
    QSignalSpy completed(&browser, &ContentBrowser::navigationComplete);
    browser.showPage(first);
    browser.showPage(second);
    // The emptiness check has to come first, as last() must not be called on an empty list.
    QTRY_VERIFY_WITH_TIMEOUT(!completed.isEmpty() && completed.last()[0].toString() == second, 30000);
    // Gives late or repeated reports time to arrive, so that the counts below would notice them.
    QTest::qWait(500);
    QStringList reported;
    for (const QList<QVariant> &report : completed) {
        reported << report[0].toString();
    }
    QCOMPARE(reported.count(second), 1);
    QCOMPARE(reported.last(), second);
    // Apart from the one report for the second page, only the first may appear. First then second
    // gives 1 + 1 = 2 and passes, the second alone gives 0 + 1 = 1 and passes, but an empty page
    // before the second gives 0 + 1 against 2 and fails.
    QVERIFY2(reported.count(first) + 1 == reported.size(), qPrintable(reported.join(QLatin1Char(' '))));
}

QTEST_MAIN(TestContentBrowser)
#include "tst_contentbrowser.moc"
