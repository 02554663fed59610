/*
 * Builds the test editor's window, a menu bar over one strip of three tool bars, and carries out
 * its commands on the shared test package. Opening, saving and importing go through file dialogs;
 * a hash of the package taken at the last load or save tells whether there are unsaved changes to
 * ask about. A palette button only records which kind of component was picked, and takePaletteKind
 * hands that choice over once. The question window follows this window as it moves, and closing
 * the editor hides the question window, inspector and organizer and releases them from its
 * ownership.
 */
#include "testeditor.h"

#include "packagepassword.h"
#include "questions/objectinspector.h"

#include "book/session.h"
#include "exchange/bankimport.h"
#include "exchange/testexchange.h"
#include "questions/organizer.h"
#include "quiz/testpackage.h"
#include "widgets/fonts.h"
#include "widgets/messageboxes.h"
#include "widgets/passworddialog.h"
#include "widgets/windowstacking.h"

#include <QAction>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zorvo {

namespace {

// The least width; the constructor widens the window when the tool bars ask for more.
constexpr int ClientWidth = 353;
// Shared by each tool bar, the panel that holds them and the window's own height, so these stay in
// step.
constexpr int StripHeight = 24;
// The height of 22 plus the bar's margins of 1 above and below gives 24, exactly StripHeight. A
// taller button would need a taller strip.
const QSize SpeedButtonSize(23, 22);

const QString TestFileFilter = QStringLiteral("Test files (*.qzm);;All files (*.*)");
const QString QuestionBankFilter
    = QStringLiteral("Question banks (*.xml *.gift *.txt);;Moodle XML (*.xml);;GIFT (*.gift *.txt);;"
                     "Aiken (*.txt);;All files (*.*)");

enum class EditorGlyph { Cut, Copy, Paste, Button, CheckBox, RadioButton, Edit, Label, Image };

// The tool bars' small pictures, drawn so that they need no theme.
QIcon glyphIcon(EditorGlyph glyph)
{
    // The same 16 by 16 as the icon size set on the buttons, so the pictures are not scaled.
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x30, 0x30, 0x30);
    const QColor blue(0x20, 0x50, 0xB0);
    p.setPen(QPen(ink, 1));
    switch (glyph) {
    case EditorGlyph::Cut:
        p.drawLine(QPointF(5, 1.5), QPointF(10.5, 10));
        p.drawLine(QPointF(11, 1.5), QPointF(5.5, 10));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(blue, 1.4));
        p.drawEllipse(QPointF(4.5, 12.5), 2.5, 2.5);
        p.drawEllipse(QPointF(11.5, 12.5), 2.5, 2.5);
        break;
    case EditorGlyph::Copy:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, 8, 10));
        p.drawRect(QRectF(6.5, 4.5, 8, 10));
        p.drawLine(QPointF(8.5, 7.5), QPointF(12.5, 7.5));
        p.drawLine(QPointF(8.5, 10.5), QPointF(12.5, 10.5));
        break;
    case EditorGlyph::Paste:
        p.setBrush(QColor(0xC0, 0x90, 0x50));
        p.drawRect(QRectF(2.5, 2.5, 10, 12));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 6.5, 8, 8));
        p.setBrush(QColor(0x90, 0x90, 0x90));
        p.drawRect(QRectF(5.5, 1.5, 4, 2.5));
        break;
    case EditorGlyph::Button:
        p.setBrush(QColor(0xE0, 0xE0, 0xE0));
        p.drawRoundedRect(QRectF(1.5, 4.5, 13, 8), 2, 2);
        p.setPen(QPen(ink, 1.5));
        p.drawLine(QPointF(5, 8.5), QPointF(11, 8.5));
        break;
    case EditorGlyph::CheckBox:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        p.setPen(QPen(blue, 2));
        p.drawPolyline(QPolygonF({ QPointF(4.5, 8), QPointF(7, 10.5), QPointF(11.5, 5) }));
        break;
    case EditorGlyph::RadioButton:
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
        p.setBrush(blue);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(8, 8), 2.5, 2.5);
        break;
    // The braces are required here and in the next two cases: each declares a local object, and a
    // jump to a later case label may not pass over its initialization.
    case EditorGlyph::Edit: {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(0.5, 3.5, 15, 9));
        QFont f = windowFont(9);
        p.setFont(f);
        p.drawText(QRectF(1, 3, 11, 10), Qt::AlignCenter, QStringLiteral("ab"));
        p.drawLine(QPointF(12.5, 5), QPointF(12.5, 11));
        break;
    }
    case EditorGlyph::Label: {
        QFont f = windowFont(14);
        f.setBold(true);
        p.setFont(f);
        p.setPen(blue);
        p.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("A"));
        break;
    }
    case EditorGlyph::Image: {
        p.setBrush(QColor(0xD8, 0xEC, 0xFF));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        // Y grows downwards, so the left peak at 7.5 stands higher than the right one at 9;
        // closing the path draws the base along 13.
        QPainterPath hills;
        hills.moveTo(2, 13);
        hills.lineTo(6, 7.5);
        hills.lineTo(9, 11);
        hills.lineTo(11, 9);
        hills.lineTo(14, 13);
        hills.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x40, 0x90, 0x40));
        p.drawPath(hills);
        p.setBrush(QColor(0xF0, 0xC0, 0x20));
        p.drawEllipse(QPointF(11, 5.5), 1.5, 1.5);
        break;
    }
    }
    return QIcon(picture);
}

