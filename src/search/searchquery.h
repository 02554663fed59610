#pragma once

#include <QList>
#include <QString>

#include <functional>

// What a reader types into the search field, read as plain words: words in
// any form, "phrases in quotes" and a trailing * for the start of a word.
// Nothing else has a meaning of its own: operators of the search engine, its
// brackets and column names are words like any other, so no input can make
// a malformed query or one that means something else.

namespace zorvo::search {

struct SearchTerm {
    QString text; // the words as typed; several words make a phrase
    bool prefix = false; // the last word may go on
    friend bool operator==(const SearchTerm &, const SearchTerm &) = default;
};

class SearchQuery {
public:
    static constexpr qsizetype MaxLength = 500; // characters read of the input
    static constexpr qsizetype MaxTerms = 16;

    static SearchQuery parse(const QString &input);

    const QList<SearchTerm> &terms() const { return m_terms; }
    bool isEmpty() const { return m_terms.isEmpty(); }
    // The query in the search engine's syntax: every term a quoted string,
    // all of them required. startOf(word) gives what to look for of the
    // folded last word of a prefix term; without it the word is kept whole.
    QString matchExpression(const std::function<QString(const QString &word)> &startOf = {}) const;

private:
    QList<SearchTerm> m_terms;
};

} // namespace zorvo::search
