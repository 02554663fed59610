/*
 * Packs a source folder, a JSON manifest with the files it names, into a stored book or a stored
 * test package. SourceReader first takes the header and the lists of file names, which fixes the
 * counts that the later steps are given; then come the tests, the tree and the files, for a book
 * on separate threads. TreePacker flattens the nested items into an array of records linked by
 * place. Faults travel as exceptions, while warnings gather in Diagnostics objects and reach the
 * caller's list at the end. The functions that write a file check the output path before any
 * packing starts.
 */
#include "commands.h"
#include "cp1251.h"

#include "quiz/testpackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>

#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace zorvo::booktool {

namespace {

// Throws InputError for a manifest that is missing, cannot be opened, is not valid JSON or holds
// something other than an object. There is no field path to name at this stage, so the messages
// carry the file's path alone.
QJsonObject readManifest(const QString &path)
{
    QFile file(path);
    if (!file.exists()) {
        throw InputError { path + QStringLiteral(": no such file") };
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw InputError { path + QStringLiteral(": ") + file.errorString() };
    }
    const QByteArray bytes = file.readAll();
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        const QByteArray before = bytes.left(error.offset);
        const qsizetype line = before.count('\n') + 1;
        // The parser gives a byte offset, but a reader counts characters, so the start of the
        // faulty line is decoded first. With the bytes {, newline, "Ж" before the fault, the line
        // is 2 and the column 4: the three characters after the newline take four bytes. On the
        // first line lastIndexOf gives -1, and mid(0) takes all of it.
        const qsizetype column = QString::fromUtf8(before.mid(before.lastIndexOf('\n') + 1)).size() + 1;
        throw InputError {
            QStringLiteral("%1: line %2, column %3: %4").arg(path).arg(line).arg(column).arg(error.errorString())
        };
    }
    if (!document.isObject()) {
        throw InputError { path + QStringLiteral(": expected an object at the top") };
    }
    return document.object();
}

// A file the manifest names, read once everything else has been checked.
struct NamedFile {
    QString name; // as the manifest gives it, relative to the manifest's folder
    QString fieldPath; // for messages
    // Points into the package or book being built, so that list must stay where it is and keep its
    // size until readFiles is done.
    QList<QByteArray> *list; // where its bytes go
    qsizetype index;
    bool picture;
};

// The file's whole contents. A missing file gets its own message ahead of the system's error text,
// and both are reported at the manifest field that names the file. The code counts on fail to
// leave the function.
QByteArray readNamedFile(const QDir &folder, const NamedFile &named, const Diagnostics &diagnostics)
{
    QFile file(folder.filePath(named.name));
    if (!file.exists()) {
        diagnostics.fail(named.fieldPath, named.name + QStringLiteral(": no such file"));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        diagnostics.fail(named.fieldPath, named.name + QStringLiteral(": ") + file.errorString());
    }
    return file.readAll();
}

// The bytes a picture file is stored as: a BMP as it is, when it decodes,
// other pictures converted to BMP.
QByteArray storedPicture(const QByteArray &bytes, const NamedFile &named, const Diagnostics &diagnostics)
{
    if (bytes.startsWith("BM")) {
        switch (checkStoredPicture(bytes)) {
        case StoredPictureState::Readable:
            break;
        case StoredPictureState::TooLarge:
            diagnostics.fail(named.fieldPath,
                             named.name
                                 + QStringLiteral(": more than %1 pixels, which the program shows empty")
                                       .arg(PictureLimits::MaxPixels));
            break;
        case StoredPictureState::Empty:
        case StoredPictureState::Undecodable:
            diagnostics.fail(named.fieldPath, named.name + QStringLiteral(": not a readable BMP picture"));
            break;
        }
        return bytes;
    }
    // The leading bytes choose the decoder, not the file's extension: a JPEG saved as photo.png is
    // read as JPEG. Anything without one of the three signatures is refused before a decoder sees
    // it.
    const char *format = bytes.startsWith("\x89PNG\r\n\x1a\n") ? "PNG"
        : bytes.startsWith("\xFF\xD8\xFF")                     ? "JPEG"
                                                               : nullptr;
    if (!format) {
        diagnostics.fail(named.fieldPath, named.name + QStringLiteral(": not a PNG, BMP or JPEG picture"));
    }
    QImage image;
    if (!image.loadFromData(bytes, format)) {
        diagnostics.fail(named.fieldPath,
                         named.name + QStringLiteral(": not a readable %1 picture").arg(QLatin1String(format)));
    }
    return encodeStoredPicture(image);
}

