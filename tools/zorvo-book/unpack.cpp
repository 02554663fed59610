/*
 * Turns a parsed book or test package into a folder: a JSON manifest plus one file for each
 * non-empty picture and each RTF string. Reading and password checks come first, then the whole
 * result is built in memory as an ordered list of names and bytes, and only then is the disk
 * touched. Failures travel as exceptions, while lesser losses are gathered as warnings. Sections
 * share one set of counts, which has to be filled before the look and the tree are unpacked. The
 * manifest must be the last entry in the list, because the writing step treats that entry
 * differently.
 */
#include "commands.h"
#include "jsonwriter.h"
#include "treeshape.h"

#include "records/writefailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

namespace zorvo::booktool {

namespace {

// Deeper trees would nest the manifest past what a JSON reader takes.
constexpr int MaxWrittenDepth = 200;

// Pads the index to the width of the highest index, so that names sort in index order. With 120
// entries the highest is 119, three digits, and index 3 becomes "003"; with 10 entries the highest
// is 9 and one digit is enough. The std::max keeps a count of zero from giving a width for "-1".
QString numberedName(const QString &folder, qsizetype index, qsizetype count, const char *suffix)
{
    const int width = int(QString::number(std::max<qsizetype>(count - 1, 0)).size());
    return folder + QStringLiteral("%1").arg(index, width, 10, QLatin1Char('0')) + QLatin1String(suffix);
}

// Appends the contents to `files` and returns the matching names for the manifest, one array
// element per entry, so an element's position is still the entry's index.
QJsonArray fileList(const QList<QByteArray> &entries, const QString &folder, const char *suffix, FolderFiles &files,
                    bool emptyAsNull)
{
    QJsonArray names;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // An empty entry becomes null and gets no file, yet still uses up its number: if entry 1
        // of 3 is empty, the array is 0, null, 2. Without emptyAsNull it would be written as a
        // file of zero bytes.
        if (emptyAsNull && entries[i].isEmpty()) {
            names.append(QJsonValue::Null);
            continue;
        }
        const QString name = numberedName(folder, i, entries.size(), suffix);
        files.append({ name, entries[i] });
        names.append(name);
    }
    return names;
}

// The readable objects of the tree, in display order, each with the raw
// bytes its fields do not give back.
class TreeUnpacker {
public:
    // The tree must have at least one record and must have passed analyzeTree, since the walk
    // indexes records by their links without checking them. The arguments are kept by reference
    // and have to outlive the unpacker.
    TreeUnpacker(const TreeItems &tree, const Counts &counts, Diagnostics &diagnostics)
        : m_tree(tree)
        , m_counts(counts)
        , m_diagnostics(diagnostics)
    {
    }

    QJsonObject unpack(const QString &helpText)
    {
        TreeItem packed;
        QJsonObject root = unpackItemFields(m_tree[0], defaultRoot(helpText), ItemRole::Root, m_counts, m_diagnostics,
                                            QStringLiteral("tree"), packed);
        attachRaw(root, 0, packed);
        // The root takes position 0. Positions are then handed out in walk order, with a hidden
        // sub-list of the root numbered before the root's visible items.
        m_position = 1;
        if (m_tree[0].first != -1) {
            m_diagnostics.warn(QStringLiteral("tree"),
                               QStringLiteral("the root has a sub-list, which the tree does not "
                                              "show; written as hiddenItems"));
            subList(root, 0, QStringLiteral("tree"), QStringLiteral("hiddenItems"), QStringLiteral("hiddenContainer"));
        }
        // chain needs somewhere to put the first member's packed form, but the root's own chain
        // has no container to derive from it, so the value is not used here.
        std::optional<TreeItem> first;
        const QJsonArray items = chain(m_tree[0].next, QStringLiteral("tree.items"), first);
        if (!items.isEmpty()) {
            root.insert(QStringLiteral("items"), items);
        }
        return root;
    }

private:
    // Compares the stored record with the one its readable fields pack to, and adds "raw" only
    // when some bytes differ. `packed` must come from the same record as `index`.
    void attachRaw(QJsonObject &object, int index, const TreeItem &packed)
    {
        const QJsonObject raw = rawDifference(treeItemLayout(), &m_tree[index], &packed);
        if (!raw.isEmpty()) {
            object.insert(QStringLiteral("raw"), raw);
        }
    }

