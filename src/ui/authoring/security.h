#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace zorvo {

struct BookSettings;

// The security window: sets the book password, which authoring mode asks
// for at start-up. An empty field removes it.
class SecurityDialog : public QDialog {
    Q_OBJECT

public:
    explicit SecurityDialog(BookSettings &settings, QWidget *parent = nullptr);

    QLineEdit *passwordEdit() const { return m_passwordEdit; }

signals:
    void passwordChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    BookSettings &m_settings;
    QLineEdit *m_passwordEdit = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace zorvo
