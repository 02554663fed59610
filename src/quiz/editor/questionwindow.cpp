/*
 * Hosts the controls of one question and keeps them in step with a live list of component records.
 * AddComponent appends a record and builds its control, ReadComponentRec copies a control's state
 * into its record and passes it to the inspector, and ApplyComponentRec carries a record's values
 * to the control. m_links ties each record to its control, so records and controls are added and
 * removed through it. Edit and analysis mode decide whether stored answers are shown. The window
 * also keeps a wanted outer size and refits its client area when the frame changes.
 */
#include "questionwindow.h"

#include "objectinspector.h"

#include "book/session.h"
#include "records/controlvalues.h"
#include "widgets/fonts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace zorvo {

Tdesignform::Tdesignform(const TestPackage &tests, const Session &session, const TestRun &run, QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , m_tests(tests)
    , m_session(session)
    , m_run(run)
    , m_windowFont(DesignFormFontRec())
    , m_defaultPicture(drawDefaultPicture())
{
    setObjectName(QStringLiteral("designform"));
    setWindowTitle(QStringLiteral("TestForm"));
    move(197, 86);
    resize(423, 332);
    QPalette p = palette();
    p.setColor(QPalette::Window, TColor::toQColor(TColor::BtnFace));
    setPalette(p);
    setAutoFillBackground(true);
    setFont(WindowFont());

    m_popupMenu = new QMenu(this);
    m_popupMenu->setObjectName(QStringLiteral("PopupMenu1"));
    m_deleteAction = m_popupMenu->addAction(QStringLiteral("удалить"));
    m_deleteAction->setObjectName(QStringLiteral("N1"));
    // The index is read when the action fires, so it is the one popupComponentMenu stored last.
    connect(m_deleteAction, &QAction::triggered, this, [this] { DeleteComponent(m_popupTag); });

    m_timePanel = new QFrame(this);
    m_timePanel->setObjectName(QStringLiteral("TimePanel"));
    m_timePanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_timePanel->setLineWidth(1);
    m_timePanel->setFixedHeight(16);
    m_timeLabel = new QLabel(m_timePanel);
    m_timeLabel->setObjectName(QStringLiteral("Label1"));
    QFont bold = QApplication::font();
    bold.setBold(true);
    m_timeLabel->setFont(bold);
    m_timeLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto *strip = new QHBoxLayout(m_timePanel);
    strip->setContentsMargins(2, 0, 2, 0);
    strip->addWidget(m_timeLabel);
    m_timePanel->hide();

    // Created last, since it receives this window and should find its other parts in place.
    m_inspector = std::make_unique<TObjectInspector>(tests.RtfStrings, *this);
}

Tdesignform::~Tdesignform()
{
    // The controls go before the inspector that their handlers refresh.
    for (int k = 0; k < 6; ++k) {
        const auto kind = ComponentKind(k);
        while (m_links.controlCount(kind) > 0) {
            delete static_cast<TestComponent *>(m_links.takeControl(kind, m_links.controlCount(kind) - 1));
        }
    }
}

// The pen adds a pixel to the width and height drawRect is given, hence the smaller sizes. In the
// 105 pixel image the outer line runs from 0 to 104 and the inner from 3 to 101, a margin of 3 on
// every side.
QImage Tdesignform::drawDefaultPicture()
{
    QImage picture(105, 105, QImage::Format_RGB32);
    picture.fill(QColor(0xE0, 0xE0, 0xE0));
    QPainter painter(&picture);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(0, 0, picture.width() - 1, picture.height() - 1);
    painter.drawRect(3, 3, picture.width() - 7, picture.height() - 7);
    painter.setFont(WindowFont());
    painter.setPen(QColor(0x60, 0x60, 0x60));
    painter.drawText(picture.rect(), Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("нет рисунка"));
    return picture;
}

bool Tdesignform::editing() const
{
    return m_session.TestEditMode;
}

// Analysis shows the stored check states just as editing does.
bool Tdesignform::showsAnswers() const
{
    return editing() || m_run.AnalysisMode;
}

QColor Tdesignform::windowColor() const
{
    return palette().color(QPalette::Window);
}

TestComponent *Tdesignform::control(ComponentKind kind, int c) const
{
    return static_cast<TestComponent *>(m_links.control(kind, c));
}

TestComponent *Tdesignform::controlOfRecord(int i) const
{
    return static_cast<TestComponent *>(m_links.controlOf(i));
}

// Returns the new record's index, or -1 for an unknown kind, in which case nothing is added. The
// count is taken before the control exists: with two buttons present, the third is made with 2.
int Tdesignform::PlaceNewComponent(ComponentKind kind, int x, int y)
{
    if (kind == ComponentKind::Unknown) {
        return -1;
    }
    return AddComponent(NewComponentRec(kind, x, y, m_links.controlCount(kind), m_windowFont));
}

int Tdesignform::AddComponent(const TComponentRec &record)
{
    const int i = m_links.appendRecord(record);
    if (record.kind() == ComponentKind::Unknown) {
        LiveComponents()[i].ControlIndex = -1; // stays in the list without a control
        return i;
    }
    // The control is built from the record as it now lies in the list, so the append has to come
    // first.
    const int c = CreateControl(LiveComponents().at(i), i);
    // The read-back stores the bounds the control really took, which can differ for auto-sized
    // kinds. During a test it also writes the cleared check state into the live record, so
    // applying that record later does not reveal the answer.
    ReadComponentRec(i, control(record.kind(), c));
    return i;
}

TestComponent *Tdesignform::newControl(ComponentKind kind)
{
    switch (kind) {
    case ComponentKind::Button:
        return new testButton(*this, this);
    case ComponentKind::CheckBox:
        return new testCheckbox(*this, this);
    case ComponentKind::RadioButton:
        return new testRadioButton(*this, this);
    case ComponentKind::Edit:
        return new TestEdit(*this, this);
    case ComponentKind::Label:
        return new TestLabel(*this, this);
    case ComponentKind::Image:
        return new TestImage(*this, this);
    case ComponentKind::Unknown:
        break;
    }
    return nullptr;
}

// Returns the control's number among those of its kind, or -1 if the kind has no control. Rich
// text is not loaded here; it reaches the box through ApplyComponentRec.
int Tdesignform::CreateControl(const TComponentRec &record, int recIndex)
{
    const ComponentKind kind = record.kind();
    TestComponent *c = newControl(kind);
    if (!c) {
        return -1;
    }
    const int index = m_links.attachControl(recIndex, c);
    const ComponentKindTraits &traits = c->traits();

    c->setBounds({ record.Left, record.Top, record.Width, record.Height });
    // An image's caption is its picture index as text. The control must be given it too, because
    // ReadComponentRec copies captionText back into the record.
    if (traits.captionText || kind == ComponentKind::Image) {
        c->setCaptionText(record.Caption.text());
    }
    c->setHintText(record.Hint.text());
    c->setCursorCode(record.Cursor);
    c->setComponentFont(record.Font);

    if (traits.checkable && showsAnswers()) {
        c->setCheckState(record.Checked != 0); // during a test every answer starts clear
    }
    if (traits.richText) {
        auto *box = static_cast<TestRichText *>(c);
        box->clearContent(); // the index in Caption is never shown as text
        box->setBackgroundColor(richBackground(kind, record));
    }
    if (kind == ComponentKind::Image) {
        static_cast<TestImage *>(c)->showPicture(m_defaultPicture);
    }
    // Auto-sized kinds take their size now that their font and picture are set.
    c->setBounds({ record.Left, record.Top, record.Width, record.Height });

    m_editState.DragStartX = -1;
    m_editState.DragStartY = -1;
    c->widget()->show();
    return index;
}

// For the rich-text kinds the record's font colour serves as the background of the box.
QColor Tdesignform::richBackground(ComponentKind kind, const TComponentRec &record) const
{
    // A white label takes the window's colour during a test: it reads as text
    // on the window rather than as a box.
    if (kind == ComponentKind::Label && !editing() && record.Font.Color == TColor::White) {
        return windowColor();
    }
    return TColor::toQColor(record.Font.Color);
}

// Copies from control to record, the opposite way to ApplyComponentRec. A bad index or a null
// control changes nothing and leaves the inspector alone.
void Tdesignform::ReadComponentRec(int i, TestComponent *control)
{
    Tcomponents &live = LiveComponents();
    if (i < 0 || i >= live.size() || !control) {
        return;
    }
    TComponentRec &r = live[i];
    const ComponentBounds b = control->bounds();
    r.Left = b.left;
    r.Top = b.top;
    r.Width = b.width;
    r.Height = b.height;
    r.Cursor = control->cursorCode();
    r.Hint.setText(control->hintText());
    r.Font = control->componentFont();
    switch (r.kind()) {
    case ComponentKind::Button:
    case ComponentKind::Image:
        r.Caption.setText(control->captionText());
        break;
    case ComponentKind::CheckBox:
    case ComponentKind::RadioButton:
        r.Caption.setText(control->captionText());
        r.Checked = control->checkState() ? 1 : 0;
        if (r.kind() == ComponentKind::RadioButton && r.Checked) {
            ClearOtherRadioChecks(live, i);
        }
        break;
    // The caption of these kinds names an RTF document, while the control shows its content.
    // Reading text back would lose that link, so the caption stays as stored.
    case ComponentKind::Edit:
    case ComponentKind::Label:
    case ComponentKind::Unknown:
        break;
    }
    m_inspector->InspectComponent(i, live);
}

// The record is taken by value because a caller may pass an element of the live list itself, as
// ShowRewrittenRtf does, and that element is overwritten below. A record without a control is
// still stored.
void Tdesignform::ApplyComponentRec(int i, TComponentRec record)
{
    Tcomponents &live = LiveComponents();
    if (i < 0 || i >= live.size()) {
        return;
    }
    TestComponent *c = controlOfRecord(i);
    if (c) {
        switch (c->kind()) {
        case ComponentKind::Button:
        case ComponentKind::CheckBox:
        case ComponentKind::RadioButton:
            c->setCaptionText(record.Caption.text());
            c->setComponentFont(record.Font);
            if (c->traits().checkable) {
                c->setCheckState(record.Checked != 0);
            }
            break;
        case ComponentKind::Edit:
        case ComponentKind::Label:
            applyRichText(*static_cast<TestRichText *>(c), record);
            break;
        case ComponentKind::Image:
            applyPicture(*static_cast<TestImage *>(c), record);
            break;
        case ComponentKind::Unknown:
            break;
        }
    }
    // The link belongs to the window, not to the values being applied.
    record.ControlIndex = live.at(i).ControlIndex;
    // Stored after the content setters, so anything they caused to change in this record is
    // replaced by the applied values.
    live[i] = record;
    if (c) {
        // Bounds come after caption, font and picture, because auto-sized kinds depend on those.
        c->setBounds({ record.Left, record.Top, record.Width, record.Height });
        c->setCursorCode(record.Cursor);
        c->setHintText(record.Hint.text());
    }
}

// An empty caption leaves the present content standing, whereas a caption that names no document
// clears it. The background is set in either case.
void Tdesignform::applyRichText(TestRichText &box, const TComponentRec &record)
{
    if (!record.Caption.isEmpty()) {
        const QList<stringstream> &strings = m_tests.RtfStrings;
        if (const auto n = CaptionListIndex(record.Caption, int(strings.size()))) {
            box.showRtf(strings.at(*n));
        } else {
            box.clearContent(); // names no document: shows nothing
        }
    }
    box.setBackgroundColor(richBackground(box.kind(), record));
}

void Tdesignform::applyPicture(TestImage &image, const TComponentRec &record)
{
    // The text is kept even if it names no picture, so the default picture on screen does not
    // replace the index.
    image.PictureIndex = record.Caption.text();
    const PictureStore &pictures = m_tests.TestPictures;
    const auto n = CaptionListIndex(record.Caption, pictures.size());
    image.showPicture(n ? pictures.picture(*n) : m_defaultPicture);
    image.setComponentFont(record.Font);
}

// The control goes first, while the record can still tell its kind and number. An index out of
// range deletes nothing but still refreshes the inspector.
void Tdesignform::DeleteComponent(int i)
{
    if (i >= 0 && i < LiveComponents().size()) {
        if (controlOfRecord(i)) {
            const TComponentRec &r = LiveComponents().at(i);
            RemoveControl(r.kind(), r.ControlIndex);
        }
        m_links.removeRecord(i);
    }
    // Selects the last remaining record: after one of four is deleted, index 2. With an empty list
    // the index is -1.
    m_inspector->InspectComponent(int(LiveComponents().size()) - 1, LiveComponents());
}

void Tdesignform::RemoveControl(ComponentKind kind, int c)
{
    delete static_cast<TestComponent *>(m_links.takeControl(kind, c));
}

void Tdesignform::ParkComponents()
{
    // A list of its own, never shared with a stored question.
    ParkedComponents = Tcomponents(LiveComponents().cbegin(), LiveComponents().cend());
    // Each removal moves the next record to index 0, so three records take three rounds.
    while (!LiveComponents().isEmpty()) {
        DeleteComponent(0);
    }
    m_transferred.clear();
}

// Rebuilds the controls from the parked list, which stays filled, so it can be restored again. The
// records are appended to whatever the window holds.
void Tdesignform::RestoreComponents()
{
    const Tcomponents parked = ParkedComponents;
    for (const TComponentRec &rec : parked) {
        AddComponent(rec);
    }
    // Taken after the controls were built, so this copy holds the values read back from them
    // rather than the parked ones.
    m_transferred = Tcomponents(LiveComponents().cbegin(), LiveComponents().cend());
}

void Tdesignform::popupComponentMenu(int recIndex, const QPoint &globalPos)
{
    // Stored before the menu opens, because popup returns at once and the delete action fires
    // later.
    m_popupTag = recIndex;
    m_popupMenu->popup(globalPos);
}

void Tdesignform::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // With no kind to place, the press does nothing more. The position is relative to this window,
    // as are the bounds of the controls in it.
    if (const std::optional<ComponentKind> kind = m_editor->TakePaletteKind()) {
        const QPoint p = event->position().toPoint();
        PlaceNewComponent(*kind, p.x(), p.y());
    }
}

