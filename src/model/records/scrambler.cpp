/*
 * XORs buffers with a repeating 8-byte key, whole or a piece at a time. scrambleAt() turns the key
 * to suit the piece's offset and hands it to the general scramble(), which applies the direction.
 * Because XOR undoes itself, the same call scrambles and unscrambles.
 */
#include "scrambler.h"

#include "scramblekey.h"

#include <QBuffer>

#include <cstring>

namespace zorvo {

void scramble(char *data, qsizetype size, ScrambleDirection direction, const std::array<std::uint8_t, 8> &key)
{
    // The key repeats every 8 bytes, so whole words take one 64-bit XOR.
    std::array<std::uint8_t, 8> pattern;
    for (int i = 0; i < 8; ++i) {
        pattern[i] = direction == ScrambleDirection::Forward ? key[i] : key[7 - i];
    }
    std::uint64_t word;
    std::memcpy(&word, pattern.data(), 8);

    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t chunk;
        // memcpy lets the buffer start at any address, and loading key and data the same way makes
        // the machine's byte order irrelevant.
        std::memcpy(&chunk, data + i, 8);
        chunk ^= word;
        std::memcpy(data + i, &chunk, 8);
    }
    for (; i < size; ++i) {
        data[i] = char(std::uint8_t(data[i]) ^ pattern[i % 8]);
    }
}

const std::array<std::uint8_t, 8> &buildScrambleKey()
{
    return ScrambleKey;
}

void scramble(char *data, qsizetype size, ScrambleDirection direction)
{
    scramble(data, size, direction, ScrambleKey);
}

void scrambleAt(char *data, qsizetype size, ScrambleDirection direction, qint64 offset)
{
    // The key as a buffer starting at that offset sees it.
    const std::size_t shift = std::size_t(offset % 8);
    std::array<std::uint8_t, 8> shifted;
    for (std::size_t i = 0; i < 8; ++i) {
        if (direction == ScrambleDirection::Forward) {
            shifted[i] = ScrambleKey[(i + shift) % 8];
        } else {
            // scramble() reads this key from its end, so it is filled from the end: at offset 3,
            // byte 0 takes shifted[7] = ScrambleKey[4], just as byte 3 of the whole does.
            shifted[7 - i] = ScrambleKey[7 - (i + shift) % 8];
        }
    }
    scramble(data, size, direction, shifted);
}

std::uint8_t xorOfAll(const char *data, qsizetype size)
{
    // Folding whole words first keeps a pass over a large book cheap.
    std::uint64_t wide = 0;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        wide ^= word;
    }
    std::uint8_t x = 0;
    for (int b = 0; b < 8; ++b) {
        // XOR does not depend on order, so the word's eight bytes can be folded in any sequence.
        x ^= std::uint8_t(wide >> (8 * b));
    }
    for (; i < size; ++i) {
        x ^= std::uint8_t(data[i]);
    }
    return x;
}

void scrambleStream(QBuffer &stream, ScrambleDirection direction)
{
    QByteArray &bytes = stream.buffer();
    scramble(bytes.data(), bytes.size(), direction);
}

} // namespace zorvo
