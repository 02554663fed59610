#pragma once

#include <QImage>
#include <QWidget>

namespace zorvo {

// A picture on the shell's frame: drawn stretched over whatever size the
// layout gives it. A control without a picture is 0 x 0 and draws nothing.
class PictureBox : public QWidget {
    Q_OBJECT

public:
    explicit PictureBox(QWidget *parent = nullptr);

    const QImage &picture() const { return m_picture; }
    // Takes the picture and its natural size.
    void setPicture(const QImage &picture);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QImage m_picture;
};

// A transparent label over a button picture: it takes the clicks, the hover
// and the hint. It is a button to the keyboard (Tab reaches it, Enter and
// Space press it, a dotted frame marks the focus) and to screen readers,
// which name it by its hint.
class ButtonArea : public QWidget {
    Q_OBJECT

public:
    explicit ButtonArea(QWidget *parent = nullptr);

    void click() { emit clicked(); }

signals:
    void clicked();
    void mouseEntered();
    void mouseLeft();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_keyboardFocus = false; // the mark shows only for focus the keyboard gave
};

} // namespace zorvo
