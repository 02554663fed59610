/*
 * Checks that a picture store keeps pictures in their stored bytes, decodes them only on demand
 * and holds the decoded copies within one budget. The budget and the count of decoded bytes are
 * static, shared by all stores, so the tests reset the budget around each run and compare byte
 * counts with a value taken beforehand. Large pictures with tiny stored forms make the cost of
 * decoding visible, and doctored headers check that oversized claims are turned away before any
 * decoding.
 */
#include "bookbuilder.h"
#include "synthetic.h"

#include "book/bookfile.h"
#include "records/picturestore.h"

#include <QBuffer>
#include <QTest>

#include <cstring>

using namespace zorvo;
using namespace zorvo::testing;

namespace {

constexpr int Side = 2000;
// What one test picture takes once decoded, at four bytes a pixel: 2000 * 2000 * 4 = 16,000,000
// bytes.
constexpr qint64 Decoded = qint64(Side) * Side * 4;

// Fills a store with bitmaps of equal size; the changing last argument gives each its own content.
// Nothing is decoded here, as the bytes go in as they are.
PictureStore rleStore(int count)
{
    PictureStore store;
    for (int i = 0; i < count; ++i) {
        store.appendStored(makeRlePicture(Side, Side, std::uint64_t(i) + 7));
    }
    return store;
}

// A run-length compressed bitmap whose header claims width × height and
// whose pixels are one run: a few hundred bytes on disk.
QByteArray claimedBitmap(qint32 width, qint32 height)
{
    QByteArray bmp = makeRlePicture(16, 16, 3);
    // Offsets 18 and 22 are the width and height fields of a bitmap header. The copy goes byte by
    // byte because neither offset is a multiple of four, and data() first detaches the array so
    // that no other holder of the bytes is changed.
    std::memcpy(bmp.data() + 18, &width, 4);
    std::memcpy(bmp.data() + 22, &height, 4);
    return bmp;
}

} // namespace

class TestPictureStore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void picturesAreDecodedOnlyWhenShown();
    void savingWritesTheStoredBytesBack();
    void rleBomb_staysWithinItsBudget();
    void picturesOnScreen_areKept_andWhatDoesNotFitShowsEmpty();
    void leastRecentlyShown_isDroppedFirst();
    void overLimitHeader_showsEmpty_data();
    void overLimitHeader_showsEmpty();
    void thumbnail_doesNotKeepTheWholePicture();
    void removeAndReplace_leaveTheOthersAlone();
};

void TestPictureStore::init()
{
    // Set before as well as after each test, because a test that lowers the budget lowers it for
    // every store in the process.
    PictureStore::setDecodedBudget(PictureLimits::DefaultBudget);
}

void TestPictureStore::cleanup()
{
    PictureStore::setDecodedBudget(PictureLimits::DefaultBudget);
}

void TestPictureStore::picturesAreDecodedOnlyWhenShown()
{
    SyntheticBook bomb = makePictureBomb(4, Side);
    const QByteArray file = writeBook(bomb.book, bomb.package);
    const qint64 before = PictureStore::decodedBytes();
    Book book;
    TestPackage package;
    QCOMPARE(loadBookBytes(book, package, file), BookLoadResult::Loaded);
    QCOMPARE(book.pictures.size(), 4);
    QCOMPARE(PictureStore::decodedBytes(), before);
    // The size comes from the header, so asking for it must leave the decoded count unchanged.
    QCOMPARE(book.pictures.pictureSize(2), QSize(Side, Side));
    QCOMPARE(PictureStore::decodedBytes(), before);

    const QImage shown = book.pictures.picture(0);
    QCOMPARE(shown.size(), QSize(Side, Side));
    // Drawn as it is kept: an indexed picture would be converted on every paint.
    QCOMPARE(shown.format(), QImage::Format_RGB32);
    QCOMPARE(PictureStore::decodedBytes(), before + Decoded);
    // Asked for again (as every look element does), it is the same picture.
    QCOMPARE(book.pictures.picture(0).cacheKey(), shown.cacheKey());
    QCOMPARE(PictureStore::decodedBytes(), before + Decoded);
}

