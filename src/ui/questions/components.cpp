#include "components.h"

#include "questionwindow.h"

#include "records/controlvalues.h"
#include "rtf/rtfcodec.h"
#include "widgets/cursors.h"

#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <utility>

namespace zorvo {

namespace {

bool sameFont(const FontRecord &a, const FontRecord &b)
{
    return a.charset == b.charset && a.color == b.color && a.name == b.name && a.size == b.size && a.style == b.style;
}

bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

} // namespace

TestComponent::TestComponent(QuestionWindow &form, ComponentKind kind, QWidget *self, QWidget *surface)
    : m_form(form)
    , m_kind(kind)
    , m_widget(self)
    , m_surface(surface)
{
    m_widget->setMouseTracking(true);
    m_surface->setMouseTracking(true);
}

TestComponent::~TestComponent() = default;

void TestComponent::setMouseSurface(QWidget *surface)
{
    m_surface = surface;
    m_surface->setMouseTracking(true);
}

void TestComponent::setCursorCode(std::int16_t code)
{
    m_cursorCode = code;
    if (code == 0) {
        m_surface->unsetCursor();
    } else {
        m_surface->setCursor(cursorFromCode(code));
    }
}

void TestComponent::setComponentFont(const FontRecord &font)
{
    if (sameFont(font, m_font) && m_widget->testAttribute(Qt::WA_SetFont)) {
        return;
    }
    m_font = font;
    const ControlFont f = fontFromRec(font);
    m_widget->setFont(f.font);
    applyFontColor(f.color);
}

void TestComponent::applyFontColor(const QColor &color)
{
    QPalette palette = m_widget->palette();
    if (palette.color(QPalette::ButtonText) == color && palette.color(QPalette::WindowText) == color) {
        return;
    }
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::WindowText, color);
    m_widget->setPalette(palette);
}

QString TestComponent::hintText() const
{
    return m_widget->toolTip();
}

void TestComponent::setHintText(const QString &hint)
{
    if (m_widget->toolTip() != hint) {
        m_widget->setToolTip(hint);
        if (m_kind == ComponentKind::Image) {
            m_widget->setAccessibleName(hint); // a picture has no caption of its own to be read by
        }
    }
}

ComponentBounds TestComponent::bounds() const
{
    const QRect g = m_widget->geometry();
    return { g.x(), g.y(), g.width(), g.height() };
}

void TestComponent::setBounds(const ComponentBounds &b)
{
    m_widget->setGeometry(controlGeometry(b.left, b.top, b.width, b.height));
}

bool TestComponent::editing() const
{
    return m_form.editing();
}

const ComponentRecord *TestComponent::record() const
{
    const ComponentRecords &live = m_form.liveComponents();
    return recordIndex >= 0 && recordIndex < live.size() ? &live.at(recordIndex) : nullptr;
}

void TestComponent::componentMousePress(QMouseEvent *event)
{
    if (!editing() || !record()) {
        return;
    }
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        const bool selects = editorLeftPress(m_form.editState(), m_kind, p.x(), p.y(), bounds(), m_cursorCode);
        if (selects) {
            // A press drops the hover font first, so Font never takes it.
            setComponentFont(record()->font);
            m_form.readComponentRecord(recordIndex, this);
        }
        if (const ComponentRecord *rec = record()) {
            setCursorCode(rec->cursor);
        }
    } else if (event->button() == Qt::RightButton) {
        m_form.popupComponentMenu(recordIndex, event->globalPosition().toPoint());
    }
}

void TestComponent::componentMouseMove(QMouseEvent *event)
{
    const ComponentRecord *rec = record();
    if (!editing() || !rec) {
        return;
    }
    const QPoint p = event->position().toPoint();
    const ComponentBounds now = bounds();
    const PointerMoveOutcome out
        = editorPointerMove(m_form.editState(), m_kind, p.x(), p.y(), now, rec->cursor, m_cursorCode);
    if (!(out.bounds == now)) {
        setBounds(out.bounds);
    }
    if (out.cursor != m_cursorCode) {
        setCursorCode(out.cursor);
    }
}

