#pragma once

#include "mainlayout.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>

namespace zorvo {

class MainWindow;
class PanelWorker;

// The sliding of the top panel and the tree panel: 20-pixel steps with
// pauses that shrink by 1 ms a step, from 20 ms for the top panel and 15 ms
// for the tree. Three slides run on worker threads; showing the top panel
// runs on the GUI thread and lets events run between its steps, so a tree
// slide it starts is served meanwhile.
class PanelAnimation : public QObject {
    Q_OBJECT

public:
    static constexpr int Step = 20;
    static constexpr int TopPause = 20;
    static constexpr int TreePause = 15;

    explicit PanelAnimation(MainWindow &form);
    ~PanelAnimation() override;

    // Runs one of the slides by its action name.
    void run(const QString &slide);
    void topPanelHideAnimation();
    void topPanelShowAnimation();
    void treeHideAnimation();
    void treeShowAnimation();
    // The tree panel's own button.
    void treeButtonClicked();

    // The pause after step k (from 1): P - k ms while that is at least 2.
    static int pauseAfterStep(int firstPause, int step);
    // Tests shorten the pauses; the sleeping itself stays where it is.
    void setPauseScale(double scale) { m_pauseScale = scale; }
    int scaledPause(int ms) const { return int(ms * m_pauseScale); }

    bool isRunning() const;
    MainWindow &form() const { return m_form; }
    bool stopping() const { return m_stopping.load(); }

    // The GUI-thread steps the workers hand over.
    void movePanel(MainControl panel, int dx);

private:
    void start(PanelWorker *worker);

    MainWindow &m_form;
    QList<QPointer<PanelWorker>> m_workers;
    double m_pauseScale = 1.0;
    std::atomic<bool> m_stopping { false };
    int m_guiSlides = 0;
};

} // namespace zorvo
