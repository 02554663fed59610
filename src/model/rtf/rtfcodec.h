#pragma once

// The rich text of questions and labels is kept as RTF documents, as a
// Windows rich-text editor saves them: Windows-1251 text, Cyrillic escaped as
// \'hh. These functions move it between those bytes and a QTextDocument, and
// read the documents that word processors write as well.

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace zorvo {

// Clears the document and fills it with the text and formatting of the RTF
// bytes: fonts, point sizes, bold, italic, underline, strike-out, super- and
// subscript, text and background colours, alignment, indents and spacing,
// paragraphs and line breaks, tables and list items. Runs that name no font
// or size take the document's default (its style sheet's default style or
// \defchp); a document that names none leaves them to the document's own
// font. Anything it does not know is passed over, and any bytes at all,
// however broken, are read without harm.
void readRtf(const QByteArray &rtf, QTextDocument &document);

// The document as Windows-1251 RTF: characters that code page has as \'hh,
// the others as \uN, tables and lists as word processors read them. What it
// writes reads back to the same text and the same formatting.
QByteArray writeRtf(const QTextDocument &document);

// The text of an RTF document without its formatting, paragraphs and line
// breaks as '\n'.
QString rtfPlainText(const QByteArray &rtf);

} // namespace zorvo