void TestComponent::componentMouseRelease(QMouseEvent *event)
{
    const ComponentRecord *rec = record();
    if (!rec) {
        return;
    }
    // During a test the answer is read when it changes (componentAnswered),
    // not at every release.
    if (editing() && event->button() == Qt::LeftButton) {
        editorLeftRelease(m_form.editState());
        m_form.readComponentRecord(recordIndex, this);
    }
}

void TestComponent::componentAnswered()
{
    // The taker changed the answer, by mouse or by keyboard: the live record,
    // which is scored, takes what the control shows. States the program sets
    // itself (the inspector's refresh, the analysis showing the key) are no
    // answers and never come here.
    const ComponentRecord *rec = record();
    if (editing() || !rec || !traits().checkable) {
        return;
    }
    setComponentFont(rec->font); // the hover font never reaches the record
    m_form.readComponentRecord(recordIndex, this);
}

void TestComponent::componentMenuKey()
{
    if (editing() && record()) {
        m_form.popupComponentMenu(recordIndex,
                                  m_widget->mapToGlobal(QPoint(m_widget->width() / 2, m_widget->height() / 2)));
    }
}

void TestComponent::componentEnter()
{
    if (traits().hoverFont) {
        if (const ComponentRecord *rec = record()) {
            setComponentFont(rec->hoverFont);
        }
    }
}

void TestComponent::componentLeave()
{
    if (traits().hoverFont) {
        if (const ComponentRecord *rec = record()) {
            setComponentFont(rec->font);
        }
    }
}

bool TestComponent::componentKeyPress(QKeyEvent *event)
{
    if (!traits().keyboard || !editing()) {
        return true;
    }
    editorKeyPress(m_form.editState(), event->modifiers());
    // While a component is moved or sized, its arrow keys do not move the focus.
    return !(isArrow(event->key()) && isKeyboardMoveState(event->modifiers()));
}

bool TestComponent::componentKeyRelease(QKeyEvent *event)
{
    if (!traits().keyboard || !editing()) {
        return true;
    }
    const bool arrowMove = isArrow(event->key()) && isKeyboardMoveState(event->modifiers());
    // A held key moves once, when it is let go.
    if (event->isAutoRepeat() || !record()) {
        return !arrowMove;
    }
    const ComponentBounds now = bounds();
    const ComponentBounds next = editorKeyRelease(m_form.editState(), event->key(), event->modifiers(), now);
    if (!(next == now)) {
        setBounds(next);
    }
    m_form.readComponentRecord(recordIndex, this);
    return !arrowMove;
}

void TestComponent::componentFocusIn()
{
    m_focused = true;
    if (traits().richText && !editing()) {
        // During a test nobody types into a rich-text box or keeps a caret in it.
        m_widget->setEnabled(false);
    }
}

void TestComponent::componentFocusOut(QFocusEvent *event)
{
    // Taking the focus back sends a focus-out to the control that was about
    // to get it and never did; that one has nothing to keep.
    const bool hadFocus = std::exchange(m_focused, false);
    if (!hadFocus) {
        return;
    }
    if (editing()) {
        // The focus lock: a component moved with the keyboard keeps the focus.
        const bool passing = event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason;
        if (traits().keyboard && !passing && !m_form.editState().idle() && m_widget->isEnabled()) {
            m_widget->setFocus(Qt::OtherFocusReason);
        }
    } else if (traits().richText && !m_widget->isEnabled()) {
        const QPointer<QWidget> w(m_widget);
        QTimer::singleShot(0, m_widget, [w] {
            if (w) {
                w->setEnabled(true);
            }
        });
    }
}

TestButton::TestButton(QuestionWindow &form, QWidget *parent)
    : TestControl(form, ComponentKind::Button, parent)
{
    connect(this, &QAbstractButton::clicked, this, &TestButton::runAction);
}

