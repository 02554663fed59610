/*
 * Ties a slide thread's deletion to its finish, and lets it sleep for scaled pauses and read the
 * animation's stop flag.
 */
#include "panelworker.h"

namespace zorvo {

PanelWorker::PanelWorker(PanelAnimation &animation)
    : m_animation(animation)
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void PanelWorker::pause(int ms) const
{
    const int scaled = m_animation.scaledPause(ms);
    if (scaled > 0) {
        QThread::msleep(unsigned(scaled));
    }
}

bool PanelWorker::stopping() const
{
    return m_animation.stopping();
}

} // namespace zorvo
