/*
 * Brings a manual into the open book. run() gets a file from the dialog and hands it to
 * importFile(), which settles the format and the placement before anything is read. The manual is
 * then read, copied in through ManualImport and, once commit() has returned, put into the book's
 * tree in memory, so a ManualError thrown by the reading or the copying leaves the tree as it was.
 * The signals and the closing message follow after a success.
 */
#include "manualimportcommand.h"

#include "book/bookrecords.h"
#include "book/session.h"
#include "exchange/manualbook.h"
#include "records/shortstring.h"
#include "widgets/messageboxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace zorvo {

namespace {

// Lines of the import's report the closing message shows; the rest are counted.
constexpr int ShownReportLines = 12;

// The wait cursor while an import reads and writes.
struct WaitCursor {
    // Qt stacks override cursors, so each set needs one restore. The destructor gives it on a
    // normal exit and also when an exception leaves the block; a copy would restore twice.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    Q_DISABLE_COPY_MOVE(WaitCursor)
};

// Compares with the name setSettingsDefaults() puts into a fresh record, so the default text is
// not repeated here. A name typed by the author that equals the default counts as the default too.
bool isDefaultBookName(const ShortString &name)
{
    BookSettings defaults {};
    setSettingsDefaults(defaults);
    return name == defaults.bookName;
}

} // namespace

ManualImportCommand::ManualImportCommand(AppState &state, QWidget *window, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_window(window)
    , m_openFolder(state.session.bookDir)
{
}

ManualImportCommand::~ManualImportCommand()
{
    // The dialog is a child of the window, not of this object, so it would outlive the command.
    // When the window went first, the QPointer is already null and the delete does nothing.
    delete m_openDialog.data();
}

QFileDialog *ManualImportCommand::openDialog()
{
    if (!m_openDialog) {
        m_openDialog = new QFileDialog(m_window);
        m_openDialog->setObjectName(QStringLiteral("ManualOpenDialog"));
        m_openDialog->setWindowTitle(QStringLiteral("Импорт"));
        m_openDialog->setOption(QFileDialog::DontUseNativeDialog);
        m_openDialog->setFileMode(QFileDialog::ExistingFile);
        m_openDialog->setAcceptMode(QFileDialog::AcceptOpen);
        m_openDialog->setNameFilters({ QStringLiteral("Справка, книги и руководства (*.chm *.epub *.html *.htm *.CHM "
                                                      "*.EPUB *.HTML *.HTM)"),
                                       QStringLiteral("All files (*)") });
    }
    // Set on each call, not just at creation: the dialog is reused, and run() moves m_openFolder
    // to the folder of the last chosen file, even if that import then fails.
    m_openDialog->setDirectory(m_openFolder);
    return m_openDialog;
}

void ManualImportCommand::run(int tag)
{
    QFileDialog *files = openDialog();
    if (files->exec() != QDialog::Accepted || files->selectedFiles().isEmpty()) {
        return;
    }
    const QString file = files->selectedFiles().constFirst();
    m_openFolder = QFileInfo(file).absolutePath();
    importFile(file, tag);
}

QString ManualImportCommand::questionText()
{
    return QStringLiteral("В учебнике уже есть пункты. Добавить руководство под выбранный пункт или заменить им всё "
                          "дерево?");
}

ManualImportCommand::Placement ManualImportCommand::askPlacement()
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Импорт"), questionText(), QMessageBox::NoButton, m_window);
    box.setObjectName(QStringLiteral("ImportQuestion"));
    QPushButton *add = box.addButton(QStringLiteral("&Добавить"), QMessageBox::AcceptRole);
    add->setObjectName(QStringLiteral("AddButton"));
    QPushButton *replace = box.addButton(QStringLiteral("&Заменить"), QMessageBox::DestructiveRole);
    replace->setObjectName(QStringLiteral("ReplaceButton"));
    QPushButton *cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    box.setDefaultButton(add);
    // Escape and closing the box count as this button, so they end in Placement::Cancel like a
    // click on it.
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == add) {
        return Placement::UnderItem;
    }
    if (box.clickedButton() == replace) {
        return Placement::Replace;
    }
    return Placement::Cancel;
}

