#pragma once

#include "quiz/model/testrun.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QWidget>

class QLabel;
class QTimer;
class QToolButton;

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

// The analysis navigator: steps through the questions of the last run on the
// question window, which shows each with its answer key checked and a tick
// beside every check box and radio button telling how the taker answered.
// It only reports: the run walks the questions.
class AnalysisNavigator : public QWidget {
    Q_OBJECT

public:
    explicit AnalysisNavigator(QWidget *parent = nullptr);

    // Shown modal to the whole application; the question window under it
    // takes no input.
    void showModal();
    bool analysisStarted() const { return m_analysisStarted; }

    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }
    QToolButton *finishButton() const { return m_finish; }
    QLabel *legend() const { return m_legend; }
    // Runs while the navigator is shown: the first question on its first
    // tick, the ticks of the shown question on every one.
    QTimer *marksTimer() const { return m_marksTimer; }

signals:
    // Shown: the analysis begins.
    void analysisShown();
    // The first tick after showing: the first question is due.
    void firstQuestionDue();
    // Every tick: the ticks of the shown question are due.
    void marksDue();
    void previousRequested();
    void nextRequested();
    // Closed ("Закончить анализ" or its close box): the analysis ends.
    void analysisClosed();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void marksTick();

    bool m_analysisStarted = true;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QToolButton *m_finish = nullptr;
    QLabel *m_legend = nullptr;
    QTimer *m_marksTimer = nullptr;
};

} // namespace zorvo
