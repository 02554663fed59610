/*
 * Turns each finished test run into a record, hands it to the delivery and keeps the latest one
 * for the taker's sheet. start() reads the settings and makes the log and the delivery; attach()
 * hooks in the run, whose start gate asks the name and whose started and finished signals drive
 * runStarted() and runEnded(). The start time is the shared state: it is valid only between those
 * two signals. When the main window closes, runs still unwritten can be saved to a folder first.
 */
#include "classresults.h"

#include "sheetprinting.h"
#include "takername.h"

#include "book/session.h"
#include "questions/questionwindow.h"
#include "quiz/runsequence.h"
#include "results/delivery.h"
#include "results/resultslog.h"
#include "results/senders.h"
#include "results/sheets.h"
#include "testrun/analysis.h"
#include "testrun/results.h"
#include "testrun/testrunner.h"
#include "widgets/messageboxes.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QSysInfo>
#include <QTimer>

namespace zorvo {

ClassResults::ClassResults(AppState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{
}

// Defined here because the header only forward-declares the types its unique_ptr members hold, and
// deleting them needs the full types. Members die in reverse order, so the delivery goes before
// the log it was given by reference.
ClassResults::~ClassResults() = default;

void ClassResults::setMessageSink(MessageSink sink)
{
    m_sink = std::move(sink);
}

// The text is masked once, before it reaches the program's log, the sink or a box. With a sink the
// call is immediate; without one the box waits for the event loop, and is dropped if this object
// is gone by then.
void ClassResults::show(const QString &text)
{
    const QString masked = maskSecrets(text);
    // Passed as an argument, not as the format, so a percent sign in the message prints as it is.
    qWarning("%s", qUtf8Printable(masked));
    if (m_sink) {
        m_sink(masked);
        return;
    }
    // Not inside the run's own steps: once they are done.
    QTimer::singleShot(0, this, [masked] { showInformationBox(masked, QApplication::activeWindow()); });
}

// Must run before a run ends, or there is no delivery to take the record. Problems in the settings
// are shown but do not stop the start: whatever was read is used.
void ClassResults::start(const QString &logPath)
{
    const ClassSettingsRead read = readClassSettingsFile(m_state.session.bookDir);
    m_settings = read.settings;
    if (!read.problems.isEmpty()) {
        show(read.problems.join(QLatin1Char('\n')));
    }
    m_log = std::make_unique<ResultsLog>(logPath);
    // Without a log file nothing is opened here; the first run to end does that in runEnded().
    if (QFileInfo::exists(logPath)) {
        openLog(true); // runs from before may wait to be sent
    }
    ResultsDestination destination = m_settings.results;
    if (m_state.session.authoringMode) {
        destination = {}; // an author's trial runs are not the class's
    }
    m_delivery = std::make_unique<ResultsDelivery>(*m_log, destination);
    // Connected before start(), so that a problem raised while starting is shown too.
    connect(m_delivery.get(), &ResultsDelivery::problem, this, &ClassResults::show);
    m_delivery->start();
}

// Can be called repeatedly: an open log returns true at once, and a closed one is tried again.
bool ClassResults::openLog(bool sayWhyNot)
{
    if (m_log->isOpen()) {
        return true;
    }
    if (!m_log->open()) {
        if (!sayWhyNot) {
            return false;
        }
        show(QStringLiteral("Журнал результатов %1 не открывается: %2. Он оставлен как есть; результаты тестов "
                            "хранятся в памяти программы, пока журнал не откроется.")
                 .arg(m_log->path(), m_log->message()));
        return false;
    }
    // Opening can succeed and still leave a message, which is shown whatever sayWhyNot says.
    if (!m_log->message().isEmpty()) {
        show(m_log->message());
    }
    return true;
}

// The run and the runner are kept as plain pointers and must outlive their use here; the results
// window and the name owner are guarded pointers that turn null when destroyed.
void ClassResults::attach(RunSequence &run, TestRunner &runner, ResultsWindow &results, QWidget *nameOwner)
{
    m_run = &run;
    m_runner = &runner;
    m_results = &results;
    m_nameOwner = nameOwner;
    run.setStartGate([this] { return askName(); });
    connect(&run, &RunSequence::started, this, &ClassResults::runStarted);
    connect(&run, &RunSequence::finished, this, &ClassResults::runEnded);
    connect(&results, &ResultsWindow::printRequested, this, &ClassResults::printSheet);
    // A lambda, because a pointer to the member would not carry the default empty path that makes
    // saveSheetPdf() ask for one.
    connect(&results, &ResultsWindow::savePdfRequested, this, [this] { saveSheetPdf(); });
}

TakerNameWindow *ClassResults::nameWindow() const
{
    return m_nameWindow.get();
}

// False only when the name window gives no name; m_taker then keeps the previous name. The window
// is made on first need and reused, so each call refills it with the names and the last taker.
bool ClassResults::askName()
{
    if (!m_settings.askName) {
        return true;
    }
    if (!m_nameWindow) {
        m_nameWindow = std::make_unique<TakerNameWindow>(m_nameOwner);
    }
    const bool ownLogin = m_settings.login == ClassSettings::Login::PerTaker;
    m_nameWindow->setNames(m_settings.names, m_taker);
    m_nameWindow->setAskPassword(ownLogin);
    const std::optional<QString> name = m_nameWindow->ask();
    if (!name) {
        return false;
    }
    m_taker = *name;
    if (ownLogin && m_delivery) {
        // Kept in memory only: a password in the log would let the next
        // pupil at this computer send as this one.
        m_delivery->setLogin(m_taker, m_nameWindow->password());
    }
    // The window system gives the focus back to the window under the name
    // window once it is gone: the run's first question comes up over it.
    QTimer::singleShot(0, this, [this] {
        // Checked again because the run may have ended before this deferred call comes.
        if (m_run && m_run->running() && m_runner) {
            QWidget &form = m_runner->questionWindow();
            form.raise();
            form.activateWindow();
        }
    });
    return true;
}

void ClassResults::runStarted()
{
    m_started = QDateTime::currentDateTimeUtc();
    if (m_results) {
        m_results->setTakerName(m_settings.askName ? m_taker : QString());
    }
}

// Builds the record from the state as the run left it. The record is made, kept and announced even
// without a delivery.
void ClassResults::runEnded()
{
    if (!m_started.isValid()) {
        return; // no run of this object's seeing
    }
    RunContext context;
    context.bookName = m_state.book.settings.bookName.text();
    context.bookHash = packageHash(m_state.tests); // the version of the tests, as the server registers it
    context.taker = m_settings.askName ? m_taker : QString();
    context.machine = QSysInfo::machineHostName();
    // Taking the time also clears it, so a second finished signal without a new start returns at
    // the top.
    context.started = std::exchange(m_started, QDateTime());
    context.ended = QDateTime::currentDateTimeUtc();
    switch (m_run->ending()) {
    case RunSequence::Ending::Finished:
        context.ending = RunFinished;
        break;
    case RunSequence::Ending::Closed:
        context.ending = RunClosed;
        break;
    case RunSequence::Ending::TimedOut:
        context.ending = RunTimedOut;
        break;
    }
    m_last = buildRunRecord(context, m_state.tests, m_state.tests.currentTest, m_state.run);
    if (m_delivery) {
        // The first run on this computer makes the log. A log that does not
        // open is said once, by the delivery, which keeps the run meanwhile.
        openLog(false);
        m_delivery->record(*m_last);
    }
    emit runRecorded(*m_last);
}

void ClassResults::watchClose(QWidget *mainWindow)
{
    m_mainWindow = mainWindow;
    if (mainWindow) {
        mainWindow->installEventFilter(this);
    }
}

// The order of the conditions matters: mayClose() can open dialogs, so it is reached only for a
// close event of the watched window. Ignoring the event keeps the window open, and returning true
// keeps the event from the window's own handler.
bool ClassResults::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_mainWindow && event->type() == QEvent::Close && !mayClose(m_mainWindow)) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// Asks until there is a clear answer: discarding or a complete save lets the window close,
// cancelling keeps it open. An empty folder choice or a failed save brings the question back.
bool ClassResults::mayClose(QWidget *window)
{
    if (!m_delivery || m_delivery->writePending()) {
        return true;
    }
    const qsizetype count = m_delivery->unwrittenRuns().size();
    const QString text = QStringLiteral("Результаты прохождений (%1) не записаны на этом компьютере: %2.\n"
                                        "Сохранить их в папку, прежде чем закрыть программу?")
                             .arg(count)
                             .arg(m_log->message());
    for (;;) {
        switch (askSaveUnwritten(text, window)) {
        case SaveChangesAnswer::Discard:
            return true;
        case SaveChangesAnswer::Cancel:
            return false;
        case SaveChangesAnswer::Save:
            // Leaves the switch only; the loop goes on to the folder choice.
            break;
        }
        const QString folder = QFileDialog::getExistingDirectory(window, QStringLiteral("Папка для результатов"));
        if (folder.isEmpty()) {
            continue;
        }
        QString error;
        if (saveUnwritten(folder, error)) {
            return true;
        }
        showErrorBox(QStringLiteral("Результаты не сохранены в папку %1: %2").arg(folder, error), window);
    }
}

// Stops at the first run that fails, leaving the files already written. Another try sends all the
// unwritten runs again, not just the rest.
bool ClassResults::saveUnwritten(const QString &folder, QString &error)
{
    FolderSender sender(folder);
    for (const RunRecord &run : m_delivery->unwrittenRuns()) {
        const SendOutcome outcome = sender.send(run);
        if (!outcome.sent) {
            error = outcome.message;
            return false;
        }
    }
    return true;
}

bool ClassResults::questionsMayShow()
{
    // As the analysis: the test's password, when it has one.
    return m_run && m_run->checkTestPassword();
}

void ClassResults::printSheet()
{
    if (!m_last) {
        return;
    }
    const QString html = takerSheetHtml(*m_last, questionsMayShow());
    printWithDialog(html, m_results);
}

// False also when there is no run yet or the path dialog is cancelled, both without a message;
// only a failed write is reported. A refused password does not stop the sheet, it leaves out the
// per-question lines.
bool ClassResults::saveSheetPdf(const QString &path)
{
    if (!m_last) {
        return false;
    }
    const bool questions = questionsMayShow();
    QString target = path;
    if (target.isEmpty()) {
        // Test "T1" taken by "A" suggests "T1 — A"; without a taker it is just "T1".
        const QString suggested
            = m_last->testName + (m_last->taker.isEmpty() ? QString() : QStringLiteral(" — ") + m_last->taker);
        target = askPdfPath(suggested, m_results);
        if (target.isEmpty()) {
            return false;
        }
    }
    if (!writeSheetPdf(takerSheetHtml(*m_last, questions), target, m_last->testName)) {
        show(QStringLiteral("Файл %1 не записан.").arg(target));
        return false;
    }
    return true;
}

} // namespace zorvo
