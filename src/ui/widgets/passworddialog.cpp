/*
 * Asks for a password in a modal window and leaves the answer in the shared session. ask() and
 * askText() put the prompt into the session and run the dialog; showEvent() then reads it back as
 * the group's title and lays the window out for it, and confirm() stores the typed text before
 * closing. packageReadOptionsFor() ties the same window to the reading of test packages.
 */
#include "passworddialog.h"

#include "book/session.h"
#include "messageboxes.h"
#include "quiz/testpackage.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace zorvo {

namespace {

// fitPrompt() measures from these values and not from the current sizes, so a window widened for
// one long prompt shrinks back for the next short one.
constexpr QSize DesignedSize(303, 97);
constexpr int DesignedGroupWidth = 289;
constexpr int DesignedEditWidth = 273;
constexpr int DesignedOkLeft = 128;
constexpr int DesignedCancelLeft = 216;

} // namespace

PasswordDialog::PasswordDialog(Session &session, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_session(session)
{
    setObjectName(QStringLiteral("BookpwdForm"));
    setWindowTitle(QStringLiteral("Ввод пароля"));
    setFixedSize(DesignedSize);
    setupControls();
}

void PasswordDialog::setupControls()
{
    m_group = new QGroupBox(QStringLiteral("Введите пожайлуста пароль к файлу"), this);
    m_group->setObjectName(QStringLiteral("GroupBox1"));
    m_group->setGeometry(8, 8, DesignedGroupWidth, 49);

    m_passwordEdit = new QLineEdit(m_group);
    m_passwordEdit->setObjectName(QStringLiteral("PassEdit"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
    m_passwordEdit->setGeometry(8, 18, DesignedEditWidth, 21);

    m_ok = new QPushButton(QStringLiteral("Ok"), this);
    m_ok->setObjectName(QStringLiteral("OkButton"));
    m_ok->setGeometry(DesignedOkLeft, 64, 75, 25);
    m_ok->setDefault(true);

    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    m_cancel->setGeometry(DesignedCancelLeft, 64, 75, 25);

    connect(m_ok, &QPushButton::clicked, this, &PasswordDialog::confirm);
    connect(m_passwordEdit, &QLineEdit::returnPressed, this, &PasswordDialog::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void PasswordDialog::showEvent(QShowEvent *event)
{
    m_passwordEdit->clear();
    m_group->setTitle(m_session.passwordPrompt);
    // The title must be set before this, because its width is what gets measured, and the centring
    // below needs the final size.
    fitPrompt();
    QDialog::showEvent(event);
    centreOnScreen(this);
    m_passwordEdit->setFocus();
}

void PasswordDialog::fitPrompt()
{
    // The window keeps its designed size unless the prompt needs more: then
    // it widens with the group, the field and the buttons' places, so that
    // the whole prompt is read.
    const int extra = std::max(0, m_group->minimumSizeHint().width() - DesignedGroupWidth);
    // A group that needs 340 pixels gives extra = 51: the window becomes 354 wide, the field 324,
    // and the buttons start at 179 and 267. A prompt that needs 289 or less gives 0.
    m_group->resize(DesignedGroupWidth + extra, m_group->height());
    m_passwordEdit->resize(DesignedEditWidth + extra, m_passwordEdit->height());
    m_ok->move(DesignedOkLeft + extra, m_ok->y());
    m_cancel->move(DesignedCancelLeft + extra, m_cancel->y());
    setFixedSize(DesignedSize.width() + extra, DesignedSize.height());
}

void PasswordDialog::confirm()
{
    // Both stored forms come from the same cut text, and both are set before accept() ends the
    // exec() that askText() waits in.
    m_enteredText = m_passwordEdit->text().left(ShortString::MaxLength);
    m_session.enteredPassword.setText(m_enteredText);
    accept();
}

ShortString PasswordDialog::ask(const QString &prompt, bool clearEntered)
{
    askText(prompt, clearEntered);
    return m_session.enteredPassword;
}

QString PasswordDialog::askText(const QString &prompt, bool clearEntered)
{
    m_session.passwordPrompt = prompt;
    // Without clearing, a cancelled dialog returns the password entered earlier; with it, a cancel
    // returns an empty text.
    if (clearEntered) {
        m_session.enteredPassword = ShortString();
        m_enteredText.clear();
    }
    exec();
    return m_enteredText;
}

PackageReadOptions packageReadOptionsFor(Session &session, PasswordDialog &passwordWindow)
{
    PackageReadOptions options;
    options.askPassword = session.editingTests;
    // The window is captured by reference, so it must outlive the returned options. Each question
    // clears the earlier answer first.
    options.passwordPrompt = [&passwordWindow](const QString &prompt) { return passwordWindow.ask(prompt, true); };
    return options;
}

} // namespace zorvo
