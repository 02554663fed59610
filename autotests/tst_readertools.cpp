// The reader's finding and returning with a stand-in browser: the place it
// returns to, the zoom and width it keeps, and the filter over the tree.

#include "book/bookfile.h"
#include "book/session.h"
#include "bookbuilder.h"
#include "fakebrowser.h"
#include "search/booksearch.h"
#include "shell/authoringpassword.h"
#include "shell/booktree.h"
#include "shell/mainwindow.h"
#include "shell/readerstate.h"
#include "shell/readertools.h"
#include "shell/searchfield.h"
#include "shell/startup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace zorvo;
using namespace zorvo::testing;

namespace {

// One run of the reader on a book: start-up, the window shown; the reader
// remembers its place when the run ends, as it does when the program quits.
struct Reader {
    QSettings passwords;
    AuthoringPassword authoring { passwords };
    AppState state;
    Startup startup { state, authoring };
    bool ok = false;

    Reader(const QString &dir, const QString &book, bool editMode = false)
        : passwords(dir + QStringLiteral("/passwords.ini"), QSettings::IniFormat)
    {
        Startup::Options options;
        options.programDir = book;
        options.editMode = editMode;
        options.browserFactory = [](QWidget *parent) { return new FakeBrowser(parent); };
        ok = startup.run(options);
        if (ok) {
            startup.mainForm()->resize(1000, 700);
            startup.mainForm()->show();
            ok = QTest::qWaitForWindowExposed(startup.mainForm());
        }
    }
    ~Reader()
    {
        if (ok) {
            tools().remember();
        }
    }

    ReaderTools &tools() { return *startup.readerTools(); }
    BookTree &tree() { return *startup.tree(); }
    FakeBrowser &browser() { return *static_cast<FakeBrowser *>(startup.mainForm()->contentBrowser()); }
};

// Types text as keys do, Cyrillic included.
void typeText(QWidget *widget, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace

class TestReaderTools : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void resumeAndZoomSurviveARestart();
    void aRememberedItemThatIsGoneOpensTheStartPage();
    void treeWidthFollowsTheDragAndStaysInBounds();
    void filterShowsItemsAndChoosingSelects();
    void settingsStayWithTheUser();

private:
    QString bookDir() const { return m_dir->filePath(QStringLiteral("book")); }
    void writeBook(const BookBuilder &b);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestReaderTools::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestReaderTools::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QFile::remove(ReaderState::openSettings()->fileName());
    BookBuilder b;
    b.root(QStringLiteral("index.html"))
        .item(QStringLiteral("Глава 1. Сети"), QStringLiteral("ch1.html")) // 1
        .item(QStringLiteral("Глава 2. Маршрутизация"), QStringLiteral("ch2.html")); // 2
    b.subItem(2, QStringLiteral("2.1. Таблицы"), QStringLiteral("ch2-1.html")); // container 3, item 4
    b.subItem(4, QStringLiteral("2.1.1. Маршруты"), QStringLiteral("ch2-1-1.html")); // container 5, item 6
    writeBook(b);
}

void TestReaderTools::writeBook(const BookBuilder &builder)
{
    BookBuilder b = builder;
    QDir().mkpath(bookDir());
    QVERIFY(SaveBook(b.book(), b.package(), bookDir() + QStringLiteral("/bookconfig.ful")));
    for (const TTreeItem &item : b.book().Treearray) {
        QFile page(bookDir() + QLatin1Char('/') + item.page.text());
        if (!item.page.isEmpty() && page.open(QIODevice::WriteOnly)) {
            page.write("<html><body><p>" + item.caption.text().toUtf8() + "</p></body></html>");
        }
    }
}

void TestReaderTools::resumeAndZoomSurviveARestart()
{
    {
        Reader reader(m_dir->path(), bookDir());
        QVERIFY(reader.ok);
        QTest::qWait(20);
        QCOMPARE(reader.tree().CurrentItem, 0);
        reader.tree().Click(6); // opens the lists above it
        reader.tools().setZoom(1.5);
        reader.tools().setTreeWidth(260);
        QCOMPARE(reader.tools().treeWidth(), 260);
    }
    {
        Reader reader(m_dir->path(), bookDir());
        QVERIFY(reader.ok);
        QTRY_COMPARE(reader.tree().CurrentItem, 6);
        QVERIFY(reader.state.book.Treearray[2].open);
        QVERIFY(reader.state.book.Treearray[4].open);
        QCOMPARE(reader.tools().zoom(), 1.5);
        QCOMPARE(reader.tools().treeWidth(), 260);
        QCOMPARE(reader.startup.mainForm()->layoutModel()[MainControl::ThemesList].width, 260);
        QVERIFY(reader.browser().visited.last().toLocalFile().endsWith(QStringLiteral("ch2-1-1.html")));
        // A list the reader closed stays closed.
        reader.tree().Click(4);
        QVERIFY(!reader.state.book.Treearray[4].open);
    }
    {
        Reader reader(m_dir->path(), bookDir());
        QVERIFY(reader.ok);
        QTRY_COMPARE(reader.tree().CurrentItem, 4);
        QTest::qWait(50); // every page has arrived
        QCOMPARE(reader.tree().CurrentItem, 4);
        QVERIFY(!reader.state.book.Treearray[4].open);
        QVERIFY(reader.state.book.Treearray[2].open);
    }
    Reader reader(m_dir->path(), bookDir());
    QTRY_COMPARE(reader.tree().CurrentItem, 4);
}

void TestReaderTools::aRememberedItemThatIsGoneOpensTheStartPage()
{
    {
        Reader reader(m_dir->path(), bookDir());
        QVERIFY(reader.ok);
        QTest::qWait(20);
        reader.tree().Click(6);
    }
    // The author takes the section out and saves the book.
    BookBuilder b;
    b.root(QStringLiteral("index.html"))
        .item(QStringLiteral("Глава 1. Сети"), QStringLiteral("ch1.html"))
        .item(QStringLiteral("Глава 2. Маршрутизация"), QStringLiteral("ch2.html"));
    writeBook(b);
    Reader reader(m_dir->path(), bookDir());
    QVERIFY(reader.ok);
    QTest::qWait(50);
    QCOMPARE(reader.tree().CurrentItem, 0);
    QVERIFY(reader.browser().visited.last().toLocalFile().endsWith(QStringLiteral("index.html")));
}

void TestReaderTools::treeWidthFollowsTheDragAndStaysInBounds()
{
    Reader reader(m_dir->path(), bookDir());
    QVERIFY(reader.ok);
    TMainForm &form = *reader.startup.mainForm();
    auto *handle = form.findChild<QWidget *>(QStringLiteral("TreeWidthHandle"));
    QVERIFY(handle);
    QTRY_VERIFY(handle->isVisible());
    QWidget *panel = form.control(MainControl::TreePanel);
    QCOMPARE(handle->x() + handle->width() / 2, panel->x() + panel->width());

    const int before = reader.tools().treeWidth();
    const QPoint start = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(80, 0)),
                     handle->mapToGlobal(QPointF(start + QPoint(80, 0))), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(80, 0));
    QCOMPARE(reader.tools().treeWidth(), before + 80);
    // The layout ran with the new width: the panel and the page moved with it.
    QCOMPARE(panel->width(), form.layoutModel()[MainControl::TreePanel].width);
    QCOMPARE(form.control(MainControl::ThemesList)->width(), before + 80);
    QCOMPARE(form.layoutModel()[MainControl::BrowserTopLine].left, panel->width());
    QCOMPARE(handle->x() + handle->width() / 2, panel->x() + panel->width());

    reader.tools().setTreeWidth(5);
    QCOMPARE(reader.tools().treeWidth(), 120);
    reader.tools().setTreeWidth(100000);
    QVERIFY(form.width() - panel->width() >= 300);
}

