#include "testrunner.h"

#include "analysis.h"
#include "testpassword.h"

#include "quiz/editor/questionwindow.h"
#include "widgets/messageboxes.h"

#include <QFrame>
#include <QLabel>

namespace zorvo {

TestRunner::TestRunner(Tdesignform &form, Tpass &pass)
    : m_form(form)
    , m_pass(pass)
    , m_marks(new AnswerMarksOverlay(&form))
{
}

TestRunner::~TestRunner()
{
    delete m_marks;
}

void TestRunner::clearQuestion()
{
    m_form.ParkComponents();
}

void TestRunner::buildQuestion(const Tcomponents &components)
{
    m_form.ParkedComponents = components;
    m_form.RestoreComponents();
}

const Tcomponents &TestRunner::answeredComponents() const
{
    return m_form.LiveComponents();
}

void TestRunner::setQuestionCaption(const QString &caption)
{
    m_form.setWindowTitle(caption);
}

void TestRunner::setFixedBorder(bool fixed)
{
    if (fixed) {
        m_form.setFixedSize(m_form.size());
    } else {
        m_form.setMinimumSize(0, 0);
        m_form.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void TestRunner::fitQuestionWindow(QSize designed, bool fixedBorder, bool withTimeStrip)
{
    if (withTimeStrip) {
        // The strip is aligned to the bottom: it lies under the question.
        designed.rheight() += m_form.TimePanel()->height();
        m_form.TimePanel()->show();
    }
    if (fixedBorder) {
        m_form.setFixedSize(designed);
    } else {
        setFixedBorder(false);
        m_form.resize(designed);
    }
}

void TestRunner::centreQuestionWindow()
{
    CentreOnScreen(&m_form);
}

void TestRunner::showTime(const QString &text)
{
    m_form.Label1()->setText(text);
}

void TestRunner::showQuestionWindow()
{
    m_form.show();
    setFixedBorder(true);
}

void TestRunner::hideQuestionWindow()
{
    m_form.hide();
    m_form.TimePanel()->hide();
    setFixedBorder(false);
}

void TestRunner::showAnswerMarks(const QList<AnswerMarkPlace> &marks)
{
    if (!m_marks) {
        return;
    }
    QList<AnswerMarksOverlay::Mark> placed;
    for (const AnswerMarkPlace &m : marks) {
        placed.append({ TickOrigin(m.left, m.top), m.mark });
    }
    m_marks->setMarks(placed);
}

std::optional<QString> TestRunner::askPassword()
{
    return m_pass.ask();
}

void TestRunner::closePasswordForTimeOut()
{
    m_pass.closeForTimeOut();
}

} // namespace zorvo
