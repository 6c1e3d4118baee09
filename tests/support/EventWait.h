// How long a test waits for an event (a window shown, a menu opened, a message arrived) before
// it calls the wait a hang. Every such wait ends as soon as its event comes, so this bound only
// decides a verdict when the program is truly stuck, never on a slow or busy machine.
#pragma once

namespace karvolin::testing {

inline constexpr int EventWaitMs = 120000;

}  // namespace karvolin::testing
