#include "splash.h"

#include "defaultlook.h"
#include "lookcontrols.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace zorvo {

QPoint splashPlacement(const QSize &screen, const QSize &window)
{
    return { std::max(0, (screen.width() - window.width()) / 2), std::max(0, (screen.height() - window.height()) / 2) };
}

SplashWindow::SplashWindow(QWidget *parent)
    : QWidget(parent,
              Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    // The splash comes and goes by itself: the keyboard stays with the reader.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("SplashForm"));
    setWindowTitle(QStringLiteral("Об учебнике"));
    setAttribute(Qt::WA_QuitOnClose, false);
    m_image = new PictureBox(this);
    m_image->setObjectName(QStringLiteral("Image1"));
    connect(m_image, &PictureBox::clicked, this, &QWidget::hide);
    setLookPicture(LookId::Splash, QImage());
}

void SplashWindow::setLookPicture(LookId element, const QImage &picture)
{
    if (element != LookId::Splash) {
        return;
    }
    m_image->setPicture(picture);
    m_image->move(0, 0);
    // Without a picture the window shrinks to a single pixel rather than
    // showing an empty frame. A picture larger than the screen is shrunk to
    // fit it: the window holds a copy of its pixels while it is shown.
    QSize size = picture.isNull() ? QSize(1, 1) : picture.size();
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen && (size.width() > screen->size().width() || size.height() > screen->size().height())) {
        size = size.scaled(screen->size(), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        m_image->resize(size);
    }
    setFixedSize(size);
}

void SplashWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        move(screen->geometry().topLeft() + splashPlacement(screen->geometry().size(), size()));
    }
}

} // namespace zorvo
