/*
 * Checks a tree model against independent answers: scans of the record array, a freshly built
 * model, and tables of expected results. Records refer to each other by array index through `next`
 * and `first`, with a container record between an item and its sub-items. The model edits the
 * caller's list in place, so a test changes the tree through the model and then reads its own
 * `items`. Random trees exercise the lookups over long runs of edits, while small named trees pin
 * down one edit at a time: its order, selection and events. Further tests cover refused deletes,
 * damaged links, page names and the item that a shown page selects.
 */
#include "treefixture.h"

#include "book/treemodel.h"
#include "book/treenavigation.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <numeric>
#include <random>

using namespace zorvo;
using namespace zorvo::testing;

namespace {

// --- Random trees ---

struct Shape {
    const char *name;
    int records; // roughly; containers come on top
    int maxChildren; // of one list
    // Has no effect after a separator or a picture row, since those cannot have sub-items; the new
    // record then looks for a parent in the other ways.
    int deepPercent; // chance that a new item goes below the last one made
    // These count towards `records`: with 5100 records and a big list of 5000, the root, the
    // list's item and its 5000 sub-items leave 98 more to be made. The list ignores `maxChildren`,
    // and being over that limit its item gets no further sub-items.
    int bigList; // > 0: one item with this many sub-items
};

// A sound tree (every record reached once from the root) laid out in the
// array in a shuffled order, so that no lookup can lean on array order.
TreeItems randomTree(const Shape &shape, quint32 seed)
{
    std::mt19937 engine(seed);
    // Gives a number from 0 to n - 1. For n of 0 or 1 it answers 0 without drawing from the
    // engine, which also keeps the modulo away from zero.
    const auto below = [&](qsizetype n) { return n <= 1 ? 0 : int(engine() % std::uint32_t(n)); };
    struct Node {
        std::int32_t kind = KindItem;
        QList<int> children;
    };
    // Nodes refer to each other by their number in this list and not by pointer, because appending
    // can move the nodes in memory.
    QList<Node> nodes(1); // node 0: the root
    QList<int> top;
    const auto kindOf = [&] {
        // Out of 100 rolls, 0 to 7 give a separator, 8 to 11 a picture row and the other 88 an
        // item.
        const int roll = below(100);
        return roll < 8 ? KindSeparator : roll < 12 ? KindPictureRow : KindItem;
    };
    if (shape.bigList > 0) {
        nodes.append(Node {});
        top.append(1);
        for (int i = 0; i < shape.bigList; ++i) {
            // Separators fall at positions 5, 102, 199 and so on, so that the long list is not
            // made of items alone.
            nodes.append(Node { i % 97 == 5 ? KindSeparator : KindItem, {} });
            nodes[1].children.append(int(nodes.size() - 1));
        }
    }
    int last = 0;
    while (nodes.size() < shape.records) {
        Node node { kindOf(), {} };
        nodes.append(node);
        const int id = int(nodes.size() - 1);
        // A parent: the last item made (deep), any item, or the top chain.
        int parent = -1;
        // No test of `maxChildren` is needed on this branch: the last item was made one round ago
        // and has no children yet, so it gets its first one here.
        if (last > 0 && nodes[last].kind == KindItem && below(100) < shape.deepPercent) {
            parent = last;
        } else if (below(3) > 0) {
            // The new node already counts in the size, so this picks among 1 to id - 1. With just
            // the root and the new node, below(0) gives 0 and the candidate would be the new node
            // itself; the test of `candidate < id` keeps it from becoming its own parent.
            const int candidate = 1 + below(nodes.size() - 2);
            if (candidate < id && nodes[candidate].kind == KindItem
                && nodes[candidate].children.size() < shape.maxChildren) {
                parent = candidate;
            }
        }
        if (parent > 0) {
            // A random place in the list, so the order of siblings is not the order in which the
            // nodes were made.
            nodes[parent].children.insert(below(nodes[parent].children.size() + 1), id);
        } else {
            top.insert(below(top.size() + 1), id);
        }
        last = id;
    }

    // Array slots: one per node and one per non-empty list, shuffled; the root keeps slot 0.
    int slotCount = int(nodes.size());
    for (const Node &n : std::as_const(nodes)) {
        slotCount += n.children.isEmpty() ? 0 : 1;
    }
    QList<int> slotOf(slotCount);
    std::iota(slotOf.begin(), slotOf.end(), 0);
    // Slot 0 is left out of the shuffle, as the root must stay record 0. One seed gives the same
    // order with the same standard library; std::shuffle may draw differently in another.
    std::shuffle(slotOf.begin() + 1, slotOf.end(), engine);
    TreeItems items(slotCount);
    int nextSlot = 0;
    // Hands out the shuffled slots one by one. The first call gets slot 0, so the loop over the
    // nodes has to run before any container takes a slot, and has to begin with the root.
    const auto take = [&] { return slotOf[nextSlot++]; };
    QList<int> slotOfNode(nodes.size());
    for (int i = 0; i < nodes.size(); ++i) {
        slotOfNode[i] = take();
        // The root's record serves as the blank form for every kind of record here; what differs
        // is set after it.
        TreeItem record = TreeItem::newRoot();
        record.kind = nodes[i].kind;
        record.caption.setText(QStringLiteral("n%1").arg(i));
        // Fifty page names go round, so nodes 3, 53 and 103 all show p/3.html. That gives the page
        // lookup lists of several records to get right.
        record.page.setText(QStringLiteral("p/%1.html").arg(i % 50));
        items[slotOfNode[i]] = record;
    }
    // Strings the chain together through `next`, starting at the record that heads it: the root
    // for the top chain, a container for a list of sub-items. For slots 7 and 2 under container 9,
    // record 9 points to 7 and 7 to 2, while 2 keeps the `next` it was made with.
    const auto link = [&](int from, const QList<int> &chain) {
        int previous = from;
        for (const int child : chain) {
            items[previous].next = slotOfNode[child];
            previous = slotOfNode[child];
        }
    };
    link(slotOfNode[0], top);
    for (int i = 0; i < nodes.size(); ++i) {
        if (nodes[i].children.isEmpty()) {
            continue;
        }
        // An item does not point at its first sub-item. Its `first` names a container, and the
        // container's `next` names the first sub-item. Items without children get no container,
        // which is why the slot count above adds one only for a non-empty list.
        const int container = take();
        TreeItem record = TreeItem::newRoot();
        record.kind = KindContainer;
        items[container] = record;
        items[slotOfNode[i]].first = container;
        items[slotOfNode[i]].state = StateClosed;
        link(container, nodes[i].children);
    }
    return items;
}

// Every record reached exactly once from the root through first and next.
bool isSound(const TreeItems &items)
{
    if (items.isEmpty()) {
        return true;
    }
    // Counts the visits to each record. A second visit ends the check at once, so a loop in the
    // links cannot keep it running, and a count left at 0 shows a record that nothing links to.
    QList<int> reached(items.size(), 0);
    QList<int> pending { 0 };
    while (!pending.isEmpty()) {
        const int r = pending.takeLast();
        // A negative link is the end of a chain or an item without a list.
        if (r < 0) {
            continue;
        }
        if (r >= items.size() || reached[r]++) {
            return false;
        }
        pending << items[r].next << items[r].first;
    }
    return std::all_of(reached.begin(), reached.end(), [](int n) { return n == 1; });
}

// The lookups of the model against the walks that scan the array.
QString mismatchWithScan(const TreeModel &model, const TreeItems &items, const QList<int> &records)
{
    // Each row pairs a method of the model with the free function of the same name that finds the
    // answer by walking the array. A new lookup needs just one more row to be covered, as long as
    // both take a record and return one.
    const struct {
        const char *name;
        int (TreeModel::*indexed)(int) const;
        int (*scan)(const TreeItems &, int);
    } lookups[] = {
        { "previous sibling", &TreeModel::previousSibling, &previousSibling },
        { "parent of container", &TreeModel::parentOfContainer, &parentOfContainer },
        { "chain", &TreeModel::chainOf, &chainOf },
        { "parent item", &TreeModel::parentItem, &parentItem },
        { "next in display order", &TreeModel::nextInDisplayOrder, &nextInDisplayOrder },
        { "previous in display order", &TreeModel::previousInDisplayOrder, &previousInDisplayOrder },
        { "forward target", &TreeModel::forwardTarget, &forwardTarget },
        { "back target", &TreeModel::backTarget, &backTarget },
        { "contents target", &TreeModel::contentsTarget, &contentsTarget },
    };
    for (const int r : records) {
        for (const auto &lookup : lookups) {
            const int indexed = (model.*lookup.indexed)(r);
            const int scanned = lookup.scan(items, r);
            if (indexed != scanned) {
                return QStringLiteral("%1 of %2: %3, the scan says %4")
                    .arg(QLatin1String(lookup.name))
                    .arg(r)
                    .arg(indexed)
                    .arg(scanned);
            }
        }
    }
    // An empty string means that all lookups agree; the callers test for that.
    return {};
}

// The pages of the model against a scan of every record.
QString mismatchOfPages(const TreeModel &model, const TreeItems &items)
{
    QHash<QString, QList<int>> showing; // normalised page -> records, by a scan
    QStringList pages;
    for (int r = 0; r < items.size(); ++r) {
        const QString page = items[r].page.text();
        // Pages of containers are collected too, though containers are left out of the expected
        // lists. A page that only a container holds is thus asked for and must not bring that
        // container back.
        pages << page;
        if (items[r].kind != KindContainer && !page.isEmpty()) {
            // The key is the path without the fragment, so records for different fragments of one
            // page land in the same list. Records are added in array order, and the comparison
            // below expects the model to return them in that order.
            showing[normalisedPage(pageLocation(model.bookDir(), page)).path] << r;
        }
    }
    pages.removeDuplicates();
    for (const QString &page : std::as_const(pages)) {
        // An empty page belongs to no record, so the expected answer is an empty list and not the
        // records whose page is empty.
        const QList<int> scanned
            = page.isEmpty() ? QList<int> {} : showing.value(normalisedPage(pageLocation(model.bookDir(), page)).path);
        if (model.itemsShowingPage(page) != scanned) {
            return QStringLiteral("the items showing %1").arg(page);
        }
    }
    return {};
}

// The records to compare: all of a small tree, a spread of a large one
// (the scans take time in the square of the array's size).
QList<int> sample(const TreeItems &items)
{
    QList<int> records;
    // With nine scans per record, comparing all of a tree of 5000 records would take far too long.
    // A large tree gets both ends of the array, where the root and newly appended records are, and
    // eight records picked at random; a repeated pick merely repeats a check.
    if (items.size() <= 700) {
        for (int r = 0; r < items.size(); ++r) {
            records << r;
        }
        return records;
    }
    const int n = int(items.size());
    records << 0 << 1 << n - 1 << n - 2;
    for (int i = 0; i < 8; ++i) {
        records << int(QRandomGenerator::global()->bounded(n));
    }
    return records;
}

// Everything the model keeps equals what a fresh model computes.
QString mismatchWithRebuild(const TreeModel &model, const TreeItems &items)
{
    // The model takes a list it may change, so the fresh one gets a copy. The copy is declared
    // first and so outlives the model that works on it.
    TreeItems copy = items;
    const TreeModel fresh(copy);
    if (model.displayCount() != fresh.displayCount()) {
        return QStringLiteral("the display order has %1 records, not %2")
            .arg(model.displayCount())
            .arg(fresh.displayCount());
    }
    // This runs over every record even when the scans see a sample, because it needs no walk of
    // the array for each answer. It is what catches an index gone stale far from the record that
    // was edited.
    for (int r = 0; r < items.size(); ++r) {
        if (model.previousSibling(r) != fresh.previousSibling(r) || model.chainOf(r) != fresh.chainOf(r)
            || model.parentOfContainer(r) != fresh.parentOfContainer(r)
            || model.displayPosition(r) != fresh.displayPosition(r)) {
            return QStringLiteral("record %1 differs from a rebuilt model").arg(r);
        }
    }
    return {};
}

// A macro and not a function, because QVERIFY leaves the function it stands in; inside a helper
// the test itself would carry on. Soundness comes first, so broken links are reported as such and
// not as a wrong lookup. The arguments must not be variables called scan, rebuilt or pages, since
// the names declared inside would hide them.
#define COMPARE_SOME_WITH_SCAN(model, items, records)                                                                  \
    do {                                                                                                               \
        QVERIFY(isSound(items));                                                                                       \
        const QString scan = mismatchWithScan(model, items, records);                                                  \
        QVERIFY2(scan.isEmpty(), qPrintable(scan));                                                                    \
        const QString rebuilt = mismatchWithRebuild(model, items);                                                     \
        QVERIFY2(rebuilt.isEmpty(), qPrintable(rebuilt));                                                              \
        const QString pages = mismatchOfPages(model, items);                                                           \
        QVERIFY2(pages.isEmpty(), qPrintable(pages));                                                                  \
    } while (false)
// For a tree of up to 700 records this compares every one of them.
#define COMPARE_WITH_SCAN(model, items) COMPARE_SOME_WITH_SCAN(model, items, sample(items))

// A staging record as the item dialog hands it over.
TreeItem source(const QString &caption)
{
    // The page follows from the caption: "new" gets new.html. The picture and link numbers differ
    // from each other, so a field copied into the wrong place shows up in the checks of the added
    // item.
    TreeItem s = fixtureRecord({ caption, caption + QStringLiteral(".html"), KindItem, {} });
    s.openPicture = 4;
    s.closedPicture = 5;
    s.leafPicture = 6;
    s.testLink = 2;
    return s;
}

// The captions in display order, containers left out.
QStringList captionsInOrder(const TreeModel &model)
{
    QStringList captions;
    // The count and the positions come from the model, while the captions are read from the
    // records, so this also shows that each position leads to the right record.
    for (int k = 0; k < model.displayCount(); ++k) {
        captions << model.items()[model.displayedAt(k)].caption.text();
    }
    return captions;
}

// Records what the operations tell the rows.
struct Recorder : TreeObserver {
    // One line per call, in the order of the calls. The operations table compares the whole list,
    // so an extra, missing or reordered event fails as well.
    QStringList events;
    void recordAdded(int n) override { events << QStringLiteral("added %1").arg(n); }
    void recordEdited(int r) override { events << QStringLiteral("edited %1").arg(r); }
    void stateChanged(int r, bool blank) override
    {
        events << QStringLiteral("state %1%2").arg(r).arg(blank ? QStringLiteral(" blank") : QString());
    }
    void recordRemoved(int a) override { events << QStringLiteral("removed %1").arg(a); }
    // Follows a removal: the last record of the array goes into the freed slot, and whoever keeps
    // record numbers has to rename `from` to `to`.
    void recordMoved(int from, int to) override { events << QStringLiteral("moved %1 to %2").arg(from).arg(to); }
};

// Ends in a slash because syncTarget joins it directly with a relative page. The Cyrillic letters
// take the page lookups beyond ASCII.
const QString Dir = QStringLiteral("/книга/");

} // namespace

