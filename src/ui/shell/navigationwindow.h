#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QWidget>

class QAction;
class QMenu;

namespace zorvo {

struct BookSettings;
class ButtonArea;

// The navigation face in the given colour: every pixel that is not pure
// white takes the colour, white stays white. Transparent parts of the
// picture count as white, as if it lay on a white sheet.
QImage recolouredFace(const QImage &face, const QColor &colour);

// The window shape of a face: for each row the maximal runs of pixels that
// are not pure white, as one-pixel-high rectangles. An all-white face gives
// an empty region.
QRegion faceRegion(const QImage &face);

// Where the navigation window first appears: 40 pixels in from the right
// edge and 10 pixels up from the bottom edge of the main window.
QPoint navigationFirstPlace(const QRect &mainWindowFrame, const QSize &window);

// The floating back, forward and contents buttons: a borderless window that
// stays on top, shaped like its face and dragged by the face.
class NavigationWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize DesignSize { 104, 65 };

    // navBut is the built-in face picture; the colour and the hint come from
    // the book's settings whenever they are needed.
    NavigationWindow(const BookSettings &settings, const QImage &navBut, QWidget *parent = nullptr);

    const QImage &faceBitmap() const { return m_face; }
    QMenu *popupMenu() const { return m_menu; }
    ButtonArea *backButton() const { return m_back; }
    ButtonArea *forwardButton() const { return m_forward; }
    ButtonArea *contentsButton() const { return m_contents; }

    // Shapes the window from a freshly coloured face, places it beside the
    // main window's bottom-right corner on its first showing, and shows it.
    void showNavButtons(const QRect &mainWindowFrame);
    // Called whenever the current item changes, with the captions of the
    // items the three moves would reach.
    void setNavigationHints(const QString &back, const QString &forward, const QString &contents);
    // Recolours the face after the settings changed; the shape stays.
    void recolourNavigationFace();

signals:
    void backRequested();
    void forwardRequested();
    void contentsRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QImage colouredFace() const;
    ButtonArea *makeButton(const char *name, const QRect &geometry, const QString &hint);

    const BookSettings &m_settings;
    QImage m_builtInFace;
    QImage m_face; // FaceBitmap
    ButtonArea *m_back = nullptr;
    ButtonArea *m_forward = nullptr;
    ButtonArea *m_contents = nullptr;
    QMenu *m_menu = nullptr;
    bool m_dragging = false;
    QPoint m_dragOffset; // from the window's corner to the pressed point, in screen terms
};

} // namespace zorvo
