/*
 * Turns mouse, keyboard, focus and hover events on a question's controls into edits of their
 * records in the editor, or into answers and actions during a test. The handlers find the record
 * through RecIndex in the form's live list and leave it alone when the index is stale. In the
 * editor, press, move, release and key events go through the form's one edit state, which the
 * controls share; the bounds and cursor that come back are applied to the widget, and
 * ReadComponentRec then carries the control's state into the record. The concrete kinds below add
 * what their platform control needs.
 */
#include "components.h"

#include "questionwindow.h"

#include "records/controlvalues.h"
#include "rtf/rtfcodec.h"
#include "widgets/cursors.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <utility>

namespace zorvo {

namespace {

bool SameFont(const TFontRec &a, const TFontRec &b)
{
    return a.Charset == b.Charset && a.Color == b.Color && a.Name == b.Name && a.Size == b.Size && a.Style == b.Style;
}

bool IsArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

} // namespace

TestComponent::TestComponent(Tdesignform &form, ComponentKind kind, QWidget *self, QWidget *surface)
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

// Code 0 removes the widget's own cursor, so the pointer shape is inherited from the parent again.
void TestComponent::setCursorCode(std::int16_t code)
{
    m_cursorCode = code;
    if (code == 0) {
        m_surface->unsetCursor();
    } else {
        m_surface->setCursor(CursorFromCode(code));
    }
}

void TestComponent::setComponentFont(const TFontRec &font)
{
    // The attribute test matters for the first call: m_font starts as a default record, and a font
    // equal to it would otherwise be skipped before the widget was given one.
    if (SameFont(font, m_font) && m_widget->testAttribute(Qt::WA_SetFont)) {
        return;
    }
    m_font = font;
    const TFont f = FontFromRec(font);
    m_widget->setFont(f.font);
    applyFontColor(f.color);
}

void TestComponent::applyFontColor(const QColor &color)
{
    // Both roles are set because buttons draw their caption with ButtonText and other controls
    // with WindowText.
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
    }
}

ComponentBounds TestComponent::bounds() const
{
    const QRect g = m_widget->geometry();
    return { g.x(), g.y(), g.width(), g.height() };
}

void TestComponent::setBounds(const ComponentBounds &b)
{
    m_widget->setGeometry(ControlGeometry(b.left, b.top, b.width, b.height));
}

bool TestComponent::editing() const
{
    return m_form.editing();
}

// The pointer leads into the live list, so it is fetched anew in each handler and not stored; a
// change to the list may leave it dangling.
const TComponentRec *TestComponent::record() const
{
    const Tcomponents &live = m_form.LiveComponents();
    return RecIndex >= 0 && RecIndex < live.size() ? &live.at(RecIndex) : nullptr;
}

void TestComponent::componentMousePress(QMouseEvent *event)
{
    if (!editing() || !record()) {
        return;
    }
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // The rules get the press position, the present bounds and the cursor code now shown. The
        // result tells whether this press selects the component, and only then is the record read
        // back.
        const bool selects = EditorLeftPress(m_form.editState(), m_kind, p.x(), p.y(), bounds(), m_cursorCode);
        if (selects) {
            // A press drops the hover font first, so Font never takes it.
            setComponentFont(record()->Font);
            m_form.ReadComponentRec(RecIndex, this);
        }
        // The record is looked up again after ReadComponentRec, not carried across the call.
        if (const TComponentRec *rec = record()) {
            setCursorCode(rec->Cursor);
        }
    } else if (event->button() == Qt::RightButton) {
        m_form.popupComponentMenu(RecIndex, event->globalPosition().toPoint());
    }
}

void TestComponent::componentMouseMove(QMouseEvent *event)
{
    const TComponentRec *rec = record();
    if (!editing() || !rec) {
        return;
    }
    const QPoint p = event->position().toPoint();
    const ComponentBounds now = bounds();
    const PointerMoveOutcome out
        = EditorPointerMove(m_form.editState(), m_kind, p.x(), p.y(), now, rec->Cursor, m_cursorCode);
    // This goes through the virtual setBounds, so a label or picture being dragged still keeps its
    // own height or size.
    if (!(out.bounds == now)) {
        setBounds(out.bounds);
    }
    if (out.cursor != m_cursorCode) {
        setCursorCode(out.cursor);
    }
}

