/*
 * Runs the authoring dialogs as a user would, with key presses, clicks and triggered actions, and
 * compares what they show, emit and write into the in-memory book. Each test starts from the state
 * built in init(), usually fills it through makeBook(), then opens a dialog that works on that
 * same book. Modal dialogs block their caller, so a reply is queued with answerNext() before the
 * step that opens one, and the reply runs inside the dialog's own event loop. The later tests go
 * through AuthoringWindows and also cover saving, the mark for unsaved changes and the question on
 * closing. Record indexes, picture numbers and test numbers in the expectations refer to the book
 * from makeBook().
 */
#include "bookbuilder.h"
#include "modalhelper.h"
#include "smalldisk.h"

#include "authoring/authoringwindows.h"
#include "authoring/buttonedit.h"
#include "authoring/fontdialog.h"
#include "authoring/helpeditor.h"
#include "authoring/itemdialog.h"
#include "authoring/pictureview.h"
#include "authoring/security.h"
#include "authoring/tuning.h"
#include "book/bookfile.h"
#include "book/session.h"
#include "quiz/testpackage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zorvo;
using namespace zorvo::testing;

// Lets a TreeItem travel inside a QVariant, which is how QSignalSpy keeps signal arguments; the
// tests read it back with value<TreeItem>(). The macro specialises a Qt template, so it has to
// stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(zorvo::TreeItem)

namespace {

// Three default state pictures of different sizes, so that a preview tells
// which one it shows: image n is (n + 1) * 4 pixels square.
QList<QImage> fakeTreeImages()
{
    QList<QImage> images;
    for (int n = 0; n < 3; ++n) {
        // Gives squares of 4, 8 and 12 pixels for n = 0, 1 and 2. The preview rows rely on these
        // sizes to tell the closed, leaf and open defaults apart.
        QImage image((n + 1) * 4, (n + 1) * 4, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        images.append(image);
    }
    return images;
}

// Searches the whole widget tree below w by object name and type. qFatal ends the program on a
// miss, so callers use the result without a null check; renaming a widget in a dialog therefore
// stops the run at the first lookup of the old name.
template<typename T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c) {
        qFatal("no child %s", name);
    }
    return c;
}

// A folder the book cannot be saved into, holding a book file written
// before. As root, permissions do not stop a write: the folder is then a
// small disk remounted read-only.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QByteArray &oldBook)
    {
        // The mount starts out writable, since the old book has to be put on it before it is
        // turned read-only. Without root the plain temporary folder serves, and its mode is
        // changed at the end.
        if (geteuid() == 0) {
            if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                        "size=1048576")
                != 0) {
                m_whyNot = QStringLiteral("cannot mount a tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
                return;
            }
            // Recorded as soon as the first mount succeeds, so that the destructor unmounts even
            // when writing the book or the remount fails afterwards.
            m_mounted = true;
        }
        QFile file(m_dir.filePath(BookFileName));
        if (!file.open(QIODevice::WriteOnly) || file.write(oldBook) != oldBook.size()) {
            m_whyNot = QStringLiteral("cannot write the old book");
            return;
        }
        // Closing flushes the data and also has to come before the remount: Linux refuses to make
        // a file system read-only while a file on it is open for writing.
        file.close();
        // Both branches leave the folder readable but closed to new entries. Mode 0555 still lets
        // its owner list it and open files, so the old book can be read back for comparison. The
        // remount names MS_NOSUID and MS_NODEV again because a remount sets the mount's flags anew
        // from the ones passed.
        if (m_mounted) {
            if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs",
                        MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr)
                != 0) {
                m_whyNot = QStringLiteral("cannot remount read-only: ") + QString::fromLocal8Bit(std::strerror(errno));
            }
        } else {
            ::chmod(QFile::encodeName(m_dir.path()).constData(), 0555);
        }
    }
    // Undoes the protection before m_dir is destroyed, because members go after the destructor's
    // body and QTemporaryDir could not remove its contents from a protected folder. MNT_DETACH
    // takes the mount out of the tree even if something still holds it busy.
    ~ReadOnlyFolder()
    {
        if (m_mounted) {
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
        } else {
            ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
        }
    }
    // One object owns the mount and the folder; a copy would undo them a second time.
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // Empty when the folder is ready. Otherwise it holds the reason the set-up failed, and the
    // caller skips the test with that text.
    QString whyNot() const { return m_whyNot; }
    // Ends in a slash, as session.bookDir does in these tests, so the file name can be appended
    // directly.
    QString path() const { return m_dir.path() + QLatin1Char('/'); }
    QByteArray bookBytes() const
    {
        QFile file(m_dir.filePath(BookFileName));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_whyNot;
};

} // namespace

// Qt Test calls each private slot as a test, with init() before and cleanup() after it, once per
// row where a slot named with "_data" supplies rows. The three pointers are the fixture: a book
// folder, the application state and the main window that parents the dialogs. They are rebuilt
// every time, so no test sees the book or the files of another.
class TestAuthoringWindows : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void itemDialog_add_startsFromTheItemWithDialogFontNoPageNoTest();
    void itemDialog_edit_showsTheRecordAndOkHandsOnEveryField();
    void itemDialog_testLinkThatNamesNoTest_showsNoEntryAndStoresNone();
    void itemDialog_cursorOfAnotherKind_keepsIt();
    void itemDialog_preview_data();
    void itemDialog_preview();
    void itemDialog_chosenPicture_goesIntoAnEditedRecordAtOnce();
    void itemDialog_pageBrowsing_keepsPagesInTheBookRelative();
    void itemDialog_colourField_takesTheChosenColour();
    void itemDialog_fontField_takesFaceSizeStyleAndColour();
    void itemDialog_keyboard_enterConfirmsEscapeCancels();

    void tuning_okWritesEverySettingAndTells();
    void tuning_cancelChangesNothing();
    void security_setsAndRemovesThePassword();
    void helpEditor_keepsTheWholeTextAndTheRootCopy();

    void commands_needTheRecordsTheyEdit();
    void save_ontoUnwritableFolder_saysWhyKeepsOldFileAndBook_data();
    void save_ontoUnwritableFolder_saysWhyKeepsOldFileAndBook();
    void title_marksUnsavedChangesOfBookAndTests();
    void close_withUnsavedChanges_asksToSave_data();
    void close_withUnsavedChanges_asksToSave();

