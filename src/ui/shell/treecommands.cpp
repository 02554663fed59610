/*
 * Turns the tree menu's commands into changes of the BookTree, with adds going through a
 * replaceable opener.
 */
#include "treecommands.h"

#include "booktree.h"
#include "widgets/messageboxes.h"

namespace zorvo {

TreeCommands::TreeCommands(BookTree &tree, QWidget *window)
    : m_tree(tree)
    , m_window(window)
{
    // An empty opener selects the built-in one, so m_itemDialog can be called from the start.
    setItemDialog({});
}

void TreeCommands::setItemDialog(ItemDialogOpener dialog)
{
    if (dialog) {
        m_itemDialog = std::move(dialog);
        return;
    }
    m_itemDialog = [this](int index, AddMode mode) {
        TreeItem staging = newItemRecord(m_tree.model().items()[index]);
        staging.caption.setText(newItemCaption());
        m_tree.addItem(staging, index, mode);
    };
}

QString TreeCommands::newItemCaption()
{
    return QStringLiteral("Новый пункт");
}

bool TreeCommands::run(const QString &item, int tag)
{
    if (item == QLatin1String("N1")) {
        addItem(tag);
    } else if (item == QLatin1String("N2")) {
        addSubItem(tag);
    } else if (item == QLatin1String("N3")) {
        deleteItem(tag);
    } else {
        return false;
    }
    return true;
}

void TreeCommands::addItem(int t)
{
    if (m_tree.model().count() == 0) {
        m_tree.createRoot();
        t = 0;
    }
    // The empty area (-1) and a tree with a single record both add after record 0, whatever tag
    // came in.
    if (t == -1 || m_tree.model().count() == 1) {
        t = 0;
    }
    if (m_tree.model().valid(t)) {
        m_itemDialog(t, AddMode::After);
    }
}

void TreeCommands::addSubItem(int t)
{
    // Unlike addItem(), this needs an existing item to hang the new one under.
    if (t == -1 || m_tree.model().count() == 0 || !m_tree.model().valid(t)) {
        return;
    }
    m_itemDialog(t, AddMode::SubItem);
}

void TreeCommands::deleteItem(int t)
{
    // A refusal by the tree is shown as the message that sub-items must go first; -1 is ignored
    // silently.
    if (t != -1 && !m_tree.deleteItem(t)) {
        showErrorBox(subItemsFirstMessage(), m_window);
    }
}

} // namespace zorvo
