#include "processing/run/Run.h"

#include <sys/resource.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <new>
#include <optional>
#include <utility>

#include "engine/AdLines.h"
#include "engine/Chapters.h"
#include "engine/FReplace.h"
#include "engine/HtmlToText.h"
#include "engine/Numbers.h"
#include "engine/Paths.h"
#include "engine/RepairParagraphs.h"
#include "engine/Strings.h"
#include "processing/book/Epub.h"
#include "processing/extract/MainContent.h"
#include "processing/run/Books.h"
#include "processing/run/ChineseScript.h"
#include "processing/run/FormatText.h"
#include "processing/run/LoadText.h"
#include "processing/run/OrderedAhead.h"
#include "processing/storage/Interruption.h"
#include "processing/text/Ascii.h"
#include "processing/text/Charset.h"
#include "processing/text/Encoding.h"
#include "processing/text/FileNames.h"
#include "processing/text/LineListText.h"
#include "processing/text/OutputEncoding.h"

namespace karvolin {
namespace {

// The run's own texts, converted to GBK once.
struct RunTexts {
  std::string untitled = GbkText("无标题");
  std::string startLine = GbkText("-------- 开始处理文件 --------");
  std::string processing = GbkText("正在处理：");
  std::string webPage = GbkText("此文件为HTML文件，正在进行格式转换...");
  std::string formatting = GbkText("开始对文本进行排版处理...");
  std::string mainContentKept = GbkText("正文：保留 %d 字（全页 %d 字）");
  std::string noMainContent = GbkText("未找到正文，已转换全文");
  std::string wrapFound = GbkText("按行宽修复段落：行宽 %d 列");
  std::string noWrapFound = GbkText("按行宽修复段落：未见固定行宽，段落保持原样");
  std::string adLines = GbkText("删除广告行：%d 行");
  std::string chaptersFound = GbkText("识别章节标题：%d 个");
  std::string quotesChanged = GbkText("引号样式：改换引号 %d 个");
  std::string chapterLine = GbkText("  %d. 第 %d 行：");
  std::string pageLeftovers = GbkText("按行宽修复段落：删除页码和页眉页脚 %d 行");
  std::string markupLeft =
      GbkText("提示：结果中仍有网页标记，可试用“只提取正文”（--main-content）");
  std::string mostTextCut =
      GbkText("提示：网页的大部分文字未保留，可试用“只提取正文”（--main-content）");
  std::string itemDone = GbkText("处理完成，已删除 %d 个字节。");
  std::string endLine = GbkText("-------- 全部处理结束 --------");
  std::string resumeSummary = GbkText("转换 %d 个，跳过未改变的 %d 个，失败 %d 个");
  std::string failed = GbkText("处理失败：");
  std::string failureCount = GbkText("%d 个文件处理完成，%d 个失败");
  std::string nameReason = GbkText("：");
  std::string nulAt =
      GbkText("注意：文件在第 %d 字节处有一个空字节（NUL），文本到此为止，其后 %d 个字节被忽略：");
  std::string statusSizes = GbkText("转换后文件：%.1f KB（原文件：%.1f KB）");
  std::string statsCount = GbkText("文件处理统计信息：（共计 %d 个文件）");
  std::string statsBefore = GbkText("原文件大小总计： %d byte（%.1f KB）");
  std::string statsAfter = GbkText("转换后大小总计： %d byte（%.1f KB）");
  std::string statsDeleted = GbkText("共删除 %d 个字节（%.1f KB）,压缩率为 %.1f %%");
};

const RunTexts& Texts() {
  static const RunTexts Instance;
  return Instance;
}

constexpr std::string_view LineBreak = "\r\n";

// The run's log: every line goes to the observer as it comes and is kept for the result.
class RunLog {
 public:
  RunLog(RunObserver& observer, std::string& kept) : observer_(observer), kept_(kept) {}
  void AddLine(std::string_view line) {
    kept_.append(line);
    kept_.append(LineBreak);
    observer_.AddLine(line);
  }
  RunObserver& Observer() { return observer_; }

 private:
  RunObserver& observer_;
  std::string& kept_;
};

// What converting one item tells as it goes: log lines, warnings and progress steps, in order.
class ItemEvents {
 public:
  virtual ~ItemEvents() = default;
  virtual void Line(std::string line) = 0;
  virtual void Warning(std::string utf8Message) = 0;
  virtual void Step() = 0;
};

// Events that reach the log and the observer at once.
class DirectEvents final : public ItemEvents {
 public:
  explicit DirectEvents(RunLog& log) : log_(log) {}
  void Line(std::string line) override { log_.AddLine(line); }
  void Warning(std::string utf8Message) override { log_.Observer().Warn(utf8Message); }
  void Step() override { log_.Observer().StepProgress(); }