    // `firstPacked` receives what the first member packs to, before its raw
    // bytes: the default of the container that leads the chain.
    QJsonArray chain(int start, const QString &path, std::optional<TreeItem> &firstPacked)
    {
        QJsonArray items;
        // Only -1 ends the loop, so a chain that ran back into itself would never finish; the
        // walkable check made before the walk rules that out.
        for (int i = start; i != -1; i = m_tree[i].next) {
            const QString itemPath = elementPath(path, items.size());
            // The position is taken before any sub-list is entered, which makes the numbering
            // parent first: an item at 1 with one sub-item gives container 2, sub-item 3, and the
            // next item 4.
            const int position = m_position++;
            TreeItem packed;
            QJsonObject item
                = unpackItemFields(m_tree[i], defaultItem(), ItemRole::Item, m_counts, m_diagnostics, itemPath, packed);
            if (!firstPacked) {
                firstPacked = packed;
            }
            // The record number is written only when it differs from the position in the walk. An
            // item met at position 4 but stored in record 7 gets "index": 7; a tree stored in walk
            // order carries no index at all.
            if (i != position) {
                item.insert(QStringLiteral("index"), i);
            }
            attachRaw(item, i, packed);

            // Recursion goes one level deeper for each nested sub-list, and is bounded by the
            // depth limit checked before the walk.
            if (m_tree[i].first != -1) {
                subList(item, i, itemPath, QStringLiteral("items"), QStringLiteral("container"));
            }
            items.append(item);
        }
        return items;
    }

    // The sub-list of record `parent`: its items and, when it differs from
    // what they give, its container.
    void subList(QJsonObject &parentObject, int parent, const QString &parentPath, const QString &itemsKey,
                 const QString &containerKey)
    {
        // Callers have already made sure that first is not -1. The container's next leads to the
        // sub-items; its own first is not followed, as analyzeTree counts a sub-list there as a
        // link problem.
        const int c = m_tree[parent].first;
        // The container's position is claimed before its items are walked, although its fields are
        // unpacked after them: its defaults depend on the first sub-item, and the numbering would
        // shift if this line moved down.
        const int containerPosition = m_position++;
        std::optional<TreeItem> firstSubItem;
        const QJsonArray subItems = chain(m_tree[c].next, childPath(parentPath, itemsKey), firstSubItem);
        // An empty sub-list has no first item, and the defaults are then made from a null pointer.
        const TreeItem defaults = defaultContainer(firstSubItem ? &*firstSubItem : nullptr);
        TreeItem containerPacked;
        QJsonObject container = unpackItemFields(m_tree[c], defaults, ItemRole::Container, m_counts, m_diagnostics,
                                                 childPath(parentPath, containerKey), containerPacked);
        if (c != containerPosition) {
            container.insert(QStringLiteral("index"), c);
        }
        attachRaw(container, c, containerPacked);
        if (!container.isEmpty()) {
            parentObject.insert(containerKey, container);
        }
        // Written even when the array is empty, so that an item with an empty sub-list can be told
        // from an item with none.
        parentObject.insert(itemsKey, subItems);
    }

