#pragma once

#include "records/rounding.h"

#include <QImage>
#include <QLabel>
#include <QScrollArea>

namespace zorvo {

// A scroll box showing one picture placed by fitPlacement; a picture taller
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