private:
    void makeBook();
    // Declared so that the window would go first, then the state, then the folder, should the
    // class be destroyed with the fixture still set. cleanup() follows the same order.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<QWidget> m_main;
};

// Leaves an authoring session on an empty temporary folder, with no book file in it yet; the save
// and close tests depend on that when they check whether the file exists. The book keeps its
// default contents until makeBook() is called, and the tuning and security tests work on those
// defaults.
void TestAuthoringWindows::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_state = std::make_unique<AppState>();
    m_state->session.authoringMode = true;
    m_state->session.bookDir = m_dir->path() + QLatin1Char('/');
    m_state->session.bookFileName = BookFileName;
    m_main = std::make_unique<QWidget>();
}

// Cancels queued replies first, so that one left over from a failed test does not reach into the
// next. The dialogs are locals of the tests and are gone by now; this matters because they are
// children of m_main, which would otherwise delete objects that live on the stack.
void TestAuthoringWindows::cleanup()
{
    cancelPendingAnswers();
    m_main.reset();
    m_state.reset();
    m_dir.reset();
}

// Fills the state with the records the tests address by number. In the tree, 0 is the root with
// the start page, 1 is "Глава 1" and 2 is "Раздел" below it. Picture 0 is 400 by 100 pixels and
// picture 1 is 60 by 30. Test 0 is "Первый" and test 1 is "Второй". Adding or reordering anything
// here shifts the numbers expected in many tests.
void TestAuthoringWindows::makeBook()
{
    BookBuilder b;
    b.root(QStringLiteral("start.html"))
        .item(QStringLiteral("Глава 1"), QStringLiteral("ch1.html"))
        .subItem(1, QStringLiteral("Раздел"), QStringLiteral("ch1/s.html"))
        .picture(checkerPicture(400, 100, 0xFF000000, 0xFFFFFFFF))
        .picture(checkerPicture(60, 30, 0xFF000000, 0xFFFFFFFF))
        .tests(PackageBuilder()
                   .test(QStringLiteral("Первый"))
                   .question(QStringLiteral("1"))
                   .test(QStringLiteral("Второй"))
                   .question(QStringLiteral("1"))
                   .package());
    // Assigns into the existing state objects instead of replacing them, so windows that already
    // refer to the book see the new contents; the command test calls this while its windows are
    // open.
    m_state->book = b.book();
    m_state->tests = b.package();
}