void Tdesignform::keyPressEvent(QKeyEvent *event)
{
    // Enter places the palette's component from the keyboard: under the
    // pointer when it is over the window, else near the top-left corner. The
    // component then takes the focus, to be moved with Ctrl and the arrows.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier) {
        // The palette is asked only once the key has matched. Without a kind to place, the key
        // goes on to the base class.
        if (const std::optional<ComponentKind> kind = m_editor->TakePaletteKind()) {
            // Turns the screen position into a window position: with the client area at 200, 100
            // and the pointer at 250, 130, the result is 50, 30.
            QPoint p = mapFromGlobal(QCursor::pos());
            if (!rect().contains(p)) {
                p = QPoint(8, 8);
            }
            TestComponent *placed = controlOfRecord(PlaceNewComponent(*kind, p.x(), p.y()));
            if (placed && placed->widget()->focusPolicy() != Qt::NoFocus) {
                placed->widget()->setFocus(Qt::OtherFocusReason);
            }
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// Applies the records that use document n again, unchanged, so their boxes load its new content.
// Captions are compared as text: for n = 7 only "7" matches, not "07".
void Tdesignform::ShowRewrittenRtf(int n)
{
    const QString number = QString::number(n);
    for (int i = 0; i < LiveComponents().size(); ++i) {
        const TComponentRec &r = LiveComponents().at(i);
        if (KindTraits(r.kind()).richText && r.Caption.text() == number) {
            ApplyComponentRec(i, r);
        }
    }
}

void Tdesignform::closeEvent(QCloseEvent *event)
{
    // While editing the window stays; it is hidden when the editor closes.
    if (editing() || !m_closeRule->QuestionWindowCloseRequested()) {
        event->ignore();
        return;
    }
    event->accept();
}

void Tdesignform::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The filter belongs on the native window, which receives the expose events. Remembering the
    // handle avoids installing it again on every show, yet a different handle is picked up.
    if (QWindow *handle = windowHandle(); handle && handle != m_watchedHandle) {
        m_watchedHandle = handle;
        handle->installEventFilter(this);
    }
    const TestPackage &p = m_tests;
    // Both indexes are checked before use, as no test or question need be selected; the window
    // then keeps its size.
    if (editing() && p.CurrentTest >= 0 && p.CurrentTest < p.Tests.size()) {
        const Tqn_s &questions = p.Tests.at(p.CurrentTest).Questions;
        if (p.CurrentQuestion >= 0 && p.CurrentQuestion < questions.size()) {
            const oneq &q = questions.at(p.CurrentQuestion);
            setOuterSize(QSize(WindowExtent(q.FormWidth), WindowExtent(q.FormHeight)), false);
        }
    }
    emit showing();
}

void Tdesignform::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Pins the strip to the bottom edge: at a height of 332 its top is 316. Qt holds back the
    // resize event of a hidden widget until it is shown, so the constructor's own resize does not
    // arrive here before the panel exists.
    m_timePanel->setGeometry(0, height() - m_timePanel->height(), width(), m_timePanel->height());
}

