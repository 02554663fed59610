#pragma once

#include <QFontDialog>

namespace zorvo {

// The toolkit's font chooser as a part of a dialog of the program's own:
// no buttons of its own, and Enter and Escape go on to the dialog (the
// chooser, being a dialog itself, would otherwise close only itself and
// leave an empty window behind).
class EmbeddedFontChooser : public QFontDialog {
    Q_OBJECT

public:
    explicit EmbeddedFontChooser(QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace zorvo
