#pragma once

#include "testrecords.h"

class QTextDocument;

namespace zorvo {

// The package's list of RTF documents, numbered from 0 in list order. Input
// fields and labels name the document they show by its number, and several
// may show the same one. Documents are only added or rewritten.
class RtfStore {
public:
    explicit RtfStore(QList<RtfDocument> &strings)
        : m_strings(strings)
    {
    }

    // Frees every document.
    void clear();
    // Adds an empty document at the end; returns its number, the old count.
    int append();
    // Loads document n into the document, from its start; an empty document
    // leaves it empty. Returns false, changing nothing, when there is no n.
    bool read(int n, QTextDocument &document) const;
    // Replaces document n with the document's RTF. Returns false, changing
    // nothing, when there is no n.
    bool write(int n, const QTextDocument &document);
    int count() const { return int(m_strings.size()); }
    // The string editor's "Ok" for document tag (-1 for a field that has
    // none yet): stores the edited text and returns the number of the
    // document that holds it. A new text, or a text whose wording differs
    // from document tag, is appended as a new document, so that the old
    // one stays for the components that show it; a change of formatting
    // alone rewrites document tag in place, for every component showing it.
    int storeEdited(int tag, const QTextDocument &edited);
    // The bytes of document n, or null when there is no n.
    const RtfDocument *entry(int n) const;

private:
    QList<RtfDocument> &m_strings;
};

} // namespace zorvo
