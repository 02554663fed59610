#pragma once

#include "book/bookrecords.h"
#include "book/unsavedchanges.h"
#include "questions/objectinspector.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace zorvo {

struct AppState;
class ItemDialog;
class ManualImportCommand;
class HelpEditor;
class BookPictureStoreWindow;
class SecurityDialog;
class TestPictureStoreWindow;
class TuningDialog;

// The authoring windows of a book and the tree menu's commands that open
// them or save the book: "Сохранить", "Редактировать стартовую страницу",
// "Редактировать пункт", "Редактировать помощь", "Тонкая настройка" and
// "Безопасность", and "Импорт…" of a manual. It keeps count of what the author changed since the book
// was read or saved: the main window's title carries the mark, and closing
// the main window with changes unsaved asks whether to save them.
class AuthoringWindows : public QObject, public InspectorChoosers {
    Q_OBJECT

public:
    // The windows belong to the main window, which shows the book. The tree's
    // default state pictures are shown by the item dialog.
    AuthoringWindows(AppState &state, QWidget *mainWindow, QList<QImage> treeImages, QObject *parent = nullptr);
    ~AuthoringWindows() override;

    // Runs a command of the tree menu by its item's name, for the record
    // with index tag (-1 for none); false for a command that is not one of these.
    bool run(const QString &item, int tag);

    void saveFromMenu();
    void editStartPage();
    void editItem(int t);
    void editHelpText();
    void openTuning();
    void openSecurity();
    // "Импорт…": a manual chosen in a file dialog, for the record with index tag.
    void importManual(int t);

    // Writes the book file; on failure an "Error" box says why, the file on
    // disk stays as it was and the book stays unsaved in memory.
    bool saveBook();

    // Something the author did changed the book.
    void bookChanged();
    bool modified() const;
    // Puts the mark on the main window's title (or takes it off).
    void updateTitle();

    ItemDialog &itemDialog() const;
    TuningDialog &tuning() const;
    SecurityDialog &security() const;
    HelpEditor &helpEditor() const;
    BookPictureStoreWindow &bookPictures() const;
    TestPictureStoreWindow &testPictures() const;
    ManualImportCommand &manualImport() const;
    // The book picture store as the look configuration's chooser: the picture
    // chosen, or the element's picture as it then stands.
    int chooseLookPicture(int current, const QString &mode);
    // The test picture store as the inspector's chooser of a picture: the
    // picture chosen, or after "Cancel" the one it was opened on, goes into
    // the field (whose change handler takes it to the component).
    void chooseTestPicture(CaptionField &field, int current) override;

signals:
    // "Ok" in the item dialog: Add(staging, tag, mode) on the tree.
    void itemAccepted(const TreeItem &staging, int tag, int mode);
    // A field of record tag changed from the item dialog; its row follows.
    void recordChanged(int tag);
    // Pictures were added to or deleted from a store; the references to
    // later book pictures were renumbered.
    void picturesChanged();
    // The settings changed: the title, the layout and the navigation face follow.
    void settingsChanged();
    // The book file was written, its test package with it.
    void bookSaved();
    // A manual's records replaced the tree (item 0) or joined it as item:
    // the rows are made anew and the item is selected.
    void manualImported(int item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupSignals();
    // Asks "Сохранить изменения?"; false when the window must stay open.
    bool mayClose();

    AppState &m_state;
    QPointer<QWidget> m_main;
    UnsavedChanges m_changes;
    // Children of the main window; whichever goes first takes them along.
    QPointer<ItemDialog> m_itemDialog;
    QPointer<TuningDialog> m_tuning;
    QPointer<SecurityDialog> m_security;
    QPointer<HelpEditor> m_helpEditor;
    QPointer<BookPictureStoreWindow> m_bookPictures;
    QPointer<TestPictureStoreWindow> m_testPictures;
    ManualImportCommand *m_manualImport = nullptr; // a child of this
};

} // namespace zorvo
