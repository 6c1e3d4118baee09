#include "FormatText.h"

#include "FReplace.h"
#include "Global.h"

namespace karvolin {

std::vector<std::string_view> CutIntoChunks(std::string_view Text) {
  const auto Threshold = static_cast<BytePos>(ChunkThreshold);
  const auto Length = static_cast<BytePos>(Text.size());
  std::vector<std::string_view> Chunks;
  BytePos Start = 1;  // 1-based first byte of the chunk
  do {
    BytePos End = Length;  // 1-based last byte of the chunk
    if (Length > Threshold) {
      const BytePos Found = FindNoCaseFrom(Text, ChunkSeparator, Start + Threshold);
      if (Found > 0) End = Found + static_cast<BytePos>(ChunkSeparator.size()) - 1;
    }
    Chunks.push_back(Text.substr(static_cast<std::size_t>(Start - 1),
                                 static_cast<std::size_t>(End - Start + 1)));
    Start = End + 1;
  } while (Start <= Length);
  return Chunks;
}

std::string FormatText(std::string_view Text, const ProcessingFlags& Flags,
                       std::string_view OptionTokens, const std::vector<std::string>& WideMarks,
                       const std::vector<std::string>& NarrowMarks, int MinParagraphBytes,
                       const std::function<void()>& ProgressStep) {
  const std::string_view Indent = Flags.CheckBoxSegment ? IndentSpaced : IndentPlain;
  std::string Result;
  Result.reserve(Text.size() + Text.size() / 8);
  // Each chunk goes through the stages by itself: the clean-up and smart paragraphs cost more
  // than linear time in the text they see.
  for (const std::string_view Piece : CutIntoChunks(Text)) {
    std::string Chunk(Piece);
    if (Flags.CheckBoxDelX) Chunk = DeleteUselessInfo(Chunk, OptionTokens);
    ProgressStep();
    if (Flags.CheckBoxChap)
      Chunk = SmartParagraphs(Chunk, WideMarks, NarrowMarks, MinParagraphBytes);
    ProgressStep();
    if (Flags.CheckBoxAddLnSP) Chunk = ReplaceAll("\r\n", Indent, Chunk, true);
    ProgressStep();
    Result += Chunk;
  }
  return Result;
}

}  // namespace karvolin
