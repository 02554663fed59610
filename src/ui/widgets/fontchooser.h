#pragma once

#include <QFontDialog>

namespace zorvo {

// The toolkit's font chooser as a part of a dialog of the program's own:
// no buttons of its own, and Enter and Escape go on to the dialog. The
// chooser, being a dialog itself, would otherwise close only itself (on
// Escape anywhere, on Enter in its lists) and leave an empty window behind:
// whatever would close it closes the dialog instead.
class EmbeddedFontChooser : public QFontDialog {
    Q_OBJECT

public:
    explicit EmbeddedFontChooser(QWidget *parent);

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace zorvo
