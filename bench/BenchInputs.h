// Realistic inputs for the engine benchmarks, made from the shared corpus when it is present
// and generated otherwise.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace karvolin::bench {

// One big saved page of exactly size bytes: a head, the bodies of many pages, a tail.
std::string PageOfSize(std::size_t size);

// Prose with CR LF line breaks (hard-wrapped novels, paragraph-per-line texts).
std::string TextOfSize(std::size_t size);

// What the processing run hands to the clean-up: converted pages and prose.
std::string CleanupInputOfSize(std::size_t size);

}  // namespace karvolin::bench
