/*
 * Folds words to a common lowercase spelling and reduces them to stems with the Snowball stemmers
 * for Russian and English. A word's raw bytes are first looked up in a cache; on a miss the word
 * is folded, cut to a maximum length, matched to a stemmer by its script, stemmed and stored.
 * Views returned by the stemmer point into its own buffers, so a caller must use or copy them
 * before the next call. The buffers are changed without locking, so one stemmer must not be used
 * from two threads at once.
 */
#include "wordfold.h"

#include <QChar>
#include <QList>

#include <libstemmer.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zorvo::search {

bool isWordChar(char32_t c)
{
    return detail::isWordCharFast(c);
}

// ASCII and Russian letters are answered by arithmetic, before the slower Unicode table is asked:
// U+0410 plus 0x20 gives U+0430, its small letter.
char32_t foldChar(char32_t c)
{
    if (c < 0x80) {
        return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
    }
    if (c >= 0x410 && c <= 0x42F) {
        return c + 0x20;
    }
    if (c == 0x401 || c == 0x451) {
        return 0x435; // ё is searched as е
    }
    if (c >= 0x430 && c <= 0x44F) {
        return c;
    }
    // Values past the last Unicode code point are handed back unchanged.
    return c > 0x10FFFF ? c : QChar::toLower(c);
}

// Unlike foldSpan, this drops characters that belong to no word. Composition comes before folding,
// so that "Е" with a combining diaeresis becomes "Ё" and then "е", just like the single letter.
QString foldWord(const QString &word)
{
    QString out;
    out.reserve(word.size());
    for (char32_t c : word.toUcs4()) {
        if (isWordChar(c)) {
            out.append(QString::fromUcs4(&c, 1));
        }
    }
    const QString composed = out.normalized(QString::NormalizationForm_C);
    QString folded;
    folded.reserve(composed.size());
    for (char32_t c : composed.toUcs4()) {
        const char32_t f = foldChar(c);
        folded.append(QString::fromUcs4(&f, 1));
    }
    return folded;
}

namespace detail {

// Answers false for ASCII and for U+0400 to U+045F even where they are letters: the caller must
// have decided those ranges itself.
bool isWordCharOutsideRussian(char32_t c)
{
    if (c < 0x80 || (c >= 0x400 && c <= 0x45F) || c > 0x10FFFF) {
        return false;
    }
    // Combining marks count as part of a word, or a letter typed as base and mark would split it.
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return QChar::isLetterOrNumber(c);
    }
}

// Writes one code point in one to four bytes; "й", U+0439, becomes D0 B9.
void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

} // namespace detail

// Expects one word and keeps all its characters. Without combining marks the first pass is the
// result, which spares the detour through QString.
std::string foldSpan(std::string_view word)
{
    std::string folded;
    folded.reserve(word.size());
    bool marks = false;
    std::size_t i = 0;
    while (i < word.size()) {
        // Decoding also moves i on to the next character.
        const char32_t c = detail::decodeUtf8(word, i);
        marks = marks || (c >= 0x300 && c <= 0x36F);
        detail::appendUtf8(folded, foldChar(c));
    }
    if (!marks) {
        return folded;
    }
    // A word with combining marks, in composed form ("й" typed as "и" + breve).
    const QString composed
        = QString::fromUtf8(folded.data(), qsizetype(folded.size())).normalized(QString::NormalizationForm_C);
    std::string out;
    out.reserve(folded.size());
    // Folded a second time because composing can make new letters: "е" with a diaeresis becomes
    // "ё", which has to end as "е".
    for (char32_t c : composed.toUcs4()) {
        detail::appendUtf8(out, foldChar(c));
    }
    return out;
}

