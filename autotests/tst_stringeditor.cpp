// The string editor as the inspector's "Caption/Image" opens it: a caption
// edited as plain text, a new document, a stored document whose wording
// changes (appended) or only whose formatting changes (rewritten in place
// for every component that shows it), "Cancel", and the format bar.

#include "editingfixture.h"
#include "modalhelper.h"

#include "quiz/rtfstore.h"
#include "rtf/rtfcodec.h"
#include "widgets/fonts.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextTable>
#include <QToolBar>

using namespace zorvo;
using namespace zorvo::testing;
using K = ComponentKind;

namespace {

// Goes through writeRtf, the codec's own writer, so that a fixture document has the form the codec
// itself gives to plain text. The temporary cursor may vanish at once, because insertText changes
// the document behind it.
QByteArray rtf(const QString &text)
{
    QTextDocument doc;
    QTextCursor(&doc).insertText(text);
    return writeRtf(doc);
}

// Four stored documents; two labels show document 3 and an input field
// shows none.
struct StringRig : EditingRig {
    // The rig only points at these components and never deletes them. The constructor sets all
    // four, so a test may use them as soon as the rig exists.
    TestComponent *first = nullptr;
    TestComponent *second = nullptr;
    TestComponent *field = nullptr;
    TestComponent *button = nullptr;

    StringRig()
    {
        // The documents go in before any component gets a number. Numbers count from 0, so "Вода
        // кипит", the fourth, is number 3, and the next one appended will be 4.
        for (const char *text : { "ноль", "один", "два", "Вода кипит" }) {
            tests().rtfDocuments.append(rtf(QString::fromUtf8(text)));
        }
        form->show();
        first = placeWith(K::Label, QPoint(10, 10), QStringLiteral("3"));
        second = placeWith(K::Label, QPoint(10, 50), QStringLiteral("3"));
        // A null caption leaves the component as the form made it: the field refers to no
        // document, and the button below keeps its default "Кнопка 0", which the caption test
        // expects.
        field = placeWith(K::Edit, QPoint(10, 90), QString());
        button = placeWith(K::Button, QPoint(220, 10), QString());
        inspector().show();
    }

    // Setting the caption field works without selecting anything, because the inspector already
    // shows the component just placed. The index that comes back is the record's, and
    // controlOfRecord turns it into the component.
    TestComponent *placeWith(K kind, QPoint at, const QString &caption)
    {
        const int i = form->placeNewComponent(kind, at.x(), at.y());
        // The test is for null, not for empty: an empty string that isn't null would still be
        // written into the field.
        if (!caption.isNull()) {
            inspector().captionField()->setText(caption);
        }
        return form->controlOfRecord(i);
    }

    // Selects the component and clicks its "Caption/Image" field.
    void openEditorOn(TestComponent *c) const
    {
        // The inspector must show the component first, since the caption field edits whichever one
        // is inspected. Tests queue their answerNext before this call, for the click opens the
        // editor, and they read the results as soon as it returns.
        inspector().inspectComponent(c->recordIndex, form->liveComponents());
        QTest::mouseClick(inspector().captionField(), Qt::LeftButton);
    }

    // The cast is unchecked, so this and document() are for the labels and the input field only.
    // The button's widget is no QTextEdit.
    QString shown(TestComponent *c) const { return static_cast<QTextEdit *>(c->widget())->toPlainText(); }
    QTextDocument *document(TestComponent *c) const { return static_cast<QTextEdit *>(c->widget())->document(); }
    // Reads the record and not the widget: for a label or field this is the number of the
    // document, while shown() gives its wording.
    QString caption(TestComponent *c) const { return rec(c->recordIndex).caption.text(); }
};

// Selects the first occurrence of a word in the box.
void selectWord(QTextEdit *box, const QString &word)
{
    // The cursor that find returns has the word selected, so typing afterwards replaces the word
    // and a format applies to it alone.
    QTextCursor found = box->document()->find(word);
    box->setTextCursor(found);
}

bool boldAt(QTextDocument *doc, const QString &word)
{
    const QTextCursor found = doc->find(word);
    QTextCursor at(doc);
    // charFormat describes the character before the cursor, hence the step of one. In "Вода кипит"
    // the word "кипит" starts at 5; the cursor at 6 reads its "к", where 5 would read the space.
    at.setPosition(found.selectionStart() + 1);
    return at.charFormat().fontWeight() == QFont::Bold;
}

} // namespace

