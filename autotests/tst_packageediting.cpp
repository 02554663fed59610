// The author's edits of a test package without a window: the lists of tests
// and questions that the organizer's buttons change, the parameter dialogs'
// rules, and the string editor's "Ok" on the package's rich-text strings.

#include "quiz/model/rtfstore.h"
#include "quiz/model/testlists.h"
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
    TestPackage package;
    for (const QChar name : names) {
        // emplace_back() returns a reference to the new element. It is filled at once, because the
        // next append may move the elements and leave the reference dangling.
        Tts_s &test = package.Tests.emplace_back();
        test.Name.setText(name);
        oneq &question = test.Questions.emplace_back();
        question.Name.setText(name);
    }
    return package;
}

QString testNames(const TestPackage &package)
{
    // The names joined in list order let a single string comparison check number, order and
    // identity: "ADC" means three tests with D in the second place.
    QString names;
    for (const Tts_s &test : package.Tests) {
        names += test.Name.text();
    }
    return names;
}

// A package whose one test holds questions named by the letters.
TestPackage questionsOf(const QString &names)
{
    // packageOf() gives the test a question named "T", which has to go before the wanted ones are
    // added.
    TestPackage package = packageOf(u"T"_qs);
    package.Tests[0].Questions.clear();
    for (const QChar name : names) {
        oneq &question = package.Tests[0].Questions.emplace_back();
        question.Name.setText(name);
    }
    package.CurrentTest = 0;
    return package;
}

QString questionNames(const TestPackage &package)
{
    QString names;
    // Reads the first test whatever CurrentTest says, so the questions can be checked even when no
    // test is current.
    for (const oneq &question : package.Tests[0].Questions) {
        names += question.Name.text();
    }
    return names;
}

Tcomponents componentsNamed(const QStringList &captions)
{
    Tcomponents components;
    for (const QString &caption : captions) {
        TComponentRec &rec = components.emplace_back();
        // The caption is what the tests tell records apart by. The kind is a button throughout,
        // because its caption is plain text and not the number of a stored string.
        rec.setKind(ComponentKind::Button);
        rec.Caption.setText(caption);
    }
    return components;
}

QStringList captions(const Tcomponents &components)
{
    QStringList list;
    for (const TComponentRec &rec : components) {
        list << rec.Caption.text();
    }
    return list;
}

bool allZero(const void *bytes, std::size_t size)
{
    const auto *p = static_cast<const unsigned char *>(bytes);
    return std::all_of(p, p + size, [](unsigned char b) { return b == 0; });
}

// A store of four documents, "документ 0" to "документ 3".
QList<stringstream> fourDocuments()
{
    // Each document's number in its text equals its index in the list, so a mix-up of entries
    // shows in the wording.
    QList<stringstream> strings;
    for (int n = 0; n < 4; ++n) {
        QTextDocument document;
        QTextCursor(&document).insertText(u"документ "_qs + QString::number(n));
        strings << WriteRtf(document);
    }
    return strings;
}

} // namespace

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
    const TestParameters block = NewTestParameters();
    QCOMPARE(block.TestTime, 300);
    QCOMPARE(block.RandomOrder, 1);
    QCOMPARE(block.TimeMode, std::int32_t(TimeUnlimited));
    // The stored mode and the place in the dialog's list are different numbers. The unlimited mode
    // is the third and last item, place 2.
    QCOMPARE(TimeModeItem(block.TimeMode), 2); // "неограничено "
    QVERIFY(block.Name.isEmpty() && block.Password.isEmpty());

    TestPackage package = packageOf(u"AB"_qs);
    package.CurrentTest = 0;
    package.CurrentQuestion = 0;
    // The new test goes to the end and becomes current: with A and B present it gets index 2. The
    // question that was current belonged to another test, so it is reset to -1.
    QVERIFY(AddTest(package, block));
    QCOMPARE(package.Tests.size(), 3);
    QCOMPARE(package.CurrentTest, 2);
    QCOMPARE(package.CurrentQuestion, -1);
    // This reference is read only before the next AddTest(), since appending may move the tests in
    // memory.
    const Tts_s &added = package.Tests.last();
    QVERIFY(added.Questions.isEmpty());
    QCOMPARE(added.TestTime, 300);
    QCOMPARE(added.RandomOrder, 1);
    QCOMPARE(added.TimeMode, std::int32_t(TimeUnlimited));
    // Only the five fields come from the block: the rest is zero.
    TestParameters withReserved = block;
    // The bytes get a pattern that is not zero. If the block were copied as a whole, the pattern
    // would turn up in the new test.
    std::memset(withReserved.Reserved1, 0xAB, sizeof withReserved.Reserved1);
    QVERIFY(AddTest(package, withReserved));
    const Tts_s &second = package.Tests.last();
    QVERIFY(allZero(second.Reserved1, sizeof second.Reserved1));
    QVERIFY(allZero(second.Reserved2, sizeof second.Reserved2));
    QVERIFY(allZero(second.Padding, sizeof second.Padding));
}