 private:
  RunLog& log_;
};

// The text stops at its first NUL byte, as a line list's text does. That is said, not silent:
// a log line and a warning name the file, the byte offset of the NUL and the bytes ignored.
bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether a converted page still shows a tag ("<img ", "</div>", "<!--").
bool HoldsMarkup(std::string_view text) {
  for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
    std::size_t pos = at + 1;
    if (text.substr(pos, 3) == "!--") return true;
    if (pos < text.size() && text[pos] == '/') ++pos;
    const std::size_t nameStart = pos;
    while (pos < text.size() && (IsAsciiLetter(text[pos]) ||
                                 (pos > nameStart && text[pos] >= '0' && text[pos] <= '9'))) {
      ++pos;
    }
    if (pos > nameStart && pos < text.size() &&
        (text[pos] == ' ' || text[pos] == '>' || text[pos] == '/' || text[pos] == '\r' ||
         text[pos] == '\n')) {
      return true;
    }
  }
  return false;
}

// How many of the eight bytes at Bytes, from the first, are ASCII other than '<' (8 when all
// are): the lowest byte flagged by the zero-byte test is always a true match.
std::size_t PlainAsciiRun(const char* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, 8);
  constexpr std::uint64_t Ones = 0x0101010101010101ULL;
  constexpr std::uint64_t Highs = 0x8080808080808080ULL;
  const std::uint64_t lessThan = word ^ (Ones * '<');  // a zero byte where a '<' was
  const std::uint64_t found = (word | ((lessThan - Ones) & ~lessThan)) & Highs;
  if (found == 0) return 8;
  return static_cast<std::size_t>(std::countr_zero(found)) / 8;  // the first byte is the lowest
}

// Whether the eight bytes at Bytes are all 0x80 or above.
bool AllHigh(const char* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, 8);
  return (word & 0x8080808080808080ULL) == 0x8080808080808080ULL;
}

// The Chinese characters (two-byte GBK characters outside the symbol rows) that a page shows:
// outside tags, scripts and style sheets. Today's conversion is measured against it.
std::size_t ChineseOutsideMarkup(std::string_view page) {
  std::size_t count = 0;
  std::size_t pos = 0;
  while (pos < page.size()) {
    const auto byte = static_cast<unsigned char>(page[pos]);
    if (byte == '<') {
      const bool script = StartsWithNoCase(page, pos + 1, "script");
      const bool style = StartsWithNoCase(page, pos + 1, "style");
      std::size_t end = page.find('>', pos);
      if (end == std::string_view::npos) break;
      if (script || style) {
        const std::string_view close = script ? "</script" : "</style";
        std::size_t at = end;
        while ((at = page.find("</", at)) != std::string_view::npos &&
               !StartsWithNoCase(page, at, close)) {
          at += 2;
        }
        if (at == std::string_view::npos) break;
        end = page.find('>', at);
        if (end == std::string_view::npos) break;
      }
      pos = end + 1;
    } else if (byte >= 0x81 && page.size() - pos >= 8 && AllHigh(page.data() + pos)) {
      // Up to four two-byte characters without the tests above (a trail of 0x80 or above
      // starts no four-byte one); a lead of 0x80, which starts none, is left to them.
      const std::size_t end = pos + 8;
      while (pos < end && static_cast<unsigned char>(page[pos]) != 0x80) {
        const auto lead = static_cast<unsigned char>(page[pos]);
        if (lead < 0xA1 || lead > 0xA9) ++count;
        pos += 2;
      }
    } else if (byte >= 0x81 && pos + 1 < page.size()) {
      const auto trail = static_cast<unsigned char>(page[pos + 1]);
      if (trail >= 0x30 && trail <= 0x39) {
        pos += 4;  // a four-byte GB18030 character
      } else {
        if (byte < 0xA1 || byte > 0xA9) ++count;
        pos += 2;
      }
    } else if (page.size() - pos >= 8) {
      // Markup and Latin text up to the next '<' or byte past ASCII, eight bytes at a time.
      pos += std::max<std::size_t>(1, PlainAsciiRun(page.data() + pos));
    } else {
      ++pos;
    }
  }
  return count;
}

void ReportNul(std::string_view bytes, std::string_view name, ItemEvents& events) {
  const std::size_t nul = bytes.find('\0');
  if (nul == std::string_view::npos) return;
  const auto offset = static_cast<std::int64_t>(nul);
  const auto ignored = static_cast<std::int64_t>(bytes.size() - nul);
  events.Line(Format(Texts().nulAt, {offset, ignored}) + std::string(name));
  // Built by appending: GCC 12 at -O3 sees a false overlap in a chain of string additions.
  std::string warning = "\"";
  warning.append(ShownPath(name));
  warning.append("\": a NUL byte at offset ");
  warning.append(std::to_string(offset));
  warning.append(" ends the text; ");
  warning.append(std::to_string(ignored));
  warning.append(" bytes ignored");
  events.Warning(std::move(warning));
}

