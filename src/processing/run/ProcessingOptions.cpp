#include "processing/run/ProcessingOptions.h"

namespace karvolin {

FlagLocks ApplyLockRules(ProcessingFlags& flags) {
  FlagLocks locks;
  if (flags.blankLine) {
    flags.indent = true;
    locks.indentLocked = true;
  }
  if (flags.indent) {
    flags.deleteLineSpaces = true;
    locks.deleteLineSpacesLocked = true;
  }
  return locks;
}

bool SatisfiesLockRules(const ProcessingFlags& flags) {
  ProcessingFlags applied = flags;
  ApplyLockRules(applied);
  return applied == flags;
}

bool AnyFormatting(const ProcessingFlags& flags) {
  return flags.deleteUseless || flags.smartParagraphs || flags.indent;
}

std::string OptionTokens(const ProcessingFlags& flags) {
  std::string tokens;
  if (flags.deleteLineSpaces) tokens += "[DelLnSP]";
  if (flags.deleteLinks) tokens += "[Link]";
  if (flags.deleteAllSpaces) tokens += "[DelAllSP]";
  return tokens;
}

bool IsValidMinParagraphBytes(int value) {
  return value >= MinParagraphBytesLowest && value <= MinParagraphBytesHighest &&
         value % MinParagraphBytesStep == 0;
}

// tests/reference/ProgramMarks.h lists the marks again on purpose: the tests drive the engine
// with their own copy, so a changed default here cannot pass unnoticed.
const std::vector<std::string>& DefaultWideMarks() {
  static const std::vector<std::string> Marks = {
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

const std::vector<std::string>& DefaultNarrowMarks() {
  static const std::vector<std::string> Marks = {".", ")", "]", "?", "}", ";", "-",
                                                 "+", "=", "*", "!", "#", ">"};
  return Marks;
}

}  // namespace karvolin
