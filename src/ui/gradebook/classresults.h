#pragma once

#include "results/classsettings.h"
#include "results/runrecord.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace zorvo {

struct AppState;
class ResultsDelivery;
class ResultsLog;
class RunSequence;
class TakerNameWindow;
class TestRunner;
class ResultsWindow;

// What keeps the results of the runs: it reads the class's settings beside
// the book, asks the taker's name before a run when they say so, and when a
// run ends writes it to the local log and hands it to the delivery; the
// results window prints the taker's sheet through it.
class ClassResults : public QObject {
    Q_OBJECT

public:
    using MessageSink = std::function<void(const QString &text)>;

    explicit ClassResults(AppState &state, QObject *parent = nullptr);
    ~ClassResults() override;

    // Messages go to message boxes, after what is going on has finished;
    // tests collect them instead.
    void setMessageSink(MessageSink sink);

    // Reads class.json, opens the log and sends what waits from earlier runs.
    // In authoring mode runs stay in the local log.
    void start(const QString &logPath);
    // The run, the question window's side of it, and the results window;
    // the name window is transient for nameOwner.
    void attach(RunSequence &run, TestRunner &runner, ResultsWindow &results, QWidget *nameOwner);

    const ClassSettings &settings() const { return m_settings; }
    ResultsLog *log() const { return m_log.get(); }
    ResultsDelivery *delivery() const { return m_delivery.get(); }
    TakerNameWindow *nameWindow() const;
    QString takerName() const { return m_taker; }
    const std::optional<RunRecord> &lastRun() const { return m_last; }

    // Watches the main window's close: with runs the log could not take,
    // closing says so and offers to save them into a folder first.
    void watchClose(QWidget *mainWindow);
    // False when the taker chose to stay; the runs are then still kept.
    bool mayClose(QWidget *window);
    // Writes every run kept in memory into folder, one JSON file each, as a
    // shared results folder holds them; false with the reason in error.
    bool saveUnwritten(const QString &folder, QString &error);

    // The taker's sheet of the last run; the per-question lines only when
    // the test's password is given (or it has none).
    void printSheet();
    bool saveSheetPdf(const QString &path = QString());

signals:
    void runRecorded(const RunRecord &run);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Opens the log when it is not open; a failure is said when sayWhyNot.
    bool openLog(bool sayWhyNot);
    bool askName();
    void runStarted();
    void runEnded();
    void show(const QString &text);
    bool questionsMayShow();

    AppState &m_state;
    ClassSettings m_settings;
    std::unique_ptr<ResultsLog> m_log;
    std::unique_ptr<ResultsDelivery> m_delivery;
    std::unique_ptr<TakerNameWindow> m_nameWindow;
    QPointer<QWidget> m_nameOwner;
    QPointer<QWidget> m_mainWindow;
    RunSequence *m_run = nullptr;
    TestRunner *m_runner = nullptr;
    QPointer<ResultsWindow> m_results;
    MessageSink m_sink;
    QString m_taker;
    QString m_bookHash;
    QDateTime m_started;
    std::optional<RunRecord> m_last;
};

} // namespace zorvo