// Every test builds a StringRig of its own, so documents, numbers and the text left in the editor
// never pass from one test to the next.
class TestStringEditor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }
    // An answer still queued when a test stops early would otherwise be there for a window of the
    // next test.
    void cleanup() { cancelPendingAnswers(); }

    void window_layoutAndKeys();
    void unchangedOk_rewritesTheSameDocument();
    void wordingChange_appendsANewDocument();
    void formattingOnly_rewritesInPlaceForEveryComponent();
    void newDocument_appendsEvenWhenEmpty();
    void captionMode_neverTouchesTheStore();
    void cancel_changesNothingAndKeepsTheText();
    void formatBar_formulaTableAndFormats();
};

void TestStringEditor::window_layoutAndKeys()
{
    StringRig rig;
    // The editor can be examined before it is ever opened. It is the same window that the answers
    // receive later, which is why the widgets seen there can be compared with those of e.
    StringEditor &e = rig.editing->stringEditor();
    QCOMPARE(e.windowTitle(), QStringLiteral("String Editor"));
    QCOMPARE(e.footnote()->text(), QStringLiteral("* RTF формат поддерживают поле ввода и надпись "));
    QCOMPARE(e.okButton()->text(), QStringLiteral("Ok"));
    QCOMPARE(e.cancelButton()->text(), QStringLiteral("Cancel"));
    for (const char *name : { "Bold", "Italic", "Underline", "TextColor", "AlignLeft", "AlignCenter", "AlignRight",
                              "AlignJustify", "Subscript", "Superscript", "InsertTable" }) {
        // The name doubles as the failure message, so that a failing pass of the loop tells which
        // action is missing.
        QVERIFY2(e.formatAction(QString::fromLatin1(name)), name);
        QVERIFY(!e.formatAction(QString::fromLatin1(name))->toolTip().isEmpty());
    }

    // Escape is "Cancel"; the box has the keyboard; Tab leads to "Ok".
    QWidget *focused = nullptr;
    // Both pointers are filled while the editor is open and compared after it has closed. A
    // failing check inside the answer would leave only the lambda, not the test function.
    QWidget *afterTab = nullptr;
    answerNext<StringEditor>([&](StringEditor *w) {
        // QTRY_VERIFY returns from the lambda when it fails. Without the guard the editor would
        // stay open and the click in openEditorOn would not come back.
        const auto closing = qScopeGuard([w] {
            if (w->isVisible()) {
                w->reject(); // when a check failed on the way
            }
        });
        QTRY_VERIFY(w->memoEditor()->hasFocus());
        focused = QApplication::focusWidget();
        QTest::keyClick(w->memoEditor(), Qt::Key_Tab);
        afterTab = QApplication::focusWidget();
        // The key goes to the widget that Tab reached and not to the box, so "Cancel" has to work
        // from there too. The cancel test presses Escape in the box itself.
        QTest::keyClick(afterTab, Qt::Key_Escape);
    });
    rig.openEditorOn(rig.first);
    QCOMPARE(focused, e.memoEditor());
    QCOMPARE(afterTab, e.okButton());
    QCOMPARE(rig.caption(rig.first), QStringLiteral("3"));

    // Enter makes a paragraph; Ctrl+Enter is "Ok".
    answerNext<StringEditor>([&](StringEditor *w) {
        const auto closing = qScopeGuard([w] {
            if (w->isVisible()) {
                w->reject(); // when a check failed on the way
            }
        });
        QTRY_VERIFY(w->memoEditor()->hasFocus());
        // Return splits the paragraph at the cursor, so the cursor has to stand behind "кипит" for
        // the new word to get a line of its own.
        w->memoEditor()->moveCursor(QTextCursor::End);
        QTest::keyClick(w->memoEditor(), Qt::Key_Return);
        typeText(w->memoEditor(), QStringLiteral("ключом"));
        // Shows that the plain Return went into the text and did not press "Ok".
        QVERIFY(w->isVisible());
        QTest::keyClick(w->memoEditor(), Qt::Key_Return, Qt::ControlModifier);
    });
    rig.openEditorOn(rig.first);
    // toPlainText puts a newline between paragraphs, so "\n" here stands for the paragraph that
    // Return made.
    QCOMPARE(rig.shown(rig.first), QStringLiteral("Вода кипит\nключом"));
}

