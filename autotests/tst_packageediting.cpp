// The author's edits of a test package without a window: the lists of tests
// and questions that the organizer's buttons change, the parameter dialogs'
// rules, and the string editor's "Ok" on the package's rich-text strings.

#include "quiz/rtfstore.h"
#include "quiz/testlists.h"
#include "rtf/rtfcodec.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <cstring>

using namespace zorvo;

namespace {

// A package of tests named by the letters, each with one question of the
// same name.
TestPackage packageOf(const QString &names)
{
    // The current test and question are left as the package's own construction sets them, so a
    // test that needs a selection assigns both afterwards. For "AB" the result is test A holding
    // question A, then test B holding question B.
    TestPackage package;
    for (const QChar name : names) {
        // The reference stays good only until the next append to the same list, which is why it is
        // taken afresh in each pass.
        Test &test = package.tests.emplace_back();
        test.name.setText(name);
        Question &question = test.questions.emplace_back();
        question.name.setText(name);
    }
    return package;
}

// Joins the names in list order. With one-letter names the result shows both membership and order,
// so "ADC" means that B is gone and D stands second.
QString testNames(const TestPackage &package)
{
    QString names;
    for (const Test &test : package.tests) {
        names += test.name.text();
    }
    return names;
}

// A package whose one test holds questions named by the letters.
TestPackage questionsOf(const QString &names)
{
    // The test made here brings a question of its own, named T, which has to be cleared before the
    // wanted ones are added.
    TestPackage package = packageOf(u"T"_qs);
    package.tests[0].questions.clear();
    for (const QChar name : names) {
        Question &question = package.tests[0].questions.emplace_back();
        question.name.setText(name);
    }
    package.currentTest = 0;
    return package;
}

// Reads the first test whatever the current one is, so a row with no current test can still be
// checked. The package must hold at least one test.
QString questionNames(const TestPackage &package)
{
    QString names;
    for (const Question &question : package.tests[0].questions) {
        names += question.name.text();
    }
    return names;
}

ComponentRecords componentsNamed(const QStringList &captions)
{
    ComponentRecords components;
    for (const QString &caption : captions) {
        ComponentRecord &rec = components.emplace_back();
        rec.setKind(ComponentKind::Button);
        rec.caption.setText(caption);
    }
    return components;
}

QStringList captions(const ComponentRecords &components)
{
    QStringList list;
    for (const ComponentRecord &rec : components) {
        list << rec.caption.text();
    }
    return list;
}

// Compares byte by byte through unsigned char, so it can look at a raw field of any type. A size
// of zero gives true.
bool allZero(const void *bytes, std::size_t size)
{
    const auto *p = static_cast<const unsigned char *>(bytes);
    return std::all_of(p, p + size, [](unsigned char b) { return b == 0; });
}

// A store of four documents, "документ 0" to "документ 3".
QList<RtfDocument> fourDocuments()
{
    // The number in the text equals the index in the list: entry 3 reads "документ 3", which the
    // string editor test relies on.
    QList<RtfDocument> strings;
    for (int n = 0; n < 4; ++n) {
        QTextDocument document;
        QTextCursor(&document).insertText(u"документ "_qs + QString::number(n));
        strings << writeRtf(document);
    }
    return strings;
}

} // namespace

// Qt Test runs the private slots as test functions. One whose name ends in _data fills the table
// for the slot of the same name, which then runs once per row. Every slot builds its own package
// or store, so none depends on the order or outcome of another.
class TestPackageEditing : public QObject {
    Q_OBJECT

private slots:
    void newTest_hasTheDialogDefaults();
    void newQuestion_hasTheDialogDefaults();
    void testOperations_data();
    void testOperations();
    void changeTest_keepsQuestionsAndReservedBytes();
    void questionOperations_data();
    void questionOperations();
    void addAndChangeQuestion_takeTheWindowsComponents();
    void lastQuestionDeletedWhileShown_givesItsComponentsToThePrevious();
    void timeField_data();
    void timeField();
    void parametersFromFields();
    void stringEditorOk_data();
    void stringEditorOk();
};

