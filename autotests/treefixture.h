#pragma once

#include "book/bookrecords.h"
#include "records/colour.h"

#include <QList>
#include <QString>

// The small tree the tree tests share. Captions name the records:
//
//   root        index.html       (hidden start page)
//   A           a.html
//     A1        a1.html
//     A2        a2.html
//       A2a     a2a.html
//       sepA2   separator
//     picA      picture row
//   B           b.html
//   C           no page
//     C1        Разделы/C1.html
//     sepC      separator
//   D           d.html
//   sepEnd      separator
//
// Records are numbered breadth first, so the array order is not the display
// order, and every container carries its first sub-item's page, as the
// authoring commands create it.
namespace zorvo::testing {

struct Node {
    QString caption;
    QString page;
    std::int32_t kind = KindItem;
    QList<Node> children;
};

inline FontRecord fixtureFont(std::int32_t size, std::uint8_t style)
{
    FontRecord f {};
    f.charset = 204;
    f.color = StoredColour::Black;
    f.name.setText(QStringLiteral("DejaVu Sans"));
    f.size = size;
    f.style = style;
    return f;
}

inline TreeItem fixtureRecord(const Node &node)
{
    TreeItem r = TreeItem::newRoot();
    r.caption.setText(node.caption);
    r.page.setText(node.page);
    r.kind = node.kind;
    r.state = StateLeaf;
    r.normalFont = fixtureFont(9, 0);
    r.hoverFont = fixtureFont(14, StyleBold | StyleUnderline);
    r.normalColor = StoredColour::White;
    r.selectedColor = StoredColour::fromRgb(255, 220, 120);
    r.cursor = -21;
    return r;
}

// Lays the outline out breadth first: the root's chain, then each sub-list
// as a container followed by its items.
inline TreeItems buildTree(const Node &root, const QList<Node> &top)
{
    TreeItems items;
    struct Pending {
        int owner; // the item whose sub-list this is; -1 for the top chain
        QList<Node> nodes;
    };
    QList<Pending> queue { { -1, QList<Node> { root } + top } };
    for (qsizetype q = 0; q < queue.size(); ++q) {
        const Pending chain = queue[q];
        int previous = -1;
        if (chain.owner >= 0) {
            TreeItem container = TreeItem::newRoot();
            container.kind = KindContainer;
            container.page.setText(chain.nodes.first().page);
            items.append(container);
            previous = int(items.size() - 1);
            items[chain.owner].first = previous;
            items[chain.owner].state = StateClosed;
        }
        for (const Node &node : chain.nodes) {
            items.append(fixtureRecord(node));
            const int index = int(items.size() - 1);
            if (previous >= 0) {
                items[previous].next = index;
            }
            previous = index;
            if (!node.children.isEmpty()) {
                queue.append({ index, node.children });
            }
        }
    }
    return items;
}

// The fixture's items below the root, for tests that vary it.
inline QList<Node> fixtureOutline()
{
    const Node separator { QString(), QString(), KindSeparator, {} };
    auto sep = [&](const QString &name) {
        Node n = separator;
        n.caption = name;
        return n;
    };
    Node picture { QStringLiteral("picA"), QString(), KindPictureRow, {} };
    return {
        { QStringLiteral("A"),
          QStringLiteral("a.html"),
          KindItem,
          {
              { QStringLiteral("A1"), QStringLiteral("a1.html"), KindItem, {} },
              { QStringLiteral("A2"),
                QStringLiteral("a2.html"),
                KindItem,
                { { QStringLiteral("A2a"), QStringLiteral("a2a.html"), KindItem, {} }, sep(QStringLiteral("sepA2")) } },
              picture,
          } },
        { QStringLiteral("B"), QStringLiteral("b.html"), KindItem, {} },
        { QStringLiteral("C"),
          QString(),
          KindItem,
          { { QStringLiteral("C1"), QStringLiteral("Разделы/C1.html"), KindItem, {} }, sep(QStringLiteral("sepC")) } },
        { QStringLiteral("D"), QStringLiteral("d.html"), KindItem, {} },
        sep(QStringLiteral("sepEnd")),
    };
}

inline Node fixtureRoot()
{
    return { QStringLiteral("root"), QStringLiteral("index.html"), KindItem, {} };
}

inline TreeItems fixtureTree()
{
    return buildTree(fixtureRoot(), fixtureOutline());
}

// The record with this caption; containers are named "[owner]".
inline int indexOf(const TreeItems &items, const QString &name)
{
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].kind != KindContainer && items[i].caption.text() == name) {
            return i;
        }
    }
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']'))) {
        const int owner = indexOf(items, name.mid(1, name.size() - 2));
        return owner >= 0 ? items[owner].first : -1;
    }
    return -1;
}

} // namespace zorvo::testing