void TestPackageEditing::newQuestion_hasTheDialogDefaults()
{
    const QuestionParameters block = NewQuestionParameters();
    QVERIFY(block.Name.isEmpty());
    QCOMPARE(block.AnswerTime, 300);
    // A new block carries no form size. The caller fills in the window's width and height before
    // the question is stored.
    QCOMPARE(block.FormWidth, 0);
    QCOMPARE(block.FormHeight, 0);
}

void TestPackageEditing::testOperations_data()
{
    // Each row gives the state before, one operation with its index, and the state after. An index
    // that is refused has to leave order and selection as they were.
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
    // Nothing has to move when the last test goes, yet the selection is dropped just as for a test
    // in the middle.
    QTest::newRow("delete the last") << u"ABCD"_qs << 3 << 0 << u"delete"_qs << 3 << true << u"ABC"_qs << -1 << -1;
    QTest::newRow("delete the only") << u"A"_qs << 0 << -1 << u"delete"_qs << 0 << true << QString() << -1 << -1;
    // With two tests the valid indexes are 0 and 1. Index 2 is refused, and the selection stays,
    // unlike after a deletion that took place.
    QTest::newRow("delete beyond") << u"AB"_qs << 1 << 0 << u"delete"_qs << 2 << false << u"AB"_qs << 1 << 0;
    QTest::newRow("delete none") << u"AB"_qs << -1 << -1 << u"delete"_qs << -1 << false << u"AB"_qs << -1 << -1;
    // The moved test stays current, with its current question.
    QTest::newRow("up the third") << u"ABCD"_qs << 2 << 0 << u"up"_qs << 2 << true << u"ACBD"_qs << 1 << 0;
    // The first test has no neighbour above it, so the move reports false. The order does not wrap
    // round to the end.
    QTest::newRow("up the first") << u"ABCD"_qs << 0 << 0 << u"up"_qs << 0 << false << u"ABCD"_qs << 0 << 0;
    QTest::newRow("up with none") << u"ABCD"_qs << -1 << -1 << u"up"_qs << -1 << false << u"ABCD"_qs << -1 << -1;
    // B at index 1 changes places with C at index 2, giving ACBD, and the selection goes with B to
    // 2.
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
    package.CurrentTest = current;
    package.CurrentQuestion = currentQuestion;

    // Each operation reports whether it changed the package. An operation name other than "delete"
    // or "up" counts as "down".
    bool changed = false;
    if (operation == u"delete"_qs) {
        changed = DeleteTest(package, index);
    } else if (operation == u"up"_qs) {
        changed = MoveTestUp(package, index);
    } else {
        changed = MoveTestDown(package, index);
    }
    // QTEST compares with the named column of the current data row, so the expected values need no
    // QFETCH.
    QTEST(changed, "changed");
    QTEST(testNames(package), "testsAfter");
    QTEST(package.CurrentTest, "currentAfter");
    QTEST(package.CurrentQuestion, "currentQuestionAfter");
    // Each test still holds its own question: whole records move.
    for (const Tts_s &test : std::as_const(package.Tests)) {
        // packageOf() gave each test one question of its own name. A swap that exchanged names but
        // left the questions behind would pass the order check and fail here.
        QCOMPARE(test.Questions.size(), 1);
        QCOMPARE(test.Questions.first().Name.text(), test.Name.text());
    }
}

