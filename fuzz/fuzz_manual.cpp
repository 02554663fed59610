// Fuzzes the readers of manuals on the contents that come from the manual
// itself: the index page of an HTML manual, and the navigation document and
// the NCX of an EPUB, each inside a small manual written for the input. The
// first byte chooses which. Whatever the contents, the import must make its
// tree or refuse, and write nowhere but the book's folder.

#include "fuzzsupport.h"

#include "exchange/manual.h"
#include "exchange/manualbook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

#include <zip.h>

using namespace zorvo;

namespace {

// QFile does not make missing folders, so the path up to its last slash is made first:
// ".../manual/sub/b.html" needs ".../manual/sub". A failed write aborts the run, so it cannot pass
// for a manual the reader refused.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    QFile file(path);
    fuzz::require(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(), "the manual is written");
}

// The entries go in as borrowed buffers, so the list and its byte arrays must stay alive and
// unchanged until zip_close returns.
void writeEpub(const QString &path, const QList<std::pair<const char *, QByteArray>> &entries)
{
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    fuzz::require(zip != nullptr, "the container is made");
    for (const auto &[name, bytes] : entries) {
        // The last argument, 0, leaves the bytes with the caller; libzip will not free them.
        zip_source_t *source = zip_source_buffer(zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        fuzz::require(source && zip_file_add(zip, name, source, ZIP_FL_ENC_UTF_8) >= 0, "an entry is added");
    }
    // libzip reads the sources and writes the archive here, not when the entries are added.
    fuzz::require(zip_close(zip) == 0, "the container is written");
}

// This text serves as both a.html and sub/b.html. From sub/b.html its link leads back to the same
// page, from a.html to a b.html that is not written, and the anchor x exists in neither.
const QByteArray Page = "<html><body><h1 id=\"a\">A</h1><a href=\"b.html#x\">b</a></body></html>";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The first byte is the mode, so an empty input has none. One byte alone still runs, with
    // empty contents.
    if (size < 1) {
        return 0;
    }
    static QTemporaryDir work;
    const QString root = work.path();
    const QString manualDir = root + QStringLiteral("/manual");
    const QString bookDir = root + QStringLiteral("/book");
    const QString epub = root + QStringLiteral("/book.epub");
    // The folder is static and the paths are the same for each input, so what the last one left is
    // removed first.
    QDir(manualDir).removeRecursively();
    QDir(bookDir).removeRecursively();
    QFile::remove(epub);

    // 0 is the HTML index, 1 the navigation document, 2 the NCX; a first byte of 7 gives 1.
    const int mode = data[0] % 3;
    const QByteArray contents(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    ImportLimits limits;
    limits.maxFileBytes = 1 << 20;
    limits.maxTotalBytes = 4 << 20;
    limits.maxFiles = 64;
    limits.maxEntries = 5000;
    try {
        Manual manual;
        if (mode == 0) {
            writeFile(manualDir + QStringLiteral("/index.html"), contents);
            writeFile(manualDir + QStringLiteral("/a.html"), Page);
            writeFile(manualDir + QStringLiteral("/sub/b.html"), Page);
            manual = readHtmlManual(manualDir + QStringLiteral("/index.html"), QString(), limits);
        } else {
            // The manifest names both nav.xhtml and toc.ncx, though the container gets just the
            // one the mode chooses. Its paths start from OEBPS, where content.opf lies.
            const QByteArray package
                = "<package><metadata><title>T</title></metadata><manifest><item id=\"nav\" href=\"nav.xhtml\" "
                  "properties=\"nav\"/><item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>"
                  "<item id=\"a\" href=\"a.html\"/><item id=\"b\" href=\"sub/b.html\"/></manifest><spine "
                  "toc=\"ncx\"><itemref idref=\"a\"/><itemref idref=\"b\"/></spine></package>";
            writeEpub(epub,
                      { { "mimetype", "application/epub+zip" },
                        { "META-INF/container.xml",
                          "<container><rootfiles><rootfile full-path=\"OEBPS/content.opf\"/></rootfiles></container>" },
                        { "OEBPS/content.opf", package },
                        { mode == 1 ? "OEBPS/nav.xhtml" : "OEBPS/toc.ncx", contents },
                        { "OEBPS/a.html", Page },
                        { "OEBPS/sub/b.html", Page } });
            manual = readEpubManual(epub, limits);
        }
        ManualImport import(manual, bookDir);
        import.run(limits);
        for (const TreeItem &item : import.tree()) {
            // A length above MaxLength would reach past the text a ShortString can hold.
            fuzz::require(item.page.length <= ShortString::MaxLength && item.caption.length <= ShortString::MaxLength,
                          "the records hold their texts");
        }
    } catch (const ManualError &) {
    }
    // Nothing beside the manual, its container and the book's folder.
    const QStringList left = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // A refusal also arrives here, so an import that threw halfway is checked too.
    for (const QString &name : left) {
        fuzz::require(name == QLatin1String("manual") || name == QLatin1String("book")
                          || name == QLatin1String("book.epub"),
                      "the import writes only into the book's folder");
    }
    return 0;
}
