#include "messageboxes.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace zorvo {

namespace {

void showBox(QMessageBox::Icon icon, const QString &caption, const QString &text, QWidget *parent)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.exec();
}

int halfRounded(int value)
{
    return int(std::nearbyint(value / 2.0)); // the default rounding mode rounds halves to even
}

} // namespace

void ShowErrorBox(const QString &text, QWidget *parent)
{
    showBox(QMessageBox::Critical, QStringLiteral("Error"), text, parent);
}

void ShowInformationBox(const QString &text, QWidget *parent)
{
    showBox(QMessageBox::Information, QStringLiteral("Information"), text, parent);
}

QPoint CentredTopLeft(const QSize &screen, const QSize &window)
{
    return { halfRounded(screen.width()) - halfRounded(window.width()),
             halfRounded(screen.height()) - halfRounded(window.height()) };
}

void CentreOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    window->move(screen->geometry().topLeft()
                 + CentredTopLeft(screen->geometry().size(), window->frameGeometry().size()));
}

} // namespace zorvo