void TestPackageEditing::newTest_hasTheDialogDefaults()
{
    const TestParameters block = newTestParameters();
    QCOMPARE(block.testTime, 300);
    QCOMPARE(block.randomOrder, 1);
    // QCOMPARE needs both sides to have the same type, hence the cast of the enumerator to the
    // field's integer type.
    QCOMPARE(block.timeMode, std::int32_t(TimeUnlimited));
    // Items count from 0, so 2 is the third one.
    QCOMPARE(timeModeItem(block.timeMode), 2); // "неограничено "
    QVERIFY(block.name.isEmpty() && block.password.isEmpty());

    TestPackage package = packageOf(u"AB"_qs);
    package.currentTest = 0;
    package.currentQuestion = 0;
    // Test 0 and its question 0 are current before the call. The new test goes to the end, index 2
    // after A and B, and becomes current; the question selection drops to -1 because the new test
    // has no questions.
    QVERIFY(addTest(package, block));
    QCOMPARE(package.tests.size(), 3);
    QCOMPARE(package.currentTest, 2);
    QCOMPARE(package.currentQuestion, -1);
    const Test &added = package.tests.last();
    QVERIFY(added.questions.isEmpty());
    QCOMPARE(added.testTime, 300);
    QCOMPARE(added.randomOrder, 1);
    QCOMPARE(added.timeMode, std::int32_t(TimeUnlimited));
    // Only the five fields come from the block: the rest is zero.
    TestParameters withReserved = block;
    // A non-zero pattern makes a wholesale copy of the block visible: if addTest copied reserved1
    // as well, the zero check below would fail.
    std::memset(withReserved.reserved1, 0xAB, sizeof withReserved.reserved1);
    QVERIFY(addTest(package, withReserved));
    // The last test is looked up again because the second append may have moved the list's
    // storage, leaving the earlier reference dangling.
    const Test &second = package.tests.last();
    QVERIFY(allZero(second.reserved1, sizeof second.reserved1));
    QVERIFY(allZero(second.reserved2, sizeof second.reserved2));
    QVERIFY(allZero(second.padding, sizeof second.padding));
}

void TestPackageEditing::newQuestion_hasTheDialogDefaults()
{
    const QuestionParameters block = newQuestionParameters();
    QVERIFY(block.name.isEmpty());
    QCOMPARE(block.answerTime, 300);
    QCOMPARE(block.formWidth, 0);
    QCOMPARE(block.formHeight, 0);
}

void TestPackageEditing::testOperations_data()
{
    // The columns current and currentQuestion are the selection before the call, and index is the
    // argument passed to the operation. Each row must stream its values in the order and with the
    // types declared here.
    QTest::addColumn<QString>("tests");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("currentQuestion");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("testsAfter");
    QTest::addColumn<int>("currentAfter");
    QTest::addColumn<int>("currentQuestionAfter");

    // Deleting moves the last test into the hole; no test is current.
    QTest::newRow("delete B of ABCD") << u"ABCD"_qs << 1 << 0 << u"delete"_qs << 1 << true << u"ADC"_qs << -1 << -1;
    // Here the hole is the last place itself, so nothing moves and ABC keeps its order.
    QTest::newRow("delete the last") << u"ABCD"_qs << 3 << 0 << u"delete"_qs << 3 << true << u"ABC"_qs << -1 << -1;
    QTest::newRow("delete the only") << u"A"_qs << 0 << -1 << u"delete"_qs << 0 << true << QString() << -1 << -1;
    // With two tests the valid indexes are 0 and 1. Index 2 is just past the end: the call reports
    // no change, and the selection stays as it was instead of dropping to -1.
    QTest::newRow("delete beyond") << u"AB"_qs << 1 << 0 << u"delete"_qs << 2 << false << u"AB"_qs << 1 << 0;
    QTest::newRow("delete none") << u"AB"_qs << -1 << -1 << u"delete"_qs << -1 << false << u"AB"_qs << -1 << -1;
    // The moved test stays current, with its current question.
    QTest::newRow("up the third") << u"ABCD"_qs << 2 << 0 << u"up"_qs << 2 << true << u"ACBD"_qs << 1 << 0;
    // The first test has no neighbour above to swap with, so this is a refusal and not a wrap to
    // the end.
    QTest::newRow("up the first") << u"ABCD"_qs << 0 << 0 << u"up"_qs << 0 << false << u"ABCD"_qs << 0 << 0;
    QTest::newRow("up with none") << u"ABCD"_qs << -1 << -1 << u"up"_qs << -1 << false << u"ABCD"_qs << -1 << -1;
    // B at index 1 trades places with C, giving ACBD, and the current index follows B to 2.
    QTest::newRow("down the second") << u"ABCD"_qs << 1 << 0 << u"down"_qs << 1 << true << u"ACBD"_qs << 2 << 0;
    QTest::newRow("down the last") << u"ABCD"_qs << 3 << 0 << u"down"_qs << 3 << false << u"ABCD"_qs << 3 << 0;
    QTest::newRow("down with none") << u"ABCD"_qs << -1 << -1 << u"down"_qs << -1 << false << u"ABCD"_qs << -1 << -1;
    // Moving a test other than the current one makes it current, with no
    // question of it current.
    QTest::newRow("down another") << u"ABC"_qs << 2 << 0 << u"down"_qs << 0 << true << u"BAC"_qs << 1 << -1;
}