// Gives record 1 zero colours, a zero cursor, a test link and a picture of its own, then adds an
// item after it. The new record must come out with the dialog's own defaults in all those fields,
// so any value carried over from record 1 fails a comparison.
void TestAuthoringWindows::itemDialog_add_startsFromTheItemWithDialogFontNoPageNoTest()
{
    makeBook();
    TreeItem &from = m_state->book.tree[1];
    from.normalColor = 0;
    from.selectedColor = 0;
    from.cursor = 0;
    from.testLink = 1;
    from.openPicture = 1;
    ItemDialog dialog(m_state->book, m_state->tests, m_state->session, fakeTreeImages(), m_main.get());
    QSignalSpy accepted(&dialog, &ItemDialog::itemAccepted);

    dialog.showFor(1, AddAfterMode);
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.isModal());
    auto *tests = child<QComboBox>(&dialog, "TestComboBox");
    // The list has an empty entry, then "all tests", then one entry per test, so test n stands at
    // index n + 2. Index 0 is what a new item starts with, and it ends up as NoTestLink.
    QCOMPARE(tests->count(), 4);
    QCOMPARE(tests->itemText(0), QString());
    QCOMPARE(tests->itemText(1), QStringLiteral("все тесты"));
    QCOMPARE(tests->itemText(2), QStringLiteral("Тест 0 Первый"));
    QCOMPARE(tests->itemText(3), QStringLiteral("Тест 1 Второй"));
    QCOMPARE(tests->currentIndex(), 0);
    QVERIFY(child<QPlainTextEdit>(&dialog, "TextMemo")->toPlainText().isEmpty());
    QVERIFY(child<ButtonEdit>(&dialog, "UrlEdit")->text().isEmpty());
    QCOMPARE(child<QComboBox>(&dialog, "CursorEdit")->count(), 21);
    QCOMPARE(child<QComboBox>(&dialog, "CursorEdit")->currentText(), QStringLiteral("crHandPoint"));
    QCOMPARE(child<QComboBox>(&dialog, "ImageComboBox")->currentText(), QStringLiteral("пункт открыт"));
    QCOMPARE(child<ButtonEdit>(&dialog, "PasColorEdit")->color(), QColor(Qt::white));
    QCOMPARE(child<ButtonEdit>(&dialog, "AcColorEdit")->color(), QColor(0xF7, 0xF7, 0xF7));

    typeText(child<QPlainTextEdit>(&dialog, "TextMemo"), QStringLiteral("Новый"));
    child<QPushButton>(&dialog, "OkButton")->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(accepted.size(), 1);
    // The signal carries the finished record, the index the dialog was opened for and the mode.
    // The receiver needs the last two to know where the record belongs, since the dialog does not
    // insert it.
    const TreeItem staging = accepted[0][0].value<TreeItem>();
    QCOMPARE(accepted[0][1].toInt(), 1);
    QCOMPARE(accepted[0][2].toInt(), int(AddAfterMode));
    QCOMPARE(staging.caption.text(), QStringLiteral("Новый"));
    QVERIFY(staging.page.isEmpty());
    QCOMPARE(staging.testLink, NoTestLink);
    QCOMPARE(staging.cursor, std::int16_t(-21));
    QCOMPARE(staging.normalColor, StoredColour::White);
    QCOMPARE(staging.selectedColor, std::int32_t(0xF7F7F7));
    QCOMPARE(staging.openPicture, DefaultPicture);
    QCOMPARE(staging.closedPicture, DefaultPicture);
    QCOMPARE(staging.leafPicture, DefaultPicture);
    QCOMPARE(staging.normalFont.name.text(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(staging.normalFont.size, -11);
    QCOMPARE(staging.normalFont.color, StoredColour::WindowText);
    QCOMPARE(staging.normalFont.charset, std::uint8_t(1));
    QCOMPARE(staging.hoverFont.color, std::int32_t(0x800080));
    QCOMPARE(staging.hoverFont.name.text(), QStringLiteral("MS Sans Serif"));
}

// Sets each field to something other than the add-mode defaults, so that a field the dialog fails
// to load or hand on is noticed. Some fields are then changed in the dialog and the rest are left
// alone, which checks both paths with one press of OK.
void TestAuthoringWindows::itemDialog_edit_showsTheRecordAndOkHandsOnEveryField()
{
    makeBook();
    TreeItem &item = m_state->book.tree[1];
    // The record keeps line breaks as CR LF, while the memo works with a bare LF. The text is
    // converted on the way in and again on the way out, and the comparison after OK proves that
    // the old break is not doubled.
    item.caption.setText(QStringLiteral("Две\r\nстроки"));
    item.testLink = 1;
    item.openPicture = 1;
    item.closedPicture = NoPicture;
    item.leafPicture = 0;
    item.normalColor = StoredColour::fromRgb(10, 20, 30);
    item.selectedColor = StoredColour::system(15); // a system colour stays one
    item.cursor = -4;
    item.normalFont.size = 12;
    ItemDialog dialog(m_state->book, m_state->tests, m_state->session, fakeTreeImages(), m_main.get());
    QSignalSpy accepted(&dialog, &ItemDialog::itemAccepted);

    dialog.showFor(1, EditItemMode);
    QCOMPARE(child<QPlainTextEdit>(&dialog, "TextMemo")->toPlainText(), QStringLiteral("Две\nстроки"));
    QCOMPARE(child<ButtonEdit>(&dialog, "UrlEdit")->text(), QStringLiteral("ch1.html"));
    QCOMPARE(child<QComboBox>(&dialog, "TestComboBox")->currentText(), QStringLiteral("Тест 1 Второй"));
    QCOMPARE(child<QComboBox>(&dialog, "CursorEdit")->currentText(), QStringLiteral("crIBeam"));
    // The array is ordered open, closed, leaf, the same numbering that setSelectedState() takes.
    QCOMPARE(dialog.workingPictures(), (std::array<std::int32_t, 3> { 1, NoPicture, 0 }));

    auto *memo = child<QPlainTextEdit>(&dialog, "TextMemo");
    // The caret has to be at the end first, or Return and the third line would go in front of the
    // text.
    memo->moveCursor(QTextCursor::End);
    QTest::keyClick(memo, Qt::Key_Return);
    typeText(memo, QStringLiteral("и третья"));
    // Index 1 is "all tests" and must come back as AllTestsLink, not as test number 1; it replaces
    // a link to test 1, so a mix-up of index and number would show.
    child<QComboBox>(&dialog, "TestComboBox")->setCurrentIndex(1);
    child<QComboBox>(&dialog, "CursorEdit")->setCurrentIndex(0);
    child<QPushButton>(&dialog, "OkButton")->click();

    QCOMPARE(accepted.size(), 1);
    const TreeItem staging = accepted[0][0].value<TreeItem>();
    QCOMPARE(accepted[0][2].toInt(), int(EditItemMode));
    QCOMPARE(staging.caption.text(), QStringLiteral("Две\r\nстроки\r\nи третья"));
    QCOMPARE(staging.page.text(), QStringLiteral("ch1.html"));
    QCOMPARE(staging.testLink, AllTestsLink);
    QCOMPARE(staging.cursor, std::int16_t(0));
    QCOMPARE(staging.openPicture, 1);
    QCOMPARE(staging.closedPicture, NoPicture);
    QCOMPARE(staging.leafPicture, 0);
    QCOMPARE(staging.normalColor, StoredColour::fromRgb(10, 20, 30));
    QCOMPARE(staging.selectedColor, StoredColour::system(15));
    QCOMPARE(staging.normalFont.size, 12);
    // The record itself is the tree's to change.
    QCOMPARE(m_state->book.tree[1].testLink, 1);
}

// A link can point past the tests there are: here 7, with only tests 0 and 1 in the package. The
// box then shows no entry at all, index -1, which differs from the empty entry at index 0, yet OK
// stores NoTestLink for it.
void TestAuthoringWindows::itemDialog_testLinkThatNamesNoTest_showsNoEntryAndStoresNone()
{
    makeBook();
    m_state->book.tree[1].testLink = 7;
    ItemDialog dialog(m_state->book, m_state->tests, m_state->session, fakeTreeImages(), m_main.get());
    QSignalSpy accepted(&dialog, &ItemDialog::itemAccepted);
    dialog.showFor(1, EditItemMode);
    QCOMPARE(child<QComboBox>(&dialog, "TestComboBox")->currentIndex(), -1);
    QVERIFY(child<QComboBox>(&dialog, "TestComboBox")->currentText().isEmpty());
    child<QPushButton>(&dialog, "OkButton")->click();
    QCOMPARE(accepted[0][0].value<TreeItem>().testLink, NoTestLink);
}

// Contrast with the test link: an empty selection in the cursor list does not reset the field. The
// value the list cannot show passes through OK unchanged, so opening and confirming a record loses
// nothing.
void TestAuthoringWindows::itemDialog_cursorOfAnotherKind_keepsIt()
{
    makeBook();
    m_state->book.tree[1].cursor = -5; // not offered by the list
    ItemDialog dialog(m_state->book, m_state->tests, m_state->session, fakeTreeImages(), m_main.get());
    QSignalSpy accepted(&dialog, &ItemDialog::itemAccepted);
    dialog.showFor(1, EditItemMode);
    QCOMPARE(child<QComboBox>(&dialog, "CursorEdit")->currentIndex(), -1);
    child<QPushButton>(&dialog, "OkButton")->click();
    QCOMPARE(accepted[0][0].value<TreeItem>().cursor, std::int16_t(-5));
}

// Each row names the state, the picture number set for it and the rectangle expected inside a box
// of 121 by 169. The default rows compute their rectangle with fitPlacement(), so they check which
// image is picked; the last rows give plain numbers and so check the placing itself.
void TestAuthoringWindows::itemDialog_preview_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("picture");
    QTest::addColumn<QRect>("placed");
    // The default pictures are the tree's own for the state: open 2, closed 0, leaf 1.
    QTest::newRow("default, open") << 0 << int(DefaultPicture) << fitPlacement({ 12, 12 }, { 121, 169 });
    QTest::newRow("default, closed") << 1 << int(DefaultPicture) << fitPlacement({ 4, 4 }, { 121, 169 });
    QTest::newRow("default, leaf") << 2 << int(DefaultPicture) << fitPlacement({ 8, 8 }, { 121, 169 });
    QTest::newRow("none") << 1 << int(NoPicture) << QRect(0, 0, 0, 0);
    // Picture 0 is 400 by 100 and has to shrink to the box's width: 100 * 121 / 400 = 30.25, hence
    // a height of 30. A picture that is scaled down sits at the top left corner and is not
    // centred.
    QTest::newRow("wider than the box") << 0 << 0 << QRect(0, 0, 121, 30);
    // Picture 1 is 60 by 30 and fits, so it keeps its size and is centred: (121 - 60) / 2 = 30.5
    // gives 30 and (169 - 30) / 2 = 69.5 gives 70. Both halves go to the even neighbour, so a
    // change of the rounding would move one of the two edges.
    QTest::newRow("small, centred") << 2 << 1 << QRect(30, 70, 60, 30);
}

