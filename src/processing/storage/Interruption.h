// How the programs end on a signal: the temporary file of a save in progress is removed, and a
// save and the report of its name are never cut apart.
#pragma once

namespace karvolin {

// Installs handlers for SIGINT, SIGTERM, SIGHUP and SIGQUIT (each unless it is ignored) that
// remove the temporary file of a save in progress and end the process with 128 + the signal
// (130, 143, 129, 131). Inside an InterruptionHold the exit waits until the hold ends.
void ExitCleanlyOnInterruption();

// While one exists (in any thread), those signals are held back: a save and the report
// of its name finish together, or neither is seen.
class InterruptionHold {
 public:
  InterruptionHold();
  ~InterruptionHold();
  InterruptionHold(const InterruptionHold&) = delete;
  InterruptionHold& operator=(const InterruptionHold&) = delete;
};

}  // namespace karvolin
