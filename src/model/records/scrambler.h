#pragma once

#include <QtGlobal>

#include <array>
#include <cstdint>

class QBuffer;

namespace zorvo {

// XOR of a whole buffer with the 8-byte key. Forward (test packages): byte i
// takes key[i mod 8]. Backward (the book file): byte i takes key[7 - i mod 8].
// Each direction undoes itself; they do not undo each other.
enum class ScrambleDirection : int { Forward = 0, Backward = 1 };

// The key this build reads and writes with.
const std::array<std::uint8_t, 8> &buildScrambleKey();

void scramble(char *data, qsizetype size, ScrambleDirection direction);
void scramble(char *data, qsizetype size, ScrambleDirection direction, const std::array<std::uint8_t, 8> &key);
// Scrambles a piece that lies `offset` bytes into the whole that is scrambled,
// so a file can be scrambled or unscrambled a piece at a time.
void scrambleAt(char *data, qsizetype size, ScrambleDirection direction, qint64 offset);

// The exclusive-or of all the bytes: the book file's check.
std::uint8_t xorOfAll(const char *data, qsizetype size);

// Scrambles the whole content of an in-memory stream in place; the position is kept.
void scrambleStream(QBuffer &stream, ScrambleDirection direction);

} // namespace zorvo