// Why a file failed, in the words of the log and the desktop program (GBK).
std::string ErrnoReason(int error) {
  static constexpr struct {
    int error;
    std::string_view reason;
  } Reasons[] = {
      {ENOENT, "文件不存在"},
      {EACCES, "没有访问权限"},
      {EPERM, "没有访问权限"},
      {EISDIR, "这是一个文件夹"},
      {ENOTDIR, "路径中有一段不是文件夹"},
      {ENOSPC, "磁盘空间不足"},
      {EDQUOT, "超出磁盘配额"},
      {EROFS, "文件系统只读"},
      {EIO, "读写出错"},
      {ENAMETOOLONG, "文件名太长"},
      {EMFILE, "同时打开的文件太多"},
      {ENFILE, "同时打开的文件太多"},
      {ELOOP, "符号链接层数太多"},
      {EFBIG, "文件太大"},
      {ENOMEM, "内存不足"},
      {EBUSY, "文件正被占用"},
      {ETXTBSY, "文件正被占用"},
  };
  for (const auto& entry : Reasons) {
    if (entry.error == error) return GbkText(entry.reason);
  }
  return GbkText(std::strerror(error));
}

std::string ActionReason(FileError::Action action) {
  switch (action) {
    case FileError::Action::Read:
    case FileError::Action::Measure:
      return GbkText("无法读取");
    case FileError::Action::Save:
      return GbkText("无法保存");
  }
  return {};
}

}  // namespace

std::string FileErrorText(const FileError& error) {
  std::string text = ActionReason(error.What());
  text += GbkText("“");
  text += error.Path();
  text += GbkText("”：");
  text += ErrnoReason(error.Errno());
  return text;
}

std::string FailureTextChinese(const RunFailure& failure) {
  std::string text = "\u201C";
  text += ShownPath(failure.name);
  text += "\u201D\uFF1A";  // ”：
  text += Gb18030ToUtf8Lossy(failure.reason);
  return text;
}

