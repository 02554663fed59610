#pragma once

#include <QDialog>

#include <optional>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

namespace zorvo {

// Asks the taker's name before a run: typed, or chosen from the class's list
// when the teacher gave one. An empty name is refused.
class TakerNameWindow : public QDialog {
    Q_OBJECT

public:
    explicit TakerNameWindow(QWidget *parent = nullptr);

    // The names to offer and the one to start with.
    void setNames(const QStringList &names, const QString &last);
    // Asks the taker's own password too: the pupil's login to the server.
    void setAskPassword(bool ask);
    QString password() const;
    QLineEdit *passwordEdit() const { return m_password; }
    // Shows the window modally; the cleaned name, or nothing when cancelled.
    std::optional<QString> ask();

    QComboBox *nameBox() const { return m_name; }
    QLabel *hintLabel() const { return m_hint; }
    QDialogButtonBox *buttons() const { return m_buttons; }

    void accept() override;

private:
    QComboBox *m_name = nullptr;
    QLabel *m_passwordLabel = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_hint = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};

} // namespace zorvo
