#pragma once

#include "questions/questionwindow.h"

#include <QByteArray>
#include <QFileDialog>
#include <QWidget>

#include <array>
#include <optional>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QToolButton;

namespace zorvo {

struct Session;
struct TestPackage;
class PasswordDialog;
class PackagePasswordDialog;
class Organizer;

// "Quizmark", the test editor: a strip of tool bars with the file commands,
// the component palette and the "Freeze" switch, under a menu. It opens,
// without modality, the question window on which questions are designed,
// the organizer in which tests and questions are chosen and the object
// inspector; it places the palette's component where the author clicks on
// the question window, and keeps that window docked under itself.
class TestEditor : public QWidget, public QuestionWindowHost {
    Q_OBJECT

public:
    // It edits the package and opens and saves it as a file; the password
    // window asks for a package's password on opening.
    TestEditor(TestPackage &tests, Session &session, QuestionWindow &form, Organizer &organizer,
               PackagePasswordDialog &packagePassword, PasswordDialog &passwordWindow, QWidget *parent = nullptr);
    ~TestEditor() override;

    // Shown modal to the book's windows, above the window it was opened
    // from: only the editor's own windows stay usable while it is open.
    void showModal(QWidget *opener = nullptr);

    // The kind (0-5) of the palette button that is down, -1 when none is.
    int paletteKind() const { return m_paletteKind; }
    // The package differs from what was last opened or saved: a package
    // file, or the book file it came with.
    bool packageChanged() const;
    // The package as it is now is on disk.
    void packageSaved();

    // The commands, as their menu items and buttons run them.
    void newPackage();
    void openPackage();
    // Returns whether the package was saved.
    bool savePackage();
    // "Импорт…": the tests of a Moodle XML, GIFT or Aiken question bank
    // appended to the package, with what did not come over as it stood.
    void importQuestionBank();
    void closeEditor();
    void toggleFreeze();
    void showOrganizer();
    void showInspector();
    void setPackagePassword();
    void showContents();
    void showAbout();
    void paletteButtonClick(ComponentKind kind);

    QMenuBar *menuBar() const { return m_menuBar; }
    QWidget *servicePanel() const { return m_servicePanel; }
    QToolBar *standardToolBar() const { return m_standard; }
    QToolBar *editingToolBar() const { return m_editing; }
    QToolBar *paletteToolBar() const { return m_palette; }
    // NewButton, OpenButton, SaveButton, CutButton, CopyButton,
    // SpeedButton6 and the six palette buttons, by their names.
    QToolButton *speedButton(const QString &name) const;
    QToolButton *paletteButton(ComponentKind kind) const;
    // The menu items by their names: New1, Open1, Save1, Import1, Exit1, Freese1,
    // TestOrganizer1, ObjectInspector1, Standart1, Editing1,
    // ComponentPalete1, SetPassword1, Contents1, About1.
    QAction *menuItem(const QString &name) const;
    QFileDialog *openDialog() { return fileDialog(QFileDialog::AcceptOpen); }
    QFileDialog *saveDialog() { return fileDialog(QFileDialog::AcceptSave); }
    QFileDialog *importDialog();

    // What the question window asks of the editor.
    std::optional<ComponentKind> takePaletteKind() override;
    std::optional<QPoint> dockPosition() const override;

signals:
    // A press of CutButton (0), CopyButton (2) or SpeedButton6 (3), which
    // count towards the hidden picture.
    void hiddenPictureClick(int n);

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setupMenu();
    void setupToolBars();
    QFileDialog *fileDialog(QFileDialog::AcceptMode mode);
    QToolButton *addSpeedButton(QToolBar *bar, const char *name, const QIcon &glyph, const QString &hint);
    QAction *addMenuItem(QMenu *menu, const char *name, const QString &text);
    void toggleToolBar(QToolBar *bar, QAction *item);
    // Asks whether a changed package is to be saved first; false when the
    // author cancels, or the save did not happen.
    bool confirmPackageDiscard();
    QByteArray packageFingerprint() const;
    void dockQuestionWindow();

    TestPackage &m_tests;
    Session &m_session;
    QuestionWindow &m_form;
    Organizer &m_organizer;
    PackagePasswordDialog &m_packagePassword;
    PasswordDialog &m_passwordWindow;
    int m_paletteKind = -1;
    std::optional<QByteArray> m_savedFingerprint; // taken when the editor first shows
    QString m_openDir;
    QString m_saveDir;
    QString m_importDir;

    QMenuBar *m_menuBar = nullptr;
    QWidget *m_servicePanel = nullptr;
    QToolBar *m_standard = nullptr;
    QToolBar *m_editing = nullptr;
    QToolBar *m_palette = nullptr;
    std::array<QToolButton *, 6> m_paletteButtons {};
    QAction *m_freeze = nullptr;
    QFileDialog *m_openDialog = nullptr;
    QFileDialog *m_saveDialog = nullptr;
    QFileDialog *m_importDialog = nullptr;
};

} // namespace zorvo
