#include "wordfold.h"

#include <QChar>
#include <QList>

#include <libstemmer.h>

#include <unordered_map>

namespace zorvo::search {

bool IsWordChar(char32_t c)
{
    if (c < 0x80) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    }
    if (c >= 0x400 && c <= 0x45F) {
        return true; // the Cyrillic letters of Russian and its neighbours
    }
    if (c > 0x10FFFF) {
        return false;
    }
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return QChar::isLetterOrNumber(c);
    }
}

char32_t FoldChar(char32_t c)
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
    return c > 0x10FFFF ? c : QChar::toLower(c);
}

QString FoldWord(const QString &word)
{
    QString out;
    out.reserve(word.size());
    for (char32_t c : word.toUcs4()) {
        if (IsWordChar(c)) {
            out.append(QString::fromUcs4(&c, 1));
        }
    }
    const QString composed = out.normalized(QString::NormalizationForm_C);
    QString folded;
    folded.reserve(composed.size());
    for (char32_t c : composed.toUcs4()) {
        const char32_t f = FoldChar(c);
        folded.append(QString::fromUcs4(&f, 1));
    }
    return folded;
}

namespace detail {

char32_t DecodeUtf8(std::string_view text, std::size_t &i)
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

void AppendUtf8(std::string &out, char32_t c)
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

std::string ComposeWord(const std::string &folded)
{
    const QString composed
        = QString::fromUtf8(folded.data(), qsizetype(folded.size())).normalized(QString::NormalizationForm_C);
    std::string out;
    out.reserve(folded.size());
    for (char32_t c : composed.toUcs4()) {
        AppendUtf8(out, FoldChar(c));
    }
    return out;
}

} // namespace detail

namespace {

enum class Script { Cyrillic, Latin, Other };

Script scriptOf(std::string_view folded)
{
    bool latin = false;
    std::size_t i = 0;
    while (i < folded.size()) {
        const char32_t c = detail::DecodeUtf8(folded, i);
        if (c >= 0x400 && c <= 0x4FF) {
            return Script::Cyrillic;
        }
        if ((c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0x24F)) {
            latin = true;
        }
    }
    return latin ? Script::Latin : Script::Other;
}

// Heterogeneous lookup: a word is looked up by its view, stored once.
struct ViewHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

} // namespace

struct Stemmer::Private {
    // Enough for the vocabulary of a large book; past it the cache starts over.
    static constexpr std::size_t MaxCached = 200000;

    sb_stemmer *russian = sb_stemmer_new("russian", "UTF_8");
    sb_stemmer *english = sb_stemmer_new("english", "UTF_8");
    std::unordered_map<std::string, std::string, ViewHash, std::equal_to<>> cache;
    std::string scratch;

    ~Private()
    {
        sb_stemmer_delete(russian);
        sb_stemmer_delete(english);
    }
};

Stemmer::Stemmer()
    : d(std::make_unique<Private>())
{
    d->cache.reserve(4096);
}

Stemmer::~Stemmer() = default;

std::string_view Stemmer::stem(std::string_view folded)
{
    if (folded.size() > MaxWordBytes) {
        std::size_t cut = MaxWordBytes;
        while (cut > 0 && (static_cast<unsigned char>(folded[cut]) & 0xC0) == 0x80) {
            --cut; // not inside a character
        }
        folded = folded.substr(0, cut);
    }
    if (const auto it = d->cache.find(folded); it != d->cache.end()) {
        return it->second;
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
    std::string stemmed(folded);
    if (stemmer) {
        const sb_symbol *out
            = sb_stemmer_stem(stemmer, reinterpret_cast<const sb_symbol *>(folded.data()), int(folded.size()));
        if (out) {
            stemmed.assign(reinterpret_cast<const char *>(out), std::size_t(sb_stemmer_length(stemmer)));
        }
    }
    if (stemmed.empty()) {
        stemmed = folded; // a stem is never nothing
    }
    if (d->cache.size() >= Private::MaxCached) {
        d->cache.clear();
    }
    return d->cache.emplace(std::string(folded), std::move(stemmed)).first->second;
}

QString Stemmer::stem(const QString &word)
{
    const QByteArray folded = FoldWord(word).toUtf8();
    const std::string_view s = stem(std::string_view(folded.constData(), std::size_t(folded.size())));
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace zorvo::search
