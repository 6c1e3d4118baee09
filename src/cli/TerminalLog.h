// The details window on a terminal: log lines in UTF-8 and an overprinted progress line.
#pragma once

#include <chrono>
#include <ostream>

#include "processing/run/RunObserver.h"
#include "processing/storage/FileSystemPort.h"

namespace karvolin::cli {

class TerminalLog final : public RunObserver {
 public:
  // Log: write the log lines. Progress: draw a progress line (only on a real terminal);
  // it appears once the run has lasted Delay, so short runs leave no trace.
  TerminalLog(std::ostream& err, bool log, bool progress,
              std::chrono::milliseconds delay = std::chrono::milliseconds(500));
  ~TerminalLog() override;
  TerminalLog(const TerminalLog&) = delete;
  TerminalLog& operator=(const TerminalLog&) = delete;

  void Show() override;
  void AddLine(std::string_view line) override;
  void SetProgressMax(std::int32_t max) override;
  void SetProgressPosition(std::int32_t position) override;
  void StepProgress() override;
  // Removes the progress line, if one is shown.
  void Finish();

 private:
  using Clock = std::chrono::steady_clock;
  void Redraw();
  void ErasePrinted();

  std::ostream& err_;
  bool log_;
  bool progress_;
  std::chrono::milliseconds delay_;
  Clock::time_point started_ = Clock::now();
  Clock::time_point drawn_{};
  bool printed_ = false;
  std::int32_t max_ = 0;
  std::int32_t position_ = 0;
};

}  // namespace karvolin::cli
