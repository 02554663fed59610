#pragma once

// A small test package and the windows of test taking around a question
// window of their own, for tests that take tests through the real windows.

#include "book/session.h"
#include "quiz/editor/questionwindow.h"
#include "quiz/model/componentrules.h"
#include "quiz/model/runsequence.h"
#include "quiz/run/analysis.h"
#include "quiz/run/organizer.h"
#include "quiz/run/results.h"
#include "quiz/run/testpassword.h"
#include "quiz/run/testrunner.h"
#include "quiz/run/testtaking.h"
#include "widgets/fonts.h"
#include "widgets/messageboxes.h"
#include "widgets/windowparts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <memory>

namespace zorvo::testing {

inline TComponentRec Component(ComponentKind kind, int left, int top, const QString &caption = QString(),
                               bool checked = false, const char *action = "")
{
    TComponentRec r = NewComponentRec(kind, left, top, 0, DesignFormFontRec());
    if (!caption.isNull()) {
        r.Caption.setText(caption);
    }
    r.Checked = checked ? 1 : 0;
    r.Action.setRawText(action);
    return r;
}

inline TComponentRec NextButton(int top)
{
    return Component(ComponentKind::Button, 20, top, "Далее", false, "NextQ");
}

// The kinds of question the package is made of.
enum class Shape {
    TwoBoxes, // two check boxes, both designed checked, and "NextQ"
    Radios, // three radio buttons, the second designed, and "NextQ"
    LabelOnly, // a label and "NextQ"
    Empty, // no records at all
};

inline oneq Question(Shape shape, const QString &name)
{
    oneq q;
    q.Name.setText(name);
    q.FormWidth = 300;
    q.FormHeight = 200;
    q.AnswerTime = DefaultAnswerTime;
    switch (shape) {
    case Shape::TwoBoxes:
        q.Components = { Component(ComponentKind::CheckBox, 20, 20, "A", true),
                         Component(ComponentKind::CheckBox, 20, 60, "B", true), NextButton(120) };
        break;
    case Shape::Radios:
        q.Components = { Component(ComponentKind::RadioButton, 20, 20, "1"),
                         Component(ComponentKind::RadioButton, 20, 50, "2", true),
                         Component(ComponentKind::RadioButton, 20, 80, "3"), NextButton(120) };
        break;
    case Shape::LabelOnly:
        q.Components = { Component(ComponentKind::Label, 20, 20), NextButton(120) };
        break;
    case Shape::Empty:
        break;
    }
    return q;
}

inline Tts_s Test(const QString &name, const QList<Shape> &shapes, std::int32_t timeMode = TimeUnlimited)
{
    Tts_s t;
    t.Name.setText(name);
    t.TimeMode = timeMode;
    t.TestTime = 90;
    for (int j = 0; j < shapes.size(); ++j) {
        t.Questions.append(Question(shapes[j], QStringLiteral("в") + QString::number(j)));
    }
    return t;
}

// Test 0: the four questions of a run; test 1: none; test 2: one empty question.
inline TestPackage FixturePackage()
{
    TestPackage p;
    p.Tests = { Test("Арифметика", { Shape::TwoBoxes, Shape::Radios, Shape::LabelOnly, Shape::LabelOnly }),
                Test("Без вопросов", {}), Test("Пустой", { Shape::Empty }) };
    return p;
}

struct TakingRig {
    std::unique_ptr<AppState> state = std::make_unique<AppState>();
    std::unique_ptr<TestTaking> taking;
    std::unique_ptr<Tdesignform> form;

    explicit TakingRig(const TestPackage &package = FixturePackage())
    {
        state->tests = package;
        taking = std::make_unique<TestTaking>(state->tests, state->run, state->session);
        form = std::make_unique<Tdesignform>(state->tests, state->session, state->run);
        taking->attachQuestionWindow(*form);
        run().setQuestionPause(0);
    }
    ~TakingRig()
    {
        taking.reset();
        form.reset();
    }

    RunSequence &run() const { return *taking->run(); }
    Ttestorganizer &organizer() const { return taking->organizer(); }
    TTestresults &results() const { return *taking->results(); }
    TAnalisForm &navigator() const { return taking->navigator(); }
    TestRun &runState() const { return state->run; }
    Tts_s &test(int i = 0) const { return state->tests.Tests[i]; }

    // Makes test i current in the organizer and follows "Пройти тест".
    bool start(int i = 0)
    {
        state->tests.CurrentTest = i;
        taking->showOrganizer();
        if (!QTest::qWaitForWindowExposed(&organizer())) {
            return false;
        }
        QTest::mouseClick(organizer().RxLabel1(), Qt::LeftButton, {}, QPoint(3, 3));
        return form->isVisible();
    }

    // The question's check boxes and radio buttons in record order.
    QList<QAbstractButton *> choices() const
    {
        QList<QAbstractButton *> list;
        for (int i = 0; i < form->LiveComponents().size(); ++i) {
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
        QAbstractButton *b = static_cast<QAbstractButton *>(form->TestButtons().first());
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }
    bool waitForNextQuestion() const
    {
        return QTest::qWaitFor([&] { return !state->run.NextQuestionPending; });
    }
};

} // namespace zorvo::testing
