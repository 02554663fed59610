#pragma once

#include "quiz/testlists.h"

#include <QDialog>

#include <optional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zorvo {

// The dialogs' modes.
namespace ParameterMode {
constexpr int Add = 1;
constexpr int Change = 2;
} // namespace ParameterMode

// "Параметры теста": a test's name, password, time, order of questions and
// time mode. "Ok" with a time that is not a whole number shows the
// conversion error and keeps the dialog open.
class TestParametersDialog : public QDialog {
    Q_OBJECT

public:
    explicit TestParametersDialog(QWidget *parent = nullptr);

    // Fills the fields from the block, remembers the mode, centres the
    // dialog on the screen and shows it modally. Returns the block the
    // author confirmed, or none after "Cancel".
    std::optional<TestParameters> showFor(int mode, const TestParameters &block);
    int mode() const { return m_mode; }

    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *passwordEdit() const { return m_password; }
    QLineEdit *timeEdit() const { return m_time; }
    QCheckBox *randomOrderBox() const { return m_random; }
    QGroupBox *timeModeGroup() const { return m_factor; }
    QRadioButton *timeModeButton(int index) const;
    int timeModeIndex() const;
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void okClicked();

    int m_mode = ParameterMode::Add;
    std::optional<TestParameters> m_result;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_time = nullptr;
    QCheckBox *m_random = nullptr;
    QGroupBox *m_factor = nullptr;
    QButtonGroup *m_timeModeButtons = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

// "Параметры вопроса": a question's name and answer time; the question
// takes the question window's present size.
class QuestionParametersDialog : public QDialog {
    Q_OBJECT

public:
    explicit QuestionParametersDialog(const QWidget &questionWindow, QWidget *parent = nullptr);

    // As the test dialog's.
    std::optional<QuestionParameters> showFor(int mode, const QuestionParameters &block);
    int mode() const { return m_mode; }

    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *timeEdit() const { return m_time; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void okClicked();

    const QWidget &m_questionWindow;
    int m_mode = ParameterMode::Add;
    std::optional<QuestionParameters> m_result;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_time = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace zorvo
