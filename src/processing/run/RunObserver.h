// What a front end sees of a run while it goes on.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace karvolin {

// A batch result on disk: the item's place in the run's input list and its saved name (GB18030).
struct SavedItem {
  std::int32_t item = 0;
  std::string_view name;
};

// What a front end sees of a run while it goes on: the log lines, the progress bar, each batch
// result as it reaches its name, and warnings. Everything also comes back in the run's result;
// this is for showing it as it happens. Texts are GBK bytes unless said otherwise.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // The run begins: a front end shows where its log and progress appear.
  virtual void Show() = 0;
  // Line and a CR LF join the log; an empty Line adds an empty line, and a Line that begins
  // with CR LF adds an empty line before its text.
  virtual void AddLine(std::string_view line) = 0;
  // The progress bar: maximum, position, and one step forward. A position above the
  // maximum is shown as the maximum.
  virtual void SetProgressMax(std::int32_t max) = 0;
  virtual void SetProgressPosition(std::int32_t position) = 0;
  virtual void StepProgress() = 0;
  // A batch result has reached its name (GB18030), with the name its old file is kept under
  // (empty when the name was free). Called as each save completes, so a front end can report
  // it at once.
  virtual void ResultSaved(std::string_view /*name*/, std::string_view /*backup*/) {}
  // A group of batch results is on disk under its names, told in input order. Called before an
  // interruption can end the program, right after the group's names were reported, so what a
  // front end records of them here is never of a result that is not there.
  virtual void GroupSaved(std::span<const SavedItem> /*items*/) {}
  // A warning in UTF-8 for front ends that show warnings without the log, such as text
  // ignored after a NUL byte; the log gets a line of its own.
  virtual void Warn(std::string_view /*utf8Message*/) {}
};

}  // namespace karvolin