// One button of the component palette. The name becomes the button's object name, by which
// speedButton finds it; the hint is UTF-16 because it is not Latin text.
struct PalettePlace {
    const char *name;
    EditorGlyph glyph;
    const char16_t *hint;
};
// Left to right, in the order of the kind numbers.
constexpr PalettePlace PalettePlaces[6] = {
    { "ButtonButton", EditorGlyph::Button, u"Кнопка" },
    { "CheckBoxButton", EditorGlyph::CheckBox, u"Чек бокс" },
    { "RadioButtonButton", EditorGlyph::RadioButton, u"Радио кнопка" },
    { "EditButton", EditorGlyph::Edit, u"Поле для ввода(RTF)" },
    { "LabelButton", EditorGlyph::Label, u"Надпись(RTF)" },
    { "ImageButton", EditorGlyph::Image, u"Рисунок" },
};

} // namespace

TestEditor::TestEditor(TestPackage &tests, Session &session, QuestionWindow &form, Organizer &organizer,
                       PackagePasswordDialog &packagePassword, PasswordDialog &passwordWindow, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_tests(tests)
    , m_session(session)
    , m_form(form)
    , m_organizer(organizer)
    , m_packagePassword(packagePassword)
    , m_passwordWindow(passwordWindow)
    , m_openDir(session.bookDir)
    , m_saveDir(session.bookDir)
    , m_importDir(session.bookDir)
{
    setObjectName(QStringLiteral("MainTestForm"));
    setWindowTitle(QStringLiteral("Quizmark"));
    setFont(windowFont());
    // The menu has to come first: setupToolBars looks up the three Toolbars items by name to
    // connect them to the bars.
    setupMenu();
    setupToolBars();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_servicePanel);
    layout->addStretch();
    // With a strip that asks for 340 the window is 353 wide, with one that asks for 380 it is 380.
    // The size is worked out once, so hiding a tool bar later leaves a gap and does not shrink the
    // window.
    setFixedSize(std::max(ClientWidth, m_servicePanel->sizeHint().width()),
                 m_menuBar->sizeHint().height() + StripHeight);
    move(102, 33);
}

TestEditor::~TestEditor() = default;

// The menu owns the new action. Its object name is the key that menuItem searches for, so renaming
// an item here also means changing the lookups.
QAction *TestEditor::addMenuItem(QMenu *menu, const char *name, const QString &text)
{
    QAction *item = menu->addAction(text);
    item->setObjectName(QString::fromLatin1(name));
    return item;
}

