// The program's smart-paragraph settings (the settings window's two fixed lists and the
// default minimum), for the tests and fuzzers that drive the engine the way the program does.
#pragma once

#include <string>
#include <vector>

namespace karvolin::reference {

// The defaults of src/processing/run/ProcessingOptions.cpp written again on purpose: a copy of
// their own, so a changed default there cannot pass the tests unnoticed.
inline const std::vector<std::string>& ProgramWideMarks() {
  static const std::vector<std::string> Marks{
      "\xA1\xA3",  // 。
      "\xA3\xA1",  // ！
      "\xA3\xBF",  // ？
      "\xA1\xAD",  // …
      "\xA1\xB1",  // ”
      "\xA3\xBA",  // ：
      "\xA3\xA9",  // ）
      "\xA1\xB9",  // 」
      "\xA1\xBB",  // 』
      "\xA1\xBF",  // 】
      "\xA1\xAA",  // —
      "\xA1\xF9",  // ※
      "\xA3\xAA",  // ＊
  };
  return Marks;
}

inline const std::vector<std::string>& ProgramNarrowMarks() {
  static const std::vector<std::string> Marks{".", ")", "]", "?", "}", ";", "-",
                                              "+", "=", "*", "!", "#", ">"};
  return Marks;
}

inline constexpr int ProgramMinParagraphBytes = 40;

// The strings the clean-up removes at line edges, for the line-edge tests and fuzzer.
inline const std::vector<std::string>& ProgramLineEdgeStrings() {
  static const std::vector<std::string> Strings{
      " ",
      "\xA1\xA1",  // 　
      "|",
      ">>",
      "\xD7\xF7\xD5\xDF\xA3\xBA",  // 作者：
      "\xD7\xAA\xD7\xD4",          // 转自
  };
  return Strings;
}

}  // namespace karvolin::reference
