/*
 * Edits the password kept in the book settings, through a reference that must stay valid as long
 * as the dialog. Showing the dialog loads the stored password into the field. "Ok" writes the
 * field back and announces it, while "Cancel" closes without touching the settings.
 */
#include "security.h"

#include "book/bookrecords.h"
#include "widgets/fonts.h"
#include "widgets/messageboxes.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace zorvo {

SecurityDialog::SecurityDialog(BookSettings &settings, QWidget *parent)
    : QDialog(parent, Qt::Tool)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("SecurityForm"));
    setWindowTitle(QStringLiteral("Безопасность системы"));
    setFont(windowFont());
    setFixedSize(257, 102);
    setModal(true);

    auto *group = new QGroupBox(QStringLiteral("Пароль на конфигурационный файл"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    group->setGeometry(8, 8, 241, 57);
    m_passwordEdit = new QLineEdit(group);
    m_passwordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    m_passwordEdit->setGeometry(8, 24, 225, 21);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
    m_passwordEdit->setAccessibleName(group->title());

    m_ok = new QPushButton(QStringLiteral("Ok"), this);
    m_ok->setObjectName(QStringLiteral("OkButton"));
    m_ok->setGeometry(90, 72, 75, 25);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    m_cancel->setGeometry(174, 72, 75, 25);

    // The password is stored before the signal goes out, so a slot on passwordChanged already
    // finds the new value. The signal comes with every "Ok", even when the text is the same as
    // before.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        m_settings.bookPassword.setText(m_passwordEdit->text());
        accept();
        emit passwordChanged();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void SecurityDialog::showEvent(QShowEvent *event)
{
    // Loaded at each showing, so text typed before a "Cancel" does not come back.
    m_passwordEdit->setText(m_settings.bookPassword.text());
    QDialog::showEvent(event);
    centreOnScreen(this);
    m_passwordEdit->setFocus();
    m_passwordEdit->selectAll();
}

} // namespace zorvo
