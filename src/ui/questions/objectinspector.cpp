/*
 * Shows one component record as ten property rows and sends edits back through the question
 * window. inspectComponent takes a list and an index, refreshes the name drop-down, builds the
 * rows the first time, then loads the record into the editors and applies it at once. An edit by
 * the user ends in applyInspector, which gathers all ten values into a copy of the record and
 * hands it to the form. Loading fires the same change handlers, so a live flag holds
 * applyInspector back until every value is in place. The list is kept by pointer and must outlive
 * its use here.
 */
#include "objectinspector.h"

#include "questionwindow.h"

#include "quiz/componentrules.h"
#include "quiz/inspectorrules.h"
#include "widgets/fontchooser.h"
#include "widgets/fonts.h"

#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zorvo {

namespace {

constexpr int RowHeight = 21;

// The sixteen colours of a Windows font dialog, as stored colour values.
struct NamedColor {
    const char *name;
    std::int32_t value;
};
constexpr std::array<NamedColor, 16> StandardColors = { {
    { "Черный", StoredColour::fromRgb(0, 0, 0) },
    { "Темно-бордовый", StoredColour::fromRgb(128, 0, 0) },
    { "Зеленый", StoredColour::fromRgb(0, 128, 0) },
    { "Оливковый", StoredColour::fromRgb(128, 128, 0) },
    { "Темно-синий", StoredColour::fromRgb(0, 0, 128) },
    { "Фиолетовый", StoredColour::fromRgb(128, 0, 128) },
    { "Сине-зеленый", StoredColour::fromRgb(0, 128, 128) },
    { "Серый", StoredColour::fromRgb(128, 128, 128) },
    { "Серебряный", StoredColour::fromRgb(192, 192, 192) },
    { "Красный", StoredColour::fromRgb(255, 0, 0) },
    { "Лайм", StoredColour::fromRgb(0, 255, 0) },
    { "Желтый", StoredColour::fromRgb(255, 255, 0) },
    { "Синий", StoredColour::fromRgb(0, 0, 255) },
    { "Фуксия", StoredColour::fromRgb(255, 0, 255) },
    { "Морская волна", StoredColour::fromRgb(0, 255, 255) },
    { "Белый", StoredColour::fromRgb(255, 255, 255) },
} };

QIcon swatch(std::int32_t value)
{
    QPixmap p(12, 12);
    p.fill(StoredColour::toQColor(value));
    QPainter painter(&p);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, 11, 11);
    return QIcon(p);
}

} // namespace

InspectorFontDialog::InspectorFontDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("OblinspFontDialog"));
    setWindowTitle(QStringLiteral("Шрифт"));
    setModal(true);
    m_chooser = new EmbeddedFontChooser(this);
    m_chooser->setObjectName(QStringLiteral("FontChooser"));
    m_colors = new QComboBox(this);
    m_colors->setObjectName(QStringLiteral("Color"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true); // Enter anywhere in the dialog
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *colorRow = new QFormLayout;
    colorRow->addRow(QStringLiteral("Цвет:"), m_colors);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_chooser);
    layout->addLayout(colorRow);
    layout->addWidget(buttons);
}

// Resets the dialog for one font record. The record is kept whole for componentFont to fall back
// on, and the colour list is rebuilt so that an extra entry from the previous font does not stay.
void InspectorFontDialog::setComponentFont(const FontRecord &font)
{
    m_original = font;
    // The dialog lists installed faces: it is shown the face a stored name
    // resolves to.
    QFont shown = fontFromRec(font).font;
    const QFontInfo resolved(shown);
    shown.setFamily(resolved.family());
    shown.setStyleName(resolved.styleName()); // "Regular" or "Book", not a style it lacks
    m_chooser->setCurrentFont(shown);
    m_colors->clear();
    int current = -1;
    for (const NamedColor &c : StandardColors) {
        if (c.value == font.color) {
            // The count before adding is the index the new item will get: nine entries precede
            // red, so current becomes 9.
            current = m_colors->count();
        }
        m_colors->addItem(swatch(c.value), QString::fromUtf8(c.name), c.value);
    }
    if (current < 0) {
        // A colour outside the sixteen, a system colour for one, stays on offer.
        m_colors->insertItem(0, swatch(font.color), QStringLiteral("Текущий"), font.color);
        // The insertion moved the sixteen standard colours to 1 through 16 and put the font's own
        // at 0.
        current = 0;
    }
    m_colors->setCurrentIndex(current);
}

