/*
 * Creates the authoring windows of a book, routes the tree menu's commands to them and tracks
 * unsaved changes. A window reports an edit by a signal; the handlers in setupSignals() mark the
 * book changed or refresh the title, and pass most of the news on as signals of this class.
 * saveBook() resets the tracking once the file is written. An event filter on the main window asks
 * about unsaved changes before a close and refreshes the title when the window becomes active
 * again.
 */
#include "authoringwindows.h"

#include "book/bookfile.h"
#include "book/session.h"
#include "helpeditor.h"
#include "itemdialog.h"
#include "picturestorewindow.h"
#include "security.h"
#include "tuning.h"
#include "widgets/messageboxes.h"
#include "widgets/windowstacking.h"

#include <QCloseEvent>
#include <QDir>
#include <QWidget>

namespace zorvo {

AuthoringWindows::AuthoringWindows(AppState &state, QWidget *mainWindow, QList<QImage> treeImages, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_main(mainWindow)
{
    m_itemDialog = new Taddpunkt(state.book, state.tests, state.session, std::move(treeImages), mainWindow);
    m_tuning = new TTuning(state.book.Settings, mainWindow);
    m_security = new TSecurityForm(state.book.Settings, mainWindow);
    m_helpEditor = new THelpEntrer(state.book, mainWindow);
    m_bookPictures = new TImageStoreForm(state.book, state.session.ProgramDir, mainWindow);
    // The item dialog and the book picture store refer to each other, so they are linked after
    // both exist; the callback below runs later, when a picture is chosen.
    m_bookPictures->setItemDialog(m_itemDialog);
    m_testPictures = new TTestImageStoreForm(state.tests, state.session.ProgramDir, mainWindow);
    m_itemDialog->setPictureChooser(
        [this](int current, const QString &mode) { return m_bookPictures->OpenBookPictureStore(current, mode); });
    setupSignals();

    // The book as it was read, or the empty book an author starts from.
    m_changes.saved(state.tests);
    if (m_main) {
        m_main->installEventFilter(this);
    }
    updateTitle();
}

// The main window may have deleted its children already: the QPointers are null then, and deleting
// null does nothing.
AuthoringWindows::~AuthoringWindows()
{
    if (m_main) {
        m_main->removeEventFilter(this);
    }
    delete m_itemDialog.data();
    delete m_tuning.data();
    delete m_security.data();
    delete m_helpEditor.data();
    delete m_bookPictures.data();
    delete m_testPictures.data();
}

Taddpunkt &AuthoringWindows::itemDialog() const
{
    return *m_itemDialog;
}

TTuning &AuthoringWindows::tuning() const
{
    return *m_tuning;
}

TSecurityForm &AuthoringWindows::security() const
{
    return *m_security;
}

THelpEntrer &AuthoringWindows::helpEditor() const
{
    return *m_helpEditor;
}

TImageStoreForm &AuthoringWindows::bookPictures() const
{
    return *m_bookPictures;
}

TTestImageStoreForm &AuthoringWindows::testPictures() const
{
    return *m_testPictures;
}

int AuthoringWindows::chooseLookPicture(int current, const QString &mode)
{
    const std::optional<int> chosen = m_bookPictures->OpenBookPictureStore(current, mode);
    // Without a choice the store's opening index is returned rather than current, whose number may
    // be out of date after pictures were deleted in the store.
    return chosen ? *chosen : m_bookPictures->openingIndex();
}

void AuthoringWindows::ChooseTestPicture(TCaptionCombo &field, int current)
{
    const int chosen = m_testPictures->OpenTestPictureStore(current);
    field.setText(QString::number(chosen));
    updateTitle(); // the component's picture is the package's
}

void AuthoringWindows::setupSignals()
{
    connect(m_itemDialog, &Taddpunkt::itemAccepted, this, [this](const TTreeItem &staging, int tag, int mode) {
        // Passed on first, so that directly connected receivers have handled the record before the
        // title is refreshed.
        emit itemAccepted(staging, tag, mode);
        bookChanged();
    });
    connect(m_itemDialog, &Taddpunkt::recordChanged, this, [this](int tag) {
        emit recordChanged(tag);
        bookChanged();
    });
    connect(m_tuning, &TTuning::settingsChanged, this, [this] {
        // Marked first here: the title already shows a new book name when the receivers of
        // settingsChanged run.
        bookChanged();
        emit settingsChanged();
    });
    connect(m_security, &TSecurityForm::passwordChanged, this, &AuthoringWindows::bookChanged);
    connect(m_helpEditor, &THelpEntrer::helpChanged, this, &AuthoringWindows::bookChanged);
    connect(m_bookPictures, &PictureStoreWindow::picturesChanged, this, [this] {
        // The dialog's picture number may now lead to another picture, so the preview is drawn
        // again.
        m_itemDialog->RefreshPreview();
        bookChanged();
        emit picturesChanged();
    });
    // No bookChanged() here: modified() looks at the test package itself.
    connect(m_testPictures, &PictureStoreWindow::picturesChanged, this, &AuthoringWindows::updateTitle);
}

// True says that the name was known, not that a window opened: "N5" on an empty book does nothing
// and still gives true.
bool AuthoringWindows::run(const QString &item, int tag)
{
    if (item == QLatin1String("N4")) {
        N4Click();
    } else if (item == QLatin1String("N5")) {
        N5Click();
    } else if (item == QLatin1String("N6")) {
        N6Click(tag);
    } else if (item == QLatin1String("N7")) {
        N7Click();
    } else if (item == QLatin1String("N9")) {
        N9Click();
    } else if (item == QLatin1String("N17")) {
        N17Click();
    } else {
        return false;
    }
    return true;
}

void AuthoringWindows::N4Click()
{
    saveBook();
}

void AuthoringWindows::N5Click()
{
    if (!m_state.book.Treearray.isEmpty()) {
        // Record 0 is the root, the start page.
        m_itemDialog->showFor(0, EditItemMode);
    }
}

void AuthoringWindows::N6Click(int t)
{
    // A book with just the root has no item to edit; showFor() turns away other tags that are out
    // of range.
    if (m_state.book.Treearray.size() >= 2 && t != -1) {
        m_itemDialog->showFor(t, EditItemMode);
    }
}

void AuthoringWindows::N7Click()
{
    if (!m_state.book.Treearray.isEmpty()) {
        WindowStacking::present(m_helpEditor.data());
    }
}

void AuthoringWindows::N9Click()
{
    m_tuning->exec();
}

void AuthoringWindows::N17Click()
{
    m_security->exec();
}

bool AuthoringWindows::saveBook()
{
    const QString path = m_state.session.bookFilePath();
    QString error;
    // A failure returns before saved(), so the change mark stays on.
    if (!SaveBook(m_state.book, m_state.tests, path, &error)) {
        ShowErrorBox(QDir::toNativeSeparators(path) + QStringLiteral(": ") + error, m_main);
        return false;
    }
    m_changes.saved(m_state.tests);
    updateTitle();
    emit bookSaved();
    return true;
}

void AuthoringWindows::bookChanged()
{
    m_changes.bookChanged();
    updateTitle();
}

bool AuthoringWindows::modified() const
{
    return m_changes.modified(m_state.tests);
}

void AuthoringWindows::updateTitle()
{
    if (!m_main) {
        return;
    }
    // "[*]" is Qt's place for the mark: "Book[*]" shows as "Book*" while the window is modified
    // and as "Book" otherwise.
    m_main->setWindowTitle(m_state.book.Settings.bookName.text() + QStringLiteral("[*]"));
    m_main->setWindowModified(modified());
}

bool AuthoringWindows::mayClose()
{
    if (!modified()) {
        return true;
    }
    switch (AskSaveChanges(m_main)) {
    case SaveChangesAnswer::Save:
        return saveBook(); // a failed save keeps the program open, the book unsaved
    case SaveChangesAnswer::Discard:
        return true;
    case SaveChangesAnswer::Cancel:
        break;
    }
    return false;
}

bool AuthoringWindows::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_main) {
        if (event->type() == QEvent::Close && !mayClose()) {
            // Both are needed: ignore() refuses the close, and returning true keeps the event from
            // the window's own handler, which could accept it again.
            event->ignore();
            return true;
        }
        // Back from another window (the test editor among them): the test
        // package may have changed there.
        if (event->type() == QEvent::WindowActivate && !m_main->isWindowModified()) {
            // Run only while the mark is off, to put it on if the tests have changed.
            updateTitle();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zorvo
