/*
 * Writes log lines and a progress bar to one stream, keeping them from mixing. Redraw overprints
 * the bar in place, and printed_ remembers that it stands on the current line; AddLine and Finish
 * erase it through ErasePrinted before anything else is written there.
 */
#include "cli/TerminalLog.h"

#include <algorithm>
#include <string>

#include "processing/text/FileNames.h"

namespace karvolin::cli {
namespace {

// The log's CR LF breaks as the terminal's LF.
std::string TerminalText(std::string_view gbk) {
  // ShownPath: a file name in a log line may hold system bytes that are no text.
  std::string utf8 = ShownPath(gbk);
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // Only a CR directly before an LF is dropped; a lone one stays.
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
    out += utf8[i];
  }
  return out;
}

constexpr int BarWidth = 30;
constexpr std::chrono::milliseconds RedrawEvery(100);

}  // namespace

TerminalLog::TerminalLog(std::ostream& err, bool log, bool progress,
                         std::chrono::milliseconds delay)
    : err_(err), log_(log), progress_(progress), delay_(delay) {}

TerminalLog::~TerminalLog() {
  Finish();
}

void TerminalLog::Show() {
  started_ = Clock::now();
}

void TerminalLog::AddLine(std::string_view line) {
  if (!log_) return;
  ErasePrinted();
  err_ << TerminalText(line) << '\n';
  if (progress_) Redraw();
}

void TerminalLog::SetProgressMax(std::int32_t max) {
  max_ = max;
}

void TerminalLog::SetProgressPosition(std::int32_t position) {
  position_ = position;
  if (position_ == 0) {
    ErasePrinted();
  } else {
    Redraw();
  }
}

void TerminalLog::StepProgress() {
  // Position stops at max_ + 1 however many steps follow, and Redraw shows that as 100%.
  position_ = std::min(position_, max_) + 1;
  Redraw();
}

void TerminalLog::Finish() {
  ErasePrinted();
}

void TerminalLog::Redraw() {
  if (!progress_ || max_ <= 0 || position_ <= 0) return;
  const Clock::time_point now = Clock::now();
  if (now - started_ < delay_) return;
  // After an erase printed_ is false, so the bar returns at once under a new log line instead of
  // waiting out the interval.
  if (printed_ && now - drawn_ < RedrawEvery) return;
  drawn_ = now;
  const std::int32_t shown = std::min(position_, max_);
  // Multiplied in 64 bits, as large counts would overflow 32. Position 7 of 20 fills 10 of 30
  // cells and shows 35%.
  const int filled = static_cast<int>(static_cast<std::int64_t>(shown) * BarWidth / max_);
  const int percent = static_cast<int>(static_cast<std::int64_t>(shown) * 100 / max_);
  err_ << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
       << std::string(static_cast<std::size_t>(BarWidth - filled), '.') << "] " << percent << "%"
       << std::flush;
  printed_ = true;
}

void TerminalLog::ErasePrinted() {
  if (!printed_) return;
  // Back to the line start and clear it, so the next text starts clean.
  err_ << "\r\x1B[K" << std::flush;
  printed_ = false;
}

}  // namespace karvolin::cli