void TestPackageEditing::changeTest_keepsQuestionsAndReservedBytes()
{
    TestPackage package = packageOf(u"AB"_qs);
    // Marks the reserved bytes with a value that is not zero, so that both clearing and
    // overwriting them would be noticed.
    std::memset(package.Tests[1].Reserved1, 7, sizeof package.Tests[1].Reserved1);
    QVERIFY(!ChangeTest(package, NewTestParameters())); // no test current

    package.CurrentTest = 1;
    // Starts from the test's present values, as a dialog filled from the test would, and then
    // changes the fields one by one.
    TestParameters block = TestParametersOf(package.Tests[1]);
    block.Name.setText(u"Сети"_qs);
    block.Password.setText(u" "_qs); // one blank is a password
    block.TestTime = -20; // negative times are accepted
    block.TimeMode = TimePerQuestion;
    block.RandomOrder = 0;
    QVERIFY(ChangeTest(package, block));
    const Tts_s &test = package.Tests[1];
    QCOMPARE(test.Name.text(), u"Сети"_qs);
    QCOMPARE(test.Password.text(), u" "_qs);
    QCOMPARE(test.TestTime, -20);
    QCOMPARE(test.TimeMode, std::int32_t(TimePerQuestion));
    QCOMPARE(test.RandomOrder, 0);
    QCOMPARE(test.Questions.size(), 1);
    // Changing a test writes just the fields of the block. What a test read from elsewhere holds
    // in its reserved bytes survives, whereas a newly added test starts with zeros there.
    QCOMPARE(test.Reserved1[0], 7);
    QCOMPARE(TestParametersOf(test).TestTime, -20);
    // The change has to reach the current test alone.
    QCOMPARE(package.Tests[0].Name.text(), u"A"_qs);
}

void TestPackageEditing::questionOperations_data()
{
    QTest::addColumn<QString>("questions");
    QTest::addColumn<int>("currentTest");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("questionsAfter");
    QTest::addColumn<int>("currentAfter");

    // When the current question is also the last one, the selection steps back by one: index 3
    // goes, so 2 becomes current.
    QTest::newRow("the last while current") << u"PQRS"_qs << 0 << 3 << 3 << true << u"PQR"_qs << 2;
    // The same step back from index 0 gives -1, which stands for no current question.
    QTest::newRow("the only one") << u"P"_qs << 0 << 0 << 0 << true << QString() << -1;
    // The last question moves into the hole.
    QTest::newRow("the current one") << u"PQRS"_qs << 0 << 1 << 1 << true << u"PSR"_qs << -1;
    // S is current at index 3 and moves into the hole at index 1. The selection follows it there,
    // as 3 would lie beyond the end.
    QTest::newRow("another, the last current") << u"PQRS"_qs << 0 << 3 << 1 << true << u"PSR"_qs << 1;
    // P at index 0 is neither deleted nor moved, so the selection stays on it.
    QTest::newRow("another, the first current") << u"PQRS"_qs << 0 << 0 << 1 << true << u"PSR"_qs << 0;
    QTest::newRow("beyond") << u"PQ"_qs << 0 << 1 << 2 << false << u"PQ"_qs << 1;
    QTest::newRow("negative") << u"PQ"_qs << 0 << 1 << -1 << false << u"PQ"_qs << 1;
    // The index would be valid, but without a current test there is no list to delete from, so the
    // call is refused.
    QTest::newRow("no test current") << u"PQ"_qs << -1 << -1 << 0 << false << u"PQ"_qs << -1;
}

void TestPackageEditing::questionOperations()
{
    QFETCH(QString, questions);
    QFETCH(int, currentTest);
    QFETCH(int, current);
    QFETCH(int, index);
    TestPackage package = questionsOf(questions);
    package.CurrentTest = currentTest;
    package.CurrentQuestion = current;
    // The deletion happens inside this first check, so it has to stay ahead of the two below that
    // look at its outcome.
    QTEST(DeleteQuestion(package, index), "changed");
    QTEST(questionNames(package), "questionsAfter");
    QTEST(package.CurrentQuestion, "currentAfter");
}