// Works in an adding mode, where picture changes stay in the dialog's working set and the book's
// record is left out of it.
void TestAuthoringWindows::itemDialog_preview()
{
    QFETCH(int, state);
    QFETCH(int, picture);
    QFETCH(QRect, placed);
    makeBook();
    ItemDialog dialog(m_state->book, m_state->tests, m_state->session, fakeTreeImages(), m_main.get());
    dialog.showFor(1, AddSubItemMode);
    auto *preview = child<PictureView>(&dialog, "PreviewScrollBox");
    preview->setFrameShape(QFrame::NoFrame); // the box's inside is its stored size
    dialog.setSelectedState(state);
    // Writing to the array goes round the dialog's own handlers, so the preview has to be
    // refreshed by hand before its geometry means anything.
    dialog.workingPictures()[std::size_t(state)] = picture;
    dialog.refreshPreview();
    QCOMPARE(child<QLabel>(&dialog, "PreviewImage")->geometry(), placed);

    // The menu's entries set the selected state's picture.
    child<QAction>(dialog.imagePopupMenu(), "N1")->trigger();
    QCOMPARE(dialog.workingPictures()[std::size_t(state)], NoPicture);
    QCOMPARE(child<QLabel>(&dialog, "PreviewImage")->size(), QSize(0, 0));
    child<QAction>(dialog.imagePopupMenu(), "N2")->trigger();
    QCOMPARE(dialog.workingPictures()[std::size_t(state)], DefaultPicture);
}

// Picture choice is the one edit that does not wait for OK when a record is being edited: it goes
// straight into the book and is announced with recordChanged. In an adding mode there is no record
// yet, so only the working set changes and the signal stays silent. The test runs both modes on
// record 2.
void TestAuthoringWindows::itemDialog_chosenPicture_goesIntoAnEditedRecordAtOnce()
{
    makeBook();
    ItemDialog dialog(m_state->book, m_state->tests, m_state->session, fakeTreeImages(), m_main.get());
    QSignalSpy changed(&dialog, &ItemDialog::recordChanged);
    QList<std::pair<int, QString>> openings;
    // The chooser captures this by reference, so assigning to it later changes the next reply. A
    // number stands for the picture taken, and an empty optional for leaving the store without a
    // choice.
    std::optional<int> answer = 1;
    dialog.setPictureChooser([&](int current, const QString &mode) {
        openings.append({ current, mode });
        return answer;
    });

    dialog.showFor(2, EditItemMode);
    dialog.setSelectedState(ClosedPicture);
    child<QAction>(dialog.imagePopupMenu(), "N3")->trigger();
    // The chooser is told the picture now set for the selected state, here the default, along with
    // the mode string.
    QCOMPARE(openings, (QList<std::pair<int, QString>> { { DefaultPicture, QStringLiteral("punktadd") } }));
    QCOMPARE(dialog.workingPictures()[ClosedPicture], 1);
    QCOMPARE(m_state->book.tree[2].closedPicture, 1);
    QCOMPARE(changed.size(), 1);
    // Cancel keeps what the store wrote.
    child<QPushButton>(&dialog, "CancelButton")->click();
    QCOMPARE(m_state->book.tree[2].closedPicture, 1);

    // Adding: only the working picture; a click on the preview opens the store too.
    dialog.showFor(2, AddAfterMode);
    dialog.setSelectedState(LeafPicture);
    answer = 0;
    QTest::mouseClick(child<QLabel>(&dialog, "PreviewImage"), Qt::LeftButton);
    QCOMPARE(openings.size(), 2);
    QCOMPARE(dialog.workingPictures()[LeafPicture], 0);
    QCOMPARE(m_state->book.tree[2].leafPicture, DefaultPicture);
    // "Cancel" in the store changes nothing.
    answer.reset();
    child<QAction>(dialog.imagePopupMenu(), "N3")->trigger();
    QCOMPARE(dialog.workingPictures()[LeafPicture], 0);
    // Still the one signal from the edit: neither the choice made while adding nor the cancelled
    // one was announced.
    QCOMPARE(changed.size(), 1);
}

// A page inside the book's folder is stored relative to it, which keeps the link valid when the
// folder moves. A page elsewhere keeps its full path. The nested folder with a Cyrillic name
// checks that the relative part keeps its subfolder and its letters.
void TestAuthoringWindows::itemDialog_pageBrowsing_keepsPagesInTheBookRelative()
{
    makeBook();
    QTemporaryDir outside;
    ItemDialog dialog(m_state->book, m_state->tests, m_state->session, fakeTreeImages(), m_main.get());
    dialog.showFor(1, AddAfterMode);
    // Both sides go through absolutePath(), since the session's folder carries a trailing slash
    // and the dialog's may not.
    QCOMPARE(QDir(dialog.openDialog()->directory()).absolutePath(), QDir(m_dir->path()).absolutePath());
    QCOMPARE(dialog.openDialog()->nameFilters(),
             (QStringList { QStringLiteral("HTML files (*.html)"), QStringLiteral("HTM files (*.htm)") }));

    QDir(m_dir->path()).mkdir(QStringLiteral("главы"));
    const QString inside = m_dir->filePath(QStringLiteral("главы/два.html"));
    // Opening for writing creates an empty file, so the file dialog has something real to accept;
    // the temporary QFile closes it at the end of the statement.
    QFile(inside).open(QIODevice::WriteOnly);
    // Queued before F4, because the key press does not return until the file dialog has closed.
    answerNext<QFileDialog>([&](QFileDialog *files) { acceptFileDialog(files, inside); });
    QTest::keyClick(child<ButtonEdit>(&dialog, "UrlEdit"), Qt::Key_F4);
    QCOMPARE(child<ButtonEdit>(&dialog, "UrlEdit")->text(), QStringLiteral("главы/два.html"));
    // The dialog remembers the folder of the last page chosen, so the next browse starts there and
    // not at the book's folder.
    QCOMPARE(QDir(dialog.openDialog()->directory()).absolutePath(), QFileInfo(inside).absolutePath());

    dialog.choosePageFile(outside.filePath(QStringLiteral("p.htm")));
    QCOMPARE(child<ButtonEdit>(&dialog, "UrlEdit")->text(), outside.filePath(QStringLiteral("p.htm")));
}

