/*
 * Wraps the RTF reader and writer; plain text goes through a throwaway QTextDocument.
 */
#include "rtfcodec.h"

#include "rtfshared.h"

#include <QTextDocument>

namespace zorvo {

void readRtf(const QByteArray &rtf, QTextDocument &document)
{
    // Reading is not an edit the user could undo.
    const bool undo = document.isUndoRedoEnabled();
    // Switching undo off also empties the undo stack, so earlier steps cannot be replayed on the
    // new text.
    document.setUndoRedoEnabled(false);
    document.clear();
    rtf::read(rtf, document);
    document.setUndoRedoEnabled(undo);
}

QByteArray writeRtf(const QTextDocument &document)
{
    return rtf::write(document);
}

QString rtfPlainText(const QByteArray &rtf)
{
    QTextDocument document;
    readRtf(rtf, document);
    return document.toPlainText();
}

} // namespace zorvo
