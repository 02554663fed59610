/*
 * Checks the functions that move through a book's tree, whose records are linked by index:
 * sibling, container and chain lookups, steps in display order, the forward, back and contents
 * targets, and the recomputed states. The tables name records by string, and the test turns each
 * name into an index of one shared fixture tree before it compares. Qt Test runs a slot once per
 * row of the _data slot that bears its name. Tests that change links or states work on a tree of
 * their own, so the fixture stays as built and the slots can run in any order.
 */
#include "treefixture.h"

#include "book/treenavigation.h"

#include <QTest>

using namespace zorvo;
using namespace zorvo::testing;

namespace {

// One row of a table: what is looked up, from which record, and the answer.
void row(const char *name, const char *what, const char *from, const char *expected)
{
    // Qt Test matches streamed values to columns by position and type, so all three go in as
    // QString, in the order in which the _data slots add their columns.
    QTest::newRow(name) << QString::fromUtf8(what) << QString::fromUtf8(from) << QString::fromUtf8(expected);
}

} // namespace

class TestTreeNavigation : public QObject {
    Q_OBJECT

private slots:
    void lookups_data();
    void lookups();
    void displayOrder_visitsEveryRowOnceAndStopsAtTheEnds();
    void targets_data();
    void targets();
    void targets_ofABookWithOneItem();
    void damagedLinks_endEveryWalk();
    void recomputeStates_closesEveryList();
    void navigationHint();

private:
    TreeItems m_tree = fixtureTree();
    // A name of the fixture, "-" for -1 and "top" for the top chain.
    int at(const QString &name) const
    {
        // Both words give -1, so they differ for the reader of a table only; the comparison cannot
        // tell them apart.
        if (name == QLatin1String("-") || name == QLatin1String("top")) {
            return -1;
        }
        const int i = indexOf(m_tree, name);
        // A negative index for a misspelt name would look like the answer "-", so a build with
        // assertions stops here.
        Q_ASSERT(i >= 0);
        return i;
    }
};

void TestTreeNavigation::lookups_data()
{
    QTest::addColumn<QString>("lookup");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("expected");

    row("previous of a top item", "previous", "B", "A");
    // The root stands before the first item of the top chain, just as a container stands before
    // the first sub-item of its list.
    row("previous of the first top item", "previous", "A", "root");
    row("previous of a first sub-item is its container", "previous", "A1", "[A]");
    row("the root has no previous", "previous", "root", "-");
    row("a container has no previous", "previous", "[A2]", "-");
    row("parent of a container", "parentOfContainer", "[A2]", "A2");
    row("parent of an item is none", "parentOfContainer", "A2", "-");
    row("chain of the root", "chain", "root", "top");
    row("chain of a top item", "chain", "sepEnd", "top");
    row("chain of a nested separator", "chain", "sepA2", "[A2]");
    row("chain of a picture row", "chain", "picA", "[A]");
    // The chain of a container is the one its owner lies on, not the one it heads: [A2] gives [A],
    // while sepA2 inside it gives [A2].
    row("a container lies on its item's chain", "chain", "[A2]", "[A]");
    row("parent item on the top chain", "parentItem", "D", "-");
    row("parent item two levels down", "parentItem", "A2a", "A2");
    row("parent item of the last sub-item", "parentItem", "sepC", "C");
}

void TestTreeNavigation::lookups()
{
    QFETCH(QString, lookup);
    QFETCH(QString, from);
    QFETCH(QString, expected);
    const int r = at(from);
    // Any other word in the table ends up at parentItem, so a new lookup needs a branch of its own
    // here.
    const int result = lookup == QLatin1String("previous") ? previousSibling(m_tree, r)
        : lookup == QLatin1String("parentOfContainer")     ? parentOfContainer(m_tree, r)
        : lookup == QLatin1String("chain")                 ? chainOf(m_tree, r)
                                                           : parentItem(m_tree, r);
    QCOMPARE(result, at(expected));
}

void TestTreeNavigation::displayOrder_visitsEveryRowOnceAndStopsAtTheEnds()
{
    // Every record but the three invisible containers, in display order.
    const QStringList order
        = { "root", "A", "A1", "A2", "A2a", "sepA2", "picA", "B", "C", "C1", "sepC", "D", "sepEnd" };
    // The list has 13 names, so the fixture must hold 16 records. A record added there without a
    // change here fails at once, before the walk.
    QCOMPARE(order.size(), m_tree.size() - 3);
    int r = 0;
    for (int i = 1; i < order.size(); ++i) {
        r = nextInDisplayOrder(m_tree, r);
        QCOMPARE(r, at(order[i]));
    }
    // At the end a step returns the index it was given, not -1, so a caller sees the end by the
    // unchanged index.
    QCOMPARE(nextInDisplayOrder(m_tree, r), r);
    // r still stands on sepEnd, so the way back starts with the last name but one.
    for (int i = order.size() - 2; i >= 0; --i) {
        r = previousInDisplayOrder(m_tree, r);
        QCOMPARE(r, at(order[i]));
    }
    QCOMPARE(previousInDisplayOrder(m_tree, 0), 0);
    // A container steps on to its first item and back to its owner.
    QCOMPARE(nextInDisplayOrder(m_tree, at("[A2]")), at("A2a"));
    QCOMPARE(previousInDisplayOrder(m_tree, at("[A2]")), at("A2"));
}

