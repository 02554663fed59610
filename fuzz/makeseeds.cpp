// Writes valid plain files for the fuzz targets to start from: small ones,
// and ones whose pictures are large or run-length compressed (a few bytes on
// disk, many once decoded): makeseeds BOOK_DIR PACKAGE_DIR. Each file is
// checked to load back through the same path the fuzz targets take.

#include "fuzzsupport.h"
#include "synthetic.h"

#include "quiz/testpackage.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdio>
#include <cstring>

using namespace zorvo;

namespace {

// The one white corner pixel keeps the picture from being a single flat colour.
QImage smallPicture(QRgb colour)
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(colour);
    picture.setPixel(0, 0, qRgb(255, 255, 255));
    return picture;
}

// Builds a component from shared defaults, so that question() sets only what differs between
// kinds. The size and font are the same for each component, and the hover font is copied after the
// normal one is complete.
ComponentRecord component(ComponentKind kind, const QString &caption, int top)
{
    ComponentRecord rec;
    rec.setKind(kind);
    rec.caption.setText(caption);
    rec.left = 8;
    rec.top = top;
    rec.height = 24;
    rec.width = 160;
    rec.font.name.setText(QStringLiteral("Arial"));
    rec.font.size = 10;
    rec.font.color = StoredColour::Black;
    rec.hoverFont = rec.font;
    rec.controlIndex = -1;
    return rec;
}

// Exactly one of the two answers is marked correct, chosen by firstCorrect. The order of the
// appends matters: main() reaches the Image component as components[3].
Question question(const QString &name, bool firstCorrect)
{
    Question q;
    q.name.setText(name);
    q.formWidth = 400;
    q.formHeight = 300;
    q.answerTime = DefaultAnswerTime;
    q.components.append(component(ComponentKind::Label, QStringLiteral("0"), 8));
    ComponentRecord first = component(ComponentKind::CheckBox, QStringLiteral("Да"), 40);
    first.checked = firstCorrect ? 1 : 0;
    q.components.append(first);
    ComponentRecord second = component(ComponentKind::RadioButton, QStringLiteral("Нет"), 72);
    second.checked = firstCorrect ? 0 : 1;
    q.components.append(second);
    q.components.append(component(ComponentKind::Image, QStringLiteral("0"), 104));
    ComponentRecord next = component(ComponentKind::Button, QStringLiteral("Далее"), 136);
    next.action.setText(QStringLiteral("NextQ"));
    q.components.append(next);
    return q;
}

// Names count from 1 while i counts from 0, and the correct answer alternates: "Вопрос 1" (i = 0)
// has the check box marked, "Вопрос 2" the radio button.
Test oneTest(int questions)
{
    Test test;
    test.name.setText(QStringLiteral("Проверка"));
    test.timeMode = TimeWholeTest;
    test.testTime = 600;
    for (int i = 0; i < questions; ++i) {
        test.questions.append(question(QStringLiteral("Вопрос %1").arg(i + 1), i % 2 == 0));
    }
    return test;
}

// The pictures must decode (those over the limit must not), or the seeds
// would not reach the picture reader.
bool allDecoded(const PictureStore &pictures)
{
    for (int i = 0; i < pictures.size(); ++i) {
        const bool overLimit = pictures.state(i) == StoredPictureState::TooLarge;
        // Fails on either mismatch: a picture within the limit that gives no thumbnail, or one
        // over the limit that gives one. With a TooLarge state and a null thumbnail both sides are
        // true, so the loop goes on.
        if (pictures.thumbnail(i, QSize(8, 8)).isNull() != overLimit) {
            return false;
        }
    }
    return true;
}

// A run-length compressed bitmap whose header claims width × height.
QByteArray claimedBitmap(qint32 width, qint32 height)
{
    QByteArray bmp = makeRlePicture(16, 16, 5);
    // Bytes 18 to 21 of a BMP file hold the width and bytes 22 to 25 the height, both
    // little-endian. Only these fields change; the run-length data still describe 16 × 16 pixels,
    // so the file stays small whatever size it claims.
    std::memcpy(bmp.data() + 18, &width, 4);
    std::memcpy(bmp.data() + 22, &height, 4);
    return bmp;
}

// Opening with WriteOnly empties an existing file, so a rerun replaces old seeds. A short write
// counts as a failure too.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Writes the book, takes the plain form, stores that again and loads the result. The plain bytes
// reach the disk only if this round trip succeeds. The book is not const because writing it
// recomputes the look count.
bool writeBookSeed(const QString &dir, const QString &name, Book &book, const TestPackage &package)
{
    const QByteArray plain = fuzz::plainBook(writeBook(book, package));
    Book loaded;
    TestPackage loadedPackage;
    if (loadBookBytes(loaded, loadedPackage, fuzz::storedBook(plain)) != BookLoadResult::Loaded
        || loaded.pictures.size() != book.pictures.size() || !allDecoded(loaded.pictures)
        || loadedPackage.tests.size() != package.tests.size()) {
        std::fprintf(stderr, "book seed %s does not load\n", qPrintable(name));
        return false;
    }
    return writeFile(QDir(dir).filePath(name), plain);
}

