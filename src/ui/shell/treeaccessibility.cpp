/*
 * Presents the rows of a TreeView to screen readers through Qt's accessibility framework. The
 * factory makes a list interface for the view, and that list hands out one interface per row, made
 * by rowInterface() when first needed. The ids of these row interfaces stay in the view's
 * accessibleRows under the record number, so whoever deletes or renumbers a record must report it
 * here, or an id would answer for the wrong row. The free functions keep that table in step or
 * send events, the latter while accessibility is active.
 */
#include "treeaccessibility.h"

#include "book/session.h"
#include "booktree.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

namespace zorvo {

namespace {

// One row of the tree. Rows are not widgets, so each is an interface of its
// own, made when a screen reader first asks for it and kept by the view.
class TreeRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TreeRowAccessible(TreeView *view, int record)
        : record(record)
        , m_view(view)
    {
    }

    // Doubles as the key in the view's accessibleRows; treeRowMoved() changes both together.
    int record;

    // Looked up anew on each call rather than stored, so a closed view or a deleted row is met as
    // null, which callers must test for.
    TreeRow *row() const { return m_view ? m_view->tree().row(record) : nullptr; }

    bool isValid() const override
    {
        const TreeRow *r = row();
        // A row inside a closed list keeps its interface but counts as invalid until the list is
        // open again.
        return r && r->isVisible();
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QList<std::pair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation) const override
    {
        return {};
    }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        const TreeRow *r = row();
        if (!r || t != QAccessible::Name) {
            return {};
        }
        return r->caption.text.simplified(); // line breaks of a wrapped caption read as spaces
    }
    void setText(QAccessible::Text, const QString &) override { }

