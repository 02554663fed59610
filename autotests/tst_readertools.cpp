// The reader's finding and returning with a stand-in browser: the place it
// returns to, the zoom and width it keeps, and the filter over the tree.

#include "book/bookfile.h"
#include "book/session.h"
#include "bookbuilder.h"
#include "fakebrowser.h"
#include "modalhelper.h"
#include "search/booksearch.h"
#include "shell/authoringpassword.h"
#include "shell/booktree.h"
#include "shell/mainwindow.h"
#include "shell/readerstate.h"
#include "shell/readertools.h"
#include "shell/searchfield.h"
#include "shell/startup.h"
#include "widgets/passworddialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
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
    // Members are built in the order declared and destroyed in reverse. Each one below may hold a
    // reference to those above it: authoring uses passwords, and startup uses state and authoring.
    // Moving a line here would hand out references to objects not yet built.
    QSettings passwords;
    AuthoringPassword authoring { passwords };
    AppState state;
    Startup startup { state, authoring };
    // True only once start-up has succeeded and the window has been exposed. The destructor relies
    // on it before touching the tools, so tests check it first.
    bool ok = false;

    // Runs a whole start-up inside the constructor, so a modal prompt shown on the way has to be
    // arranged for beforehand. The passwords file lies beside the book folder, not in it, and is
    // the same one for every run on that dir.
    Reader(const QString &dir, const QString &book, bool authoringMode = false)
        : passwords(dir + QStringLiteral("/passwords.ini"), QSettings::IniFormat)
    {
        Startup::Options options;
        options.bookDir = book;
        options.authoringMode = authoringMode;
        // This factory is what makes the unchecked cast in browser() valid.
        options.browserFactory = [](QWidget *parent) { return new FakeBrowser(parent); };
        ok = startup.run(options);
        if (ok) {
            // The size is fixed so that the width limits come out the same on each run: of 1000
            // pixels, keeping 300 for the page leaves the tree at most 700.
            startup.mainWindow()->resize(1000, 700);
            startup.mainWindow()->show();
            ok = QTest::qWaitForWindowExposed(startup.mainWindow());
        }
    }
    // The body runs before any member is destroyed, so the tools can still read the window and the
    // state. Closing the scope of a Reader is therefore how a test ends a run and stores its
    // place.
    ~Reader()
    {
        if (ok) {
            tools().remember();
        }
    }

    ReaderTools &tools() { return *startup.readerTools(); }
    BookTree &tree() { return *startup.tree(); }
    FakeBrowser &browser() { return *static_cast<FakeBrowser *>(startup.mainWindow()->contentBrowser()); }
};

} // namespace

// Qt Test calls initTestCase() once and init() before each of the other slots, so every test
// starts with a fresh book and nothing remembered.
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
    void authoringModeIsNotResumed();
    void tabReachesTheSearchFieldAndItsResults();

private:
    QString bookDir() const { return m_dir->filePath(QStringLiteral("book")); }
    void writeBook(const BookBuilder &b);
    // Holds the book folder and the passwords file. It outlives the Readers of one test, which
    // lets a later run find what an earlier one left; init() replaces it, and that deletes the
    // folder of the test before.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestReaderTools::initTestCase()
{
    // Sends the standard data, config and cache locations to test folders. It has to come before
    // init(), which deletes the settings file.
    QStandardPaths::setTestModeEnabled(true);
}

void TestReaderTools::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The reader's settings lie outside m_dir, so a new folder alone would not clear them, and the
    // place kept by one test could leak into the next.
    QFile::remove(ReaderState::openSettings()->fileName());
    BookBuilder b;
    // The numbers are positions in the book's tree, with the root at 0. Each subItem() adds two
    // records, a container and then the item, so item 6 has items 4 and 2 above it. The tests
    // click and check by these positions.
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
    QVERIFY(saveBook(b.book(), b.package(), bookDir() + QStringLiteral("/bookconfig.ful")));
    for (const TreeItem &item : b.book().tree) {
        QFile page(bookDir() + QLatin1Char('/') + item.page.text());
        // Containers have no page of their own and are passed over. Without the check the path
        // would be the book folder itself.
        if (!item.page.isEmpty() && page.open(QIODevice::WriteOnly)) {
            page.write("<html><body><p>" + item.caption.text().toUtf8() + "</p></body></html>");
        }
    }
}