// Reads one manifest and the files it names. fileList only queues the names and sizes the target
// lists; the bytes arrive when readFiles runs. The lists must be taken before the tests, because
// packageTests is given the counts that packageLists fills in.
class SourceReader {
public:
    SourceReader(const QString &sourceDir, const QString &manifestName)
        : m_folder(sourceDir)
        , m_diagnostics(QDir(sourceDir).filePath(manifestName))
    {
    }

    Diagnostics &diagnostics() { return m_diagnostics; }
    QJsonObject manifest() const { return readManifest(m_diagnostics.source()); }

    // The list of file names at `key`: strings, or null for an entry that
    // stores no bytes.
    void fileList(JsonObject &object, const QString &key, QList<QByteArray> &into, bool pictures)
    {
        QJsonArray names;
        if (!object.array(key, names)) {
            return;
        }
        // The list gets its full length at once, so entry numbers match the manifest even with
        // gaps. For ["a.png", null, "b.png"] it has three entries, files 0 and 2 are queued, and
        // entry 1 stays an empty byte array.
        into.resize(names.size());
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QJsonValue name = names.at(i);
            const QString path = elementPath(object.pathOf(key), i);
            if (name.isNull()) {
                continue;
            }
            if (!name.isString()) {
                m_diagnostics.fail(path,
                                   QStringLiteral("expected a file name or null, got %1").arg(jsonTypeName(name)));
            }
            if (name.toString().isEmpty()) {
                m_diagnostics.fail(path, QStringLiteral("an empty file name"));
            }
            m_files.push_back({ name.toString(), path, &into, i, pictures });
        }
    }

    // Reads in the order the names were queued, so the first bad file in that order is the one
    // reported. For a book this runs on its own thread, and in that time nothing else may resize
    // or replace the lists it writes to.
    void readFiles()
    {
        for (const NamedFile &named : m_files) {
            const QByteArray bytes = readNamedFile(m_folder, named, m_diagnostics);
            (*named.list)[named.index] = named.picture ? storedPicture(bytes, named, m_diagnostics) : bytes;
        }
    }

    // The package's header and the lists of its files, which are filled in
    // place when the files are read.
    void packageLists(JsonObject &object, Counts &counts, StoredPackage &package)
    {
        package = StoredPackage {};
        package.header = defaultPackageHeader();
        packPackageHeader(object, package.header);
        fileList(object, QStringLiteral("pictures"), package.pictures, true);
        fileList(object, QStringLiteral("rtfStrings"), package.rtfStrings, false);
        // Known from the lists alone, before any file is read, which is what lets the tests be
        // packed while the files are still loading.
        counts.testPictures = int(package.pictures.size());
        counts.rtfStrings = int(package.rtfStrings.size());
        // Only the number is wanted here; packageTests reads the same key again for the contents.
        // A value that is not an array counts as 0, since toArray then gives an empty array.
        counts.tests = int(object.take(u"tests").toArray().size());
    }

    // The tests of the package, after its lists; messages go to `diagnostics`.
    static void packageTests(JsonObject &object, const Counts &counts, StoredPackage &package, Diagnostics &diagnostics)
    {
        QJsonArray tests;
        object.array(u"tests", tests);
        for (qsizetype t = 0; t < tests.size(); ++t) {
            JsonObject testObject(diagnostics, tests.at(t), elementPath(object.pathOf(u"tests"), t));
            Test test;
            // Only the record part of the test takes the defaults, and packTest then works on top
            // of them. Questions are handled the same way below.
            static_cast<TestRecord &>(test) = defaultTest();
            packTest(testObject, test);
            QJsonArray questions;
            testObject.array(u"questions", questions);
            for (qsizetype q = 0; q < questions.size(); ++q) {
                JsonObject questionObject(diagnostics, questions.at(q),
                                          elementPath(testObject.pathOf(u"questions"), q));
                Question question;
                static_cast<QuestionRecord &>(question) = defaultQuestion();
                packQuestion(questionObject, question);
                QJsonArray components;
                questionObject.array(u"components", components);
                QList<ComponentKind> kinds;
                question.components.reserve(components.size());
                for (qsizetype c = 0; c < components.size(); ++c) {
                    JsonObject componentObject(diagnostics, components.at(c),
                                               elementPath(questionObject.pathOf(u"components"), c));
                    // When a component is packed, kinds holds the kinds of the components before
                    // it in the same question, not its own. The kind is therefore appended
                    // afterwards, and the list starts empty for each question.
                    const ComponentRecord component = packComponent(componentObject, kinds, counts);
                    question.components.append(component);
                    kinds.append(readableKind(component));
                }
                questionObject.finish();
                test.questions.append(question);
            }
            testObject.finish();
            package.tests.append(test);
        }
        object.finish();
    }

    // The steps for a manifest that is itself a package, in their required order. The files are
    // only queued when this returns; the caller still has to run readFiles.
    void package(JsonObject &object, Counts &counts, StoredPackage &package)
    {
        packageLists(object, counts, package);
        packageTests(object, counts, package, m_diagnostics);
    }

