#pragma once

// A question window of its own for each test: fresh process state, the
// window shown and active, and helpers that place components and find where
// the pointer goes on them.

#include "book/session.h"
#include "questions/objectinspector.h"
#include "questions/questionwindow.h"
#include "rtf/rtfcodec.h"
#include "widgets/fonts.h"

#include <QApplication>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

namespace zorvo::testing {

struct QuestionWindowRig {
    std::unique_ptr<AppState> state = std::make_unique<AppState>();
    std::unique_ptr<QuestionWindow> form;

    explicit QuestionWindowRig(bool editing = true)
    {
        state->session.editingTests = editing;
        form = std::make_unique<QuestionWindow>(state->tests, state->session, state->run);
    }

    bool show()
    {
        form->show();
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        return QTest::qWaitForWindowExposed(form.get()) && QTest::qWaitForWindowActive(form.get());
    }

    TestComponent *place(ComponentKind kind, int x = 20, int y = 20)
    {
        return form->controlOfRecord(form->placeNewComponent(kind, x, y));
    }
    ComponentRecord &rec(int i) { return form->liveComponents()[i]; }
    ComponentRecord &rec(const TestComponent *c) { return rec(c->recordIndex); }

    // An RTF string of one paragraph, appended to the package's store.
    int addRtf(const QString &text)
    {
        QTextDocument doc;
        QTextCursor(&doc).insertText(text);
        state->tests.rtfDocuments.append(writeRtf(doc));
        return int(state->tests.rtfDocuments.size() - 1);
    }
};

// A point of the component's edge zone, in its mouse surface's coordinates.
inline QPoint rightEdge(const TestComponent *c, int y = 5)
{
    return QPoint(c->widget()->width() - c->traits().edgeOffset, y);
}
inline QPoint bottomEdge(const TestComponent *c, int x = 5)
{
    return QPoint(x, c->widget()->height() - c->traits().edgeOffset);
}

inline ComponentRecord recordOfKind(ComponentKind kind, int x = 20, int y = 20)
{
    return newComponentRec(kind, x, y, 0, questionWindowFontRecord());
}

} // namespace zorvo::testing