void TestEditor::setupMenu()
{
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("MainMenu1"));

    QMenu *file = m_menuBar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    connect(addMenuItem(file, "New1", QStringLiteral("&New")), &QAction::triggered, this, &TestEditor::newPackage);
    connect(addMenuItem(file, "Open1", QStringLiteral("&Open...")), &QAction::triggered, this,
            &TestEditor::openPackage);
    connect(addMenuItem(file, "Save1", QStringLiteral("&Save")), &QAction::triggered, this, &TestEditor::savePackage);
    connect(addMenuItem(file, "Import1", QStringLiteral("&Импорт…")), &QAction::triggered, this,
            &TestEditor::importQuestionBank);
    file->addSeparator();
    connect(addMenuItem(file, "Exit1", QStringLiteral("E&xit")), &QAction::triggered, this, &TestEditor::closeEditor);

    QMenu *edit = m_menuBar->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("Edit1"));
    const std::pair<const char *, const char *> idle[]
        = { { "Cut1", "Cut" }, { "Copy1", "Copy" }, { "Paste1", "Paste" }, { "Delete1", "Delete" } };
    for (const auto &[name, text] : idle) {
        // Components are not cut, copied or pasted: the items show, greyed.
        addMenuItem(edit, name, QString::fromLatin1(text))->setEnabled(false);
    }
    m_freeze = addMenuItem(edit, "Freese1", QStringLiteral("Freeze"));
    m_freeze->setCheckable(true);
    // The action flips its check mark before it emits triggered, so toggleFreeze reads the new
    // state.
    connect(m_freeze, &QAction::triggered, this, &TestEditor::toggleFreeze);

    QMenu *view = m_menuBar->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("View1"));
    connect(addMenuItem(view, "TestOrganizer1", QStringLiteral("Test Organizer")), &QAction::triggered, this,
            &TestEditor::showOrganizer);
    connect(addMenuItem(view, "ObjectInspector1", QStringLiteral("Object Inspector")), &QAction::triggered, this,
            &TestEditor::showInspector);
    QMenu *toolbars = view->addMenu(QStringLiteral("Toolbars"));
    toolbars->setObjectName(QStringLiteral("Toolbars1"));
    for (const char *name : { "Standart1", "Editing1", "ComponentPalete1" }) {
        QString text = QString::fromLatin1(name);
        // Drops the final digit of the object name to get the visible text: "Editing1" becomes
        // "Editing".
        text.chop(1);
        if (text == QLatin1String("ComponentPalete")) {
            text = QStringLiteral("Component Palete");
        }
        QAction *item = addMenuItem(toolbars, name, text);
        item->setCheckable(true);
        // Checked from the start, since the tool bars start out shown. The items are connected in
        // setupToolBars, once there are bars to toggle.
        item->setChecked(true);
    }

    QMenu *security = m_menuBar->addMenu(QStringLiteral("Security"));
    security->setObjectName(QStringLiteral("Security1"));
    connect(addMenuItem(security, "SetPassword1", QStringLiteral("Set Password")), &QAction::triggered, this,
            &TestEditor::setPackagePassword);

    QMenu *help = m_menuBar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    connect(addMenuItem(help, "Contents1", QStringLiteral("&Contents")), &QAction::triggered, this,
            &TestEditor::showContents);
    connect(addMenuItem(help, "About1", QStringLiteral("&About...")), &QAction::triggered, this,
            &TestEditor::showAbout);
}

// Adds a flat button of fixed size to the bar and returns it for the caller to connect. The button
// has the bar as parent, so it is deleted with it.
QToolButton *TestEditor::addSpeedButton(QToolBar *bar, const char *name, const QIcon &glyph, const QString &hint)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(glyph);
    button->setIconSize(QSize(16, 16));
    button->setFixedSize(SpeedButtonSize);
    button->setAutoRaise(true); // flat
    button->setToolTip(hint);
    // A button without a hint still gets a name for screen readers, for example "CutButton".
    button->setAccessibleName(hint.isEmpty() ? QString::fromLatin1(name) : hint);
    // Reached with the Tab key, but a mouse click does not take the focus away from where it was.
    button->setFocusPolicy(Qt::TabFocus);
    bar->addWidget(button);
    return button;
}