// Qt Test runs each private slot as a test and calls the slot with the same name plus _data first
// to fill its table. As the class is declared in a .cpp file, the .moc include at the end has to
// stay for Q_OBJECT to link.
class TestTreeModel : public QObject {
    Q_OBJECT

private slots:
    void lookups_equalTheScans_data();
    void lookups_equalTheScans();
    void lookups_ofADamagedTreeEndEveryWalk();
    void operations_data();
    void operations();
    void delete_refusesAnItemWithSubItems();
    void delete_neverTakesTheRootOrAFullList();
    void normalisedPage_data();
    void normalisedPage();
    void syncTarget_data();
    void syncTarget();
};

void TestTreeModel::lookups_equalTheScans_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("maxChildren");
    QTest::addColumn<int>("deepPercent");
    QTest::addColumn<int>("bigList");
    QTest::addColumn<int>("operations");

    // The operations are few enough for the tree to last: even if each of the 150 took away two
    // records, the most the operations table expects of one delete, 100 of the first 400 would be
    // left. The random pick of a record needs at least two.
    QTest::newRow("mixed") << 400 << 12 << 30 << 0 << 150;
    QTest::newRow("deep") << 300 << 3 << 90 << 0 << 120;
    QTest::newRow("wide") << 500 << 400 << 0 << 0 << 150;
    // Above the limit of `sample`, so the scans look at a few records per step, and fewer steps
    // are run.
    QTest::newRow("5000 siblings") << 5100 << 6 << 20 << 5000 << 40;
}

