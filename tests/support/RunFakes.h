// Recording stand-ins for the details window and the editor.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "processing/Ports.h"

namespace karvolin::testing {

// Keeps every log line and the progress bar as the details window would show it.
class RecordingLog : public LogSink {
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
  void ReplaceText(std::string_view text) override { lines = {std::string(text)}; }
  void Clear() override { lines.clear(); }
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

class RecordingEditor : public EditorPort {
 public:
  std::string content;
  std::string status;
  int fixes = 0;
  std::vector<std::string> events;  // "fix", "set", "status"

  [[nodiscard]] std::string Text() const override { return content; }
  void SetText(std::string newText) override {
    content = std::move(newText);
    events.push_back("set");
  }
  void ResetEditorFont() override {
    ++fixes;
    events.push_back("fix");
  }
  void SetStatusText(std::string_view text) override {
    status = text;
    events.push_back("status");
  }
};

}  // namespace karvolin::testing
