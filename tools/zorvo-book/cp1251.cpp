/*
 * Converts text between Windows-1251 bytes and QString by indexing tables, which are filled from
 * fromCp1251 and toCp1251 on the first call of either function. Both functions share that one
 * table object, and call the converters directly when its oneToOne flag is false.
 */
#include "cp1251.h"

#include <array>
#include <memory>

namespace zorvo::booktool {

namespace {

struct Tables {
    bool oneToOne = false; // every byte decodes to one character and back
    std::array<char16_t, 256> decode {};
    // The index is a UTF-16 code unit and the value its byte, or -1 when no byte stands for it.
    std::array<std::int16_t, 65536> encode {};
};

const Tables &tables()
{
    static const std::unique_ptr<Tables> t = [] {
        auto t = std::make_unique<Tables>();
        t->encode.fill(-1);
        QByteArray all(256, Qt::Uninitialized);
        for (int i = 0; i < 256; ++i) {
            all[i] = char(i);
        }
        const QString decoded = fromCp1251(all);
        if (decoded.size() != 256 || toCp1251(decoded) != all) {
            return t;
        }
        for (int i = 0; i < 256; ++i) {
            const char16_t c = decoded[i].unicode();
            t->decode[std::size_t(i)] = c;
            t->encode[c] = std::int16_t(i);
        }
        t->oneToOne = true;
        return t;
    }();
    return *t;
}

} // namespace

QString decodeCp1251(const char *data, qsizetype size)
{
    const Tables &t = tables();
    if (!t.oneToOne) {
        return fromCp1251(data, size);
    }
    QString text(size, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < size; ++i) {
        out[i] = t.decode[std::uint8_t(data[i])];
    }
    return text;
}

bool encodeCp1251(QStringView text, QByteArray &out)
{
    const Tables &t = tables();
    if (t.oneToOne) {
        out.resize(text.size());
        char *bytes = out.data();
        bool exact = true;
        for (qsizetype i = 0; i < text.size() && exact; ++i) {
            const std::int16_t b = t.encode[text[i].unicode()];
            // A missing character gives -1, which ends the loop; the half-filled output is then
            // replaced below by the converter's whole result.
            exact = b >= 0;
            bytes[i] = char(b);
        }
        if (exact) {
            return true;
        }
    }
    out = toCp1251(text.toString());
    return t.oneToOne ? false : fromCp1251(out) == text;
}

} // namespace zorvo::booktool