QString ManualImportCommand::doneText(int items, const QStringList &lines)
{
    QString text = QStringLiteral("Импортировано пунктов: %1").arg(items);
    if (!lines.isEmpty()) {
        text += QStringLiteral("\n\nЗамечания:");
        for (qsizetype i = 0; i < std::min<qsizetype>(lines.size(), ShownReportLines); ++i) {
            text += u'\n' + lines[i];
        }
        // With 15 lines the first 12 are shown and the rest become "ещё 3"; with exactly 12 there
        // is no such tail.
        if (lines.size() > ShownReportLines) {
            text += QStringLiteral("\n… и ещё %1").arg(lines.size() - ShownReportLines);
        }
    }
    return text;
}

bool ManualImportCommand::importFile(const QString &file, int tag)
{
    const std::optional<ManualFormat> format = manualFormatOf(file);
    if (!format) {
        showErrorBox(QStringLiteral("Импортируются файлы справки (.chm), книги EPUB (.epub) и страницы HTML (.html, "
                                    ".htm)."),
                     m_window);
        return false;
    }
    TreeItems &tree = m_state.book.tree;
    // Record 0 is the root, so a tree of one record has no items and is replaced without a
    // question.
    const bool bookHasItems = tree.size() > 1;
    const Placement placement = bookHasItems ? askPlacement() : Placement::Replace;
    if (placement == Placement::Cancel) {
        return false;
    }

    const QString bookDir = m_state.session.bookDir;
    const ImportLimits limits;
    int item = 0;
    int items = 0;
    QStringList lines;
    QString title;
    try {
        const WaitCursor busy;
        // Both folders end in a slash so that the prefix tests stop at folder borders: "/w/book/"
        // is no prefix of "/w/book2/".
        const QString manualFolder = QDir::cleanPath(QFileInfo(file).absolutePath()) + u'/';
        const QString book = QDir::cleanPath(QDir(bookDir).absolutePath()) + u'/';
        // A book that lies inside the manual's folder is not copied into itself.
        const QString skip = book.startsWith(manualFolder) && book != manualFolder ? book : QString();
        Manual manual = readManual(*format, file, QString(), limits, skip);
        // An HTML manual in the book's folder stays where it is; any other
        // comes in beside the book's files, in a folder of its own where one
        // of its files would replace one of them.
        QString subfolder = manualFolder.mid(book.size());
        // The folder name must survive the trip through CP1251 unchanged and hold neither '#' nor
        // '?', which begin the fragment and the query in a link. A manual in "/w/book/help/" for
        // the book "/w/book/" gives the subfolder "help/"; one in the book's own folder gives an
        // empty string.
        const bool holdable
            = fromCp1251(toCp1251(subfolder)) == subfolder && !subfolder.contains(u'#') && !subfolder.contains(u'?');
        const bool inPlace = *format == ManualFormat::Html && manualFolder.startsWith(book) && holdable;
        if (!inPlace) {
            subfolder = freeManualFolder(manual, bookDir, QFileInfo(file).completeBaseName());
        }
        ManualImport import(manual, bookDir, subfolder);
        import.run(limits);
        import.commit();
        title = import.title();
        items = import.itemCount();
        lines = import.report().lines();
        if (placement == Placement::Replace) {
            TreeItems replaced = import.tree();
            if (!tree.isEmpty()) {
                // The new root comes from the manual, but helpCopy stays the book's own, so it is
                // carried over before the old tree is overwritten.
                replaced[0].helpCopy = tree[0].helpCopy;
            }
            tree = replaced;
        } else {
            const QString caption = title.isEmpty() ? QFileInfo(file).completeBaseName() : title;
            item = addManualItem(tree, tag, manualAsItem(import.tree(), caption));
        }
    } catch (const ManualError &e) {
        // The wait cursor is gone by now: leaving the try block destroyed it before this handler
        // began.
        showErrorBox(e.message, m_window);
        return false;
    }
    // Only a replaced tree renames the book, and only while it still has its default name; a name
    // the author gave is kept.
    if (placement == Placement::Replace && !title.isEmpty() && isDefaultBookName(m_state.book.settings.bookName)) {
        QString missing;
        m_state.book.settings.bookName = manualCaption(title, missing);
        emit bookRenamed();
    }
    emit treeImported(item);
    showInformationBox(doneText(items, lines), m_window);
    return true;
}

} // namespace zorvo
