// Process-wide allocator settings for working on texts of many megabytes.
#pragma once

namespace karvolin {

// Keeps large freed blocks in the heap for reuse. By default glibc serves each block of a
// few megabytes with a fresh mapping and returns it on free, so every pass over a big text
// pays a page fault per 4 KB it writes; on virtual machines that costs more than the pass.
// Call once at program start.
void TuneAllocatorForLargeTexts();

}  // namespace karvolin
