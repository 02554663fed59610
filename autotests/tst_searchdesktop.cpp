// Searching the sample book on a real desktop with the web engine: a word in
// another form is found, the result opens its page, and the matches are
// marked on it.

#include "book/session.h"
#include "search/booksearch.h"
#include "shell/authoringpassword.h"
#include "shell/booktree.h"
#include "shell/contentbrowser.h"
#include "shell/mainwindow.h"
#include "shell/readertools.h"
#include "shell/searchfield.h"
#include "shell/startup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

using namespace zorvo;

class TestSearchDesktop : public QObject {
    Q_OBJECT

private slots:
    void searchOpensAndHighlights();
};

void TestSearchDesktop::searchOpensAndHighlights()
{
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    QSettings passwords(dir.filePath(QStringLiteral("p.ini")), QSettings::IniFormat);
    AuthoringPassword authoring(passwords);
    AppState state;
    Startup startup(state, authoring);
    Startup::Options options;
    options.programDir = QStringLiteral(ZORVO_SAMPLE_BOOK);
    QVERIFY(startup.run(options));
    TMainForm *form = startup.mainForm();
    form->showMaximized();
    QVERIFY(QTest::qWaitForWindowActive(form));
    QCOMPARE(QApplication::activeWindow(), form); // the window manager gave it the focus

    ReaderTools &tools = *startup.readerTools();
    QVERIFY(!tools.bookSearch()->isUpdating()); // nothing is indexed until the reader turns to search
    QTest::keyClick(form, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(tools.searchField()->hasFocus());
    QTRY_VERIFY_WITH_TIMEOUT(tools.bookSearch()->isReady(), 30000);
    for (QChar c : QStringLiteral("маршрутизаторах")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(tools.searchField(), &press);
    }
    SearchResults *results = tools.results();
    QTRY_VERIFY_WITH_TIMEOUT(results->count() > 3, 10000);
    QCOMPARE(results->item(1)->data(SearchResults::HeadRole).toString(), QStringLiteral("2.4. Маршрутизация"));

    QTest::keyClick(tools.searchField(), Qt::Key_Down);
    QTest::keyClick(results, Qt::Key_Return);
    auto *view = form->contentBrowser()->findChild<QWebEngineView *>();
    QVERIFY(view);
    QTRY_VERIFY_WITH_TIMEOUT(view->url().toLocalFile().endsWith(QStringLiteral("ch2-routing.html")), 15000);
    QCOMPARE(state.book.Treearray[startup.tree()->CurrentItem].caption.text(), QStringLiteral("2.4. Маршрутизация"));

    // Every match is marked, also inside the table and the links.
    int marks = 0;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            view->page()->runJavaScript(QStringLiteral("document.querySelectorAll('mark.zorvo-search-hit').length"),
                                        [&](const QVariant &v) { marks = v.toInt(); });
            return marks >= 5;
        }(),
        15000);
    int inTable = 0;
    view->page()->runJavaScript(QStringLiteral("document.querySelectorAll('td mark.zorvo-search-hit').length"),
                                [&](const QVariant &v) { inTable = v.toInt() + 1; });
    QTRY_VERIFY(inTable > 0);
    QCOMPARE(inTable - 1, 1);
}

QTEST_MAIN(TestSearchDesktop)
#include "tst_searchdesktop.moc"