private:
    QDir m_folder;
    Diagnostics m_diagnostics;
    std::vector<NamedFile> m_files;
};

// Builds the tree records from the nested items: display order gives the
// records their places unless an item names its own "index", and the links
// and states follow from the nesting.
class TreePacker {
public:
    TreePacker(Diagnostics &diagnostics, const Counts &counts)
        : m_diagnostics(diagnostics)
        , m_counts(counts)
    {
    }

    // Meant for one call per packer: the root has to become node 0, which the chain calls below
    // and absorb rely on, and link may move the records out of the packer.
    TreeItems pack(JsonObject &root, const QString &helpText)
    {
        const int id = addNode(root.path(), defaultRoot(helpText));
        packItemFields(root, m_records[id], ItemRole::Root, m_counts, m_nodes[std::size_t(id)].extras);
        // The root's own sub-list, which the program neither makes nor shows,
        // comes before the top level as any sub-list comes before its next.
        QJsonArray hidden;
        const QJsonValue hiddenContainer = root.take(u"hiddenContainer");
        if (root.array(u"hiddenItems", hidden)) {
            subList(root, 0, hidden, QStringLiteral("hiddenItems"), hiddenContainer, QStringLiteral("hiddenContainer"));
        } else if (!hiddenContainer.isUndefined()) {
            root.fail(u"hiddenContainer", QStringLiteral("a root without \"hiddenItems\" has no such container"));
        }
        QJsonArray items;
        root.array(u"items", items);
        packTopLevel(items, root.pathOf(u"items"));
        root.finish();
        return link();
    }

private:
    // What the tree needs of each record beyond its fields; the records
    // themselves are in m_records, in the same display order.
    struct Node {
        ItemExtras extras;
        QString path;
        int container = -1; // node of the sub-list's container
        std::vector<int> members; // root and containers: the chain they lead
    };

    // The top-level items of a large book are packed side by side, in
    // groups of neighbours, and joined in display order; the first fault
    // in display order is the one reported, as if they were packed in turn.
    void packTopLevel(const QJsonArray &items, const QString &path)
    {
        constexpr qsizetype MinItemsPerGroup = 4;
        // At least four items go to a group, and there are no more groups than hardware threads; a
        // reported thread count of 0 is taken as 1. Ten items on eight threads make two groups, 0
        // to 4 and 5 to 9, while seven items give one group and are packed right here.
        const qsizetype groups
            = std::min<qsizetype>(std::max(1u, std::thread::hardware_concurrency()), items.size() / MinItemsPerGroup);
        if (groups < 2) {
            packChain(0, items, path, 0, items.size());
            return;
        }
        // The order of the members matters. They are destroyed from the last to the first, so when
        // a fault unwinds, done waits for its thread before the packer and the diagnostics that
        // thread uses go away.
        struct Group {
            Diagnostics diagnostics;
            std::unique_ptr<TreePacker> packer;
            std::future<void> done;
        };
        std::vector<Group> parts;
        // Without the reserve a growing vector would move the groups, while running threads hold
        // references to them and each packer refers to its group's diagnostics.
        parts.reserve(std::size_t(groups));
        for (qsizetype g = 0; g < groups; ++g) {
            const qsizetype begin = items.size() * g / groups;
            const qsizetype end = items.size() * (g + 1) / groups;
            Group &part = parts.emplace_back(Group { Diagnostics(m_diagnostics.source()), nullptr, {} });
            part.packer = std::make_unique<TreePacker>(part.diagnostics, m_counts);
            part.done = std::async(std::launch::async, [&part, &items, &path, begin, end] {
                part.packer->packChain(-1, items, path, begin, end);
            });
        }
        // Waiting in group order makes the earliest group's fault the one thrown, even if a later
        // group failed sooner. Nothing is joined until all the groups have succeeded.
        for (Group &part : parts) {
            part.done.get();
        }
        for (Group &part : parts) {
            absorb(*part.packer);
            m_diagnostics.addWarnings(part.diagnostics.warnings());
        }
    }

