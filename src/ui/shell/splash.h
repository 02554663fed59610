#pragma once

#include "lookconfig.h"

#include <QPoint>
#include <QSize>
#include <QWidget>

namespace zorvo {

class PictureBox;

// Where the splash goes: centred on the screen, halves cut off, but never
// past the screen's left or top edge.
QPoint splashPlacement(const QSize &screen, const QSize &window);

// The splash shown while the book starts: a borderless window on top of
// the others, exactly the size of its picture (look element 0).
class SplashWindow : public QWidget, public LookTarget {
    Q_OBJECT

public:
    explicit SplashWindow(QWidget *parent = nullptr);

    PictureBox *image() const { return m_image; }

    void setLookPicture(LookId element, const QImage &picture) override;
    void positionControlsExecute() override { }

protected:
    void showEvent(QShowEvent *event) override;

private:
    PictureBox *m_image = nullptr; // Image1
};

} // namespace zorvo
