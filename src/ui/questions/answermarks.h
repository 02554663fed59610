#pragma once

#include "quiz/testrun.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QWidget>

namespace zorvo {

// The tick pictures of the analysis: a 30 x 30 tick in red (checked, not an
// answer), blue (an answer not checked) or green (an answer checked) on
// white, which counts as transparent where they are drawn.
QImage tickPicture(AnswerMark mark);
QColor tickColor(AnswerMark mark);
// The navigator's legend: a red, a blue and a green bar with what each means.
QImage legendPicture();

// Where pixel (0, 0) of a component's tick goes in the question window's
// client area: the stored place is (Left - 2, Top + 10) on the whole window,
// frame and caption included, and the frame is counted as a fixed tool
// window frame (ToolWindowFrame), whatever the desktop draws.
QPoint tickOrigin(int left, int top);

// The ticks over the question window: a transparent sheet above the
// components that passes every mouse event through. White pixels of a tick
// show what lies beneath; the ticks are drawn again with every repaint.
class AnswerMarksOverlay : public QWidget {
    Q_OBJECT

public:
    struct Mark {
        QPoint origin;
        AnswerMark mark;
        friend bool operator==(const Mark &, const Mark &) = default;
    };

    explicit AnswerMarksOverlay(QWidget *questionWindow);

    const QList<Mark> &marks() const { return m_marks; }
    void setMarks(const QList<Mark> &marks);
    void clearMarks() { setMarks({}); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<Mark> m_marks;
    QImage m_ticks[4]; // by AnswerMark, white made transparent
};

} // namespace zorvo