namespace {

enum class Script { Cyrillic, Latin, Other };

// One Cyrillic letter decides at once, even after Latin ones, while Latin is settled only at the
// end of the word. Digits alone, such as 2024, give Other and are not stemmed.
Script scriptOf(std::string_view folded)
{
    bool latin = false;
    std::size_t i = 0;
    while (i < folded.size()) {
        const char32_t c = detail::decodeUtf8(folded, i);
        if (c >= 0x400 && c <= 0x4FF) {
            return Script::Cyrillic;
        }
        if ((c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0x24F)) {
            latin = true;
        }
    }
    return latin ? Script::Latin : Script::Other;
}

std::uint64_t hashOf(std::string_view s)
{
    // The length goes into the seed, so that a short tail padded with zeros differs from the same
    // word ending in real zero bytes. A word of 10 bytes takes one round of 8 and then a padded
    // one of 2.
    std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ s.size();
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        h = (h ^ w) * 0xBF58476D1CE4E5B9ULL;
        h ^= h >> 31;
    }
    std::uint64_t w = 0;
    std::memcpy(&w, s.data() + i, s.size() - i);
    h = (h ^ w) * 0x94D049BB133111EBULL;
    h ^= h >> 29;
    return h | 1; // never 0, the mark of an empty slot
}

// The words already stemmed, by their bytes: open addressing over one block
// of bytes, so that the lookup of a word the text repeats touches little
// memory and allocates nothing.
class StemCache {
public:
    // Enough for the vocabulary of a large book; past it the cache starts over.
    static constexpr std::size_t MaxWords = 200000;
    // Counts words and stems together, and keeps offsets well within the 32 bits of Slot::at.
    static constexpr std::size_t MaxBytes = 16 * 1024 * 1024;

    // The result points to m_found, which the next hit overwrites. The probe ends because at least
    // half of the slots are empty.
    const std::string_view *find(std::string_view word, std::uint64_t hash)
    {
        if (m_slots.empty()) {
            return nullptr;
        }
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t k = hash & mask;; k = (k + 1) & mask) {
            const Slot &slot = m_slots[k];
            if (slot.hash == 0) {
                return nullptr;
            }
            // Equal hashes do not prove equal words, so the bytes are compared too.
            if (slot.hash == hash && slot.wordBytes == word.size()
                && std::memcmp(m_bytes.data() + slot.at, word.data(), word.size()) == 0) {
                m_found = std::string_view(m_bytes.data() + slot.at + slot.wordBytes, slot.stemBytes);
                return &m_found;
            }
        }
    }

    // The stem as stored; it lives until the next insert.
    std::string_view insert(std::string_view word, std::uint64_t hash, std::string_view stem)
    {
        // word and stem must not point into m_bytes, since clearing or appending would pull the
        // text from under them. The caller must also have found the word absent, as duplicates are
        // not looked for here.
        if (m_used >= MaxWords || m_bytes.size() + word.size() + stem.size() > MaxBytes) {
            clear();
        }
        // The first insert grows the empty table to 4096 slots; the 2049th word, with 2049 * 2 =
        // 4098, doubles it to 8192.
        if ((m_used + 1) * 2 > m_slots.size()) {
            grow();
        }
        const std::size_t mask = m_slots.size() - 1;
        std::size_t k = hash & mask;
        while (m_slots[k].hash != 0) {
            k = (k + 1) & mask;
        }
        // An offset, not a pointer: the append may move the block, so the returned view is built
        // after it.
        const auto at = std::uint32_t(m_bytes.size());
        m_bytes.append(word).append(stem);
        // The lengths are kept in 16 bits; Stemmer::stem() inserts no word longer than
        // MaxWordBytes.
        m_slots[k] = { hash, at, std::uint16_t(word.size()), std::uint16_t(stem.size()) };
        ++m_used;
        return std::string_view(m_bytes.data() + at + word.size(), stem.size());
    }

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t at = 0; // the word's bytes, then the stem's
        std::uint16_t wordBytes = 0;
        std::uint16_t stemBytes = 0;
    };

    // The slot table keeps its size, so refilling does not have to grow it again.
    void clear()
    {
        std::fill(m_slots.begin(), m_slots.end(), Slot {});
        m_bytes.clear();
        m_used = 0;
    }

    void grow()
    {
        // After the swap old holds the former slots and m_slots the new, empty ones. Every entry
        // is placed again, because the larger mask can change its home slot; the word bytes stay
        // where they are.
        std::vector<Slot> old(std::max<std::size_t>(m_slots.size() * 2, 4096));
        old.swap(m_slots);
        const std::size_t mask = m_slots.size() - 1;
        for (const Slot &slot : old) {
            if (slot.hash != 0) {
                std::size_t k = slot.hash & mask;
                while (m_slots[k].hash != 0) {
                    k = (k + 1) & mask;
                }
                m_slots[k] = slot;
            }
        }
    }

    std::vector<Slot> m_slots; // a power of two of them, at most half in use
    std::string m_bytes;
    std::size_t m_used = 0;
    std::string_view m_found;
};

} // namespace