    // Takes over the nodes of a fragment, after the nodes already here.
    void absorb(TreePacker &fragment)
    {
        // A fragment numbers its nodes from 0, so every node number in it moves up by the count
        // already here. With only the root present the first fragment's node 0 becomes 1; if that
        // fragment has three nodes, the second one starts at 4.
        const int offset = int(m_nodes.size());
        for (Node &node : fragment.m_nodes) {
            if (node.container >= 0) {
                node.container += offset;
            }
            for (int &m : node.members) {
                m += offset;
            }
            m_nodes.push_back(std::move(node));
        }
        for (const int m : fragment.m_top) {
            m_nodes.front().members.push_back(m + offset);
        }
        m_records.append(fragment.m_records);
    }

    // Keeps m_records and m_nodes in step: the returned number indexes both and is also the
    // display position. Either container may reallocate here, so callers keep the number, not a
    // reference, across calls.
    int addNode(const QString &path, const TreeItem &defaults)
    {
        m_records.append(defaults);
        m_nodes.emplace_back();
        m_nodes.back().path = path;
        return int(m_nodes.size() - 1);
    }

    // The chain that `head` leads; -1 is a fragment's share of the top level.
    std::vector<int> &membersOf(int head) { return head < 0 ? m_top : m_nodes[std::size_t(head)].members; }

    // Packs items begin to end of a chain, each followed at once by its sub-list, so numbers
    // follow the display order. Under the root, item A with one sub-item and then item B give A 1,
    // A's container 2, the sub-item 3 and B 4; the root leads 1 and 4, the container leads 3. The
    // paths use the position in the whole array, so messages from a group name the right item.
    void packChain(int head, const QJsonArray &items, const QString &path, qsizetype begin, qsizetype end)
    {
        for (qsizetype i = begin; i < end; ++i) {
            JsonObject object(m_diagnostics, items.at(i), elementPath(path, i));
            const int id = addNode(object.path(), defaultItem());
            packItemFields(object, m_records[id], ItemRole::Item, m_counts, m_nodes[std::size_t(id)].extras);
            membersOf(head).push_back(id);

            QJsonArray subItems;
            const QJsonValue container = object.take(u"container");
            if (object.array(u"items", subItems)) {
                subList(object, id, subItems, QStringLiteral("items"), container, QStringLiteral("container"));
            } else if (!container.isUndefined()) {
                object.fail(u"container", QStringLiteral("an item without \"items\" has no container"));
            }
            object.finish();
        }
    }

    // The sub-list of node `parent`: its container, then its items.
    void subList(const JsonObject &parentObject, int parent, const QJsonArray &items, const QString &itemsKey,
                 const QJsonValue &container, const QString &containerKey)
    {
        // The container takes its number before its items, but gets an empty record for now: its
        // defaults are made from the first item's record, which exists only after packChain.
        // Fields the manifest gives for the container are applied last, over those defaults.
        const int c = addNode(parentObject.pathOf(containerKey), TreeItem {});
        m_nodes[std::size_t(parent)].container = c;
        packChain(c, items, parentObject.pathOf(itemsKey), 0, items.size());
        const std::vector<int> &members = m_nodes[std::size_t(c)].members;
        m_records[c] = defaultContainer(members.empty() ? nullptr : &m_records[members.front()]);
        if (!container.isUndefined()) {
            JsonObject containerObject(m_diagnostics, container, m_nodes[std::size_t(c)].path);
            packItemFields(containerObject, m_records[c], ItemRole::Container, m_counts,
                           m_nodes[std::size_t(c)].extras);
            containerObject.finish();
        }
    }

