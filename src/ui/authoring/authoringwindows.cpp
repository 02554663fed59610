/*
 * Builds the authoring windows once, wires them together and keeps the main window's title in step
 * with unsaved work. Menu commands come in through run, which picks the method that opens a window
 * or saves. Edits come back as signals: setupSignals passes them on and, for book changes, reports
 * them to m_changes through bookChanged. Test-package edits are found by modified, which hands the
 * package to m_changes. saveBook resets that state after a successful write, and the event filter
 * on the main window uses it to decide whether a close may go ahead.
 */
#include "authoringwindows.h"

#include "book/bookfile.h"
#include "book/session.h"
#include "helpeditor.h"
#include "itemdialog.h"
#include "manualimportcommand.h"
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
    // The windows get references into state, so state has to outlive them. The item dialog comes
    // first because the book picture store is handed a pointer to it.
    m_itemDialog = new ItemDialog(state.book, state.tests, state.session, std::move(treeImages), mainWindow);
    m_tuning = new TuningDialog(state.book.settings, mainWindow);
    m_security = new SecurityDialog(state.book.settings, mainWindow);
    m_helpEditor = new HelpEditor(state.book, mainWindow);
    m_bookPictures = new BookPictureStoreWindow(state.book, state.session.bookDir, mainWindow);
    m_bookPictures->setItemDialog(m_itemDialog);
    m_testPictures = new TestPictureStoreWindow(state.tests, state.session.bookDir, mainWindow);
    m_manualImport = new ManualImportCommand(state, mainWindow, this);
    m_itemDialog->setPictureChooser(
        [this](int current, const QString &mode) { return m_bookPictures->openBookPictureStore(current, mode); });
    setupSignals();

    // The book as it was read, or the empty book an author starts from.
    m_changes.saved(state.tests);
    if (m_main) {
        m_main->installEventFilter(this);
    }
    updateTitle();
}

// If the main window went first, the guarded pointers are null and the deletes do nothing.
// Otherwise the windows are deleted here, because their parent is the main window, which may live
// on.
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

ItemDialog &AuthoringWindows::itemDialog() const
{
    return *m_itemDialog;
}

TuningDialog &AuthoringWindows::tuning() const
{
    return *m_tuning;
}

SecurityDialog &AuthoringWindows::security() const
{
    return *m_security;
}

HelpEditor &AuthoringWindows::helpEditor() const
{
    return *m_helpEditor;
}

BookPictureStoreWindow &AuthoringWindows::bookPictures() const
{
    return *m_bookPictures;
}

TestPictureStoreWindow &AuthoringWindows::testPictures() const
{
    return *m_testPictures;
}

ManualImportCommand &AuthoringWindows::manualImport() const
{
    return *m_manualImport;
}

int AuthoringWindows::chooseLookPicture(int current, const QString &mode)
{
    // With nothing chosen the store's opening index is returned instead of current, which may be
    // out of date if pictures were deleted while the store was open.
    const std::optional<int> chosen = m_bookPictures->openBookPictureStore(current, mode);
    return chosen ? *chosen : m_bookPictures->openingIndex();
}

void AuthoringWindows::chooseTestPicture(CaptionField &field, int current)
{
    const int chosen = m_testPictures->openTestPictureStore(current);
    field.setText(QString::number(chosen));
    updateTitle(); // the component's picture is the package's
}

