/*
 * Starts the sliding of the two side panels and tracks whether a slide is still going. Three
 * slides are handed to worker objects, which come back to movePanel for each move, while
 * topPanelShowAnimation makes its moves in place and processes events between them. Both kinds use
 * the same pause schedule, the same layout boxes and the stop flag, and isRunning covers both.
 */
#include "panelanimation.h"

#include "mainwindow.h"
#include "panelworkers.h"

#include <QAction>
#include <QCoreApplication>

#include <cstdlib>

namespace zorvo {

PanelAnimation::PanelAnimation(MainWindow &form)
    : QObject(&form)
    , m_form(form)
{
}

PanelAnimation::~PanelAnimation()
{
    // Workers may be waiting for a step on this thread: let them see the
    // stop and finish before the window goes.
    m_stopping = true;
    for (const QPointer<PanelWorker> &worker : m_workers) {
        // A plain wait here would deadlock, because a worker's step blocks until this thread
        // processes it. The pointer is tested first since a worker deletes itself after it
        // finishes.
        while (worker && !worker->isFinished()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
}

int PanelAnimation::pauseAfterStep(int firstPause, int step)
{
    // From 20 ms, step 1 gives 19 and step 18 gives 2; step 19 would give 1, so from there on the
    // result is 0.
    const int pause = firstPause - step;
    return pause >= 2 ? pause : 0;
}

bool PanelAnimation::isRunning() const
{
    if (m_guiSlides > 0) {
        return true;
    }
    for (const QPointer<PanelWorker> &worker : m_workers) {
        if (worker && !worker->isFinished()) {
            return true;
        }
    }
    return false;
}

void PanelAnimation::start(PanelWorker *worker)
{
    // Workers already deleted are dropped here, so the list doesn't grow with each slide.
    m_workers.removeIf([](const QPointer<PanelWorker> &w) { return w.isNull(); });
    m_workers.append(worker);
    worker->start();
}

void PanelAnimation::run(const QString &slide)
{
    if (slide == QLatin1String("TopPanelHideAnimation")) {
        topPanelHideAnimation();
    } else if (slide == QLatin1String("TopPanelShowAnimation")) {
        topPanelShowAnimation();
    } else if (slide == QLatin1String("TreeHideAnimation")) {
        treeHideAnimation();
    } else if (slide == QLatin1String("TreeShowAnimation")) {
        treeShowAnimation();
    }
}

void PanelAnimation::topPanelHideAnimation()
{
    start(new TopPanelHideWorker(*this));
}

void PanelAnimation::treeHideAnimation()
{
    start(new TreeHideWorker(*this));
}

void PanelAnimation::treeShowAnimation()
{
    start(new TreeShowWorker(*this));
}

void PanelAnimation::topPanelShowAnimation()
{
    using C = MainControl;
    MainLayout &layout = m_form.layoutModel();
    ++m_guiSlides;
    // The loop counts in its own x and stops within one step of the end: from -250 it makes 12
    // moves to -10, and the calls after the loop settle the rest.
    int x = layout[C::TopPanel].left;
    layout.topPanelShown = true;
    m_form.alignBrowserSizeExecute(BrowserAlign::TreePanelTop);
    bool treeDone = false;
    for (int step = 1; x < -Step && !m_stopping; ++step) {
        movePanel(C::TopPanel, Step);
        QCoreApplication::processEvents();
        const int pause = scaledPause(pauseAfterStep(TopPause, step));
        if (pause > 0) {
            QThread::msleep(unsigned(pause));
        }
        x += Step;
        if (!treeDone) {
            const Box &top = layout[C::TopPanel];
            if (std::abs(top.width + top.left) > layout[C::TreePanel].width) {
                if (!layout.treeShown && !layout.treeHiddenByUser) {
                    m_form.generalAction(QStringLiteral("ShowTree"))->trigger();
                }
                treeDone = true;
            }
        }
    }
    layout.topPanelShown = true;
    m_form.updateSystemButton(C::TopHidePicture, false);
    m_form.positionTopPanelExecute();
    --m_guiSlides;
}

void PanelAnimation::treeButtonClicked()
{
    MainLayout &layout = m_form.layoutModel();
    if (layout.treeShown) {
        m_form.generalAction(QStringLiteral("HideTree"))->trigger();
        // Set so that topPanelShowAnimation doesn't bring back a tree the reader has closed.
        layout.treeHiddenByUser = true;
        return;
    }
    layout.treeHiddenByUser = false;
    if (layout.topPanelShown) {
        m_form.generalAction(QStringLiteral("ShowTree"))->trigger();
    } else {
        m_form.generalAction(QStringLiteral("TopPanelShowAnimation"))->trigger();
    }
}

void PanelAnimation::movePanel(MainControl panel, int dx)
{
    // A dx of 0 just puts the widget where its box already says.
    Box &box = m_form.layoutModel()[panel];
    box.left += dx;
    QWidget *w = m_form.control(panel);
    w->move(box.left, box.top);
    w->repaint();
}

} // namespace zorvo
