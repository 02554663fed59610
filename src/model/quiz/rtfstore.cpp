/*
 * Keeps numbered RTF documents in a list owned elsewhere, checking the number before each read or
 * write. An edited text goes back to its old number or gets a new one, depending on whether its
 * plain wording changed.
 */
#include "rtfstore.h"

#include "rtf/rtfcodec.h"

#include <QTextDocument>

namespace zorvo {

void RtfStore::clear()
{
    m_strings.clear();
}

int RtfStore::append()
{
    m_strings.append(RtfDocument());
    return int(m_strings.size() - 1);
}

bool RtfStore::read(int n, QTextDocument &document) const
{
    const RtfDocument *stored = entry(n);
    if (!stored) {
        return false;
    }
    if (stored->isEmpty()) {
        document.clear();
    } else {
        readRtf(*stored, document);
    }
    return true;
}

bool RtfStore::write(int n, const QTextDocument &document)
{
    if (n < 0 || n >= m_strings.size()) {
        return false;
    }
    m_strings[n] = writeRtf(document);
    return true;
}

int RtfStore::storeEdited(int tag, const QTextDocument &edited)
{
    const RtfDocument *stored = entry(tag);
    // Compared before append(), which may move the list's storage and leave stored dangling.
    const bool sameWording = stored && rtfPlainText(*stored) == edited.toPlainText();
    const int n = sameWording ? tag : append();
    write(n, edited);
    return n;
}

const RtfDocument *RtfStore::entry(int n) const
{
    return n >= 0 && n < m_strings.size() ? &m_strings.at(n) : nullptr;
}

} // namespace zorvo