    TreeItems link()
    {
        const int count = int(m_nodes.size());
        std::vector<int> place(static_cast<std::size_t>(count));
        std::vector<int> holder(std::size_t(count), -1);
        bool displayOrder = true;
        for (int id = 0; id < count; ++id) {
            const ItemExtras &extras = m_nodes[std::size_t(id)].extras;
            // From here on a record has two numbers: its id, the display position, and its place,
            // the position in the finished tree. Links are written as places. The range is checked
            // in this loop because the next one uses places to index holder.
            place[std::size_t(id)] = extras.index ? *extras.index : id;
            displayOrder = displayOrder && place[std::size_t(id)] == id;
            if (place[std::size_t(id)] >= count) {
                m_diagnostics.fail(extras.indexPath,
                                   QStringLiteral("index %1 out of range (%2)")
                                       .arg(place[std::size_t(id)])
                                       .arg(counted(count, "record")));
            }
        }
        for (int id = 0; id < count; ++id) {
            const int at = place[std::size_t(id)];
            const int other = holder[std::size_t(at)];
            if (other >= 0) {
                const Node &a = m_nodes[std::size_t(id)];
                const Node &b = m_nodes[std::size_t(other)];
                // The message has to point at a record that names its own index, since the other
                // may have none to show. If A, record 1, asks for place 2 and B, record 2, names
                // nothing, the clash shows up at B but is reported at A's index.
                const Node &named = a.extras.index ? a : b;
                const Node &clash = a.extras.index ? b : a;
                m_diagnostics.fail(named.extras.indexPath,
                                   QStringLiteral("index %1 is also the place of %2").arg(at).arg(clash.path));
            }
            holder[std::size_t(at)] = id;
        }
        // A record without its own index keeps its display position, so the
        // check above finds every clash.

        std::vector<int> next(std::size_t(count), -1);
        // Turns each chain into links between neighbours; the last member keeps -1. Say the root
        // leads records 1 and 2, which ask for places 2 and 1: record 1 then gets next 1, record 2
        // keeps -1, and the root leads to place 2.
        for (const Node &node : m_nodes) {
            // The head (root or container) leads to the first member.
            for (std::size_t k = 0; k + 1 < node.members.size(); ++k) {
                next[std::size_t(node.members[k])] = place[std::size_t(node.members[k + 1])];
            }
        }
        for (int id = 0; id < count; ++id) {
            const Node &node = m_nodes[std::size_t(id)];
            const int nextPlace
                = node.members.empty() ? next[std::size_t(id)] : place[std::size_t(node.members.front())];
            const int firstPlace = node.container >= 0 ? place[std::size_t(node.container)] : -1;
            TreeItem &record = m_records[id];
            linkItem(record, nextPlace, firstPlace, node.extras);
            // Comes after linkItem so that what raw writes stands over the computed links.
            node.extras.raw.applyTo(&record);
        }
        if (displayOrder) {
            // With no record moved, the array is already the tree, and a large book is spared the
            // copy below.
            return std::move(m_records);
        }
        TreeItems tree(count);
        for (int id = 0; id < count; ++id) {
            tree[place[std::size_t(id)]] = m_records[id];
        }
        return tree;
    }

    Diagnostics &m_diagnostics;
    const Counts &m_counts;
    std::vector<Node> m_nodes; // in display order
    TreeItems m_records;
    std::vector<int> m_top; // a fragment's share of the top level
};

} // namespace

