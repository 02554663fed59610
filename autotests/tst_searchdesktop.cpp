// The reader's finding tools on the sample book, on a real desktop with the
// web engine: a word in another form is found, the result opens its page and
// the matches are marked on it; the find bar steps through the page's
// matches; Ctrl and the wheel zoom the page; Ctrl+P saves it as a PDF.

#include "book/session.h"
#include "modalhelper.h"
#include "search/booksearch.h"
#include "shell/authoringpassword.h"
#include "shell/booktree.h"
#include "shell/contentbrowser.h"
#include "shell/findbar.h"
#include "shell/mainwindow.h"
#include "shell/readerstate.h"
#include "shell/readertools.h"
#include "shell/searchfield.h"
#include "shell/startup.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWheelEvent>

#include <memory>
#include <optional>

using namespace zorvo;
using namespace zorvo::testing;

namespace {

// The reader on the sample book, maximised, its start page shown.
struct Reader {
    QTemporaryDir dir;
    QSettings passwords { dir.filePath(QStringLiteral("p.ini")), QSettings::IniFormat };
    AuthoringPassword authoring { passwords };
    AppState state;
    Startup startup { state, authoring };
    MainWindow *form = nullptr;
    QWebEngineView *view = nullptr;

    bool start()
    {
        Startup::Options options;
        options.bookDir = QStringLiteral(ZORVO_SAMPLE_BOOK);
        if (!startup.run(options)) {
            return false;
        }
        form = startup.mainWindow();
        form->showMaximized();
        view = form->contentBrowser()->findChild<QWebEngineView *>();
        const auto pageShown = [this] {
            return view->url().isLocalFile()
                && script(QStringLiteral("document.readyState == 'complete' && document.body.innerText.length")).toInt()
                > 0;
        };
        return QTest::qWaitForWindowActive(form) && view && QTest::qWaitFor(pageShown, 15000);
    }

    ReaderTools &tools() { return *startup.readerTools(); }

    // What a script gives back from the page shown; nothing after five seconds.
    QVariant script(const QString &source)
    {
        // Shared with the answer, which may come after the wait has given up.
        auto answer = std::make_shared<std::optional<QVariant>>();
        view->page()->runJavaScript(source, [answer](const QVariant &v) { *answer = v; });
        return QTest::qWaitFor([&] { return answer->has_value(); }, 5000) ? **answer : QVariant();
    }
};

void sendWheel(QWidget *widget, int steps, Qt::KeyboardModifiers modifiers)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

} // namespace

class TestSearchDesktop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void searchOpensAndHighlights();
    void findBarStepsThroughTheMatches();
    void ctrlWheelZoomsThePage();
    void printsThePageToPdf();
};

void TestSearchDesktop::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestSearchDesktop::init()
{
    // Every case starts at the book's start page, at its own size.
    QFile::remove(ReaderState::openSettings()->fileName());
}

void TestSearchDesktop::searchOpensAndHighlights()
{
    Reader reader;
    QVERIFY(reader.start());
    MainWindow *form = reader.form;
    QCOMPARE(QApplication::activeWindow(), form); // the window manager gave it the focus

    ReaderTools &tools = reader.tools();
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
    QTRY_VERIFY_WITH_TIMEOUT(reader.view->url().toLocalFile().endsWith(QStringLiteral("ch2-routing.html")), 15000);
    QCOMPARE(reader.state.book.tree[reader.startup.tree()->currentItem].caption.text(),
             QStringLiteral("2.4. Маршрутизация"));

    // Every match is marked, also inside the table and the links.
    QTRY_VERIFY_WITH_TIMEOUT(
        reader.script(QStringLiteral("document.querySelectorAll('mark.zorvo-search-hit').length")).toInt() >= 5, 15000);
    QCOMPARE(reader.script(QStringLiteral("document.querySelectorAll('td mark.zorvo-search-hit').length")).toInt(), 1);
}

