#pragma once

#include "bytereader.h"
#include "scrambler.h"

#include <QString>

class QIODevice;

namespace zorvo {

// Reads a scrambled file from a device a piece at a time: each piece is
// unscrambled as it arrives, straight into the records it is read into, and
// folded into the check (the exclusive-or of all plain bytes). A part of the
// file may carry a layer of its own (the test package inside a book file):
// while it is entered, its bytes are unscrambled once more and the reader
// ends where the part ends.
class ScrambledFileSource final : public ByteSource {
public:
    // Reads `size` bytes from the device's current position.
    ScrambledFileSource(QIODevice &device, qint64 size, ScrambleDirection direction);

    qsizetype remaining() const override;
    bool read(void *target, qsizetype n) override;
    bool skip(qsizetype n) override;

    // The next n bytes are a part scrambled on its own; false when fewer remain.
    bool enterPart(qsizetype n, ScrambleDirection direction);
    // Back to the whole file, past whatever of the part was not read.
    bool leavePart();
    // Reads the rest of the file only to fold it into the check.
    bool readToEnd();

    std::uint8_t check() const { return m_check; }
    // The device gave fewer bytes than it was asked for.
    bool failed() const { return m_failed; }

private:
    QIODevice &m_device;
    const qint64 m_size;
    const ScrambleDirection m_direction;
    qint64 m_pos = 0;
    qint64 m_partStart = -1; // -1: no part entered
    qint64 m_partEnd = 0;
    ScrambleDirection m_partDirection = ScrambleDirection::Forward;
    std::uint8_t m_check = 0;
    bool m_failed = false;
};

} // namespace zorvo
