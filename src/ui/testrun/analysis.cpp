/*
 * Turns button presses and timer ticks into signals, leaving the work to whoever connects to them.
 * Showing the window emits analysisShown and starts a 100 ms timer; the first tick emits
 * firstQuestionDue and then marksDue, later ticks marksDue alone. Hiding stops the timer.
 */
#include "analysis.h"

#include "questions/answermarks.h"
#include "widgets/fonts.h"
#include "widgets/messageboxes.h"
#include "widgets/windowparts.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

namespace zorvo {

AnalysisNavigator::AnalysisNavigator(QWidget *parent)
    : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("AnalisForm"));
    setWindowTitle(QStringLiteral("Навигатор"));
    setFont(windowFont());
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(142, 63);

    // Buttons are 23 pixels wide and start at 0, 24 and 48, which leaves a one-pixel gap; this
    // window owns them as their parent.
    const auto button = [this](const char *name, int left, Glyph glyph, const QString &hint) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(left, 0, 23, 22);
        b->setAutoRaise(true);
        b->setIcon(QIcon(QPixmap::fromImage(glyphPicture(glyph))));
        b->setIconSize(QSize(16, 16));
        b->setToolTip(hint);
        return b;
    };
    m_previous = button("SpeedButton1", 0, Glyph::ArrowLeft, QStringLiteral("Перейти к предыдущему вопросу"));
    m_next = button("SpeedButton2", 24, Glyph::ArrowRight, QStringLiteral("Перейти к следующему вопросу"));
    m_finish = button("SpeedButton3", 48, Glyph::Stop, QStringLiteral("Закончить анализ"));
    connect(m_previous, &QToolButton::clicked, this, &AnalysisNavigator::previousRequested);
    connect(m_next, &QToolButton::clicked, this, &AnalysisNavigator::nextRequested);
    // Goes through close(), so this button and the close box both reach closeEvent and end the
    // analysis the same way.
    connect(m_finish, &QToolButton::clicked, this, &QWidget::close);

    m_legend = new QLabel(this);
    m_legend->setObjectName(QStringLiteral("Image2"));
    m_legend->setPixmap(QPixmap::fromImage(legendPicture()));
    m_legend->setGeometry(0, 24, 141, 39);

    m_marksTimer = new QTimer(this);
    m_marksTimer->setObjectName(QStringLiteral("Timer1"));
    m_marksTimer->setInterval(100);
    connect(m_marksTimer, &QTimer::timeout, this, &AnalysisNavigator::marksTick);
}

void AnalysisNavigator::showModal()
{
    show();
    activateWindow();
}

void AnalysisNavigator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Cleared on every showing, so that a navigator shown again announces its first question
    // again.
    m_analysisStarted = false;
    emit analysisShown();
    centreOnScreen(this);
    m_marksTimer->start();
}

void AnalysisNavigator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_marksTimer->stop();
}

void AnalysisNavigator::marksTick()
{
    if (!m_analysisStarted) {
        // Set before the signal, so a tick arriving while a slot runs its own event loop does not
        // announce the first question twice.
        m_analysisStarted = true;
        emit firstQuestionDue();
    }
    emit marksDue();
}

void AnalysisNavigator::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Emitted while the window is still visible: Qt hides it only after this handler returns, and
    // hideEvent then stops the timer.
    emit analysisClosed();
}

} // namespace zorvo
