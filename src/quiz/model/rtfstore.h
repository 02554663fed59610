#pragma once

#include "testrecords.h"

class QTextDocument;

namespace zorvo {

// The package's list of RTF documents, numbered from 0 in list order. Input
// fields and labels name the document they show by its number, and several
// may show the same one. Documents are only added or rewritten.
class RtfStore {
public:
    explicit RtfStore(QList<stringstream> &strings)
        : m_strings(strings)
    {
    }

    // Frees every document.
    void Clear();
    // Adds an empty document at the end; returns its number, the old count.
    int Append();
    // Loads document n into the document, from its start; an empty document
    // leaves it empty. Returns false, changing nothing, when there is no n.
    bool Read(int n, QTextDocument &document) const;
    // Replaces document n with the document's RTF. Returns false, changing
    // nothing, when there is no n.
    bool Write(int n, const QTextDocument &document);
    int Count() const { return int(m_strings.size()); }
    // The bytes of document n, or null when there is no n.
    const stringstream *Entry(int n) const;

private:
    QList<stringstream> &m_strings;
};

} // namespace zorvo
