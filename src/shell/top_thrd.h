#pragma once

#include "panelworker.h"

namespace zorvo {

// The worker that slides the top panel out, taking a shown tree with it.
class TTopPanelHide : public PanelWorker {
    Q_OBJECT

public:
    using PanelWorker::PanelWorker;

protected:
    void run() override;
};

} // namespace zorvo
