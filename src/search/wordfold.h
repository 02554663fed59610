#pragma once

#include <QString>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

// Words as the search sees them, the same in the index, in queries and in
// the highlighting of a page: runs of letters, digits and combining marks,
// folded to lower case with "ё" read as "е", then cut to their stems by the
// Snowball stemmers (Russian for Cyrillic words, English for Latin ones).

namespace zorvo::search {

// A letter, a digit or a combining mark.
bool isWordChar(char32_t c);
// Lower case, with "ё" as "е".
char32_t foldChar(char32_t c);
// The folded form of a word (letters outside words are left out).
QString foldWord(const QString &word);
// The folded UTF-8 form of one word as forEachWordSpan finds it in a text.
std::string foldSpan(std::string_view word);

// The Snowball stemmers with a cache of the words they have seen. Not safe
// to share between threads: every index connection makes its own.
class Stemmer {
public:
    // Longer words are cut to this many bytes before they are stemmed, so a
    // page of one endless "word" costs no more than a page of short ones.
    static constexpr std::size_t MaxWordBytes = 120;

    Stemmer();
    ~Stemmer();
    Stemmer(const Stemmer &) = delete;
    Stemmer &operator=(const Stemmer &) = delete;

    // The stem of one word in UTF-8 as forEachWordSpan finds it, folded or
    // as written: the words a text repeats are looked up by their bytes and
    // folded only the first time. The view lives until the next call.
    std::string_view stem(std::string_view word);
    // Folds and stems a word.
    QString stem(const QString &word);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Calls visit(start, end, folded) for every word of UTF-8 text, with the
// byte offsets of the word in the text and its folded UTF-8 form.
template<typename Visit> void forEachWord(std::string_view text, Visit &&visit);
// The same words' places alone, without their folded forms: cheaper, for
// the passes that only need to know where the words lie.
template<typename Visit> void forEachWordSpan(std::string_view text, Visit &&visit);

namespace detail {
bool isWordCharOutsideRussian(char32_t c);
inline bool isWordCharFast(char32_t c)
{
    if (c < 0x80) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    }
    return (c >= 0x400 && c <= 0x45F) || isWordCharOutsideRussian(c);
}

// Decodes one UTF-8 character at text[i], moving i past it; an invalid byte
// reads as U+FFFD.
inline char32_t decodeUtf8(std::string_view text, std::size_t &i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int length = 0;
    char32_t c = 0;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        c = b0 & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + std::size_t(length) > text.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k < length; ++k) {
        const unsigned char b = byte(i + std::size_t(k));
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (b & 0x3F);
    }
    i += std::size_t(length);
    return c;
}
void appendUtf8(std::string &out, char32_t c);
// 0 a digit, 1 a Cyrillic letter, 2 another letter, -1 a combining mark.
inline int wordCharKind(char32_t c)
{
    if (c >= '0' && c <= '9') {
        return 0;
    }
    if (c >= 0x400 && c <= 0x4FF) {
        return 1;
    }
    if (c >= 0x300 && c <= 0x36F) {
        return -1;
    }
    return 2;
}
inline bool sameWordKind(int kind, char32_t c)
{
    const int k = wordCharKind(c);
    return k == kind || k == -1;
}
} // namespace detail

template<typename Visit> void forEachWordSpan(std::string_view text, Visit &&visit)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        char32_t c = detail::decodeUtf8(text, i);
        if (!detail::isWordCharFast(c)) {
            continue;
        }
        const int kind = detail::wordCharKind(c);
        while (i < text.size()) {
            std::size_t next = i;
            c = detail::decodeUtf8(text, next);
            // Digits, Cyrillic and other letters run together only in text
            // that lost its spaces ("сети1.3", "Wi-FiТест"): they part there.
            if (!detail::isWordCharFast(c) || !detail::sameWordKind(kind, c)) {
                break;
            }
            i = next;
        }
        visit(start, i);
    }
}

template<typename Visit> void forEachWord(std::string_view text, Visit &&visit)
{
    forEachWordSpan(text, [&](std::size_t start, std::size_t end) {
        const std::string folded = foldSpan(text.substr(start, end - start));
        visit(start, end, std::string_view(folded));
    });
}

} // namespace zorvo::search
