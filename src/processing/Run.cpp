#include "Run.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "Encoding.h"
#include "FReplace.h"
#include "FormatText.h"
#include "Global.h"
#include "Numbers.h"
#include "Strings.h"
#include "TextLoad.h"

namespace karvolin {
namespace {

// The run's own texts, converted to GBK once.
struct RunTexts {
  std::string Untitled = GbkText("无标题");
  std::string StartLine = GbkText("-------- 开始处理文件 --------");
  std::string Processing = GbkText("正在处理：");
  std::string WebPage = GbkText("此文件为HTML文件，正在进行格式转换...");
  std::string Formatting = GbkText("开始对文本进行排版处理...");
  std::string ItemDone = GbkText("处理完成，已删除 %d 个字节。");
  std::string EndLine = GbkText("-------- 全部处理结束 --------");
  std::string StatusSizes = GbkText("转换后文件：%.1f KB（原文件：%.1f KB）");
  std::string StatsCount = GbkText("文件处理统计信息：（共计 %d 个文件）");
  std::string StatsBefore = GbkText("原文件大小总计： %d byte（%.1f KB）");
  std::string StatsAfter = GbkText("转换后大小总计： %d byte（%.1f KB）");
  std::string StatsDeleted = GbkText("共删除 %d 个字节（%.1f KB）,压缩率为 %.1f %%");
};

const RunTexts& Texts() {
  static const RunTexts Instance;
  return Instance;
}

constexpr std::string_view LineBreak = "\r\n";

}  // namespace

std::int32_t ProgressEstimate(std::int32_t TotalKB, std::int32_t ItemCount, bool AnyFormatting) {
  std::int32_t Estimate = 2;
  if (ItemCount > 0 && static_cast<double>(TotalKB) / static_cast<double>(ItemCount) > 50.0) {
    Estimate = static_cast<std::int32_t>(RoundHalfEven(static_cast<double>(TotalKB) / 50.0));
  }
  return AnyFormatting ? Estimate * 3 : Estimate;
}

RunStatistics ComputeRunStatistics(std::int64_t TotalBefore, std::int64_t TotalAfter) {
  RunStatistics Stats;
  Stats.DeletedKB = KilobytesOneDecimal(TotalBefore - TotalAfter);
  Stats.KBBefore = KilobytesOneDecimal(TotalBefore);
  Stats.KBAfter = KilobytesOneDecimal(TotalAfter);
  // With nothing before there is no ratio to speak of; 0.0 keeps the line a number.
  if (TotalBefore != 0) {
    Stats.Ratio = static_cast<double>(RoundHalfEven(static_cast<double>(TotalAfter) /
                                                    static_cast<double>(TotalBefore) * 1000.0)) /
                  10.0;
  }
  return Stats;
}

std::string PageTitleOf(std::string_view Text) {
  const BytePos Open = FindNoCaseFrom(Text, "<title>", 1);
  // Without the opening tag there is no title (a tag with attributes is not "<title>").
  if (Open == 0) return {};
  const BytePos First = Open + 7;
  const BytePos Close = FindNoCaseFrom(Text, "</title>", First);
  if (Close == 0) return {};
  return Copy(Text, First, Close - First);
}

RunOutcome NStartRunClick(SharedState& State, const ProcessingOptions& Options, LogSink& Log,
                          EditorPort& Editor, FileSystemPort& Files) {
  const RunTexts& T = Texts();
  const ProcessingFlags& Flags = Options.Flags;
  const bool EditMode = Options.Mode == OutputMode::Edit;
  const bool BatchMode = Options.Mode == OutputMode::Batch;
  RunOutcome Outcome;

  Editor.RichEdit_FIX();
  const std::int32_t ItemCount = EditMode ? 1 : static_cast<std::int32_t>(State.FileList.Count());
  if (ItemCount == 0) return Outcome;

  const std::string Tokens = OptionTokens(Flags);
  const bool Formatting = AnyFormatting(Flags);
  const int MinParagraphBytes = Options.MinParagraphBytes;
  const std::int32_t Estimate = ProgressEstimate(State.TotalKB, ItemCount, Formatting);

  Log.Show();
  // A long list of large files would overflow the bar's 32-bit maximum; it stays full instead.
  Log.SetProgressMax(static_cast<std::int32_t>(
      std::min<std::int64_t>(std::int64_t{ItemCount} * Estimate, INT32_MAX)));
  Log.SetProgressPosition(1);
  Log.AddLine("");
  Log.AddLine(T.StartLine);

  std::int64_t TotalBefore = 0;
  std::int64_t TotalAfter = 0;
  std::string MergedText;
  BatchSave Saver(Files);
  const std::function<void()> Step = [&Log] { Log.StepProgress(); };

  try {
    for (std::int32_t I = 0; I < ItemCount; ++I) {
      State.CurrentFileName = EditMode ? T.Untitled : State.FileList[static_cast<std::size_t>(I)];
      if (State.CurrentFileName.empty()) continue;
      Log.AddLine(std::string(LineBreak) + T.Processing + State.CurrentFileName);

      // The item's text is the text of WorkList loaded with the file. Nothing reads those
      // lines before the batch save refills WorkList, so the text is built without them: as
      // lines, a large file would be held about three times over.
      std::string Text =
          LineListText(EditMode ? Editor.Text() : Files.ReadFile(State.CurrentFileName));
      State.WorkList.Clear();
      const auto LenBefore = static_cast<std::int64_t>(Text.size());
      State.PageTitle.clear();
      Log.StepProgress();

      if (Pos("htm", State.CurrentFileName) > 0 || Pos("html", Text) > 0) {
        Log.AddLine(T.WebPage);
        State.PageTitle = PageTitleOf(Text);
        Text = HtmlToText(Text, Tokens);
        if (Flags.CheckBoxTitle) Text.insert(0, State.PageTitle + std::string(LineBreak));
      }
      Log.StepProgress();

      if (Formatting) {
        Log.AddLine(T.Formatting);
        Text = FormatText(Text, Flags, Tokens, Options.WideMarks, Options.NarrowMarks,
                          MinParagraphBytes, Step);
      }
      const auto LenAfter = static_cast<std::int64_t>(Text.size());

      if (BatchMode) {
        Outcome.Saved.push_back(Saver.Save(Text, State, Options, I));
      } else if (MergedText.empty()) {
        // Taking over the first result spares a copy of it (for a single large file, the
        // copy would double the run's peak memory).
        Text += LineBreak;
        Text += LineBreak;
        MergedText = std::move(Text);
      } else {
        MergedText += Text;
        MergedText += LineBreak;
        MergedText += LineBreak;
      }
      Log.AddLine(Format(T.ItemDone, {LenBefore - LenAfter}));
      TotalBefore += LenBefore;
      TotalAfter += LenAfter;
      Log.StepProgress();
    }
  } catch (const FileError& Error) {
    // The run ends here; what it did so far stays, the statistics are not written.
    Outcome.Completed = false;
    Outcome.ErrorMessage = Error.Message();
    return Outcome;
  } catch (const std::bad_alloc&) {
    // A file too large for the memory left ends the run as one that cannot be read.
    Outcome.Completed = false;
    Outcome.ErrorMessage = "Cannot process file \"";
    Outcome.ErrorMessage += Gb18030ToUtf8Lossy(State.CurrentFileName);
    Outcome.ErrorMessage += "\": ";
    Outcome.ErrorMessage += std::strerror(ENOMEM);
    return Outcome;
  }

  Log.AddLine("");
  Log.AddLine(T.EndLine);
  const RunStatistics Stats = ComputeRunStatistics(TotalBefore, TotalAfter);
  if (!BatchMode) {
    Editor.RichEdit_FIX();
    Editor.SetText(std::move(MergedText));
    Editor.RichEdit_FIX();
    Editor.SetStatusPanel1(Format(T.StatusSizes, {Stats.KBAfter, Stats.KBBefore}));
  }
  State.WorkList.Clear();
  MergedText.clear();
  Log.SetProgressPosition(0);

  Log.AddLine("");
  Log.AddLine(Format(T.StatsCount, {std::int64_t{ItemCount}}));
  Log.AddLine(Format(T.StatsBefore, {TotalBefore, Stats.KBBefore}));
  Log.AddLine(Format(T.StatsAfter, {TotalAfter, Stats.KBAfter}));
  Log.AddLine(Format(T.StatsDeleted, {TotalBefore - TotalAfter, Stats.DeletedKB, Stats.Ratio}));
  return Outcome;
}

}  // namespace karvolin
