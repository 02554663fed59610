/*
 * Edits the properties of one tree record, or sets up those of a new one, on a staged copy.
 * showFor sets the record and mode, and prepare copies the record into m_staging and fills the
 * controls. Pickers change the working members beside the controls: fonts, stored colours and one
 * picture for each state. confirm gathers these into m_staging and sends it with itemAccepted, so
 * the receiver makes the change. One path is shorter: in edit mode choosePicture writes a chosen
 * picture straight into the record and sends recordChanged.
 */
#include "itemdialog.h"

#include "book/book.h"
#include "book/pagefield.h"
#include "book/session.h"
#include "buttonedit.h"
#include "fontdialog.h"
#include "memotext.h"
#include "pictureview.h"
#include "quiz/componentrecord.h"
#include "quiz/testrecords.h"
#include "records/colour.h"
#include "widgets/fonts.h"
#include "widgets/windowstacking.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

namespace zorvo {

namespace {

const QString PunktaddMode = QStringLiteral("punktadd");

// Used by prepare in place of a stored selected colour of 0, which it takes as not set.
constexpr std::int32_t DefaultSelectedColor = 0xF7F7F7; // 16250871
constexpr std::int32_t HoverFontColor = 0x800080; // purple
// Used when a record's cursor code is 0, and looked up in CursorCodes like a stored one.
constexpr std::int16_t HandPointCursor = -21;

// The dialog's own font as a stored font: "MS Sans Serif", 11 pixels, the
// default charset, the window-text colour, no style.
FontRecord dialogFontRecord()
{
    FontRecord font {};
    font.charset = 1;
    font.color = StoredColour::WindowText;
    font.name.setText(windowFontFamily());
    // The minus sign marks a height in pixels rather than points, so 11 pixels are stored as -11.
    font.size = -WindowFontPixels;
    return font;
}

QGroupBox *groupBox(const char *name, const QString &title, const QRect &geometry, QWidget *parent)
{
    // Child controls are placed relative to the box, so one at 8, 16 in a box at 8, 16 sits at 16,
    // 32 in the dialog.
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(geometry);
    return box;
}

} // namespace

ItemDialog::ItemDialog(Book &book, const TestPackage &tests, const Session &session, QList<QImage> treeImages,
                       QWidget *parent)
    : QDialog(parent, Qt::Tool)
    , m_book(book)
    , m_tests(tests)
    , m_session(session)
    , m_treeImages(std::move(treeImages))
{
    setObjectName(QStringLiteral("addpunkt"));
    setWindowTitle(QStringLiteral("свойства пункта"));
    setFont(windowFont());
    setFixedSize(565, 294);
    setModal(false);
    // The order matters: the picture menu is attached to the preview and the tab order runs over
    // the controls, so both need what setupControls makes.
    setupControls();
    setupPictureMenu();
    setupTabOrder();
}

ItemDialog::~ItemDialog() = default;

void ItemDialog::setupControls()
{
    QGroupBox *captionGroup = groupBox("RadioGroup1", QStringLiteral("Содержимое поля"), { 8, 16, 257, 123 }, this);
    m_textMemo = new QPlainTextEdit(captionGroup);
    m_textMemo->setObjectName(QStringLiteral("TextMemo"));
    m_textMemo->setGeometry(8, 16, 241, 96);
    m_textMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_textMemo->setTabChangesFocus(true);
    m_textMemo->setAccessibleName(QStringLiteral("Содержимое поля"));
    m_textMemo->installEventFilter(this); // Ctrl+Enter confirms; Enter breaks the caption's line

    QGroupBox *pageGroup = groupBox("RadioGroup2", QStringLiteral("связь с файлом HTML"), { 8, 143, 257, 49 }, this);
    m_urlEdit = new ButtonEdit(QString(), pageGroup);
    m_urlEdit->setObjectName(QStringLiteral("UrlEdit"));
    m_urlEdit->setEditable(true);
    m_urlEdit->setGeometry(8, 18, 241, 21);
    m_urlEdit->setAccessibleName(QStringLiteral("связь с файлом HTML"));
    m_urlEdit->buttonAction()->setToolTip(QStringLiteral("Выбрать файл"));
    connect(m_urlEdit, &ButtonEdit::buttonClicked, this, &ItemDialog::browsePage);

    QGroupBox *testGroup
        = groupBox("GroupBox3", QStringLiteral("связь с встроенным тестом"), { 8, 203, 257, 46 }, this);
    m_testCombo = new QComboBox(testGroup);
    m_testCombo->setObjectName(QStringLiteral("TestComboBox"));
    m_testCombo->setGeometry(11, 16, 241, 21);
    m_testCombo->setAccessibleName(QStringLiteral("связь с встроенным тестом"));

    QGroupBox *restGroup = groupBox("GroupBox1", QStringLiteral("Параметры покоя"), { 272, 16, 137, 113 }, this);
    m_normalColourField = new ButtonEdit(QStringLiteral("Цвет пункта"), restGroup);
    m_normalColourField->setObjectName(QStringLiteral("PasColorEdit"));
    m_normalColourField->setGeometry(8, 20, 120, 21);
    m_normalColourField->setAccessibleName(QStringLiteral("Цвет пункта в покое"));
    m_normalFontField = new ButtonEdit(QStringLiteral("Шрифт"), restGroup);
    m_normalFontField->setObjectName(QStringLiteral("PasFontEdit"));
    m_normalFontField->setGeometry(8, 50, 120, 21);
    m_normalFontField->setAccessibleName(QStringLiteral("Шрифт в покое"));

    QGroupBox *activeGroup = groupBox("GroupBox2", QStringLiteral("Активные параметры"), { 272, 136, 137, 113 }, this);
    m_selectedColourField = new ButtonEdit(QStringLiteral("Цвет пункта"), activeGroup);
    m_selectedColourField->setObjectName(QStringLiteral("AcColorEdit"));
    m_selectedColourField->setGeometry(8, 20, 120, 21);
    m_selectedColourField->setAccessibleName(QStringLiteral("Цвет выбранного пункта"));
    m_hoverFontField = new ButtonEdit(QStringLiteral("Шрифт"), activeGroup);
    m_hoverFontField->setObjectName(QStringLiteral("AcFontEdit"));
    m_hoverFontField->setGeometry(8, 50, 120, 21);
    m_hoverFontField->setAccessibleName(QStringLiteral("Шрифт под указателем"));
    m_cursorEdit = new QComboBox(activeGroup);
    m_cursorEdit->setObjectName(QStringLiteral("CursorEdit"));
    m_cursorEdit->setGeometry(8, 80, 120, 21);
    m_cursorEdit->setAccessibleName(QStringLiteral("Указатель мыши"));

    connect(m_normalColourField, &ButtonEdit::buttonClicked, this,
            [this] { chooseColor(m_normalColourField, m_normalColor); });
    connect(m_selectedColourField, &ButtonEdit::buttonClicked, this,
            [this] { chooseColor(m_selectedColourField, m_selectedColor); });
    connect(m_normalFontField, &ButtonEdit::buttonClicked, this,
            [this] { chooseFont(m_normalFontField, m_normalFont); });
    connect(m_hoverFontField, &ButtonEdit::buttonClicked, this, [this] { chooseFont(m_hoverFontField, m_hoverFont); });

    QGroupBox *pictureGroup = groupBox("GroupBox7", QStringLiteral("Указатели/Состояния"), { 416, 16, 137, 233 }, this);
    m_pictureList = new QComboBox(pictureGroup);
    m_pictureList->setObjectName(QStringLiteral("ImageComboBox"));
    m_pictureList->setGeometry(8, 24, 121, 21);
    // The order is that of the slots in m_working, since the list's index is used directly as the
    // state.
    m_pictureList->addItems(
        { QStringLiteral("пункт открыт"), QStringLiteral("пункт закрыт"), QStringLiteral("подпунктов нет") });
    m_pictureList->setAccessibleName(QStringLiteral("Состояние"));
    // Connected after the items are added: the first item added becomes current and would call
    // refreshPreview before the preview exists.
    connect(m_pictureList, &QComboBox::currentIndexChanged, this, &ItemDialog::refreshPreview);

    m_preview = new PictureView(pictureGroup);
    m_preview->setObjectName(QStringLiteral("PreviewScrollBox"));
    m_preview->setGeometry(8, 56, 121, 169);
    m_preview->image()->setObjectName(QStringLiteral("PreviewImage"));
    // The picture is chosen by a click, the menu, or Enter on the box.
    m_preview->setFocusPolicy(Qt::StrongFocus);
    m_preview->setAccessibleName(QStringLiteral("Картинка состояния"));
    connect(m_preview, &PictureView::clicked, this, &ItemDialog::choosePicture);

    m_ok = new QPushButton(QStringLiteral("Ok"), this);
    m_ok->setObjectName(QStringLiteral("OkButton"));
    m_ok->setGeometry(384, 264, 75, 25);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    m_cancel->setGeometry(472, 264, 75, 25);
    connect(m_ok, &QPushButton::clicked, this, &ItemDialog::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_openFolder = m_session.bookDir;
}

// The file, colour and font dialogs are made when first wanted: the
// toolkit's file and colour dialogs read and write settings of their own.
QFileDialog *ItemDialog::openDialog()
{
    if (!m_openDialog) {
        m_openDialog = new QFileDialog(this);
        m_openDialog->setObjectName(QStringLiteral("OpenDialog1"));
        m_openDialog->setOption(QFileDialog::DontUseNativeDialog);
        m_openDialog->setFileMode(QFileDialog::ExistingFile);
        m_openDialog->setAcceptMode(QFileDialog::AcceptOpen);
        m_openDialog->setNameFilters({ QStringLiteral("HTML files (*.html)"), QStringLiteral("HTM files (*.htm)") });
    }
    // Set again on each call, as the dialog is reused and choosePageFile may have moved the folder
    // since.
    m_openDialog->setDirectory(m_openFolder);
    return m_openDialog;
}

QColorDialog *ItemDialog::colorDialog()
{
    if (!m_colorDialog) {
        m_colorDialog = new QColorDialog(this);
        m_colorDialog->setObjectName(QStringLiteral("ColorDialog"));
        m_colorDialog->setOption(QColorDialog::DontUseNativeDialog);
    }
    return m_colorDialog;
}

FontColourDialog *ItemDialog::fontDialog()
{
    if (!m_fontDialog) {
        m_fontDialog = new FontColourDialog(this);
        m_fontDialog->setObjectName(QStringLiteral("FontDialog"));
    }
    return m_fontDialog;
}

// The first two entries change the working picture of the state selected when they are triggered
// and leave the record alone until confirm. The third goes through choosePicture, which in edit
// mode writes at once.
void ItemDialog::setupPictureMenu()
{
    m_imageMenu = new QMenu(this);
    m_imageMenu->setObjectName(QStringLiteral("ImagePopupMenu"));
    QAction *remove = m_imageMenu->addAction(QStringLiteral("убрать картинку"));
    remove->setObjectName(QStringLiteral("N1"));
    QAction *restore = m_imageMenu->addAction(QStringLiteral("картинка по умолчанию"));
    restore->setObjectName(QStringLiteral("N2"));
    QAction *add = m_imageMenu->addAction(QStringLiteral("добавить картинку"));
    add->setObjectName(QStringLiteral("N3"));
    connect(remove, &QAction::triggered, this, [this] { setWorkingPicture(NoPicture); });
    connect(restore, &QAction::triggered, this, [this] { setWorkingPicture(DefaultPicture); });
    connect(add, &QAction::triggered, this, &ItemDialog::choosePicture);

    // A right click lands on the picture or on the viewport around it, not on the box. The widget
    // is captured with the handler because the position is in its own coordinates.
    for (QWidget *w : { static_cast<QWidget *>(m_preview->viewport()), static_cast<QWidget *>(m_preview->image()) }) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint &at) { m_imageMenu->popup(w->mapToGlobal(at)); });
    }
    // From the keyboard: the menu key or Shift+F10 on the box.
    m_preview->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_preview, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_imageMenu->popup(m_preview->mapToGlobal(at)); });
}