void TestSearchDesktop::findBarStepsThroughTheMatches()
{
    Reader reader;
    QVERIFY(reader.start());
    FindBar *bar = reader.tools().findBar();
    // The engine finds the text in any letter case, inside longer words too.
    const int count
        = reader.script(QStringLiteral("document.body.innerText.toLowerCase().split('сет').length - 1")).toInt();
    QVERIFY2(count >= 3, qPrintable(QString::number(count)));
    const auto at = [count](int match) { return QStringLiteral("%1 из %2").arg(match).arg(count); };

    QTest::keyClick(reader.form, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(bar->isVisible());
    QTRY_VERIFY(bar->field()->hasFocus());
    typeText(bar->field(), QStringLiteral("Сет"));
    QTRY_COMPARE(bar->countText(), at(1));
    QTest::keyClick(bar->field(), Qt::Key_Return);
    QTRY_COMPARE(bar->countText(), at(2));
    QTest::keyClick(bar->field(), Qt::Key_Return);
    QTRY_COMPARE(bar->countText(), at(3));
    QTest::keyClick(bar->field(), Qt::Key_Return, Qt::ShiftModifier);
    QTRY_COMPARE(bar->countText(), at(2));
    QTest::qWait(200); // one step back, not a step on and two back
    QCOMPARE(bar->countText(), at(2));
    bar->findChild<QToolButton *>(QStringLiteral("FindPrevious"))->click();
    QTRY_COMPARE(bar->countText(), at(1));
    bar->findChild<QToolButton *>(QStringLiteral("FindPrevious"))->click();
    QTRY_COMPARE(bar->countText(), at(count)); // round to the last
    bar->findChild<QToolButton *>(QStringLiteral("FindNext"))->click();
    QTRY_COMPARE(bar->countText(), at(1));

    typeText(bar->field(), QStringLiteral("щщщ"));
    QTRY_COMPARE(bar->countText(), QStringLiteral("нет"));
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(bar->field(), Qt::Key_Backspace);
    }
    QTRY_COMPARE(bar->countText(), at(1));

    // Escape closes the bar and gives the keyboard back to the page.
    QTest::keyClick(bar->field(), Qt::Key_Escape);
    QVERIFY(!bar->isVisible());
    QVERIFY(bar->countText().isEmpty());
    QTRY_VERIFY(reader.form->contentBrowser()->isAncestorOf(QApplication::focusWidget()));
    // Opened again, it finds the same text, ready to be typed over.
    QTest::keyClick(reader.form, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(bar->field()->hasFocus());
    QCOMPARE(bar->field()->selectedText(), QStringLiteral("Сет"));
    QTRY_VERIFY(bar->countText().endsWith(QStringLiteral(" из %1").arg(count)));
}

void TestSearchDesktop::ctrlWheelZoomsThePage()
{
    Reader reader;
    QVERIFY(reader.start());
    ReaderTools &tools = reader.tools();
    QCOMPARE(tools.zoom(), 1.0);
    const int width = reader.script(QStringLiteral("window.innerWidth")).toInt();
    QVERIFY(width > 0);
    // The engine's drawing surface, where the wheel's events arrive.
    QWidget *surface = reader.view->focusProxy();
    QVERIFY(surface);

    sendWheel(surface, 1, Qt::ControlModifier);
    const double nearer = nextZoom(1.0, 1);
    QVERIFY(nearer > 1.0);
    QCOMPARE(tools.zoom(), nearer);
    QTRY_COMPARE(reader.view->zoomFactor(), nearer);
    // The page is laid out larger: fewer CSS pixels across the same view.
    QTRY_VERIFY(reader.script(QStringLiteral("window.innerWidth")).toInt() < width);
    {
        auto settings = ReaderState::openSettings();
        QCOMPARE(ReaderState::load(*settings, reader.state.session.bookFilePath()).zoom, nearer);
    }

    // The wheel alone scrolls, it does not zoom.
    sendWheel(surface, -1, Qt::NoModifier);
    QCOMPARE(tools.zoom(), nearer);

    sendWheel(surface, -1, Qt::ControlModifier);
    QCOMPARE(tools.zoom(), 1.0);
    sendWheel(surface, -1, Qt::ControlModifier);
    QVERIFY(tools.zoom() < 1.0);
    QTest::keyClick(reader.form, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(tools.zoom(), 1.0);
    QTRY_COMPARE(reader.view->zoomFactor(), 1.0);
    QTRY_COMPARE(reader.script(QStringLiteral("window.innerWidth")).toInt(), width);
}

void TestSearchDesktop::printsThePageToPdf()
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    QVERIFY2(!pdftotext.isEmpty(), "pdftotext (poppler-utils) reads the PDF back: scripts/install-deps installs it");
    Reader reader;
    QVERIFY(reader.start());
    const QString file = reader.dir.filePath(QStringLiteral("страница.pdf"));

    // The print window's own way to a file: the PDF printer and a file name.
    bool answered = false;
    answerNext<QPrintDialog>([&](QPrintDialog *dialog) {
        auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        if (!printers || !name || !buttons) {
            dialog->reject();
            return;
        }
        const int pdf = printers->findText(QStringLiteral("PDF"), Qt::MatchContains);
        printers->setCurrentIndex(pdf >= 0 ? pdf : printers->count() - 1);
        name->setText(file);
        for (QAbstractButton *button : buttons->buttons()) {
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
                answered = true;
                button->click();
                return;
            }
        }
        dialog->reject();
    });
    QSignalSpy printed(reader.view->page(), &QWebEnginePage::pdfPrintingFinished);
    QTest::keyClick(reader.form, Qt::Key_P, Qt::ControlModifier);
    QVERIFY(answered);
    QTRY_COMPARE_WITH_TIMEOUT(printed.count(), 1, 30000);
    QCOMPARE(printed[0][0].toString(), file);
    QVERIFY(printed[0][1].toBool());

    QFile pdf(file);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    QVERIFY(bytes.startsWith("%PDF-"));
    QVERIFY(bytes.trimmed().endsWith("%%EOF"));

    QProcess reading;
    reading.start(pdftotext, { QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-") });
    QVERIFY(reading.waitForFinished(30000));
    QCOMPARE(reading.exitCode(), 0);
    const QString text = QString::fromUtf8(reading.readAllStandardOutput()).simplified();
    for (const QString &words :
         { QStringLiteral("Введение в компьютерные сети"), QStringLiteral("Учебник состоит из трёх глав") }) {
        QVERIFY2(text.contains(words), qPrintable(words + QStringLiteral(" not in: ") + text.left(400)));
    }
}

QTEST_MAIN(TestSearchDesktop)
#include "tst_searchdesktop.moc"
