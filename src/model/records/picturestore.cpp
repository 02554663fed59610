/*
 * Keeps pictures as their stored bitmap bytes and decodes them only when asked. An entry holds the
 * bytes, the size read from the header and a unique key; the decoded images of all stores lie in
 * one process-wide cache with a byte budget. picture() looks its key up there and decodes on a
 * miss, while thumbnail() reads the cache without filling it. Replacing a picture makes a new
 * entry with a new key, and the destructor of the old entry removes its cached image.
 */
#include "picturestore.h"

#include <QBuffer>
#include <QImageReader>
#include <QMutex>
#include <QPainter>

#include <atomic>
#include <cstring>
#include <limits>
#include <list>
#include <unordered_map>

namespace zorvo {

namespace {

// Every decoded picture is drawn from four bytes a pixel.
constexpr qint64 DecodedBytesPerPixel = 4;
// The added 1 makes up for the integer division, which could otherwise put the limit just below
// the largest permitted picture.
constexpr int ReaderAllocationLimitMb = int(PictureLimits::MaxPixels * DecodedBytesPerPixel / (1 << 20)) + 1;

// Copies instead of casting, since a header field may lie at an unaligned address. The caller must
// have checked that sizeof(T) bytes are there.
template<typename T> T readLE(const char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

constexpr qsizetype FileHeaderSize = 14;
constexpr std::uint32_t CoreHeaderSize = 12;
constexpr std::uint32_t InfoHeaderSize = 40;

// The common case read directly: an uncompressed 24- or 32-bit bitmap with
// a plain info header, as the program itself writes them. Anything else
// returns a null image and goes to the general reader.
QImage decodePlainBitmap(const char *data, qsizetype size)
{
    // All header fields read below lie within these first 54 bytes.
    if (size < FileHeaderSize + InfoHeaderSize) {
        return {};
    }
    const auto pixelsAt = qsizetype(readLE<std::uint32_t>(data + 10));
    const auto infoSize = readLE<std::uint32_t>(data + 14);
    const auto width = readLE<std::int32_t>(data + 18);
    const auto rawHeight = readLE<std::int32_t>(data + 22);
    const auto planes = readLE<std::uint16_t>(data + 26);
    const auto bits = readLE<std::uint16_t>(data + 28);
    const auto compression = readLE<std::uint32_t>(data + 30);
    if (infoSize != InfoHeaderSize || planes != 1 || (bits != 24 && bits != 32) || compression != 0) {
        return {};
    }
    const qint64 height = rawHeight < 0 ? -qint64(rawHeight) : rawHeight;
    // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits take 9 bytes, and (72 + 31)
    // / 32 * 4 gives 12.
    const qint64 stride = (qint64(width) * bits + 31) / 32 * 4;
    // decodeStoredPicture has already found both sides positive and within the pixel limit, so
    // stride * height cannot overflow. This test keeps every row read below inside the data.
    if (pixelsAt < FileHeaderSize + InfoHeaderSize || pixelsAt > size || stride * height > size - pixelsAt) {
        return {};
    }
    QImage image(width, int(height), QImage::Format_RGB32);
    if (image.isNull()) {
        return {};
    }
    const int step = bits / 8;
    for (qint64 row = 0; row < height; ++row) {
        // A positive height means the bottom row is stored first: of 3 rows, image row 0 comes
        // from stored row 2. A negative height is stored top-down and read in order.
        const char *src = data + pixelsAt + stride * (rawHeight < 0 ? row : height - 1 - row);
        auto *dst = reinterpret_cast<QRgb *>(image.scanLine(int(row)));
        for (int x = 0; x < width; ++x, src += step) {
            // The file holds blue, green, red. The fourth byte of a 32-bit pixel is skipped, and
            // qRgb makes the pixel opaque.
            dst[x] = qRgb(std::uint8_t(src[2]), std::uint8_t(src[1]), std::uint8_t(src[0]));
        }
    }
    return image;
}

// The formats the raster painter draws without converting the picture on
// every paint: an indexed or 16-bit picture would be converted each time.
QImage readyToDraw(QImage image)
{
    if (image.isNull() || image.format() == QImage::Format_RGB32
        || image.format() == QImage::Format_ARGB32_Premultiplied) {
        return image;
    }
    // Both target formats take four bytes a pixel, as decodedCost counts.
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return image;
}

qint64 decodedCost(QSize size)
{
    return qint64(size.width()) * size.height() * DecodedBytesPerPixel;
}

// Widened before multiplying: 65536 x 65536 does not fit an int.
bool overLimit(QSize size)
{
    return qint64(size.width()) * size.height() > PictureLimits::MaxPixels;
}

// The decoded pictures of every store, least recently asked for last. A
// picture that a control still shows stays: dropping it would free nothing.
class DecodedPictures {
public:
    static DecodedPictures &instance()
    {
        // Never destroyed: stores held by other statics forget their
        // pictures here when they go, at any point of the exit.
        static auto *cache = new DecodedPictures;
        return *cache;
    }

    // The picture under `key`, decoded by `decode` when it is not kept yet.
    // Null when even after dropping every idle picture it would not fit.
    template<typename Decode> QImage obtain(quint64 key, qint64 cost, Decode &&decode)
    {
        // The lock is held while decoding too, so threads asking for the same key decode it once.
        // `decode` must not call back into the cache or destroy an Entry, because the mutex is not
        // recursive.
        const QMutexLocker lock(&m_mutex);
        if (const auto found = m_index.find(key); found != m_index.end()) {
            // splice moves the node without invalidating the iterator kept in m_index.
            m_lru.splice(m_lru.begin(), m_lru, found->second);
            return found->second->image;
        }
        // Room is made from the header's estimate before decoding, so that idle pictures are
        // released before the new one is allocated.
        if (!makeRoom(cost)) {
            return {};
        }
        QImage image = decode();
        if (image.isNull()) {
            return image;
        }
        // The bytes the image really takes are what gets booked. If they exceed the estimate, room
        // is sought again, and the image is discarded when that fails.
        const qint64 actual = image.sizeInBytes();
        if (actual > cost && !makeRoom(actual)) {
            return {};
        }
        m_lru.push_front({ key, image, actual });
        m_index.emplace(key, m_lru.begin());
        m_used += actual;
        return image;
    }

    // The picture when it is kept, without counting this as showing it.
    QImage peek(quint64 key)
    {
        const QMutexLocker lock(&m_mutex);
        const auto found = m_index.find(key);
        return found == m_index.end() ? QImage() : found->second->image;
    }

    // Drops only the cache's reference: an image still held elsewhere lives on but is no longer
    // counted. A key that was never decoded is ignored.
    void forget(quint64 key)
    {
        const QMutexLocker lock(&m_mutex);
        if (const auto found = m_index.find(key); found != m_index.end()) {
            m_used -= found->second->cost;
            m_lru.erase(found->second);
            m_index.erase(found);
        }
    }

    qint64 budget()
    {
        const QMutexLocker lock(&m_mutex);
        return m_budget;
    }
    void setBudget(qint64 bytes)
    {
        const QMutexLocker lock(&m_mutex);
        // A negative budget becomes 0. Lowering it evicts at once, yet pictures in use can keep
        // m_used above it.
        m_budget = std::max<qint64>(0, bytes);
        makeRoom(0);
    }
    qint64 used()
    {
        const QMutexLocker lock(&m_mutex);
        return m_used;
    }

private:
    // The key is repeated here so that makeRoom can erase the index entry from the list side.
    struct Kept {
        quint64 key;
        QImage image;
        qint64 cost;
    };

    // Call with m_mutex held. Walks from the least recently used end, dropping idle pictures until
    // the cost fits: with a budget of 100, 90 used and a cost of 30, it stops once at most 70 are
    // used. False means that every idle picture is gone and it still does not fit.
    bool makeRoom(qint64 cost)
    {
        for (auto it = m_lru.end(); m_used + cost > m_budget && it != m_lru.begin();) {
            --it;
            // A detached image has the cache as its sole holder; any copy handed out and still
            // alive makes this false.
            if (!it->image.isDetached()) {
                continue; // on screen
            }
            m_used -= it->cost;
            m_index.erase(it->key);
            // erase returns the following node, so the next --it reaches the one before the erased
            // picture.
            it = m_lru.erase(it);
        }
        return m_used + cost <= m_budget;
    }

    QMutex m_mutex;
    std::list<Kept> m_lru;
    // List iterators survive changes to other nodes, so they can be stored here. Both containers
    // must always hold the same keys, and m_used the sum of their costs.
    std::unordered_map<quint64, std::list<Kept>::iterator> m_index;
    qint64 m_budget = PictureLimits::DefaultBudget;
    qint64 m_used = 0;
};

// Keys are not reused, and the atomic counter keeps them distinct across threads.
quint64 nextKey()
{
    static std::atomic<quint64> counter { 0 };
    return ++counter;
}

} // namespace

struct PictureStore::Entry {
    explicit Entry(const QByteArray &stored)
        : bytes(stored)
        , size(storedPictureSize(stored.constData(), stored.size()))
    {
    }
    ~Entry() { DecodedPictures::instance().forget(key); }
    Entry(const Entry &) = delete;
    Entry &operator=(const Entry &) = delete;

