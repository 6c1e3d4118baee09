/*
 * Makes the processing flags consistent with each other and derives from them what a run needs:
 * whether to format, and the option tokens. It also checks the paragraph minimum and supplies the
 * default mark lists.
 */
#include "ProcessingOptions.h"

namespace karvolin {

FlagLocks ApplyLockRules(ProcessingFlags& Flags) {
  FlagLocks Locks;
  if (Flags.CheckBoxSegment) {
    Flags.CheckBoxAddLnSP = true;
    Locks.AddLnSPLocked = true;
  }
  // Must follow the segment rule, which may just have set this flag: CheckBoxSegment alone ends
  // with AddLnSP and DelLnSP both set and locked.
  if (Flags.CheckBoxAddLnSP) {
    Flags.CheckBoxDelLnSP = true;
    Locks.DelLnSPLocked = true;
  }
  return Locks;
}

// Applies the rules to a copy; flags that already obey them come out unchanged.
bool SatisfiesLockRules(const ProcessingFlags& Flags) {
  ProcessingFlags Applied = Flags;
  ApplyLockRules(Applied);
  return Applied == Flags;
}

// CheckBoxDelLnSP alone does not count, so RunConversion then skips FormatText, though HtmlToText
// still gets its token.
bool AnyFormatting(const ProcessingFlags& Flags) {
  return Flags.CheckBoxDelX || Flags.CheckBoxChap || Flags.CheckBoxAddLnSP;
}

std::string OptionTokens(const ProcessingFlags& Flags) {
  std::string Tokens;
  if (Flags.CheckBoxDelLnSP) Tokens += "[DelLnSP]";
  if (Flags.CheckBoxLink) Tokens += "[Link]";
  if (Flags.CheckBoxDelAllSP) Tokens += "[DelAllSP]";
  return Tokens;
}

bool IsValidMinParagraphBytes(int Value) {
  return Value >= MinParagraphBytesLowest && Value <= MinParagraphBytesHighest &&
         Value % MinParagraphBytesStep == 0;
}

// Escaped GBK bytes keep the marks independent of the source file's encoding.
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
