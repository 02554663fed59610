/*
 * Colours a built-in face picture, cuts the window to the face's non-white pixels and lets the
 * reader drag it about. The buttons and the popup menu raise the same three request signals, and
 * moving through the book is left to whoever is connected. The painted picture is m_face, set in
 * the constructor and by recolourNavigationFace, while showNavButtons works out mask, width and
 * place from a face of its own. Both come from the untouched built-in picture and the colour then
 * in the settings.
 */
#include "navigationwindow.h"

#include "book/bookrecords.h"
#include "lookcontrols.h"
#include "records/colour.h"

#include <QCloseEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace zorvo {

namespace {

constexpr QRgb PureWhite = 0xFFFFFF;

bool isWhite(QRgb pixel)
{
    // RGB32 pixels carry 0xFF in the top byte, so it is masked off before comparing: 0xFFFFFFFF
    // becomes 0xFFFFFF and matches, 0xFFFEFFFF becomes 0xFEFFFF and does not.
    return (pixel & 0xFFFFFF) == PureWhite;
}

} // namespace

// A half-transparent pixel blends with the white sheet to an off-white shade and so takes the full
// colour, which leaves hard edges. A null face gives a null image.
QImage recolouredFace(const QImage &face, const QColor &colour)
{
    if (face.isNull()) {
        return {};
    }
    QImage result(face.size(), QImage::Format_RGB32);
    result.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are rewritten directly through
        // scanLine.
        QPainter painter(&result);
        painter.drawImage(0, 0, face);
    }
    const QRgb paint = colour.rgb();
    for (int y = 0; y < result.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            if (!isWhite(line[x])) {
                line[x] = paint;
            }
        }
    }
    return result;
}

QRegion faceRegion(const QImage &face)
{
    QRegion region;
    const QImage image = face.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        int x = 0;
        // Each pass skips white, then measures one run. For the row white, red, red, white, red,
        // white it adds x 1 width 2, then x 4 width 1; the last pass finds only white, so start
        // equals x and nothing is added.
        while (x < image.width()) {
            while (x < image.width() && isWhite(line[x])) {
                ++x;
            }
            const int start = x;
            while (x < image.width() && !isWhite(line[x])) {
                ++x;
            }
            if (x > start) {
                region += QRect(start, y, x - start, 1);
            }
        }
    }
    return region;
}

QPoint navigationFirstPlace(const QRect &mainWindowFrame, const QSize &window)
{
    // Uses left plus width because QRect::right() is one less. A 1024 by 768 frame at 0,0 and a
    // 104 by 65 window give 880, 693.
    return { mainWindowFrame.left() + mainWindowFrame.width() - window.width() - 40,
             mainWindowFrame.top() + mainWindowFrame.height() - window.height() - 10 };
}

// The settings are held by reference and must outlive the window.
NavigationWindow::NavigationWindow(const BookSettings &settings, const QImage &navBut, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    , m_settings(settings)
    , m_builtInFace(navBut)
{
    setObjectName(QStringLiteral("NaviForm"));
    // The buttons go away with the application; they never keep it running.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Without tracking, moves arrive only while a button is held, and mouseMoveEvent could not set
    // the hint on hover.
    setMouseTracking(true);
    // A palette: the hints show while the reader works in the main window,
    // and neither the buttons coming on screen nor a click on them takes the
    // keyboard from where the reader has it (in the page, say). The main
    // window has the buttons' keys: Alt+Left, Alt+Right and Alt+Home.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Навигация"));
    resize(DesignSize);

    // The rectangles overlap slightly: row 16 belongs to both back and forward, rows 32 to 34 to
    // both forward and contents. Children made later lie on top, so the order of creation decides
    // which one gets the press.
    m_back = makeButton("RxLabel1", QRect(0, 0, 41, 17), QStringLiteral("Назад"));
    m_forward = makeButton("RxLabel2", QRect(0, 16, 41, 19), QStringLiteral("Вперед"));
    m_contents = makeButton("RxLabel3", QRect(0, 32, 17, 17), QStringLiteral("К оглавлению"));
    connect(m_back, &ButtonArea::clicked, this, &NavigationWindow::backRequested);
    connect(m_forward, &ButtonArea::clicked, this, &NavigationWindow::forwardRequested);
    connect(m_contents, &ButtonArea::clicked, this, &NavigationWindow::contentsRequested);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("RxPopupMenu1"));
    const auto item = [this](const char *name, const QString &caption, void (NavigationWindow::*signal)()) {
        QAction *action = m_menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, signal);
    };
    item("N1", QStringLiteral("Вперед"), &NavigationWindow::forwardRequested);
    item("N2", QStringLiteral("Назад"), &NavigationWindow::backRequested);
    item("N3", QStringLiteral("Оглавление"), &NavigationWindow::contentsRequested);

    m_face = colouredFace();
}

