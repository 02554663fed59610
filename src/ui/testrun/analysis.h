#pragma once

#include <QWidget>

#include <QImage>
#include <QList>
#include <QPoint>
#include <QWidget>

class QLabel;
class QTimer;
class QToolButton;

namespace zorvo {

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