void TestEditor::setupToolBars()
{
    m_servicePanel = new QWidget(this);
    m_servicePanel->setObjectName(QStringLiteral("ServicePanel"));
    const auto toolBar = [this](const char *name, const QString &title) {
        auto *bar = new QToolBar(title, m_servicePanel);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->setIconSize(QSize(16, 16));
        bar->setFixedHeight(StripHeight);
        bar->setContentsMargins(0, 0, 0, 0);
        bar->layout()->setSpacing(0);
        // Together with the button height these margins fill the fixed height of the strip
        // exactly.
        bar->layout()->setContentsMargins(1, 1, 1, 1);
        return bar;
    };

    m_standard = toolBar("NOSPanel", QStringLiteral("Standart"));
    QStyle *s = style();
    connect(addSpeedButton(m_standard, "NewButton", s->standardIcon(QStyle::SP_FileIcon), QStringLiteral("New")),
            &QToolButton::clicked, this, &TestEditor::newPackage);
    connect(addSpeedButton(m_standard, "OpenButton", s->standardIcon(QStyle::SP_DirOpenIcon), QStringLiteral("Open")),
            &QToolButton::clicked, this, &TestEditor::openPackage);
    connect(
        addSpeedButton(m_standard, "SaveButton", s->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Save")),
        &QToolButton::clicked, this, &TestEditor::savePackage);
    auto *bevel = new QFrame(m_standard);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameStyle(QFrame::VLine | QFrame::Raised);
    bevel->setFixedSize(4, SpeedButtonSize.height());
    m_standard->addWidget(bevel);

    m_editing = toolBar("CCPPanel", QStringLiteral("Editing"));
    // No editing function: they count towards the hidden picture.
    const struct {
        const char *name;
        EditorGlyph glyph;
        int count;
    } hidden[] = { { "CutButton", EditorGlyph::Cut, 0 },
                   { "CopyButton", EditorGlyph::Copy, 2 },
                   { "SpeedButton6", EditorGlyph::Paste, 3 } };
    for (const auto &h : hidden) {
        // The count is copied into the lambda, because the local array is gone by the time a
        // button is clicked. Cut sends 0, Copy 2 and Paste 3.
        connect(addSpeedButton(m_editing, h.name, glyphIcon(h.glyph), QString()), &QToolButton::clicked, this,
                [this, n = h.count] { emit hiddenPictureClick(n); });
    }

    m_palette = toolBar("ComponentPanel", QStringLiteral("Component Palete"));
    // The index serves as place in PalettePlaces, as component kind and as index into
    // m_paletteButtons, so the three have to keep the same order.
    for (int k = 0; k < 6; ++k) {
        const PalettePlace &place = PalettePlaces[k];
        QToolButton *b = addSpeedButton(m_palette, place.name, glyphIcon(place.glyph), QString::fromUtf16(place.hint));
        // Not put into an exclusive button group, since such a group would not let the user
        // release the last pressed button.
        b->setCheckable(true);
        connect(b, &QToolButton::clicked, this, [this, k] { paletteButtonClick(ComponentKind(k)); });
        m_paletteButtons[std::size_t(k)] = b;
    }

    auto *strip = new QHBoxLayout(m_servicePanel);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    strip->addWidget(m_standard);
    strip->addWidget(m_editing);
    strip->addWidget(m_palette);
    strip->addStretch();
    m_servicePanel->setFixedHeight(StripHeight);

    const std::pair<QToolBar *, const char *> toggles[]
        = { { m_standard, "Standart1" }, { m_editing, "Editing1" }, { m_palette, "ComponentPalete1" } };
    for (const auto &[bar, name] : toggles) {
        // The names must match those given in setupMenu; menuItem returns null for an unknown one,
        // and the connection would then not be made.
        QAction *item = menuItem(QString::fromLatin1(name));
        // The bar is captured as bar = bar because a structured binding cannot be captured by its
        // plain name in C++17.
        connect(item, &QAction::triggered, this, [this, bar = bar, item] { toggleToolBar(bar, item); });
    }
}

// Returns one dialog for opening and another for saving, each kept after its first use. The
// variable d is a reference to the matching member, so assigning to it is what stores the new
// dialog.
QFileDialog *TestEditor::fileDialog(QFileDialog::AcceptMode mode)
{
    // Made when first needed: a file dialog reads the toolkit's settings,
    // which start-up has no need of.
    QFileDialog *&d = mode == QFileDialog::AcceptOpen ? m_openDialog : m_saveDialog;
    if (!d) {
        d = new QFileDialog(this);
        d->setObjectName(mode == QFileDialog::AcceptOpen ? QStringLiteral("OpenDialog1")
                                                         : QStringLiteral("SaveDialog1"));
        d->setOption(QFileDialog::DontUseNativeDialog);
        d->setAcceptMode(mode);
        d->setNameFilter(TestFileFilter);
        if (mode == QFileDialog::AcceptOpen) {
            d->setFileMode(QFileDialog::ExistingFile);
        } else {
            d->setFileMode(QFileDialog::AnyFile);
            // A name typed without a suffix gets this one: "exam" is returned as "exam.qzm".
            d->setDefaultSuffix(QStringLiteral("qzm"));
        }
    }
    return d;
}

// Kept apart from the dialog for opening packages, so that its filter, title and last directory do
// not mix with that one's.
QFileDialog *TestEditor::importDialog()
{
    if (!m_importDialog) {
        m_importDialog = new QFileDialog(this);
        m_importDialog->setObjectName(QStringLiteral("ImportDialog"));
        m_importDialog->setOption(QFileDialog::DontUseNativeDialog);
        m_importDialog->setAcceptMode(QFileDialog::AcceptOpen);
        m_importDialog->setFileMode(QFileDialog::ExistingFile);
        m_importDialog->setNameFilter(QuestionBankFilter);
        m_importDialog->setWindowTitle(QStringLiteral("Импорт тестов"));
    }
    return m_importDialog;
}

// Searches all levels below the panel, as the buttons are children of the tool bars. Null when no
// button has the name.
QToolButton *TestEditor::speedButton(const QString &name) const
{
    return m_servicePanel->findChild<QToolButton *>(name);
}

// Null for a kind outside 0 to 5, which paletteButtonClick relies on to ignore such a kind.
QToolButton *TestEditor::paletteButton(ComponentKind kind) const
{
    const int k = int(kind);
    return k >= 0 && k < 6 ? m_paletteButtons[std::size_t(k)] : nullptr;
}

QAction *TestEditor::menuItem(const QString &name) const
{
    return m_menuBar->findChild<QAction *>(name);
}

void TestEditor::showModal(QWidget *opener)
{
    if (!isVisible()) {
        // Qt applies a change of modality only when a window is next shown, so it is set while the
        // window is still hidden.
        setWindowModality(Qt::ApplicationModal);
    }
    // Taken at the first opening only. Later openings keep the old fingerprint, so edits left
    // unsaved when the editor was closed still count as changes.
    if (!m_savedFingerprint) {
        packageSaved(); // as it came with the book; only the editor changes it
    }
    WindowStacking::setOwner(this, opener);
    WindowStacking::present(this);
}

// Hashes the bytes the package would be written as, so an edit that is taken back exactly no
// longer counts as a change. Each call writes out the whole package in memory.
QByteArray TestEditor::packageFingerprint() const
{
    return QCryptographicHash::hash(writeTestPackage(m_tests), QCryptographicHash::Sha256);
}

// False as long as no fingerprint was taken, since there is nothing yet to compare with.
bool TestEditor::packageChanged() const
{
    return m_savedFingerprint && packageFingerprint() != *m_savedFingerprint;
}

void TestEditor::packageSaved()
{
    m_savedFingerprint = packageFingerprint();
}

// Brings up the question window docked to the editor; the package's tests and questions are not
// touched here.
void TestEditor::newPackage()
{
    // Resizable while questions are designed, fixed while a test is taken.
    if (m_session.editingTests) {
        // Lifts the limits that setFixedSize leaves behind, which holds both the minimum and the
        // maximum at one size.
        m_form.setMinimumSize(0, 0);
        m_form.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        m_form.setFixedSize(m_form.size());
    }
    // Placed before it shows, so the window manager puts its frame there.
    m_form.dockToEditor();
    WindowStacking::setOwner(&m_form, this);
    WindowStacking::present(&m_form);
    // Docked a second time because Qt learns the size of a window's frame only after the window is
    // shown.
    m_form.dockToEditor();
}

// True when the package may be replaced. Choosing Save counts only if the save went through: a
// cancelled file dialog or a failed write gives false, and openPackage then stops.
bool TestEditor::confirmPackageDiscard()
{
    if (!packageChanged()) {
        return true;
    }
    switch (askSaveChanges(this)) {
    case SaveChangesAnswer::Save:
        return savePackage();
    case SaveChangesAnswer::Discard:
        return true;
    case SaveChangesAnswer::Cancel:
        break;
    }
    return false;
}

void TestEditor::openPackage()
{
    if (!confirmPackageDiscard()) {
        return;
    }
    QFileDialog *dialog = fileDialog(QFileDialog::AcceptOpen);
    dialog->setDirectory(m_openDir);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
        return;
    }
    const QString path = dialog->selectedFiles().constFirst();
    // The old package is cleared only after a file was chosen, so cancelling the dialog leaves it
    // whole.
    resetTestPackage(m_tests);
    QString error;
    const PackageReadResult result
        = loadTestPackage(m_tests, path, packageReadOptionsFor(m_session, m_passwordWindow), &error);
    m_openDir = QFileInfo(path).absolutePath();
    // Rebuilt after a failed read too, because the tests the tree showed before are gone either
    // way.
    m_organizer.rebuildTree();
    packageSaved(); // what was read, or nothing: either is what lies on disk for this editor
    if (result == PackageReadResult::Failed) {
        showErrorBox(error, this);
    }
}

