// Fuzzes the RTF reader of the rich-text fields. Any bytes must read without
// harm; what was read must write, and read and write again to the same bytes
// and the same text.

#include "fuzzsupport.h"

#include "rtf/rtfcodec.h"

#include <QTextDocument>

#include <cstddef>
#include <cstdint>

using namespace zorvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A buffer of exactly the input's size, so any read past the end is caught.
    const QByteArray rtf = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument document;
    readRtf(rtf, document);

    const QByteArray written = writeRtf(document);
    QTextDocument again;
    readRtf(written, again);
    fuzz::require(again.toPlainText() == document.toPlainText(), "rich text reads back to the same text");
    fuzz::require(writeRtf(again) == written, "rich text writes the same twice");
    return 0;
}