    const QByteArray bytes;
    const QSize size;
    const quint64 key = nextKey();
    // Mutable because entries are held as const, and a failed decode is noticed only in picture()
    // or thumbnail().
    mutable std::atomic<bool> undecodable { false };
};

QSize storedPictureSize(const char *data, qsizetype size)
{
    // 18 bytes cover the file header and the header size read next.
    if (size < FileHeaderSize + 4 || data[0] != 'B' || data[1] != 'M') {
        return {};
    }
    const auto infoSize = readLE<std::uint32_t>(data + 14);
    qint64 width = 0;
    qint64 height = 0;
    // The core header stores its sides as 16-bit numbers, the larger headers as signed 32-bit
    // ones.
    if (infoSize == CoreHeaderSize && size >= FileHeaderSize + CoreHeaderSize) {
        width = readLE<std::uint16_t>(data + 18);
        height = readLE<std::uint16_t>(data + 20);
    } else if (infoSize >= InfoHeaderSize && size >= FileHeaderSize + InfoHeaderSize) {
        width = readLE<std::int32_t>(data + 18);
        height = readLE<std::int32_t>(data + 22);
        height = height < 0 ? -height : height; // negative: stored top-down
    } else {
        return {};
    }
    // The lowest int32 as height becomes 2147483648 in 64 bits and is rejected here, as it no
    // longer fits an int.
    if (width <= 0 || height <= 0 || width > std::numeric_limits<int>::max()
        || height > std::numeric_limits<int>::max()) {
        return {};
    }
    return { int(width), int(height) };
}

QImage decodeStoredPicture(const char *data, qsizetype size)
{
    // The size is checked before any pixel memory is allocated.
    const QSize header = storedPictureSize(data, size);
    if (!header.isValid() || overLimit(header)) {
        return {};
    }
    QImage plain = decodePlainBitmap(data, size);
    if (!plain.isNull()) {
        return plain;
    }
    // fromRawData does not copy, so `data` must stay valid until the reader is done.
    QByteArray bytes = QByteArray::fromRawData(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "BMP");
    reader.setAllocationLimit(ReaderAllocationLimitMb);
    QImage image = reader.read();
    // Checks the size the reader actually produced, not just the one in the header.
    if (image.isNull() || overLimit(image.size())) {
        return {};
    }
    return readyToDraw(std::move(image));
}

// A null picture gives empty bytes, which count as Empty when checked.
QByteArray encodeStoredPicture(const QImage &picture)
{
    QByteArray bytes;
    if (picture.isNull()) {
        return bytes;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (picture.hasAlphaChannel()) {
        // A bitmap keeps no transparency: see-through parts become the
        // white the shell and the question windows are drawn on.
        QImage flat(picture.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, picture);
        painter.end();
        flat.save(&buffer, "BMP");
    } else {
        picture.save(&buffer, "BMP");
    }
    return bytes;
}

StoredPictureState checkStoredPicture(const QByteArray &bytes)
{
    if (bytes.isEmpty()) {
        return StoredPictureState::Empty;
    }
    const QSize size = storedPictureSize(bytes.constData(), bytes.size());
    if (!size.isValid()) {
        return StoredPictureState::Undecodable;
    }
    if (overLimit(size)) {
        return StoredPictureState::TooLarge;
    }
    // Decodes the whole picture to be certain, unlike PictureStore::state(), which relies on the
    // header and on earlier failures.
    return decodeStoredPicture(bytes.constData(), bytes.size()).isNull() ? StoredPictureState::Undecodable
                                                                         : StoredPictureState::Readable;
}

QImage PictureStore::picture(int index) const
{
    if (!contains(index)) {
        return {};
    }
    const Entry &e = *m_entries[index];
    if (!e.size.isValid() || overLimit(e.size) || e.undecodable) {
        return {};
    }
    // A null result for lack of room does not mark the entry, so a later call can succeed.
    return DecodedPictures::instance().obtain(e.key, decodedCost(e.size), [&e] {
        QImage decoded = decodeStoredPicture(e.bytes.constData(), e.bytes.size());
        if (decoded.isNull()) {
            e.undecodable = true; // not tried again on every paint
        }
        return decoded;
    });
}

QImage PictureStore::thumbnail(int index, const QSize &bound) const
{
    if (!contains(index) || bound.isEmpty()) {
        return {};
    }
    const Entry &e = *m_entries[index];
    if (!e.size.isValid() || overLimit(e.size) || e.undecodable) {
        return {};
    }
    QImage full = DecodedPictures::instance().peek(e.key);
    if (full.isNull()) {
        // The result is not put in the cache, so making thumbnails evicts nothing.
        full = decodeStoredPicture(e.bytes.constData(), e.bytes.size());
        if (full.isNull()) {
            e.undecodable = true;
            return {};
        }
    }
    // Small pictures are not enlarged; larger ones keep their proportions, so 400 x 200 in a bound
    // of 100 x 100 becomes 100 x 50.
    if (full.width() <= bound.width() && full.height() <= bound.height()) {
        return full.copy(); // a copy of its own: the store's picture may be dropped
    }
    return full.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QSize PictureStore::pictureSize(int index) const
{
    return contains(index) ? m_entries[index]->size : QSize();
}

// A picture with a good header counts as Readable until a decode has failed.
StoredPictureState PictureStore::state(int index) const
{
    if (!contains(index)) {
        return StoredPictureState::Empty;
    }
    const Entry &e = *m_entries[index];
    if (e.bytes.isEmpty()) {
        return StoredPictureState::Empty;
    }
    if (!e.size.isValid() || e.undecodable) {
        return StoredPictureState::Undecodable;
    }
    return overLimit(e.size) ? StoredPictureState::TooLarge : StoredPictureState::Readable;
}

QByteArray PictureStore::bytes(int index) const
{
    return contains(index) ? m_entries[index]->bytes : QByteArray();
}

// Takes the bytes as they are, readable or not, so bytes() gives them back unchanged. Returns the
// new entry's index.
int PictureStore::appendStored(const QByteArray &bytes)
{
    m_entries.append(std::make_shared<const Entry>(bytes));
    return size() - 1;
}

int PictureStore::append(const QImage &picture)
{
    return appendStored(encodeStoredPicture(picture));
}

void PictureStore::replace(int index, const QImage &picture)
{
    if (contains(index)) {
        m_entries[index] = std::make_shared<const Entry>(encodeStoredPicture(picture));
    }
}

// Later pictures move down by one, so indexes held elsewhere must be adjusted.
void PictureStore::remove(int index)
{
    if (contains(index)) {
        m_entries.removeAt(index);
    }
}

void PictureStore::clear()
{
    m_entries.clear();
}

qint64 PictureStore::decodedBudget()
{
    return DecodedPictures::instance().budget();
}

// Applies to the cache shared by all stores, not to one store.
void PictureStore::setDecodedBudget(qint64 bytes)
{
    DecodedPictures::instance().setBudget(bytes);
}

qint64 PictureStore::decodedBytes()
{
    return DecodedPictures::instance().used();
}

} // namespace zorvo