void ItemDialog::setupTabOrder()
{
    const QList<QWidget *> order = { m_textMemo,
                                     m_urlEdit,
                                     m_testCombo,
                                     m_normalColourField,
                                     m_normalFontField,
                                     m_selectedColourField,
                                     m_hoverFontField,
                                     m_cursorEdit,
                                     m_pictureList,
                                     m_preview,
                                     m_ok,
                                     m_cancel };
    // setTabOrder links a pair, so the twelve controls need eleven calls, starting with the second
    // control.
    for (qsizetype i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

void ItemDialog::showFor(int tag, int mode)
{
    if (tag < 0 || tag >= m_book.tree.size()) {
        return;
    }
    // Both members are set before prepare, which reads the record at m_tag and branches on m_mode.
    m_tag = tag;
    m_mode = mode;
    prepare();
    WindowStacking::present(this);
}

bool ItemDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A dialog's default button answers plain Enter, which the caption needs for line breaks, so
    // Ctrl+Enter is caught here. Key_Enter is the key on the number pad.
    if (watched == m_textMemo && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() & Qt::ControlModifier) {
            confirm();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ItemDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_textMemo->setFocus();
}

void ItemDialog::prepare()
{
    // A full copy, in add mode too: fields that the dialog does not show, and the colours and
    // cursor, come from the record at m_tag.
    m_staging = m_book.tree[m_tag];
    fillTestList();
    m_testCombo->setCurrentIndex(0);

    m_textMemo->clear();
    m_urlEdit->clear();
    if (m_mode == EditItemMode) {
        m_textMemo->setPlainText(fromWindowsLines(m_staging.caption.text()));
        m_urlEdit->setText(m_staging.page.text());
        if (!m_tests.tests.isEmpty()) {
            // Links start at -2 for no test and -1 for all tests, then count the tests from 0. A
            // link of 3 is therefore entry 5, and -2 is entry 0.
            const int entry = m_staging.testLink + 2;
            // A link that names no test any more shows no entry.
            m_testCombo->setCurrentIndex(entry >= 0 && entry < m_testCombo->count() ? entry : -1);
        }
        m_working = { m_staging.openPicture, m_staging.closedPicture, m_staging.leafPicture };
    } else {
        m_working = { DefaultPicture, DefaultPicture, DefaultPicture };
    }

    m_pictureList->setCurrentIndex(OpenedPicture);
    // Called directly because the list sends no signal when that state was already current.
    refreshPreview();

    // A stored 0 counts as not set and gets a default. The value goes into m_staging and from
    // there into the working colour, so Ok keeps it.
    if (m_staging.normalColor == 0) {
        m_staging.normalColor = StoredColour::White;
    }
    if (m_staging.selectedColor == 0) {
        m_staging.selectedColor = DefaultSelectedColor;
    }

    if (m_mode == EditItemMode) {
        setFontField(m_normalFontField, m_normalFont, m_book.tree[m_tag].normalFont);
        setFontField(m_hoverFontField, m_hoverFont, m_book.tree[m_tag].hoverFont);
    } else {
        // A new item does not take the fonts of the record at m_tag: both start from the dialog's
        // own font and differ in colour alone.
        FontRecord font = dialogFontRecord();
        setFontField(m_normalFontField, m_normalFont, font);
        font.color = HoverFontColor;
        setFontField(m_hoverFontField, m_hoverFont, font);
    }
    // Held as stored values beside the fields, because a field knows just the resolved colour and
    // a system colour could not be got back from it.
    m_normalColor = m_staging.normalColor;
    m_selectedColor = m_staging.selectedColor;
    m_normalColourField->setColor(StoredColour::toQColor(m_normalColor));
    m_selectedColourField->setColor(StoredColour::toQColor(m_selectedColor));

    fillCursorList();
    if (m_staging.cursor == 0) {
        m_staging.cursor = HandPointCursor;
    }
    // Adding entries has made the first one current, so the selection is cleared. A code missing
    // from the table then leaves nothing selected, which tells confirm to keep the code.
    m_cursorEdit->setCurrentIndex(-1);
    for (int i = 0; i < int(CursorCodes.size()); ++i) {
        if (CursorCodes[std::size_t(i)].code == m_staging.cursor) {
            m_cursorEdit->setCurrentIndex(i);
        }
    }
}

void ItemDialog::fillTestList()
{
    // With two tests the list is blank, all tests, test 0, test 1, at indexes 0 to 3; prepare and
    // confirm rely on this offset of 2 between index and test number. The blank entry is alone
    // when the package has no tests.
    m_testCombo->clear();
    m_testCombo->addItem(QString()); // no test
    if (!m_tests.tests.isEmpty()) {
        m_testCombo->addItem(QStringLiteral("все тесты"));
        for (qsizetype k = 0; k < m_tests.tests.size(); ++k) {
            m_testCombo->addItem(QStringLiteral("Тест ") + QString::number(k) + QLatin1Char(' ')
                                 + m_tests.tests[k].name.text());
        }
    }
}

void ItemDialog::fillCursorList()
{
    // Entries follow the table's order, so an index in the list is an index in CursorCodes.
    m_cursorEdit->clear();
    for (const CursorCode &c : CursorCodes) {
        m_cursorEdit->addItem(QString::fromLatin1(c.name));
    }
}

int ItemDialog::selectedState() const
{
    // The list gives -1 when nothing is selected; that counts as the first state, so the result
    // can index m_working.
    return std::max(0, m_pictureList->currentIndex());
}

void ItemDialog::setSelectedState(int state)
{
    m_pictureList->setCurrentIndex(state);
}

void ItemDialog::recordDeleted(int a)
{
    if (a == m_tag && isVisible()) {
        reject();
    }
}

void ItemDialog::recordRenumbered(int from, int to)
{
    // Keeps an open dialog on its record after the move; otherwise confirm would name the old
    // index to its receiver.
    if (from == m_tag) {
        m_tag = to;
    }
}

void ItemDialog::refreshPreview()
{
    // A value that is neither the default mark nor a picture index from 0 up leaves the box empty
    // after this.
    m_preview->clear();
    const int state = selectedState();
    const std::int32_t picture = m_working[std::size_t(state)];
    if (picture == DefaultPicture) {
        // The picture the tree draws for the state: open, closed, no sub-items.
        static constexpr int treeImageOfState[3] = { StateOpen, StateClosed, StateLeaf };
        // Turns the dialog's order of states into the tree's picture index; too short a picture
        // list gives an empty image instead of a read past its end.
        const int image = treeImageOfState[state];
        m_preview->setPicture(image < m_treeImages.size() ? m_treeImages[image] : QImage());
    } else if (picture >= 0) {
        m_preview->setPicture(m_book.pictures.picture(picture));
    }
}

void ItemDialog::setWorkingPicture(std::int32_t picture)
{
    m_working[std::size_t(selectedState())] = picture;
    refreshPreview();
}

void ItemDialog::choosePicture()
{
    if (!m_chooser) {
        return;
    }
    // Taken once before the chooser runs, so the answer goes to the state it was asked for even if
    // the selection changes meanwhile.
    const int state = selectedState();
    const std::optional<int> chosen = m_chooser(m_working[std::size_t(state)], PunktaddMode);
    if (chosen && *chosen >= 0) {
        m_working[std::size_t(state)] = *chosen;
        // In edit mode the tree record is written now, so its row can follow before Ok, and Cancel
        // does not take it back. The index is checked again because the tree may have shrunk while
        // the chooser was open. In add mode the choice waits in m_working for confirm.
        if (m_mode == EditItemMode && m_tag < m_book.tree.size()) {
            TreeItem &item = m_book.tree[m_tag];
            // Pointers in the order of the states, so the index that picked the slot in m_working
            // also picks the record's field.
            std::int32_t *field[3] = { &item.openPicture, &item.closedPicture, &item.leafPicture };
            *field[state] = *chosen;
            emit recordChanged(m_tag);
        }
    }
    // Runs after a cancelled choice too, as the book's pictures may have changed while the chooser
    // was open.
    refreshPreview();
}

void ItemDialog::browsePage()
{
    QFileDialog *files = openDialog();
    if (files->exec() == QDialog::Accepted && !files->selectedFiles().isEmpty()) {
        choosePageFile(files->selectedFiles().constFirst());
    }
}

void ItemDialog::choosePageFile(const QString &file)
{
    m_urlEdit->setText(pageFieldForFile(m_session.bookDir, file));
    m_openFolder = QFileInfo(file).absolutePath();
}

void ItemDialog::chooseColor(ButtonEdit *field, std::int32_t &value)
{
    QColorDialog *colors = colorDialog();
    // The dialog is shared by both colour fields, so it may still hold the colour last picked for
    // the other.
    colors->setCurrentColor(field->color());
    if (colors->exec() == QDialog::Accepted) {
        // A colour left as it was keeps its stored value (a system colour stays one).
        if (colors->currentColor() != field->color()) {
            value = StoredColour::fromQColor(colors->currentColor());
        }
        field->setColor(StoredColour::toQColor(value));
    }
}

void ItemDialog::chooseFont(ButtonEdit *field, FontRecord &font)
{
    FontColourDialog *fonts = fontDialog();
    // One font dialog serves both fields, so the field's own font has to be loaded before it runs.
    fonts->setFontRec(font);
    if (fonts->exec() == QDialog::Accepted) {
        setFontField(field, font, fonts->fontRec());
    }
}

void ItemDialog::setFontField(ButtonEdit *field, FontRecord &held, const FontRecord &font)
{
    held = font;
    showStoredFont(field, font);
}

void ItemDialog::confirm()
{
    m_staging.caption.setText(toWindowsLines(m_textMemo->toPlainText()));
    m_staging.page.setText(m_urlEdit->text());
    m_staging.normalColor = m_normalColor;
    m_staging.normalFont = m_normalFont;
    m_staging.selectedColor = m_selectedColor;
    m_staging.hoverFont = m_hoverFont;
    const int cursor = m_cursorEdit->currentIndex();
    if (cursor >= 0) {
        m_staging.cursor = CursorCodes[std::size_t(cursor)].code;
    } // else a code the list does not offer stays as it was
    m_staging.openPicture = m_working[OpenedPicture];
    m_staging.closedPicture = m_working[ClosedPicture];
    m_staging.leafPicture = m_working[LeafPicture];
    // Reverses the offset from prepare: entry 0 gives -2, entry 1 gives -1 and entry 5 gives test
    // 3. A list with nothing selected returns -1, which is raised to 0 first, so a link to a
    // missing test is stored as -2.
    m_staging.testLink = std::max(0, m_testCombo->currentIndex()) - 2;
    // The dialog closes before the signal goes out, so the receiver acts with it already hidden;
    // m_mode tells it an edit from an addition.
    accept();
    emit itemAccepted(m_staging, m_tag, m_mode);
}

} // namespace zorvo
