// Runs over the real pages of the shared corpus, read in place.
#include <gtest/gtest.h>

#include <filesystem>

#include "Encoding.h"
#include "Run.h"
#include "RunFakes.h"

namespace karvolin {
namespace {

namespace fs = std::filesystem;
using testing::RecordingEditor;
using testing::RecordingLog;

std::vector<std::string> CorpusPages(const char* Folder) {
  std::vector<std::string> Paths;
  const fs::path Dir = fs::path(KARVOLIN_SHARED_DIR) / "corpus" / Folder;
  if (!fs::is_directory(Dir)) return Paths;
  for (const auto& Entry : fs::directory_iterator(Dir)) {
    if (Entry.is_regular_file()) Paths.push_back(*Utf8ToGb18030(Entry.path().string()));
  }
  std::sort(Paths.begin(), Paths.end());
  return Paths;
}

std::int64_t LoadedLength(FileSystemPort& Files, const std::string& Path) {
  LineList Lines;
  Lines.LoadFromBytes(Files.ReadFile(Path));
  return static_cast<std::int64_t>(Lines.Text().size());
}

std::string RunMerge(const std::vector<std::string>& Paths, RecordingLog& Log) {
  PosixFileSystem Files;
  SharedState State;
  for (const std::string& Path : Paths) State.AddFile(Path, Files.FileSize(Path));
  RecordingEditor Editor;
  const ProcessingOptions Options;
  const RunOutcome Outcome = NStartRunClick(State, Options, Log, Editor, Files);
  EXPECT_TRUE(Outcome.Completed) << Outcome.ErrorMessage;
  return Editor.Content;
}

TEST(CorpusRun, MergeOfEveryGbkPageIsIndentedAndAccountedFor) {
  const std::vector<std::string> Pages = CorpusPages("gbk-html");
  if (Pages.empty()) GTEST_SKIP() << "corpus not present";
  RecordingLog Log;
  const std::string Merged = RunMerge(Pages, Log);

  // Per page: processing, web page, formatting and done lines; then the end and statistics.
  ASSERT_EQ(Log.Lines.size(), 2 + 4 * Pages.size() + 7);
  PosixFileSystem Files;
  std::int64_t Before = 0;
  std::int64_t Deleted = 0;
  for (std::size_t I = 0; I < Pages.size(); ++I) {
    Before += LoadedLength(Files, Pages[I]);
    const std::string& DoneLine = Log.Lines[2 + 4 * I + 3];
    // "处理完成，已删除 " is 17 bytes, then the number.
    Deleted += std::stoll(DoneLine.substr(17));
  }
  const std::int64_t After = Before - Deleted;
  EXPECT_EQ(static_cast<std::int64_t>(Merged.size()),
            After + 4 * static_cast<std::int64_t>(Pages.size()));
  const std::string& BeforeLine = Log.Lines[Log.Lines.size() - 3];
  EXPECT_NE(BeforeLine.find(" " + std::to_string(Before) + " byte"), std::string::npos);

  // Indentation is the last stage: every line break of a result is followed by 　　.
  for (std::size_t At = Merged.find("\r\n"); At != std::string::npos;
       At = Merged.find("\r\n", At + 2)) {
    const bool Indented = Merged.compare(At + 2, 4, "\xA1\xA1\xA1\xA1") == 0;
    // The two breaks after each result are the run's own.
    const bool ResultEnd = Merged.compare(At, 4, "\r\n\r\n") == 0 ||
                           (At >= 2 && Merged.compare(At - 2, 4, "\r\n\r\n") == 0);
    ASSERT_TRUE(Indented || ResultEnd) << "at byte " << At;
  }
  EXPECT_EQ(Merged.find('\0'), std::string::npos);
}

TEST(CorpusRun, MergingIsTheResultsOfSingleRunsJoined) {
  std::vector<std::string> Pages = CorpusPages("gbk-html");
  if (Pages.size() < 3) GTEST_SKIP() << "corpus not present";
  Pages.resize(3);
  RecordingLog Log;
  const std::string Merged = RunMerge(Pages, Log);
  std::string Joined;
  for (const std::string& Page : Pages) {
    RecordingLog Single;
    Joined += RunMerge({Page}, Single);
  }
  EXPECT_EQ(Merged, Joined);
}

}  // namespace
}  // namespace karvolin
