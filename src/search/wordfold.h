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
bool IsWordChar(char32_t c);
// Lower case, with "ё" as "е".
char32_t FoldChar(char32_t c);
// The folded form of a word (letters outside words are left out).
QString FoldWord(const QString &word);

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

    // The stem of a folded word given in UTF-8. The view lives until the
    // next call.
    std::string_view stem(std::string_view folded);
    // Folds and stems a word.
    QString stem(const QString &word);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Calls visit(start, end, folded) for every word of UTF-8 text, with the
// byte offsets of the word in the text and its folded UTF-8 form.
template<typename Visit> void ForEachWord(std::string_view text, Visit &&visit);
// The same words' places alone, without their folded forms: cheaper, for
// the passes that only need to know where the words lie.
template<typename Visit> void ForEachWordSpan(std::string_view text, Visit &&visit);

namespace detail {
// Decodes one UTF-8 character at text[i], moving i past it; an invalid byte
// reads as U+FFFD.
char32_t DecodeUtf8(std::string_view text, std::size_t &i);
void AppendUtf8(std::string &out, char32_t c);
// 0 a digit, 1 a Cyrillic letter, 2 another letter, -1 a combining mark.
inline int WordCharKind(char32_t c)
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
inline bool SameWordKind(int kind, char32_t c)
{
    const int k = WordCharKind(c);
    return k == kind || k == -1;
}
// A word with combining marks, in composed form ("й" typed as "и" + breve).
std::string ComposeWord(const std::string &folded);
} // namespace detail

namespace detail {
template<bool Fold, typename Visit> void ScanWords(std::string_view text, Visit &&visit)
{
    std::string folded;
    [[maybe_unused]] bool marks = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        char32_t c = detail::DecodeUtf8(text, i);
        if (!IsWordChar(c)) {
            continue;
        }
        folded.clear();
        marks = false;
        const int kind = detail::WordCharKind(c);
        std::size_t end = i;
        for (;;) {
            if constexpr (Fold) {
                if (c >= 0x300 && c <= 0x36F) {
                    marks = true;
                }
                detail::AppendUtf8(folded, FoldChar(c));
            }
            end = i;
            if (i >= text.size()) {
                break;
            }
            std::size_t next = i;
            c = detail::DecodeUtf8(text, next);
            // Digits, Cyrillic and other letters run together only in text
            // that lost its spaces ("сети1.3", "Wi-FiТест"): they part there.
            if (!IsWordChar(c) || !detail::SameWordKind(kind, c)) {
                break;
            }
            i = next;
        }
        if constexpr (Fold) {
            if (marks) {
                folded = detail::ComposeWord(folded);
            }
            visit(start, end, std::string_view(folded));
        } else {
            visit(start, end);
        }
    }
}

} // namespace detail

template<typename Visit> void ForEachWord(std::string_view text, Visit &&visit)
{
    detail::ScanWords<true>(text, std::forward<Visit>(visit));
}

template<typename Visit> void ForEachWordSpan(std::string_view text, Visit &&visit)
{
    detail::ScanWords<false>(text, std::forward<Visit>(visit));
}

} // namespace zorvo::search