    const TreeItems &m_tree;
    const Counts &m_counts;
    Diagnostics &m_diagnostics;
    // The position that the next record visited will get, shared by all levels of the recursion.
    int m_position = 0;
};

// Fills the three package counts and leaves counts.pictures to the caller. `folder` is put before
// file names and `path` before the places named in diagnostics; both are empty for a package that
// stands alone. With "tests/" as folder, the package's pictures stay apart from the book's own
// "pictures/".
QJsonObject unpackPackage(const StoredPackage &package, const QString &folder, const QString &path, Counts &counts,
                          Diagnostics &diagnostics, FolderFiles &files)
{
    QJsonObject out;
    unpackPackageHeader(package.header, out);
    // Set before the loop below, because the components are unpacked against these counts.
    counts.tests = int(package.tests.size());
    counts.testPictures = int(package.pictures.size());
    counts.rtfStrings = int(package.rtfStrings.size());
    if (!package.pictures.isEmpty()) {
        out.insert(QStringLiteral("pictures"),
                   fileList(package.pictures, folder + QStringLiteral("pictures/"), ".bmp", files, true));
    }
    if (!package.rtfStrings.isEmpty()) {
        out.insert(QStringLiteral("rtfStrings"),
                   fileList(package.rtfStrings, folder + QStringLiteral("rtf/"), ".rtf", files, false));
    }
    QJsonArray tests;
    for (qsizetype t = 0; t < package.tests.size(); ++t) {
        const Test &test = package.tests[t];
        const QString testPath = elementPath(childPath(path, QStringLiteral("tests")), t);
        QJsonObject testObject = unpackTest(test, diagnostics, testPath);
        QJsonArray questions;
        for (qsizetype q = 0; q < test.questions.size(); ++q) {
            const Question &question = test.questions[q];
            const QString questionPath = elementPath(childPath(testPath, QStringLiteral("questions")), q);
            QJsonObject questionObject = unpackQuestion(question);
            QJsonArray components;
            // Started afresh for each question. When component c is unpacked, the list holds the
            // kinds of components 0 to c-1 of the same question.
            QList<ComponentKind> kinds;
            for (qsizetype c = 0; c < question.components.size(); ++c) {
                const ComponentRecord &component = question.components[c];
                components.append(
                    unpackComponent(component, kinds, counts, diagnostics,
                                    elementPath(childPath(questionPath, QStringLiteral("components")), c)));
                // Appended after the call above, so a component does not find its own kind in the
                // list.
                kinds.append(readableKind(component));
            }
            if (!components.isEmpty()) {
                questionObject.insert(QStringLiteral("components"), components);
            }
            questions.append(questionObject);
        }
        if (!questions.isEmpty()) {
            testObject.insert(QStringLiteral("questions"), questions);
        }
        tests.append(testObject);
    }
    if (!tests.isEmpty()) {
        out.insert(QStringLiteral("tests"), tests);
    }
    return out;
}

// Writes the files in list order and throws at the first failure, leaving those already written in
// place. Names may contain subfolders, which are created as they are met.
void writeFiles(const QString &outputDir, const FolderFiles &files)
{
    const QDir root(outputDir);
    if (!root.mkpath(QStringLiteral("."))) {
        throw InputError { outputDir + QStringLiteral(": cannot create the folder") };
    }
    for (const auto &[name, bytes] : files) {
        const QString path = root.filePath(name);
        if (!QDir().mkpath(QFileInfo(path).path())) {
            throw InputError { QFileInfo(path).path() + QStringLiteral(": cannot create the folder") };
        }
        // Only the manifest, written last, is replaced atomically: syncing
        // every picture of a large book to disk would take far longer.
        QString error;
        // The manifest is recognised by its name being that of the last entry, so no other entry
        // may share that name.
        if (name == files.constLast().first) {
            if (!writeFileAtomically(path, bytes, &error)) {
                throw InputError { path + QStringLiteral(": ") + error };
            }
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            throw InputError { path + QStringLiteral(": ") + file.errorString() };
        }
        // QFile buffers its output, so a full disk may show up only at the flush. The flush does
        // not fill `error`, and in that case the reason is taken from the file itself.
        if (!writeAll(file, bytes.constData(), bytes.size(), &error) || !file.flush()) {
            throw InputError { path + QStringLiteral(": ") + (error.isEmpty() ? writeFailure(file) : error) };
        }
    }
}

// A new folder is written beside its place under a temporary name and takes
// its name only when it is whole, so a full disk leaves no half folder. An
// existing folder with files in it is written into, as before.
void writeFolder(const QString &outputDir, const FolderFiles &files)
{
    const QFileInfo target(outputDir);
    // A path that exists but is not a folder takes this branch too; a missing or empty folder goes
    // on to the temporary one.
    if (target.exists() && (!target.isDir() || !QDir(outputDir).isEmpty())) {
        writeFiles(outputDir, files);
        return;
    }
    const QString parent = target.absolutePath();
    if (!QDir().mkpath(parent)) {
        throw InputError { parent + QStringLiteral(": cannot create the folder") };
    }
    // The temporary folder sits in the target's parent, so the final rename stays within one
    // directory. For a target "book" its name is ".book-" followed by six generated characters.
    QTemporaryDir partial(QDir(parent).filePath(QStringLiteral(".") + target.fileName() + QStringLiteral("-XXXXXX")));
    if (!partial.isValid()) {
        throw InputError { parent + QStringLiteral(": ") + partial.errorString() };
    }
    writeFiles(partial.path(), files);
    // An empty target has to make way for the rename. rmdir removes only an empty folder, so files
    // that have appeared in it since the check are not deleted.
    if (target.exists()) {
        QDir().rmdir(outputDir);
    }
    if (!QDir().rename(partial.path(), target.absoluteFilePath())) {
        throw InputError { outputDir + QStringLiteral(": the folder written cannot take its name") };
    }
    // Auto-removal stays on until the rename has succeeded, so a throw at an earlier step deletes
    // the partial folder.
    partial.setAutoRemove(false);
}

// Turns a reading error into an InputError. The kind of file and its list of problems are left for
// the callers to judge.
StoredFile readFile(const QString &file)
{
    QString error;
    StoredFile stored = readStoredFile(file, &error);
    if (!error.isEmpty()) {
        throw InputError { file + QStringLiteral(": ") + error };
    }
    return stored;
}

} // namespace

