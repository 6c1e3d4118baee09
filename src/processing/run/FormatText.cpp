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

}  // namespace karvolin