// sb_stemmer_new gives null for a language the library lacks; words of that script are then only
// folded, and deleting null does nothing.
struct Stemmer::Private {
    sb_stemmer *russian = sb_stemmer_new("russian", "UTF_8");
    sb_stemmer *english = sb_stemmer_new("english", "UTF_8");
    StemCache cache;
    std::string stemmed; // a word too long for the cache

    ~Private()
    {
        sb_stemmer_delete(russian);
        sb_stemmer_delete(english);
    }
};

Stemmer::Stemmer()
    : d(std::make_unique<Private>())
{
}

// Defined here, where Private is a complete type, as unique_ptr needs for deleting it.
Stemmer::~Stemmer() = default;

std::string_view Stemmer::stem(std::string_view word)
{
    // A word longer than its stem can be is not kept: a page of endless
    // "words" would fill the cache with them.
    const bool cached = word.size() <= MaxWordBytes;
    // The key is the word as written, so "Net" and "net" take two entries, but a hit skips folding
    // as well as stemming.
    const std::uint64_t hash = cached ? hashOf(word) : 0;
    if (cached) {
        if (const std::string_view *found = d->cache.find(word, hash)) {
            return *found;
        }
    }
    std::string folded = foldSpan(word);
    // Measured again after folding. folded[cut] is the first byte to go; if it continues a
    // character (bits 10xxxxxx), the cut moves back to that character's first byte and the whole
    // character is dropped.
    if (folded.size() > MaxWordBytes) {
        std::size_t cut = MaxWordBytes;
        while (cut > 0 && (static_cast<unsigned char>(folded[cut]) & 0xC0) == 0x80) {
            --cut; // not inside a character
        }
        folded.resize(cut);
    }
    sb_stemmer *stemmer = nullptr;
    switch (scriptOf(folded)) {
    case Script::Cyrillic:
        stemmer = d->russian;
        break;
    case Script::Latin:
        stemmer = d->english;
        break;
    case Script::Other:
        break;
    }
    // Both paths build the stem here. A cached word's stem is then copied into the cache, while a
    // long word's view points at this buffer and lasts until the next miss.
    std::string &stemmed = d->stemmed;
    stemmed = folded;
    if (stemmer) {
        // The output lies in the stemmer's own buffer, which its next run overwrites, so it is
        // copied below.
        const sb_symbol *out
            = sb_stemmer_stem(stemmer, reinterpret_cast<const sb_symbol *>(folded.data()), int(folded.size()));
        if (out && sb_stemmer_length(stemmer) > 0) { // a stem is never nothing
            stemmed.assign(reinterpret_cast<const char *>(out), std::size_t(sb_stemmer_length(stemmer)));
        }
    }
    return cached ? d->cache.insert(word, hash, stemmed) : std::string_view(stemmed);
}
// Folding first drops characters outside words, which the byte version would keep. The result is a
// copy and outlives later calls.
QString Stemmer::stem(const QString &word)
{
    const QByteArray folded = foldWord(word).toUtf8();
    const std::string_view s = stem(std::string_view(folded.constData(), std::size_t(folded.size())));
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace zorvo::search
