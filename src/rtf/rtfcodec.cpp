/*
 * Joins callers to the reader and writer in zorvo::rtf; plain text is taken from a temporary
 * document filled by ReadRtf.
 */
#include "rtfcodec.h"

#include "rtfshared.h"

#include <QTextDocument>

namespace zorvo {

void ReadRtf(const QByteArray &rtf, QTextDocument &document)
{
    // Reading is not an edit the user could undo.
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    rtf::read(rtf, document);
    // Restores the caller's setting, but not the undo history, which switching undo off has
    // cleared.
    document.setUndoRedoEnabled(undo);
}

QByteArray WriteRtf(const QTextDocument &document)
{
    return rtf::write(document);
}

QString RtfPlainText(const QByteArray &rtf)
{
    QTextDocument document;
    ReadRtf(rtf, document);
    return document.toPlainText();
}

} // namespace zorvo
