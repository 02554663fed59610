#pragma once

// A small test package and the windows of test taking around a question
// window of their own, for tests that take tests through the real windows.

#include "book/session.h"
#include "questions/organizer.h"
#include "questions/questionwindow.h"
#include "quiz/componentrules.h"
#include "quiz/runsequence.h"
#include "testrun/analysis.h"
#include "testrun/results.h"
#include "testrun/testpassword.h"
#include "testrun/testrunner.h"
#include "testrun/testtaking.h"
#include "widgets/fonts.h"
#include "widgets/messageboxes.h"
#include "widgets/windowparts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <memory>

namespace zorvo::testing {

inline ComponentRecord makeComponent(ComponentKind kind, int left, int top, const QString &caption = QString(),
                                     bool checked = false, const char *action = "")
{
    ComponentRecord r = newComponentRec(kind, left, top, 0, questionWindowFontRecord());
    if (!caption.isNull()) {
        r.caption.setText(caption);
    }
    r.checked = checked ? 1 : 0;
    r.action.setRawText(action);
    return r;
}

inline ComponentRecord nextButton(int top)
{
    return makeComponent(ComponentKind::Button, 20, top, "Далее", false, "NextQ");
}

// The kinds of question the package is made of.
enum class Shape {
    TwoBoxes, // two check boxes, both designed checked, and "NextQ"
    Radios, // three radio buttons, the second designed, and "NextQ"
    LabelOnly, // a label and "NextQ"
    Empty, // no records at all
};

inline Question makeQuestion(Shape shape, const QString &name)
{
    Question q;
    q.name.setText(name);
    q.formWidth = 300;
    q.formHeight = 200;
    q.answerTime = DefaultAnswerTime;
    switch (shape) {
    case Shape::TwoBoxes:
        q.components = { makeComponent(ComponentKind::CheckBox, 20, 20, "A", true),
                         makeComponent(ComponentKind::CheckBox, 20, 60, "B", true), nextButton(120) };
        break;
    case Shape::Radios:
        q.components = { makeComponent(ComponentKind::RadioButton, 20, 20, "1"),
                         makeComponent(ComponentKind::RadioButton, 20, 50, "2", true),
                         makeComponent(ComponentKind::RadioButton, 20, 80, "3"), nextButton(120) };
        break;
    case Shape::LabelOnly:
        q.components = { makeComponent(ComponentKind::Label, 20, 20), nextButton(120) };
        break;
    case Shape::Empty:
        break;
    }
    return q;
}

inline Test makeTest(const QString &name, const QList<Shape> &shapes, std::int32_t timeMode = TimeUnlimited)
{
    Test t;
    t.name.setText(name);
    t.timeMode = timeMode;
    t.testTime = 90;
    for (int j = 0; j < shapes.size(); ++j) {
        t.questions.append(makeQuestion(shapes[j], QStringLiteral("в") + QString::number(j)));
    }
    return t;
}

// Test 0: the four questions of a run; test 1: none; test 2: one empty question.
inline TestPackage fixturePackage()
{
    TestPackage p;
    p.tests = { makeTest("Арифметика", { Shape::TwoBoxes, Shape::Radios, Shape::LabelOnly, Shape::LabelOnly }),
                makeTest("Без вопросов", {}), makeTest("Пустой", { Shape::Empty }) };
    return p;
}

struct TakingRig {
    std::unique_ptr<AppState> state = std::make_unique<AppState>();
    std::unique_ptr<TestTaking> taking;
    std::unique_ptr<QuestionWindow> form;

    explicit TakingRig(const TestPackage &package = fixturePackage())
    {
        state->tests = package;
        taking = std::make_unique<TestTaking>(state->tests, state->run, state->session);
        form = std::make_unique<QuestionWindow>(state->tests, state->session, state->run);
        taking->attachQuestionWindow(*form);
        run().setQuestionPause(0);
    }
    ~TakingRig()
    {
        taking.reset();
        form.reset();
    }

    RunSequence &run() const { return *taking->run(); }
    Organizer &organizer() const { return taking->organizer(); }
    ResultsWindow &results() const { return *taking->results(); }
    AnalysisNavigator &navigator() const { return taking->navigator(); }
    TestRun &runState() const { return state->run; }
    Test &test(int i = 0) const { return state->tests.tests[i]; }

    // Makes test i current in the organizer and follows "Пройти тест".
    bool start(int i = 0)
    {
        state->tests.currentTest = i;
        taking->showOrganizer();
        if (!QTest::qWaitForWindowExposed(&organizer())) {
            return false;
        }
        QTest::mouseClick(organizer().startLink(), Qt::LeftButton, {}, QPoint(3, 3));
        return form->isVisible();
    }

    // The question's check boxes and radio buttons in record order.
    QList<QAbstractButton *> choices() const
    {
        QList<QAbstractButton *> list;
        for (int i = 0; i < form->liveComponents().size(); ++i) {
            TestComponent *c = form->controlOfRecord(i);
            if (c && c->traits().checkable) {
                list.append(static_cast<QAbstractButton *>(c->widget()));
            }
        }
        return list;
    }
    void choose(int k) const
    {
        QAbstractButton *b = choices().at(k);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    // "NextQ"; the next question comes once the event loop is back.
    void next() const
    {
        QAbstractButton *b = static_cast<QAbstractButton *>(form->testButtons().first());
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }
    bool waitForNextQuestion() const
    {
        return QTest::qWaitFor([&] { return !state->run.nextQuestionPending; });
    }
};

} // namespace zorvo::testing
