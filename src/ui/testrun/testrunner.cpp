#include "testrunner.h"

#include "analysis.h"
#include "testpassword.h"

#include "questions/answermarks.h"
#include "questions/components.h"
#include "questions/questionwindow.h"
#include "widgets/messageboxes.h"

#include <QFrame>
#include <QLabel>

namespace zorvo {

TestRunner::TestRunner(QuestionWindow &form, TestPasswordDialog &pass)
    : m_form(form)
    , m_password(pass)
    , m_marks(new AnswerMarksOverlay(&form))
{
    // A run centres the window by its outer size, known for certain only
    // once the window manager has framed it.
    QObject::connect(&form, &QuestionWindow::frameArrived, &form, [this] {
        if (m_centred) {
            centreQuestionWindow();
        }
    });
}

TestRunner::~TestRunner()
{
    delete m_marks;
}

void TestRunner::clearQuestion()
{
    m_form.parkComponents();
}

void TestRunner::buildQuestion(const ComponentRecords &components)
{
    m_form.parkedComponents = components;
    m_form.restoreComponents();
    if (!m_form.editing()) {
        focusFirstControl();
    }
}

void TestRunner::focusFirstControl()
{
    // The keyboard starts on the question's first choice, or its first
    // button where it has none, so that the taker (and a screen reader)
    // begins with the answer, not with nothing.
    TestComponent *first = nullptr;
    for (int i = 0; i < m_form.liveComponents().size(); ++i) {
        TestComponent *c = m_form.controlOfRecord(i);
        if (!c || !(c->widget()->focusPolicy() & Qt::TabFocus) || !c->widget()->isEnabled() || c->traits().richText) {
            continue;
        }
        if (c->traits().checkable) {
            first = c;
            break;
        }
        if (!first) {
            first = c;
        }
    }
    if (first) {
        first->widget()->setFocus(Qt::TabFocusReason);
        m_form.setAttribute(Qt::WA_KeyboardFocusChange); // its focus mark shows where the keys act
    }
}

const ComponentRecords &TestRunner::answeredComponents() const
{
    return m_form.liveComponents();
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
        designed.rheight() += m_form.timePanel()->height();
        m_form.timePanel()->show();
    }
    m_form.setOuterSize(designed, fixedBorder);
}

void TestRunner::centreQuestionWindow()
{
    m_centred = true;
    centreOnScreen(&m_form);
}

void TestRunner::showTime(const QString &text)
{
    m_form.timeLabel()->setText(text);
}

void TestRunner::showQuestionWindow()
{
    m_form.show();
    setFixedBorder(true);
}

void TestRunner::hideQuestionWindow()
{
    m_centred = false;
    m_form.hide();
    m_form.timePanel()->hide();
    setFixedBorder(false);
}

void TestRunner::showAnswerMarks(const QList<AnswerMarkPlace> &marks)
{
    if (!m_marks) {
        return;
    }
    QList<AnswerMarksOverlay::Mark> placed;
    for (const AnswerMarkPlace &m : marks) {
        placed.append({ tickOrigin(m.left, m.top), m.mark });
    }
    m_marks->setMarks(placed);
}

std::optional<QString> TestRunner::askPassword()
{
    return m_password.ask();
}

void TestRunner::closePasswordForTimeOut()
{
    m_password.closeForTimeOut();
}

} // namespace zorvo
