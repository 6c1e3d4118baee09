// Recording stand-ins for the details window and the editor.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "Ports.h"

namespace karvolin::testing {

// Keeps every log line and the progress bar as the details window would show it.
class RecordingLog : public LogSink {
 public:
  std::vector<std::string> Lines;
  std::vector<std::string> Events;  // "show", "max N", "pos N", "step", "line"
  std::int32_t Max = 0;
  std::int32_t Position = 0;
  int Steps = 0;

  void Show() override { Events.push_back("show"); }
  void AddLine(std::string_view Line) override {
    Lines.emplace_back(Line);
    Events.push_back("line");
  }
  void ReplaceText(std::string_view Text) override { Lines = {std::string(Text)}; }
  void Clear() override { Lines.clear(); }
  void SetProgressMax(std::int32_t Value) override {
    Max = Value;
    Events.push_back("max " + std::to_string(Value));
  }
  void SetProgressPosition(std::int32_t Value) override {
    Position = Value;
    Events.push_back("pos " + std::to_string(Value));
  }
  void StepProgress() override {
    Position = std::min(Position, Max) + 1;
    ++Steps;
    Events.push_back("step");
  }
  [[nodiscard]] std::int32_t Shown() const { return std::min(Position, Max); }
};

class RecordingEditor : public EditorPort {
 public:
  std::string Content;
  std::string Status;
  int Fixes = 0;
  std::vector<std::string> Events;  // "fix", "set", "status"

  [[nodiscard]] std::string Text() const override { return Content; }
  void SetText(std::string NewText) override {
    Content = std::move(NewText);
    Events.push_back("set");
  }
  void RichEdit_FIX() override {
    ++Fixes;
    Events.push_back("fix");
  }
  void SetStatusPanel1(std::string_view Text) override {
    Status = Text;
    Events.push_back("status");
  }
};

}  // namespace karvolin::testing