void TestStringEditor::unchangedOk_rewritesTheSameDocument()
{
    StringRig rig;
    // The spy watches the inspector's field, through which the editor hands back its result. It is
    // created before the editor opens and emptied inside the answer.
    QSignalSpy field(rig.inspector().captionField(), &QLineEdit::textChanged);
    QString shownText;
    answerNext<StringEditor>([&](StringEditor *w) {
        shownText = w->memoEditor()->toPlainText();
        // The tag tells what is being edited: here the number of the document. The tests below see
        // -1 for a field without a document and -2 for a plain caption.
        QCOMPARE(w->tag(), 3);
        // Selecting the component may already have changed the field; from here on only what "Ok"
        // does is counted.
        field.clear();
        QTest::mouseClick(w->okButton(), Qt::LeftButton);
    });
    rig.openEditorOn(rig.first);
    QCOMPARE(shownText, QStringLiteral("Вода кипит"));
    QCOMPARE(rig.tests().rtfDocuments.size(), 4);
    QCOMPARE(rtfPlainText(rig.tests().rtfDocuments.at(3)), QStringLiteral("Вода кипит"));
    // QLineEdit emits textChanged only when the text differs. Writing "3" over "3" would be
    // silent, so the detour through the empty text is what lets listeners hear of the rewritten
    // document.
    QCOMPARE(field.size(), 2); // to "" and back to "3"
    QCOMPARE(field.at(0).at(0).toString(), QString());
    QCOMPARE(field.at(1).at(0).toString(), QStringLiteral("3"));
    QCOMPARE(rig.caption(rig.first), QStringLiteral("3"));
}

void TestStringEditor::wordingChange_appendsANewDocument()
{
    StringRig rig;
    // A copy of the bytes from before the edit, to show below that document 3 stays the same byte
    // for byte.
    const QByteArray third = rig.tests().rtfDocuments.at(3);
    answerNext<StringEditor>([&](StringEditor *w) {
        selectWord(w->memoEditor(), QStringLiteral("кипит"));
        typeText(w->memoEditor(), QStringLiteral("стынет"));
        QTest::mouseClick(w->okButton(), Qt::LeftButton);
    });
    rig.openEditorOn(rig.first);
    QCOMPARE(rig.tests().rtfDocuments.size(), 5);
    QCOMPARE(rig.tests().rtfDocuments.at(3), third); // the old one stays for the others
    QCOMPARE(rtfPlainText(rig.tests().rtfDocuments.at(4)), QStringLiteral("Вода стынет"));
    // The store held documents 0 to 3, so the appended one is number 4. Only the edited label
    // moves to it; the second keeps 3 and its old wording.
    QCOMPARE(rig.caption(rig.first), QStringLiteral("4"));
    QCOMPARE(rig.shown(rig.first), QStringLiteral("Вода стынет"));
    QCOMPARE(rig.caption(rig.second), QStringLiteral("3"));
    QCOMPARE(rig.shown(rig.second), QStringLiteral("Вода кипит"));
}

void TestStringEditor::formattingOnly_rewritesInPlaceForEveryComponent()
{
    StringRig rig;
    answerNext<StringEditor>([&](StringEditor *w) {
        selectWord(w->memoEditor(), QStringLiteral("кипит"));
        // Finds the button that the tool bar made for the action, so the click takes the same way
        // as a user's.
        QWidget *bold = w->formatBar()->widgetForAction(w->formatAction(QStringLiteral("Bold")));
        QTest::mouseClick(bold, Qt::LeftButton);
        QTest::mouseClick(w->okButton(), Qt::LeftButton);
    });
    rig.openEditorOn(rig.first);
    QCOMPARE(rig.tests().rtfDocuments.size(), 4);
    QTextDocument stored;
    // Reads the stored bytes into a document of its own, so the store is checked apart from what
    // the labels display.
    RtfStore(rig.tests().rtfDocuments).read(3, stored);
    QVERIFY(boldAt(&stored, QStringLiteral("кипит")));
    QVERIFY(!boldAt(&stored, QStringLiteral("Вода")));
    QCOMPARE(rig.caption(rig.first), QStringLiteral("3"));
    QCOMPARE(rig.caption(rig.second), QStringLiteral("3"));
    QVERIFY(boldAt(rig.document(rig.first), QStringLiteral("кипит")));
    // The second label was never opened in the editor. It turns bold because it shows the same
    // document number.
    QVERIFY(boldAt(rig.document(rig.second), QStringLiteral("кипит")));
}

