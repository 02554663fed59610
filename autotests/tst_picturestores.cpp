/*
 * Drives the two picture store windows, one for the book and one for the test package, as an
 * author would: loading, deleting, choosing and viewing pictures. Deletion gets the closest look,
 * because pictures are known by their number, so removing one must renumber each link above it and
 * must be refused while a link to it remains. Opening a store blocks until it is closed, so the
 * answer to a window or message box is queued before the call that opens it. The tests work on a
 * fresh application state and check both the windows and the data behind them.
 */
#include "bookbuilder.h"
#include "modalhelper.h"
#include "questionfixture.h"

#include "authoring/authoringwindows.h"
#include "authoring/itemdialog.h"
#include "authoring/picturestorewindow.h"
#include "authoring/pictureview.h"
#include "book/book.h"
#include "book/session.h"
#include "questions/questionwindow.h"
#include "quiz/picturelinks.h"
#include "quiz/testrecords.h"
#include "records/picturestore.h"

#include <QAction>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace zorvo;
using namespace zorvo::testing;

namespace {

// One flat colour makes a pixel easy to check, while the width or size passed in serves to tell
// pictures apart after renumbering.
QImage solid(int w, int h, QColor colour = Qt::darkCyan)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Finds a button by its object name. An unknown name gives null and the callers use the result
// unchecked, so names must match exactly, "CencelButton" included.
QPushButton *buttonOf(QWidget *w, const char *name)
{
    return w->findChild<QPushButton *>(QString::fromLatin1(name));
}

} // namespace

class TestPictureStores : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadJpeg_addsABitmapOfItsSizeAndSavesAsBmp();
    void load_refusesWhatItCannotRead_data();
    void load_refusesWhatItCannotRead();
    void deleteMiddleOfThree_keepsSelectionAndRenumbers();
    void deleteUsedByItemAndLook_saysCountTwoAndKeepsIt();
    void itemDialogAdding_countsItsWorkingPictures();
    void openingIndex_followsDeletionsBelowIt();
    void choosing_okAndCancelForEachCaller();
    void largeView_placesThePicture_data();
    void largeView_placesThePicture();
    void testStore_countsThePictureOnTheQuestionWindow();
    void thumbnails_areSmallCopiesWithinTheBudget();
    void inspectorPictureRow_choosesInTheTestStore();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppState> m_state;
};

void TestPictureStores::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_state = std::make_unique<AppState>();
    // The directory is handed on with a trailing separator.
    m_state->session.bookDir = m_dir->path() + QLatin1Char('/');
}

void TestPictureStores::cleanup()
{
    // Comes before the rest: a test that stopped early may leave an answer queued, and its lambda
    // can refer to local variables that no longer exist.
    cancelPendingAnswers();
    m_state.reset();
    m_dir.reset();
}