void AuthoringWindows::setupSignals()
{
    connect(m_itemDialog, &ItemDialog::itemAccepted, this, [this](const TreeItem &staging, int tag, int mode) {
        emit itemAccepted(staging, tag, mode);
        bookChanged();
    });
    connect(m_itemDialog, &ItemDialog::recordChanged, this, [this](int tag) {
        emit recordChanged(tag);
        bookChanged();
    });
    connect(m_tuning, &TuningDialog::settingsChanged, this, [this] {
        bookChanged();
        emit settingsChanged();
    });
    connect(m_security, &SecurityDialog::passwordChanged, this, &AuthoringWindows::bookChanged);
    connect(m_helpEditor, &HelpEditor::helpChanged, this, &AuthoringWindows::bookChanged);
    // The preview is redrawn first, since the pictures may have changed under the index it shows.
    connect(m_bookPictures, &PictureStoreWindow::picturesChanged, this, [this] {
        m_itemDialog->refreshPreview();
        bookChanged();
        emit picturesChanged();
    });
    // No bookChanged here: these pictures belong to the test package, which updateTitle has
    // checked through modified.
    connect(m_testPictures, &PictureStoreWindow::picturesChanged, this, &AuthoringWindows::updateTitle);
    connect(m_manualImport, &ManualImportCommand::treeImported, this, [this](int item) {
        if (item == 0) {
            m_itemDialog->hide(); // its record went with the tree it was open on
        }
        emit manualImported(item);
        bookChanged();
    });
    connect(m_manualImport, &ManualImportCommand::bookRenamed, this, [this] {
        bookChanged();
        emit settingsChanged();
    });
}

// True means that the name was recognised, not that something opened: "N6" with tag -1 returns
// true though editItem does nothing.
bool AuthoringWindows::run(const QString &item, int tag)
{
    if (item == QLatin1String("N4")) {
        saveFromMenu();
    } else if (item == QLatin1String("N5")) {
        editStartPage();
    } else if (item == QLatin1String("N6")) {
        editItem(tag);
    } else if (item == QLatin1String("N7")) {
        editHelpText();
    } else if (item == QLatin1String("N9")) {
        openTuning();
    } else if (item == QLatin1String("N17")) {
        openSecurity();
    } else if (item == QLatin1String("ImportItem")) {
        importManual(tag);
    } else {
        return false;
    }
    return true;
}

void AuthoringWindows::saveFromMenu()
{
    saveBook();
}

void AuthoringWindows::editStartPage()
{
    if (!m_state.book.tree.isEmpty()) {
        m_itemDialog->showFor(0, EditItemMode);
    }
}

void AuthoringWindows::editItem(int t)
{
    // A tree of one record holds just the root, which editStartPage handles, so at least two are
    // needed. Other bad indexes are turned away by showFor.
    if (m_state.book.tree.size() >= 2 && t != -1) {
        m_itemDialog->showFor(t, EditItemMode);
    }
}

void AuthoringWindows::editHelpText()
{
    if (!m_state.book.tree.isEmpty()) {
        WindowStacking::present(m_helpEditor.data());
    }
}

void AuthoringWindows::importManual(int t)
{
    m_manualImport->run(t);
}

void AuthoringWindows::openTuning()
{
    m_tuning->exec();
}

void AuthoringWindows::openSecurity()
{
    m_security->exec();
}

bool AuthoringWindows::saveBook()
{
    const QString path = m_state.session.bookFilePath();
    QString error;
    // The qualification is needed: inside the class the plain name would find this method, not the
    // free function that writes the file. A failure returns before m_changes is touched, so the
    // unsaved mark stays.
    if (!zorvo::saveBook(m_state.book, m_state.tests, path, &error)) {
        showErrorBox(QDir::toNativeSeparators(path) + QStringLiteral(": ") + error, m_main);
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
    // Qt shows an asterisk in place of [*] while the window is marked as modified, and nothing
    // there otherwise.
    m_main->setWindowTitle(m_state.book.settings.bookName.text() + QStringLiteral("[*]"));
    m_main->setWindowModified(modified());
}

// True lets the close go on: nothing unsaved, a successful save, or Discard. Cancel falls out of
// the switch to false.
bool AuthoringWindows::mayClose()
{
    if (!modified()) {
        return true;
    }
    switch (askSaveChanges(m_main)) {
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
            // Ignoring the event refuses the close, and returning true keeps it from the main
            // window, whose own handler could accept it again.
            event->ignore();
            return true;
        }
        // Back from another window (the test editor among them): the test
        // package may have changed there.
        if (event->type() == QEvent::WindowActivate && !m_main->isWindowModified()) {
            updateTitle();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zorvo
