#pragma once

#include <QImage>
#include <QLabel>
#include <QScrollArea>

namespace zorvo {

// Where a picture goes in a box that shows it: shrunk to the box's width,
// at the top, when it is wider (its proportions kept, the height rounded
// halves to even); otherwise at its natural size, centred across, and
// centred down unless it is taller than the box, when it starts at the top.
QRect FitPlacement(QSize picture, QSize box);

// A scroll box showing one picture placed by FitPlacement; a picture taller
// than the box scrolls. A left click on the picture is clicked().
class PictureView : public QScrollArea {
    Q_OBJECT

public:
    explicit PictureView(QWidget *parent = nullptr);

    // The picture control itself, for its name and its pop-up menu.
    QLabel *image() const { return m_image; }

    void setPicture(const QImage &picture);
    QImage picture() const { return m_picture; }
    // Empties the view: no picture, a zero-size picture control.
    void clear();

signals:
    void clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QWidget *m_canvas = nullptr;
    QLabel *m_image = nullptr;
    QImage m_picture;
};

} // namespace zorvo
