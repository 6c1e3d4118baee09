// A recording stand-in for the details window.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "processing/run/RunObserver.h"
#include "processing/storage/FileSystemPort.h"

namespace karvolin::testing {

// Keeps every log line and the progress bar as the details window would show it.
class RecordingLog : public RunObserver {
 public:
  std::vector<std::string> lines;
  std::vector<std::string> events;  // "show", "max N", "pos N", "step", "line"
  std::int32_t max = 0;
  std::int32_t position = 0;
  int steps = 0;

  void Show() override { events.push_back("show"); }
  void AddLine(std::string_view line) override {
    lines.emplace_back(line);
    events.push_back("line");
  }
  void SetProgressMax(std::int32_t value) override {
    max = value;
    events.push_back("max " + std::to_string(value));
  }
  void SetProgressPosition(std::int32_t value) override {
    position = value;
    events.push_back("pos " + std::to_string(value));
  }
  void StepProgress() override {
    position = std::min(position, max) + 1;
    ++steps;
    events.push_back("step");
  }
  [[nodiscard]] std::int32_t Shown() const { return std::min(position, max); }
};

}  // namespace karvolin::testing