void TestTreeModel::lookups_equalTheScans()
{
    QFETCH(int, records);
    QFETCH(int, maxChildren);
    QFETCH(int, deepPercent);
    QFETCH(int, bigList);
    QFETCH(int, operations);
    const quint32 seed = QRandomGenerator::global()->generate();
    // The printed seed fixes both the tree and the run of edits, so a failure can be repeated by
    // putting the number in place of the random one.
    qInfo("seed %u", seed);
    TreeItems items = randomTree({ "", records, maxChildren, deepPercent, bigList }, seed);
    TreeModel model(items);
    model.setBookDir(Dir);
    COMPARE_WITH_SCAN(model, items);

    // Adds and deletes anywhere; after each the lookups still equal the scans.
    std::mt19937 rng(seed);
    for (int step = 0; step < operations; ++step) {
        // From 1 upwards: the root is neither edited nor deleted here.
        const int r = 1 + int(rng() % std::uint32_t(items.size() - 1));
        // Refers into the list that the model is about to change. It may be read up to the call of
        // add or remove, but not after it, when the list may have moved in memory or another
        // record may sit in the slot.
        const TreeItem &record = items[r];
        const int roll = int(rng() % 100);
        TreeEdit result;
        // For an item, 30 rolls in 100 add after it, 20 add a sub-item, 10 edit it and 40 try to
        // delete it. Separators and picture rows fail the tests for an item and fall through to
        // the delete: a roll of 45 adds below an item but deletes a separator. A container matches
        // no branch, and the step changes nothing.
        if (roll < 30 && record.kind != KindContainer) {
            result = model.add(source(QStringLiteral("after")), r, AddMode::After);
        } else if (roll < 50 && record.kind == KindItem) {
            result = model.add(source(QStringLiteral("sub")), r, AddMode::SubItem);
        } else if (roll < 60 && record.kind == KindItem) {
            result = model.add(source(QStringLiteral("edited/") + QString::number(step)), r, AddMode::Edit);
        } else if (record.kind != KindContainer) {
            // Has to be read before the delete, which may put another record into this slot. A
            // delete must be refused exactly when the item has a list.
            const bool hasSubItems = record.first != -1;
            result = model.remove(r);
            QCOMPARE(result.refused, hasSubItems);
        }
        if (step % 10 == 0 || step == operations - 1) {
            COMPARE_WITH_SCAN(model, items);
        } else {
            // Between the full comparisons: the records the step touched and a few others.
            QList<int> touched { r, int(items.size()) - 1 };
            // Two further records for a large tree and eight for a small one, as each costs a set
            // of scans.
            for (int i = items.size() > 700 ? 6 : 0; i < 8; ++i) {
                touched << int(rng() % std::uint32_t(items.size()));
            }
            if (result.select >= 0) {
                touched << result.select << model.previousSibling(result.select) << model.chainOf(result.select);
            }
            // The lookups answer -1 for "none", for example for the first in line, and that is no
            // record to compare.
            touched.removeAll(-1);
            COMPARE_SOME_WITH_SCAN(model, items, touched);
        }
        if (result.select >= 0) {
            QVERIFY(result.select < items.size());
            // What an edit selects has to be a row the user can see, and containers have none.
            QVERIFY(items[result.select].kind != KindContainer);
        }
    }
}

