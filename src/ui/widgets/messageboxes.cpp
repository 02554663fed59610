/*
 * Shows the program's modal message boxes and works out where a centred window goes. The
 * one-button boxes all pass through showBox(), the questions about saving through askThreeWays(),
 * so each kind looks and behaves alike. The calls return only once the user has closed the box.
 */
#include "messageboxes.h"

#include "records/programversion.h"
#include "records/rounding.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

namespace zorvo {

namespace {

void showBox(QMessageBox::Icon icon, const QString &caption, const QString &text, QWidget *parent,
             const QString &details = QString())
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    // Setting a detailed text makes Qt add a button that unfolds it, so plain messages leave it
    // out.
    if (!details.isEmpty()) {
        box.setDetailedText(details);
    }
    box.exec();
}

} // namespace

void showErrorBox(const QString &text, QWidget *parent)
{
    showBox(QMessageBox::Critical, QStringLiteral("Error"), text, parent);
}

void showInformationBox(const QString &text, QWidget *parent)
{
    showBox(QMessageBox::Information, QStringLiteral("Information"), text, parent);
}

void showInformationBox(const QString &text, const QString &details, QWidget *parent)
{
    showBox(QMessageBox::Information, QStringLiteral("Information"), text, parent, details);
}

namespace {

SaveChangesAnswer askThreeWays(const QString &text, const QString &yes, const QString &no, QWidget *parent)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    // Only the labels change; the buttons keep their standard identities, by which exec() reports
    // the choice below.
    box.button(QMessageBox::Yes)->setText(yes);
    box.button(QMessageBox::No)->setText(no);
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Отмена"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return SaveChangesAnswer::Save;
    case QMessageBox::No:
        return SaveChangesAnswer::Discard;
    // The cancel button, Escape and the close box all arrive here, so closing the box never counts
    // as discarding.
    default:
        return SaveChangesAnswer::Cancel;
    }
}

} // namespace

SaveChangesAnswer askSaveChanges(QWidget *parent)
{
    return askThreeWays(QStringLiteral("Сохранить изменения?"), QStringLiteral("Да"), QStringLiteral("Нет"), parent);
}

SaveChangesAnswer askSaveUnwritten(const QString &text, QWidget *parent)
{
    return askThreeWays(text, QStringLiteral("Сохранить…"), QStringLiteral("Не сохранять"), parent);
}

QString aboutText()
{
    return QStringLiteral("Zorvo ") + programVersion()
        + QStringLiteral(" — электронный учебник с тестами\nРазработчики Zorvo, 2026");
}

void showAboutBox(QWidget *parent)
{
    showInformationBox(aboutText(), parent);
}

QPoint centredTopLeft(const QSize &screen, const QSize &window)
{
    // Each axis is worked out alone. With a screen 1366 wide and a window 225 wide, the halves are
    // 683 and 112.5, which rounds to the even 112, so the left edge is 571.
    return { centredStart(screen.width(), window.width()), centredStart(screen.height(), window.height()) };
}

void centreOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    // The position counts from the screen's own corner, since a second screen may begin at x =
    // 1920: a start of 571 there becomes 2491. The frame's size is used because move() places a
    // window with its frame; before the window manager has added one, the result can be slightly
    // off centre.
    window->move(screen->geometry().topLeft()
                 + centredTopLeft(screen->geometry().size(), window->frameGeometry().size()));
}

} // namespace zorvo
