#include "windowaccessibility.h"

#include <QAccessibleWidget>
#include <QDialog>
#include <QMainWindow>
#include <QWidget>

namespace zorvo {

namespace {

QAccessibleInterface *windowAccessible(const QString &className, QObject *object)
{
    // Asked with the most derived class first: only the program's own
    // classes, and only windows that no class of the toolkit describes.
    if (!className.startsWith(QLatin1String("zorvo::")) || !object || !object->isWidgetType()) {
        return nullptr;
    }
    auto *w = static_cast<QWidget *>(object);
    if (!w->isWindow() || qobject_cast<QDialog *>(w) || qobject_cast<QMainWindow *>(w)) {
        return nullptr;
    }
    const Qt::WindowType type = w->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop) {
        return nullptr;
    }
    return new QAccessibleWidget(w, QAccessible::Window);
}

} // namespace

void installWindowAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(windowAccessible);
        return true;
    }();
    Q_UNUSED(installed)
}

} // namespace zorvo