void TestPictureStore::savingWritesTheStoredBytesBack()
{
    // Stored forms the program itself would not write: compressed, with a
    // palette, and bytes that decode to nothing.
    BookBuilder b;
    b.root(QStringLiteral("index.html"));
    b.book().pictures.appendStored(makeRlePicture(33, 21, 1));
    // An indexed picture takes the palette path through the encoder.
    QImage indexed = checkerPicture(5, 3, 0xFF112233, 0xFFAABBCC).convertToFormat(QImage::Format_Indexed8);
    b.book().pictures.appendStored(encodeStoredPicture(indexed));
    // Starts with the bitmap signature yet holds no picture; the store must carry such bytes along
    // instead of dropping or repairing them.
    b.book().pictures.appendStored(QByteArray("BM not a bitmap"));
    b.package().pictures.appendStored(makeRlePicture(40, 9, 2));
    const QByteArray file = b.bytes();

    Book book;
    TestPackage package;
    QCOMPARE(loadBookBytes(book, package, file), BookLoadResult::Loaded);
    QCOMPARE(book.pictures.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(book.pictures.bytes(i), b.book().pictures.bytes(i));
    }
    QCOMPARE(package.pictures.bytes(0), b.package().pictures.bytes(0));
    QCOMPARE(book.pictures.picture(0).size(), QSize(33, 21));
    QVERIFY(book.pictures.picture(2).isNull());
    QCOMPARE(book.pictures.state(2), StoredPictureState::Undecodable);
    // The strongest check here: loading and writing again gives the same file byte for byte, even
    // after pictures 0 and 2 were asked for in decoded form.
    QCOMPARE(writeBook(book, package), file);

    // A replaced picture is stored anew; the others keep their bytes.
    book.pictures.replace(1, checkerPicture(4, 4, 0xFF000000, 0xFFFFFFFF));
    QCOMPARE(book.pictures.bytes(1), encodeStoredPicture(checkerPicture(4, 4, 0xFF000000, 0xFFFFFFFF)));
    QCOMPARE(book.pictures.bytes(0), b.book().pictures.bytes(0));
}

void TestPictureStore::rleBomb_staysWithinItsBudget()
{
    // Room for three of the ten pictures: 48,000,000 bytes against the 160,000,000 that all would
    // need. The second round asks again for pictures that had to be dropped in the first.
    const qint64 budget = 3 * Decoded;
    PictureStore::setDecodedBudget(budget);
    const PictureStore store = rleStore(10);
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < store.size(); ++i) {
            // Held only for this pass of the loop, so the store is free to drop it when a later
            // picture needs the room.
            const QImage picture = store.picture(i);
            QCOMPARE(picture.size(), QSize(Side, Side));
            QVERIFY2(PictureStore::decodedBytes() <= budget, qPrintable(QString::number(PictureStore::decodedBytes())));
        }
    }
}

void TestPictureStore::picturesOnScreen_areKept_andWhatDoesNotFitShowsEmpty()
{
    PictureStore::setDecodedBudget(2 * Decoded);
    const PictureStore store = rleStore(3);
    // Two controls show two pictures: the third has no room beside them.
    QImage first = store.picture(0);
    // The two local copies stand for pictures on screen. While they live the store may not drop
    // either one, and the full budget leaves nothing for a third.
    QImage second = store.picture(1);
    QVERIFY(!first.isNull() && !second.isNull());
    QVERIFY(store.picture(2).isNull());
    QVERIFY(PictureStore::decodedBytes() <= 2 * Decoded);
    // Once one of them is no longer shown, the third takes its place.
    first = QImage();
    QCOMPARE(store.picture(2).size(), QSize(Side, Side));
    QVERIFY(PictureStore::decodedBytes() <= 2 * Decoded);
    QVERIFY(!second.isNull());
}

void TestPictureStore::leastRecentlyShown_isDroppedFirst()
{
    PictureStore::setDecodedBudget(2 * Decoded);
    const PictureStore store = rleStore(3);
    // Only the cache keys are kept, not the images, so nothing here stops the store from dropping
    // a picture. A key belongs to one decoded image, so a changed key means the picture was
    // decoded anew.
    const qint64 a = store.picture(0).cacheKey();
    const qint64 b = store.picture(1).cacheKey();
    QCOMPARE(store.picture(0).cacheKey(), a); // shown again: now the most recent
    // The budget holds two. Picture 0 was just asked for again, which makes picture 1 the oldest
    // and the one to go.
    store.picture(2);
    QCOMPARE(store.picture(0).cacheKey(), a); // kept
    QVERIFY(store.picture(1).cacheKey() != b); // dropped, decoded again
}

