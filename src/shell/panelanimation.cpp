/*
 * Slides the top and tree panels in and out in small timed steps. Three of the slides are handed
 * to worker threads, which send their steps back to this object's thread; showing the top panel
 * loops here and processes events between steps. The list of workers and the count of running
 * loops together tell whether a slide is under way. The panel boxes in the layout model and the
 * widgets are moved together, so the model holds the current place at every step.
 */
#include "panelanimation.h"

#include "mainwindow.h"
#include "panelworkers.h"

#include <QAction>
#include <QCoreApplication>

#include <cstdlib>

namespace zorvo {

PanelAnimation::PanelAnimation(TMainForm &form)
    : QObject(&form)
    , m_form(form)
{
}

PanelAnimation::~PanelAnimation()
{
    // Workers may be waiting for a step on this thread: let them see the
    // stop and finish before the window goes.
    m_stopping = true;
    // A worker may be blocked in a queued call to this thread, so a plain wait would hang both;
    // processing events lets the call return. The QPointer turns null if the worker is deleted
    // meanwhile.
    for (const QPointer<PanelWorker> &worker : m_workers) {
        while (worker && !worker->isFinished()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
}

int PanelAnimation::pauseAfterStep(int firstPause, int step)
{
    // From 20, step 1 gives 19 ms and step 18 gives 2 ms; step 19 would give 1 ms and so gives 0,
    // and later steps run without a pause.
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
    // Finished workers delete themselves and leave null pointers, which are dropped here. The new
    // one is listed before it starts, so isRunning() and the destructor know of it from its first
    // step.
    m_workers.removeIf([](const QPointer<PanelWorker> &w) { return w.isNull(); });
    m_workers.append(worker);
    worker->start();
}

void PanelAnimation::run(const QString &slide)
{
    if (slide == QLatin1String("TopPanelHideAnimation")) {
        TopPanelHideAnimation();
    } else if (slide == QLatin1String("TopPanelShowAnimation")) {
        TopPanelShowAnimation();
    } else if (slide == QLatin1String("TreeHideAnimation")) {
        TreeHideAnimation();
    } else if (slide == QLatin1String("TreeShowAnimation")) {
        TreeShowAnimation();
    }
}

void PanelAnimation::TopPanelHideAnimation()
{
    start(new TTopPanelHide(*this));
}

void PanelAnimation::TreeHideAnimation()
{
    start(new TTreeHideShow(*this));
}

void PanelAnimation::TreeShowAnimation()
{
    start(new TTreeShow(*this));
}

void PanelAnimation::TopPanelShowAnimation()
{
    using C = MainControl;
    MainLayout &layout = m_form.layoutModel();
    // A count rather than a flag, since events processed inside the loop may enter this method
    // again.
    ++m_guiSlides;
    int x = layout[C::TopPanel].left;
    layout.TopPanelShown = true;
    m_form.AlignBrowserSizeExecute(BrowserAlign::TreePanelTop);
    bool treeDone = false;
    // From a left edge of -110 this makes five steps and stops at -10; the positioning call after
    // the loop deals with the rest.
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
            // Width plus left is the panel's right end. Once it passes the tree's width the tree
            // is brought back, unless the reader hid it, and the question is settled for this
            // slide.
            if (std::abs(top.width + top.left) > layout[C::TreePanel].width) {
                if (!layout.TreeShown && !layout.TreeHiddenByUser) {
                    m_form.generalAction(QStringLiteral("ShowTree"))->trigger();
                }
                treeDone = true;
            }
        }
    }
    layout.TopPanelShown = true;
    m_form.UpdateSystemButton(C::TopHidePic, false);
    m_form.PositionTopPanelExecute();
    --m_guiSlides;
}

void PanelAnimation::treeButtonClicked()
{
    MainLayout &layout = m_form.layoutModel();
    if (layout.TreeShown) {
        m_form.generalAction(QStringLiteral("HideTree"))->trigger();
        layout.TreeHiddenByUser = true;
        return;
    }
    // Cleared before either action, because the top panel's slide reads it to decide whether to
    // bring the tree along.
    layout.TreeHiddenByUser = false;
    if (layout.TopPanelShown) {
        m_form.generalAction(QStringLiteral("ShowTree"))->trigger();
    } else {
        m_form.generalAction(QStringLiteral("TopPanelShowAnimation"))->trigger();
    }
}

void PanelAnimation::movePanel(MainControl panel, int dx)
{
    Box &box = m_form.layoutModel()[panel];
    // A dx of 0 just applies a left edge already set in the box. The repaint is immediate, as an
    // update would wait for the event loop between steps.
    box.left += dx;
    QWidget *w = m_form.control(panel);
    w->move(box.left, box.top);
    w->repaint();
}

} // namespace zorvo