namespace {

// What a failure of the item Name tells: the message for a terminal and the reason for the log.
RunFailure FailureOf(std::string_view name, const std::exception_ptr& failure) {
  RunFailure told;
  told.name = name;
  const auto cannotProcess = [&](std::string_view why) {
    told.message = "Cannot process file \"";
    told.message += Gb18030ToUtf8Lossy(name);
    told.message += "\": ";
    told.message += why;
  };
  try {
    std::rethrow_exception(failure);
  } catch (const FileError& error) {
    told.message = error.Message();
    told.reason = ActionReason(error.What()) + Texts().nameReason + ErrnoReason(error.Errno());
  } catch (const std::bad_alloc&) {
    cannotProcess(std::strerror(ENOMEM));
    told.reason = ErrnoReason(ENOMEM);
  } catch (const std::exception& error) {
    cannotProcess(error.what());
    // A reason may name a file in any script: GbkText would refuse it.
    told.reason = GbkText("无法处理：") + Utf8ToGb18030(error.what()).value_or(error.what());
  }
  return told;
}

// What the run needs of the options for every item, worked out once.
struct ItemSettings {
  const ProcessingOptions& options;
  std::string tokens;
  bool formatting = false;
  bool editMode = false;
  // Threads for one text's chunks: files converting side by side keep to one each, so the
  // cores are not asked for more threads than they have.
  unsigned chunkThreads = 0;
};

// One item converted: its text, its length when loaded and converted (the bytes the processing
// deleted are told from them), the bytes read and those its result takes as written (in the
// output charset and line ends), and its page title.
struct ConvertedItem {
  std::string text;
  std::int64_t lenBefore = 0;
  std::int64_t lenAfter = 0;
  std::int64_t bytesRead = 0;
  std::int64_t bytesWritten = 0;
  std::string pageTitle;
  std::vector<ChapterHeading> chapters;
  // The byline main-content extraction found (GB18030), for a book's author.
  std::string author;
  // The charset the item was read in (iconv name).
  std::string charset;
  // A batch of e-books: the item's book, made where it was converted (on a worker thread).
  std::string book;
};

// Loads the item Name (the edit text in edit mode) and converts it. Throws FileError when the
// file cannot be read and std::bad_alloc when it does not fit in memory. A worker converting
// ahead of the item's turn reads ahead (readAhead): a FIFO or device is left to its turn.
ConvertedItem ConvertItem(std::string_view name, const RunInput& input,
                          const ItemSettings& settings, FileSystemPort& files, ItemEvents& events,
                          bool readAhead) {
  const RunTexts& t = Texts();
  const ProcessingFlags& flags = settings.options.flags;
  events.Line(std::string(LineBreak) + t.processing + std::string(name));

  // The item's text is the text of a line list loaded with the file, built without the lines:
  // as lines, a large file would be held about three times over. A file is read in its own
  // charset and becomes GB18030 first; GBK and GB18030 pass through untouched.
  ConvertedItem item;
  std::string charsetLine;
  if (settings.editMode) {
    ReportNul(input.editText, name, events);
    item.text = LineListText(input.editText);
    charsetLine = CharsetLogLine(input.editTextCharset, input.editTextReplaced,
                                 settings.options.output.charset);
    item.bytesRead = static_cast<std::int64_t>(input.editText.size());
    item.charset = input.editTextCharset.name;
  } else {
    DecodedText loaded = LoadText(files, name, settings.options.inputCharset,
                                  readAhead ? ReadTime::Ahead : ReadTime::InTurn);
    charsetLine = CharsetLogLine(loaded.charset, loaded.replaced, settings.options.output.charset);
    item.charset = loaded.charset.name;
    item.bytesRead = static_cast<std::int64_t>(loaded.bytesRead);
    // Where the text ends at a NUL is told in the converted text, the one the engine reads.
    ReportNul(loaded.text, name, events);
    item.text = std::move(loaded.text);
    MakeLineListText(item.text);
  }
  if (!charsetLine.empty()) events.Line(std::move(charsetLine));
  // The script is converted before anything reads the text: markers, the title and the names
  // made from it are found in the text the reader gets.
  if (settings.options.scriptConversion != ScriptConversion::None) {
    events.Line(
        ApplyScriptConversion(item.text, settings.options.scriptConversion, settings.chunkThreads));
  }
  item.lenBefore = static_cast<std::int64_t>(item.text.size());
  events.Step();

  // The same test as the charset's, now on the converted text: a UTF-16 page shows its markup
  // only once converted, and nothing after a NUL counts. An article's title and byline are put
  // above it after the formatting, which would join them to its first paragraph.
  std::string headLines;
  if (IsWebPage(name, item.text)) {
    events.Line(t.webPage);
    item.pageTitle = PageTitleOf(item.text);
    std::string titleLines = item.pageTitle + std::string(LineBreak);
    if (settings.options.mainContent) {
      MainContent content = ExtractMainContent(item.text);
      if (content.found) {
        events.Line(Format(t.mainContentKept, {static_cast<std::int64_t>(content.keptCharacters),
                                               static_cast<std::int64_t>(content.pageCharacters)}));
        if (const std::string byline = BylineOf(content); !byline.empty()) {
          titleLines.append(byline).append(LineBreak);
        }
        item.text = std::move(content.text);
        item.author = std::move(content.author);
        headLines = titleLines;
      } else {
        events.Line(t.noMainContent);
      }
    }
    if (headLines.empty()) {
      const std::size_t pageCharacters =
          settings.options.mainContent ? 0 : ChineseOutsideMarkup(item.text);
      item.text = HtmlToText(std::move(item.text), settings.tokens);
      if (!settings.options.mainContent) {
        if (HoldsMarkup(item.text)) {
          events.Line(t.markupLeft);
        } else if (pageCharacters >= 200 && 3 * ChineseOutsideMarkup(item.text) < pageCharacters) {
          events.Line(t.mostTextCut);
        }
      }
    }
    if (flags.keepTitle && headLines.empty()) item.text.insert(0, titleLines);
  }
  events.Step();

  // Paragraphs from the wrap are read on the whole text, before the clean-up takes the indents
  // they are told by; smart paragraphs would then join what the repair kept apart.
  ProcessingFlags formatFlags = flags;
  // Injected lines go first: they would break the run of a wrapped paragraph.
  if (settings.options.deleteAdLines) {
    std::size_t deleted = 0;
    item.text = DeleteAdLines(item.text, settings.options.adPhrases, &deleted);
    events.Line(Format(t.adLines, {static_cast<std::int64_t>(deleted)}));
  }
  // Headings are read before the repair, which then keeps them apart from the paragraphs.
  std::vector<ChapterHeading>& chapters = item.chapters;
  if (settings.options.findChapters) chapters = FindChapterHeadings(item.text);
  if (settings.options.repairParagraphs) {
    std::size_t leftovers = 0;
    int width = 0;
    item.text = RepairParagraphs(item.text, &leftovers, &width, &chapters);
    events.Line(width > 0 ? Format(t.wrapFound, {std::int64_t{width}}) : t.noWrapFound);
    if (leftovers > 0) {
      events.Line(Format(t.pageLeftovers, {static_cast<std::int64_t>(leftovers)}));
    }
    formatFlags.smartParagraphs = false;
  }
  if (settings.formatting) events.Line(t.formatting);
  const auto format = [&](std::string_view text, const std::function<void()>& step) {
    return FormatText(text, formatFlags, settings.tokens, settings.options.wideMarks,
                      settings.options.narrowMarks, settings.options.minParagraphBytes, step,
                      settings.chunkThreads);
  };
  if (settings.options.findChapters) {
    // The text between headings is formatted piece by piece; the bar moves as far as for the
    // whole text at once.
    const std::size_t steps = settings.formatting ? 3 * CutIntoChunks(item.text).size() : 0;
    const std::function<void()> noStep = [] {};
    const bool indent = settings.formatting && formatFlags.indent;
    item.text = LayOutChapters(
        item.text, chapters,
        [&](std::string_view piece) {
          return settings.formatting ? format(piece, noStep) : std::string(piece);
        },
        indent ? (formatFlags.blankLine ? IndentSpaced : IndentPlain) : LineBreak);
    for (std::size_t k = 0; k < steps; ++k) events.Step();
  } else if (settings.formatting) {
    item.text = format(item.text, [&events] { events.Step(); });
  }
  if (flags.keepTitle && !headLines.empty()) {
    // The head's line breaks indented as the formatting indents every other.
    if (settings.formatting && flags.indent) {
      headLines =
          ReplaceAll(LineBreak, flags.blankLine ? IndentSpaced : IndentPlain, headLines, true);
    }
    item.text.insert(0, headLines);
    const auto lines =
        static_cast<std::size_t>(std::count(headLines.begin(), headLines.end(), '\n'));
    for (ChapterHeading& heading : chapters) {
      heading.line += lines;
      heading.offset += headLines.size();
    }
  }
  if (settings.options.findChapters) {
    events.Line(Format(t.chaptersFound, {static_cast<std::int64_t>(chapters.size())}));
    for (std::size_t k = 0; k < chapters.size(); ++k) {
      events.Line(Format(t.chapterLine, {static_cast<std::int64_t>(k + 1),
                                         static_cast<std::int64_t>(chapters[k].line + 1)}) +
                  chapters[k].title);
    }
  }
  // Quote marks last: the formatting reads a closing ” as the end of a sentence.
  if (settings.options.quotes != QuoteStyle::Unchanged) {
    const std::size_t changed = ConvertQuotes(item.text, settings.options.quotes);
    for (ChapterHeading& heading : chapters)
      (void)ConvertQuotes(heading.title, settings.options.quotes);
    (void)ConvertQuotes(item.pageTitle, settings.options.quotes);
    events.Line(Format(t.quotesChanged, {static_cast<std::int64_t>(changed)}));
  }
  item.lenAfter = static_cast<std::int64_t>(item.text.size());
  if (settings.options.mode == OutputMode::Batch &&
      settings.options.resultForm == ResultForm::Epub) {
    const BookPart part{item.text, item.chapters, item.pageTitle, item.author, name};
    item.book = MakeBook({&part, 1}, settings.options.book, settings.options.scriptConversion);
    item.bytesWritten = static_cast<std::int64_t>(item.book.size());
    return item;
  }
  item.bytesWritten = static_cast<std::int64_t>(EncodedSize(item.text, settings.options.output));
  return item;
}

// Events kept by a worker thread, told in order when the item's turn comes.
class RecordedEvents final : public ItemEvents {
 public:
  void Line(std::string line) override { events_.push_back({Kind::Line, std::move(line)}); }
  void Warning(std::string utf8Message) override {
    events_.push_back({Kind::Warning, std::move(utf8Message)});
  }
  void Step() override { events_.push_back({Kind::Step, {}}); }
  void Replay(ItemEvents& to) {
    for (Event& event : events_) {
      switch (event.kind) {
        case Kind::Line:
          to.Line(std::move(event.text));
          break;
        case Kind::Warning:
          to.Warning(std::move(event.text));
          break;
        case Kind::Step:
          to.Step();
          break;
      }
    }
    events_.clear();
  }