// Opens the colour dialog twice: the accepted colour must reach the field, and the black one
// picked in the second dialog must be dropped on reject. The record is read only after both, so it
// shows the first colour.
void TestAuthoringWindows::itemDialog_colourField_takesTheChosenColour()
{
    makeBook();
    ItemDialog dialog(m_state->book, m_state->tests, m_state->session, fakeTreeImages(), m_main.get());
    QSignalSpy accepted(&dialog, &ItemDialog::itemAccepted);
    dialog.showFor(1, AddAfterMode);
    auto *field = child<ButtonEdit>(&dialog, "AcColorEdit");
    answerNext<QColorDialog>([](QColorDialog *colors) {
        colors->setCurrentColor(QColor(200, 10, 20));
        colors->accept();
    });
    field->buttonAction()->trigger();
    QCOMPARE(field->color(), QColor(200, 10, 20));
    QCOMPARE(field->palette().color(QPalette::Base), QColor(200, 10, 20));
    answerNext<QColorDialog>([](QColorDialog *colors) {
        colors->setCurrentColor(Qt::black);
        colors->reject();
    });
    field->buttonAction()->trigger();
    child<QPushButton>(&dialog, "OkButton")->click();
    QCOMPARE(accepted[0][0].value<TreeItem>().selectedColor, StoredColour::fromRgb(200, 10, 20));
}

// The font field covers face, size, style and colour through one dialog, which opens a colour
// dialog of its own. The first round is cancelled with a size of 20, so a leak from it would show
// against the 14 accepted in the second.
void TestAuthoringWindows::itemDialog_fontField_takesFaceSizeStyleAndColour()
{
    makeBook();
    ItemDialog dialog(m_state->book, m_state->tests, m_state->session, fakeTreeImages(), m_main.get());
    QSignalSpy accepted(&dialog, &ItemDialog::itemAccepted);
    dialog.showFor(1, AddAfterMode);
    auto *field = child<ButtonEdit>(&dialog, "PasFontEdit");

    // Escape in the chooser closes the dialog and changes nothing.
    answerNext<FontColourDialog>([](FontColourDialog *fonts) {
        QFont f = fonts->fontChooser()->currentFont();
        f.setPointSize(20);
        fonts->fontChooser()->setCurrentFont(f);
        QTest::keyClick(fonts->fontChooser()->findChild<QLineEdit *>(), Qt::Key_Escape);
    });
    field->buttonAction()->trigger();
    QVERIFY(!dialog.fontDialog()->isVisible());

    answerNext<FontColourDialog>([](FontColourDialog *fonts) {
        QFont f = fonts->fontChooser()->currentFont();
        f.setPointSize(14);
        // A style name on a QFont takes precedence over its weight, so it has to be emptied or
        // setBold() would have no effect.
        f.setStyleName(QString()); // the style list's "Bold"
        f.setBold(true);
        fonts->fontChooser()->setCurrentFont(f);
        // Queued from inside the font dialog's reply, because the colour dialog opens while the
        // font dialog is still running. The F4 below returns only after the colour is accepted, so
        // Return then confirms both choices together.
        answerNext<QColorDialog>([](QColorDialog *colors) {
            colors->setCurrentColor(QColor(200, 0, 0));
            colors->accept();
        });
        QTest::keyClick(fonts->colorField(), Qt::Key_F4);
        // Enter in the chooser is the dialog's "OK".
        QTest::keyClick(fonts->fontChooser()->findChild<QLineEdit *>(), Qt::Key_Return);
    });
    field->buttonAction()->trigger();
    QCOMPARE(field->font().pointSize(), 14);
    QVERIFY(field->font().bold());
    child<QPushButton>(&dialog, "OkButton")->click();
    const FontRecord font = accepted[0][0].value<TreeItem>().normalFont;
    QCOMPARE(font.size, 14);
    QCOMPARE(font.style, std::uint8_t(StyleBold));
    QCOMPARE(font.color, StoredColour::fromRgb(200, 0, 0));
    QCOMPARE(font.charset, std::uint8_t(1));
    QCOMPARE(font.name.text(), QStringLiteral("MS Sans Serif")); // the face as it was stored
}

