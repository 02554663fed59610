/*
 * Walks a book's tree records along their first and next links, giving each reached record a depth
 * and collecting the faults met on the way. Record 0 is the root at depth 0, its next chain is the
 * top level at depth 1, and a sub-list lies one level below the record whose first leads to it.
 * The marks left by the walk feed two closing passes, which report records never reached and
 * records whose kind disagrees with how they are linked.
 */
#include "treeshape.h"

#include "diagnostics.h"

#include <utility>

namespace zorvo::booktool {

// The index must be within the tree; for a bad link the walk therefore names the record that holds
// it.
QString recordName(const TreeItems &tree, int index)
{
    const QString caption = tree[index].caption.text();
    if (caption.isEmpty()) {
        return QStringLiteral("record %1").arg(index);
    }
    // The number is filled in before the caption, so a percent sign in a caption is not taken for
    // a placeholder. Cutting and replacing line breaks keeps the message on one short line.
    return QStringLiteral("record %1 \"%2\"")
        .arg(index)
        .arg(caption.left(40).replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

TreeShape analyzeTree(const TreeItems &tree)
{
    TreeShape shape;
    const int count = int(tree.size());
    // A depth of -1 means not reached yet, which the walk also uses to notice a second visit.
    shape.depth.fill(-1, count);
    if (count == 0) {
        return shape;
    }
    QList<bool> pointedByFirst(count, false);

    // Chains still to walk: their first record, the record whose first or
    // next leads to it, and their level. An explicit stack, so that a deep
    // tree cannot exhaust the call stack.
    struct Pending {
        int start;
        int from;
        bool viaFirst;
        int depth;
    };
    QList<Pending> pending;
    auto follow = [&](int from, int depth) {
        const TreeItem &record = tree[from];
        if (record.first == -1) {
            return;
        }
        if (from == 0) {
            shape.shapeProblems.append(
                QStringLiteral("tree record 0 (the root) has a sub-list (first %1), which the tree does not show; "
                               "the top level is the root's next chain")
                    .arg(record.first));
        } else if (record.kind == KindContainer) {
            shape.linkProblems.append(QStringLiteral("tree %1 is a container with a sub-list of its own (first %2)")
                                          .arg(recordName(tree, from))
                                          .arg(record.first));
        }
        if (record.first >= 0 && record.first < count) {
            pointedByFirst[record.first] = true;
        }
        // An out-of-range first is queued as well, since the chain walk is where bad links are
        // reported.
        pending.append({ record.first, from, true, depth + 1 });
    };

    shape.depth[0] = 0;
    follow(0, 0);
    // Pushed last and so taken first: the top level is walked before any sub-list, and a record
    // shared by both gets depth 1.
    pending.append({ tree[0].next, 0, false, 1 });
    while (!pending.isEmpty()) {
        const Pending chain = pending.takeLast();
        int previous = chain.from;
        bool viaFirst = chain.viaFirst;
        for (int i = chain.start; i != -1;) {
            const QString link = viaFirst ? QStringLiteral("first") : QStringLiteral("next");
            if (i < 0 || i >= count) {
                shape.linkProblems.append(QStringLiteral("tree %1: %2 %3 is out of range (%4)")
                                              .arg(recordName(tree, previous), link)
                                              .arg(i)
                                              .arg(counted(count, "record")));
                break;
            }
            // Stopping at a record already reached is what ends loops. If 1 leads to 2 and 2 back
            // to 1, both get their depth, then the second visit to 1 is reported and the chain
            // ends.
            if (shape.depth[i] >= 0) {
                shape.linkProblems.append(
                    i == 0 ? QStringLiteral("tree %1: %2 leads back to the root").arg(recordName(tree, previous), link)
                           : QStringLiteral("tree %1 is reached twice, the second time by the %2 of record %3")
                                 .arg(recordName(tree, i), link)
                                 .arg(previous));
                break;
            }
            shape.depth[i] = chain.depth;
            shape.maxDepth = std::max(shape.maxDepth, chain.depth);
            follow(i, chain.depth);
            previous = i;
            // Only the step into a chain can come from a first; the later ones are next links, and
            // the messages name them so.
            viaFirst = false;
            i = tree[i].next;
        }
    }
    for (int i = 0; i < count; ++i) {
        if (shape.depth[i] < 0) {
            shape.linkProblems.append(QStringLiteral("tree %1 is not reached from the root").arg(recordName(tree, i)));
        }
    }
    // The root is left out, as it is neither a container nor begun by a first.
    for (int i = 1; i < count; ++i) {
        const bool container = tree[i].kind == KindContainer;
        if (pointedByFirst[i] && !container) {
            shape.shapeProblems.append(QStringLiteral("tree %1 begins a sub-list but is not a container (kind %2)")
                                           .arg(recordName(tree, i))
                                           .arg(tree[i].kind));
        } else if (!pointedByFirst[i] && container) {
            shape.shapeProblems.append(
                QStringLiteral("tree %1 is a container (kind 1) but no first points at it").arg(recordName(tree, i)));
        }
    }
    return shape;
}

} // namespace zorvo::booktool
