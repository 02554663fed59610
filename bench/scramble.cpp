// The scrambler over a large buffer against memcpy of the same buffer: both
// touch every byte once, so the scrambler should cost about one copy.

#include "benchutil.h"

#include "records/scrambler.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace zorvo;

int main(int argc, char **argv)
{
    constexpr qsizetype Size = qsizetype(256) << 20;
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;

    std::unique_ptr<char[]> source(new char[Size]);
    std::unique_ptr<char[]> target(new char[Size]);
    std::uint64_t state = 0x2545F4914F6CDD1DULL;
    for (qsizetype i = 0; i < Size; i += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::memcpy(source.get() + i, &state, 8);
    }

    // Both buffers are faulted in and hot in the TLB before anything is timed.
    std::memcpy(target.get(), source.get(), Size);
    scramble(target.get(), Size, ScrambleDirection::Backward);

    std::vector<double> copyTimes, scrambleTimes;
    for (int r = 0; r < runs; ++r) {
        copyTimes.push_back(bench::secondsOf([&] { std::memcpy(target.get(), source.get(), Size); }));
        const auto direction = r % 2 ? ScrambleDirection::Forward : ScrambleDirection::Backward;
        scrambleTimes.push_back(bench::secondsOf([&] { scramble(target.get(), Size, direction); }));
    }

    // Keeps the work observable.
    unsigned sum = 0;
    for (qsizetype i = 0; i < Size; i += 4096) {
        sum += std::uint8_t(target[i]);
    }

    const double copy = bench::median(copyTimes);
    const double scramble = bench::median(scrambleTimes);
    std::printf("buffer    %lld MiB (checksum %u)\n", static_cast<long long>(Size >> 20), sum);
    bench::printTimes("memcpy", copyTimes);
    bench::printTimes("scramble", scrambleTimes);
    std::printf("scramble  %.2f GiB/s, memcpy %.2f GiB/s\n", double(Size) / scramble / (1 << 30),
                double(Size) / copy / (1 << 30));
    bench::printResult("scramble", "ratio", scramble / copy, 2);
    return 0;
}