void TestPackageEditing::testOperations()
{
    QFETCH(QString, tests);
    QFETCH(int, current);
    QFETCH(int, currentQuestion);
    QFETCH(QString, operation);
    QFETCH(int, index);
    TestPackage package = packageOf(tests);
    package.currentTest = current;
    package.currentQuestion = currentQuestion;

    bool changed = false;
    // Only "delete" and "up" are matched by name. Any other word in a row runs as a move down, so
    // a misspelt operation would not be reported as such.
    if (operation == u"delete"_qs) {
        changed = deleteTest(package, index);
    } else if (operation == u"up"_qs) {
        changed = moveTestUp(package, index);
    } else {
        changed = moveTestDown(package, index);
    }
    // QTEST compares the value with the named column of the running row, so the expected columns
    // need no QFETCH.
    QTEST(changed, "changed");
    QTEST(testNames(package), "testsAfter");
    QTEST(package.currentTest, "currentAfter");
    QTEST(package.currentQuestion, "currentQuestionAfter");
    // Each test still holds its own question: whole records move.
    for (const Test &test : std::as_const(package.tests)) {
        // A swap that moved only names or only questions would leave a test whose question has
        // another name. When the only test was deleted the loop has nothing to visit.
        QCOMPARE(test.questions.size(), 1);
        QCOMPARE(test.questions.first().name.text(), test.name.text());
    }
}

void TestPackageEditing::changeTest_keepsQuestionsAndReservedBytes()
{
    TestPackage package = packageOf(u"AB"_qs);
    std::memset(package.tests[1].reserved1, 7, sizeof package.tests[1].reserved1);
    // This relies on packageOf leaving no test current: changeTest works on the current test and
    // takes no index, so it has nothing to change here.
    QVERIFY(!changeTest(package, newTestParameters())); // no test current

    package.currentTest = 1;
    // The block starts from the test's own values, as a dialog opened on an existing test would,
    // and every one of its five parameters is then replaced.
    TestParameters block = testParametersOf(package.tests[1]);
    block.name.setText(u"Сети"_qs);
    block.password.setText(u" "_qs); // one blank is a password
    block.testTime = -20; // negative times are accepted
    block.timeMode = TimePerQuestion;
    block.randomOrder = 0;
    QVERIFY(changeTest(package, block));
    const Test &test = package.tests[1];
    QCOMPARE(test.name.text(), u"Сети"_qs);
    QCOMPARE(test.password.text(), u" "_qs);
    QCOMPARE(test.testTime, -20);
    QCOMPARE(test.timeMode, std::int32_t(TimePerQuestion));
    QCOMPARE(test.randomOrder, 0);
    QCOMPARE(test.questions.size(), 1);
    // The 7 written before the change must survive. addTest leaves these bytes zero, whereas
    // changeTest writes into an existing record and has to spare them.
    QCOMPARE(test.reserved1[0], 7);
    QCOMPARE(testParametersOf(test).testTime, -20);
    QCOMPARE(package.tests[0].name.text(), u"A"_qs);
}

