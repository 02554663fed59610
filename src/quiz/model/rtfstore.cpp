/*
 * Manages RTF documents by index in a list that the store refers to but does not own. Entry and
 * Write check the index, and StoreEdited chooses between rewriting an entry and appending one.
 */
#include "rtfstore.h"

#include "rtf/rtfcodec.h"

#include <QTextDocument>

namespace zorvo {

void RtfStore::Clear()
{
    m_strings.clear();
}

int RtfStore::Append()
{
    m_strings.append(stringstream());
    return int(m_strings.size() - 1);
}

bool RtfStore::Read(int n, QTextDocument &document) const
{
    const stringstream *entry = Entry(n);
    if (!entry) {
        return false;
    }
    if (entry->isEmpty()) {
        document.clear();
    } else {
        ReadRtf(*entry, document);
    }
    return true;
}

bool RtfStore::Write(int n, const QTextDocument &document)
{
    if (n < 0 || n >= m_strings.size()) {
        return false;
    }
    m_strings[n] = WriteRtf(document);
    return true;
}

int RtfStore::StoreEdited(int tag, const QTextDocument &edited)
{
    const stringstream *entry = Entry(tag);
    const bool sameWording = entry && RtfPlainText(*entry) == edited.toPlainText();
    // Append can move the list's elements, so entry must not be used after this line. A tag
    // without an entry also takes this path.
    const int n = sameWording ? tag : Append();
    Write(n, edited);
    return n;
}

const stringstream *RtfStore::Entry(int n) const
{
    return n >= 0 && n < m_strings.size() ? &m_strings.at(n) : nullptr;
}

} // namespace zorvo