 private:
  enum class Kind { Line, Warning, Step };
  struct Event {
    Kind kind;
    std::string text;
  };
  std::vector<Event> events_;
};

// A batch result written to its folder and waiting for its group, with what its item told.
struct PendingSave {
  RecordedEvents events;
  std::string inputName;
  std::string pageTitle;
  std::int64_t lenBefore = 0;
  std::int64_t lenAfter = 0;
  std::int64_t bytesRead = 0;
  std::int64_t bytesWritten = 0;
  std::vector<ChapterHeading> chapters;
  BatchSave::Staged staged;
  // Set when the item could not be read, converted or staged: it is told in its turn.
  std::exception_ptr failure;
};

// Names a batch result and writes it to its folder, unnamed: beside its input, or in the output
// folder given for it, where the input-name rule takes the input's own name. Its text is handed
// over.
BatchSave::Staged StageResult(const BatchSave& saver, const RunInput& input,
                              const ProcessingOptions& options, std::string_view name,
                              std::int32_t i, ConvertedItem& item) {
  std::string placed(name);
  std::string folder = FolderPart(name);
  if (static_cast<std::size_t>(i) < input.outputFolders.size()) {
    placed = input.outputFolders[static_cast<std::size_t>(i)] + placed.substr(folder.size());
    folder = input.outputFolders[static_cast<std::size_t>(i)];
  }
  const std::string outputName =
      OutputName(options.naming, {placed, item.pageTitle, NameLineOf(item.text), folder, i, true});
  if (options.resultForm == ResultForm::Epub) {
    return saver.StageBytes(std::move(item.book), BookFileName(outputName), i);
  }
  return saver.Stage(std::move(item.text), outputName, i, options.output);
}

// A group's bounds: its results are held in memory until it is made durable, and each keeps
// its file and folder open, so the descriptors a process may open can make a group smaller.
constexpr std::size_t GroupFiles = 64;
constexpr std::size_t GroupBytes = std::size_t{8} << 20;

std::size_t GroupFilesForThisProcess(int readers) {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return GroupFiles;
  }
  // Room is left for the standard streams, the libraries' own and a file read by each worker;
  // each result waiting holds two.
  const auto reserve = static_cast<rlim_t>(16 + std::max(readers, 1));
  const rlim_t room = limit.rlim_cur > reserve ? (limit.rlim_cur - reserve) / 2 : 0;
  return static_cast<std::size_t>(std::clamp<rlim_t>(room, 1, GroupFiles));
}

