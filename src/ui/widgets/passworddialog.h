#pragma once

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace zorvo {

struct PackageReadOptions;
struct Session;
struct ShortString;

// The password window: asks for the authoring, book or package password.
// Its group shows the session's prompt; "Ok" stores the typed text in the
// session's entered password, "Cancel" leaves that unchanged.
class PasswordDialog : public QDialog {
    Q_OBJECT

public:
    explicit PasswordDialog(Session &session, QWidget *parent = nullptr);

    // Sets the prompt, optionally clears the entered password, shows the
    // window modally and returns the entered password afterwards.
    ShortString ask(const QString &prompt, bool clearEntered);
    // The same, returning the text as typed (cut to 255 characters), for a
    // password that is never stored in Windows-1251.
    QString askText(const QString &prompt, bool clearEntered);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setupControls();
    void confirm();
    void fitPrompt();

    Session &m_session;
    QString m_enteredText; // what enteredPassword was set from
    QGroupBox *m_group = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

// How a test package is read with the program's own password window: the
// password is asked only while tests are being edited.
PackageReadOptions packageReadOptionsFor(Session &session, PasswordDialog &passwordWindow);

} // namespace zorvo