void TestTreeModel::lookups_ofADamagedTreeEndEveryWalk()
{
    TreeItems items = fixtureTree();
    const int a = indexOf(items, QStringLiteral("A"));
    const int d = indexOf(items, QStringLiteral("D"));
    // The loop is closed before the model is built, so its constructor has to cope with the damage
    // as well as the lookups. A walk that failed to end would show up as a test that hangs.
    items[d].next = a; // a loop of the top chain
    items[indexOf(items, QStringLiteral("B"))].first = 999; // a list out of the array
    TreeModel model(items);
    for (int r = 0; r < items.size(); ++r) {
        for (const int x : { model.previousSibling(r), model.chainOf(r), model.parentItem(r),
                             model.nextInDisplayOrder(r), model.previousInDisplayOrder(r), model.forwardTarget(r),
                             model.backTarget(r), model.contentsTarget(r) }) {
            QVERIFY(x >= -1 && x < items.size());
        }
    }
    QCOMPARE(model.previousSibling(-5), -1);
    // A record outside the array comes back unchanged from this lookup, whereas previousSibling
    // answers -1 for one.
    QCOMPARE(model.nextInDisplayOrder(999), 999);
}

// Records i and j exchange their slots; every link follows them.
TreeItems swapped(TreeItems items, int i, int j)
{
    // Works on the links of all records, including those of i and j themselves. With i = 3 and j =
    // 9, a link to 3 becomes 9 and the reverse; -1 and all others stay. The tree keeps its shape,
    // and only the places in the array change.
    const auto relabel = [&](std::int32_t x) { return x == i ? j : x == j ? i : x; };
    for (TreeItem &r : items) {
        r.next = relabel(r.next);
        r.first = relabel(r.first);
    }
    std::swap(items[i], items[j]);
    return items;
}