// An item converted ahead of its turn: what it told and its result. A batch result is staged
// in its turn, on the ordered thread: staged ahead, it would hold disk space and descriptors
// that an earlier result needs, and the files a full disk takes would depend on the workers.
struct AheadItem {
  RecordedEvents events;
  ConvertedItem item;
};

// Workers run ahead by up to a group while the results waiting are small, so they keep busy
// while a batch's group is made durable.
constexpr OrderedAhead<AheadItem>::Window AheadWindow{static_cast<std::int32_t>(GroupFiles),
                                                      std::int64_t{2} << 20};

}  // namespace

std::int32_t ProgressEstimate(std::int32_t totalKb, std::int32_t itemCount, bool anyFormatting) {
  std::int32_t estimate = 2;
  if (itemCount > 0 && static_cast<double>(totalKb) / static_cast<double>(itemCount) > 50.0) {
    estimate = static_cast<std::int32_t>(RoundHalfEven(static_cast<double>(totalKb) / 50.0));
  }
  return anyFormatting ? estimate * 3 : estimate;
}

RunStatistics ComputeRunStatistics(std::int64_t totalBefore, std::int64_t totalAfter,
                                   std::int64_t totalDeleted) {
  RunStatistics stats;
  stats.deletedKb = KilobytesOneDecimal(totalDeleted);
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

std::vector<std::string> FailureSummaryLines(const RunResult& result) {
  const RunTexts& t = Texts();
  std::vector<std::string> lines;
  lines.push_back(Format(t.failureCount, {std::int64_t{result.filesDone},
                                          static_cast<std::int64_t>(result.failures.size())}));
  for (const RunFailure& failure : result.failures) {
    lines.push_back(failure.name + t.nameReason + failure.reason);
  }
  return lines;
}

std::string RunStatusText(const RunStatistics& statistics) {
  return Format(Texts().statusSizes, {statistics.kbAfter, statistics.kbBefore});
}

RunResult RunConversion(const RunInput& input, const ProcessingOptions& options,
                        RunObserver& observer, FileSystemPort& files) {
  const RunTexts& t = Texts();
  const bool editMode = options.mode == OutputMode::Edit;
  const bool batchMode = options.mode == OutputMode::Batch;
  RunResult result;
  RunLog log(observer, result.log);

  const std::int32_t itemCount = editMode ? 1 : static_cast<std::int32_t>(input.files.size());
  result.itemCount = itemCount;
  if (itemCount == 0) return result;

  const bool filesSideBySide = input.jobs > 1 && itemCount > 1;
  const ItemSettings settings{options, OptionTokens(options.flags), AnyFormatting(options.flags),
                              editMode, filesSideBySide ? 1U : 0U};
  const std::int32_t estimate = ProgressEstimate(input.totalKb, itemCount, settings.formatting);

  observer.Show();
  // A long list of large files would overflow the bar's 32-bit maximum; it stays full instead.
  observer.SetProgressMax(static_cast<std::int32_t>(
      std::min<std::int64_t>(std::int64_t{itemCount} * estimate, INT32_MAX)));
  observer.SetProgressPosition(1);
  log.AddLine("");
  log.AddLine(t.startLine);

  std::string mergedText;
  BatchSave saver(files, input.files);
  DirectEvents events(log);
  const auto nameOf = [&](std::int32_t i) -> const std::string& {
    return editMode ? t.untitled : input.files[static_cast<std::size_t>(i)];
  };
  // Conversions run ahead on worker threads; naming, saving, the log, progress and the saved
  // names stay on this thread, in input order, so the run tells and does what one thread would.
  std::optional<OrderedAhead<AheadItem>> ahead;
  if (filesSideBySide) {
    try {
      ahead.emplace(
          input.jobs, itemCount, AheadWindow,
          [&](std::int32_t i, AheadItem& done) {
            const std::string& name = nameOf(i);
            if (name.empty()) return;
            done.item = ConvertItem(name, input, settings, files, done.events, true);
          },
          [](const AheadItem& done) { return static_cast<std::int64_t>(done.item.text.size()); });
    } catch (const std::bad_alloc&) {
      // No memory for the work ahead: each file is converted in its turn.
      ahead.reset();
    }
  }

  // A file that cannot be read, converted or saved is told with its reason and left out; the
  // run goes on with the next one.
  const auto tellFailure = [&](std::string_view name, const std::exception_ptr& failure) {
    RunFailure told = FailureOf(name, failure);
    log.AddLine(t.failed + told.reason);
    result.failures.push_back(std::move(told));
    observer.StepProgress();
  };

  // A batch saves in groups: each result is written to its folder as it comes, a group is made
  // durable at once and its results then get their names in order. What an item tells waits
  // with it, so the log, the saved names and the failures come in the order one file at a time
  // gives them.
  std::vector<PendingSave> group;
  std::size_t groupBytes = 0;
  const std::size_t groupFiles = batchMode ? GroupFilesForThisProcess(input.jobs) : GroupFiles;
  const auto commitGroup = [&] {
    if (group.empty()) return;
    std::vector<BatchSave::Staged*> staged;
    staged.reserve(group.size());
    for (PendingSave& pending : group) {
      if (!pending.failure) staged.push_back(&pending.staged);
    }
    // An interruption waits until the group's names are claimed and told, so every name on
    // disk has been told, and every name told is on disk.
    const InterruptionHold hold;
    // Results that could not be made durable are never given their names.
    std::exception_ptr notDurable;
    try {
      saver.MakeDurable(staged);
    } catch (...) {
      notDurable = std::current_exception();
    }
    // Each saved item with its place in result.saved, which grows as the group is claimed.
    std::vector<std::pair<std::int32_t, std::size_t>> savedItems;
    savedItems.reserve(group.size());
    for (PendingSave& pending : group) {
      pending.events.Replay(events);
      std::exception_ptr failure = pending.failure ? pending.failure : notDurable;
      if (!failure) {
        try {
          result.saved.push_back(saver.Claim(pending.staged));
        } catch (...) {
          failure = std::current_exception();
        }
      }
      if (failure) {
        result.lastItemName = pending.inputName;
        tellFailure(pending.inputName, failure);
        continue;
      }
      ++result.filesDone;
      result.pageTitle = std::move(pending.pageTitle);
      result.lastItemName = result.saved.back().name;
      savedItems.emplace_back(pending.staged.itemIndex, result.saved.size() - 1);
      if (options.findChapters) {
        result.chapters.push_back({pending.inputName, std::move(pending.chapters)});
      }
      observer.ResultSaved(result.saved.back().name, result.saved.back().backup);
      const std::string replaced = OutputReplacedLogLine(result.saved.back().replaced);
      if (!replaced.empty()) {
        log.AddLine(replaced);
        observer.Warn(
            OutputReplacedWarning(result.saved.back().name, result.saved.back().replaced));
      }
      log.AddLine(Format(t.itemDone, {pending.lenBefore - pending.lenAfter}));
      result.totalDeleted += pending.lenBefore - pending.lenAfter;
      result.totalBefore += pending.bytesRead;
      result.totalAfter += pending.bytesWritten;
      observer.StepProgress();
    }
    try {
      saver.SyncClaimed(staged);
    } catch (const FileError& error) {
      // The names are on disk and told, but their folder could not be made durable.
      tellFailure(error.Path(), std::current_exception());
    }
    std::vector<SavedItem> told;
    told.reserve(savedItems.size());
    for (const auto& [item, at] : savedItems) told.push_back({item, result.saved[at].name});
    observer.GroupSaved(told);
    group.clear();
    groupBytes = 0;
  };

  std::exception_ptr runFailure;
  try {
    for (std::int32_t i = 0; i < itemCount; ++i) {
      const std::string& name = nameOf(i);
      std::optional<OrderedAhead<AheadItem>::Done> early;
      if (ahead) early = ahead->Take(i);
      if (batchMode && name.empty()) commitGroup();
      result.lastItemName = name;
      if (name.empty()) continue;
      ConvertedItem item;
      RecordedEvents recorded;
      // A batch item's events wait for its save; the others are told at once.
      ItemEvents& sink = batchMode ? static_cast<ItemEvents&>(recorded) : events;
      std::exception_ptr failure;
      try {
        if (early && !early->failure) {
          early->result.events.Replay(sink);
          item = std::move(early->result.item);
        } else {
          // A conversion that failed ahead is done again in its turn: an earlier save may have
          // made the file it could not read, and a failure is then told as one thread tells it.
          item = ConvertItem(name, input, settings, files, sink, false);
        }
      } catch (...) {
        failure = std::current_exception();
      }
      early.reset();
      const std::int64_t lenAfter = item.lenAfter;
      const std::size_t textBytes = item.text.size();

      if (batchMode) {
        BatchSave::Staged staged;
        if (!failure) {
          try {
            staged = StageResult(saver, input, options, name, i, item);
          } catch (...) {
            failure = std::current_exception();
          }
        }
        try {
          group.push_back({std::move(recorded), name, std::move(item.pageTitle), item.lenBefore,
                           lenAfter, item.bytesRead, item.bytesWritten, std::move(item.chapters),
                           std::move(staged), failure});
        } catch (const std::bad_alloc&) {
          // No room to keep it waiting: what came before is saved first, then it is told.
          commitGroup();
          recorded.Replay(events);
          tellFailure(name, std::current_exception());
          continue;
        }
        groupBytes += textBytes;
        if (group.size() >= groupFiles || groupBytes >= GroupBytes) commitGroup();
        continue;
      }
      const std::size_t mergedBefore = mergedText.size();
      if (!failure) {
        try {
          if (mergedText.empty()) {
            // Taking over the first result spares a copy of it (for a single large file, the
            // copy would double the run's peak memory).
            item.text += LineBreak;
            item.text += LineBreak;
            mergedText = std::move(item.text);
          } else {
            mergedText += item.text;
            mergedText += LineBreak;
            mergedText += LineBreak;
          }
        } catch (const std::bad_alloc&) {
          // The merged text keeps the files before this one.
          mergedText.resize(mergedBefore);
          failure = std::current_exception();
        }
      }
      if (failure) {
        tellFailure(name, failure);
        continue;
      }
      ++result.filesDone;
      result.pageTitle = item.pageTitle;
      result.parts.push_back({name, item.pageTitle, std::move(item.author), std::move(item.charset),
                              mergedBefore, textBytes});
      if (options.findChapters) result.chapters.push_back({name, std::move(item.chapters)});
      log.AddLine(Format(t.itemDone, {item.lenBefore - lenAfter}));
      result.totalDeleted += item.lenBefore - lenAfter;
      result.totalBefore += item.bytesRead;
      result.totalAfter += item.bytesWritten;
      observer.StepProgress();
    }
    commitGroup();
  } catch (...) {
    // Only the run's own bookkeeping gets here (a log line or a name that finds no memory, where
    // each file's own failures are caught above): the run ends with what it did so far.
    runFailure = std::current_exception();
  }

  const auto joinFailures = [&result] {
    result.completed = result.failures.empty();
    for (const RunFailure& failure : result.failures) {
      if (!result.errorMessage.empty()) result.errorMessage += '\n';
      result.errorMessage += failure.message;
    }
  };
  if (runFailure) {
    try {
      result.failures.push_back(FailureOf(result.lastItemName.value_or(""), runFailure));
      joinFailures();
    } catch (...) {
      // Without memory even for the message, the run still returns as one that failed.
    }
    result.completed = false;
    return result;
  }
  joinFailures();

  log.AddLine("");
  log.AddLine(t.endLine);
  result.statistics =
      ComputeRunStatistics(result.totalBefore, result.totalAfter, result.totalDeleted);
  const RunStatistics& stats = result.statistics;
  // A merge whose every file failed leaves the editor's text alone.
  if (!batchMode && (result.filesDone > 0 || result.failures.empty())) {
    result.text = std::move(mergedText);
  }
  observer.SetProgressPosition(0);

  log.AddLine("");
  log.AddLine(Format(t.statsCount, {std::int64_t{itemCount}}));
  log.AddLine(Format(t.statsBefore, {result.totalBefore, stats.kbBefore}));
  log.AddLine(Format(t.statsAfter, {result.totalAfter, stats.kbAfter}));
  log.AddLine(Format(t.statsDeleted, {result.totalDeleted, stats.deletedKb, stats.ratio}));
  if (!result.failures.empty()) {
    log.AddLine("");
    for (const std::string& line : FailureSummaryLines(result)) log.AddLine(line);
  }
  if (input.skippedUnchanged) {
    log.AddLine(Format(t.resumeSummary,
                       {std::int64_t{result.filesDone}, std::int64_t{*input.skippedUnchanged},
                        static_cast<std::int64_t>(result.failures.size())}));
  }
  return result;
}

}  // namespace karvolin