void TestPackageEditing::addAndChangeQuestion_takeTheWindowsComponents()
{
    TestPackage package = questionsOf(u"P"_qs);
    package.CurrentTest = -1;
    // A question can be added only to a current test. Without one the call returns false.
    QVERIFY(!AddQuestion(package, NewQuestionParameters(), {}));
    package.CurrentTest = 0;

    Tcomponents window = componentsNamed({ u"Ok"_qs, u"Далее"_qs });
    QuestionParameters block = NewQuestionParameters();
    block.Name.setText(u"Q"_qs);
    block.FormWidth = 420;
    block.FormHeight = 310;
    QVERIFY(AddQuestion(package, block, window));
    // The added question goes behind P and becomes current. ChangeQuestion() would now work on it
    // without a further choice.
    QCOMPARE(package.CurrentQuestion, 1);
    const oneq &added = package.Tests[0].Questions[1];
    QCOMPARE(added.Name.text(), u"Q"_qs);
    QCOMPARE(added.FormWidth, 420);
    QCOMPARE(added.FormHeight, 310);
    QCOMPARE(added.AnswerTime, 300);
    QCOMPARE(captions(added.Components), (QStringList { u"Ok"_qs, u"Далее"_qs }));
    // The question keeps its own records when the window's change.
    window[0].Caption.setText(u"изменено"_qs);
    QCOMPARE(captions(package.Tests[0].Questions[1].Components), (QStringList { u"Ok"_qs, u"Далее"_qs }));

    // An empty window gives a question without components.
    QVERIFY(AddQuestion(package, NewQuestionParameters(), {}));
    // The selection moves on to the newest question each time, so the test has to go back to index
    // 1 by hand before it changes that one.
    QCOMPARE(package.CurrentQuestion, 2);
    QVERIFY(package.Tests[0].Questions[2].Components.isEmpty());

    package.CurrentQuestion = 1;
    block.Name.setText(u"R"_qs);
    block.AnswerTime = 45;
    // The window's components replace the question's old list as a whole: the two records from
    // before are gone and a single one remains.
    QVERIFY(ChangeQuestion(package, block, componentsNamed({ u"один"_qs })));
    QCOMPARE(package.Tests[0].Questions[1].Name.text(), u"R"_qs);
    QCOMPARE(package.Tests[0].Questions[1].AnswerTime, 45);
    QCOMPARE(captions(package.Tests[0].Questions[1].Components), QStringList { u"один"_qs });
    QCOMPARE(QuestionParametersOf(package.Tests[0].Questions[1]).AnswerTime, 45);

    package.CurrentQuestion = -1;
    // With no current question the change is refused, and the question changed last keeps its
    // name.
    QVERIFY(!ChangeQuestion(package, block, {}));
    QCOMPARE(package.Tests[0].Questions[1].Name.text(), u"R"_qs);
}

void TestPackageEditing::lastQuestionDeletedWhileShown_givesItsComponentsToThePrevious()
{
    TestPackage package = questionsOf(u"PQ"_qs);
    package.Tests[0].Questions[1].Components = componentsNamed({ u"вопрос Q"_qs });
    package.CurrentQuestion = 1;
    // The window shows Q's components; deleting Q leaves them there.
    const Tcomponents window = package.Tests[0].Questions[1].Components;
    // Q was current and last, so P becomes the current question while the window still holds Q's
    // controls.
    QVERIFY(DeleteQuestion(package, 1));
    QCOMPARE(package.CurrentQuestion, 0);
    // "Изменить" then stores them into P.
    QVERIFY(ChangeQuestion(package, QuestionParametersOf(package.Tests[0].Questions[0]), window));
    // The parameters were read from P itself, so its name stays. Only the components come from the
    // window.
    QCOMPARE(questionNames(package), u"P"_qs);
    QCOMPARE(captions(package.Tests[0].Questions[0].Components), QStringList { u"вопрос Q"_qs });
}

