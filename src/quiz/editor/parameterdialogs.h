#pragma once

#include "quiz/model/testlists.h"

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
class Ttestconfigform : public QDialog {
    Q_OBJECT

public:
    explicit Ttestconfigform(QWidget *parent = nullptr);

    // Fills the fields from the block, remembers the mode, centres the
    // dialog on the screen and shows it modally. Returns the block the
    // author confirmed, or none after "Cancel".
    std::optional<TestParameters> showex(int mode, const TestParameters &block);
    int mode() const { return m_mode; }

    QLineEdit *TestNameEdit() const { return m_name; }
    QLineEdit *TestPasswordEdit() const { return m_password; }
    QLineEdit *TestTimeEdit() const { return m_time; }
    QCheckBox *RandomQCheckBox() const { return m_random; }
    QGroupBox *FactorRadioGroup() const { return m_factor; }
    QRadioButton *factorItem(int index) const;
    int factorIndex() const;
    QPushButton *Button1() const { return m_ok; }
    QPushButton *Button2() const { return m_cancel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Button1Click();

    int m_mode = ParameterMode::Add;
    std::optional<TestParameters> m_result;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_time = nullptr;
    QCheckBox *m_random = nullptr;
    QGroupBox *m_factor = nullptr;
    QButtonGroup *m_factorItems = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

// "Параметры вопроса": a question's name and answer time; the question
// takes the question window's present size.
class Tqconfigform : public QDialog {
    Q_OBJECT

public:
    explicit Tqconfigform(const QWidget &questionWindow, QWidget *parent = nullptr);

    // As the test dialog's.
    std::optional<QuestionParameters> showex(int mode, const QuestionParameters &block);
    int mode() const { return m_mode; }

    QLineEdit *QNameEdit() const { return m_name; }
    QLineEdit *QTimeEdit() const { return m_time; }
    QPushButton *Button1() const { return m_ok; }
    QPushButton *Button2() const { return m_cancel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Button1Click();

    const QWidget &m_questionWindow;
    int m_mode = ParameterMode::Add;
    std::optional<QuestionParameters> m_result;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_time = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace zorvo
