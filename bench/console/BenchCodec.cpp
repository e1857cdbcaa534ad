// Bit-text conversion at the sizes a long scan produces.
#include "BitStringCodec.h"
#include "RandomBytes.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

void BM_BytesToBitString(benchmark::State &state)
{
    const TByteArray source = RandomBytes(static_cast<std::size_t>(state.range(0)));
    const auto bits = static_cast<std::uint32_t>(8 * source.size());
    std::string text;
    for (auto _ : state) {
        state.PauseTiming();
        TByteArray buffer = source; // the call consumes its buffer
        state.ResumeTiming();
        benchmark::DoNotOptimize(BytesToBitString(text, bits, buffer));
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.counters["bits"] = bits;
    state.counters["text_chars"] = static_cast<double>(text.size());
}

void BM_BitStringToBytes(benchmark::State &state)
{
    TByteArray source = RandomBytes(static_cast<std::size_t>(state.range(0)));
    std::string text;
    BytesToBitString(text, static_cast<std::uint32_t>(8 * source.size()), source);
    std::uint32_t bits = 0;
    TByteArray buffer;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BitStringToBytes(text, bits, buffer));
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.counters["bits"] = bits;
}

} // namespace

BENCHMARK(BM_BytesToBitString)->Arg(65535)->Arg(131072)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BitStringToBytes)->Arg(65535)->Arg(131072)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
