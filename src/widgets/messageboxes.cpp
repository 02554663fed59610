/*
 * Shows the program's modal message boxes and centres windows on their screen. The error,
 * information and about boxes all go through showBox(), which returns only once the box has been
 * dismissed.
 */
#include "messageboxes.h"

#include "records/rounding.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

namespace zorvo {

namespace {

void showBox(QMessageBox::Icon icon, const QString &caption, const QString &text, QWidget *parent)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.exec();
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

QString AboutText()
{
    return QStringLiteral("Zorvo — электронный учебник с тестами\nРазработчики Zorvo, 2026");
}

void ShowAboutBox(QWidget *parent)
{
    ShowInformationBox(AboutText(), parent);
}

QPoint CentredTopLeft(const QSize &screen, const QSize &window)
{
    return { CentredStart(screen.width(), window.width()), CentredStart(screen.height(), window.height()) };
}

void CentreOnScreen(QWidget *window)
{
    // A window without a screen of its own falls back to the primary one; with no screen at all it
    // stays where it is.
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    // The screen's own corner is added because a second monitor may start at, say, (1920, 0),
    // while CentredTopLeft() works from sizes alone.
    window->move(screen->geometry().topLeft()
                 + CentredTopLeft(screen->geometry().size(), window->frameGeometry().size()));
}

} // namespace zorvo