// Goes through the keys in one dialog that is shown four times. The spy is never cleared, so its
// count grows across the parts: 0 after Escape, 1 after Enter in the page field, 2 after
// Ctrl+Enter in the caption.
void TestAuthoringWindows::itemDialog_keyboard_enterConfirmsEscapeCancels()
{
    makeBook();
    ItemDialog dialog(m_state->book, m_state->tests, m_state->session, fakeTreeImages(), m_main.get());
    QSignalSpy accepted(&dialog, &ItemDialog::itemAccepted);
    dialog.showFor(1, AddAfterMode);
    // Focus can only be asked for once the window is really on the screen; without the wait
    // focusWidget() could still be null.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(QApplication::focusWidget(), child<QPlainTextEdit>(&dialog, "TextMemo"));
    typeText(QApplication::focusWidget(), QStringLiteral("Т"));
    // Tab leaves the caption (Enter there breaks the line) for the page field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), child<ButtonEdit>(&dialog, "UrlEdit"));
    typeText(QApplication::focusWidget(), QStringLiteral("t.html"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(accepted.size(), 0);

    dialog.showFor(1, AddAfterMode);
    typeText(child<QPlainTextEdit>(&dialog, "TextMemo"), QStringLiteral("Т"));
    child<ButtonEdit>(&dialog, "UrlEdit")->setFocus();
    typeText(child<ButtonEdit>(&dialog, "UrlEdit"), QStringLiteral("t.html"));
    QTest::keyClick(child<ButtonEdit>(&dialog, "UrlEdit"), Qt::Key_Return);
    QCOMPARE(accepted.size(), 1);
    QCOMPARE(accepted[0][0].value<TreeItem>().page.text(), QStringLiteral("t.html"));

    // In the caption, Enter breaks the line and Ctrl+Enter confirms.
    dialog.showFor(1, AddAfterMode);
    auto *memo = child<QPlainTextEdit>(&dialog, "TextMemo");
    typeText(memo, QStringLiteral("a"));
    QTest::keyClick(memo, Qt::Key_Return);
    typeText(memo, QStringLiteral("b"));
    QTest::keyClick(memo, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(accepted.size(), 2);
    // The bare Return became a line break stored as CR LF, and the confirming Ctrl+Enter added
    // none of its own.
    QCOMPARE(accepted[1][0].value<TreeItem>().caption.text(), QStringLiteral("a\r\nb"));

    // The picture's menu from the keyboard: Shift+F10 on the preview box.
    dialog.showFor(1, AddAfterMode);
    auto *preview = child<PictureView>(&dialog, "PreviewScrollBox");
    preview->setFocus();
    QTest::keyClick(preview, Qt::Key_F10, Qt::ShiftModifier);
    // The menu may open only after a turn of the event loop, so the check is repeated until it
    // holds or times out.
    QTRY_VERIFY(dialog.imagePopupMenu()->isVisible());
    dialog.imagePopupMenu()->close();
}

// The dialog writes into the settings it was given, so the results are read from s directly after
// exec(). One OK gives one signal, however many fields were changed.
void TestAuthoringWindows::tuning_okWritesEverySettingAndTells()
{
    BookSettings &s = m_state->book.settings;
    TuningDialog tuning(s, m_main.get());
    QSignalSpy changed(&tuning, &TuningDialog::settingsChanged);
    answerNext<TuningDialog>([](TuningDialog *t) {
        QCOMPARE(child<QLineEdit>(t, "BookNameEdit")->text(), QStringLiteral("Электронный учебник"));
        // These three boxes are shown but locked, so the user cannot turn those buttons off. The
        // later check that closeButtonShown is still 1 makes sure OK keeps the locked value.
        QVERIFY(!child<QCheckBox>(t, "CloseCheckBox")->isEnabled());
        QVERIFY(!child<QCheckBox>(t, "TopCheckBox")->isEnabled());
        QVERIFY(!child<QCheckBox>(t, "leftCheckBox")->isEnabled());
        QCOMPARE(child<QCheckBox>(t, "HelpCheckBox")->text(), QStringLiteral("\"Помощь\""));
        // The hint holds a line break, and a single-line field must carry it through untouched;
        // the length check after OK would come out short if it were stripped.
        QCOMPARE(child<QLineEdit>(t, "ButHint")->text().count(QLatin1Char('\r')), 1);
        child<QLineEdit>(t, "BookNameEdit")->setText(QStringLiteral("Сети"));
        child<QCheckBox>(t, "HelpCheckBox")->setChecked(false);
        child<QLineEdit>(t, "TestEdit")->setText(QStringLiteral("Проверка"));
        child<QLineEdit>(t, "TreeCloseHintEdit")->setText(QStringLiteral("Показать"));
        child<QCheckBox>(t, "SplashCheckBox")->setChecked(false);
        // The colour dialog opens on top of the running tuning dialog, so its reply is queued
        // here, just before the button that opens it.
        answerNext<QColorDialog>([](QColorDialog *colors) {
            colors->setCurrentColor(QColor(0, 128, 0));
            colors->accept();
        });
        child<ButtonEdit>(t, "ButColorEdit")->buttonAction()->trigger();
        QTest::keyClick(child<QLineEdit>(t, "BookNameEdit"), Qt::Key_Return);
    });
    tuning.exec();

    QCOMPARE(changed.size(), 1);
    QCOMPARE(s.bookName.text(), QStringLiteral("Сети"));
    QCOMPARE(s.helpButtonShown, std::uint8_t(0));
    QCOMPARE(s.testButtonShown, std::uint8_t(1));
    QCOMPARE(s.testButtonHint.text(), QStringLiteral("Проверка"));
    QCOMPARE(s.treeHideHintHidden.text(), QStringLiteral("Показать"));
    QCOMPARE(s.showSplash, std::uint8_t(0));
    QCOMPARE(s.closeButtonShown, std::uint8_t(1));
    QCOMPARE(s.navButtonsColor, StoredColour::fromRgb(0, 128, 0));
    QCOMPARE(s.navButtonsHint.text().size(), 83); // its line break kept
}

// Changes a text and a check box, then leaves with Escape. Comparing the whole structure byte by
// byte covers each setting without naming it; this works only while the structure holds its data
// inline, since a pointer would be compared as an address.
void TestAuthoringWindows::tuning_cancelChangesNothing()
{
    BookSettings &s = m_state->book.settings;
    const BookSettings before = s;
    TuningDialog tuning(s, m_main.get());
    QSignalSpy changed(&tuning, &TuningDialog::settingsChanged);
    answerNext<TuningDialog>([](TuningDialog *t) {
        child<QLineEdit>(t, "BookNameEdit")->setText(QStringLiteral("Сети"));
        child<QCheckBox>(t, "MinCheckBox")->setChecked(false);
        QTest::keyClick(child<QLineEdit>(t, "BookNameEdit"), Qt::Key_Escape);
    });
    tuning.exec();
    QCOMPARE(changed.size(), 0);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&s), sizeof s),
             QByteArray(reinterpret_cast<const char *>(&before), sizeof before));
}

// Opens the same dialog object three times, which also proves that the field is filled anew from
// the settings each time. The order matters: set "Секрет", clear it but cancel, then clear it and
// confirm. An empty password after OK is how protection is removed.
void TestAuthoringWindows::security_setsAndRemovesThePassword()
{
    BookSettings &s = m_state->book.settings;
    SecurityDialog security(s, m_main.get());
    QSignalSpy changed(&security, &SecurityDialog::passwordChanged);
    answerNext<SecurityDialog>([](SecurityDialog *form) {
        QVERIFY(form->passwordEdit()->text().isEmpty());
        QCOMPARE(form->passwordEdit()->echoMode(), QLineEdit::Password);
        typeText(form->passwordEdit(), QStringLiteral("Секрет"));
        QTest::keyClick(form->passwordEdit(), Qt::Key_Return);
    });
    security.exec();
    QCOMPARE(s.bookPassword.text(), QStringLiteral("Секрет"));
    QCOMPARE(changed.size(), 1);

    answerNext<SecurityDialog>([](SecurityDialog *form) {
        QCOMPARE(form->passwordEdit()->text(), QStringLiteral("Секрет"));
        form->passwordEdit()->clear();
        child<QPushButton>(form, "CancelButton")->click();
    });
    security.exec();
    QCOMPARE(s.bookPassword.text(), QStringLiteral("Секрет"));

    answerNext<SecurityDialog>([](SecurityDialog *form) {
        form->passwordEdit()->clear();
        child<QPushButton>(form, "OkButton")->click();
    });
    security.exec();
    QVERIFY(s.bookPassword.isEmpty());
}

