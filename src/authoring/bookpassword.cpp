/*
 * Asks for a password in a modal window and keeps the answer twice: as text in m_enteredText and
 * as a ShortString in the session. ask() and askText() set the prompt before the window opens,
 * since showEvent() reads it from the session; confirm() fills both copies, and a cancel touches
 * neither. PackageReadOptionsFor() plugs the window into the reading of test packages.
 */
#include "bookpassword.h"

#include "book/session.h"
#include "quiz/model/testpackage.h"
#include "widgets/messageboxes.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace zorvo {

TBookpwdForm::TBookpwdForm(Session &session, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_session(session)
{
    setObjectName(QStringLiteral("BookpwdForm"));
    setWindowTitle(QStringLiteral("Ввод пароля"));
    setFixedSize(303, 97);
    setupControls();
}

void TBookpwdForm::setupControls()
{
    m_group = new QGroupBox(QStringLiteral("Введите пожайлуста пароль к файлу"), this);
    m_group->setObjectName(QStringLiteral("GroupBox1"));
    m_group->setGeometry(8, 8, 289, 49);

    m_passEdit = new QLineEdit(m_group);
    m_passEdit->setObjectName(QStringLiteral("PassEdit"));
    m_passEdit->setEchoMode(QLineEdit::Password);
    m_passEdit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
    m_passEdit->setGeometry(8, 18, 273, 21);

    m_ok = new QPushButton(QStringLiteral("Ok"), this);
    m_ok->setObjectName(QStringLiteral("OkButton"));
    m_ok->setGeometry(128, 64, 75, 25);
    m_ok->setDefault(true);

    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    m_cancel->setGeometry(216, 64, 75, 25);

    connect(m_ok, &QPushButton::clicked, this, &TBookpwdForm::confirm);
    connect(m_passEdit, &QLineEdit::returnPressed, this, &TBookpwdForm::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TBookpwdForm::showEvent(QShowEvent *event)
{
    // The window can be shown repeatedly, so what was typed the last time is removed on every
    // show.
    m_passEdit->clear();
    m_group->setTitle(m_session.PasswordPrompt);
    QDialog::showEvent(event);
    CentreOnScreen(this);
    m_passEdit->setFocus();
}

void TBookpwdForm::confirm()
{
    // Cut first, so both copies come from the same text.
    m_enteredText = m_passEdit->text().left(ShortString::MaxLength);
    m_session.EnteredPassword.setText(m_enteredText);
    accept();
}

ShortString TBookpwdForm::ask(const QString &prompt, bool clearEntered)
{
    askText(prompt, clearEntered);
    return m_session.EnteredPassword;
}

QString TBookpwdForm::askText(const QString &prompt, bool clearEntered)
{
    m_session.PasswordPrompt = prompt;
    if (clearEntered) {
        m_session.EnteredPassword = ShortString();
        m_enteredText.clear();
    }
    exec();
    // After clearing, Cancel and an empty "Ok" both give an empty text; without clearing, Cancel
    // gives the text entered before.
    return m_enteredText;
}

PackageReadOptions PackageReadOptionsFor(Session &session, TBookpwdForm &passwordWindow)
{
    PackageReadOptions options;
    options.askPassword = session.TestEditMode;
    // The lambda holds a reference, so the window must outlive the options. Clearing makes a
    // cancelled prompt give an empty password, not the last one.
    options.passwordPrompt = [&passwordWindow](const QString &prompt) { return passwordWindow.ask(prompt, true); };
    return options;
}

} // namespace zorvo
