/*
 * Keeps the rules that tie the processing flags together and turns options into strings: tokens
 * for the conversions and a fingerprint for comparing whole sets. ApplyLockRules changes the flags
 * it is given, and SatisfiesLockRules runs it on a copy, so the rules are written once. The
 * default mark lists are built on first use and shared by reference from then on.
 */
#include "processing/run/ProcessingOptions.h"

#include "processing/text/Fnv1a.h"

namespace karvolin {

// The order matters: with only blankLine on, the first rule turns indent on, and the second then
// sees it and turns deleteLineSpaces on. Swapped, deleteLineSpaces would stay off.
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
  // A flag the rules had to turn on makes the copies differ: blankLine without indent gives false.
  return applied == flags;
}

bool AnyFormatting(const ProcessingFlags& flags) {
  return flags.deleteUseless || flags.smartParagraphs || flags.indent;
}

// The default flags give "[DelLnSP][Link]".
std::string OptionTokens(const ProcessingFlags& flags) {
  std::string tokens;
  if (flags.deleteLineSpaces) tokens += "[DelLnSP]";
  if (flags.deleteLinks) tokens += "[Link]";
  if (flags.deleteAllSpaces) tokens += "[DelAllSP]";
  return tokens;
}

bool IsValidMinParagraphBytes(int value) {
  // 45 passes; 42 is in range but leaves 2 over, and 15 is too low.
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

std::string OptionsFingerprint(const ProcessingOptions& options, std::string_view version) {
  // Every field that changes a result's bytes or its name, each with its length, so that no two
  // different sets of options read alike. The book's date is left out: it changes every run.
  std::string all;
  // The length in front keeps neighbours apart: "ab", "c" becomes "2:ab1:c", while "a", "bc"
  // becomes "1:a2:bc".
  const auto add = [&all](std::string_view part) {
    all += std::to_string(part.size());
    all += ':';
    all += part;
  };
  const auto number = [&add](long long value) { add(std::to_string(value)); };
  add(version);
  // Enums go in by numeric value, so reordering their enumerators changes the fingerprints.
  number(static_cast<int>(options.mode));
  number(static_cast<int>(options.naming));
  const ProcessingFlags& f = options.flags;
  // Position alone identifies a flag here; moving one changes the fingerprint of options that are
  // otherwise the same.
  for (const bool flag :
       {f.deleteLineSpaces, f.blankLine, f.indent, f.keepTitle, f.deleteLinks, f.smartParagraphs,
        f.deleteUseless, f.deleteAllSpaces, options.mainContent, options.repairParagraphs,
        options.deleteAdLines, options.findChapters}) {
    number(flag ? 1 : 0);
  }
  number(static_cast<int>(options.scriptConversion));
  number(static_cast<int>(options.quotes));
  number(options.minParagraphBytes);
  for (const std::vector<std::string>* list :
       {&options.adPhrases, &options.wideMarks, &options.narrowMarks}) {
    // The item count marks where each list ends, so a mark moved from the end of wideMarks to the
    // start of narrowMarks still changes the string.
    number(static_cast<long long>(list->size()));
    for (const std::string& item : *list) add(item);
  }
  add(options.inputCharset.name);
  number(static_cast<int>(options.output.charset));
  number(static_cast<int>(options.output.lineEnds));
  number(static_cast<int>(options.resultForm));
  add(options.book.title);
  add(options.book.author);
  return Hex16(Fnv1a(all));
}

}  // namespace karvolin