// The memo's text is kept in full in the book, while the root record holds only its beginning. The
// editor is not modal, so the test drives it directly, with no queued reply.
void TestAuthoringWindows::helpEditor_keepsTheWholeTextAndTheRootCopy()
{
    makeBook();
    m_state->book.helpText = QStringLiteral("Старая\r\nпомощь");
    HelpEditor help(m_state->book, m_main.get());
    QSignalSpy changed(&help, &HelpEditor::helpChanged);
    help.show();
    QVERIFY(!help.isModal());
    QCOMPARE(help.memo()->toPlainText(), QStringLiteral("Старая\nпомощь"));

    // 150 letters, one LF and 149 letters make 300 characters; stored with CR LF that is 302 units
    // less the one letter short of two even halves, so 150 + 2 + 149 = 301.
    const QString text = QString(150, QLatin1Char('a')) + QLatin1Char('\n') + QString(149, QLatin1Char('b'));
    help.memo()->setPlainText(text);
    QTest::keyClick(help.memo(), Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(!help.isVisible());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(m_state->book.helpText.size(), 301);
    QCOMPARE(m_state->book.helpText, QString(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    // The copy in the root stops at 255 characters: here the 150 a's, the two of the line break
    // and 103 b's. The text is deliberately longer than that, so both the full text and the cut
    // can be told apart.
    QCOMPARE(m_state->book.tree[0].helpCopy.text(), m_state->book.helpText.left(255));

    help.show();
    help.memo()->setPlainText(QStringLiteral("другое"));
    child<QPushButton>(&help, "CancelButton")->click();
    QCOMPARE(m_state->book.helpText.size(), 301);
}

// run() takes a menu entry's name and the current tree index, -1 for none. Its result says whether
// the entry belongs to these windows, not whether anything opened: N5, N6 and N7 return true on an
// empty book although no window appears.
void TestAuthoringWindows::commands_needTheRecordsTheyEdit()
{
    AuthoringWindows authoring(*m_state, m_main.get(), fakeTreeImages());
    // An empty book: nothing to edit.
    QVERIFY(authoring.run(QStringLiteral("N5"), -1));
    QVERIFY(authoring.run(QStringLiteral("N6"), 0));
    QVERIFY(authoring.run(QStringLiteral("N7"), -1));
    QVERIFY(!authoring.itemDialog().isVisible());
    QVERIFY(!authoring.helpEditor().isVisible());
    QVERIFY(!authoring.run(QStringLiteral("N1"), -1)); // the tree's own

    // Only the root: the start page can be edited, no item can.
    m_state->book.tree = { TreeItem::newRoot() };
    authoring.run(QStringLiteral("N6"), 0);
    QVERIFY(!authoring.itemDialog().isVisible());
    // N5 edits the start page, so the index passed does not count: 3 lies outside a tree of one
    // record, and the target is still the root at 0.
    authoring.run(QStringLiteral("N5"), 3);
    QVERIFY(authoring.itemDialog().isVisible());
    QCOMPARE(authoring.itemDialog().target(), 0);
    QCOMPARE(authoring.itemDialog().mode(), int(EditItemMode));
    authoring.run(QStringLiteral("N7"), -1);
    QVERIFY(authoring.helpEditor().isVisible());

    makeBook();
    // Without a current item N6 does nothing, and the dialog left open by N5 keeps its target 0.
    // With index 2 the same open dialog moves to that record.
    authoring.run(QStringLiteral("N6"), -1);
    QCOMPARE(authoring.itemDialog().target(), 0);
    authoring.run(QStringLiteral("N6"), 2);
    QCOMPARE(authoring.itemDialog().target(), 2);
}

void TestAuthoringWindows::save_ontoUnwritableFolder_saysWhyKeepsOldFileAndBook_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("read-only folder") << false;
    QTest::newRow("full disk") << true;
}

// A failed save must leave three things as they were: the old file byte for byte, the folder
// without leftovers, and the unsaved book in memory. Each row prepares a different obstacle around
// the same old file, and from there on the steps are shared.
void TestAuthoringWindows::save_ontoUnwritableFolder_saysWhyKeepsOldFileAndBook()
{
    QFETCH(bool, fullDisk);
    makeBook();
    TestPackage oldPackage;
    Book oldBook;
    // An empty book is enough for the old file; it only has to differ from the one being saved, so
    // that a partial overwrite would show.
    const QByteArray oldBytes = writeBook(oldBook, oldPackage);
    // Only one of the two is created. Both are declared ahead of the windows and the file opened
    // later, so those are destroyed first and the mount is released last.
    std::unique_ptr<ReadOnlyFolder> readOnly;
    std::unique_ptr<SmallDisk> disk;
    QString folder;
    if (fullDisk) {
        disk = std::make_unique<SmallDisk>(64 * 1024);
        // Mounting needs rights that the test may not have, so a refusal skips the row with its
        // reason and does not count as a failure.
        if (!disk->isMounted()) {
            QSKIP(qPrintable(disk->whyNot()));
        }
        QFile file(disk->filePath(BookFileName));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(oldBytes) == oldBytes.size());
        file.close();
        // The disk is filled only after the old book is on it, or that file could not be written
        // either.
        QVERIFY(disk->fill());
        folder = disk->path() + QLatin1Char('/');
    } else {
        readOnly = std::make_unique<ReadOnlyFolder>(oldBytes);
        if (!readOnly->whyNot().isEmpty()) {
            QSKIP(qPrintable(readOnly->whyNot()));
        }
        folder = readOnly->path();
    }
    m_state->session.bookDir = folder;
    AuthoringWindows authoring(*m_state, m_main.get(), fakeTreeImages());
    // Marks the book as changed beforehand, so the later check can tell that a failed save did not
    // clear the mark.
    authoring.bookChanged();

    SeenBox box;
    answerNextBox(&box);
    // True although the save fails: the command was recognised, and the failure is reported
    // through the message box.
    QVERIFY(authoring.run(QStringLiteral("N4"), -1)); // "Сохранить"
    QVERIFY(box.seen);
    QCOMPARE(box.caption, QStringLiteral("Error"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    const QString prefix = QDir::toNativeSeparators(folder + BookFileName) + QStringLiteral(": ");
    QVERIFY2(box.text.startsWith(prefix), qPrintable(box.text));
    if (fullDisk) {
        QCOMPARE(box.text, prefix + diskFullText());
    } else {
        QVERIFY2(box.text.size() > prefix.size(), "the box says why");
    }
    QFile old(folder + BookFileName);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), oldBytes);
    // The pattern would also match a temporary file written beside the book, so finding just the
    // one name shows that the attempt left nothing behind.
    QCOMPARE(QDir(folder).entryList({ QStringLiteral("bookconfig*") }, QDir::Files), QStringList(BookFileName));
    QVERIFY(authoring.modified());
    QVERIFY(m_main->isWindowModified());

    // The book is still whole in memory and saves elsewhere.
    QTemporaryDir elsewhere;
    m_state->session.bookDir = elsewhere.path() + QLatin1Char('/');
    QVERIFY(authoring.saveBook());
    QVERIFY(!authoring.modified());
    Book loaded;
    TestPackage loadedTests;
    QCOMPARE(loadBook(loaded, loadedTests, elsewhere.filePath(BookFileName)), BookLoadResult::Loaded);
    QCOMPARE(loaded.tree.size(), m_state->book.tree.size());
    QCOMPARE(loaded.tree.last().caption.text(), QStringLiteral("Раздел"));
    QCOMPARE(loadedTests.tests.size(), 2);
}

// Follows the mark through the ways it can change: a dialog confirmed, a save, an edit made
// elsewhere and a change of the book's name. The mark itself is Qt's windowModified flag, and the
// "[*]" in the title is the place where Qt shows it.
void TestAuthoringWindows::title_marksUnsavedChangesOfBookAndTests()
{
    makeBook();
    AuthoringWindows authoring(*m_state, m_main.get(), fakeTreeImages());
    QCOMPARE(m_main->windowTitle(), QStringLiteral("Электронный учебник[*]"));
    QVERIFY(!m_main->isWindowModified());

    answerNext<SecurityDialog>([](SecurityDialog *form) {
        typeText(form->passwordEdit(), QStringLiteral("x"));
        child<QPushButton>(form, "OkButton")->click();
    });
    authoring.run(QStringLiteral("N17"), -1);
    QVERIFY(m_main->isWindowModified());
    QVERIFY(authoring.run(QStringLiteral("N4"), -1));
    QVERIFY(!m_main->isWindowModified());
    QVERIFY(QFile::exists(m_state->session.bookFilePath()));

    // The test editor changes the package: the mark comes when the main
    // window has the keyboard again.
    m_state->tests.tests[0].name.setText(QStringLiteral("Переименован"));
    // Nothing told the windows about this edit, yet modified() already answers true. Only the
    // visible mark lags behind until the window is activated.
    QVERIFY(authoring.modified());
    // Sent by hand and handled before sendEvent() returns, so the test does not depend on the
    // desktop giving the window real focus.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(m_main.get(), &activate);
    QVERIFY(m_main->isWindowModified());
    // Clears the mark, so that the one checked at the end can only come from the tuning dialog.
    authoring.saveBook();

    QSignalSpy settings(&authoring, &AuthoringWindows::settingsChanged);
    answerNext<TuningDialog>([](TuningDialog *t) {
        child<QLineEdit>(t, "BookNameEdit")->setText(QStringLiteral("Сети"));
        child<QPushButton>(t, "OkButton")->click();
    });
    authoring.run(QStringLiteral("N9"), -1);
    QCOMPARE(settings.size(), 1);
    QCOMPARE(m_main->windowTitle(), QStringLiteral("Сети[*]"));
    QVERIFY(m_main->isWindowModified());
}

// The answer is the caption of the button to press. Closing and saving are separate columns
// because "Нет" closes the window without writing the file.
void TestAuthoringWindows::close_withUnsavedChanges_asksToSave_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Да: saves and closes") << QStringLiteral("Да") << true << true;
    QTest::newRow("Нет: closes without saving") << QStringLiteral("Нет") << true << false;
    QTest::newRow("Отмена: stays open") << QStringLiteral("Отмена") << false << false;
}