// The folder written out holds every password in clear, so a file guarded
// by one is written out only for whoever knows it.
void requirePassword(const ShortString &password, const QString &file, const QString &what, const QString &prompt,
                     const PasswordPrompt &ask)
{
    // An empty password means that the file has none, and nothing is asked.
    if (password.isEmpty()) {
        return;
    }
    // A caller without a prompt function is treated like a prompt that got no answer.
    const std::optional<QString> entered = ask ? ask(prompt) : std::nullopt;
    if (!entered) {
        throw InputError { file
                           + QStringLiteral(": the %1 has a password and none was given (type it on a terminal, or "
                                            "pass it with --password-stdin)")
                                 .arg(what) };
    }
    // The entered text is converted to the stored form first, and the comparison is made between
    // two ShortStrings.
    if (!(ShortString::fromText(*entered) == password)) {
        throw InputError { file + QStringLiteral(": wrong %1 password").arg(what) };
    }
}

// Builds the folder's contents without touching the disk. Differences that pack would not restore
// become warnings; a tree that cannot be walked or is too deep is a failure.
FolderFiles unpackBookFiles(const StoredBook &book, const QString &source, QStringList &warnings)
{
    Diagnostics diagnostics(source);
    const QString kept = QStringLiteral("; pack does not give these bytes back");
    if (book.lookSize != qint32(sizeof(LookAssignments))) {
        diagnostics.warn(QString(), QStringLiteral("the look block has %1 bytes, pack writes 212").arg(book.lookSize));
    }
    if (!book.hasPackage) {
        diagnostics.warn(QString(), QStringLiteral("the book has no test block; pack writes an empty package"));
    }
    if (!book.magicFillerZero) {
        diagnostics.warn(QString(), QStringLiteral("the header's filler bytes are not zero") + kept);
    }

    // Has to come before TreeUnpacker, which relies on sound links and limited depth. A depth of
    // exactly 200 is accepted and 201 is refused.
    const TreeShape shape = analyzeTree(book.tree);
    if (!shape.walkable()) {
        diagnostics.fail(QString(), shape.linkProblems.first() + QStringLiteral(" (see check)"));
    }
    if (shape.maxDepth > MaxWrittenDepth) {
        diagnostics.fail(QString(),
                         QStringLiteral("the tree is nested %1 levels deep, more than the %2 a manifest holds")
                             .arg(shape.maxDepth)
                             .arg(MaxWrittenDepth));
    }

    FolderFiles files;
    Counts counts;
    counts.pictures = int(book.pictures.size());
    QJsonObject top;
    // Unpacked ahead of the look and the tree, although inserted last, because this call fills the
    // test counts that both of them are given.
    const QJsonObject tests
        = unpackPackage(book.package, QStringLiteral("tests/"), QStringLiteral("tests"), counts, diagnostics, files);

    const QJsonObject settings = unpackSettings(book.settings);
    if (!settings.isEmpty()) {
        top.insert(QStringLiteral("settings"), settings);
    }
    const QString helpText = fromCp1251(book.helpText);
    // Encodes the decoded text again and compares it with the stored bytes. A mismatch only warns,
    // and the decoded text is still written.
    if (toCp1251(helpText) != book.helpText) {
        diagnostics.warn(QStringLiteral("helpText"), QStringLiteral("bytes that are not Windows-1251 text") + kept);
    }
    if (!helpText.isEmpty()) {
        top.insert(QStringLiteral("helpText"), helpText);
    }
    if (!book.pictures.isEmpty()) {
        top.insert(QStringLiteral("pictures"),
                   fileList(book.pictures, QStringLiteral("pictures/"), ".bmp", files, true));
    }
    const QJsonObject look = unpackLook(book.look, counts, diagnostics, QStringLiteral("look"));
    if (!look.isEmpty()) {
        top.insert(QStringLiteral("look"), look);
    }
    // The unpacker reads record 0 unconditionally, so an empty tree must not reach it. The help
    // text is passed along because the root's defaults are made from it.
    if (!book.tree.isEmpty()) {
        top.insert(QStringLiteral("tree"), TreeUnpacker(book.tree, counts, diagnostics).unpack(helpText));
    }
    if (!tests.isEmpty()) {
        top.insert(QStringLiteral("tests"), tests);
    }
    // Must stay the last append: writeFiles replaces the last entry atomically, after all the
    // files it names are written.
    files.append({ BookManifestName, writeManifestJson(top) });
    // Reached only on success; if something throws earlier, the caller's list gets none of these
    // warnings.
    warnings += diagnostics.warnings();
    return files;
}