namespace {

// `manifest` receives the parsed manifest, for the caller to free when it suits.
StoredBook packBookSource(const QString &sourceDir, QStringList &warnings, QJsonObject &manifest)
{
    // Works in two stages. The settings, help text and file lists are taken first, in turn,
    // because they fix the counts; the tests, tree and files follow side by side. book, counts and
    // source are declared ahead of the futures, so they outlive the threads even when a fault
    // unwinds.
    SourceReader source(sourceDir, BookManifestName);
    Diagnostics &diagnostics = source.diagnostics();
    manifest = source.manifest();
    JsonObject top(diagnostics, manifest, QString());
    StoredBook book;
    Counts counts;

    book.settings = defaultSettings();
    const QJsonValue settings = top.take(u"settings");
    if (!settings.isUndefined()) {
        JsonObject object(diagnostics, settings, QStringLiteral("settings"));
        packSettings(object, book.settings);
    }

    QString helpText;
    if (top.string(u"helpText", helpText)) {
        if (!encodeCp1251(helpText, book.helpText)) {
            diagnostics.warn(QStringLiteral("helpText"),
                             QStringLiteral("characters that Windows-1251 does not hold are stored as substitutes"));
        }
    }

    source.fileList(top, QStringLiteral("pictures"), book.pictures, true);
    // The tree and the look are packed against this count, so it has to be set before either
    // starts.
    counts.pictures = int(book.pictures.size());

    book.package.header = defaultPackageHeader();
    std::optional<JsonObject> tests;
    if (const QJsonValue value = top.take(u"tests"); !value.isUndefined()) {
        tests.emplace(diagnostics, value, QStringLiteral("tests"));
        source.packageLists(*tests, counts, book.package);
    }

    // The tests, the files and the tree are independent once the lists are
    // known, so they are read side by side; faults are still reported in
    // the order of the manifest: tests, tree, look, files.
    Diagnostics testsDiagnostics(diagnostics.source());
    // This thread writes book.package.tests and has its own Diagnostics, so its messages do not
    // mix with those of the other two. The counts are shared with the tree and must not change
    // from here on.
    auto testsDone = std::async(std::launch::async, [&] {
        if (tests) {
            SourceReader::packageTests(*tests, counts, book.package, testsDiagnostics);
        }
    });
    auto filesDone = std::async(std::launch::async, [&] { source.readFiles(); });

    Diagnostics treeDiagnostics(diagnostics.source());
    // A fault in the tree or look is held back, not thrown at once, because a fault in the tests
    // comes earlier in the manifest and has to win.
    std::exception_ptr treeFault;
    try {
        const QJsonValue tree = top.take(u"tree");
        if (!tree.isUndefined()) {
            JsonObject root(treeDiagnostics, tree, QStringLiteral("tree"));
            book.tree = TreePacker(treeDiagnostics, counts).pack(root, helpText);
        }
        std::fill(std::begin(book.look.pictures), std::end(book.look.pictures), DefaultPicture);
        const QJsonValue look = top.take(u"look");
        if (!look.isUndefined()) {
            JsonObject object(treeDiagnostics, look, QStringLiteral("look"));
            packLook(object, book.look, counts);
        }
        top.finish();
    } catch (...) {
        treeFault = std::current_exception();
    }
    testsDone.get();
    if (treeFault) {
        std::rethrow_exception(treeFault);
    }
    // Reached only when tests and tree are sound. If either has thrown, the future's destructor
    // still waits for the reading to end, and a file fault is dropped in favour of the earlier
    // one.
    filesDone.get();

    warnings += diagnostics.warnings();
    warnings += testsDiagnostics.warnings();
    warnings += treeDiagnostics.warnings();
    return book;
}

} // namespace

StoredBook packBookSource(const QString &sourceDir, QStringList &warnings)
{
    QJsonObject manifest;
    return packBookSource(sourceDir, warnings, manifest);
}

// Packs in turn on one thread. The files are read last, so a mistake in the tests is reported
// without loading a picture.
StoredPackage packTestsSource(const QString &sourceDir, QStringList &warnings)
{
    SourceReader source(sourceDir, TestsManifestName);
    JsonObject top(source.diagnostics(), source.manifest(), QString());
    Counts counts;
    StoredPackage package;
    source.package(top, counts, package);
    source.readFiles();
    warnings += source.diagnostics().warnings();
    return package;
}

// Throws InputError when the output is refused or cannot be saved. The warnings are added before
// the save, so the caller has them even if writing then fails.
void packBook(const QString &sourceDir, const QString &output, QStringList &warnings)
{
    QString refused;
    if (!writableTarget(output, { QDir(sourceDir).filePath(BookManifestName) }, &refused)) {
        throw InputError { output + QStringLiteral(": ") + refused };
    }
    QJsonObject manifest;
    const StoredBook book = packBookSource(sourceDir, warnings, manifest);
    // Freeing the parsed manifest of a large book takes a while; it is done
    // beside the write.
    auto freed = std::async(std::launch::async, [m = std::move(manifest)]() mutable { m = QJsonObject(); });
    QString error;
    if (!saveStoredBook(book, output, &error)) {
        throw InputError { output + QStringLiteral(": ") + error };
    }
}

void packTests(const QString &sourceDir, const QString &output, QStringList &warnings)
{
    QString refused;
    if (!writableTarget(output, { QDir(sourceDir).filePath(TestsManifestName) }, &refused)) {
        throw InputError { output + QStringLiteral(": ") + refused };
    }
    const StoredPackage package = packTestsSource(sourceDir, warnings);
    QString error;
    // The package is laid out whole in memory before the output file is touched.
    if (!writeFileAtomically(output, writeStoredPackage(package), &error)) {
        throw InputError { output + QStringLiteral(": ") + error };
    }
}

} // namespace zorvo::booktool
