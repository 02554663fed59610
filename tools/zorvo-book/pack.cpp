#include "commands.h"

#include "tests/model/testpackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>

#include <vector>

namespace zorvo::booktool {

namespace {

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
    QByteArray *target;
    bool picture;
};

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
        if (DecodeStoredPicture(bytes.constData(), bytes.size()).isNull()) {
            diagnostics.fail(named.fieldPath, named.name + QStringLiteral(": not a readable BMP picture"));
        }
        return bytes;
    }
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
    return EncodeStoredPicture(image);
}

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
        into.resize(names.size());
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QJsonValue name = names.at(i);
            const QString path = elementPath(object.pathOf(key), i);
            if (name.isNull()) {
                continue;
            }
            if (!name.isString() || name.toString().isEmpty()) {
                m_diagnostics.fail(path,
                                   QStringLiteral("expected a file name or null, got %1").arg(JsonTypeName(name)));
            }
            m_files.push_back({ name.toString(), path, nullptr, pictures });
            m_targets.push_back({ &into, i });
        }
    }

    void readFiles()
    {
        for (std::size_t i = 0; i < m_files.size(); ++i) {
            const NamedFile &named = m_files[i];
            const QByteArray bytes = readNamedFile(m_folder, named, m_diagnostics);
            (*m_targets[i].first)[m_targets[i].second]
                = named.picture ? storedPicture(bytes, named, m_diagnostics) : bytes;
        }
    }

    // The package's lists are filled in place: the files read later go there.
    void package(JsonObject &object, Counts &counts, StoredPackage &package)
    {
        package = StoredPackage {};
        package.header = DefaultPackageHeader();
        PackPackageHeader(object, package.header);
        fileList(object, QStringLiteral("pictures"), package.pictures, true);
        fileList(object, QStringLiteral("rtfStrings"), package.rtfStrings, false);
        counts.testPictures = int(package.pictures.size());
        counts.rtfStrings = int(package.rtfStrings.size());

        QJsonArray tests;
        object.array(QStringLiteral("tests"), tests);
        for (qsizetype t = 0; t < tests.size(); ++t) {
            JsonObject testObject(m_diagnostics, tests.at(t), elementPath(object.pathOf(QStringLiteral("tests")), t));
            Tts_s test;
            static_cast<Tts_sFields &>(test) = DefaultTest();
            PackTest(testObject, test);
            QJsonArray questions;
            testObject.array(QStringLiteral("questions"), questions);
            for (qsizetype q = 0; q < questions.size(); ++q) {
                JsonObject questionObject(m_diagnostics, questions.at(q),
                                          elementPath(testObject.pathOf(QStringLiteral("questions")), q));
                oneq question;
                static_cast<oneqFields &>(question) = DefaultQuestion();
                PackQuestion(questionObject, question);
                QJsonArray components;
                questionObject.array(QStringLiteral("components"), components);
                QList<ComponentKind> kinds;
                for (qsizetype c = 0; c < components.size(); ++c) {
                    JsonObject componentObject(m_diagnostics, components.at(c),
                                               elementPath(questionObject.pathOf(QStringLiteral("components")), c));
                    const TComponentRec component = PackComponent(componentObject, kinds, counts);
                    question.Components.append(component);
                    kinds.append(ReadableKind(component));
                }
                questionObject.finish();
                test.Questions.append(question);
            }
            testObject.finish();
            package.tests.append(test);
        }
        object.finish();
        counts.tests = int(package.tests.size());
    }

private:
    QDir m_folder;
    Diagnostics m_diagnostics;
    std::vector<NamedFile> m_files;
    std::vector<std::pair<QList<QByteArray> *, qsizetype>> m_targets;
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

    Treearray pack(JsonObject &root, const QString &helpText)
    {
        Node rootNode;
        rootNode.record = DefaultRoot(helpText);
        rootNode.path = root.path();
        PackItemFields(root, rootNode.record, ItemRole::Root, m_counts, rootNode.extras);
        m_nodes.push_back(std::move(rootNode));
        QJsonArray items;
        root.array(QStringLiteral("items"), items);
        packChain(0, items, root.pathOf(QStringLiteral("items")));
        root.finish();
        return link();
    }

