#include "processing/run/FormatText.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>

#include "engine/DeleteUselessInfo.h"
#include "engine/FReplace.h"
#include "engine/SmartParagraphs.h"
#include "processing/run/OrderedAhead.h"

namespace karvolin {

std::vector<std::string_view> CutIntoChunks(std::string_view text) {
  const auto threshold = static_cast<BytePos>(ChunkThreshold);
  const auto length = static_cast<BytePos>(text.size());
  std::vector<std::string_view> chunks;
  BytePos start = 1;  // 1-based first byte of the chunk
  do {
    BytePos end = length;  // 1-based last byte of the chunk
    if (length > threshold) {
      const BytePos found = FindNoCaseFrom(text, ChunkSeparator, start + threshold);
      if (found > 0) end = found + static_cast<BytePos>(ChunkSeparator.size()) - 1;
    }
    chunks.push_back(text.substr(static_cast<std::size_t>(start - 1),
                                 static_cast<std::size_t>(end - start + 1)));
    start = end + 1;
  } while (start <= length);
  return chunks;
}

namespace {

// What every chunk goes through; read by several threads at once, written by none.
struct ChunkStages {
  const ProcessingFlags& flags;
  std::string_view optionTokens;
  const std::vector<std::string>& wideMarks;
  const std::vector<std::string>& narrowMarks;
  int minParagraphBytes;

  // Step, when given, is called after each of the three stages.
  [[nodiscard]] std::string Run(std::string_view piece,
                                const std::function<void()>* step = nullptr) const {
    const std::string_view indent = flags.blankLine ? IndentSpaced : IndentPlain;
    std::string chunk;
    if (flags.deleteUseless) {
      chunk = DeleteUselessInfo(piece, optionTokens);
    } else {
      chunk.assign(piece);
    }
    if (step != nullptr) (*step)();
    if (flags.smartParagraphs)
      chunk = SmartParagraphs(chunk, wideMarks, narrowMarks, minParagraphBytes);
    if (step != nullptr) (*step)();
    if (flags.indent) chunk = ReplaceAll("\r\n", indent, chunk, true);
    if (step != nullptr) (*step)();
    return chunk;
  }
};

}  // namespace

std::string FormatText(std::string_view text, const ProcessingFlags& flags,
                       std::string_view optionTokens, const std::vector<std::string>& wideMarks,
                       const std::vector<std::string>& narrowMarks, int minParagraphBytes,
                       const std::function<void()>& progressStep, unsigned threads) {
  const ChunkStages stages{flags, optionTokens, wideMarks, narrowMarks, minParagraphBytes};
  std::string result;
  result.reserve(text.size() + text.size() / 8);
  // Each chunk goes through the stages by itself: the clean-up and smart paragraphs cost more
  // than linear time in the text they see.
  const std::vector<std::string_view> chunks = CutIntoChunks(text);
  if (threads == 0) threads = std::max(1U, std::thread::hardware_concurrency());
  const std::size_t workers = std::min<std::size_t>(threads, chunks.size());
  if (workers <= 1) {
    for (const std::string_view piece : chunks) result += stages.Run(piece, &progressStep);
    return result;
  }

  // Once a chunk fails the text fails as a whole: the chunks not started yet end at once with
  // the same failure, so the helpers stop working and the caller gets that failure in order.
  std::mutex failureMutex;
  std::exception_ptr firstFailure;
  const auto count = static_cast<std::int32_t>(chunks.size());
  // The results all end up in Result anyway: the window lets the helpers run to the last chunk.
  OrderedAhead<std::string> pool(
      static_cast<int>(workers - 1), count, {count, std::numeric_limits<std::int64_t>::max()},
      [&](std::int32_t i, std::string& chunk) {
        {
          const std::lock_guard<std::mutex> lock(failureMutex);
          if (firstFailure) std::rethrow_exception(firstFailure);
        }
        try {
          chunk = stages.Run(chunks[static_cast<std::size_t>(i)]);
        } catch (...) {
          const std::lock_guard<std::mutex> lock(failureMutex);
          if (!firstFailure) firstFailure = std::current_exception();
          throw;
        }
      },
      [](const std::string& chunk) { return static_cast<std::int64_t>(chunk.size()); });
  // With Threads threads, Threads - 1 helpers and the calling thread, which formats chunks while
  // the one whose turn it is is not done, and appends and reports each chunk in its turn.
  for (std::int32_t i = 0; i < count; ++i) {
    OrderedAhead<std::string>::Done done = pool.TakeProducing(i);
    if (done.failure) std::rethrow_exception(done.failure);
    progressStep();
    progressStep();
    progressStep();
    result += done.result;
  }
  return result;
}

namespace {

constexpr std::string_view LineBreak = "\r\n";

// Whether a line (from its start) holds nothing but spaces, tabs and ideographic spaces.
bool IsBlankLine(std::string_view line) {
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
    } else if (line.substr(i, 2) == "\xA1\xA1") {
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}

bool IsBlankText(std::string_view text) {
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(LineBreak, start);
    if (!IsBlankLine(text.substr(start, end == std::string_view::npos ? end : end - start))) {
      return false;
    }
    if (end == std::string_view::npos) return true;
    start = end + LineBreak.size();
  }
}

std::size_t LineBreaksIn(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = text.find(LineBreak); at != std::string_view::npos;
       at = text.find(LineBreak, at + LineBreak.size())) {
    ++count;
  }
  return count;
}

}  // namespace