// True only once the file is written; confirmPackageDiscard depends on this answer.
bool TestEditor::savePackage()
{
    QFileDialog *dialog = fileDialog(QFileDialog::AcceptSave);
    dialog->setDirectory(m_saveDir);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
        return false;
    }
    const QString path = dialog->selectedFiles().constFirst();
    // Remembered before the write, so after a failure the next dialog opens in the same directory.
    m_saveDir = QFileInfo(path).absolutePath();
    QString error;
    if (!saveTestPackage(m_tests, path, &error)) {
        showErrorBox(error, this);
        return false;
    }
    // Reached only after a successful write. A failed one keeps the old fingerprint, and the
    // package still counts as changed.
    packageSaved();
    return true;
}

// Adds to the package and replaces nothing, so there is no question about unsaved changes
// beforehand.
void TestEditor::importQuestionBank()
{
    QFileDialog *dialog = importDialog();
    dialog->setDirectory(m_importDir);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
        return;
    }
    const QString path = dialog->selectedFiles().constFirst();
    m_importDir = QFileInfo(path).absolutePath();
    const QString name = QFileInfo(path).fileName();
    QuestionBank bank;
    ImportReport report;
    // The file is read into a local bank first. An error ends the import before the package is
    // touched, which is what the message promises.
    if (const std::optional<ExchangeError> error = readQuestionBankFile(path, bank, report)) {
        showErrorBox(QStringLiteral("%1: %2\n\nНичего не добавлено.").arg(name, error->text()), this);
        return;
    }
    // No new fingerprint is taken afterwards, so the imported tests count as unsaved changes.
    const ImportSummary summary = appendQuestionBank(m_tests, bank, report);
    m_organizer.rebuildTree();
    QString text = QStringLiteral("%1: добавлено тестов: %2, вопросов: %3.")
                       .arg(name, QString::number(summary.tests), QString::number(summary.questions));
    if (!report.isEmpty()) {
        text += QStringLiteral("\nЗамечаний: %1 (подробности ниже).").arg(report.lines().size());
    }
    showInformationBox(text, report.text(), this);
}