void TestPackageEditing::questionOperations_data()
{
    // Here index is the question to delete and current is the question selected before the call.
    // No test being current is written as currentTest -1.
    QTest::addColumn<QString>("questions");
    QTest::addColumn<int>("currentTest");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("questionsAfter");
    QTest::addColumn<int>("currentAfter");

    // Deleting the last question while it is current steps back to the one before it: index 3
    // becomes 2.
    QTest::newRow("the last while current") << u"PQRS"_qs << 0 << 3 << 3 << true << u"PQR"_qs << 2;
    // The same step back from index 0 gives -1, which is also the value for no question being
    // current.
    QTest::newRow("the only one") << u"P"_qs << 0 << 0 << 0 << true << QString() << -1;
    // The last question moves into the hole.
    QTest::newRow("the current one") << u"PQRS"_qs << 0 << 1 << 1 << true << u"PSR"_qs << -1;
    // S is current at index 3 and moves into the hole at index 1, so the current index follows it
    // there.
    QTest::newRow("another, the last current") << u"PQRS"_qs << 0 << 3 << 1 << true << u"PSR"_qs << 1;
    // P lies before the hole and is not the question that moves, so its index 0 remains right.
    QTest::newRow("another, the first current") << u"PQRS"_qs << 0 << 0 << 1 << true << u"PSR"_qs << 0;
    QTest::newRow("beyond") << u"PQ"_qs << 0 << 1 << 2 << false << u"PQ"_qs << 1;
    QTest::newRow("negative") << u"PQ"_qs << 0 << 1 << -1 << false << u"PQ"_qs << 1;
    // Question 0 does exist in the first test, but without a current test there is no list to
    // delete from and the call is refused.
    QTest::newRow("no test current") << u"PQ"_qs << -1 << -1 << 0 << false << u"PQ"_qs << -1;
}

void TestPackageEditing::questionOperations()
{
    QFETCH(QString, questions);
    QFETCH(int, currentTest);
    QFETCH(int, current);
    QFETCH(int, index);
    TestPackage package = questionsOf(questions);
    package.currentTest = currentTest;
    package.currentQuestion = current;
    QTEST(deleteQuestion(package, index), "changed");
    // The names are compared for refused deletions too, which shows that a false result goes with
    // an untouched list.
    QTEST(questionNames(package), "questionsAfter");
    QTEST(package.currentQuestion, "currentAfter");
}

void TestPackageEditing::addAndChangeQuestion_takeTheWindowsComponents()
{
    TestPackage package = questionsOf(u"P"_qs);
    package.currentTest = -1;
    // A question is added to the current test, so without one the call must fail. The size check
    // by index further down depends on nothing having been added here.
    QVERIFY(!addQuestion(package, newQuestionParameters(), {}));
    package.currentTest = 0;

    ComponentRecords window = componentsNamed({ u"Ok"_qs, u"Далее"_qs });
    QuestionParameters block = newQuestionParameters();
    block.name.setText(u"Q"_qs);
    block.formWidth = 420;
    block.formHeight = 310;
    QVERIFY(addQuestion(package, block, window));
    // The new question is appended after P and becomes current.
    QCOMPARE(package.currentQuestion, 1);
    const Question &added = package.tests[0].questions[1];
    QCOMPARE(added.name.text(), u"Q"_qs);
    QCOMPARE(added.formWidth, 420);
    QCOMPARE(added.formHeight, 310);
    QCOMPARE(added.answerTime, 300);
    QCOMPARE(captions(added.components), (QStringList { u"Ok"_qs, u"Далее"_qs }));
    // The question keeps its own records when the window's change.
    window[0].caption.setText(u"изменено"_qs);
    QCOMPARE(captions(package.tests[0].questions[1].components), (QStringList { u"Ok"_qs, u"Далее"_qs }));

    // An empty window gives a question without components.
    QVERIFY(addQuestion(package, newQuestionParameters(), {}));
    QCOMPARE(package.currentQuestion, 2);
    QVERIFY(package.tests[0].questions[2].components.isEmpty());

    package.currentQuestion = 1;
    block.name.setText(u"R"_qs);
    block.answerTime = 45;
    // The stored components are replaced as a whole, not merged: two captions become one. The
    // question changed is the current one, index 1, not the last.
    QVERIFY(changeQuestion(package, block, componentsNamed({ u"один"_qs })));
    QCOMPARE(package.tests[0].questions[1].name.text(), u"R"_qs);
    QCOMPARE(package.tests[0].questions[1].answerTime, 45);
    QCOMPARE(captions(package.tests[0].questions[1].components), QStringList { u"один"_qs });
    QCOMPARE(questionParametersOf(package.tests[0].questions[1]).answerTime, 45);

    package.currentQuestion = -1;
    // With no current question the block, which still carries the name R, has no target.
    QVERIFY(!changeQuestion(package, block, {}));
    QCOMPARE(package.tests[0].questions[1].name.text(), u"R"_qs);
}