// The trees of the operations table, by name.
TreeItems namedTree(const QString &name)
{
    const TreeItems fixture = fixtureTree();
    const int last = int(fixture.size()) - 1;
    if (name == QLatin1String("empty")) {
        return {};
    }
    if (name == QLatin1String("A open")) {
        // The flag and the state describe the same thing and are set together.
        TreeItems items = fixture;
        items[indexOf(items, QStringLiteral("A"))].open = 1;
        items[indexOf(items, QStringLiteral("A"))].state = StateOpen;
        return items;
    }
    if (name == QLatin1String("C has one sub-item")) {
        QList<Node> outline = fixtureOutline();
        // Entry 2 of the outline is C, whose list is C1 and sepC; taking the last leaves C1 alone.
        outline[2].children.removeLast();
        return buildTree(fixtureRoot(), outline);
    }
    if (name == QLatin1String("the last record is a container")) {
        // A delete fills the hole with the last record. With a container there, the link that has
        // to follow the move is the `first` of its item and not the `next` of a sibling.
        return swapped(fixture, indexOf(fixture, QStringLiteral("[A2]")), last);
    }
    if (name == QLatin1String("the last record is an open item")) {
        TreeItems items = swapped(fixture, indexOf(fixture, QStringLiteral("A2")), last);
        for (const char *open : { "A", "A2" }) {
            items[indexOf(items, QString::fromLatin1(open))].open = 1;
            items[indexOf(items, QString::fromLatin1(open))].state = StateOpen;
        }
        return items;
    }
    if (name == QLatin1String("an item after a separator")) {
        QList<Node> outline = fixtureOutline();
        // Comes after sepEnd, so the record before E is a separator.
        outline.append({ QStringLiteral("E"), QStringLiteral("e.html"), KindItem, {} });
        return buildTree(fixtureRoot(), outline);
    }
    if (name == QLatin1String("flat")) {
        return buildTree(fixtureRoot(),
                         { { QStringLiteral("X"), QStringLiteral("x.html"), KindItem, {} },
                           { QStringLiteral("Y"), QStringLiteral("y.html"), KindItem, {} } });
    }
    // Any other name, "fixture" among them, gives the plain fixture.
    return fixture;
}

