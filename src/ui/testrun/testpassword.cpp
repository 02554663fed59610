/*
 * Takes a password in a small modal window and hands the typed text back without judging it. One
 * dialog object serves every question, so ask() first resets what the last one left behind. While
 * ask() waits inside exec(), closeForTimeOut() can end it from outside, and the shared flag then
 * turns the result into nothing.
 */
#include "testpassword.h"

#include "book/session.h"
#include "widgets/fonts.h"
#include "widgets/messageboxes.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace zorvo {

TestPasswordDialog::TestPasswordDialog(const Session &session, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_session(session)
{
    setObjectName(QStringLiteral("pass"));
    setWindowTitle(QStringLiteral("ввод пароля"));
    setFont(windowFont());
    setFixedSize(225, 102);

    m_group = new QGroupBox(QStringLiteral("введите пожалуйста пароль"), this);
    m_group->setObjectName(QStringLiteral("GroupBox1"));
    m_group->setGeometry(8, 8, 209, 57);

    m_passwordEdit = new QLineEdit(m_group);
    m_passwordEdit->setObjectName(QStringLiteral("PassEdit"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
    m_passwordEdit->setGeometry(8, 24, 193, 21);

    m_ok = new QPushButton(QStringLiteral("Ok"), this);
    m_ok->setObjectName(QStringLiteral("OkButton"));
    m_ok->setGeometry(72, 72, 75, 25);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

std::optional<QString> TestPasswordDialog::ask()
{
    m_passwordEdit->clear();
    m_timedOut = false;
    // The dialog's result code is ignored, so the close box returns the typed text just as "Ok"
    // does; an untouched field gives an empty string, not nothing.
    exec();
    if (m_timedOut) {
        return std::nullopt;
    }
    return m_passwordEdit->text();
}

void TestPasswordDialog::closeForTimeOut()
{
    if (isVisible()) {
        // reject() also follows the close box, so only this flag tells ask() to drop the text.
        m_timedOut = true;
        reject();
    }
}

void TestPasswordDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_session.editingTests) {
        centreOnScreen(this);
    }
    // The dialog is reused, so the focus could still be on the button from last time.
    m_passwordEdit->setFocus();
}

} // namespace zorvo
