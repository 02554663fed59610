#pragma once

#include "panelworker.h"

namespace zorvo {

// The worker that slides the tree panel back in.
class TTreeShow : public PanelWorker {
    Q_OBJECT

public:
    using PanelWorker::PanelWorker;

protected:
    void run() override;
};

} // namespace zorvo
