#pragma once

#include <QWidget>

class QGroupBox;
class QLabel;
class QTimer;

namespace zorvo {

class LinkLabel;
class RunSequence;

// The results window: the share of correctly answered questions of the last
// run as a blinking percentage, with the ways back to the test list and on
// to the analysis. The test's password guards every way out.
class ResultsWindow : public QWidget {
    Q_OBJECT

public:
    // It shows the run's score and asks the run for the test's password.
    explicit ResultsWindow(RunSequence &run, QWidget *parent = nullptr);

    QGroupBox *group() const { return m_group; }
    QLabel *introLabel() const { return m_introLabel; }
    QLabel *resultLabel() const { return m_result; }
    QLabel *questionsLabel() const { return m_questionsLabel; }
    LinkLabel *toListLink() const { return m_toList; }
    LinkLabel *analysisLink() const { return m_analysis; }
    QTimer *blinkTimer() const { return m_blinkTimer; }
    QColor resultColor() const;
    LinkLabel *printLink() const { return m_print; }
    LinkLabel *pdfLink() const { return m_pdf; }

    // The taker's name, on the frame around the score; empty for none.
    void setTakerName(const QString &name);

    // "К списку тестов" and "Анализ теста".
    void toListClicked();
    void analysisClicked();

signals:
    // The password was given on the way back: the organizer is due.
    void testListRequested();
    // The password was given for the analysis.
    void analysisRequested();
    // "Печать" and "Сохранить в PDF": the taker's sheet of the run.
    void printRequested();
    void savePdfRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void blink();
    void setResultColor(const QColor &color);

    RunSequence &m_run;
    QGroupBox *m_group = nullptr;
    QLabel *m_introLabel = nullptr;
    QLabel *m_result = nullptr;
    QLabel *m_questionsLabel = nullptr;
    LinkLabel *m_toList = nullptr;
    LinkLabel *m_analysis = nullptr;
    LinkLabel *m_print = nullptr;
    LinkLabel *m_pdf = nullptr;
    QTimer *m_blinkTimer = nullptr;
};

} // namespace zorvo