// The package sits at the top of the folder here, so names and paths have no prefix, and
// counts.pictures keeps its initial value as there is no book.
FolderFiles unpackTestsFiles(const StoredPackage &package, const QString &source, QStringList &warnings)
{
    Diagnostics diagnostics(source);
    FolderFiles files;
    Counts counts;
    const QJsonObject top = unpackPackage(package, QString(), QString(), counts, diagnostics, files);
    files.append({ TestsManifestName, writeManifestJson(top) });
    warnings += diagnostics.warnings();
    return files;
}

void unpackBook(const QString &file, const QString &outputDir, const PasswordPrompt &prompt, QStringList &warnings)
{
    const StoredFile stored = readFile(file);
    // Tested before the general check so that a package gets a message pointing to the right
    // command.
    if (stored.kind == StoredKind::Package) {
        throw InputError { file + QStringLiteral(": a test package, not a book file (see unpack-tests)") };
    }
    if (stored.kind != StoredKind::Book || !stored.problems.isEmpty()) {
        // Reports the first recorded problem, or the fallback text when the list is empty.
        throw InputError { file + QStringLiteral(": ") + stored.problems.value(0, QStringLiteral("not a book file")) };
    }
    // The folder holds the tests' passwords and right answers: the book's
    // password guards it, or the tests' own when only they have one.
    if (!stored.book.settings.bookPassword.isEmpty()) {
        requirePassword(stored.book.settings.bookPassword, file, QStringLiteral("book"),
                        QStringLiteral("Book password: "), prompt);
    } else {
        requirePassword(stored.book.package.header.packagePassword, file, QStringLiteral("book's test package"),
                        QStringLiteral("Test package password: "), prompt);
    }
    // The argument is evaluated first, so a book that fails to unpack leaves the output folder
    // untouched. Warnings are already handed over if the writing itself then fails.
    writeFolder(outputDir, unpackBookFiles(stored.book, file, warnings));
}

void unpackTests(const QString &file, const QString &outputDir, const PasswordPrompt &prompt, QStringList &warnings)
{
    const StoredFile stored = readFile(file);
    if (stored.kind == StoredKind::Book) {
        throw InputError { file + QStringLiteral(": a book file, not a test package (see unpack)") };
    }
    if (stored.kind != StoredKind::Package) {
        throw InputError { file + QStringLiteral(": ")
                           + stored.problems.value(0, QStringLiteral("not a test package")) };
    }
    // Asked before any unpacking, so a missing or wrong password ends the command with nothing
    // written.
    requirePassword(stored.package.header.packagePassword, file, QStringLiteral("package"),
                    QStringLiteral("Package password: "), prompt);
    writeFolder(outputDir, unpackTestsFiles(stored.package, file, warnings));
}

} // namespace zorvo::booktool
