/*
 * Keeps one question's component records and their on-screen controls in step, both when the
 * question is designed and when it is answered. Records enter through addComponent(), which links
 * a new control to each and reads the result back; applyComponentRecord() later carries record
 * values to the control, and readComponentRecord() carries them the other way and refreshes the
 * inspector. A question is swapped by parking the present components, which empties the window,
 * and then restoring the next list. The remaining code places components from the palette and fits
 * the client area to a question's outer size once the window's frame is known.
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

QuestionWindow::QuestionWindow(const TestPackage &tests, const Session &session, const TestRun &run, QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , m_tests(tests)
    , m_session(session)
    , m_run(run)
    , m_windowFont(questionWindowFontRecord())
    , m_defaultPicture(drawDefaultPicture())
{
    setObjectName(QStringLiteral("designform"));
    setWindowTitle(QStringLiteral("TestForm"));
    move(197, 86);
    // The window is still hidden, so Qt holds the resize event back until it is shown.
    // resizeEvent() uses m_timePanel, which does not exist yet at this point.
    resize(423, 332);
    QPalette p = palette();
    // windowColor() reads this palette entry back, so a white label takes this colour during a
    // test.
    p.setColor(QPalette::Window, StoredColour::toQColor(StoredColour::BtnFace));
    setPalette(p);
    setAutoFillBackground(true);
    setFont(windowFont());

    m_popupMenu = new QMenu(this);
    m_popupMenu->setObjectName(QStringLiteral("PopupMenu1"));
    m_deleteAction = m_popupMenu->addAction(QStringLiteral("удалить"));
    m_deleteAction->setObjectName(QStringLiteral("N1"));
    // The handler reads m_popupTag when the action fires, not when it is connected, so it deletes
    // the component whose index popupComponentMenu() stored last.
    connect(m_deleteAction, &QAction::triggered, this, [this] { deleteComponent(m_popupTag); });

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

    m_inspector = std::make_unique<ObjectInspector>(tests.rtfDocuments, *this);
}

// Child widgets left alive here would be deleted by QWidget's destructor, which runs after this
// class's members, the inspector among them, are gone.
QuestionWindow::~QuestionWindow()
{
    // The controls go before the inspector that their handlers refresh.
    for (int k = 0; k < 6; ++k) {
        const auto kind = ComponentKind(k);
        while (m_links.controlCount(kind) > 0) {
            delete static_cast<TestComponent *>(m_links.takeControl(kind, m_links.controlCount(kind) - 1));
        }
    }
}

QImage QuestionWindow::drawDefaultPicture()
{
    QImage picture(105, 105, QImage::Format_RGB32);
    picture.fill(QColor(0xE0, 0xE0, 0xE0));
    QPainter painter(&picture);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    // A one-pixel outline reaches one pixel past the given width, so 104 covers pixels 0 to 104 of
    // the 105. The inner frame covers 3 to 101, which leaves three pixels free on each side.
    painter.drawRect(0, 0, picture.width() - 1, picture.height() - 1);
    painter.drawRect(3, 3, picture.width() - 7, picture.height() - 7);
    painter.setFont(windowFont());
    painter.setPen(QColor(0x60, 0x60, 0x60));
    painter.drawText(picture.rect(), Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("нет рисунка"));
    return picture;
}

bool QuestionWindow::editing() const
{
    return m_session.editingTests;
}

// Decides whether createControl() shows the stored check marks. In an ordinary run it is false and
// the boxes start clear.
bool QuestionWindow::showsAnswers() const
{
    return editing() || m_run.analysisMode;
}

QColor QuestionWindow::windowColor() const
{
    return palette().color(QPalette::Window);
}

// The cast holds because createControl() attaches only what newControl() made.
TestComponent *QuestionWindow::control(ComponentKind kind, int c) const
{
    return static_cast<TestComponent *>(m_links.control(kind, c));
}

TestComponent *QuestionWindow::controlOfRecord(int i) const
{
    return static_cast<TestComponent *>(m_links.controlOf(i));
}

// The count passed on is taken before the new control exists, so the first component of a kind
// gets 0. The window's own font becomes the component's font.
int QuestionWindow::placeNewComponent(ComponentKind kind, int x, int y)
{
    if (kind == ComponentKind::Unknown) {
        return -1;
    }
    return addComponent(newComponentRec(kind, x, y, m_links.controlCount(kind), m_windowFont));
}

// The record is appended first because the control is linked to it by index. Reading the control
// back afterwards puts a size that the control chose for itself into the record, and makes the
// inspector show the new component.
int QuestionWindow::addComponent(const ComponentRecord &record)
{
    const int i = m_links.appendRecord(record);
    if (record.kind() == ComponentKind::Unknown) {
        liveComponents()[i].controlIndex = -1; // stays in the list without a control
        return i;
    }
    const int c = createControl(liveComponents().at(i), i);
    readComponentRecord(i, control(record.kind(), c));
    return i;
}

// The window is the parent of each control, but removal goes through m_links, so that no link is
// left to a deleted control. Unknown gives null.
TestComponent *QuestionWindow::newControl(ComponentKind kind)
{
    switch (kind) {
    case ComponentKind::Button:
        return new TestButton(*this, this);
    case ComponentKind::CheckBox:
        return new TestCheckBox(*this, this);
    case ComponentKind::RadioButton:
        return new TestRadioButton(*this, this);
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

// Sets up the control without its rich text or stored picture: a text box starts empty and an
// image shows the default picture until applyComponentRecord() loads the real content.
int QuestionWindow::createControl(const ComponentRecord &record, int recIndex)
{
    const ComponentKind kind = record.kind();
    TestComponent *c = newControl(kind);
    if (!c) {
        return -1;
    }
    const int index = m_links.attachControl(recIndex, c);
    const ComponentKindTraits &traits = c->traits();

    c->setBounds({ record.left, record.top, record.width, record.height });
    if (traits.captionText) {
        c->setCaptionText(shownText(record.caption.text()));
    } else if (kind == ComponentKind::Image) {
        c->setCaptionText(record.caption.text()); // the picture's number
    }
    c->setHintText(shownText(record.hint.text()));
    c->setCursorCode(record.cursor);
    c->setComponentFont(record.font);

    if (traits.checkable && showsAnswers()) {
        c->setCheckState(record.checked != 0); // during a test every answer starts clear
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
    c->setBounds({ record.left, record.top, record.width, record.height });

    // The edit state is shared by all components, so a drag start noted before this control
    // existed is dropped.
    m_editState.dragStartX = -1;
    m_editState.dragStartY = -1;
    // Qt leaves a child hidden when it is added to a window that is already visible, hence the
    // explicit call.
    c->widget()->show();
    return index;
}

// For input fields and labels the record's font colour serves as the background colour. A white
// input field stays white during a test; only a white label blends in.
QColor QuestionWindow::richBackground(ComponentKind kind, const ComponentRecord &record) const
{
    // A white label takes the window's colour during a test: it reads as text
    // on the window rather than as a box.
    if (kind == ComponentKind::Label && !editing() && record.font.color == StoredColour::White) {
        return windowColor();
    }
    return StoredColour::toQColor(record.font.color);
}

void QuestionWindow::readComponentRecord(int i, TestComponent *control)
{
    ComponentRecords &live = liveComponents();
    if (i < 0 || i >= live.size() || !control) {
        return;
    }
    ComponentRecord &r = live[i];
    // What the control shows is read back only where it differs from what
    // the record shows: a value brought into range, or a character shown
    // for one it cannot show, stays in the record as it was stored.
    const ComponentBounds b = control->bounds();
    // A difference in any one of the four values writes back all four.
    if (QRect(b.left, b.top, b.width, b.height) != controlGeometry(r.left, r.top, r.width, r.height)) {
        r.left = b.left;
        r.top = b.top;
        r.width = b.width;
        r.height = b.height;
    }
    const auto readText = [](ShortString &stored, const QString &shown) {
        if (shown != shownText(stored.text())) {
            stored.setText(shown);
        }
    };
    // The cursor and the font are copied without such a comparison.
    r.cursor = control->cursorCode();
    readText(r.hint, control->hintText());
    r.font = control->componentFont();
    switch (r.kind()) {
    case ComponentKind::Button:
    case ComponentKind::Image:
        readText(r.caption, control->captionText());
        break;
    case ComponentKind::CheckBox:
    case ComponentKind::RadioButton:
        readText(r.caption, control->captionText());
        r.checked = control->checkState() ? 1 : 0;
        // Checking one radio button clears the mark in the other radio records, so the list agrees
        // with a single choice.
        if (r.kind() == ComponentKind::RadioButton && r.checked) {
            clearOtherRadioChecks(live, i);
        }
        break;
    // The caption of these kinds is the number of a document, not visible text, so nothing is read
    // back into it.
    case ComponentKind::Edit:
    case ComponentKind::Label:
    case ComponentKind::Unknown:
        break;
    }
    m_inspector->inspectComponent(i, live);
}

// The record comes by value: its link is overwritten below, and showRewrittenRtf() passes an
// element of the very list that is being written. A record without a control is still stored.
void QuestionWindow::applyComponentRecord(int i, ComponentRecord record)
{
    ComponentRecords &live = liveComponents();
    if (i < 0 || i >= live.size()) {
        return;
    }
    TestComponent *c = controlOfRecord(i);
    if (c) {
        switch (c->kind()) {
        case ComponentKind::Button:
        case ComponentKind::CheckBox:
        case ComponentKind::RadioButton:
            c->setCaptionText(shownText(record.caption.text()));
            c->setComponentFont(record.font);
            if (c->traits().checkable) {
                c->setCheckState(record.checked != 0);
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
    record.controlIndex = live.at(i).controlIndex;
    live[i] = record;
    if (c) {
        // The bounds follow the font, text and picture, in the same order as in createControl(),
        // because auto-sized kinds depend on those.
        c->setBounds({ record.left, record.top, record.width, record.height });
        c->setCursorCode(record.cursor);
        c->setHintText(shownText(record.hint.text()));
    }
}

void QuestionWindow::applyRichText(TestRichText &box, const ComponentRecord &record)
{
    // An empty caption leaves the present content alone and changes only the background.
    if (!record.caption.isEmpty()) {
        const QList<RtfDocument> &strings = m_tests.rtfDocuments;
        if (const auto n = captionListIndex(record.caption, int(strings.size()))) {
            box.showRtf(strings.at(*n));
        } else {
            box.clearContent(); // names no document: shows nothing
        }
    }
    box.setBackgroundColor(richBackground(box.kind(), record));
}

void QuestionWindow::applyPicture(TestImage &image, const ComponentRecord &record)
{
    // The caption is kept as written even when it names no picture and the default one is shown.
    image.pictureIndex = record.caption.text();
    const PictureStore &pictures = m_tests.pictures;
    const auto n = captionListIndex(record.caption, pictures.size());
    image.showPicture(n ? pictures.picture(*n) : m_defaultPicture);
    image.setComponentFont(record.font);
}

// The control goes first, while the record still holds the index that finds it. Afterwards the
// inspector moves to the last record: deleting any of five leaves index 3 inspected, and deleting
// the only one passes -1. An index out of range deletes nothing but still refreshes the inspector.
void QuestionWindow::deleteComponent(int i)
{
    if (i >= 0 && i < liveComponents().size()) {
        if (controlOfRecord(i)) {
            const ComponentRecord &r = liveComponents().at(i);
            removeControl(r.kind(), r.controlIndex);
        }
        m_links.removeRecord(i);
    }
    m_inspector->inspectComponent(int(liveComponents().size()) - 1, liveComponents());
}

void QuestionWindow::removeControl(ComponentKind kind, int c)
{
    delete static_cast<TestComponent *>(m_links.takeControl(kind, c));
}

void QuestionWindow::parkComponents()
{
    // A list of its own, never shared with a stored question.
    parkedComponents = ComponentRecords(liveComponents().cbegin(), liveComponents().cend());
    while (!liveComponents().isEmpty()) {
        deleteComponent(0);
    }
    // An emptied window thus counts as unchanged in componentsChanged().
    m_transferred.clear();
}

// This only adds, so the window has to be emptied by parkComponents() first, or the old components
// stay in front of the new ones.
void QuestionWindow::restoreComponents()
{
    const ComponentRecords parked = parkedComponents;
    for (const ComponentRecord &rec : parked) {
        addComponent(rec);
    }
    // The snapshot is taken from the live records, after addComponent() has read each control
    // back. Sizes adjusted on the way in therefore do not count as the author's changes.
    m_transferred = ComponentRecords(liveComponents().cbegin(), liveComponents().cend());
}

void QuestionWindow::popupComponentMenu(int recIndex, const QPoint &globalPos)
{
    // popup() returns at once, so the index must be stored for the action that may follow later.
    m_popupTag = recIndex;
    m_popupMenu->popup(globalPos);
}

void QuestionWindow::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // Taking the kind also releases the palette button, so one press places one component. The
    // point clicked becomes its top-left corner.
    if (const std::optional<ComponentKind> kind = m_editor ? m_editor->takePaletteKind() : std::nullopt) {
        const QPoint p = event->position().toPoint();
        placeNewComponent(*kind, p.x(), p.y());
    }
}

void QuestionWindow::keyPressEvent(QKeyEvent *event)
{
    // Enter places the palette's component from the keyboard: under the
    // pointer when it is over the window, else near the top-left corner. The
    // component then takes the focus, to be moved with Ctrl and the arrows.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier) {
        // The palette is asked only after Enter is recognised, since asking releases its button.
        // With no button down the key goes on to QWidget.
        if (const std::optional<ComponentKind> kind = m_editor ? m_editor->takePaletteKind() : std::nullopt) {
            QPoint p = mapFromGlobal(QCursor::pos());
            if (!rect().contains(p)) {
                p = QPoint(8, 8);
            }
            TestComponent *placed = controlOfRecord(placeNewComponent(*kind, p.x(), p.y()));
            if (placed && placed->widget()->focusPolicy() != Qt::NoFocus) {
                placed->widget()->setFocus(Qt::OtherFocusReason);
            }
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void QuestionWindow::showRewrittenRtf(int n)
{
    const QString number = QString::number(n);
    for (int i = 0; i < liveComponents().size(); ++i) {
        const ComponentRecord &r = liveComponents().at(i);
        // The caption is compared as text: "3" matches document 3.
        if (kindTraits(r.kind()).richText && r.caption.text() == number) {
            applyComponentRecord(i, r);
        }
    }
}

void QuestionWindow::closeEvent(QCloseEvent *event)
{
    // While editing the window stays; it is hidden when the editor closes.
    if (editing() || (m_closeRule && !m_closeRule->questionWindowCloseRequested())) {
        event->ignore();
        return;
    }
    event->accept();
}

void QuestionWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The native window handle exists only once the window has been created for showing, so it
    // cannot be watched from the constructor. Comparing it with the last one installs the filter
    // again only for a new handle.
    if (QWindow *handle = windowHandle(); handle && handle != m_watchedHandle) {
        m_watchedHandle = handle;
        handle->installEventFilter(this);
    }
    const TestPackage &p = m_tests;
    if (editing() && p.currentTest >= 0 && p.currentTest < p.tests.size()) {
        const Questions &questions = p.tests.at(p.currentTest).questions;
        if (p.currentQuestion >= 0 && p.currentQuestion < questions.size()) {
            const Question &q = questions.at(p.currentQuestion);
            // The size is set before showing() is emitted, so its receivers find the question's
            // size in place. The author may still resize the window.
            setOuterSize(QSize(windowExtent(q.formWidth), windowExtent(q.formHeight)), false);
        }
    }
    emit showing();
}

void QuestionWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The strip is in no layout and is kept at the bottom by hand: with a client height of 332 and
    // a strip of 16 it starts at 316.
    m_timePanel->setGeometry(0, height() - m_timePanel->height(), width(), m_timePanel->height());
}

bool QuestionWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A window manager frames a window after it is shown, before it comes
    // on screen: the client area had been fitted to no frame, or another.
    if (watched == windowHandle() && event->type() == QEvent::Expose && m_outerSize.isValid()
        && windowFrame() != m_frameUsed) {
        applyOuterSize();
        emit frameArrived();
    }
    return QWidget::eventFilter(watched, event);
}

// Before the window is framed both rectangles are equal and all margins are zero.
QMargins QuestionWindow::windowFrame() const
{
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    return { inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
             outer.bottom() - inner.bottom() };
}

// Both values are kept so that eventFilter() can fit the window again when the frame arrives.
void QuestionWindow::setOuterSize(QSize outer, bool fixed)
{
    m_outerSize = outer;
    m_fixedSize = fixed;
    applyOuterSize();
}

void QuestionWindow::applyOuterSize()
{
    m_frameUsed = windowFrame();
    // An outer size of 431 by 366 with margins of 4 at the left, right and bottom and 30 at the
    // top leaves 423 by 332. A frame larger than the outer size gives 0, not a negative size.
    const QSize client = m_outerSize.shrunkBy(m_frameUsed).expandedTo(QSize(0, 0));
    if (m_fixedSize) {
        setFixedSize(client);
    } else {
        // An earlier setFixedSize() left equal minimum and maximum sizes, which would hold
        // resize() to the old size unless they are lifted first.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(client);
    }
}

void QuestionWindow::dockToEditor()
{
    if (!editing()) {
        return;
    }
    // Without an editor or a docking place the window stays where it is, and it is not moved to a
    // position it already has.
    if (const auto pos = m_editor ? m_editor->dockPosition() : std::nullopt; pos && *pos != this->pos()) {
        move(*pos);
    }
}

} // namespace zorvo
