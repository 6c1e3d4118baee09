// The processing run RunConversion: converts every listed file (or a text given whole, the
// edit mode) and keeps the results as the output mode says. The input goes down as arguments;
// the result comes back as a value. Only what a front end shows while the run goes on (log
// lines, progress, each saved name) goes through the observer as it happens. A file that fails
// is told in the log and the run goes on; FailureSummaryLines sums the failures up at its end.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Chapters.h"
#include "processing/run/ProcessingOptions.h"
#include "processing/run/RunObserver.h"
#include "processing/storage/BatchSave.h"
#include "processing/storage/FileSystemPort.h"
#include "processing/storage/Naming.h"
#include "processing/text/Charset.h"

namespace karvolin {

// What a run works on.
struct RunInput {
  // Merge and batch modes: the input files in order (GB18030 paths); an empty entry is skipped.
  std::span<const std::string> files;
  // Batch mode: for each file, the folder its result goes in (GB18030, with its trailing '/'),
  // which must exist; none (an empty list) saves each result beside its input.
  std::span<const std::string> outputFolders;
  // A resumed batch: the inputs left out because their results are up to date, for the log's
  // closing line "converted / skipped / failed".
  std::optional<std::int32_t> skippedUnchanged;
  // The size the progress estimate reckons with, in KB.
  std::int32_t totalKb = 0;
  // Edit mode: the editor's text (GB18030), and the charset it was read in when a front end
  // read it from outside (karvolin-cli --edit) with the sequences replaced then.
  std::string_view editText;
  Charset editTextCharset;
  std::size_t editTextReplaced = 0;
  // Worker threads that convert files ahead of their turn; 1 converts each in its turn. The
  // result is the same whatever the number: only the conversions run ahead.
  int jobs = 1;
};

// The figures of the statistics lines, each with one decimal (half-even rounding).
struct RunStatistics {
  double deletedKb = 0;
  double kbBefore = 0;
  double kbAfter = 0;
  double ratio = 0;  // size after as a percentage of size before; 0.0 when nothing was before
};

// A file that could not be read, converted (for want of memory) or saved. The run told it in
// its turn and went on with the next file.
struct RunFailure {
  // The item's path (GB18030), or the folder whose saved names could not be made durable.
  std::string name;
  // UTF-8, for a terminal; names the file and the system's reason.
  std::string message;
  // GBK, for the log and a front end's message: what failed and why, e.g. "无法读取：文件不存在".
  std::string reason;
};

// The chapter headings of one result.
struct ResultChapters {
  std::string name;                      // the item's path (GB18030), "无标题" in edit mode
  std::vector<ChapterHeading> chapters;  // lines and offsets in the item's own result
};

// One result of a merge: where its text lies in the merged text, and what names it (GB18030).
struct MergedPart {
  std::string name;  // the item's path, "无标题" in edit mode
  std::string pageTitle;
  std::string author;      // the byline main-content extraction found, if any
  std::string charset;     // the charset it was read in (iconv name; edit mode: the given one)
  std::size_t offset = 0;  // where its text starts in the merged text
  std::size_t length = 0;  // its text's bytes, without the two CR LF that follow it
};

// What a run gives back.
struct RunResult {
  // False when some file failed (see failures).
  bool completed = true;
  // UTF-8; the message of each failure, one per line. Empty when completed.
  std::string errorMessage;
  // The files that failed, in input order.
  std::vector<RunFailure> failures;
  // The files converted and kept (merged, or saved in a batch).
  std::int32_t filesDone = 0;
  // Merge and edit modes: the merged text of every file that worked (each result followed by
  // two CR LF); unset when the run had items and every one failed.
  std::optional<std::string> text;
  // Merge and edit modes: each result in the merged text, in order.
  std::vector<MergedPart> parts;
  // Batch mode: the results saved, in order.
  std::vector<SavedResult> saved;
  // The items of the run and the bytes before and after, with the statistics of a run that
  // reached its end.
  std::int32_t itemCount = 0;
  std::int64_t totalBefore = 0;   // bytes read, as the files hold them
  std::int64_t totalAfter = 0;    // bytes as written, in the output charset and line ends
  std::int64_t totalDeleted = 0;  // bytes the processing deleted from the texts as loaded
  RunStatistics statistics;
  // Every log line of the run, each followed by CR LF (GBK).
  std::string log;
  // The name of the last item taken up (its path, "无标题" in edit mode, or in a batch the name
  // its result was saved under) and the title of the last item loaded (empty unless it was a
  // web page); unset when the run took up none. The Save command names its proposal from them.
  std::optional<std::string> lastItemName;
  std::optional<std::string> pageTitle;
  // With findChapters: the chapter headings of each result kept, in order.
  std::vector<ResultChapters> chapters;
};

[[nodiscard]] RunResult RunConversion(const RunInput& input, const ProcessingOptions& options,
                                      RunObserver& observer, FileSystemPort& files);

// A file error in the words of the log and the desktop program (GBK), e.g.
// "无法读取“/d/a.htm”：文件不存在".
[[nodiscard]] std::string FileErrorText(const FileError& error);

// A failure as a terminal in a Chinese locale shows it (UTF-8), e.g.
// "“/d/a.htm”：无法读取：文件不存在".
[[nodiscard]] std::string FailureTextChinese(const RunFailure& failure);

// The lines that close the log of a run with failures: "N 个文件处理完成，M 个失败", then each
// failed file with its reason (GBK).
[[nodiscard]] std::vector<std::string> FailureSummaryLines(const RunResult& result);

// The status text of a merge or edit run: "转换后文件：%.1f KB（原文件：%.1f KB）" (GBK).
[[nodiscard]] std::string RunStatusText(const RunStatistics& statistics);

// The progress steps reckoned per item: TotalKB / 50 rounded when an item averages more than
// 50 KB, otherwise 2; three times that with formatting.
[[nodiscard]] std::int32_t ProgressEstimate(std::int32_t totalKb, std::int32_t itemCount,
                                            bool anyFormatting);

[[nodiscard]] RunStatistics ComputeRunStatistics(std::int64_t totalBefore, std::int64_t totalAfter,
                                                 std::int64_t totalDeleted);

// The title between "<title>" and "</title>" (any letter case) of a page's bytes; empty when
// either tag is missing.
[[nodiscard]] std::string PageTitleOf(std::string_view text);

}  // namespace karvolin