void TestTreeModel::operations_data()
{
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("operation"); // first item, add after, add sub-item, delete
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("order"); // captions in display order afterwards
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("recordsAdded");
    QTest::addColumn<QStringList>("events"); // what the rows hear; empty: not checked

    // The rows for the plain fixture and for the trees with open items all build on this one list,
    // so the order is expected to hold sub-items whether or not their parent is open.
    const QStringList all = { "root", "A", "A1", "A2", "A2a", "sepA2", "picA", "B", "C", "C1", "sepC", "D", "sepEnd" };
    const auto with = [](QStringList order, const QString &after) {
        order.insert(order.indexOf(after) + 1, QStringLiteral("new"));
        return order;
    };
    const auto without = [](QStringList order, const QString &gone) {
        order.removeAll(gone);
        return order;
    };
    // The record's index before the operation, which is what the events must name. A caption in
    // brackets, such as [C], finds the container of that item.
    const auto at = [](const char *tree, const char *name) {
        return indexOf(namedTree(QString::fromLatin1(tree)), QString::fromUtf8(name));
    };
    // Fills %1 with a and, when b is given, %2 with b: "moved %1 to %2" with 11 and 4 becomes
    // "moved 11 to 4".
    const auto event = [](const char *what, int a, int b = -1) {
        QString text = QString::fromLatin1(what).arg(a);
        return b < 0 ? text : text.arg(b);
    };
    const int n = int(fixtureTree().size());

    // Two records are added but one event is expected: the observer hears of the item, record 1,
    // and not of the root, whose empty caption opens the order.
    QTest::newRow("the first item of an empty book")
        << "empty"
        << "first item"
        << "" << QStringList { "", "new" } << "new" << 2 << QStringList { "added 1" };
    // "After A" means after all of A's sub-items, hence behind picA and not directly behind A.
    QTest::newRow("add after an item with an open sub-list")
        << "A open"
        << "add after"
        << "A" << with(all, "picA") << "new" << 1 << QStringList { event("added %1", n) };
    QTest::newRow("add after the last of a list") << "fixture"
                                                  << "add after"
                                                  << "sepC" << with(all, "sepC") << "new" << 1 << QStringList {};
    // B has no list yet, so record n becomes the container and n + 1 the item. The change of B's
    // state is announced before either of them.
    QTest::newRow("add a sub-item to a leaf: two records")
        << "fixture"
        << "add sub-item"
        << "B" << with(all, "B") << "new" << 2
        << QStringList { event("state %1", at("fixture", "B")), event("added %1", n), event("added %1", n + 1) };
    QTest::newRow("add a sub-item to a parent: the top of its list")
        << "fixture"
        << "add sub-item"
        << "A2" << with(all, "A2") << "new" << 1 << QStringList { event("added %1", n) };

    const char *one = "C has one sub-item";
    const int oneLast = int(namedTree(QString::fromLatin1(one)).size()) - 1;
    // Two removals in a row, each filling its hole with the last record of the moment. In a tree
    // of 12 records, 11 goes into the slot of C1, the array then has 11, and 10 goes into the slot
    // of [C]. The expected numbers hold because neither C1 nor [C] is the last record. The item C
    // turns blank between the two.
    QTest::newRow("delete the only sub-item: the list goes, its item is a leaf and selected")
        << one << "delete"
        << "C1" << without(without(all, "C1"), "sepC") << "C" << -2
        << QStringList { event("removed %1", at(one, "C1")), event("moved %1 to %2", oneLast, at(one, "C1")),
                         event("state %1 blank", at(one, "C")), event("removed %1", at(one, "[C]")),
                         event("moved %1 to %2", oneLast - 1, at(one, "[C]")) };
    const char *container = "the last record is a container";
    QTest::newRow("delete when the last record is a container")
        << container << "delete"
        << "B" << without(all, "B") << "A" << -1
        << QStringList { event("removed %1", at(container, "B")), event("moved %1 to %2", n - 1, at(container, "B")) };
    const char *open = "the last record is an open item";
    QTest::newRow("delete when the last record is an open item")
        << open << "delete"
        << "D" << without(all, "D") << "C" << -1
        << QStringList { event("removed %1", at(open, "D")), event("moved %1 to %2", n - 1, at(open, "D")) };
    // Within a list of sub-items the selection goes to the next one and not up to the parent A.
    QTest::newRow("delete the first of a list: its new first is selected")
        << "fixture"
        << "delete"
        << "A1" << without(all, "A1") << "A2" << -1 << QStringList {};
    QTest::newRow("delete a separator: the item before it is selected")
        << "fixture"
        << "delete"
        << "sepEnd" << without(all, "sepEnd") << "D" << -1 << QStringList {};
    QTest::newRow("delete an item after a separator: back past the separator")
        << "an item after a separator"
        << "delete"
        << "E" << all << "D" << -1 << QStringList {};
    // Unlike in a list of sub-items, the new first item Y is not selected.
    QTest::newRow("delete the first top item: the root is selected")
        << "flat"
        << "delete"
        << "X" << QStringList { "root", "Y" } << "root" << -1 << QStringList {};
}

