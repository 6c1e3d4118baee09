// Writes one of the benchmark inputs to standard output, so that scripts can time the whole
// program on the same bytes as the engine benchmarks: make_bench_page page|text BYTES
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BenchInputs.h"

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "page") != 0 && std::strcmp(argv[1], "text") != 0)) {
    std::fprintf(stderr, "usage: make_bench_page page|text BYTES\n");
    return 2;
  }
  const auto size = static_cast<std::size_t>(std::strtoull(argv[2], nullptr, 10));
  const std::string bytes = std::strcmp(argv[1], "page") == 0 ? karvolin::bench::PageOfSize(size)
                                                              : karvolin::bench::TextOfSize(size);
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() ? 0 : 1;
}