// Four runs on one book, each ended by its scope so that its place is stored before the next one
// starts.
void TestReaderTools::resumeAndZoomSurviveARestart()
{
    {
        Reader reader(m_dir->path(), bookDir());
        QVERIFY(reader.ok);
        QTest::qWait(20);
        QCOMPARE(reader.tree().currentItem, 0);
        reader.tree().click(6); // opens the lists above it
        reader.tools().setZoom(1.5);
        reader.tools().setTreeWidth(260);
        QCOMPARE(reader.tools().treeWidth(), 260);
    }
    {
        Reader reader(m_dir->path(), bookDir());
        QVERIFY(reader.ok);
        // Polled, because the return to the remembered item may finish after start-up has reported
        // success.
        QTRY_COMPARE(reader.tree().currentItem, 6);
        // Only item 6 was clicked, yet both lists above it, those of items 2 and 4, have to be
        // open for it to be seen.
        QVERIFY(reader.state.book.tree[2].open);
        QVERIFY(reader.state.book.tree[4].open);
        QCOMPARE(reader.tools().zoom(), 1.5);
        QCOMPARE(reader.tools().treeWidth(), 260);
        QCOMPARE(reader.startup.mainWindow()->layoutModel()[MainControl::ThemesList].width, 260);
        QVERIFY(reader.browser().visited.last().toLocalFile().endsWith(QStringLiteral("ch2-1-1.html")));
        // A list the reader closed stays closed.
        reader.tree().click(4);
        QVERIFY(!reader.state.book.tree[4].open);
    }
    {
        Reader reader(m_dir->path(), bookDir());
        QVERIFY(reader.ok);
        QTRY_COMPARE(reader.tree().currentItem, 4);
        QTest::qWait(50); // every page has arrived
        // Checked a second time after the wait, since a page that arrives late could still move
        // the selection or reopen the list.
        QCOMPARE(reader.tree().currentItem, 4);
        QVERIFY(!reader.state.book.tree[4].open);
        QVERIFY(reader.state.book.tree[2].open);
    }
    // The run before clicked nothing, so it stored only what it had itself resumed. Item 4 has to
    // survive that too.
    Reader reader(m_dir->path(), bookDir());
    QTRY_COMPARE(reader.tree().currentItem, 4);
}

void TestReaderTools::aRememberedItemThatIsGoneOpensTheStartPage()
{
    {
        Reader reader(m_dir->path(), bookDir());
        QVERIFY(reader.ok);
        QTest::qWait(20);
        reader.tree().click(6);
    }
    // The author takes the section out and saves the book.
    BookBuilder b;
    b.root(QStringLiteral("index.html"))
        .item(QStringLiteral("Глава 1. Сети"), QStringLiteral("ch1.html"))
        .item(QStringLiteral("Глава 2. Маршрутизация"), QStringLiteral("ch2.html"));
    // Writing the book again does not delete files, so the pages of 2.1 and 2.1.1 are still on
    // disk. Item 6 is gone from the tree alone, and that must be enough to fall back to the start
    // page.
    writeBook(b);
    Reader reader(m_dir->path(), bookDir());
    QVERIFY(reader.ok);
    // A fixed wait, not a polled check: item 0 could be current at first, and polling would pass
    // before a late jump elsewhere.
    QTest::qWait(50);
    QCOMPARE(reader.tree().currentItem, 0);
    QVERIFY(reader.browser().visited.last().toLocalFile().endsWith(QStringLiteral("index.html")));
}

