#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QFileDialog;
class QWidget;

namespace zorvo {

struct AppState;

// "Импорт…" of the tree menu: a CHM help file, an EPUB book or an HTML
// manual chosen in a file dialog becomes the tree of an empty book, or, in
// a book with items, as the author chooses, one item under the selected
// item or the whole tree. The manual's files go into the book's folder
// (into a folder of their own when any of them would replace a file there)
// at once; the tree is the book's in memory, saved with it.
class ManualImportCommand : public QObject {
    Q_OBJECT

public:
    ManualImportCommand(AppState &state, QWidget *window, QObject *parent = nullptr);
    ~ManualImportCommand() override;

    // Asks for the file, then imports it for the record with index tag
    // (the item right-clicked; -1 or the root for none).
    void run(int tag);
    // The import of a chosen file; false when nothing was imported.
    bool importFile(const QString &file, int tag);

    QFileDialog *openDialog();

    enum class Placement { Replace, UnderItem, Cancel };
    // "Добавить" puts the manual under the item, "Заменить" replaces the tree.
    Placement askPlacement();

    static QString questionText();
    static QString doneText(int items, const QStringList &lines);

signals:
    // The tree's records were replaced or added to: the rows are made anew
    // and `item` (0 after a replace) is selected.
    void treeImported(int item);
    // The book took the manual's title as its name.
    void bookRenamed();

private:
    AppState &m_state;
    QPointer<QWidget> m_window;
    QPointer<QFileDialog> m_openDialog;
    QString m_openFolder;
};

} // namespace zorvo