void TestAuthoringWindows::close_withUnsavedChanges_asksToSave()
{
    QFETCH(QString, answer);
    QFETCH(bool, closes);
    QFETCH(bool, saved);
    makeBook();
    AuthoringWindows authoring(*m_state, m_main.get(), fakeTreeImages());
    m_main->show();

    // Nothing changed: it closes without a question.
    QVERIFY(m_main->close());
    m_main->show();

    authoring.bookChanged();
    QString asked;
    QStringList buttons;
    // The lambda writes to locals by reference, which holds because close() does not return until
    // the box is answered. The captions are collected before a button is pressed.
    answerNext<QMessageBox>([&](QMessageBox *box) {
        asked = box->text();
        for (QAbstractButton *b : box->buttons()) {
            buttons << b->text();
        }
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == answer) {
                b->click();
            }
        }
    });
    QCOMPARE(m_main->close(), closes);
    QCOMPARE(asked, QStringLiteral("Сохранить изменения?"));
    // The order of buttons in a message box depends on the platform's style, so they are sorted
    // before the comparison.
    buttons.sort();
    QCOMPARE(buttons, (QStringList { QStringLiteral("Да"), QStringLiteral("Нет"), QStringLiteral("Отмена") }));
    QCOMPARE(QFile::exists(m_state->session.bookFilePath()), saved);
    // Closing with "Нет" does not count as saving: the book stays marked as changed, just as it
    // does after "Отмена".
    QCOMPARE(authoring.modified(), !saved);
}

// Supplies main() with an application object and runs the slots. The class with Q_OBJECT is
// defined in a source file and not in a header, so the generated moc code has to be included after
// it.
QTEST_MAIN(TestAuthoringWindows)
#include "tst_authoringwindows.moc"
