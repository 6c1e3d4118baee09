// Throughput of the engine's conversions on 1 MB and 16 MB inputs. Linear time shows as the
// same bytes per second at both sizes. Built a second time with KARVOLIN_BENCH_REFERENCE, it
// runs the naive reference once per operation at 1 MB: the yardstick for the speed-up.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "BenchInputs.h"
#include "app/Allocator.h"
#include "processing/run/ProcessingOptions.h"

#ifdef KARVOLIN_BENCH_REFERENCE
#include "reference/Reference.h"
// Starts with an arrow because it is pasted straight after BENCHMARK(...). The Arg value is a
// number of megabytes, which Run reads back as state.range(0).
#define KARVOLIN_SIZES ->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)
#else
#include "engine/AdLines.h"
#include "engine/Chapters.h"
#include "engine/DeleteUselessInfo.h"
#include "engine/FReplace.h"
#include "engine/HtmlToText.h"
#include "engine/RepairParagraphs.h"
#include "engine/SmartParagraphs.h"
// With no fixed iteration count, the library repeats each benchmark until its timing is steady
// enough.
#define KARVOLIN_SIZES ->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond)
// The long-text rules are also timed on a novel of 50 MB.
#define KARVOLIN_NOVEL_SIZES ->Arg(1)->Arg(16)->Arg(50)->Unit(benchmark::kMillisecond)
#endif