void TestReaderTools::treeWidthFollowsTheDragAndStaysInBounds()
{
    Reader reader(m_dir->path(), bookDir());
    QVERIFY(reader.ok);
    MainWindow &form = *reader.startup.mainWindow();
    auto *handle = form.findChild<QWidget *>(QStringLiteral("TreeWidthHandle"));
    QVERIFY(handle);
    QTRY_VERIFY(handle->isVisible());
    QWidget *panel = form.control(MainControl::TreePanel);
    // The handle straddles the right edge of the panel, its middle on the edge. The same check is
    // made after the drag.
    QCOMPARE(handle->x() + handle->width() / 2, panel->x() + panel->width());

    const int before = reader.tools().treeWidth();
    const QPoint start = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    // The move is built by hand so that it says what a drag says: no button caused the event, but
    // the left one is held down. It ends 80 pixels to the right of the press, so the tree must
    // grow by 80.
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

    // 120 is the least width, so 5 is raised to it. The upper limit depends on the window: at
    // least 300 pixels must remain beside the panel, whatever width is asked for.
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
    QTest::keyClick(reader.startup.mainWindow(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(field->hasFocus());
    // The slash is typed but not searched for: the marks below enclose only "Маршр". Case is
    // ignored, as the lower-case letters find the capital one.
    typeText(field, QStringLiteral("/маршр"));
    QTRY_VERIFY(results->isVisible());
    // The results lie exactly over the tree's list, which is why the tab test expects the covered
    // tree to drop out of the ring.
    QCOMPARE(results->geometry(), reader.startup.mainWindow()->control(MainControl::ThemesList)->geometry());
    QCOMPARE(results->count(), 3); // the count, then two items
    // Each caption with the letters typed marked in it.
    const QString start { QChar(search::MatchStart) };
    const QString end { QChar(search::MatchEnd) };
    QCOMPARE(results->item(1)->data(SearchResults::TextRole).toString(),
             QStringLiteral("Глава 2. ") + start + QStringLiteral("Маршр") + end + QStringLiteral("утизация"));
    QCOMPARE(results->item(2)->data(SearchResults::TextRole).toString(),
             QStringLiteral("2.1.1. ") + start + QStringLiteral("Маршр") + end + QStringLiteral("уты"));
    // The accessible text carries no marks. It gives the captions above the item, joined by "›",
    // then a dash and the item's own caption, while HeadRole holds just the path.
    QCOMPARE(results->item(2)->data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("Глава 2. Маршрутизация › 2.1. Таблицы — 2.1.1. Маршруты"));
    QCOMPARE(results->item(2)->data(SearchResults::HeadRole).toString(),
             QStringLiteral("Глава 2. Маршрутизация › 2.1. Таблицы"));
    // The tree's own lists are untouched by filtering.
    QVERIFY(!reader.state.book.tree[2].open);

    // Row 0 is the count and cannot be chosen, so the first Down enters the results at row 1. The
    // second goes on to row 2, which is item 6, and Return selects it.
    QTest::keyClick(field, Qt::Key_Down);
    QVERIFY(results->hasFocus());
    QTest::keyClick(results, Qt::Key_Down);
    QTest::keyClick(results, Qt::Key_Return);
    QCOMPARE(reader.tree().currentItem, 6);
    QVERIFY(reader.state.book.tree[4].open);
    // Escape drops the filter but not the choice: item 6 stays current.
    QTest::keyClick(results, Qt::Key_Escape);
    QVERIFY(!results->isVisible());
    QVERIFY(field->text().isEmpty());
    QCOMPARE(reader.tree().currentItem, 6);
}

void TestReaderTools::settingsStayWithTheUser()
{
    {
        Reader reader(m_dir->path(), bookDir());
        QVERIFY(reader.ok);
        QTest::qWait(20);
        reader.tree().click(1);
        // The search index, like the settings, has to be kept out of the book's folder.
        QVERIFY(!reader.tools().bookSearch()->indexFile().startsWith(bookDir()));
    }
    const QString file = ReaderState::openSettings()->fileName();
    QVERIFY(QFileInfo::exists(file));
    // Masks out the bits that would let the group or others read the file, or others write it.
    // None may be set, so the result equals an empty set of flags.
    QCOMPARE(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    QStringList inBook = QDir(bookDir()).entryList(QDir::Files);
    // Sorted by character code, so the expected order is fixed: "-" comes before ".", which puts
    // ch2-1-1.html ahead of ch2-1.html, and that ahead of ch2.html. Any extra file left by the
    // reader would break the match.
    inBook.sort();
    QCOMPARE(
        inBook,
        (QStringList { QStringLiteral("bookconfig.ful"), QStringLiteral("ch1.html"), QStringLiteral("ch2-1-1.html"),
                       QStringLiteral("ch2-1.html"), QStringLiteral("ch2.html"), QStringLiteral("index.html") }));
    // A value the user's file holds out of bounds is clamped.
    {
        // The state is loaded first so that only zoom and width change. The block then ends, which
        // destroys the settings object and writes its values out before the reader starts.
        auto settings = ReaderState::openSettings();
        ReaderState state = ReaderState::load(*settings, bookDir() + QStringLiteral("/bookconfig.ful"));
        state.zoom = 1000;
        state.treeWidth = 100000;
        state.save(*settings, bookDir() + QStringLiteral("/bookconfig.ful"));
    }
    Reader reader(m_dir->path(), bookDir());
    QCOMPARE(reader.tools().zoom(), MaxZoom);
    QVERIFY(reader.startup.mainWindow()->width() - reader.startup.mainWindow()->control(MainControl::TreePanel)->width()
            >= 300);
}

void TestReaderTools::authoringModeIsNotResumed()
{
    {
        Reader reader(m_dir->path(), bookDir());
        QVERIFY(reader.ok);
        QTest::qWait(20);
        reader.tree().click(6);
        reader.tools().setZoom(1.5);
    }
    // Runs the given work in one authoring session. The answer to the password prompt must be set
    // up before the Reader is built, because the prompt appears during its constructor and is
    // modal. The session ends when the lambda returns.
    const auto author = [this](const std::function<void(Reader &)> &work) {
        // No authoring password is set: the prompt is answered with an empty one.
        bool asked = false;
        answerNext<PasswordDialog>([&asked](PasswordDialog *form) {
            asked = true;
            form->findChild<QPushButton *>(QStringLiteral("OkButton"))->click();
        });
        Reader reader(m_dir->path(), bookDir(), true);
        QVERIFY(asked);
        QVERIFY(reader.ok);
        work(reader);
    };
    // The reader left item 6 open at zoom 1.5, but the author starts on the root, with closed
    // lists and zoom 1.0.
    author([](Reader &reader) {
        QTest::qWait(50); // every page has arrived
        QCOMPARE(reader.tree().currentItem, 0);
        QVERIFY(!reader.state.book.tree[2].open);
        QCOMPARE(reader.tools().zoom(), 1.0);
        QVERIFY(reader.browser().visited.last().toLocalFile().endsWith(QStringLiteral("index.html")));
        // Where the author goes is not where the reader returns.
        reader.tree().click(1);
        reader.tools().setZoom(2.0);
        // The place is stored here outright and once more by the destructor. Neither may replace
        // the reader's item 6 and zoom 1.5 with the author's item 1 and 2.0.
        reader.tools().remember();
    });
    Reader reader(m_dir->path(), bookDir());
    QVERIFY(reader.ok);
    QTRY_COMPARE(reader.tree().currentItem, 6);
    QCOMPARE(reader.tools().zoom(), 1.5);
}

void TestReaderTools::tabReachesTheSearchFieldAndItsResults()
{
    Reader reader(m_dir->path(), bookDir());
    QVERIFY(reader.ok);
    MainWindow &form = *reader.startup.mainWindow();
    SearchField *field = reader.tools().searchField();
    SearchResults *results = reader.tools().results();
    QWidget *tree = form.themesList()->widget(); // the tree's view, in its scroll box
    const auto tab = [](bool forward = true) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
    };
    // Where Tab goes from a widget: every stop once round the ring.
    const auto ring = [&](QWidget *from) {
        from->setFocus(Qt::TabFocusReason);
        QWidgetList stops;
        for (int i = 0; i < 20; ++i) {
            tab();
            stops.append(QApplication::focusWidget());
            if (stops.last() == from) {
                break;
            }
        }
        return stops;
    };

    // Taken while the field is without focus, to compare with the picture taken after Tab has
    // reached it.
    const QImage unfocused = field->grab().toImage();
    tree->setFocus(Qt::OtherFocusReason);
    tab();
    QCOMPARE(QApplication::focusWidget(), field); // the next stop after the tree
    // The field shows that it has the keyboard: its frame changes all round.
    const QImage focused = field->grab().toImage();
    // The points lie one pixel in from the top, bottom and right edges. The differences in red,
    // green and blue are added up, and the sum must pass 60 of a possible 765, so a barely visible
    // change does not count.
    for (const QPoint at : { QPoint(field->width() / 2, 1), QPoint(field->width() / 2, field->height() - 2),
                             QPoint(field->width() - 2, field->height() / 2) }) {
        const QColor a = unfocused.pixelColor(at);
        const QColor b = focused.pixelColor(at);
        QVERIFY2(std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 60,
                 qPrintable(QStringLiteral("%1 and %2 at %3,%4").arg(a.name(), b.name()).arg(at.x()).arg(at.y())));
    }
    tab(false);
    QCOMPARE(QApplication::focusWidget(), tree);
    // While hidden, the results must not be a stop in the ring.
    QVERIFY(!ring(tree).contains(results));

    // With results in the tree's place, Tab goes from the field to them and
    // never to the tree they cover.
    QTest::keyClick(&form, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(field->hasFocus());
    typeText(field, QStringLiteral("/глава"));
    QTRY_VERIFY(results->isVisible());
    tab();
    QCOMPARE(QApplication::focusWidget(), results);
    // Row 0 is the count, so the current row must be the first item after it, here chapter 1. As a
    // top-level item it has no path before its caption.
    QCOMPARE(results->currentRow(), results->firstChoosableRow()); // a row shows the keyboard's place
    QCOMPARE(results->currentItem()->data(Qt::AccessibleTextRole).toString(), QStringLiteral("Глава 1. Сети"));
    const QWidgetList stops = ring(results);
    QVERIFY(!stops.contains(tree));
    QVERIFY(stops.contains(field));
    QCOMPARE(stops.last(), results);
    results->setFocus(Qt::TabFocusReason);
    tab(false);
    QCOMPARE(QApplication::focusWidget(), field);

    // The results go, the tree takes the keyboard and its place in the ring.
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(!results->isVisible());
    QCOMPARE(QApplication::focusWidget(), tree);
    tab();
    QCOMPARE(QApplication::focusWidget(), field);

    // A search that finds nothing leaves the keyboard in the field on Down.
    typeText(field, QStringLiteral("/нетакого"));
    QTRY_VERIFY(results->isVisible());
    // With no row to choose the answer is -1, though the results are still shown. Down then has
    // nowhere to go and must not take the focus from the field.
    QCOMPARE(results->firstChoosableRow(), -1);
    QTest::keyClick(field, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), field);
}

// Creates the QApplication that the widgets need before any test runs.
QTEST_MAIN(TestReaderTools)
#include "tst_readertools.moc"