void TestComponent::componentMouseRelease(QMouseEvent *event)
{
    const TComponentRec *rec = record();
    if (!rec) {
        return;
    }
    if (editing()) {
        if (event->button() == Qt::LeftButton) {
            // The edit state is told of the release before the record takes the final bounds.
            EditorLeftRelease(m_form.editState());
            m_form.ReadComponentRec(RecIndex, this);
        }
    } else if (traits().checkable) {
        // The taker's answer goes to the live record, which is scored.
        setComponentFont(rec->Font);
        // TestControl has already run the platform's release handling, so the check mark is in its
        // new state here. The normal font was restored just before, or the hover font would be
        // read into Font.
        m_form.ReadComponentRec(RecIndex, this);
    }
}

void TestComponent::componentMenuKey()
{
    if (editing() && record()) {
        m_form.popupComponentMenu(RecIndex,
                                  m_widget->mapToGlobal(QPoint(m_widget->width() / 2, m_widget->height() / 2)));
    }
}

void TestComponent::componentEnter()
{
    if (traits().hoverFont) {
        if (const TComponentRec *rec = record()) {
            setComponentFont(rec->FontOnEnter);
        }
    }
}

void TestComponent::componentLeave()
{
    if (traits().hoverFont) {
        if (const TComponentRec *rec = record()) {
            setComponentFont(rec->Font);
        }
    }
}

// True hands the key on to the platform control. That is the case for kinds without keyboard
// editing and for all keys during a test.
bool TestComponent::componentKeyPress(QKeyEvent *event)
{
    if (!traits().keyboard || !editing()) {
        return true;
    }
    EditorKeyPress(m_form.editState(), event->modifiers());
    // While a component is moved or sized, its arrow keys do not move the focus.
    return !(IsArrow(event->key()) && IsKeyboardMoveState(event->modifiers()));
}

// The move is worked out here and not on the press. An auto-repeated release, or one without a
// record, moves nothing, yet an arrow key with the move modifiers is still kept from the platform
// control.
bool TestComponent::componentKeyRelease(QKeyEvent *event)
{
    if (!traits().keyboard || !editing()) {
        return true;
    }
    const bool arrowMove = IsArrow(event->key()) && IsKeyboardMoveState(event->modifiers());
    // A held key moves once, when it is let go.
    if (event->isAutoRepeat() || !record()) {
        return !arrowMove;
    }
    const ComponentBounds now = bounds();
    const ComponentBounds next = EditorKeyRelease(m_form.editState(), event->key(), event->modifiers(), now);
    if (!(next == now)) {
        setBounds(next);
    }
    // The record is read back after any handled key, even when the bounds stayed the same.
    m_form.ReadComponentRec(RecIndex, this);
    return !arrowMove;
}

void TestComponent::componentFocusIn()
{
    // Set before the box is disabled: disabling the focused widget moves the focus away at once,
    // and componentFocusOut must then find the flag true to enable the box again.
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
    // For example, when A takes the focus back from B, B may get a focus-out with m_focused still
    // false and stops here, so the two do not pull the focus to and fro.
    if (!hadFocus) {
        return;
    }
    if (editing()) {
        // The focus lock: a component moved with the keyboard keeps the focus.
        const bool passing = event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason;
        // Pop-up menus and switching to another window are let through. Otherwise the focus is
        // held until the edit state is idle; a disabled widget could not take it back.
        if (traits().keyboard && !passing && !m_form.editState().idle() && m_widget->isEnabled()) {
            m_widget->setFocus(Qt::OtherFocusReason);
        }
    } else if (traits().richText && !m_widget->isEnabled()) {
        const QPointer<QWidget> w(m_widget);
        // Enabling waits for the event loop, so the box is not focusable again while the focus is
        // still moving. With m_widget as context, the timer's call is dropped if the box is
        // destroyed first.
        QTimer::singleShot(0, m_widget, [w] {
            if (w) {
                w->setEnabled(true);
            }
        });
    }
}

testButton::testButton(Tdesignform &form, QWidget *parent)
    : TestControl(form, ComponentKind::Button, parent)
{
    connect(this, &QAbstractButton::clicked, this, &testButton::Click);
}

