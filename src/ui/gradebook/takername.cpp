/*
 * Runs the modal window that takes a name, and if asked a password, before a test. The caller
 * fills it with setNames and setAskPassword, then calls ask, which blocks until the window closes.
 * The OK button goes through accept, which keeps the window open with a red hint until the fields
 * shown are filled. The password is read separately after ask returns.
 */
#include "takername.h"

#include "records/shortstring.h"
#include "results/classsettings.h"
#include "widgets/messageboxes.h"

#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zorvo {

TakerNameWindow::TakerNameWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TakerNameWindow"));
    setWindowTitle(QStringLiteral("Имя ученика"));
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    auto *prompt = new QLabel(QStringLiteral("Введите, пожалуйста, своё имя:"), this);
    layout->addWidget(prompt);

    m_name = new QComboBox(this);
    m_name->setObjectName(QStringLiteral("NameBox"));
    m_name->setEditable(true);
    // Enter in the box must not add the typed name to the offered list.
    m_name->setInsertPolicy(QComboBox::NoInsert);
    m_name->setMinimumWidth(260);
    m_name->lineEdit()->setMaxLength(MaxNameLength);
    m_name->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    // Typing any part of a name finds it, so a surname works even where the list puts it second.
    m_name->completer()->setFilterMode(Qt::MatchContains);
    m_name->completer()->setCompletionMode(QCompleter::PopupCompletion);
    prompt->setBuddy(m_name);
    layout->addWidget(m_name);

    m_passwordLabel = new QLabel(QStringLiteral("&Пароль:"), this);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("PasswordEdit"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(ShortString::MaxLength);
    m_passwordLabel->setBuddy(m_password);
    layout->addWidget(m_passwordLabel);
    layout->addWidget(m_password);
    // Hidden explicitly, because this flag, not a separate member, records whether a password is
    // wanted.
    m_passwordLabel->hide();
    m_password->hide();

    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("HintLabel"));
    QPalette p = m_hint->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    m_hint->setPalette(p);
    m_hint->hide();
    layout->addWidget(m_hint);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Начать тест"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &TakerNameWindow::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &TakerNameWindow::reject);
    layout->addWidget(m_buttons);
    // The window follows its layout's size, so it grows when the hint or the password row appears,
    // and the user can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TakerNameWindow::setNames(const QStringList &names, const QString &last)
{
    m_name->clear();
    m_name->addItems(names);
    // Filling an empty combo box selects its first item; the selection is dropped so that only the
    // text set next is shown, even if it isn't in the list.
    m_name->setCurrentIndex(-1);
    m_name->setEditText(last);
    m_hint->hide();
}

void TakerNameWindow::setAskPassword(bool ask)
{
    m_passwordLabel->setVisible(ask);
    m_password->setVisible(ask);
    // Cleared on every call, so one taker's password is not left for the next.
    m_password->clear();
}

QString TakerNameWindow::password() const
{
    // isHidden reports the explicit flag, whereas isVisible would be false once the window has
    // closed, which is when the caller reads this.
    return !m_password->isHidden() ? m_password->text() : QString();
}

// Each failed check returns before QDialog::accept, so the loop in ask keeps running, with the
// focus on the field to fill. The name is tested in its cleaned form, the same one ask returns, so
// an accepted result is not empty.
void TakerNameWindow::accept()
{
    if (cleanName(m_name->currentText()).isEmpty()) {
        m_hint->setText(QStringLiteral("Без имени тест не начнётся."));
        m_hint->show();
        m_name->setFocus();
        return;
    }
    if (!m_password->isHidden() && m_password->text().isEmpty()) {
        m_hint->setText(QStringLiteral("Введите свой пароль."));
        m_hint->show();
        m_password->setFocus();
        return;
    }
    QDialog::accept();
}

std::optional<QString> TakerNameWindow::ask()
{
    if (QWidget *owner = parentWidget(); owner && owner->isVisible()) {
        // The size must be settled before centring: for a 300 x 200 window, rect().center() is
        // (149, 99), and an owner centred on (500, 400) puts the corner at (351, 301).
        adjustSize();
        move(owner->frameGeometry().center() - rect().center());
    } else {
        adjustSize();
        centreOnScreen(this);
    }
    m_name->lineEdit()->selectAll();
    m_name->setFocus();
    if (exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return cleanName(m_name->currentText());
}

} // namespace zorvo
