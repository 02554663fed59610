/*
 * Shows a package's password in a masked field and writes it back on Ok. The dialog works directly
 * on the package behind m_package: showEvent copies the password from the header into the field,
 * store copies the field back and accepts, and Cancel goes to reject without touching the package.
 */
#include "packagepassword.h"

#include "quiz/testrecords.h"
#include "widgets/fonts.h"
#include "widgets/messageboxes.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace zorvo {

// The package is held by reference, so it must outlive the dialog.
PackagePasswordDialog::PackagePasswordDialog(TestPackage &package, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) // no close box
    , m_package(package)
{
    setObjectName(QStringLiteral("TestSecForm"));
    setWindowTitle(QStringLiteral("Безопасность"));
    setFont(windowFont());
    setFixedSize(288, 95);

    m_group = new QGroupBox(QStringLiteral("Введите пароль пакета тестов"), this);
    m_group->setObjectName(QStringLiteral("GroupBox1"));
    m_group->setGeometry(8, 8, 273, 49);

    m_passwordEdit = new QLineEdit(m_group);
    m_passwordEdit->setObjectName(QStringLiteral("PassEdit"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
    m_passwordEdit->setGeometry(8, 18, 257, 21);

    m_ok = new QPushButton(QStringLiteral("Ok"), this);
    m_ok->setObjectName(QStringLiteral("OkButton"));
    m_ok->setGeometry(112, 64, 75, 25);
    // Enter in the password field stores as well.
    m_ok->setDefault(true);

    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    m_cancel->setGeometry(200, 64, 75, 25);

    connect(m_ok, &QPushButton::clicked, this, &PackagePasswordDialog::store);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void PackagePasswordDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    centreOnScreen(this);
    // Refilled on each show, so text typed before a Cancel does not come back when the same dialog
    // is shown again.
    m_passwordEdit->setText(m_package.header.packagePassword.text());
    m_passwordEdit->setFocus();
}

void PackagePasswordDialog::store()
{
    // Cut to the 255 bytes of a short string; the bytes after it stay as they lie.
    m_package.header.packagePassword.setText(m_passwordEdit->text());
    accept();
}

} // namespace zorvo