void TestTreeModel::operations()
{
    QFETCH(QString, tree);
    QFETCH(QString, operation);
    QFETCH(QString, target);
    QFETCH(QStringList, order);
    QFETCH(QString, selected);
    QFETCH(int, recordsAdded);
    QFETCH(QStringList, events);

    const TreeItems original = namedTree(tree);
    TreeItems items = original;
    TreeModel model(items);
    model.setBookDir(Dir);
    model.itemsShowingPage(QStringLiteral("a.html")); // the page map is kept from here on
    COMPARE_WITH_SCAN(model, items);
    Recorder recorder;
    // Set after the first comparison, so the recorder hears nothing but the operation under test.
    model.setObserver(&recorder);
    // The first item of an empty book has no target to look up.
    const int t = target.isEmpty() ? -1 : indexOf(items, target);

    TreeEdit result;
    if (operation == QLatin1String("first item")) {
        // The root must exist before anything can be added, since the add below names record 0 as
        // its place.
        model.createRoot();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].next, -1);
        QCOMPARE(items[0].state, StateNone);
        QCOMPARE(items[0].testLink, NoTestLink);
        result = model.add(source(QStringLiteral("new")), 0, AddMode::After);
    } else if (operation == QLatin1String("add after")) {
        result = model.add(source(QStringLiteral("new")), t, AddMode::After);
    } else if (operation == QLatin1String("add sub-item")) {
        result = model.add(source(QStringLiteral("new")), t, AddMode::SubItem);
    } else {
        result = model.remove(t);
    }
    COMPARE_WITH_SCAN(model, items);

    QVERIFY(result.done);
    QCOMPARE(items.size(), original.size() + recordsAdded);
    QCOMPARE(captionsInOrder(model), order);
    if (!events.isEmpty()) {
        QCOMPARE(recorder.events, events);
    }
    QCOMPARE(result.select, indexOf(items, selected));
    // Adds ask the caller to close the whole tree, deletes do not.
    QCOMPARE(result.closeAll, operation != QLatin1String("delete"));

    // Records that moved keep what they hold: their open flags, their lists.
    for (const TreeItem &before : original) {
        const int now = indexOf(items, before.caption.text());
        const QString caption = before.caption.text();
        // The target and the selected item are left out because the operation may rightly change
        // them: B gains a list, C loses its own. A deleted record is no longer found and is
        // skipped too.
        if (before.kind != KindContainer && now >= 0 && caption != target && caption != selected) {
            QCOMPARE(items[now].open, before.open);
            // Whether there is a list is compared, not its index, because the container may have
            // moved to another slot.
            QCOMPARE(items[now].first == -1, before.first == -1);
        }
    }

    if (operation == QLatin1String("delete")) {
        // Both the sub-item and its container went, so the former parent must look like an item
        // that never had a list.
        if (recordsAdded == -2) {
            const TreeItem &leaf = items[result.select];
            QCOMPARE(leaf.first, -1);
            QCOMPARE(leaf.state, StateLeaf);
            QCOMPARE(leaf.open, 0);
        }
        return;
    }
    // The new item takes the staging record's fields, as a closed leaf.
    const TreeItem &added = items[result.select];
    QCOMPARE(added.kind, KindItem);
    QCOMPARE(added.state, StateLeaf);
    QCOMPARE(added.open, 0);
    QCOMPARE(added.first, -1);
    QCOMPARE(added.page.text(), QStringLiteral("new.html"));
    QCOMPARE(added.hoverFont.size, source(QString()).hoverFont.size);
    QCOMPARE(added.openPicture, 4);
    QCOMPARE(added.leafPicture, 6);
    QCOMPARE(added.testLink, 2);
    // The page map was built before the operation, so this shows that the add brought it up to
    // date.
    QCOMPARE(model.itemsShowingPage(QStringLiteral("new.html")), QList<int> { result.select });
    if (operation == QLatin1String("add sub-item") && recordsAdded == 2) {
        const TreeItem &parent = items[t];
        QCOMPARE(parent.state, StateOpen);
        // The container is appended first and takes the first free index, which is the old size;
        // the item comes after it and hangs from the container's `next`.
        QCOMPARE(parent.first, int(original.size()));
        const TreeItem &list = items[parent.first];
        QCOMPARE(list.kind, KindContainer);
        QCOMPARE(list.state, StateNone);
        QCOMPARE(list.next, result.select);
    }
}

void TestTreeModel::delete_refusesAnItemWithSubItems()
{
    TreeItems items = fixtureTree();
    const TreeItems before = items;
    TreeModel model(items);
    Recorder recorder;
    model.setObserver(&recorder);
    const TreeEdit result = model.remove(indexOf(items, QStringLiteral("A2")));
    QVERIFY(result.refused);
    QVERIFY(!result.done);
    QCOMPARE(result.select, -1);
    QVERIFY(recorder.events.isEmpty());
    QCOMPARE(items.size(), before.size());
    // Compares the raw bytes of all records, so a refused delete may not leave a trace in any
    // field or link.
    QVERIFY(std::memcmp(items.constData(), before.constData(), sizeof(TreeItem) * before.size()) == 0);
    // The Russian text says that the item contains sub-items, which have to be deleted first.
    QCOMPARE(subItemsFirstMessage(), QStringLiteral("Данный пункт содержит подпункты удалите сначала их!"));
}

void TestTreeModel::delete_neverTakesTheRootOrAFullList()
{
    TreeItems items = fixtureTree();
    TreeModel model(items);
    QVERIFY(!model.remove(0).done);
    QVERIFY(!model.remove(indexOf(items, QStringLiteral("[A]"))).done);
    // The size is the first index past the end; such a record is turned down without touching the
    // tree.
    QVERIFY(!model.remove(int(items.size())).done);
    QCOMPARE(items.size(), fixtureTree().size());

    // A book of only the root can grow again from it.
    TreeItems alone { TreeItem::newRoot() };
    TreeModel single(alone);
    QVERIFY(!single.remove(0).done);
    // With a root already there, createRoot must not append a second one.
    single.createRoot();
    QCOMPARE(alone.size(), 1);
}

void TestTreeModel::normalisedPage_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fragment");

    QTest::newRow("as it stands") << "/книга/a.html"
                                  << "/книга/a.html"
                                  << "";
    QTest::newRow("backslashes") << "/книга/p\\back.html"
                                 << "/книга/p/back.html"
                                 << "";
    // Lower case applies to the Cyrillic letters and to the fragment as well, so pages and
    // fragments compare without regard to case.
    QTest::newRow("letter case") << "/Книга/Разделы/C1.HTML#Бус"
                                 << "/книга/разделы/c1.html"
                                 << "бус";
    // The query goes, but a fragment behind it is kept.
    QTest::newRow("query") << "/книга/a.html?lang=ru#x"
                           << "/книга/a.html"
                           << "x";
    QTest::newRow("percent-encoding") << "/книга/%D1%81%D0%B5%D1%82%D1%8C%20%D0%B8.html#%D0%B0"
                                      << "/книга/сеть и.html"
                                      << "а";
    // The two characters after the sign are not hex digits, so it stays a plain character.
    QTest::newRow("a stray percent") << "/книга/100%.html"
                                     << "/книга/100%.html"
                                     << "";
    QTest::newRow("dot segments") << "/книга/./pages/../a.html"
                                  << "/книга/a.html"
                                  << "";
    // Splitting at # has to come before decoding. Were %23 decoded first, the name would break
    // into /книга/c and the fragment .html.
    QTest::newRow("an encoded hash is part of the name") << "/книга/c%23.html"
                                                         << "/книга/c#.html"
                                                         << "";
}