void TestPackageEditing::timeField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");

    QTest::newRow("number") << u"300"_qs << true << 300;
    // Blanks before and after the number are ignored, and a plus or minus sign is allowed.
    QTest::newRow("blanks around") << u" 42 "_qs << true << 42;
    QTest::newRow("negative") << u"-5"_qs << true << -5;
    QTest::newRow("plus") << u"+7"_qs << true << 7;
    // Written as a subtraction because 2147483648 does not fit an int, so the minus sign would be
    // applied to a wider type.
    QTest::newRow("lowest") << u"-2147483648"_qs << true << -2147483647 - 1;
    QTest::newRow("empty") << QString() << false << 0;
    QTest::newRow("letters") << u"abc"_qs << false << 0;
    // The whole text has to be a number. The 12 in front is not taken on its own.
    QTest::newRow("trailing letter") << u"12a"_qs << false << 0;
    QTest::newRow("fraction") << u"3.5"_qs << false << 0;
    // Only decimal notation counts, although the text would be a valid number in C++.
    QTest::newRow("hexadecimal") << u"0x10"_qs << false << 0;
    // One more than the largest 32-bit value, 2147483647. It is refused and neither cut down nor
    // wrapped to a negative number.
    QTest::newRow("too large") << u"2147483648"_qs << false << 0;
}

void TestPackageEditing::timeField()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    const TimeFieldValue read = ReadTimeField(text);
    // An empty optional means the text was no number. A number and an error message exclude each
    // other.
    QCOMPARE(read.value.has_value(), valid);
    if (valid) {
        QCOMPARE(*read.value, value);
        QVERIFY(read.error.isEmpty());
    } else {
        // The message quotes the field exactly as typed, so "12a" gives '12a' is not a valid
        // integer value, and an empty field gives two quotes with nothing between them.
        QCOMPARE(read.error, u'\'' + text + u"' is not a valid integer value"_qs);
    }
}

void TestPackageEditing::parametersFromFields()
{
    // The name is longer than the field can hold. It is cut to its first 255 characters without an
    // error.
    const QString longName(300, u'я');
    QString error;
    const std::optional<TestParameters> test
        = TestParametersFromFields(longName, u"секрет"_qs, u"600"_qs, false, TimeWholeTest, &error);
    QVERIFY(test);
    QVERIFY(error.isEmpty());
    QCOMPARE(test->Name.text(), QString(255, u'я'));
    QCOMPARE(test->Password.text(), u"секрет"_qs);
    QCOMPARE(test->TestTime, 600);
    QCOMPARE(test->RandomOrder, 0);
    QCOMPARE(test->TimeMode, std::int32_t(TimeWholeTest));
    // No item chosen reads as the last.
    QCOMPARE(TestParametersFromFields({}, {}, u"1"_qs, true, -1)->TimeMode, std::int32_t(TimeUnlimited));

    // A time that is not a number builds nothing: the dialog stays open.
    QVERIFY(!TestParametersFromFields(u"Тест"_qs, {}, u"пять"_qs, true, 2, &error));
    QCOMPARE(error, u"'пять' is not a valid integer value"_qs);
    // The exponent form is refused for a question's time as well, so both dialogs follow the same
    // rule for numbers.
    QVERIFY(!QuestionParametersFromFields(u"Вопрос"_qs, u"1e3"_qs, 400, 300, &error));
    QCOMPARE(error, u"'1e3' is not a valid integer value"_qs);

    const std::optional<QuestionParameters> question
        = QuestionParametersFromFields(QString(), u"-30"_qs, 400, 300, &error);
    QVERIFY(question);
    // The variable still held the message of the failed call above, so a success has to empty it.
    QVERIFY(error.isEmpty());
    QVERIFY(question->Name.isEmpty()); // empty names are accepted
    QCOMPARE(question->AnswerTime, -30);
    QCOMPARE(question->FormWidth, 400);
    QCOMPARE(question->FormHeight, 300);
}