// Builds the record from the chooser, then restores what the chooser does not hold. The charset
// comes from the original. If the stored name A resolved to the installed family B and B is still
// chosen, the record keeps A; another choice keeps the name fontToRec gives. The colour is read
// from the item data, so it does not depend on the position in the list.
FontRecord InspectorFontDialog::componentFont() const
{
    ControlFont f;
    f.font = m_chooser->currentFont();
    f.charset = m_original.charset;
    FontRecord rec = fontToRec(f);
    // The dialog lists installed faces; a face left as it was keeps its stored name.
    if (f.font.family() == QFontInfo(fontFromRec(m_original).font).family()) {
        rec.name = m_original.name;
    }
    rec.color = m_colors->currentData().toInt();
    return rec;
}

CaptionField::CaptionField(ObjectInspector &inspector, QWidget *parent)
    : QLineEdit(parent)
    , m_inspector(inspector)
{
    // textChanged also fires for setText, unlike textEdited, so what a chooser writes into the
    // field reaches the record the same way as typing.
    connect(this, &QLineEdit::textChanged, this, &CaptionField::change);
}

// Cleans the text for the record's kind, then applies it. setText emits textChanged before it
// returns, so the nested call has already applied the cleaned text and the outer one returns to
// avoid doing so twice. captionFieldText must give its own result back unchanged, or the nesting
// would not end.
void CaptionField::change()
{
    const ComponentRecord *rec = m_inspector.inspectedRecord();
    if (rec) {
        const QString cleaned = captionFieldText(text(), rec->kind(), m_inspector.rtfCount());
        if (cleaned != text()) {
            setText(cleaned); // runs this handler again with the cleaned text
            return;
        }
    }
    m_inspector.applyInspector();
}

void CaptionField::click()
{
    m_inspector.captionClick();
}

void CaptionField::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        click();
    }
}

FontField::FontField(ObjectInspector &inspector, QWidget *parent)
    : QWidget(parent)
    , m_inspector(inspector)
    , m_field(new QLineEdit(this))
    , m_button(new QToolButton(this))
{
    m_field->setReadOnly(true);
    m_field->setFocusPolicy(Qt::NoFocus); // no caret
    m_field->setText(QStringLiteral("Шрифт"));
    m_button->setText(QStringLiteral("…"));
    m_button->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_field, 1);
    layout->addWidget(m_button);
    connect(m_button, &QToolButton::clicked, this, [this] { m_inspector.fontButtonPressed(this); });
}

// Stores and shows the font without applying it. loadInspector relies on that, and
// fontButtonPressed calls applyInspector itself.
void FontField::setComponentFont(const FontRecord &font)
{
    m_font = font;
    showStoredFont(m_field, font);
}

NumberField::NumberField(ObjectInspector &inspector, QWidget *parent)
    : QLineEdit(parent)
    , m_inspector(inspector)
{
    connect(this, &QLineEdit::textChanged, this, &NumberField::change);
}

// Works like CaptionField::change, but needs no record to clean the text.
void NumberField::change()
{
    const QString cleaned = numericFieldText(text());
    if (cleaned != text()) {
        setText(cleaned); // runs this handler again with the cleaned text
        return;
    }
    m_inspector.applyInspector();
}

TextField::TextField(ObjectInspector &inspector, QWidget *parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [&inspector] { inspector.applyInspector(); });
}

ChoiceField::ChoiceField(ObjectInspector &inspector, QWidget *parent)
    : QComboBox(parent)
{
    setEditable(false);
    connect(this, &QComboBox::currentIndexChanged, this, [&inspector] { inspector.applyInspector(); });
}