std::string LayOutChapters(std::string_view text, std::vector<ChapterHeading>& headings,
                           const std::function<std::string(std::string_view)>& format,
                           std::string_view afterHeading) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  std::size_t lineBreaks = 0;  // in Out
  const auto append = [&](std::string_view piece) {
    lineBreaks += LineBreaksIn(piece);
    out.append(piece);
  };
  // The text between two headings, formatted; after a heading, set off from it.
  const auto appendBody = [&](std::string_view body, bool afterAHeading, bool headingBroken) {
    const std::string formatted = body.empty() ? std::string() : format(body);
    if (!afterAHeading) {
      append(formatted);
    } else if (!IsBlankText(formatted)) {
      append(afterHeading);
      append(formatted);
    } else if (headingBroken) {
      append(LineBreak);
    }
  };

  std::vector<ChapterHeading> placed;
  placed.reserve(headings.size());
  std::size_t line = 0;
  std::size_t start = 0;      // of line Line
  std::size_t bodyStart = 0;  // of the text after the last heading placed
  bool headingBroken = false;
  for (ChapterHeading& heading : headings) {
    while (line < heading.line && start < text.size()) {
      const std::size_t end = text.find(LineBreak, start);
      start = end == std::string_view::npos ? text.size() : end + LineBreak.size();
      ++line;
    }
    if (line != heading.line || start >= text.size()) break;
    const std::size_t end = text.find(LineBreak, start);
    appendBody(text.substr(bodyStart, start - bodyStart), !placed.empty(), headingBroken);
    // The blank lines and spaces at the end go; one blank line sets the heading off.
    while (!out.empty()) {
      const std::size_t lastBreak = out.rfind(LineBreak);
      const std::size_t from = lastBreak == std::string::npos ? 0 : lastBreak + LineBreak.size();
      if (!IsBlankLine(std::string_view(out).substr(from))) break;
      out.resize(lastBreak == std::string::npos ? 0 : lastBreak);
      if (lastBreak != std::string::npos) --lineBreaks;
    }
    if (!out.empty()) {
      append(LineBreak);
      append(LineBreak);
    }
    heading.line = lineBreaks;
    heading.offset = out.size();
    out.append(heading.title);
    placed.push_back(std::move(heading));
    headingBroken = end != std::string_view::npos;
    bodyStart = headingBroken ? end + LineBreak.size() : text.size();
    start = bodyStart;
    ++line;
  }
  appendBody(text.substr(bodyStart), !placed.empty(), headingBroken);
  headings = std::move(placed);
  return out;
}

}  // namespace karvolin
