// Process-wide allocator settings for working on texts of many megabytes.
#pragma once

namespace karvolin {

// Keeps large freed blocks in the heap for reuse. By default glibc serves each block of a
// few megabytes with a fresh mapping and returns it on free, so every pass over a big text
// pays a page fault per 4 KB it writes; on virtual machines that costs more than the pass.
// Call once at program start.
//
// Linked into a program, this library also serves operator new: a block of 4 MB or more (a
// text's buffer) is faulted in at once, on 2 MB pages where the kernel allows them, instead of
// one fault per 4 KB page as it is first written.
void TuneAllocatorForLargeTexts();

}  // namespace karvolin