void TestReaderTools::filterShowsItemsAndChoosingSelects()
{
    Reader reader(m_dir->path(), bookDir());
    QVERIFY(reader.ok);
    SearchField *field = reader.tools().searchField();
    SearchResults *results = reader.tools().results();
    QTest::keyClick(reader.startup.mainForm(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(field->hasFocus());
    typeText(field, QStringLiteral("/маршр"));
    QTRY_VERIFY(results->isVisible());
    QCOMPARE(results->geometry(), reader.startup.mainForm()->control(MainControl::ThemesList)->geometry());
    QCOMPARE(results->count(), 3); // the count, then two items
    QCOMPARE(results->item(1)->data(SearchResults::TextRole).toString(), QStringLiteral("Глава 2. Маршрутизация"));
    QCOMPARE(results->item(2)->data(SearchResults::TextRole).toString(), QStringLiteral("2.1.1. Маршруты"));
    QCOMPARE(results->item(2)->data(SearchResults::HeadRole).toString(),
             QStringLiteral("Глава 2. Маршрутизация › 2.1. Таблицы"));
    // The tree's own lists are untouched by filtering.
    QVERIFY(!reader.state.book.Treearray[2].open);

    QTest::keyClick(field, Qt::Key_Down);
    QVERIFY(results->hasFocus());
    QTest::keyClick(results, Qt::Key_Down);
    QTest::keyClick(results, Qt::Key_Return);
    QCOMPARE(reader.tree().CurrentItem, 6);
    QVERIFY(reader.state.book.Treearray[4].open);
    QTest::keyClick(results, Qt::Key_Escape);
    QVERIFY(!results->isVisible());
    QVERIFY(field->text().isEmpty());
    QCOMPARE(reader.tree().CurrentItem, 6);
}

void TestReaderTools::settingsStayWithTheUser()
{
    {
        Reader reader(m_dir->path(), bookDir());
        QVERIFY(reader.ok);
        QTest::qWait(20);
        reader.tree().Click(1);
        QVERIFY(!reader.tools().bookSearch()->indexFile().startsWith(bookDir()));
    }
    const QString file = ReaderState::openSettings()->fileName();
    QVERIFY(QFileInfo::exists(file));
    QCOMPARE(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    QStringList inBook = QDir(bookDir()).entryList(QDir::Files);
    inBook.sort();
    QCOMPARE(
        inBook,
        (QStringList { QStringLiteral("bookconfig.ful"), QStringLiteral("ch1.html"), QStringLiteral("ch2-1-1.html"),
                       QStringLiteral("ch2-1.html"), QStringLiteral("ch2.html"), QStringLiteral("index.html") }));
    // A value the user's file holds out of bounds is clamped.
    {
        auto settings = ReaderState::openSettings();
        ReaderState state = ReaderState::load(*settings, bookDir() + QStringLiteral("/bookconfig.ful"));
        state.zoom = 1000;
        state.treeWidth = 100000;
        state.save(*settings, bookDir() + QStringLiteral("/bookconfig.ful"));
    }
    Reader reader(m_dir->path(), bookDir());
    QCOMPARE(reader.tools().zoom(), MaxZoom);
    QVERIFY(reader.startup.mainForm()->width() - reader.startup.mainForm()->control(MainControl::TreePanel)->width()
            >= 300);
}

QTEST_MAIN(TestReaderTools)
#include "tst_readertools.moc"
