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
};

void TestContentBrowser::pageText_becomesAUrlAndBack_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("back");
    QUrl anchored = QUrl::fromLocalFile(QStringLiteral("/книги/сети/глава 1.html"));
    anchored.setFragment(QStringLiteral("раздел-2"));
    QTest::newRow("plain") << "/book/pages/a.html" << QUrl(QStringLiteral("file:///book/pages/a.html"))
                           << "/book/pages/a.html";
    QTest::newRow("spaces and Cyrillic with an anchor")
        << "/книги/сети/глава 1.html#раздел-2" << anchored << "/книги/сети/глава 1.html#раздел-2";
    QTest::newRow("backslashes") << "/book\\pages\\b.html" << QUrl(QStringLiteral("file:///book/pages/b.html"))
                                 << "/book/pages/b.html";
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
    QCOMPARE(ContentBrowser::UrlFromPageText(page), url);
    QCOMPARE(ContentBrowser::PageTextFromUrl(url), back);
}

void TestContentBrowser::webEngine_reportsCompletedPagesAsText()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("главы")));
    const QString page = dir.path() + QStringLiteral("/главы/стр 1.html");
    QFile file(page);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<!doctype html><meta charset=utf-8><h1 id=\"x\">Страница</h1><a id=next href=\"../b.html\">b</a>");
    file.close();

    WebContentBrowser browser;
    browser.resize(400, 300);
    browser.show();
    QSignalSpy completed(&browser, &ContentBrowser::navigationComplete);
    browser.ShowPage(page + QStringLiteral("#x"));
    QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 1, 30000);
    QCOMPARE(completed[0][0].toString(), page + QStringLiteral("#x"));

    // A missing page shows the engine's own error page; nothing breaks.
    browser.ShowPage(dir.path() + QStringLiteral("/нет такой.html"));
    QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 2, 30000);
}

QTEST_MAIN(TestContentBrowser)
#include "tst_contentbrowser.moc"