void TestTreeNavigation::targets_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("expected");

    row("forward from the root", "forward", "root", "A");
    row("forward enters a closed list", "forward", "A", "A1");
    row("forward two levels down", "forward", "A2", "A2a");
    // After A2a the display order goes on with sepA2, picA and B, and B is the first of these that
    // is an item.
    row("forward skips a separator and a picture row", "forward", "A2a", "B");
    row("forward out of a list after its separator", "forward", "C1", "D");
    row("forward from the last item stays", "forward", "D", "D");
    // Nothing follows sepEnd, so the answer falls back to the last item before it instead of
    // staying on the separator.
    row("forward from a trailing separator", "forward", "sepEnd", "D");
    row("back from the root stays", "back", "root", "root");
    row("back from the first top item reaches the root", "back", "A", "root");
    row("back from a first sub-item", "back", "A1", "A");
    row("back into a closed list skips a picture row and a separator", "back", "B", "A2a");
    row("back over a separator into a list", "back", "D", "C1");
    row("contents on the top chain", "contents", "B", "root");
    row("contents of the root", "contents", "root", "root");
    row("contents of a sub-item", "contents", "A1", "A");
    row("contents two levels down", "contents", "A2a", "A2");
}

void TestTreeNavigation::targets()
{
    QFETCH(QString, target);
    QFETCH(QString, from);
    QFETCH(QString, expected);
    const int r = at(from);
    const int result = target == QLatin1String("forward") ? forwardTarget(m_tree, r)
        : target == QLatin1String("back")                 ? backTarget(m_tree, r)
                                                          : contentsTarget(m_tree, r);
    QCOMPARE(result, at(expected));
}

void TestTreeNavigation::targets_ofABookWithOneItem()
{
    const TreeItems book = buildTree({ QStringLiteral("root"), QString(), KindItem, {} },
                                     { { QStringLiteral("only"), QString(), KindItem, {} } });
    QCOMPARE(forwardTarget(book, 0), 1);
    QCOMPARE(forwardTarget(book, 1), 1);
    QCOMPARE(backTarget(book, 1), 0);
    QCOMPARE(contentsTarget(book, 1), 0);

    // With no item to go to, both targets stay on index 0, which is still a valid record.
    const TreeItems rootOnly = { TreeItem::newRoot() };
    QCOMPARE(forwardTarget(rootOnly, 0), 0);
    QCOMPARE(backTarget(rootOnly, 0), 0);
}

void TestTreeNavigation::damagedLinks_endEveryWalk()
{
    TreeItems loop = buildTree({ QStringLiteral("root"), QString(), KindItem, {} },
                               { { QStringLiteral("x"), QString(), KindSeparator, {} },
                                 { QStringLiteral("y"), QString(), KindSeparator, {} } });
    loop[2].next = 1; // x -> y -> x
    loop[1].first = 99;
    // The results are not compared: the test is that each call returns despite the loop, the link
    // to 99 and start indexes such as -1 that name no record.
    for (int r = -1; r <= 3; ++r) {
        forwardTarget(loop, r);
        backTarget(loop, r);
        contentsTarget(loop, r);
        chainOf(loop, r);
    }
    QCOMPARE(nextInDisplayOrder(loop, 5), 5);
    QCOMPARE(previousInDisplayOrder(loop, -3), -3);
}

void TestTreeNavigation::recomputeStates_closesEveryList()
{
    TreeItems items = m_tree;
    // Every record starts open, leaves included, so both the closed and the leaf states below must
    // come from recomputeStates.
    for (TreeItem &item : items) {
        item.state = StateOpen;
    }
    recomputeStates(items);
    for (const char *name : { "A", "A2", "C" }) {
        QCOMPARE(items[at(QString::fromUtf8(name))].state, StateClosed);
    }
    // The root counts as a leaf although the top items follow it, and so do containers, separators
    // and picture rows.
    for (const char *name : { "root", "A1", "A2a", "B", "D", "[A]", "sepC", "picA" }) {
        QCOMPARE(items[at(QString::fromUtf8(name))].state, StateLeaf);
    }
}

void TestTreeNavigation::navigationHint()
{
    // The qualifier is needed: inside this slot the plain name would find the slot itself, not the
    // function under test.
    QCOMPARE(zorvo::navigationHint(QStringLiteral("Глава 2")), QStringLiteral("Перейти к Глава 2"));
    QCOMPARE(zorvo::navigationHint(QString()), QStringLiteral("Перейти к "));
}

QTEST_GUILESS_MAIN(TestTreeNavigation)
#include "tst_treenavigation.moc"