void TestStringEditor::newDocument_appendsEvenWhenEmpty()
{
    StringRig rig;
    // Left from the last use: the editor opens with it.
    answerNext<StringEditor>([](StringEditor *w) { QTest::mouseClick(w->cancelButton(), Qt::LeftButton); });
    // This round only loads document 3 into the editor and cancels; its text stays there for the
    // next opening.
    rig.openEditorOn(rig.first);

    QString opened;
    answerNext<StringEditor>([&](StringEditor *w) {
        QCOMPARE(w->tag(), -1);
        opened = w->memoEditor()->toPlainText();
        // Emptying the box makes the sharpest case: "Ok" without a document behind it must still
        // append one, with number 4 and no text.
        w->memoEditor()->clear();
        QTest::mouseClick(w->okButton(), Qt::LeftButton);
    });
    rig.openEditorOn(rig.field);
    QCOMPARE(opened, QStringLiteral("Вода кипит"));
    QCOMPARE(rig.tests().rtfDocuments.size(), 5);
    QCOMPARE(rig.caption(rig.field), QStringLiteral("4"));
    QCOMPARE(rtfPlainText(rig.tests().rtfDocuments.at(4)), QString());
}

void TestStringEditor::captionMode_neverTouchesTheStore()
{
    StringRig rig;
    const QList<RtfDocument> before = rig.tests().rtfDocuments;
    // Starts as true, so the check below also fails if the answer never ran.
    bool formatting = true;
    answerNext<StringEditor>([&](StringEditor *w) {
        QCOMPARE(w->tag(), -2);
        QCOMPARE(w->memoEditor()->toPlainText(), QStringLiteral("Кнопка 0"));
        formatting = w->formatBar()->isEnabled();
        w->memoEditor()->selectAll();
        typeText(w->memoEditor(), QStringLiteral("Далее"));
        QTest::mouseClick(w->okButton(), Qt::LeftButton);
    });
    rig.openEditorOn(rig.button);
    QVERIFY(!formatting);
    QCOMPARE(rig.caption(rig.button), QStringLiteral("Далее"));
    QCOMPARE(static_cast<QAbstractButton *>(rig.button->widget())->text(), QStringLiteral("Далее"));
    // Compares the whole list, so neither an added document nor a changed one would go unnoticed.
    QCOMPARE(rig.tests().rtfDocuments, before);
}

void TestStringEditor::cancel_changesNothingAndKeepsTheText()
{
    StringRig rig;
    const QList<RtfDocument> before = rig.tests().rtfDocuments;
    QSignalSpy field(rig.inspector().captionField(), &QLineEdit::textChanged);
    answerNext<StringEditor>([&](StringEditor *w) {
        field.clear(); // from here on the field is the editor's
        w->memoEditor()->moveCursor(QTextCursor::End);
        typeText(w->memoEditor(), QStringLiteral(" ключом"));
        QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
    });
    rig.openEditorOn(rig.first);
    QCOMPARE(rig.tests().rtfDocuments, before);
    // An unchanged "Ok" sends two signals through this field; "Cancel" must not send any, or
    // listeners would refresh for nothing.
    QCOMPARE(field.size(), 0);
    QCOMPARE(rig.caption(rig.first), QStringLiteral("3"));

    QString next;
    answerNext<StringEditor>([&](StringEditor *w) {
        next = w->memoEditor()->toPlainText();
        QTest::keyClick(w->memoEditor(), Qt::Key_Escape);
    });
    // The input field has no document, so the editor opens with the text left in it. That is how
    // the cancelled " ключом" can be seen again.
    rig.openEditorOn(rig.field);
    QCOMPARE(next, QStringLiteral("Вода кипит ключом"));
    QCOMPARE(rig.tests().rtfDocuments, before);
}

