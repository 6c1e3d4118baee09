#include "processing/Run.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "engine/FReplace.h"
#include "engine/HtmlToText.h"
#include "engine/Numbers.h"
#include "engine/Strings.h"
#include "processing/Charset.h"
#include "processing/Encoding.h"
#include "processing/FileNames.h"
#include "processing/FormatText.h"
#include "processing/SafeSave.h"
#include "processing/TextLoad.h"

namespace karvolin {
namespace {

// The run's own texts, converted to GBK once.
struct RunTexts {
  std::string untitled = GbkText("无标题");
  std::string startLine = GbkText("-------- 开始处理文件 --------");
  std::string processing = GbkText("正在处理：");
  std::string webPage = GbkText("此文件为HTML文件，正在进行格式转换...");
  std::string formatting = GbkText("开始对文本进行排版处理...");
  std::string itemDone = GbkText("处理完成，已删除 %d 个字节。");
  std::string endLine = GbkText("-------- 全部处理结束 --------");
  std::string nulAt =
      GbkText("注意：文件在第 %d 字节处有一个空字节（NUL），文本到此为止，其后 %d 个字节被忽略：");
  std::string statusSizes = GbkText("转换后文件：%.1f KB（原文件：%.1f KB）");
  std::string statsCount = GbkText("文件处理统计信息：（共计 %d 个文件）");
  std::string statsBefore = GbkText("原文件大小总计： %d byte（%.1f KB）");
  std::string statsAfter = GbkText("转换后大小总计： %d byte（%.1f KB）");
  std::string statsDeleted = GbkText("共删除 %d 个字节（%.1f KB）,压缩率为 %.1f %%");
};

const RunTexts& Texts() {
  static const RunTexts instance;
  return instance;
}

constexpr std::string_view LineBreak = "\r\n";

// The text stops at its first NUL byte, as a line list's text does. That is said, not silent:
// a log line and a warning name the file, the byte offset of the NUL and the bytes ignored.
void ReportNul(std::string_view bytes, std::string_view name, LogSink& log) {
  const std::size_t nul = bytes.find('\0');
  if (nul == std::string_view::npos) return;
  const auto offset = static_cast<std::int64_t>(nul);
  const auto ignored = static_cast<std::int64_t>(bytes.size() - nul);
  log.AddLine(Format(Texts().nulAt, {offset, ignored}) + std::string(name));
  // Built by appending: GCC 12 at -O3 sees a false overlap in a chain of string additions.
  std::string warning = "\"";
  warning.append(ShownPath(name));
  warning.append("\": a NUL byte at offset ");
  warning.append(std::to_string(offset));
  warning.append(" ends the text; ");
  warning.append(std::to_string(ignored));
  warning.append(" bytes ignored");
  log.Warn(warning);
}

}  // namespace

std::int32_t ProgressEstimate(std::int32_t totalKb, std::int32_t itemCount, bool anyFormatting) {
  std::int32_t estimate = 2;
  if (itemCount > 0 && static_cast<double>(totalKb) / static_cast<double>(itemCount) > 50.0) {
    estimate = static_cast<std::int32_t>(RoundHalfEven(static_cast<double>(totalKb) / 50.0));
  }
  return anyFormatting ? estimate * 3 : estimate;
}

RunStatistics ComputeRunStatistics(std::int64_t totalBefore, std::int64_t totalAfter) {
  RunStatistics stats;
  stats.deletedKb = KilobytesOneDecimal(totalBefore - totalAfter);
  stats.kbBefore = KilobytesOneDecimal(totalBefore);
  stats.kbAfter = KilobytesOneDecimal(totalAfter);
  // With nothing before there is no ratio to speak of; 0.0 keeps the line a number.
  if (totalBefore != 0) {
    stats.ratio = static_cast<double>(RoundHalfEven(static_cast<double>(totalAfter) /
                                                    static_cast<double>(totalBefore) * 1000.0)) /
                  10.0;
  }
  return stats;
}

std::string PageTitleOf(std::string_view text) {
  const BytePos open = FindNoCaseFrom(text, "<title>", 1);
  // Without the opening tag there is no title (a tag with attributes is not "<title>").
  if (open == 0) return {};
  const BytePos first = open + 7;
  const BytePos close = FindNoCaseFrom(text, "</title>", first);
  if (close == 0) return {};
  return Copy(text, first, close - first);
}

RunOutcome RunConversion(SharedState& state, const ProcessingOptions& options, LogSink& log,
                         EditorPort& editor, FileSystemPort& files) {
  const RunTexts& t = Texts();
  const ProcessingFlags& flags = options.flags;
  const bool editMode = options.mode == OutputMode::Edit;
  const bool batchMode = options.mode == OutputMode::Batch;
  RunOutcome outcome;

  editor.ResetEditorFont();
  const std::int32_t itemCount = editMode ? 1 : static_cast<std::int32_t>(state.fileList.Count());
  if (itemCount == 0) return outcome;

  const std::string tokens = OptionTokens(flags);
  const bool formatting = AnyFormatting(flags);
  const int minParagraphBytes = options.minParagraphBytes;
  const std::int32_t estimate = ProgressEstimate(state.totalKb, itemCount, formatting);

  log.Show();
  // A long list of large files would overflow the bar's 32-bit maximum; it stays full instead.
  log.SetProgressMax(static_cast<std::int32_t>(
      std::min<std::int64_t>(std::int64_t{itemCount} * estimate, INT32_MAX)));
  log.SetProgressPosition(1);
  log.AddLine("");
  log.AddLine(t.startLine);

  std::int64_t totalBefore = 0;
  std::int64_t totalAfter = 0;
  std::string mergedText;
  BatchSave saver(files);
  const std::function<void()> step = [&log] { log.StepProgress(); };

  try {
    for (std::int32_t i = 0; i < itemCount; ++i) {
      state.currentFileName = editMode ? t.untitled : state.fileList[static_cast<std::size_t>(i)];
      if (state.currentFileName.empty()) continue;
      log.AddLine(std::string(LineBreak) + t.processing + state.currentFileName);

      // The item's text is the text of WorkList loaded with the file. Nothing reads those
      // lines before the batch save refills WorkList, so the text is built without them: as
      // lines, a large file would be held about three times over. A file is read in its own
      // charset and becomes GB18030 first; GBK and GB18030 pass through untouched.
      std::string charsetLine;
      std::string text;
      if (editMode) {
        text = editor.Text();
        ReportNul(text, state.currentFileName, log);
        MakeLineListText(text);
        charsetLine = CharsetLogLine(state.editTextCharset, state.editTextReplaced);
      } else {
        std::string bytes = files.ReadFile(state.currentFileName);
        const bool webPage = IsWebPage(state.currentFileName, bytes);
        DecodedText decoded = DecodeText(std::move(bytes), webPage, options.inputCharset);
        charsetLine = CharsetLogLine(decoded);
        // Where the text ends at a NUL is told in the converted text, the one the engine reads.
        ReportNul(decoded.text, state.currentFileName, log);
        text = std::move(decoded.text);
        MakeLineListText(text);
      }
      if (!charsetLine.empty()) log.AddLine(charsetLine);
      state.workList.Clear();
      const auto lenBefore = static_cast<std::int64_t>(text.size());
      state.pageTitle.clear();
      log.StepProgress();

      if (Pos("htm", state.currentFileName) > 0 || Pos("html", text) > 0) {
        log.AddLine(t.webPage);
        state.pageTitle = PageTitleOf(text);
        text = HtmlToText(std::move(text), tokens);
        if (flags.keepTitle) text.insert(0, state.pageTitle + std::string(LineBreak));
      }
      log.StepProgress();

      if (formatting) {
        log.AddLine(t.formatting);
        text = FormatText(text, flags, tokens, options.wideMarks, options.narrowMarks,
                          minParagraphBytes, step);
      }
      const auto lenAfter = static_cast<std::int64_t>(text.size());

      if (batchMode) {
        // An interruption waits until the result is saved and reported, so every name on disk
        // has been told, and every name told is on disk.
        const InterruptionHold hold;
        outcome.saved.push_back(saver.Save(text, state, options, i));
        log.ResultSaved(outcome.saved.back().name, outcome.saved.back().backup);
        const std::string replaced = OutputReplacedLogLine(outcome.saved.back().replaced);
        if (!replaced.empty()) log.AddLine(replaced);
      } else if (mergedText.empty()) {
        // Taking over the first result spares a copy of it (for a single large file, the
        // copy would double the run's peak memory).
        text += LineBreak;
        text += LineBreak;
        mergedText = std::move(text);
      } else {
        mergedText += text;
        mergedText += LineBreak;
        mergedText += LineBreak;
      }
      log.AddLine(Format(t.itemDone, {lenBefore - lenAfter}));
      totalBefore += lenBefore;
      totalAfter += lenAfter;
      log.StepProgress();
    }
  } catch (const FileError& error) {
    // The run ends here; what it did so far stays, the statistics are not written.
    outcome.completed = false;
    outcome.errorMessage = error.Message();
    return outcome;
  } catch (const std::bad_alloc&) {
    // A file too large for the memory left ends the run as one that cannot be read.
    outcome.completed = false;
    outcome.errorMessage = "Cannot process file \"";
    outcome.errorMessage += Gb18030ToUtf8Lossy(state.currentFileName);
    outcome.errorMessage += "\": ";
    outcome.errorMessage += std::strerror(ENOMEM);
    return outcome;
  }

  log.AddLine("");
  log.AddLine(t.endLine);
  const RunStatistics stats = ComputeRunStatistics(totalBefore, totalAfter);
  if (!batchMode) {
    editor.ResetEditorFont();
    editor.SetText(std::move(mergedText));
    editor.ResetEditorFont();
    editor.SetStatusText(Format(t.statusSizes, {stats.kbAfter, stats.kbBefore}));
  }
  state.workList.Clear();
  mergedText.clear();
  log.SetProgressPosition(0);

  log.AddLine("");
  log.AddLine(Format(t.statsCount, {std::int64_t{itemCount}}));
  log.AddLine(Format(t.statsBefore, {totalBefore, stats.kbBefore}));
  log.AddLine(Format(t.statsAfter, {totalAfter, stats.kbAfter}));
  log.AddLine(Format(t.statsDeleted, {totalBefore - totalAfter, stats.deletedKb, stats.ratio}));
  return outcome;
}

}  // namespace karvolin
