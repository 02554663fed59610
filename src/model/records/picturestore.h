#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>

#include <memory>

namespace zorvo {

// Limits on decoded pictures, shared by every store of the process.
namespace PictureLimits {
// A picture with more pixels than this is never decoded: it shows empty.
inline constexpr qint64 MaxPixels = 64'000'000;
// What the decoded pictures of all stores may take together by default.
inline constexpr qint64 DefaultBudget = qint64(256) << 20;
} // namespace PictureLimits

// What the bytes of a stored picture turn out to hold.
enum class StoredPictureState {
    Readable,
    Empty, // no bytes: a picture that did not decode when it was stored
    Undecodable, // not a bitmap this program reads
    TooLarge, // more pixels than PictureLimits::MaxPixels
};

// An ordered list of pictures as a book or a test package stores them: each
// picture is kept as its stored bytes (a BMP file) and decoded only when it is
// first asked for. Decoded pictures of all stores share one budget; when a
// new one does not fit, those asked for longest ago and no longer shown by
// any control are dropped first. A picture that cannot be decoded, that is
// over the limit or that does not fit beside the pictures on screen shows as
// the empty (null) picture.
//
// A picture's number is its place in the list. References to it (−2 default,
// −1 none, n >= 0 for book pictures; "-1" and decimal numbers for test
// pictures) are the callers' to keep: remove() moves the later pictures up
// one place and leaves the renumbering to them. Copies share the stored
// bytes and the decoded pictures.
class PictureStore {
public:
    int size() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    bool contains(int index) const { return index >= 0 && index < size(); }

    // The picture, decoded within the budget; null as described above, and
    // for an index that names no picture.
    QImage picture(int index) const;
    // The picture scaled to fit `bound`, keeping its proportions and never
    // enlarged. The full picture is decoded only for the moment it takes.
    QImage thumbnail(int index, const QSize &bound) const;
    // The picture's size as its header gives it, without decoding it;
    // invalid when there is no readable header.
    QSize pictureSize(int index) const;
    StoredPictureState state(int index) const;
    // The stored bytes, which saving writes back unchanged.
    QByteArray bytes(int index) const;

    // A picture as a file stores it (the readers). Returns its number.
    int appendStored(const QByteArray &bytes);
    // A new picture (loaded by an author): stored as a BMP file.
    int append(const QImage &picture);
    void replace(int index, const QImage &picture);
    void remove(int index);
    void clear();

    // The decoded pictures of all stores together.
    static qint64 decodedBudget();
    static void setDecodedBudget(qint64 bytes);
    static qint64 decodedBytes();

private:
    struct Entry;
    QList<std::shared_ptr<const Entry>> m_entries;
};

// The header's size of a stored BMP file; invalid when it has none.
QSize storedPictureSize(const char *data, qsizetype size);
StoredPictureState checkStoredPicture(const QByteArray &bytes);

// Decodes a stored picture whole (not kept by any store), in a format that
// is drawn without conversion; null when it does not decode or is over the
// limit.
QImage decodeStoredPicture(const char *data, qsizetype size);
// A picture as a BMP file; a null picture gives no bytes.
QByteArray encodeStoredPicture(const QImage &picture);

} // namespace zorvo