private:
    struct Node {
        TTreeItem record;
        ItemExtras extras;
        QString path;
        int container = -1; // node of the sub-list's container
        std::vector<int> members; // root and containers: the chain they lead
    };

    void packChain(int head, const QJsonArray &items, const QString &path)
    {
        for (qsizetype i = 0; i < items.size(); ++i) {
            JsonObject object(m_diagnostics, items.at(i), elementPath(path, i));
            Node node;
            node.record = DefaultItem();
            node.path = object.path();
            PackItemFields(object, node.record, ItemRole::Item, m_counts, node.extras);
            const int id = int(m_nodes.size());
            m_nodes.push_back(std::move(node));
            m_nodes[std::size_t(head)].members.push_back(id);

            QJsonArray subItems;
            const bool hasSubList = object.array(QStringLiteral("items"), subItems);
            const QJsonValue container = object.take(QStringLiteral("container"));
            if (hasSubList) {
                const int c = int(m_nodes.size());
                m_nodes.push_back(Node {});
                m_nodes[std::size_t(id)].container = c;
                packChain(c, subItems, object.pathOf(QStringLiteral("items")));
                Node &containerNode = m_nodes[std::size_t(c)];
                const TTreeItem *firstSubItem = containerNode.members.empty()
                    ? nullptr
                    : &m_nodes[std::size_t(containerNode.members.front())].record;
                containerNode.record = DefaultContainer(firstSubItem);
                containerNode.path = object.pathOf(QStringLiteral("container"));
                if (!container.isUndefined()) {
                    JsonObject containerObject(m_diagnostics, container, containerNode.path);
                    PackItemFields(containerObject, containerNode.record, ItemRole::Container, m_counts,
                                   containerNode.extras);
                    containerObject.finish();
                }
            } else if (!container.isUndefined()) {
                object.fail(QStringLiteral("container"), QStringLiteral("an item without \"items\" has no container"));
            }
            object.finish();
        }
    }

    Treearray link()
    {
        const int count = int(m_nodes.size());
        std::vector<int> place(static_cast<std::size_t>(count));
        std::vector<int> holder(std::size_t(count), -1);
        for (int id = 0; id < count; ++id) {
            const ItemExtras &extras = m_nodes[std::size_t(id)].extras;
            place[std::size_t(id)] = extras.index ? *extras.index : id;
            if (place[std::size_t(id)] >= count) {
                m_diagnostics.fail(extras.indexPath,
                                   QStringLiteral("index %1 out of range (%2)")
                                       .arg(place[std::size_t(id)])
                                       .arg(Counted(count, "record")));
            }
        }
        for (int id = 0; id < count; ++id) {
            const int at = place[std::size_t(id)];
            const int other = holder[std::size_t(at)];
            if (other >= 0) {
                const Node &a = m_nodes[std::size_t(id)];
                const Node &b = m_nodes[std::size_t(other)];
                const Node &named = a.extras.index ? a : b;
                const Node &clash = a.extras.index ? b : a;
                m_diagnostics.fail(named.extras.indexPath,
                                   QStringLiteral("index %1 is also the place of %2").arg(at).arg(clash.path));
            }
            holder[std::size_t(at)] = id;
        }
        // A record without its own index keeps its display position, so the
        // check above finds every clash.

        Treearray tree(count);
        std::vector<int> next(std::size_t(count), -1);
        for (const Node &node : m_nodes) {
            if (node.members.empty()) {
                continue;
            }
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
            TTreeItem record = node.record;
            LinkItem(record, nextPlace, firstPlace, node.extras);
            node.extras.raw.applyTo(&record);
            tree[place[std::size_t(id)]] = record;
        }
        return tree;
    }

    Diagnostics &m_diagnostics;
    const Counts &m_counts;
    std::vector<Node> m_nodes; // in display order
};

} // namespace

StoredBook PackBookSource(const QString &sourceDir, QStringList &warnings)
{
    SourceReader source(sourceDir, BookManifestName);
    Diagnostics &diagnostics = source.diagnostics();
    JsonObject top(diagnostics, source.manifest(), QString());
    StoredBook book;
    Counts counts;

    book.settings = DefaultSettings();
    const QJsonValue settings = top.take(QStringLiteral("settings"));
    if (!settings.isUndefined()) {
        JsonObject object(diagnostics, settings, QStringLiteral("settings"));
        PackSettings(object, book.settings);
    }

    QString helpText;
    if (top.string(QStringLiteral("helpText"), helpText)) {
        book.helpText = toCp1251(helpText);
        if (fromCp1251(book.helpText) != helpText) {
            diagnostics.warn(QStringLiteral("helpText"),
                             QStringLiteral("characters that Windows-1251 does not hold are stored as substitutes"));
        }
    }

    source.fileList(top, QStringLiteral("pictures"), book.pictures, true);
    counts.pictures = int(book.pictures.size());

    book.package.header = DefaultPackageHeader();
    const QJsonValue tests = top.take(QStringLiteral("tests"));
    if (!tests.isUndefined()) {
        JsonObject object(diagnostics, tests, QStringLiteral("tests"));
        source.package(object, counts, book.package);
    }

    const QJsonValue tree = top.take(QStringLiteral("tree"));
    if (!tree.isUndefined()) {
        JsonObject root(diagnostics, tree, QStringLiteral("tree"));
        book.tree = TreePacker(diagnostics, counts).pack(root, helpText);
    }

    std::fill(std::begin(book.look.pictures), std::end(book.look.pictures), DefaultPicture);
    const QJsonValue look = top.take(QStringLiteral("look"));
    if (!look.isUndefined()) {
        JsonObject object(diagnostics, look, QStringLiteral("look"));
        PackLook(object, book.look, counts);
    }
    top.finish();

    source.readFiles();
    warnings += diagnostics.warnings();
    return book;
}

StoredPackage PackTestsSource(const QString &sourceDir, QStringList &warnings)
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

void PackBook(const QString &sourceDir, const QString &output, QStringList &warnings)
{
    const StoredBook book = PackBookSource(sourceDir, warnings);
    QString error;
    if (!WriteFileAtomically(output, WriteStoredBook(book), &error)) {
        throw InputError { output + QStringLiteral(": ") + error };
    }
}

void PackTests(const QString &sourceDir, const QString &output, QStringList &warnings)
{
    const StoredPackage package = PackTestsSource(sourceDir, warnings);
    QString error;
    if (!WriteFileAtomically(output, WriteStoredPackage(package), &error)) {
        throw InputError { output + QStringLiteral(": ") + error };
    }
}

} // namespace zorvo::booktool