    QRect rect() const override
    {
        const TreeRow *r = row();
        // Row geometry is in the view's coordinates, while the framework expects screen
        // coordinates. A row that was found implies that m_view is alive.
        return r ? QRect(m_view->mapToGlobal(r->geometry().topLeft()), r->geometry().size()) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        const TreeRow *r = row();
        if (!r || !r->isVisible()) {
            s.invisible = true;
            return s;
        }
        const BookTree &tree = m_view->tree();
        s.focusable = true;
        s.selectable = true;
        s.selected = tree.currentItem == record;
        // Selection and focus are separate: the current item stays selected when the keyboard
        // focus moves to another row or leaves the view.
        s.focused = m_view->hasFocus() && tree.focusItem() == record;
        // An item without a valid first sub-item gets neither expanded nor collapsed, so it is not
        // announced as something to open.
        if (tree.model().valid(tree.model().items()[record].first)) {
            s.expandable = true;
            s.expanded = tree.isOpen(record);
            s.collapsed = !s.expanded;
        }
        // Scrolled out of sight is not the same as invisible: such a row stays valid and can still
        // be reached and pressed.
        s.offscreen = !m_view->visibleRegion().intersects(r->geometry());
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast is needed because the result is a void pointer: with two base classes, the
        // action part does not lie at the address of the object itself.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    // A press selects the item as a click does; a toggle opens or closes its list.
    QStringList actionNames() const override
    {
        QStringList names { pressAction() };
        const TreeRow *r = row();
        if (r && m_view->tree().model().valid(m_view->tree().model().items()[record].first)) {
            names << toggleAction();
        }
        return names;
    }
    void doAction(const QString &name) override
    {
        // A reader may still hold the interface of a row whose list has closed since; its actions
        // then do nothing.
        if (!isValid()) {
            return;
        }
        BookTree &tree = m_view->tree();
        if (name == pressAction()) {
            tree.click(record);
        } else if (name == toggleAction()) {
            tree.setOpen(record, !tree.isOpen(record));
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // Becomes null by itself when the view is destroyed, which row(), window() and parent() rely
    // on.
    QPointer<TreeView> m_view;
};

// Gives the one interface of a record, so that a reader meets the same object each time it asks.
TreeRowAccessible *rowInterface(TreeView *view, int record)
{
    // A record without an entry yields 0, which is no valid id. An id the framework no longer
    // knows falls through as well, and the insert below replaces it.
    const unsigned id = view->accessibleRows.value(record);
    if (id) {
        if (QAccessibleInterface *known = QAccessible::accessibleInterface(id)) {
            return static_cast<TreeRowAccessible *>(known);
        }
    }
    auto *made = new TreeRowAccessible(view, record);
    // Registering hands the object to the framework, which owns it from here on; it must be freed
    // with deleteAccessibleInterface(), not with delete.
    view->accessibleRows.insert(record, QAccessible::registerAccessibleInterface(made));
    return made;
}

// The view: a list whose items are the shown item rows, in display order,
// each with its open or closed state. (Screen readers take a tree's items
// for the cells of a table; the rows read best as a list.)
class TreeAccessible : public QAccessibleWidget {
public:
    explicit TreeAccessible(TreeView *view)
        : QAccessibleWidget(view, QAccessible::List, treeAccessibleName())
    {
    }

    TreeView *view() const { return static_cast<TreeView *>(widget()); }

    int childCount() const override { return int(view()->itemRows().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<TreeRow *> &rows = view()->itemRows();
        // The index counts item rows, but interfaces go by record: if the third item row shows
        // record 7, child(2) returns the interface of record 7.
        return index >= 0 && index < rows.size() ? rowInterface(view(), rows[index]->record) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // These tests make the cast below valid: a list item whose parent is this view can only
        // come from rowInterface(). Comparing with this works because the framework keeps a single
        // interface per widget.
        if (!child || child->role() != QAccessible::ListItem || child->parent() != this) {
            return -1;
        }
        const TreeRow *row = static_cast<const TreeRowAccessible *>(child)->row();
        return row && row->isVisible() ? row->itemIndex : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const TreeRow *row = view()->rowAt(view()->mapFromGlobal(QPoint(x, y)));
        // Separators and picture rows have no itemIndex, so a point on them finds no child.
        return row && row->itemIndex >= 0 ? rowInterface(view(), row->record) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        const int focus = view()->tree().focusItem();
        return view()->hasFocus() && focus >= 0 ? rowInterface(view(), focus) : nullptr;
    }
};

QAccessibleInterface *treeFactory(const QString &className, QObject *object)
{
    // The name must match the class name in the meta-object, namespace included; renaming or
    // moving TreeView means changing it here too. Null leaves other classes to the other
    // factories.
    if (className == QLatin1String("zorvo::TreeView") && object && object->isWidgetType()) {
        return new TreeAccessible(static_cast<TreeView *>(object));
    }
    return nullptr;
}

} // namespace

QString treeAccessibleName()
{
    return QStringLiteral("Оглавление");
}

void installTreeAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(treeFactory);
        return true;
    }();
    Q_UNUSED(installed)
}

void treeAccessibilityChanged(TreeView *view)
{
    if (view && QAccessible::isActive()) {
        QAccessibleEvent event(view, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
}

// Call it after the tree's focus item has changed: a reader answers the event by asking state(),
// which reads focusItem(). Rows that are hidden or are not items send nothing.
void treeFocusMoved(TreeView *view, int record)
{
    if (!view || !view->hasFocus() || !QAccessible::isActive()) {
        return;
    }
    const TreeRow *row = view->tree().row(record);
    if (!row || !row->isVisible() || row->itemIndex < 0) {
        return;
    }
    QAccessibleEvent event(rowInterface(view, record), QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

// Call it after the list has been opened or closed, since the new state is read from the tree.
void treeExpansionChanged(TreeView *view, int record, bool open)
{
    if (!view || !QAccessible::isActive()) {
        return;
    }
    const TreeRow *row = view->tree().row(record);
    if (!row || !row->isVisible()) {
        return;
    }
    // The event carries the flags that changed, not their new values. Opening and closing both
    // flip the two flags, so the direction does not matter here.
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    Q_UNUSED(open)
    QAccessibleStateChangeEvent event(rowInterface(view, record), changed);
    QAccessible::updateAccessibility(&event);
}

void treeRowRemoved(TreeView *view, int record)
{
    if (!view) {
        return;
    }
    // Rows that no reader asked for have no id and need nothing.
    if (const unsigned id = view->accessibleRows.take(record)) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

// Keeps the interface and its id while the record number changes. The place at `to` must be free,
// because insert() would drop an id stored there without deleting its interface: after record 4 is
// removed, 5 must move to 4 before 6 moves to 5.
void treeRowMoved(TreeView *view, int from, int to)
{
    if (!view) {
        return;
    }
    if (const unsigned id = view->accessibleRows.take(from)) {
        if (QAccessibleInterface *known = QAccessible::accessibleInterface(id)) {
            static_cast<TreeRowAccessible *>(known)->record = to;
            view->accessibleRows.insert(to, id);
        }
    }
}

void treeAccessibilityReset(TreeView *view)
{
    if (!view) {
        return;
    }
    for (const unsigned id : std::as_const(view->accessibleRows)) {
        QAccessible::deleteAccessibleInterface(id);
    }
    // The ids are dead after the loop; clearing them makes rowInterface() start afresh for a
    // rebuilt tree.
    view->accessibleRows.clear();
}

} // namespace zorvo
