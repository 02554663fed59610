/*
 * Streams a scrambled file through one position that only moves forward. Each piece loses the
 * file's layer, is folded into the check, and then loses the part's layer if one is entered.
 * Skipping takes the same path, so check() covers the whole file only after everything has been
 * read or skipped.
 */
#include "scrambledfile.h"

#include <QIODevice>

#include <algorithm>
#include <vector>

namespace zorvo {

namespace {

constexpr qsizetype SkipChunk = 1 << 16;

} // namespace

ScrambledFileSource::ScrambledFileSource(QIODevice &device, qint64 size, ScrambleDirection direction)
    : m_device(device)
    , m_size(std::max<qint64>(0, size))
    , m_direction(direction)
{
}

qsizetype ScrambledFileSource::remaining() const
{
    return qsizetype((m_partStart >= 0 ? m_partEnd : m_size) - m_pos);
}

bool ScrambledFileSource::read(void *target, qsizetype n)
{
    if (n < 0 || n > remaining() || m_failed) {
        return false;
    }
    if (n == 0) {
        return true;
    }
    char *bytes = static_cast<char *>(target);
    // A device may hand over fewer bytes than asked for at a time.
    for (qsizetype done = 0; done < n;) {
        const qint64 got = m_device.read(bytes + done, n - done);
        if (got <= 0) {
            // Bytes may already be gone from the device while m_pos stands still, so every later
            // read is refused.
            m_failed = true;
            return false;
        }
        done += qsizetype(got);
    }
    // Both key phases depend on m_pos, which therefore moves only afterwards: at 13, in a part
    // begun at 10, the file's key stands at 13 % 8 = 5 and the part's at 3.
    scrambleAt(bytes, n, m_direction, m_pos);
    m_check ^= xorOfAll(bytes, n);
    if (m_partStart >= 0) {
        scrambleAt(bytes, n, m_partDirection, m_pos - m_partStart);
    }
    m_pos += n;
    return true;
}

bool ScrambledFileSource::skip(qsizetype n)
{
    if (n < 0 || n > remaining()) {
        return false;
    }
    // Skipped bytes count for the check too, so they are read all the same.
    std::vector<char> scratch(std::size_t(std::min(n, SkipChunk)));
    while (n > 0) {
        const qsizetype step = std::min(n, SkipChunk);
        if (!read(scratch.data(), step)) {
            return false;
        }
        n -= step;
    }
    return true;
}

bool ScrambledFileSource::enterPart(qsizetype n, ScrambleDirection direction)
{
    if (m_partStart >= 0 || n < 0 || n > remaining()) {
        return false;
    }
    m_partStart = m_pos;
    m_partEnd = m_pos + n;
    m_partDirection = direction;
    return true;
}

bool ScrambledFileSource::leavePart()
{
    if (m_partStart < 0) {
        return false;
    }
    // The part must still be entered here, or remaining() would count to the end of the file.
    const bool skipped = skip(remaining());
    m_partStart = -1;
    return skipped;
}

bool ScrambledFileSource::readToEnd()
{
    return skip(remaining());
}

} // namespace zorvo