ButtonArea *NavigationWindow::makeButton(const char *name, const QRect &geometry, const QString &hint)
{
    auto *label = new ButtonArea(this);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setCursor(Qt::PointingHandCursor);
    label->setToolTip(hint);
    return label;
}

// Starts from the built-in picture each time, since colouring an already coloured face with white
// would lose its shape for good.
QImage NavigationWindow::colouredFace() const
{
    return recolouredFace(m_builtInFace, StoredColour::toQColor(m_settings.navButtonsColor));
}

void NavigationWindow::showNavButtons(const QRect &mainWindowFrame)
{
    const QImage shape = colouredFace();
    const QRegion region = faceRegion(shape);
    // An empty region comes from a missing face, an all-white one or a white colour; the window
    // then stays a plain rectangle.
    if (region.isEmpty()) {
        clearMask();
    } else {
        setMask(region);
    }
    if (!shape.isNull()) {
        resize(shape.width(), height());
    }
    // A visible window stays where the reader dragged it, while a hidden one is placed in the
    // corner again. The resize comes first because the place depends on the width.
    if (!isVisible()) {
        move(navigationFirstPlace(mainWindowFrame, size()));
    }
    update();
    show();
}

void NavigationWindow::setNavigationHints(const QString &back, const QString &forward, const QString &contents)
{
    const QString go = QStringLiteral("Перейти к ");
    m_back->setToolTip(go + back);
    m_forward->setToolTip(go + forward);
    m_contents->setToolTip(go + contents);
}

void NavigationWindow::recolourNavigationFace()
{
    m_face = colouredFace();
    update();
}

void NavigationWindow::paintEvent(QPaintEvent *)
{
    if (m_face.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.drawImage(0, 0, m_face);
}

void NavigationWindow::mousePressEvent(QMouseEvent *event)
{
    // Presses on the buttons arrive here too, as the buttons pass them on:
    // they open the menu but never start a drag.
    if (event->button() == Qt::RightButton) {
        m_menu->popup(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && !childAt(event->position().toPoint())) {
        m_dragging = true;
        // With the window at 880, 693 and a press at 900, 700 the offset is 20, 7; moving the
        // pointer to 950, 720 puts the window at 930, 713.
        m_dragOffset = event->globalPosition().toPoint() - pos();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void NavigationWindow::mouseMoveEvent(QMouseEvent *event)
{
    // The held button is checked as well, so a release that never reached this window does not
    // leave it following the pointer.
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
    }
    QString hint = m_settings.navButtonsHint.text();
    // The pair must go first: replacing single carriage returns before it would turn one line
    // break into two.
    hint.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    hint.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    setToolTip(hint);
    QWidget::mouseMoveEvent(event);
}

void NavigationWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
    }
    QWidget::mouseReleaseEvent(event);
}

void NavigationWindow::closeEvent(QCloseEvent *event)
{
    // The reader cannot close the buttons (Alt+F4 and the like come from the
    // window system); the program's own close, as when it quits, goes through.
    if (event->spontaneous()) {
        // Close events arrive accepted, so returning without this would still close the window.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace zorvo