void TestPictureStores::loadJpeg_addsABitmapOfItsSizeAndSavesAsBmp()
{
    const QString jpeg = m_dir->filePath(QStringLiteral("фото.jpg"));
    // The name is not plain ASCII on purpose, so the path has to survive the file dialog and the
    // loader; the copy saved further down has such a name too.
    QVERIFY(solid(321, 123, Qt::red).save(jpeg, "JPEG"));
    BookPictureStoreWindow store(m_state->book, m_state->session.bookDir);
    // Both sides go through QDir, which evens out the trailing separator.
    QCOMPARE(QDir(store.openDialog()->directory()).absolutePath(), QDir(m_dir->path()).absolutePath());

    // Through the window: "Load", the file dialog, then "OK".
    answerNext<BookPictureStoreWindow>([&](BookPictureStoreWindow *w) {
        // Queued inside the outer answer, before the click, because the click does not return
        // until the file dialog is closed.
        answerNext<QFileDialog>([&](QFileDialog *files) { acceptFileDialog(files, jpeg); });
        buttonOf(w, "LoadButton")->click();
        QCOMPARE(w->selectedIndex(), 0);
        QCOMPARE(w->sizeLabel()->text(), QStringLiteral("Size 321 x 123 pixels"));
        buttonOf(w, "OkButton")->click();
    });
    // The queued answer runs inside this call. The result is the number of the picture that was
    // just loaded, chosen with "OK".
    QCOMPARE(store.openBookPictureStore(DefaultPicture, QStringLiteral("imadd")), std::optional<int>(0));
    QCOMPARE(m_state->book.pictures.size(), 1);
    QCOMPARE(m_state->book.pictures.pictureSize(0), QSize(321, 123));
    // The picture is kept as a bitmap, not as the JPEG bytes that were read.
    QCOMPARE(m_state->book.pictures.bytes(0).left(2), QByteArray("BM"));
    const QColor pixel = m_state->book.pictures.picture(0).pixelColor(100, 50);
    // JPEG is lossy, so the colour is checked by limits and not for an exact match.
    QVERIFY(pixel.red() > 200 && pixel.green() < 60);

    const QString bmp = m_dir->filePath(QStringLiteral("копия.bmp"));
    // The store window is closed by now, but its selection remains and is what gets saved.
    QVERIFY(store.saveSelectedPicture(bmp));
    QImageReader saved(bmp);
    QCOMPARE(saved.format(), QByteArray("bmp"));
    QCOMPARE(saved.size(), QSize(321, 123));
    QCOMPARE(store.saveDialog()->defaultSuffix(), QStringLiteral("bmp"));
    QCOMPARE(store.saveDialog()->nameFilters(), QStringList(QStringLiteral("Bitmap files (*.bmp)")));
}

void TestPictureStores::load_refusesWhatItCannotRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("message");
    const QString unsupported = QStringLiteral("Неподдерживаемый формат файла");
    const QString fileSystem = QStringLiteral("Ошибка файловой системы");
    // Two kinds of refusal: a file that can be opened but holds no usable picture gives
    // "Information", and a path that cannot be read as a file gives "Error". A sound PNG belongs
    // to the first kind, just like plain text.
    QTest::newRow("text") << "text"
                          << "Information" << unsupported;
    QTest::newRow("png") << "png"
                         << "Information" << unsupported;
    QTest::newRow("truncated jpeg") << "truncated"
                                    << "Information" << unsupported;
    QTest::newRow("no such file") << "missing"
                                  << "Error" << fileSystem;
    QTest::newRow("a folder") << "folder"
                              << "Error" << fileSystem;
}