// In the editor a click runs no action, and an Action other than the two named here does nothing.
// The form call comes last, since it may end the question this button belongs to.
void testButton::Click()
{
    const TComponentRec *rec = record();
    if (editing() || !rec) {
        return;
    }
    const QByteArray action = rec->Action.rawText();
    if (action == "NextQ") {
        m_form.NextQClicked();
    } else if (action == "Quit") {
        m_form.close();
    }
}

testCheckbox::testCheckbox(Tdesignform &form, QWidget *parent)
    : TestControl(form, ComponentKind::CheckBox, parent)
{
}

testRadioButton::testRadioButton(Tdesignform &form, QWidget *parent)
    : TestControl(form, ComponentKind::RadioButton, parent)
{
}

void testRadioButton::setCheckState(bool checked)
{
    // Leaving here on an unchanged state spares a set button the detour through setAutoExclusive.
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
    // Exclusivity is restored at once. The group may now have no checked button, until the next
    // one is checked.
    setAutoExclusive(true);
}

TestRichText::TestRichText(Tdesignform &form, ComponentKind kind, QWidget *parent)
    : TestControl(form, kind, parent)
{
    // A text edit gets its mouse events through its viewport, so the cursor and mouse tracking
    // belong there and not on the frame.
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
    // m_showsRtf tells "nothing shown yet" from "empty bytes shown"; without it a first call with
    // empty bytes would match the empty m_shownRtf and be skipped.
    if (m_showsRtf && m_shownRtf == rtf) {
        return;
    }
    ReadRtf(rtf, *document());
    m_shownRtf = rtf;
    m_showsRtf = true;
}

void TestRichText::clearContent()
{
    document()->clear();
    m_shownRtf.clear();
    m_showsRtf = false;
}

QColor TestRichText::backgroundColor() const
{
    return viewport()->palette().color(QPalette::Base);
}

void TestRichText::setBackgroundColor(const QColor &color)
{
    // As with the font, a colour that merely matches the inherited one is still set once, so that
    // a later change of the parent's palette does not alter it.
    if (backgroundColor() == color && testAttribute(Qt::WA_SetPalette)) {
        return;
    }
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

TestEdit::TestEdit(Tdesignform &form, QWidget *parent)
    : TestRichText(form, ComponentKind::Edit, parent)
{
}

TestLabel::TestLabel(Tdesignform &form, QWidget *parent)
    : TestRichText(form, ComponentKind::Label, parent)
{
    setFrameShape(QFrame::NoFrame);
    document()->setDocumentMargin(1);
}

// With a line height of 16 and the margin of 1 set in the constructor, this gives 16 + 2 * 1 = 18.
int TestLabel::autoHeight() const
{
    // As a one-line edit box: the font's line height and the margins.
    return QFontMetrics(font()).height() + 2 * int(document()->documentMargin());
}

// The height asked for is dropped, so sizing a label changes its width only.
void TestLabel::setBounds(const ComponentBounds &b)
{
    TestComponent::setBounds({ b.left, b.top, b.width, autoHeight() });
}

void TestLabel::changeEvent(QEvent *event)
{
    TestRichText::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // A new font, the hover font included, changes the line height, so the label is resized at
        // once with its width kept.
        resize(width(), autoHeight());
    }
}

TestImage::TestImage(Tdesignform &form, QWidget *parent)
    : TestControl(form, ComponentKind::Image, parent)
{
    setFocusPolicy(Qt::NoFocus);
    setScaledContents(false);
}

void TestImage::showPicture(const QImage &picture)
{
    // Copies of a QImage share a cache key, so showing the same picture again skips the
    // conversion. The pixmap test lets the first call through, even for a null image whose key
    // equals that of the empty m_picture.
    if (picture.cacheKey() != m_picture.cacheKey() || pixmap().isNull()) {
        m_picture = picture;
        setPixmap(QPixmap::fromImage(picture));
    }
    // Runs for an unchanged picture too, which undoes any other size the control was given.
    resize(ControlSize(m_picture.size()));
}

void TestImage::setBounds(const ComponentBounds &b)
{
    // Only the position is taken from the request. Until a picture is shown, m_picture is null and
    // both sizes are 0.
    TestComponent::setBounds({ b.left, b.top, m_picture.width(), m_picture.height() });
}

} // namespace zorvo
