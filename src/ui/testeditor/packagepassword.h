#pragma once

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace zorvo {

struct TestPackage;

// The package password window of the test editor's "Set Password": it
// shows the package password, "Ok" stores what the field holds (an empty
// field removes the password), "Cancel" leaves it. The password guards the
// package from the next time it is written.
class PackagePasswordDialog : public QDialog {
    Q_OBJECT

public:
    explicit PackagePasswordDialog(TestPackage &package, QWidget *parent = nullptr);

    QLineEdit *passwordEdit() const { return m_passwordEdit; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void store();

    TestPackage &m_package;
    QGroupBox *m_group = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace zorvo