ObjectInspector::ObjectInspector(const QList<RtfDocument> &rtfStrings, QuestionWindow &form, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_rtfStrings(rtfStrings)
    , m_form(form)
{
    setObjectName(QStringLiteral("ObjectInspector"));
    setWindowTitle(QStringLiteral("ObjectInspector"));
    setFont(windowFont());
    move(530, 106);
    resize(199, 305);

    auto *topPanel = new QWidget(this);
    topPanel->setObjectName(QStringLiteral("Panel1"));
    topPanel->setGeometry(0, 0, 199, 21);
    m_componentList = new QComboBox(topPanel);
    m_componentList->setObjectName(QStringLiteral("compname"));
    m_componentList->setEditable(false);
    m_componentList->setGeometry(0, 0, 192, 21);
    // activated reports choices by the user and not setCurrentIndex, so fillComponentNames can
    // move the selection without setting off componentChosen.
    connect(m_componentList, &QComboBox::activated, this, &ObjectInspector::componentChosen);

    m_pages = new QTabWidget(this);
    m_pages->setGeometry(0, 21, 199, 305 - 21);
    auto *page = new QWidget;
    m_pages->addTab(page, QStringLiteral("Свойства"));
    m_propertyName = new QWidget(page);
    m_propertyName->setObjectName(QStringLiteral("propertyname"));
    m_propertyValue = new QWidget(page);
    m_propertyValue->setObjectName(QStringLiteral("propertyvalue"));
    auto *columns = new QHBoxLayout(page);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    m_propertyName->setFixedWidth(97);
    columns->addWidget(m_propertyName);
    columns->addWidget(m_propertyValue, 1);

    m_fontDialog = new InspectorFontDialog(this);
}

ObjectInspector::~ObjectInspector() = default;

int ObjectInspector::rtfCount() const
{
    return int(m_rtfStrings.size());
}

// Null when no list was given or the index falls outside it, as -1 does. The pointer leads into
// the list itself, so fetch it again after anything that may change the list.
const ComponentRecord *ObjectInspector::inspectedRecord() const
{
    if (!m_inspectedList || m_inspectedIndex < 0 || m_inspectedIndex >= m_inspectedList->size()) {
        return nullptr;
    }
    return &m_inspectedList->at(m_inspectedIndex);
}

// Runs once, on the first inspectComponent. Names, m_editors and the Row enum must share one
// order, since rowName and rowEditor index by Row and each editor takes its object name from the
// same position. Row r sits at r * RowHeight, so Font, row 3, starts at 63.
void ObjectInspector::createRows()
{
    static constexpr std::array<const char *, RowCount> Names
        = { "Action", "Caption/Image", "Cursor", "Font", "FontOnEnter", "Height", "Hint", "Left", "Top", "Width" };
    for (int r = 0; r < RowCount; ++r) {
        auto *name = new QLabel(QString::fromLatin1(Names[std::size_t(r)]), m_propertyName);
        name->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        name->setGeometry(0, r * RowHeight, 97, RowHeight);
        name->show();
        m_names[std::size_t(r)] = name;
    }
    m_action = new ChoiceField(*this, m_propertyValue);
    m_caption = new CaptionField(*this, m_propertyValue);
    m_cursor = new ChoiceField(*this, m_propertyValue);
    m_font = new FontField(*this, m_propertyValue);
    m_fontOnEnter = new HoverFontField(*this, m_propertyValue);
    m_height = new NumberField(*this, m_propertyValue);
    m_hint = new TextField(*this, m_propertyValue);
    m_left = new NumberField(*this, m_propertyValue);
    m_top = new NumberField(*this, m_propertyValue);
    m_width = new NumberField(*this, m_propertyValue);
    m_editors = { m_action, m_caption, m_cursor, m_font, m_fontOnEnter, m_height, m_hint, m_left, m_top, m_width };
    // The column may not have been laid out yet, so its width is taken as at least 199 - 97 - 6 =
    // 96.
    const int width = std::max(m_propertyValue->width(), 199 - 97 - 6);
    for (int r = 0; r < RowCount; ++r) {
        QWidget *editor = m_editors[std::size_t(r)];
        editor->setObjectName(QString::fromLatin1(Names[std::size_t(r)]));
        editor->setGeometry(0, r * RowHeight, width, RowHeight);
        editor->show();
    }
    m_rowsCreated = true;
}

// Keeps the address of the list, not a copy, so later edits start from the caller's current
// records. applyInspector is called although nothing was edited, because loading applies nothing
// by itself; this call is what pushes the record to the form. For an empty list the editors are
// disabled and not cleared.
void ObjectInspector::inspectComponent(int recIndex, ComponentRecords &list)
{
    m_inspectedList = &list;
    m_inspectedIndex = recIndex;
    fillComponentNames(recIndex, list);
    if (!m_rowsCreated) {
        createRows();
    }
    if (!list.isEmpty()) {
        enableInspector(true);
        loadInspector();
        applyInspector();
    } else {
        enableInspector(false);
    }
}

// Trims the surplus from the end, renames what differs and appends the rest. With A, B shown and a
// list of A, C, D, the second item is renamed to C and D is added. An index outside the list
// clears the selection.
void ObjectInspector::fillComponentNames(int recIndex, const ComponentRecords &list)
{
    // The items are brought to the list's names in place: a question's
    // components are added one by one, and each addition refreshes this.
    const int n = int(list.size());
    while (m_componentList->count() > n) {
        m_componentList->removeItem(m_componentList->count() - 1);
    }
    for (int k = 0; k < n; ++k) {
        const QString name = componentListName(list.at(k));
        if (k < m_componentList->count()) {
            if (m_componentList->itemText(k) != name) {
                m_componentList->setItemText(k, name);
            }
        } else {
            m_componentList->addItem(name);
        }
    }
    m_componentList->setCurrentIndex(recIndex >= 0 && recIndex < n ? recIndex : -1);
}

void ObjectInspector::componentChosen(int index)
{
    m_inspectedIndex = index;
    if (index >= 0) {
        loadInspector();
        applyInspector();
    }
}

void ObjectInspector::loadInspector()
{
    const ComponentRecord *rec = inspectedRecord();
    if (!rec || !m_rowsCreated) {
        return;
    }
    const ComponentRecord r = *rec;
    // The setters below can fire change handlers. If one were applied halfway, it would mix the
    // new record with values still shown for the previous one: going from a left of 10 to a left
    // of 50, the caption's change would write 10 into the new record.
    m_live = false;
    const InspectorFields f = loadInspectorFields(r, rtfCount());

    if (m_action->count() != int(ActionNames.size())) {
        m_action->clear();
        for (const char *name : ActionNames) {
            m_action->addItem(QString::fromLatin1(name));
        }
    }
    // A name that is not in the list gives -1, an empty choice, which applyInspector reads as an
    // empty string.
    m_action->setCurrentIndex(m_action->findText(r.action.text(), Qt::MatchExactly | Qt::MatchCaseSensitive));

    m_caption->setReadOnly(r.kind() == ComponentKind::Image);
    m_caption->setText(f.caption);

    if (m_cursor->count() != int(CursorCodes.size())) {
        m_cursor->clear();
        for (const CursorCode &c : CursorCodes) {
            m_cursor->addItem(QString::fromLatin1(c.name));
        }
    }
    m_cursor->setCurrentIndex(f.cursor.isEmpty() ? -1 : m_cursor->findText(f.cursor, Qt::MatchExactly));

    m_font->setComponentFont(f.font);
    m_fontOnEnter->setComponentFont(f.fontOnEnter);
    m_height->setText(f.height);
    m_left->setText(f.left);
    m_top->setText(f.top);
    m_width->setText(f.width);
    m_hint->setText(f.hint);
    m_live = true;
}

// Reads all ten editors whichever one changed, lays them over a copy of the record and passes the
// copy to the form with its index; the list is not written here. It does nothing while loading,
// before the rows exist or without a valid record, so the change handlers can call it freely.
void ObjectInspector::applyInspector()
{
    const ComponentRecord *rec = inspectedRecord();
    if (!m_live || !rec || !m_rowsCreated) {
        return;
    }
    InspectorFields f;
    f.action = m_action->currentText();
    f.caption = m_caption->text();
    f.cursor = m_cursor->currentText();
    f.font = m_font->componentFont();
    f.fontOnEnter = m_fontOnEnter->componentFont();
    f.height = m_height->text();
    f.hint = m_hint->text();
    f.left = m_left->text();
    f.top = m_top->text();
    f.width = m_width->text();
    ComponentRecord r = *rec;
    applyInspectorFields(f, r);
    m_form.applyComponentRecord(m_inspectedIndex, r);
}

void ObjectInspector::enableInspector(bool on)
{
    for (QWidget *editor : m_editors) {
        // The array holds null pointers until createRows has run.
        if (editor) {
            editor->setEnabled(on);
        }
    }
}

// m_choosers is never null, as setChoosers swaps a null for the default that does nothing. A
// chooser's result comes back as the field's text and reaches the record through textChanged.
void ObjectInspector::captionClick()
{
    const ComponentRecord *rec = inspectedRecord();
    if (!rec || !m_caption->isEnabled()) {
        return;
    }
    switch (rec->kind()) {
    case ComponentKind::Image: {
        bool ok = false;
        const int current = m_caption->text().toInt(&ok);
        // toInt gives 0 on failure, the same as for the text "0", so ok decides whether -1 is
        // passed instead.
        m_choosers->chooseTestPicture(*m_caption, ok ? current : -1);
        break;
    }
    case ComponentKind::Edit:
    case ComponentKind::Label:
        // An empty field asks for tag -1, and a field reading "4" asks for tag 4.
        m_choosers->editString(*m_caption, m_caption->text().isEmpty() ? -1 : m_caption->text().toInt());
        break;
    default:
        m_choosers->editString(*m_caption, -2);
        break;
    }
}

// One dialog serves both font rows. The editor takes the new font first because applyInspector
// reads it from there; cancelling leaves editor and record untouched.
void ObjectInspector::fontButtonPressed(FontField *editor)
{
    m_fontDialog->setComponentFont(editor->componentFont());
    if (m_fontDialog->exec() == QDialog::Accepted) {
        editor->setComponentFont(m_fontDialog->componentFont());
        applyInspector();
    }
}

} // namespace zorvo
