/*
 * Turns typing, Enter and the arrow buttons into text searches in the browser. These routes meet
 * in findNext, which passes the field's text on with a callback; the callback brings the match
 * numbers to showCount, which writes them beside the field. Empty text runs an empty search and
 * blanks the count, and close does the same before it returns the focus to the page. The browser
 * is held by reference and must outlive the bar's use of it.
 */
#include "findbar.h"

#include "contentbrowser.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

namespace zorvo {

FindBar::FindBar(ContentBrowser &browser, QWidget *parent)
    : QWidget(parent)
    , m_browser(browser)
    , m_field(new QLineEdit(this))
    , m_count(new QLabel(this))
{
    setObjectName(QStringLiteral("FindBar"));
    setAccessibleName(QStringLiteral("Поиск на странице"));
    m_field->setObjectName(QStringLiteral("FindField"));
    m_field->setPlaceholderText(QStringLiteral("Найти на странице"));
    m_field->setAccessibleName(QStringLiteral("Найти на странице"));
    m_field->setMinimumWidth(160);
    m_count->setObjectName(QStringLiteral("FindCount"));
    m_count->setMinimumWidth(60);
    const auto button = [this](const QString &name, const QString &text, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        b->setAutoRaise(true);
        return b;
    };
    QToolButton *previous
        = button(QStringLiteral("FindPrevious"), QStringLiteral("▲"), QStringLiteral("Предыдущее (Shift+Enter)"));
    QToolButton *next = button(QStringLiteral("FindNext"), QStringLiteral("▼"), QStringLiteral("Следующее (Enter)"));
    QToolButton *closeButton
        = button(QStringLiteral("FindClose"), QStringLiteral("✕"), QStringLiteral("Закрыть (Esc)"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 4, 4);
    row->setSpacing(2);
    row->addWidget(m_field);
    row->addWidget(m_count);
    row->addWidget(previous);
    row->addWidget(next);
    row->addWidget(closeButton);
    connect(m_field, &QLineEdit::textChanged, this, [this] { findNext(); });
    // Enter and Shift+Enter step through the matches: the field takes the keys
    // before its own Enter would step forward as well.
    m_field->installEventFilter(this);
    // clicked carries a checked flag; connected directly to findNext, it would arrive as the
    // backward argument.
    connect(previous, &QToolButton::clicked, this, [this] { findNext(true); });
    connect(next, &QToolButton::clicked, this, [this] { findNext(false); });
    connect(closeButton, &QToolButton::clicked, this, &FindBar::close);
    hide();
}

void FindBar::open()
{
    show();
    raise();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
    // close leaves the text in the field but ends its search, so reopening with text has to search
    // again.
    if (!m_field->text().isEmpty()) {
        findNext();
    }
}

void FindBar::close()
{
    m_browser.findText(QString(), false, {});
    m_count->clear();
    hide();
    m_browser.setFocus(Qt::OtherFocusReason);
}

void FindBar::findNext(bool backward)
{
    const QString text = m_field->text();
    if (text.isEmpty()) {
        m_browser.findText(QString(), false, {});
        m_count->clear();
        return;
    }
    // If the callback runs after the bar has been destroyed, this pointer reads null and the
    // answer is dropped.
    QPointer<FindBar> self(this);
    m_browser.findText(text, backward, [self](int active, int count) {
        if (self) {
            self->showCount(active, count);
        }
    });
}

void FindBar::showCount(int active, int count)
{
    // No matches give the word alone; match 2 of 7 gives "2 из 7".
    m_count->setText(count == 0 ? QStringLiteral("нет") : QStringLiteral("%1 из %2").arg(active).arg(count));
}

QString FindBar::countText() const
{
    return m_count->text();
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Key_Enter is the one on the keypad. Returning true ends the event here, so the field
        // does not handle it as well.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            findNext(key->modifiers() & Qt::ShiftModifier);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindBar::keyPressEvent(QKeyEvent *event)
{
    // QLineEdit leaves Escape unhandled, so a press in the field travels up to the bar and closes
    // it too.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FindBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0xA9, 0xB8, 0xC8));
    p.setBrush(QColor(0xF8, 0xF8, 0xF8));
    // The half-pixel inset centres the one-pixel pen on the edge pixels: a bar 200 wide is
    // outlined from 0.5 to 199.5.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
}

} // namespace zorvo
