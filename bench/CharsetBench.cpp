// Reading a page in another charset against reading it in the program's own: detection plus
// conversion of a UTF-8 page, and detection of the same page in GB18030 (which then passes
// through untouched), at 1 MB and 16 MB. Linear time shows as the same MB/s at both sizes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "processing/text/Charset.h"
#include "processing/text/Encoding.h"
#include "processing/text/OutputEncoding.h"

namespace karvolin::bench {
namespace {

constexpr std::size_t Megabyte = 1 << 20;

// The corpus's UTF-8 pages one after another, repeated up to size bytes and cut at a character
// start; a generated page when the corpus is absent.
std::string Utf8PageOfSize(std::size_t size) {
  std::string unit;
  const std::filesystem::path dir = std::filesystem::path(KARVOLIN_SHARED_DIR) / "corpus/utf8-html";
  if (std::filesystem::is_directory(dir)) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      std::ifstream in(entry.path(), std::ios::binary);
      unit.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  if (unit.empty()) {
    unit =
        "<html><head><meta charset=\"utf-8\"><title>\xE6\xA0\x87\xE9\xA2\x98</title></head>"
        "<body><p>";
    for (int i = 0; i < 200; ++i) unit += "\xE4\xBB\x8A\xE5\xA4\xA9\xE7\x9A\x84\xE5\xA4\xA9";
    unit += "</p></body></html>\n";
  }
  std::string page;
  page.reserve(size + unit.size());
  while (page.size() < size) page += unit;
  std::size_t cut = size;
  while (cut > 0 && (static_cast<unsigned char>(page[cut]) & 0xC0) == 0x80) --cut;
  page.resize(cut);
  return page;
}

const std::string& Page(bool utf8, std::size_t megabytes) {
  static std::map<std::pair<bool, std::size_t>, std::string> cache;
  std::string& slot = cache[{utf8, megabytes}];
  if (slot.empty()) {
    slot = Utf8PageOfSize(megabytes * Megabyte);
    if (!utf8) slot = *Utf8ToGb18030(slot);
  }
  return slot;
}

void SetBytes(benchmark::State& state, const std::string& input) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(input.size()));
}

void BmReadUtf8Page(benchmark::State& state) {
  const std::string& input = Page(true, static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    const Charset charset = DetectCharset(input, true);
    DecodedText decoded = ConvertToGb18030(input, charset);
    benchmark::DoNotOptimize(decoded.text.data());
  }
  SetBytes(state, input);
}

void BmReadGb18030Page(benchmark::State& state) {
  const std::string& input = Page(false, static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    const Charset charset = DetectCharset(input, true);
    benchmark::DoNotOptimize(charset.name.data());
  }
  SetBytes(state, input);
}

void BmWriteUtf8(benchmark::State& state) {
  const std::string& input = Page(false, static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    EncodedText encoded = EncodeOutput(input, OutputFormat{OutputCharset::Utf8, LineEnds::Lf});
    benchmark::DoNotOptimize(encoded.bytes.data());
  }
  SetBytes(state, input);
}

BENCHMARK(BmReadUtf8Page)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BmReadGb18030Page)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BmWriteUtf8)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace karvolin::bench

BENCHMARK_MAIN();