void TestStringEditor::formatBar_formulaTableAndFormats()
{
    StringRig rig;
    answerNext<StringEditor>([&](StringEditor *w) {
        const auto closing = qScopeGuard([w] {
            if (w->isVisible()) {
                w->reject(); // when a check failed on the way
            }
        });
        QTRY_VERIFY(w->isActiveWindow()); // the shortcuts work in the active window
        QTextEdit *box = w->memoEditor();
        // The field brings no document of its own, so the box is emptied rather than relied on to
        // be empty.
        box->clear();
        const auto press = [w](const char *name) {
            QTest::mouseClick(w->formatBar()->widgetForAction(w->formatAction(QString::fromLatin1(name))),
                              Qt::LeftButton);
        };
        typeText(box, QStringLiteral("H"));
        press("Subscript");
        typeText(box, QStringLiteral("2"));
        // The action is a toggle: the first press starts the subscript, this one ends it, so that
        // "O, x" is normal again.
        press("Subscript");
        typeText(box, QStringLiteral("O, x"));
        QTest::keyClick(box, Qt::Key_Equal, Qt::ControlModifier | Qt::ShiftModifier);
        typeText(box, QStringLiteral("2"));
        QVERIFY(w->formatAction(QStringLiteral("Superscript"))->isChecked());
        QTest::keyClick(box, Qt::Key_Equal, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(box, Qt::Key_E, Qt::ControlModifier); // centred
        QTest::keyClick(box, Qt::Key_Return);
        w->fontSizeBox()->setCurrentIndex(w->fontSizeBox()->findText(QStringLiteral("14")));
        // setCurrentIndex called from code does not emit activated, which stands for a choice by
        // the user. The test emits it itself so that the size takes effect.
        emit w->fontSizeBox()->activated(w->fontSizeBox()->currentIndex());
        typeText(box, QStringLiteral("Крупно"));
        QTest::keyClick(box, Qt::Key_Return);

        answerNext<TableSizeDialog>([](TableSizeDialog *t) {
            // Only the columns are set. The rows keep the dialog's default, which the check for 2
            // rows below pins down.
            t->columnsBox()->setValue(3);
            QTest::keyClick(t->rowsBox(), Qt::Key_Return);
        });
        press("InsertTable");
        typeText(box, QStringLiteral("a1"));
        // With the cursor behind "a1", the last text of its cell, one step to the right enters the
        // next cell.
        QTest::keyClick(box, Qt::Key_Right);
        typeText(box, QStringLiteral("b1"));
        QTest::mouseClick(w->okButton(), Qt::LeftButton);
        QVERIFY(!w->isVisible());
    });
    rig.openEditorOn(rig.field);
    QCOMPARE(rig.caption(rig.field), QStringLiteral("4"));

    // What was stored reads back with the formula, the sizes and the table.
    QTextDocument stored;
    readRtf(rig.tests().rtfDocuments.at(4), stored);
    QTextBlock formula = stored.begin();
    QCOMPARE(formula.text(), QStringLiteral("H2O, x2"));
    // The mask drops the vertical alignment bits, so only the horizontal part is compared.
    QCOMPARE(formula.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QList<std::pair<QString, int>> runs;
    // A block's iterator yields one fragment for each stretch of equal format. The plain text
    // "H2O, x2" can't show which "2" is lowered and which raised; the four fragments can.
    for (auto it = formula.begin(); !it.atEnd(); ++it) {
        runs.append({ it.fragment().text(), int(it.fragment().charFormat().verticalAlignment()) });
    }
    QCOMPARE(runs,
             (QList<std::pair<QString, int>>({ { "H", QTextCharFormat::AlignNormal },
                                               { "2", QTextCharFormat::AlignSubScript },
                                               { "O, x", QTextCharFormat::AlignNormal },
                                               { "2", QTextCharFormat::AlignSuperScript } })));
    QTextCursor large = stored.find(QStringLiteral("Крупно"));
    QTextCursor inLarge(&stored);
    inLarge.setPosition(large.selectionStart() + 1);
    QCOMPARE(inLarge.charFormat().fontPointSize(), 14.0);
    QTextTable *table = nullptr;
    for (QTextFrame *f : stored.rootFrame()->childFrames()) {
        // qobject_cast gives null for a frame that is not a table, and the first table found is
        // kept.
        table = table ? table : qobject_cast<QTextTable *>(f);
    }
    QVERIFY(table);
    QCOMPARE(table->rows(), 2);
    QCOMPARE(table->columns(), 3);
    QCOMPARE(table->cellAt(0, 0).firstCursorPosition().block().text(), QStringLiteral("a1"));
    QCOMPARE(table->cellAt(0, 1).firstCursorPosition().block().text(), QStringLiteral("b1"));

    // With a table in it, a change of formatting alone still rewrites in place.
    answerNext<StringEditor>([&](StringEditor *w) {
        selectWord(w->memoEditor(), QStringLiteral("Крупно"));
        // Document 4 now belongs to the field, so this changes its formatting only: the number
        // stays 4 and the list stays at five.
        w->setItalic(true);
        QTest::mouseClick(w->okButton(), Qt::LeftButton);
    });
    rig.openEditorOn(rig.field);
    QCOMPARE(rig.caption(rig.field), QStringLiteral("4"));
    QCOMPARE(rig.tests().rtfDocuments.size(), 5);
}

QTEST_MAIN(TestStringEditor)
#include "tst_stringeditor.moc"