void TestTreeModel::normalisedPage()
{
    QFETCH(QString, page);
    QFETCH(QString, path);
    QFETCH(QString, fragment);
    // The namespace is needed: inside the class the plain name means the test slot, which hides
    // the function.
    const PageKey key = zorvo::normalisedPage(page);
    QCOMPARE(key.path, path);
    QCOMPARE(key.fragment, fragment);
}

void TestTreeModel::syncTarget_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("url"); // after the book's folder, unless absolute
    QTest::addColumn<QString>("selected"); // "-": the selection stays

    QTest::newRow("a fragment named by an item") << "Ch1"
                                                 << "ch1.html#bus"
                                                 << "Bus";
    QTest::newRow("a fragment named by an item, from another page") << "Back"
                                                                    << "ch1.html#bus"
                                                                    << "Bus";
    // The current item already shows this page, so an unknown fragment gives no reason to leave
    // it.
    QTest::newRow("a fragment named by none, on the current page") << "Bus"
                                                                   << "ch1.html#nothing"
                                                                   << "-";
    // Coming from another page, the first record in the array that shows the page is taken. That
    // is Ring, even though Ch1 names the page without a fragment.
    QTest::newRow("a fragment named by none, on another page") << "Back"
                                                               << "ch1.html#nothing"
                                                               << "Ring";
    // Ring stands earlier in the array, but an item without a fragment fits a link without one
    // better.
    QTest::newRow("the page alone selects the item without a fragment") << "Back"
                                                                        << "ch1.html"
                                                                        << "Ch1";
    QTest::newRow("the current item's own page") << "Bus"
                                                 << "ch1.html#BUS"
                                                 << "-";
    QTest::newRow("a query is ignored") << "Ch1"
                                        << "p/back.html?from=ch1"
                                        << "Back";
    QTest::newRow("a backslash in the stored page") << "Ch1"
                                                    << "P/Back.html"
                                                    << "Back";
    QTest::newRow("letter case") << "Ch1"
                                 << "P/BACK.HTML"
                                 << "Back";
    QTest::newRow("percent-encoding in the stored page") << "Ch1"
                                                         << "сеть и шина.html"
                                                         << "Net";
    QTest::newRow("a page of no item") << "Ch1"
                                       << "other.html"
                                       << "-";
    QTest::newRow("an absolute page") << "Ch1"
                                      << "/elsewhere/x.html"
                                      << "Outside";
    QTest::newRow("a container's page selects its first item, not the container") << "Ch1"
                                                                                  << "sub.html"
                                                                                  << "Sub";
}

void TestTreeModel::syncTarget()
{
    QFETCH(QString, current);
    QFETCH(QString, url);
    QFETCH(QString, selected);

    // Ring comes before Ch1 in the array and names a fragment of Ch1's page;
    // Bus's fragment differs in case; Top's list carries Sub's page.
    TreeItems items = buildTree(
        fixtureRoot(),
        {
            { QStringLiteral("Top"),
              QStringLiteral("top.html"),
              KindItem,
              { { QStringLiteral("Sub"), QStringLiteral("sub.html"), KindItem, {} } } },
            { QStringLiteral("Ring"), QStringLiteral("CH1.html#ring"), KindItem, {} },
            { QStringLiteral("Ch1"), QStringLiteral("ch1.html"), KindItem, {} },
            { QStringLiteral("Bus"), QStringLiteral("ch1.html#Bus"), KindItem, {} },
            { QStringLiteral("Back"), QStringLiteral("p\\back.html"), KindItem, {} },
            { QStringLiteral("Net"), QStringLiteral("%D1%81%D0%B5%D1%82%D1%8C%20%D0%B8%20шина.html"), KindItem, {} },
            { QStringLiteral("Outside"), QStringLiteral("/elsewhere/X.html"), KindItem, {} },
        });
    TreeModel model(items);
    model.setBookDir(Dir);
    // These three checks guard the rows that depend on array order. If Ring came after Ch1, or Sub
    // before its container, the expected answers could come out right without the rule being
    // tested.
    QVERIFY(indexOf(items, QStringLiteral("Ring")) < indexOf(items, QStringLiteral("Ch1")));
    QVERIFY(indexOf(items, QStringLiteral("[Top]")) < indexOf(items, QStringLiteral("Sub")));
    QCOMPARE(items[indexOf(items, QStringLiteral("[Top]"))].page.text(), QStringLiteral("sub.html"));

    const QString link = url.startsWith(QLatin1Char('/')) ? url : Dir + url;
    // -1 is how the model says that the selection stays as it is.
    const int expected = selected == QLatin1String("-") ? -1 : indexOf(items, selected);
    QCOMPARE(model.syncTarget(link, indexOf(items, current)), expected);
}

// Runs with a core application and without a GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestTreeModel)
#include "tst_treemodel.moc"
