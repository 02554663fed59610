// Writes valid plain files for the fuzz targets to start from: small ones,
// and ones whose pictures are large or run-length compressed (a few bytes on
// disk, many once decoded): makeseeds BOOK_DIR PACKAGE_DIR. Each file is
// checked to load back through the same path the fuzz targets take.

#include "fuzzsupport.h"
#include "synthetic.h"

#include "quiz/model/testpackage.h"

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

TComponentRec component(ComponentKind kind, const QString &caption, int top)
{
    TComponentRec rec;
    rec.setKind(kind);
    rec.Caption.setText(caption);
    rec.Left = 8;
    rec.Top = top;
    rec.Height = 24;
    rec.Width = 160;
    rec.Font.Name.setText(QStringLiteral("Arial"));
    rec.Font.Size = 10;
    rec.Font.Color = TColor::Black;
    rec.FontOnEnter = rec.Font;
    rec.ControlIndex = -1;
    return rec;
}

// The order of the components matters: the image is the fourth one appended, and main reaches it
// as Components[3] to change its caption. Exactly one of the two answers is checked, the check box
// when firstCorrect is true and the radio button otherwise.
oneq question(const QString &name, bool firstCorrect)
{
    oneq q;
    q.Name.setText(name);
    q.FormWidth = 400;
    q.FormHeight = 300;
    q.AnswerTime = DefaultAnswerTime;
    q.Components.append(component(ComponentKind::Label, QStringLiteral("0"), 8));
    TComponentRec first = component(ComponentKind::CheckBox, QStringLiteral("Да"), 40);
    first.Checked = firstCorrect ? 1 : 0;
    q.Components.append(first);
    TComponentRec second = component(ComponentKind::RadioButton, QStringLiteral("Нет"), 72);
    second.Checked = firstCorrect ? 0 : 1;
    q.Components.append(second);
    q.Components.append(component(ComponentKind::Image, QStringLiteral("0"), 104));
    TComponentRec next = component(ComponentKind::Button, QStringLiteral("Далее"), 136);
    next.Action.setText(QStringLiteral("NextQ"));
    q.Components.append(next);
    return q;
}

Tts_s oneTest(int questions)
{
    Tts_s test;
    test.Name.setText(QStringLiteral("Проверка"));
    test.TimeMode = TimeWholeTest;
    test.TestTime = 600;
    // Even indexes check the first answer and odd ones the second, so oneTest(2) holds a question
    // of each sort while oneTest(1) has only the first.
    for (int i = 0; i < questions; ++i) {
        test.Questions.append(question(QStringLiteral("Вопрос %1").arg(i + 1), i % 2 == 0));
    }
    return test;
}

// The pictures must decode (those over the limit must not), or the seeds
// would not reach the picture reader.
bool allDecoded(const PictureStore &pictures)
{
    for (int i = 0; i < pictures.size(); ++i) {
        const bool overLimit = pictures.state(i) == StoredPictureState::TooLarge;
        // Fails in both directions: a picture within the limit that gives a null thumbnail, or one
        // marked TooLarge that still gives an image. An empty store passes.
        if (pictures.thumbnail(i, QSize(8, 8)).isNull() != overLimit) {
            return false;
        }
    }
    return true;
}

