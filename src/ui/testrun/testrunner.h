#pragma once

#include "questions/answermarks.h"
#include "quiz/runsequence.h"

#include <QPointer>

namespace zorvo {

class QuestionWindow;
class TestPasswordDialog;

// The window side of a test run: the question window shows each question,
// its time strip and the analysis's ticks, and the test password window
// asks for the password, as the run (runsequence.h) decides.
class TestRunner : public RunFrontend {
public:
    TestRunner(QuestionWindow &form, TestPasswordDialog &pass);
    ~TestRunner() override;

    TestRunner(const TestRunner &) = delete;
    TestRunner &operator=(const TestRunner &) = delete;

    QuestionWindow &questionWindow() const { return m_form; }
    // The sheet of ticks over the question window.
    AnswerMarksOverlay *marksOverlay() const { return m_marks; }

    void clearQuestion() override;
    void buildQuestion(const ComponentRecords &components) override;
    const ComponentRecords &answeredComponents() const override;
    void setQuestionCaption(const QString &caption) override;
    void fitQuestionWindow(QSize designed, bool fixedBorder, bool withTimeStrip) override;
    void centreQuestionWindow() override;
    void showTime(const QString &text) override;
    void showQuestionWindow() override;
    void hideQuestionWindow() override;
    void showAnswerMarks(const QList<AnswerMarkPlace> &marks) override;
    std::optional<QString> askPassword() override;
    void closePasswordForTimeOut() override;

private:
    // A fixed border while tests are taken, a resizable one in the editor.
    void setFixedBorder(bool fixed);
    void focusFirstControl();

    QuestionWindow &m_form;
    TestPasswordDialog &m_password;
    QPointer<AnswerMarksOverlay> m_marks; // lives on the question window
    bool m_centred = false; // the shown window was centred on the screen
};

} // namespace zorvo
