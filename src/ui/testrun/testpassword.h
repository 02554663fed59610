#pragma once

#include <QDialog>

#include <optional>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace zorvo {

struct Session;

// The test password window: asked when a run is abandoned and on every way
// out of the results. "Ok" and the close box both close it; the caller
// reads what was typed.
class TestPasswordDialog : public QDialog {
    Q_OBJECT

public:
    explicit TestPasswordDialog(const Session &session, QWidget *parent = nullptr);

    QLineEdit *passwordEdit() const { return m_passwordEdit; }
    QPushButton *okButton() const { return m_ok; }

    // Clears the field, shows the window modally and returns the typed text;
    // nothing when the question time ran out meanwhile and closed it.
    std::optional<QString> ask();
    // Closes an open window for the question timer: the text typed so far
    // does not count.
    void closeForTimeOut();

protected:
    void showEvent(QShowEvent *event) override;

private:
    const Session &m_session;
    QGroupBox *m_group = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    QPushButton *m_ok = nullptr;
    bool m_timedOut = false;
};

} // namespace zorvo
