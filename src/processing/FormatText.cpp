#include "processing/FormatText.h"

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

std::string FormatText(std::string_view text, const ProcessingFlags& flags,
                       std::string_view optionTokens, const std::vector<std::string>& wideMarks,
                       const std::vector<std::string>& narrowMarks, int minParagraphBytes,
                       const std::function<void()>& progressStep) {
  const std::string_view indent = flags.blankLine ? IndentSpaced : IndentPlain;
  std::string result;
  result.reserve(text.size() + text.size() / 8);
  // Each chunk goes through the stages by itself: the clean-up and smart paragraphs cost more
  // than linear time in the text they see.
  for (const std::string_view piece : CutIntoChunks(text)) {
    std::string chunk(piece);
    if (flags.deleteUseless) chunk = DeleteUselessInfo(chunk, optionTokens);
    progressStep();
    if (flags.smartParagraphs)
      chunk = SmartParagraphs(chunk, wideMarks, narrowMarks, minParagraphBytes);
    progressStep();
    if (flags.indent) chunk = ReplaceAll("\r\n", indent, chunk, true);
    progressStep();
    result += chunk;
  }
  return result;
}

}  // namespace karvolin
