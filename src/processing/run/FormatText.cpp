#include "processing/run/FormatText.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/DeleteUselessInfo.h"
#include "engine/FReplace.h"
#include "engine/SmartParagraphs.h"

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

// Chunks taken by whichever thread is free, results handed back in order. The calling thread
// formats chunks too, and between two of its own it appends (and reports) every chunk that is
// done in order, so progress moves while the helpers run ahead.
class ChunkPool {
 public:
  ChunkPool(const std::vector<std::string_view>& chunks, const ChunkStages& stages)
      : chunks_(chunks), stages_(stages), results_(chunks.size()), done_(chunks.size(), 0) {}

  ~ChunkPool() {
    // Leaving early (a failed step): the helpers stop after the chunk in hand.
    next_.store(chunks_.size());
    for (std::thread& helper : helpers_) helper.join();
  }
  ChunkPool(const ChunkPool&) = delete;
  ChunkPool& operator=(const ChunkPool&) = delete;

  void Start(std::size_t helperCount) {
    for (std::size_t i = 0; i < helperCount; ++i) {
      try {
        helpers_.emplace_back([this] {
          while (FormatNext()) {
          }
        });
      } catch (const std::system_error&) {
        // No thread to be had (a process limit): the threads there are do all the chunks.
        break;
      }
    }
  }

  // Formats one chunk that no thread has taken yet; false when none is left.
  bool FormatNext() {
    const std::size_t k = next_.fetch_add(1);
    if (k >= chunks_.size()) return false;
    std::string text;
    std::exception_ptr failure;
    try {
      text = stages_.Run(chunks_[k]);
    } catch (...) {
      failure = std::current_exception();
      next_.store(chunks_.size());
    }
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      results_[k] = std::move(text);
      if (failure && !failure_) failure_ = failure;
      done_[k] = 1;
    }
    changed_.notify_all();
    return true;
  }

  // Appends the results that are done, in order, from chunk `reported` on; with Wait, waits for
  // the next one first. Rethrows a chunk's failure.
  void Collect(std::size_t& reported, std::string& result, bool wait,
               const std::function<void()>& progressStep) {
    while (reported < chunks_.size()) {
      std::string text;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wait) changed_.wait(lock, [&] { return done_[reported] != 0 || failure_; });
        if (failure_) std::rethrow_exception(failure_);
        if (done_[reported] == 0) return;
        text.swap(results_[reported]);
      }
      progressStep();
      progressStep();
      progressStep();
      result += text;
      ++reported;
    }
  }

 private:
  const std::vector<std::string_view>& chunks_;
  const ChunkStages& stages_;
  std::vector<std::string> results_;
  std::vector<char> done_;
  std::exception_ptr failure_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<std::size_t> next_{0};
  std::vector<std::thread> helpers_;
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

  ChunkPool pool(chunks, stages);
  pool.Start(workers - 1);
  std::size_t reported = 0;
  while (pool.FormatNext()) pool.Collect(reported, result, false, progressStep);
  pool.Collect(reported, result, true, progressStep);
  return result;
}

}  // namespace karvolin