void TestPictureStores::load_refusesWhatItCannotRead()
{
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QFETCH(QString, message);
    // The name has no extension, so the loader cannot tell the kind from it, and the saves below
    // must name their format. For "missing" no branch creates the file, so the path leads nowhere.
    QString path = m_dir->filePath(QStringLiteral("file"));
    if (kind == QLatin1String("text")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file object closes at the end of the branch, which puts the text on disk before the
        // loader opens the file.
        f.write("not a picture");
    } else if (kind == QLatin1String("png")) {
        QVERIFY(solid(10, 10).save(path, "PNG"));
    } else if (kind == QLatin1String("truncated")) {
        QVERIFY(solid(200, 200).save(path, "JPEG"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Keeps the first 200 bytes, so the file still begins like a JPEG but its data breaks off.
        f.resize(200);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder")));
        path = m_dir->filePath(QStringLiteral("folder"));
    }
    TestPictureStoreWindow store(m_state->tests, m_state->session.bookDir);
    SeenBox box;
    answerNextBox(&box);
    QVERIFY(!store.loadPictureFile(path));
    // Checked before the texts: it shows that a message box did open, so the comparisons below
    // speak of a real one.
    QVERIFY(box.seen);
    QCOMPARE(box.caption, caption);
    QCOMPARE(box.text, message);
    // A refused file must leave nothing behind in the store.
    QCOMPARE(m_state->tests.pictures.size(), 0);
}

void TestPictureStores::deleteMiddleOfThree_keepsSelectionAndRenumbers()
{
    BookBuilder b;
    b.root(QStringLiteral("start.html")).item(QStringLiteral("Глава"), QStringLiteral("ch.html"));
    // The widths 10, 20 and 30 identify the pictures when their numbers change.
    for (int w : { 10, 20, 30 }) {
        b.picture(solid(w, 5));
    }
    m_state->book = b.book();
    m_state->book.tree[1].leafPicture = 2;
    // This link and the one in the tree both name the last picture, so deleting the middle one is
    // allowed but has to move both links from 2 to 1.
    m_state->book.look.pictures[12] = 2;
    BookPictureStoreWindow store(m_state->book, m_state->session.bookDir);
    QSignalSpy changed(&store, &PictureStoreWindow::picturesChanged);

    store.selectPicture(1);
    store.deleteSelected();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(m_state->book.pictures.size(), 2);
    // The number stays 1 but now stands for another picture, the one 30 pixels wide that used to
    // be number 2.
    QCOMPARE(store.selectedIndex(), 1);
    QCOMPARE(store.sizeLabel()->text(), QStringLiteral("Size 30 x 5 pixels"));
    QCOMPARE(store.imageList()->currentIndex().row(), 1);
    QCOMPARE(store.imageList()->model()->rowCount(), 2);
    QCOMPARE(m_state->book.tree[1].leafPicture, 1);
    QCOMPARE(m_state->book.look.pictures[12], 1);

    // The last one: the selection moves up; then the list empties.
    m_state->book.tree[1].leafPicture = DefaultPicture;
    // With both links back on the default, no picture is in use and the remaining deletions go
    // through.
    m_state->book.look.pictures[12] = DefaultPicture;
    // Deletes by keyboard at the end of the list, where no picture follows to take the place, so
    // the selection goes from 1 to 0. The button then removes the last picture and leaves -1,
    // meaning none.
    QTest::keyClick(store.imageList(), Qt::Key_Delete);
    QCOMPARE(store.selectedIndex(), 0);
    QTest::mouseClick(buttonOf(&store, "DeleteButton"), Qt::LeftButton);
    QCOMPARE(store.selectedIndex(), -1);
    QVERIFY(store.selectedImage()->image()->size().isEmpty());
    QCOMPARE(m_state->book.pictures.size(), 0);
}

void TestPictureStores::deleteUsedByItemAndLook_saysCountTwoAndKeepsIt()
{
    BookBuilder b;
    b.root(QStringLiteral("start.html")).item(QStringLiteral("Глава"), QStringLiteral("ch.html"));
    b.picture(solid(10, 5)).picture(solid(20, 5));
    m_state->book = b.book();
    m_state->book.tree[1].openPicture = 1;
    // The second of two links to picture 1, in a different place from the first, so the count in
    // the message has to add up the tree and the look.
    m_state->book.look.pictures[26] = 1;
    BookPictureStoreWindow store(m_state->book, m_state->session.bookDir);
    store.selectPicture(1);
    SeenBox box;
    answerNextBox(&box);
    store.deleteSelected();
    QVERIFY(box.seen);
    QCOMPARE(box.caption, QStringLiteral("Information"));
    QCOMPARE(box.text, QStringLiteral("Рисунок нельзя удалить т.к. имеется связь с объектом. Всего объектов - 2"));
    // The refusal changes nothing: the pictures, the link and the selection are as before.
    QCOMPARE(m_state->book.pictures.size(), 2);
    QCOMPARE(m_state->book.tree[1].openPicture, 1);
    QCOMPARE(store.selectedIndex(), 1);
}

void TestPictureStores::itemDialogAdding_countsItsWorkingPictures()
{
    BookBuilder b;
    b.root(QStringLiteral("start.html")).item(QStringLiteral("Глава"), QStringLiteral("ch.html"));
    b.picture(solid(10, 5)).picture(solid(20, 5)).picture(solid(30, 5));
    m_state->book = b.book();
    ItemDialog dialog(m_state->book, m_state->tests, m_state->session, {});
    BookPictureStoreWindow store(m_state->book, m_state->session.bookDir);
    store.setItemDialog(&dialog);
    // The dialog does not know the store window; it reaches it through this function, which runs
    // the store and hands back the choice.
    dialog.setPictureChooser(
        [&](int current, const QString &mode) { return store.openBookPictureStore(current, mode); });

    dialog.showFor(1, AddAfterMode);
    // Pictures of an item that is still being added live only in the dialog and not in the tree,
    // so counting links in the book alone would miss them.
    dialog.workingPictures() = { 1, 2, DefaultPicture };
    SeenBox box;
    answerNext<BookPictureStoreWindow>([&](BookPictureStoreWindow *w) {
        // The box opens from within deleteSelected(), so its answer has to be queued first.
        answerNextBox(&box);
        w->selectPicture(1);
        w->deleteSelected(); // the new item's open picture
        buttonOf(w, "CencelButton")->click();
    });
    // Opens the store by way of the dialog's own menu, so the dialog counts as the caller and its
    // link to picture 1 blocks the deletion.
    dialog.imagePopupMenu()->findChild<QAction *>(QStringLiteral("N3"))->trigger();
    QVERIFY(box.seen);
    QVERIFY(box.text.endsWith(QLatin1String(" - 1")));
    QCOMPARE(m_state->book.pictures.size(), 3);

    // From the look configuration the dialog's pictures do not count, but
    // they are renumbered all the same.
    answerNext<BookPictureStoreWindow>([&](BookPictureStoreWindow *w) {
        w->selectPicture(0);
        w->deleteSelected();
        buttonOf(w, "CencelButton")->click();
    });
    QCOMPARE(store.openBookPictureStore(-1, QStringLiteral("imadd")), std::nullopt);
    QCOMPARE(m_state->book.pictures.size(), 2);
    // Picture 0 is gone, so 1 and 2 have each moved down by one. DefaultPicture is a marker and
    // not a position, so it must not be shifted.
    QCOMPARE(dialog.workingPictures(), (std::array<std::int32_t, 3> { 0, 1, DefaultPicture }));
}

void TestPictureStores::openingIndex_followsDeletionsBelowIt()
{
    BookBuilder b;
    b.root(QStringLiteral("start.html"));
    for (int w : { 10, 20, 30, 40 }) {
        b.picture(solid(w, 5));
    }
    m_state->book = b.book();
    // A link to the opened picture, so the test can see the stored number and the window's opening
    // number move together.
    m_state->book.look.pictures[12] = 2;
    BookPictureStoreWindow store(m_state->book, m_state->session.bookDir);

    // Opened on picture 2; picture 0 goes: the same picture is now 1, and
    // "OK" on it is no change.
    answerNext<BookPictureStoreWindow>([](BookPictureStoreWindow *w) {
        QCOMPARE(w->selectedIndex(), 2);
        w->selectPicture(0);
        w->deleteSelected();
        QCOMPARE(w->openingIndex(), 1);
        w->selectPicture(1);
        buttonOf(w, "OkButton")->click();
    });
    // The call starts with 2, and the book's link is 1 by the time it returns. Choosing 1
    // therefore matches the opening number as it now stands and gives no result; comparing with
    // the old 2 would report a change that never happened.
    QCOMPARE(store.openBookPictureStore(m_state->book.look.pictures[12], QStringLiteral("imadd")), std::nullopt);
    QCOMPARE(m_state->book.look.pictures[12], 1);

    // A deletion above it leaves it as it was.
    answerNext<BookPictureStoreWindow>([](BookPictureStoreWindow *w) {
        w->selectPicture(2);
        w->deleteSelected();
        QCOMPARE(w->openingIndex(), 1);
        w->selectPicture(1);
        buttonOf(w, "OkButton")->click();
    });
    // Three pictures are left at this point. Number 2 lies above the opened number 1, so its
    // removal shifts nothing.
    QCOMPARE(store.openBookPictureStore(1, QStringLiteral("imadd")), std::nullopt);

    // The test store's "Cancel" puts back the picture it was opened on.
    m_state->tests.pictures.append(solid(1, 1));
    m_state->tests.pictures.append(solid(2, 2));
    m_state->tests.pictures.append(solid(3, 3));
    TestPictureStoreWindow tests(m_state->tests, m_state->session.bookDir);
    answerNext<TestPictureStoreWindow>([](TestPictureStoreWindow *w) {
        w->selectPicture(2);
        w->deleteSelected();
        // Escape in the list acts as "Cancel".
        QTest::keyClick(w->imageList(), Qt::Key_Escape);
    });
    // This store returns a plain number: where the book store gives no value on "Cancel", this one
    // gives the number it was opened on.
    QCOMPARE(tests.openTestPictureStore(1), 1);
    answerNext<TestPictureStoreWindow>([](TestPictureStoreWindow *w) {
        w->selectPicture(0);
        w->deleteSelected();
        buttonOf(w, "CencelButton")->click();
    });
    // Opened on 1 with two pictures left. Deleting picture 0 turns the opened one into 0, and that
    // is the number "Cancel" returns.
    QCOMPARE(tests.openTestPictureStore(1), 0);
}

void TestPictureStores::choosing_okAndCancelForEachCaller()
{
    m_state->book.pictures.append(solid(10, 5));
    m_state->book.pictures.append(solid(20, 5));
    BookPictureStoreWindow store(m_state->book, m_state->session.bookDir);

    answerNext<BookPictureStoreWindow>([](BookPictureStoreWindow *w) {
        // The default picture is not an entry in the list, so nothing is selected and no size is
        // shown.
        QCOMPARE(w->selectedIndex(), -1);
        QVERIFY(w->sizeLabel()->text().isEmpty());
        // The keyboard: Down moves through the list, Enter is "OK".
        QTest::keyClick(w->imageList(), Qt::Key_Down);
        QTest::keyClick(w->imageList(), Qt::Key_Down);
        QTest::keyClick(w->imageList(), Qt::Key_Return);
    });
    const std::optional<int> chosen = store.openBookPictureStore(DefaultPicture, QStringLiteral("punktadd"));
    QCOMPARE(store.mode(), QStringLiteral("punktadd"));
    QVERIFY(chosen.has_value());
    // Compared with the window's own selection, so the test does not depend on which row the first
    // Down key reaches.
    QCOMPARE(chosen, std::optional<int>(store.selectedIndex()));

    answerNext<BookPictureStoreWindow>([](BookPictureStoreWindow *w) {
        QCOMPARE(w->selectedIndex(), 1);
        w->selectPicture(0);
        buttonOf(w, "CencelButton")->click();
    });
    // The selection had moved to 0, but "Cancel" drops the choice.
    QCOMPARE(store.openBookPictureStore(1, QStringLiteral("imadd")), std::nullopt);

    // OK without a picture chosen gives nothing.
    answerNext<BookPictureStoreWindow>([](BookPictureStoreWindow *w) { buttonOf(w, "OkButton")->click(); });
    QCOMPARE(store.openBookPictureStore(NoPicture, QStringLiteral("imadd")), std::nullopt);

    m_state->tests.pictures.append(solid(3, 3));
    TestPictureStoreWindow tests(m_state->tests, m_state->session.bookDir);
    answerNext<TestPictureStoreWindow>([](TestPictureStoreWindow *w) {
        w->selectPicture(0);
        buttonOf(w, "OkButton")->click();
    });
    QCOMPARE(tests.openTestPictureStore(-1), 0);
    // A number that names no picture is shown as nothing and given back.
    answerNext<TestPictureStoreWindow>([](TestPictureStoreWindow *w) {
        QVERIFY(w->selectedImage()->image()->size().isEmpty());
        buttonOf(w, "OkButton")->click();
    });
    // The package holds one picture, so 7 is out of range. The number comes back unchanged even
    // with "OK", and the caller's value is not lost by a mere look at the store.
    QCOMPARE(tests.openTestPictureStore(7), 7);
    QCOMPARE(tests.blueImage()->pixmap().size(), QSize(30, 30));
    QCOMPARE(tests.greenImage()->pixmap().size(), QSize(30, 30));
    QCOMPARE(tests.redImage()->pixmap().size(), QSize(30, 30));
    QCOMPARE(tests.defaultImage().size(), QSize(105, 105));
}

void TestPictureStores::largeView_placesThePicture_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("placed");
    // Only the width limits the size: 400 * 393 / 800 is 196.5, taken as 196, which is higher than
    // the 177 of the view and is not shrunk further.
    QTest::newRow("800 wide: shrunk to the view") << QSize(800, 400) << QRect(0, 0, 393, 196);
    // Half of the free space on each side gives 146.5 across and 63.5 down. Like the 196.5 above,
    // each half goes to its even neighbour: 146 and 64.
    QTest::newRow("100 x 50: centred") << QSize(100, 50) << QRect(146, 64, 100, 50);
}

void TestPictureStores::largeView_placesThePicture()
{
    QFETCH(QSize, picture);
    QFETCH(QRect, placed);
    m_state->book.pictures.append(solid(picture.width(), picture.height()));
    BookPictureStoreWindow store(m_state->book, m_state->session.bookDir);
    // Without a frame or a scroll bar, the visible area is exactly the 393 by 177 set below, which
    // the expected rectangles are worked out from.
    store.selectedImage()->setFrameShape(QFrame::NoFrame);
    store.selectedImage()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    store.selectedImage()->resize(393, 177);
    store.selectPicture(0);
    QCOMPARE(store.selectedImage()->image()->geometry(), placed);
    QCOMPARE(store.selectedImage()->image()->pixmap().size(), placed.size()); // a scaled copy
}

void TestPictureStores::testStore_countsThePictureOnTheQuestionWindow()
{
    m_state->tests = PackageBuilder()
                         .test(QStringLiteral("Тест"))
                         .question(QStringLiteral("1"))
                         .picture(solid(5, 5))
                         .picture(solid(6, 6))
                         .package();
    QuestionWindow form(m_state->tests, m_state->session, m_state->run);
    ComponentRecord rec {};
    rec.setKind(ComponentKind::Image);
    // For an image component the caption holds the number of its picture as text.
    rec.caption.setText(QStringLiteral("1"));
    form.addComponent(rec);
    TestPictureStoreWindow store(m_state->tests, m_state->session.bookDir);
    // Ties the store to the live window, whose components can hold links that the stored package
    // does not have.
    store.setQuestionWindow(&form);

    store.selectPicture(1);
    SeenBox box;
    answerNextBox(&box);
    store.deleteSelected();
    QVERIFY(box.seen);
    // The only link is the component on the window, so the count is 1 and the picture stays.
    QVERIFY(box.text.endsWith(QLatin1String(" - 1")));
    QCOMPARE(m_state->tests.pictures.size(), 2);

    // Picture 0 goes: the component and its control both name picture 0 now.
    store.selectPicture(0);
    store.deleteSelected();
    QCOMPARE(m_state->tests.pictures.size(), 1);
    QCOMPARE(form.liveComponents()[0].caption.text(), QStringLiteral("0"));
    // The record and the control on screen each keep the number, so both have to be renumbered, or
    // the control would go on naming a picture that is no longer there.
    QCOMPARE(form.testImages().constFirst()->pictureIndex, QStringLiteral("0"));
}

void TestPictureStores::thumbnails_areSmallCopiesWithinTheBudget()
{
    // Taken before the pictures are added, so adding them must not leave decoded copies behind
    // either.
    const qint64 before = PictureStore::decodedBytes();
    for (int i = 0; i < 6; ++i) {
        // Decoded, the six would take 6 * 1600 * 1200 * 4 = 46,080,000 bytes. The red part ends at
        // 200, within the range of a colour value, and makes each picture different.
        m_state->book.pictures.append(solid(1600, 1200, QColor(i * 40, 0, 0)));
    }
    BookPictureStoreWindow store(m_state->book, m_state->session.bookDir);
    store.show();
    QVERIFY(QTest::qWaitForWindowExposed(&store));
    store.grab(); // paints the rows that show
    const QImage thumbnail = store.imageList()->model()->index(0, 0).data(Qt::DecorationRole).value<QImage>();
    QVERIFY(!thumbnail.isNull());
    QVERIFY2(thumbnail.width() <= 145 && thumbnail.height() <= 145, "a scaled copy");
    // Row 0 was filled with i = 0, which is black, so this shows that the thumbnail belongs to the
    // right picture.
    QCOMPARE(thumbnail.pixelColor(thumbnail.width() / 2, thumbnail.height() / 2), QColor(0, 0, 0));
    // Making thumbnails keeps none of the full pictures decoded.
    QCOMPARE(PictureStore::decodedBytes(), before);
    store.selectPicture(3);
    // Selecting shows the large view, which may decode the one selected picture: 7,680,000 bytes
    // at most.
    QVERIFY(PictureStore::decodedBytes() <= before + 1600 * 1200 * 4);
}

void TestPictureStores::inspectorPictureRow_choosesInTheTestStore()
{
    // Brings its own state and question window, so this test works on w.state and not on m_state.
    QuestionWindowRig w;
    w.state->session.authoringMode = true;
    w.state->tests.pictures.append(solid(10, 10));
    w.state->tests.pictures.append(solid(20, 20));
    // Declared before the authoring windows that take it as parent, so it is destroyed after them.
    QWidget main;
    AuthoringWindows authoring(*w.state, &main, {});
    authoring.testPictures().setQuestionWindow(w.form.get());
    // Connects the inspector to the authoring windows, so that a click on its picture row can open
    // the test store.
    w.form->objectInspector().setChoosers(&authoring);
    TestComponent *image = w.place(ComponentKind::Image);
    ObjectInspector &inspector = w.form->objectInspector();
    inspector.show();
    QVERIFY(QTest::qWaitForWindowExposed(&inspector));

    answerNext<TestPictureStoreWindow>([](TestPictureStoreWindow *store) {
        QCOMPARE(store->selectedIndex(), -1); // the default picture
        store->selectPicture(1);
        QTest::mouseClick(buttonOf(store, "OkButton"), Qt::LeftButton);
    });
    // The click blocks while the store is open; when it returns, the choice is already in the
    // record and the component shows the new picture.
    QTest::mouseClick(inspector.captionField(), Qt::LeftButton);
    QCOMPARE(w.rec(image).caption.text(), QStringLiteral("1"));
    QCOMPARE(static_cast<TestImage *>(image)->picture().size(), QSize(20, 20));

    // "Cancel" puts back the picture it was opened on.
    answerNext<TestPictureStoreWindow>([](TestPictureStoreWindow *store) {
        store->selectPicture(0);
        QTest::mouseClick(buttonOf(store, "CencelButton"), Qt::LeftButton);
    });
    QTest::mouseClick(inspector.captionField(), Qt::LeftButton);
    // Picture 0 was selected in the store, but the record keeps 1.
    QCOMPARE(w.rec(image).caption.text(), QStringLiteral("1"));
    // The component on the window counts: its picture cannot be deleted.
    QCOMPARE(testPictureLinkCount(w.state->tests, &w.form->liveComponents(), 1), 1);
}

QTEST_MAIN(TestPictureStores)
#include "tst_picturestores.moc"