void TestEditor::closeEditor()
{
    // Goes through closeEvent, so the menu item asks about unstored components just as the
    // window's close button does.
    close();
}

void TestEditor::toggleFreeze()
{
    m_form.setFrozen(m_freeze->isChecked());
}

void TestEditor::showOrganizer()
{
    WindowStacking::setOwner(&m_organizer, this);
    WindowStacking::present(&m_organizer);
}

void TestEditor::showInspector()
{
    WindowStacking::setOwner(&m_form.objectInspector(), this);
    WindowStacking::present(&m_form.objectInspector());
}

void TestEditor::setPackagePassword()
{
    WindowStacking::setOwner(&m_packagePassword, this);
    // The dialog's result is not used here; this method only gives it an owner and runs it.
    m_packagePassword.exec();
}

void TestEditor::showContents()
{
    showInformationBox(QStringLiteral("Помощь находится на стадии разработки"), this);
}

void TestEditor::showAbout()
{
    showAboutBox(this);
}

// Runs after the button has flipped its own state. With button 1 down, a click on button 3 lifts 1
// and records 3; a second click on 3 lifts it and records -1, meaning no kind.
void TestEditor::paletteButtonClick(ComponentKind kind)
{
    QToolButton *pressed = paletteButton(kind);
    if (!pressed) {
        return;
    }
    // At most one button is down, and all may be up.
    if (pressed->isChecked()) {
        for (QToolButton *b : m_paletteButtons) {
            if (b != pressed) {
                // setChecked does not emit clicked, so lifting the other buttons does not lead
                // back into this method.
                b->setChecked(false);
            }
        }
        m_paletteKind = int(kind);
    } else {
        m_paletteKind = -1;
    }
}

