// The two engines under test, behind one table of function pointers, so that every table of
// cases runs against the fast engine and the naive reference alike.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/FReplace.h"
#include "reference/ProgramMarks.h"

namespace karvolin::testing {

struct EngineImpl {
  const char* name;
  BytePos (*findExact)(const char*, const char*, BytePos, BytePos, BytePos);
  BytePos (*findNoCase)(const char*, const char*, BytePos, BytePos, BytePos);
  BytePos (*findNoCaseFrom)(std::string_view, std::string_view, BytePos);
  std::string (*replaceAll)(std::string_view, std::string_view, std::string_view, bool);
  std::string (*deleteBetween)(std::string_view, std::string_view, std::string_view, BytePos);
  std::string (*trimLineEdge)(std::string_view, std::string_view, int);
  std::string (*extractDirPart)(std::string_view);
  std::string (*htmlToText)(std::string_view, std::string_view);
  std::string (*deleteUselessInfo)(std::string_view, std::string_view);
  std::string (*smartParagraphs)(std::string_view, const std::vector<std::string>&,
                                 const std::vector<std::string>&, int);
};

extern const EngineImpl FastEngine;
extern const EngineImpl ReferenceEngine;

// A fixture whose parameter is the engine; see KARVOLIN_ENGINE_SUITE.
class EngineTest : public ::testing::TestWithParam<const EngineImpl*> {
 protected:
  static const EngineImpl& Engine() { return *GetParam(); }
};

inline std::string EngineName(const ::testing::TestParamInfo<const EngineImpl*>& info) {
  return info.param->name;
}

using reference::ProgramMinParagraphBytes;
using reference::ProgramNarrowMarks;
using reference::ProgramWideMarks;

}  // namespace karvolin::testing

// Declares the test suite Suite over both engines. Suite names a class, which takes no
// parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define KARVOLIN_ENGINE_SUITE(Suite)                                                              \
  class Suite : public ::karvolin::testing::EngineTest {};                                        \
  INSTANTIATE_TEST_SUITE_P(                                                                       \
      BothEngines, Suite,                                                                         \
      ::testing::Values(&::karvolin::testing::FastEngine, &::karvolin::testing::ReferenceEngine), \
      ::karvolin::testing::EngineName)
// NOLINTEND(bugprone-macro-parentheses)
