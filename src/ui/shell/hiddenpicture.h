#pragma once

#include <QDialog>
#include <QImage>
#include <QPointer>

namespace zorvo {

class PictureBox;

// The credits card of the hidden window, 279 x 198. The window shows it
// shifted by (-8, -16), so the card is composed for the part that remains.
QImage hiddenPictureImage();

// A borderless window with one picture whose left and top edges it cuts
// off. A click on the picture closes it.
class HiddenPictureWindow : public QDialog {
    Q_OBJECT

public:
    explicit HiddenPictureWindow(QWidget *parent = nullptr);

    PictureBox *image() const { return m_image; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    PictureBox *m_image = nullptr; // Image1
};

// Counts the clicks of the test editor's three hidden toolbar buttons and
// opens the hidden picture when the sum is exactly 23 at a press of 0.
class HiddenPictureCounter {
public:
    static constexpr int OpeningSum = 23;

    explicit HiddenPictureCounter(HiddenPictureWindow *form = nullptr)
        : m_form(form)
    {
    }

    // The window to open; without one a fresh window is opened each time.
    void setForm(HiddenPictureWindow *form) { m_form = form; }
    int count() const { return m_count; }

    void countHiddenPictureClick(int n);

private:
    int m_count = 0;
    QPointer<HiddenPictureWindow> m_form;
};

// The process's counter, and a click counted on it.
HiddenPictureCounter &hiddenPictureCounter();
inline void countHiddenPictureClick(int n)
{
    hiddenPictureCounter().countHiddenPictureClick(n);
}

} // namespace zorvo
