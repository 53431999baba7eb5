// Reading RTF whose control word goes on for megabytes (an unfinished word
// at the end of a damaged file), whole and in pieces of 4 KB: the piece
// reader keeps only what the word means of what it has read so far, so that
// both reads take time in proportion to the word's length, and the pieces'
// read about as long as the whole one.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "foundation/RichText.h"

namespace {

constexpr std::size_t kPiece = 4 << 10;

// "{\rtf1 text \" and the word's letters, or its parameter's digits.
std::string LongControlWord(std::size_t bytes, char filler) {
    std::string rtf = "{\\rtf1 text \\fs";
    rtf.append(bytes, filler);
    return rtf;
}

void ReadInPieces(const std::string& rtf) {
    korvi::RichDocumentBuilder builder;
    korvi::RtfPieceReader reader(builder);
    for (std::size_t at = 0; at < rtf.size(); at += kPiece)
        reader.read(std::string_view(rtf).substr(at, std::min(kPiece, rtf.size() - at)));
    reader.finish();
    benchmark::DoNotOptimize(builder.document);
}

void LongWordWhole(benchmark::State& state) {
    const std::string rtf = LongControlWord(static_cast<std::size_t>(state.range(0)) << 20, 'x');
    for (auto _ : state) benchmark::DoNotOptimize(korvi::ReadRtf(rtf));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rtf.size()));
}

void LongWordInPieces(benchmark::State& state) {
    const std::string rtf = LongControlWord(static_cast<std::size_t>(state.range(0)) << 20, 'x');
    for (auto _ : state) ReadInPieces(rtf);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rtf.size()));
}

void LongParameterInPieces(benchmark::State& state) {
    const std::string rtf = LongControlWord(static_cast<std::size_t>(state.range(0)) << 20, '7');
    for (auto _ : state) ReadInPieces(rtf);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rtf.size()));
}

}  // namespace

// Megabytes of the word: the time per byte stays the same from 8 to 32.
BENCHMARK(LongWordWhole)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(LongWordInPieces)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(LongParameterInPieces)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
