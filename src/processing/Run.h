// The processing run RunConversion: converts every listed file (or the editor's text) and
// keeps the results as the output mode says, reporting through the ports.
//
// Desktop program: the quick-processing command and the Start button call RunConversion
// with the application's SharedState and ProcessingOptions and the three ports. When the
// outcome is not Completed, show ErrorMessage in a message box titled "Karvolin".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "processing/Naming.h"
#include "processing/Ports.h"
#include "processing/ProcessingOptions.h"
#include "processing/SharedState.h"

namespace karvolin {

struct RunOutcome {
  // False when a file could not be read or saved (or held in memory) and the run ended there.
  bool completed = true;
  // UTF-8; names the file and the system's reason. Empty when Completed.
  std::string errorMessage;
  // Batch mode: the results saved, in order (also those saved before a failure).
  std::vector<SavedResult> saved;
};

[[nodiscard]] RunOutcome RunConversion(SharedState& state, const ProcessingOptions& options,
                                       LogSink& log, EditorPort& editor, FileSystemPort& files);

// The progress steps reckoned per item: TotalKB / 50 rounded when an item averages more than
// 50 KB, otherwise 2; three times that with formatting.
[[nodiscard]] std::int32_t ProgressEstimate(std::int32_t totalKb, std::int32_t itemCount,
                                            bool anyFormatting);

// The figures of the statistics lines, each with one decimal (half-even rounding).
struct RunStatistics {
  double deletedKb = 0;
  double kbBefore = 0;
  double kbAfter = 0;
  double ratio = 0;  // size after as a percentage of size before; 0.0 when nothing was before
};
[[nodiscard]] RunStatistics ComputeRunStatistics(std::int64_t totalBefore, std::int64_t totalAfter);

// The title between "<title>" and "</title>" (any letter case) of a page's bytes; empty when
// either tag is missing.
[[nodiscard]] std::string PageTitleOf(std::string_view text);

}  // namespace karvolin
