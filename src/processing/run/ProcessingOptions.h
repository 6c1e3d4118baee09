// The processing options: output mode, naming rule, the eight flags, the smart-paragraph
// settings, the lock rules that tie three of the flags together, and OptionTokens. A run takes
// the options by const reference, so it sees them as they stood when it started.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "processing/run/Books.h"
#include "processing/run/ChineseScript.h"
#include "processing/storage/Naming.h"
#include "processing/text/Charset.h"
#include "processing/text/OutputEncoding.h"

namespace karvolin {

// How the results of a run are kept (group "保存文件方式").
enum class OutputMode {
  Merge,  // all results joined into one text
  Batch,  // each result saved as a file of its own
  Edit,   // one text given whole (the editor's, standard input), processed once
};

// What a result is written as.
enum class ResultForm {
  Text,  // typeset plain text
  Epub,  // an EPUB 3 e-book
};

// The eight on/off flags, with the program's defaults.
struct ProcessingFlags {
  bool deleteLineSpaces = true;  // 删除行首空格: "[DelLnSP]"
  bool blankLine = false;        // 增加段间距: blank line before each indented paragraph
  bool indent = true;            // 行首增加空格: indentation
  bool keepTitle = false;        // 保留网页标题: the page title as first line
  bool deleteLinks = true;       // 删除链接内容: "[Link]"
  bool smartParagraphs = true;   // 智能分段: smart paragraphs
  bool deleteUseless = true;     // 删除无用信息: the clean-up stage
  bool deleteAllSpaces = false;  // 删除全部空格: "[DelAllSP]"

  friend bool operator==(const ProcessingFlags&, const ProcessingFlags&) = default;
};

// Which flags the lock rules hold on (a front end shows them as not to be changed).
struct FlagLocks {
  bool indentLocked = false;            // held on because blankLine is on
  bool deleteLineSpacesLocked = false;  // held on because indent is on

  friend bool operator==(const FlagLocks&, const FlagLocks&) = default;
};

// The lock rules, in their order: blankLine turns indent on and locks it;
// then indent turns deleteLineSpaces on and locks it. An unlocked flag keeps its
// state. Applying them twice gives the same result as once.
FlagLocks ApplyLockRules(ProcessingFlags& flags);

// True when Flags already satisfy the lock rules (what the command line demands of its
// options instead of turning flags on behind the user's back).
[[nodiscard]] bool SatisfiesLockRules(const ProcessingFlags& flags);

// True when at least one of the three formatting flags (clean-up, smart paragraphs,
// indentation) is on: the formatting pass runs and the progress estimate triples.
[[nodiscard]] bool AnyFormatting(const ProcessingFlags& flags);

// The option string for the conversions: "[DelLnSP]", "[Link]", "[DelAllSP]", each when its
// flag is on, in this order, nothing between them.
[[nodiscard]] std::string OptionTokens(const ProcessingFlags& flags);

// The minimum paragraph length of smart paragraphs, in bytes: a multiple of 5 from 20 to 100.
inline constexpr int MinParagraphBytesLowest = 20;
inline constexpr int MinParagraphBytesHighest = 100;
inline constexpr int MinParagraphBytesStep = 5;
inline constexpr int MinParagraphBytesDefault = 40;
[[nodiscard]] bool IsValidMinParagraphBytes(int value);

// The fixed line-end marks of smart paragraphs (GBK bytes), in the order they are shown.
[[nodiscard]] const std::vector<std::string>& DefaultWideMarks();
[[nodiscard]] const std::vector<std::string>& DefaultNarrowMarks();

// Every option a run and output naming read, with the defaults of a fresh start.
struct ProcessingOptions {
  OutputMode mode = OutputMode::Merge;
  NamingRule naming = NamingRule::FirstLine;
  ProcessingFlags flags;
  // 只提取正文: a web page gives only its article or thread (falling back to the whole page
  // when it has none), in place of today's conversion of the whole page.
  bool mainContent = false;
  // 按行宽修复段落: lines cut by a fixed-width wrap are joined from the wrap itself, in place of
  // smart paragraphs; a text without a consistent wrap is left as it is.
  bool repairParagraphs = false;
  // 删除广告行: lines that novel sites inject ("本章未完…", a site's address) are deleted, and so
  // is every line holding one of the user's phrases (GBK).
  bool deleteAdLines = false;
  // 识别章节标题: chapter headings ("第一回 …", "序章", "Chapter 3") each stay a line of their
  // own, unindented, after a blank line; the log lists them.
  bool findChapters = false;
  // 繁简转换: the text is converted between Traditional and Simplified Chinese as soon as it is
  // read; 引号样式: its quote marks are turned into one style at the end.
  ScriptConversion scriptConversion = ScriptConversion::None;
  QuoteStyle quotes = QuoteStyle::Unchanged;
  std::vector<std::string> adPhrases;
  int minParagraphBytes = MinParagraphBytesDefault;
  std::vector<std::string> wideMarks = DefaultWideMarks();
  std::vector<std::string> narrowMarks = DefaultNarrowMarks();
  // How files are read ("输入编码") and results written ("输出编码", "换行符").
  InputCharsetChoice inputCharset;
  OutputFormat output;
  // Results as text, or as e-books (a batch saves a book per input; a merge's text is left for
  // the front end to make one book of, from the run's parts).
  ResultForm resultForm = ResultForm::Text;
  BookDetails book;
};

// A short fingerprint of every option that changes a result or its name, and of the program's
// Version: equal fingerprints, results made alike (16 hexadecimal digits).
[[nodiscard]] std::string OptionsFingerprint(const ProcessingOptions& options,
                                             std::string_view version);

}  // namespace karvolin
