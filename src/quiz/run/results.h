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
class TTestresults : public QWidget {
    Q_OBJECT

public:
    // It shows the run's score and asks the run for the test's password.
    explicit TTestresults(RunSequence &run, QWidget *parent = nullptr);

    QGroupBox *TextGroupBox() const { return m_group; }
    QLabel *Label1() const { return m_label1; }
    QLabel *ResultLabel() const { return m_result; }
    QLabel *Label3() const { return m_label3; }
    LinkLabel *RxLabel1() const { return m_toList; }
    LinkLabel *RxLabel2() const { return m_analysis; }
    QTimer *Timer1() const { return m_timer1; }
    QColor resultColor() const;
    LinkLabel *PrintLink() const { return m_print; }
    LinkLabel *PdfLink() const { return m_pdf; }

    // The taker's name, on the frame around the score; empty for none.
    void setTakerName(const QString &name);

    // "К списку тестов" and "Анализ теста".
    void ToListClick();
    void AnalysisClick();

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
    void Timer1Timer();
    void setResultColor(const QColor &color);

    RunSequence &m_run;
    QGroupBox *m_group = nullptr;
    QLabel *m_label1 = nullptr;
    QLabel *m_result = nullptr;
    QLabel *m_label3 = nullptr;
    LinkLabel *m_toList = nullptr;
    LinkLabel *m_analysis = nullptr;
    LinkLabel *m_print = nullptr;
    LinkLabel *m_pdf = nullptr;
    QTimer *m_timer1 = nullptr;
};

} // namespace zorvo