bool Tdesignform::eventFilter(QObject *watched, QEvent *event)
{
    // A window manager frames a window after it is shown, before it comes
    // on screen: the client area had been fitted to no frame, or another.
    if (watched == windowHandle() && event->type() == QEvent::Expose && m_outerSize.isValid()
        && windowFrame() != m_frameUsed) {
        // This records the frame it used, so later expose events do nothing until the frame
        // differs again. The size is invalid, and the filter idle, until setOuterSize has been
        // called.
        applyOuterSize();
        emit frameArrived();
    }
    return QWidget::eventFilter(watched, event);
}

// QRect's right and bottom are inclusive in both rectangles, so the differences are exact. An
// outer 431 by 363 at 100, 100 around an inner 423 by 329 at 104, 130 gives 4 left, 30 top, 4
// right and 4 bottom.
QMargins Tdesignform::windowFrame() const
{
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    return { inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
             outer.bottom() - inner.bottom() };
}

// Size and mode are remembered, not just applied, so eventFilter can fit them again to a new
// frame.
void Tdesignform::setOuterSize(QSize outer, bool fixed)
{
    m_outerSize = outer;
    m_fixedSize = fixed;
    applyOuterSize();
}

void Tdesignform::applyOuterSize()
{
    m_frameUsed = windowFrame();
    // An outer 431 by 363 less borders of 4, 30, 4 and 4 leaves 423 by 329. A frame larger than
    // the wanted size gives 0 instead of a negative extent.
    const QSize client = m_outerSize.shrunkBy(m_frameUsed).expandedTo(QSize(0, 0));
    if (m_fixedSize) {
        setFixedSize(client);
    } else {
        // An earlier setFixedSize pinned both limits, and resize would be held to them, so they
        // are opened first.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(client);
    }
}

void Tdesignform::DockToEditor()
{
    if (!editing()) {
        return;
    }
    // Moves only when the editor offers a position that differs from the present one, so repeated
    // calls cause no needless moves.
    if (const auto pos = m_editor->DockPosition(); pos && *pos != this->pos()) {
        move(*pos);
    }
}

} // namespace zorvo