void TestPictureStore::overLimitHeader_showsEmpty_data()
{
    QTest::addColumn<QByteArray>("bmp");
    QTest::addColumn<QSize>("claimed");
    QTest::newRow("60000 × 60000") << claimedBitmap(60000, 60000) << QSize(60000, 60000);
    // One pixel over the limit, to pin the exact boundary rather than some far larger size.
    QTest::newRow("64 million and one pixels, one row")
        << claimedBitmap(qint32(PictureLimits::MaxPixels + 1), 1) << QSize(int(PictureLimits::MaxPixels + 1), 1);
    // A negative height marks a bitmap stored from the top row down; the size reported is its
    // magnitude. The pixel count, about 4.6 * 10^18, still fits in 64 bits but is far beyond 32.
    QTest::newRow("top-down, widest") << claimedBitmap(0x7FFFFFFF, -0x7FFFFFFF) << QSize(0x7FFFFFFF, 0x7FFFFFFF);
}

void TestPictureStore::overLimitHeader_showsEmpty()
{
    QFETCH(QByteArray, bmp);
    QFETCH(QSize, claimed);
    PictureStore store;
    store.appendStored(bmp);
    const qint64 before = PictureStore::decodedBytes();
    // The claimed size is still reported, while each way to the pixels below refuses: the stored
    // picture, the thumbnail and the decoder called directly.
    QCOMPARE(store.pictureSize(0), claimed);
    QCOMPARE(store.state(0), StoredPictureState::TooLarge);
    QCOMPARE(checkStoredPicture(bmp), StoredPictureState::TooLarge);
    QVERIFY(store.picture(0).isNull());
    QVERIFY(store.thumbnail(0, QSize(100, 100)).isNull());
    QVERIFY(decodeStoredPicture(bmp.constData(), bmp.size()).isNull());
    QCOMPARE(PictureStore::decodedBytes(), before);
}

void TestPictureStore::thumbnail_doesNotKeepTheWholePicture()
{
    const PictureStore store = rleStore(1);
    const qint64 before = PictureStore::decodedBytes();
    const QImage thumbnail = store.thumbnail(0, QSize(145, 60));
    // The tighter side decides: 60 / 2000 is less than 145 / 2000, so the square picture becomes
    // 60 by 60.
    QCOMPARE(thumbnail.size(), QSize(60, 60));
    QCOMPARE(PictureStore::decodedBytes(), before);
    // A picture smaller than the bound keeps its size.
    PictureStore small;
    small.append(checkerPicture(7, 3, 0xFF000000, 0xFFFFFFFF));
    QCOMPARE(small.thumbnail(0, QSize(145, 60)).size(), QSize(7, 3));
    // An invalid bound and an index past the end both give a null image.
    QVERIFY(small.thumbnail(0, QSize()).isNull());
    QVERIFY(small.thumbnail(1, QSize(10, 10)).isNull());
}

void TestPictureStore::removeAndReplace_leaveTheOthersAlone()
{
    PictureStore store;
    QCOMPARE(store.append(checkerPicture(1, 1, 0xFF000000, 0xFF000000)), 0);
    QCOMPARE(store.append(checkerPicture(2, 2, 0xFF000000, 0xFF000000)), 1);
    QCOMPARE(store.append(checkerPicture(3, 3, 0xFF000000, 0xFF000000)), 2);
    // Kept to recognise the picture once its number changes: after remove(1), what was number 2
    // answers as number 1.
    const QByteArray third = store.bytes(2);
    store.remove(1);
    QCOMPARE(store.size(), 2);
    QCOMPARE(store.bytes(1), third);
    QCOMPARE(store.picture(1).size(), QSize(3, 3));
    // Indexes out of range are ignored on both sides, and reading them gives an empty result.
    store.remove(5);
    store.remove(-1);
    QCOMPARE(store.size(), 2);
    for (const int index : { -2, -1, 2, 1 << 30 }) {
        QVERIFY(store.picture(index).isNull());
        QVERIFY(store.bytes(index).isEmpty());
    }
    // A copy shares the pictures; changing one leaves the other as it was.
    PictureStore copy = store;
    copy.remove(0);
    QCOMPARE(store.size(), 2);
    QCOMPARE(copy.bytes(0), third);
    store.clear();
    QVERIFY(store.isEmpty());
    QCOMPARE(copy.picture(0).size(), QSize(3, 3));
}

// A core application without windows is enough, since only QImage is used and no widget or pixmap.
QTEST_GUILESS_MAIN(TestPictureStore)
#include "tst_picturestore.moc"
