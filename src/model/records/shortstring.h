#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

namespace zorvo {

// Text of the records as it lies on disk: Windows-1251 bytes.
QByteArray toCp1251(const QString &text);
QString fromCp1251(const char *data, qsizetype size);
inline QString fromCp1251(const QByteArray &bytes)
{
    return fromCp1251(bytes.constData(), bytes.size());
}

// Whether a tree caption keeps the line breaks it may hold.
enum class LineBreaks { Replace, Keep };

// Control characters, which no author types and a damaged or hostile file
// may hold, are shown as U+FFFD; a tree caption keeps its CR and LF.
bool isControlCharacter(QChar c, LineBreaks lineBreaks = LineBreaks::Replace);
bool hasControlCharacters(const QString &text, LineBreaks lineBreaks = LineBreaks::Replace);
// The text as a control shows it.
QString shownText(const QString &text, LineBreaks lineBreaks = LineBreaks::Replace);

// A 256-byte record string: a length byte and up to 255 Windows-1251 bytes.
// Storing a shorter text leaves the bytes after it as they lie: records are
// copied and written whole, so those bytes travel with the file unchanged.
struct ShortString {
    static constexpr int MaxLength = 255;

    std::uint8_t length = 0;
    std::array<char, MaxLength> bytes {};

    QString text() const;
    // Cuts the text to 255 characters before it is stored.
    void setText(const QString &text);

    QByteArray rawText() const { return QByteArray(bytes.data(), length); }
    void setRawText(const QByteArray &raw);

    bool isEmpty() const { return length == 0; }

    // Exact comparison: the same length and the same bytes, case included.
    friend bool operator==(const ShortString &a, const ShortString &b)
    {
        return a.length == b.length && std::equal(a.bytes.begin(), a.bytes.begin() + a.length, b.bytes.begin());
    }

    static ShortString fromText(const QString &text)
    {
        ShortString s;
        s.setText(text);
        return s;
    }
};
static_assert(sizeof(ShortString) == 256);
static_assert(alignof(ShortString) == 1);
static_assert(offsetof(ShortString, bytes) == 1);

} // namespace zorvo
