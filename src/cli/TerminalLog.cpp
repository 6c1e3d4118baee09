#include "TerminalLog.h"

#include <algorithm>
#include <string>

#include "Encoding.h"

namespace karvolin::cli {
namespace {

// The log's CR LF breaks as the terminal's LF.
std::string TerminalText(std::string_view Gbk) {
  std::string Utf8 = Gb18030ToUtf8Lossy(Gbk);
  std::string Out;
  Out.reserve(Utf8.size());
  for (std::size_t I = 0; I < Utf8.size(); ++I) {
    if (Utf8[I] == '\r' && I + 1 < Utf8.size() && Utf8[I + 1] == '\n') continue;
    Out += Utf8[I];
  }
  return Out;
}

constexpr int BarWidth = 30;
constexpr std::chrono::milliseconds RedrawEvery(100);

}  // namespace

TerminalLog::TerminalLog(std::ostream& Err, bool Log, bool Progress,
                         std::chrono::milliseconds Delay)
    : err_(Err), log_(Log), progress_(Progress), delay_(Delay) {}

TerminalLog::~TerminalLog() {
  Finish();
}

void TerminalLog::Show() {
  started_ = Clock::now();
}

void TerminalLog::AddLine(std::string_view Line) {
  if (!log_) return;
  ErasePrinted();
  err_ << TerminalText(Line) << '\n';
  if (progress_) Redraw();
}

void TerminalLog::ReplaceText(std::string_view Text) {
  if (!log_) return;
  ErasePrinted();
  err_ << TerminalText(Text);
}

void TerminalLog::SetProgressMax(std::int32_t Max) {
  max_ = Max;
}

void TerminalLog::SetProgressPosition(std::int32_t Position) {
  position_ = Position;
  if (position_ == 0) {
    ErasePrinted();
  } else {
    Redraw();
  }
}

void TerminalLog::StepProgress() {
  position_ = std::min(position_, max_) + 1;
  Redraw();
}

void TerminalLog::Finish() {
  ErasePrinted();
}

void TerminalLog::Redraw() {
  if (!progress_ || max_ <= 0 || position_ <= 0) return;
  const Clock::time_point Now = Clock::now();
  if (Now - started_ < delay_) return;
  if (printed_ && Now - drawn_ < RedrawEvery) return;
  drawn_ = Now;
  const std::int32_t Shown = std::min(position_, max_);
  const int Filled = static_cast<int>(static_cast<std::int64_t>(Shown) * BarWidth / max_);
  const int Percent = static_cast<int>(static_cast<std::int64_t>(Shown) * 100 / max_);
  err_ << "\r[" << std::string(static_cast<std::size_t>(Filled), '#')
       << std::string(static_cast<std::size_t>(BarWidth - Filled), '.') << "] " << Percent << "%"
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
