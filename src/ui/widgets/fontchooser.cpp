/*
 * Embeds Qt's font dialog as a plain child widget and passes on to the surrounding dialog whatever
 * would close it.
 */
#include "fontchooser.h"

#include <QKeyEvent>

namespace zorvo {

EmbeddedFontChooser::EmbeddedFontChooser(QWidget *parent)
    : QFontDialog(parent)
{
    setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    setWindowFlags(Qt::Widget);
}

void EmbeddedFontChooser::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->ignore(); // on to the dialog
        return;
    default:
        QFontDialog::keyPressEvent(event);
    }
}

void EmbeddedFontChooser::done(int result)
{
    // window() finds the outer dialog through any layers between; the base done() is left out so
    // that the chooser itself stays visible.
    QWidget *outer = parentWidget() ? parentWidget()->window() : nullptr;
    if (auto *dialog = qobject_cast<QDialog *>(outer)) {
        dialog->done(result);
    }
}

} // namespace zorvo