namespace karvolin::bench {
#ifdef KARVOLIN_BENCH_REFERENCE
namespace impl = karvolin::reference;
#else
namespace impl = karvolin;
#endif
namespace {

constexpr std::size_t Megabyte = 1 << 20;

// Inputs are built once per kind and size; building them is not measured.
const std::string& Input(char kind, std::size_t size) {
  // References into a std::map stay valid when other entries are added, so a caller can hold its
  // input while later ones are built. An empty slot means not built yet.
  static std::map<std::pair<char, std::size_t>, std::string> cache;
  auto& slot = cache[{kind, size}];
  if (slot.empty()) {
    // 'p' is a page and 't' is prose; any other letter gets the clean-up input, for which the
    // callers pass 'c'.
    slot = kind == 'p'   ? PageOfSize(size)
           : kind == 't' ? TextOfSize(size)
                         : CleanupInputOfSize(size);
  }
  return slot;
}

// Shared body of the benchmarks. fn takes the input by const reference and must return something
// with data(), such as a string or a vector. The input is fetched before the timed loop, so a
// first build stays out of the measurement.
template <typename Fn>
void Run(benchmark::State& state, char kind, Fn fn) {
  const std::string& input = Input(kind, static_cast<std::size_t>(state.range(0)) * Megabyte);
  for (auto _ : state) {
    auto out = fn(input);
    // Makes the result count as used, so that the compiler can't drop the call being timed.
    benchmark::DoNotOptimize(out.data());
  }
  // The rate is in input bytes, not output bytes: 5 iterations over 16 MB count as 80 MB, however
  // short the results are.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(input.size()));
}

// The impl alias decides which implementation runs, so the same benchmark name measures the engine
// in one build and the reference in the other, and their rows can be set side by side.
void BmHtmlToText(benchmark::State& state) {
  Run(state, 'p', [](const std::string& s) { return impl::HtmlToText(s, "[DelLnSP]"); });
}
void BmHtmlToTextLink(benchmark::State& state) {
  Run(state, 'p', [](const std::string& s) { return impl::HtmlToText(s, "[DelLnSP][Link]"); });
}
void BmDeleteUselessInfoNone(benchmark::State& state) {
  Run(state, 'c', [](const std::string& s) { return impl::DeleteUselessInfo(s, ""); });
}
void BmDeleteUselessInfoDelLnSp(benchmark::State& state) {
  Run(state, 'c', [](const std::string& s) { return impl::DeleteUselessInfo(s, "[DelLnSP]"); });
}
void BmDeleteUselessInfoDelAllSp(benchmark::State& state) {
  Run(state, 'c', [](const std::string& s) { return impl::DeleteUselessInfo(s, "[DelAllSP]"); });
}
// Uses the clean-up input like the three benchmarks before it, so that differences between the
// four come from the options alone.
void BmDeleteUselessInfoBoth(benchmark::State& state) {
  Run(state, 'c',
      [](const std::string& s) { return impl::DeleteUselessInfo(s, "[DelLnSP][DelAllSP]"); });
}
void BmSmartParagraphs(benchmark::State& state) {
  Run(state, 't', [](const std::string& s) {
    return impl::SmartParagraphs(s, DefaultWideMarks(), DefaultNarrowMarks(),
                                 MinParagraphBytesDefault);
  });
}
#ifndef KARVOLIN_BENCH_REFERENCE
// Paragraphs from the wrap, beside smart paragraphs on the same hard-wrapped text.
void BmRepairParagraphs(benchmark::State& state) {
  // Called without impl::, as this benchmark and the next two exist only in the engine build.
  Run(state, 't', [](const std::string& s) { return RepairParagraphs(s); });
}
void BmFindChapterHeadings(benchmark::State& state) {
  Run(state, 't', [](const std::string& s) { return FindChapterHeadings(s); });
}
void BmDeleteAdLines(benchmark::State& state) {
  Run(state, 't', [](const std::string& s) { return DeleteAdLines(s, {}); });
}
#endif
void BmReplaceAllTag(benchmark::State& state) {
  Run(state, 'p', [](const std::string& s) { return impl::ReplaceAll("<br>", "\r\n", s, false); });
}
// The replacement is half of the pattern, so a replacement can form a new match: of three breaks
// in a row, replacing the first two leaves two, which is the pattern again.
void BmReplaceAllCollapse(benchmark::State& state) {
  Run(state, 't',
      [](const std::string& s) { return impl::ReplaceAll("\r\n\r\n", "\r\n", s, false); });
}

BENCHMARK(BmHtmlToText) KARVOLIN_SIZES;
BENCHMARK(BmHtmlToTextLink) KARVOLIN_SIZES;
BENCHMARK(BmDeleteUselessInfoNone) KARVOLIN_SIZES;
BENCHMARK(BmDeleteUselessInfoDelLnSp) KARVOLIN_SIZES;
BENCHMARK(BmDeleteUselessInfoDelAllSp) KARVOLIN_SIZES;
BENCHMARK(BmDeleteUselessInfoBoth) KARVOLIN_SIZES;
#ifndef KARVOLIN_BENCH_REFERENCE
// These four get the 50 MB size as well. The macro is defined only in the engine build, so smart
// paragraphs, which both builds time, are registered separately for the reference.
BENCHMARK(BmSmartParagraphs) KARVOLIN_NOVEL_SIZES;
BENCHMARK(BmRepairParagraphs) KARVOLIN_NOVEL_SIZES;
BENCHMARK(BmFindChapterHeadings) KARVOLIN_NOVEL_SIZES;
BENCHMARK(BmDeleteAdLines) KARVOLIN_NOVEL_SIZES;
#else
BENCHMARK(BmSmartParagraphs) KARVOLIN_SIZES;
#endif
BENCHMARK(BmReplaceAllTag) KARVOLIN_SIZES;
BENCHMARK(BmReplaceAllCollapse) KARVOLIN_SIZES;

}  // namespace
}  // namespace karvolin::bench

int main(int argc, char** argv) {
  // Comes first, so that the setting is in place before the library or the inputs allocate. That
  // is why main is written out here instead of using BENCHMARK_MAIN.
  karvolin::TuneAllocatorForLargeTexts();  // as the programs do
  benchmark::Initialize(&argc, argv);
  // Initialize removes the flags it knows from argv; anything left over is reported and ends the
  // run with 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Inputs are built here on first use, so a benchmark left out by a filter costs no building
  // time.
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