// A run-length compressed bitmap whose header claims width × height.
QByteArray claimedBitmap(qint32 width, qint32 height)
{
    // Only the header changes; the compressed data stays that of a 16 × 16 picture. In a BMP the
    // width lies at byte 18 and the height at byte 22, after the 14-byte file header and the
    // 4-byte size of the info header.
    QByteArray bmp = makeRlePicture(16, 16, 5);
    std::memcpy(bmp.data() + 18, &width, 4);
    std::memcpy(bmp.data() + 22, &height, 4);
    return bmp;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure, just like a file that does not open.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool writeBookSeed(const QString &dir, const QString &name, Book &book, const TestPackage &package)
{
    // WriteBook returns the stored form, so both scrambling layers are undone here, the whole file
    // first and then the package inside it. The seed must be plain because the fuzz targets apply
    // storedBook to their input themselves.
    const QByteArray plain = fuzz::plainBook(WriteBook(book, package));
    Book loaded;
    TestPackage loadedPackage;
    // The load comes first, since the later tests look at what it filled in. Nothing is written
    // unless all of them pass.
    if (LoadBookBytes(loaded, loadedPackage, fuzz::storedBook(plain)) != BookLoadResult::Loaded
        || loaded.Pictures.size() != book.Pictures.size() || !allDecoded(loaded.Pictures)
        || loadedPackage.Tests.size() != package.Tests.size()) {
        std::fprintf(stderr, "book seed %s does not load\n", qPrintable(name));
        return false;
    }
    return writeFile(QDir(dir).filePath(name), plain);
}

bool writePackageSeed(const QString &dir, const QString &name, const TestPackage &package)
{
    const QByteArray plain = fuzz::plainPackage(WriteTestPackage(package));
    // A separate copy, because the reader unscrambles its buffer in place and the plain bytes are
    // still needed for the file.
    QByteArray stored = fuzz::storedPackage(plain);
    TestPackage loaded;
    if (LoadTestPackageInPlace(loaded, stored.data(), stored.size()) != PackageReadResult::Loaded
        || loaded.TestPictures.size() != package.TestPictures.size() || !allDecoded(loaded.TestPictures)
        || loaded.RtfStrings != package.RtfStrings) {
        std::fprintf(stderr, "package seed %s does not load\n", qPrintable(name));
        return false;
    }
    return writeFile(QDir(dir).filePath(name), plain);
}

} // namespace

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

    // Each seed is joined with &=, which does not short-circuit, so one that fails leaves the rest
    // to be written and only turns the exit status to 1.
    bool ok = true;

    Book empty;
    ok &= writeBookSeed(bookDir, QStringLiteral("empty-book"), empty, TestPackage());

    Book book;
    TTreeItem root = TTreeItem::newRoot();
    root.caption.setText(QStringLiteral("Учебник"));
    // Index of the page in Treearray, where the root is item 0 and the page item 1.
    root.first = 1;
    root.state = StateOpen;
    root.open = 1;
    TTreeItem page = TTreeItem::newRoot();
    page.page.setText(QStringLiteral("pages/one.htm"));
    page.caption.setText(QStringLiteral("Глава 1"));
    page.state = StateLeaf;
    page.leafPicture = 0;
    page.testLink = 0;
    book.Treearray = { root, page };
    book.HelpText = QStringLiteral("Справка по учебнику.");
    root.helpCopy.setText(book.HelpText);
    // The list holds copies, so the root is put back after its helpCopy is set.
    book.Treearray[0] = root;
    book.Pictures.append(smallPicture(qRgb(0, 128, 255)));
    book.Look.pictures[3] = 0;
    TestPackage bookPackage;
    bookPackage.Tests.append(oneTest(1));
    ok &= writeBookSeed(bookDir, QStringLiteral("two-items"), book, bookPackage);

    // The same book with large and compressed pictures in every place that
    // shows one: the tree, the look and a question.
    Book pictured = book;
    // Appending fixes the indexes used below: 0 is the small picture already in the book, 1 the
    // 5600 × 5600 one, 2 the 300 × 40 one and 3 the bitmap with the false size. At four bytes a
    // pixel, picture 1 takes about 120 MiB decoded, which fits the 160 MiB budget set in
    // fuzz_windows.
    pictured.Pictures.appendStored(makeRlePicture(5600, 5600, 1));
    pictured.Pictures.appendStored(makeRlePicture(300, 40, 2));
    pictured.Pictures.appendStored(claimedBitmap(60000, 60000));
    pictured.Treearray[1].leafPicture = 2;
    // Elements 0, 3, 6 and so on get the large picture, 1, 4, 7 the one with the false size, and
    // 2, 5, 8 the default. This also replaces the 0 that element 3 had from the copied book.
    for (int i = 0; i < LookElementCount; ++i) {
        pictured.Look.pictures[i] = i % 3 == 0 ? 1 : i % 3 == 1 ? 3 : DefaultPicture;
    }
    TestPackage picturedPackage = bookPackage;
    picturedPackage.TestPictures.appendStored(makeRlePicture(900, 700, 3));
    ok &= writeBookSeed(bookDir, QStringLiteral("large-pictures"), pictured, picturedPackage);

    ok &= writePackageSeed(packageDir, QStringLiteral("empty-package"), TestPackage());

    TestPackage compressed;
    compressed.Tests.append(oneTest(2));
    compressed.TestPictures.appendStored(makeRlePicture(2000, 1500, 4));
    compressed.TestPictures.appendStored(claimedBitmap(60000, 60000));
    // The second question's image moves to test picture 1, the bitmap with the false size, while
    // the first question keeps caption 0 and so the 2000 × 1500 picture.
    compressed.Tests[0].Questions[1].Components[3].Caption.setText(QStringLiteral("1"));
    ok &= writePackageSeed(packageDir, QStringLiteral("compressed-pictures"), compressed);

    TestPackage package;
    package.PackageHeader.PackagePassword.setText(QStringLiteral("ключ"));
    package.Tests.append(oneTest(2));
    package.TestPictures.append(smallPicture(qRgb(200, 40, 40)));
    package.RtfStrings.append(QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Question?\\par}"));
    package.RtfStrings.append(QByteArray());
    // The password is not empty, so fuzz_testpackage can reach its refusal branch from this seed.
    // The rich-text list ends in an empty string, which must also survive the comparison in
    // writePackageSeed.
    ok &= writePackageSeed(packageDir, QStringLiteral("one-test"), package);

    return ok ? 0 : 1;
}