void TestButton::runAction()
{
    const ComponentRecord *rec = record();
    if (editing() || !rec) {
        return;
    }
    const QByteArray action = rec->action.rawText();
    if (action == "NextQ") {
        m_form.pressNextQuestion();
    } else if (action == "Quit") {
        m_form.close();
    }
}

TestCheckBox::TestCheckBox(QuestionWindow &form, QWidget *parent)
    : TestControl(form, ComponentKind::CheckBox, parent)
{
    connect(this, &QAbstractButton::clicked, this, [this] { componentAnswered(); });
}

TestRadioButton::TestRadioButton(QuestionWindow &form, QWidget *parent)
    : TestControl(form, ComponentKind::RadioButton, parent)
{
    // The arrow keys move the choice within the group with a click as well.
    connect(this, &QAbstractButton::clicked, this, [this] { componentAnswered(); });
}

void TestRadioButton::setCheckState(bool checked)
{
    if (checked == isChecked()) {
        return;
    }
    if (checked) {
        setChecked(true);
        return;
    }
    // The checked button of an exclusive group refuses to be cleared directly.
    setAutoExclusive(false);
    setChecked(false);
    setAutoExclusive(true);
}

TestRichText::TestRichText(QuestionWindow &form, ComponentKind kind, QWidget *parent)
    : TestControl(form, kind, parent)
{
    setMouseSurface(viewport());
    setReadOnly(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setUndoRedoEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(true);
}

void TestRichText::showRtf(const QByteArray &rtf)
{
    if (m_showsRtf && m_shownRtf == rtf) {
        return;
    }
    readRtf(rtf, *document());
    m_shownRtf = rtf;
    m_showsRtf = true;
    // A screen reader reads the text by name: the box never keeps the focus
    // during a test, so its content is all there is to it.
    setAccessibleName(document()->toPlainText().simplified());
}

void TestRichText::clearContent()
{
    document()->clear();
    m_shownRtf.clear();
    m_showsRtf = false;
    setAccessibleName(QString());
}

QColor TestRichText::backgroundColor() const
{
    return viewport()->palette().color(QPalette::Base);
}

void TestRichText::setBackgroundColor(const QColor &color)
{
    if (backgroundColor() == color && testAttribute(Qt::WA_SetPalette)) {
        return;
    }
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

TestEdit::TestEdit(QuestionWindow &form, QWidget *parent)
    : TestRichText(form, ComponentKind::Edit, parent)
{
}

namespace {

// A label's text is read as text on the window, not as a field to type in.
QAccessibleInterface *labelAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("zorvo::TestLabel") && object && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::StaticText);
    }
    return nullptr;
}

} // namespace

TestLabel::TestLabel(QuestionWindow &form, QWidget *parent)
    : TestRichText(form, ComponentKind::Label, parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(labelAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled)
    setFrameShape(QFrame::NoFrame);
    document()->setDocumentMargin(1);
}

int TestLabel::autoHeight() const
{
    // As a one-line edit box: the font's line height and the margins.
    return QFontMetrics(font()).height() + 2 * int(document()->documentMargin());
}

void TestLabel::setBounds(const ComponentBounds &b)
{
    TestComponent::setBounds({ b.left, b.top, b.width, autoHeight() });
}

void TestLabel::changeEvent(QEvent *event)
{
    TestRichText::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        resize(width(), autoHeight());
    }
}

TestImage::TestImage(QuestionWindow &form, QWidget *parent)
    : TestControl(form, ComponentKind::Image, parent)
{
    setFocusPolicy(Qt::NoFocus);
    setScaledContents(false);
}

void TestImage::showPicture(const QImage &picture)
{
    if (picture.cacheKey() != m_picture.cacheKey() || pixmap().isNull()) {
        m_picture = picture;
        setPixmap(QPixmap::fromImage(picture));
    }
    resize(controlSize(m_picture.size()));
}

void TestImage::setBounds(const ComponentBounds &b)
{
    TestComponent::setBounds({ b.left, b.top, m_picture.width(), m_picture.height() });
}

} // namespace zorvo
