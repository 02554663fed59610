#pragma once

#include "panelanimation.h"

#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <functional>
#include <type_traits>

namespace zorvo {

// The three slides that run on threads of their own: hiding the top panel,
// hiding the tree panel and showing the tree panel.

// A slide that runs on a thread of its own. The thread only sleeps: every
// step that touches the window or the panel flags is handed to the GUI
// thread and waited for. The worker deletes itself when the slide ends.
class PanelWorker : public QThread {
    Q_OBJECT

public:
    explicit PanelWorker(PanelAnimation &animation);

protected:
    // Runs f on the GUI thread and returns its result once it has run.
    template<typename F> auto gui(F f) -> std::invoke_result_t<F>;
    void pause(int ms) const;
    bool stopping() const;

    PanelAnimation &m_animation;
};

template<typename F> auto PanelWorker::gui(F f) -> std::invoke_result_t<F>
{
    using Result = std::invoke_result_t<F>;
    // The animation lives on the GUI thread: a blocking queued call runs
    // there and returns when it has run. Once the window is going away the
    // steps do nothing, and the worker ends at its next check.
    if constexpr (std::is_void_v<Result>) {
        QMetaObject::invokeMethod(
            &m_animation,
            [&] {
                if (!m_animation.stopping()) {
                    f();
                }
            },
            Qt::BlockingQueuedConnection);
    } else {
        Result result {};
        QMetaObject::invokeMethod(
            &m_animation,
            [&] {
                if (!m_animation.stopping()) {
                    result = f();
                }
            },
            Qt::BlockingQueuedConnection);
        return result;
    }
}

// The worker that slides the top panel out, taking a shown tree with it.
class TopPanelHideWorker : public PanelWorker {
    Q_OBJECT

public:
    using PanelWorker::PanelWorker;

protected:
    void run() override;
};

// The worker that slides the tree panel out.
class TreeHideWorker : public PanelWorker {
    Q_OBJECT

public:
    using PanelWorker::PanelWorker;

protected:
    void run() override;
};

// The worker that slides the tree panel back in.
class TreeShowWorker : public PanelWorker {
    Q_OBJECT

public:
    using PanelWorker::PanelWorker;

protected:
    void run() override;
};

} // namespace zorvo