void TestPackageEditing::lastQuestionDeletedWhileShown_givesItsComponentsToThePrevious()
{
    TestPackage package = questionsOf(u"PQ"_qs);
    package.tests[0].questions[1].components = componentsNamed({ u"вопрос Q"_qs });
    package.currentQuestion = 1;
    // The window shows Q's components; deleting Q leaves them there.
    const ComponentRecords window = package.tests[0].questions[1].components;
    // The window's records were copied beforehand, so they outlive the question they came from. Q
    // is last and current, so the selection steps back to P at index 0.
    QVERIFY(deleteQuestion(package, 1));
    QCOMPARE(package.currentQuestion, 0);
    // "Изменить" then stores them into P.
    QVERIFY(changeQuestion(package, questionParametersOf(package.tests[0].questions[0]), window));
    // The parameters were read from P and only the components came from the window, so the name
    // stays P while the caption below is Q's.
    QCOMPARE(questionNames(package), u"P"_qs);
    QCOMPARE(captions(package.tests[0].questions[0].components), QStringList { u"вопрос Q"_qs });
}

void TestPackageEditing::timeField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");

    QTest::newRow("number") << u"300"_qs << true << 300;
    QTest::newRow("blanks around") << u" 42 "_qs << true << 42;
    QTest::newRow("negative") << u"-5"_qs << true << -5;
    QTest::newRow("plus") << u"+7"_qs << true << 7;
    // Written as a subtraction because 2147483648 does not fit an int: the plain negative literal
    // would take a wider type and no longer match the int column.
    QTest::newRow("lowest") << u"-2147483648"_qs << true << -2147483647 - 1;
    // The 0 in the invalid rows is not compared, since timeField looks at the value only when the
    // row is valid.
    QTest::newRow("empty") << QString() << false << 0;
    QTest::newRow("letters") << u"abc"_qs << false << 0;
    QTest::newRow("trailing letter") << u"12a"_qs << false << 0;
    QTest::newRow("fraction") << u"3.5"_qs << false << 0;
    QTest::newRow("hexadecimal") << u"0x10"_qs << false << 0;
    // One more than the largest 32-bit int, so it must be rejected and not wrap round to a
    // negative time.
    QTest::newRow("too large") << u"2147483648"_qs << false << 0;
}

void TestPackageEditing::timeField()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    const TimeFieldValue read = readTimeField(text);
    QCOMPARE(read.value.has_value(), valid);
    if (valid) {
        QCOMPARE(*read.value, value);
        QVERIFY(read.error.isEmpty());
    } else {
        // The message quotes the text exactly as typed; for an empty field it begins with two
        // adjacent quotes.
        QCOMPARE(read.error, u'\'' + text + u"' is not a valid integer value"_qs);
    }
}

void TestPackageEditing::parametersFromFields()
{
    const QString longName(300, u'я');
    QString error;
    const std::optional<TestParameters> test
        = testParametersFromFields(longName, u"секрет"_qs, u"600"_qs, false, TimeWholeTest, &error);
    QVERIFY(test);
    QVERIFY(error.isEmpty());
    // The name is cut to 255 characters without an error, so an overlong name does not stop the
    // dialog from closing.
    QCOMPARE(test->name.text(), QString(255, u'я'));
    QCOMPARE(test->password.text(), u"секрет"_qs);
    QCOMPARE(test->testTime, 600);
    QCOMPARE(test->randomOrder, 0);
    QCOMPARE(test->timeMode, std::int32_t(TimeWholeTest));
    // No item chosen reads as the last.
    QCOMPARE(testParametersFromFields({}, {}, u"1"_qs, true, -1)->timeMode, std::int32_t(TimeUnlimited));

    // A time that is not a number builds nothing: the dialog stays open.
    QVERIFY(!testParametersFromFields(u"Тест"_qs, {}, u"пять"_qs, true, 2, &error));
    QCOMPARE(error, u"'пять' is not a valid integer value"_qs);
    QVERIFY(!questionParametersFromFields(u"Вопрос"_qs, u"1e3"_qs, 400, 300, &error));
    QCOMPARE(error, u"'1e3' is not a valid integer value"_qs);

    const std::optional<QuestionParameters> question
        = questionParametersFromFields(QString(), u"-30"_qs, 400, 300, &error);
    QVERIFY(question);
    // The same string still held the message about '1e3' from the failed call above, so this also
    // shows that a successful call clears it.
    QVERIFY(error.isEmpty());
    QVERIFY(question->name.isEmpty()); // empty names are accepted
    QCOMPARE(question->answerTime, -30);
    QCOMPARE(question->formWidth, 400);
    QCOMPARE(question->formHeight, 300);
}