bool writePackageSeed(const QString &dir, const QString &name, const TestPackage &package)
{
    const QByteArray plain = fuzz::plainPackage(writeTestPackage(package));
    // Loading works inside the buffer it is given, so it gets this separate copy, and plain
    // remains as it was for writing to disk.
    QByteArray stored = fuzz::storedPackage(plain);
    TestPackage loaded;
    // The documents are compared by content and not just by number, so a changed or dropped byte
    // in one also rejects the seed.
    if (loadTestPackageInPlace(loaded, stored.data(), stored.size()) != PackageReadResult::Loaded
        || loaded.pictures.size() != package.pictures.size() || !allDecoded(loaded.pictures)
        || loaded.rtfDocuments != package.rtfDocuments) {
        std::fprintf(stderr, "package seed %s does not load\n", qPrintable(name));
        return false;
    }
    return writeFile(QDir(dir).filePath(name), plain);
}

} // namespace

// Exits with 2 for wrong usage, 1 if a folder or a seed failed, and 0 when each seed was checked
// and written.
int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s BOOK_DIR PACKAGE_DIR\n", argv[0]);
        return 2;
    }
    const QString bookDir = QString::fromLocal8Bit(argv[1]);
    const QString packageDir = QString::fromLocal8Bit(argv[2]);
    if (!QDir().mkpath(bookDir) || !QDir().mkpath(packageDir)) {
        std::fprintf(stderr, "cannot create the seed folders\n");
        return 1;
    }

    // The &= form still calls its right side after a failure, so one bad seed is reported without
    // stopping the others.
    bool ok = true;

    Book empty;
    ok &= writeBookSeed(bookDir, QStringLiteral("empty-book"), empty, TestPackage());

    Book book;
    TreeItem root = TreeItem::newRoot();
    root.caption.setText(QStringLiteral("Учебник"));
    // Index 1 in the tree is the page below. The page also starts from newRoot(), so its own links
    // stay at -1, meaning none.
    root.first = 1;
    root.state = StateOpen;
    root.open = 1;
    TreeItem page = TreeItem::newRoot();
    page.page.setText(QStringLiteral("pages/one.htm"));
    page.caption.setText(QStringLiteral("Глава 1"));
    page.state = StateLeaf;
    // Both zeros are indexes: the one picture and the one test that are appended further down.
    page.leafPicture = 0;
    page.testLink = 0;
    book.tree = { root, page };
    book.helpText = QStringLiteral("Справка по учебнику.");
    root.helpCopy.setText(book.helpText);
    // The tree holds copies, so the help text given to root after the list was built must be
    // stored into it again.
    book.tree[0] = root;
    book.pictures.append(smallPicture(qRgb(0, 128, 255)));
    // Writing counts this assignment. A look stored with a count of 0 would have its pictures
    // reset to the default on loading.
    book.look.pictures[3] = 0;
    TestPackage bookPackage;
    bookPackage.tests.append(oneTest(1));
    ok &= writeBookSeed(bookDir, QStringLiteral("two-items"), book, bookPackage);

    // The same book with large and compressed pictures in every place that
    // shows one: the tree, the look and a question.
    Book pictured = book;
    // The small picture keeps index 0, so these three become 1 (5600 × 5600), 2 (300 × 40) and 3
    // (the false claim). The indexes assigned below depend on this order.
    pictured.pictures.appendStored(makeRlePicture(5600, 5600, 1));
    pictured.pictures.appendStored(makeRlePicture(300, 40, 2));
    pictured.pictures.appendStored(claimedBitmap(60000, 60000));
    pictured.tree[1].leafPicture = 2;
    for (int i = 0; i < LookElementCount; ++i) {
        // Elements 0, 3, 6 and so on get the large picture, 1, 4, 7 the one with the false claim,
        // and the rest keep the default.
        pictured.look.pictures[i] = i % 3 == 0 ? 1 : i % 3 == 1 ? 3 : DefaultPicture;
    }
    TestPackage picturedPackage = bookPackage;
    // This is picture 0 of the package, matching the caption "0" that question() gives its Image
    // component.
    picturedPackage.pictures.appendStored(makeRlePicture(900, 700, 3));
    ok &= writeBookSeed(bookDir, QStringLiteral("large-pictures"), pictured, picturedPackage);

    ok &= writePackageSeed(packageDir, QStringLiteral("empty-package"), TestPackage());

    TestPackage compressed;
    compressed.tests.append(oneTest(2));
    compressed.pictures.appendStored(makeRlePicture(2000, 1500, 4));
    compressed.pictures.appendStored(claimedBitmap(60000, 60000));
    // This is the second question's Image component. Its caption becomes "1", the index of the
    // false claim, while the first question keeps "0".
    compressed.tests[0].questions[1].components[3].caption.setText(QStringLiteral("1"));
    ok &= writePackageSeed(packageDir, QStringLiteral("compressed-pictures"), compressed);

    // The last seed covers a package password and two documents, the second with no bytes, so that
    // a zero length goes through the round trip as well.
    TestPackage package;
    package.header.packagePassword.setText(QStringLiteral("ключ"));
    package.tests.append(oneTest(2));
    package.pictures.append(smallPicture(qRgb(200, 40, 40)));
    package.rtfDocuments.append(QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Question?\\par}"));
    package.rtfDocuments.append(QByteArray());
    ok &= writePackageSeed(packageDir, QStringLiteral("one-test"), package);

    return ok ? 0 : 1;
}