void TestEditor::toggleToolBar(QToolBar *bar, QAction *item)
{
    bar->setVisible(!bar->isVisible());
    // The check mark is read back from the bar, so the two agree whatever the item's own click did
    // to it. Setting it does not emit triggered, so there is no loop.
    item->setChecked(bar->isVisible());
}

// Hands the picked kind over once: the button comes up and the choice is cleared, so the next call
// returns nothing until a palette button is pressed again.
std::optional<ComponentKind> TestEditor::takePaletteKind()
{
    if (m_paletteKind < 0) {
        return std::nullopt;
    }
    const auto kind = ComponentKind(m_paletteKind);
    // The button cannot be null here, since paletteButtonClick records a kind only after finding
    // its button.
    paletteButton(kind)->setChecked(false);
    m_paletteKind = -1;
    return kind;
}

// The point just below the editor's lower left corner, frame included; nothing while the editor is
// hidden.
std::optional<QPoint> TestEditor::dockPosition() const
{
    if (!isVisible()) {
        return std::nullopt;
    }
    const QRect frame = frameGeometry();
    // Top plus height is the first row below the frame: top 33 and height 80 give 113.
    // QRect::bottom() would give 112, the frame's own last row.
    return QPoint(frame.left(), frame.top() + frame.height());
}

// Keeps the question window attached while the editor is moved or resized. A hidden one is
// skipped, as newPackage docks it before showing it.
void TestEditor::dockQuestionWindow()
{
    if (m_form.isVisible()) {
        m_form.dockToEditor();
    }
}

void TestEditor::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    dockQuestionWindow();
}

void TestEditor::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    dockQuestionWindow();
}

void TestEditor::closeEvent(QCloseEvent *event)
{
    // Components placed on the question and not yet stored into it are the
    // author's work: asked about as when another question is chosen.
    if (!m_organizer.mayLeaveQuestion()) {
        // An ignored close event keeps the editor open, and as nothing was hidden yet, the other
        // windows stay as they are.
        event->ignore();
        return;
    }
    ObjectInspector &inspector = m_form.objectInspector();
    m_form.hide();
    inspector.hide();
    m_organizer.close();
    // The list's type is spelled out because the three pointers have different classes, from which
    // no common element type can be deduced.
    for (QWidget *w : std::initializer_list<QWidget *> { &m_form, &inspector, &m_organizer }) {
        if (w->isVisible()) {
            w->close();
        }
        // Taking tests, they are no longer the editor's.
        WindowStacking::setOwner(w, nullptr);
    }
    event->accept();
}

} // namespace zorvo