void TestPackageEditing::stringEditorOk_data()
{
    // The tag is the number of the document opened in the editor, or -1 for a new one.
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("edit"); // what the author does in the editor
    QTest::addColumn<int>("stored"); // the number "Ok" gives the field; -1 for "Cancel"
    QTest::addColumn<int>("countAfter");

    QTest::newRow("no change rewrites in place") << 3 << u"nothing"_qs << 3 << 4;
    QTest::newRow("a formatting change rewrites in place") << 3 << u"bold"_qs << 3 << 4;
    // Numbers count from 0, so with four documents the appended one gets number 4 and the count
    // becomes 5.
    QTest::newRow("a wording change appends") << 3 << u"word"_qs << 4 << 4 + 1;
    QTest::newRow("a new document appends") << -1 << u"word"_qs << 4 << 4 + 1;
    QTest::newRow("a new empty document appends") << -1 << u"nothing"_qs << 4 << 4 + 1;
    QTest::newRow("cancel changes nothing") << 3 << u"cancel"_qs << -1 << 4;
}

void TestPackageEditing::stringEditorOk()
{
    QFETCH(int, tag);
    QFETCH(QString, edit);
    QFETCH(int, stored);
    QFETCH(int, countAfter);

    QList<RtfDocument> strings = fourDocuments();
    // The list is copied before the store works on it, giving the later comparisons an untouched
    // original.
    const QList<RtfDocument> before = strings;
    RtfStore store(strings);
    // Two labels show document 3.
    ComponentRecords labels(2);
    for (ComponentRecord &label : labels) {
        label.setKind(ComponentKind::Label);
        // A label refers to its document by holding the number as caption text, which is turned
        // back with toInt when the document is read.
        label.caption.setText(u"3"_qs);
    }

    QTextDocument editor;
    // For a new document there is nothing to read, and the editor starts empty.
    if (tag >= 0) {
        QVERIFY(store.read(tag, editor));
    }
    QTextCursor cursor(&editor);
    if (edit == u"bold"_qs) {
        cursor.setPosition(0);
        // Only the first word is selected, so "документ" turns bold while the number after it
        // keeps its format and the plain text stays the same.
        cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        cursor.mergeCharFormat(bold);
    } else if (edit == u"word"_qs || edit == u"cancel"_qs) {
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(u" изменён"_qs);
    }
    // The text was already changed in the editor, but storeEdited is not called, so the stored
    // strings must equal the copy. Returning here also skips the comparison with the row's stored
    // value of -1.
    if (edit == u"cancel"_qs) {
        QCOMPARE(strings, before);
        return;
    }

    const int n = store.storeEdited(tag, editor);
    QCOMPARE(n, stored);
    QCOMPARE(store.count(), countAfter);
    labels[0].caption.setText(QString::number(n)); // the edited label shows the document "Ok" gave

    QTextDocument shown;
    QVERIFY(store.read(n, shown));
    QCOMPARE(shown.toPlainText(), editor.toPlainText());
    // Document 3 is left out because it may have been rewritten; the first three must stay the
    // same in every case.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(strings[i], before[i]);
    }
    // Covers both the unchanged and the bold rows. A new document goes into neither branch, as no
    // label pointed at it beforehand.
    if (n == 3) {
        // Rewritten in place: every label showing document 3 shows the change.
        for (const ComponentRecord &label : labels) {
            QTextDocument document;
            QVERIFY(store.read(label.caption.text().toInt(), document));
            QTextCursor at(&document);
            // The cursor reports the format of the character before it, so position 1 describes
            // the first letter, which lies inside the bolded word.
            at.setPosition(1);
            QCOMPARE(at.charFormat().fontWeight() >= QFont::Bold, edit == u"bold"_qs);
        }
    } else if (tag == 3) {
        // A new wording is a new document; the other label keeps the old.
        QCOMPARE(strings[3], before[3]);
        // The second label still says 3 and finds the old wording, while the first was given the
        // number 4 and finds the new one.
        QCOMPARE(rtfPlainText(*store.entry(labels[1].caption.text().toInt())), u"документ 3"_qs);
        QCOMPARE(rtfPlainText(*store.entry(labels[0].caption.text().toInt())), u"документ 3 изменён"_qs);
    }
}

// Supplies main with a Qt application object. The moc output is included below it because the
// Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestPackageEditing)
#include "tst_packageediting.moc"