void TestPackageEditing::stringEditorOk_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("edit"); // what the author does in the editor
    QTest::addColumn<int>("stored"); // the number "Ok" gives the field; -1 for "Cancel"
    QTest::addColumn<int>("countAfter");

    // The four documents have the numbers 0 to 3. Rewriting document 3 returns 3 and keeps the
    // count, while appending returns 4, the old count, and makes it five.
    QTest::newRow("no change rewrites in place") << 3 << u"nothing"_qs << 3 << 4;
    // The plain text decides between the two: if it stays the same, the new formatting goes into
    // the old entry.
    QTest::newRow("a formatting change rewrites in place") << 3 << u"bold"_qs << 3 << 4;
    QTest::newRow("a wording change appends") << 3 << u"word"_qs << 4 << 4 + 1;
    QTest::newRow("a new document appends") << -1 << u"word"_qs << 4 << 4 + 1;
    // A tag of -1 means there is no entry to rewrite, so even an untouched, empty editor adds one.
    QTest::newRow("a new empty document appends") << -1 << u"nothing"_qs << 4 << 4 + 1;
    QTest::newRow("cancel changes nothing") << 3 << u"cancel"_qs << -1 << 4;
}

void TestPackageEditing::stringEditorOk()
{
    QFETCH(int, tag);
    QFETCH(QString, edit);
    QFETCH(int, stored);
    QFETCH(int, countAfter);

    QList<stringstream> strings = fourDocuments();
    // Kept for comparison, so that entries the edit should not touch can be checked for equality
    // later.
    const QList<stringstream> before = strings;
    RtfStore store(strings);
    // Two labels show document 3.
    Tcomponents labels(2);
    for (TComponentRec &label : labels) {
        label.setKind(ComponentKind::Label);
        label.Caption.setText(u"3"_qs);
    }

    QTextDocument editor;
    // A negative tag has no stored document, so the editor stays empty, as for a new string.
    if (tag >= 0) {
        QVERIFY(store.Read(tag, editor));
    }
    QTextCursor cursor(&editor);
    if (edit == u"bold"_qs) {
        cursor.setPosition(0);
        // Selects the first word, "документ", without changing the wording.
        cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        // Merging sets the weight alone and keeps the other properties of the text.
        cursor.mergeCharFormat(bold);
    } else if (edit == u"word"_qs || edit == u"cancel"_qs) {
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(u" изменён"_qs);
    }
    // Cancelling means that StoreEdited() is not called at all. The check shows that reading and
    // editing the document left the stored strings alone.
    if (edit == u"cancel"_qs) {
        QCOMPARE(strings, before);
        return;
    }

    const int n = store.StoreEdited(tag, editor);
    QCOMPARE(n, stored);
    QCOMPARE(store.Count(), countAfter);
    labels[0].Caption.setText(QString::number(n)); // the edited label shows the document "Ok" gave

    QTextDocument shown;
    QVERIFY(store.Read(n, shown));
    // Reads the entry back under the returned number, so a number that pointed to another document
    // would be found out.
    QCOMPARE(shown.toPlainText(), editor.toPlainText());
    // Documents 0 to 2 must be untouched in each case. Entry 3 depends on the kind of edit and is
    // checked below.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(strings[i], before[i]);
    }
    if (n == 3) {
        // Rewritten in place: every label showing document 3 shows the change.
        for (const TComponentRec &label : labels) {
            QTextDocument document;
            QVERIFY(store.Read(label.Caption.text().toInt(), document));
            QTextCursor at(&document);
            at.setPosition(1);
            // charFormat() describes the character before the cursor, so position 1 asks about the
            // first letter, which lies in the word made bold. For the unchanged document it must
            // not be bold.
            QCOMPARE(at.charFormat().fontWeight() >= QFont::Bold, edit == u"bold"_qs);
        }
    } else if (tag == 3) {
        // A new wording is a new document; the other label keeps the old.
        QCOMPARE(strings[3], before[3]);
        // The second label still holds "3" and finds the old wording, while the first was given
        // "4" and shows the new one.
        QCOMPARE(RtfPlainText(*store.Entry(labels[1].Caption.text().toInt())), u"документ 3"_qs);
        QCOMPARE(RtfPlainText(*store.Entry(labels[0].Caption.text().toInt())), u"документ 3 изменён"_qs);
    }
}

QTEST_MAIN(TestPackageEditing)
#include "tst_packageediting.moc"
