#pragma once

#include "book/treemodel.h"

#include <QString>

#include <functional>

class QWidget;

namespace zorvo {

class BookTree;

// The commands of the authoring menu that change the tree: "Добавить пункт",
// "Добавить подпункт" and "Удалить пункт". Each reads the menu's tag, the
// record that was right-clicked (-1 for the empty tree area).
class TreeCommands {
public:
    // What an add opens: the item dialog for the record and the mode, which
    // on "Ok" hands its staging record to BookTree::addItem.
    using ItemDialogOpener = std::function<void(int index, AddMode mode)>;

    TreeCommands(BookTree &tree, QWidget *window);

    // Runs a command of the tree menu by its item's name; false for a
    // command that is not one of these.
    bool run(const QString &item, int tag);

    void addItem(int t);
    void addSubItem(int t);
    void deleteItem(int t);

    // Until the item dialog is set, an add puts in an item at once, made as
    // the dialog would start it and captioned newItemCaption().
    void setItemDialog(ItemDialogOpener dialog);
    static QString newItemCaption();

private:
    BookTree &m_tree;
    QWidget *m_window;
    ItemDialogOpener m_itemDialog;
};

} // namespace zorvo
