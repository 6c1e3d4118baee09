// Runs over the real pages of the shared corpus, read in place.
#include <gtest/gtest.h>

#include <filesystem>

#include "processing/run/Run.h"
#include "processing/run/SharedState.h"
#include "processing/storage/PosixFileSystem.h"
#include "processing/text/Encoding.h"
#include "support/RunFakes.h"

namespace karvolin {
namespace {

namespace fs = std::filesystem;
using testing::RecordingLog;

std::vector<std::string> CorpusPages(const char* folder) {
  std::vector<std::string> paths;
  const fs::path dir = fs::path(KARVOLIN_SHARED_DIR) / "corpus" / folder;
  if (!fs::is_directory(dir)) return paths;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file()) paths.push_back(*Utf8ToGb18030(entry.path().string()));
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::int64_t LoadedLength(FileSystemPort& files, const std::string& path) {
  LineList lines;
  lines.LoadFromBytes(files.ReadFile(path));
  return static_cast<std::int64_t>(lines.Text().size());
}

std::string RunMerge(const std::vector<std::string>& paths, RecordingLog& log) {
  PosixFileSystem files;
  SharedState state;
  for (const std::string& path : paths) state.AddFile(path, files.FileSize(path));
  const ProcessingOptions options;
  RunInput input;
  input.files = state.FileList().Lines();
  input.totalKb = state.TotalKb();
  RunResult outcome = RunConversion(input, options, log, files);
  EXPECT_TRUE(outcome.completed) << outcome.errorMessage;
  return std::move(outcome.text).value_or(std::string());
}

TEST(CorpusRun, MergeOfEveryGbkPageIsIndentedAndAccountedFor) {
  const std::vector<std::string> pages = CorpusPages("gbk-html");
  if (pages.empty()) GTEST_SKIP() << "corpus not found beside the project";
  RecordingLog log;
  const std::string merged = RunMerge(pages, log);

  // Per page: processing, web page, formatting and done lines, and perhaps a hint naming the
  // main-content mode; then the end and statistics.
  const std::string hint = GbkText("提示：");
  std::vector<std::string> lines;
  for (const std::string& line : log.lines) {
    if (line.compare(0, hint.size(), hint) != 0) lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), 2 + 4 * pages.size() + 7);
  PosixFileSystem files;
  std::int64_t before = 0;
  std::int64_t read = 0;  // the files' bytes, which the statistics give
  std::int64_t deleted = 0;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    before += LoadedLength(files, pages[i]);
    read += files.FileSize(pages[i]);
    const std::string& doneLine = lines[2 + 4 * i + 3];
    // "处理完成，已删除 " is 17 bytes, then the number.
    deleted += std::stoll(doneLine.substr(17));
  }
  const std::int64_t after = before - deleted;
  EXPECT_EQ(static_cast<std::int64_t>(merged.size()),
            after + 4 * static_cast<std::int64_t>(pages.size()));
  const std::string& beforeLine = lines[lines.size() - 3];
  EXPECT_NE(beforeLine.find(" " + std::to_string(read) + " byte"), std::string::npos);

  // Indentation is the last stage: every line break of a result is followed by 　　.
  for (std::size_t at = merged.find("\r\n"); at != std::string::npos;
       at = merged.find("\r\n", at + 2)) {
    const bool indented = merged.compare(at + 2, 4, "\xA1\xA1\xA1\xA1") == 0;
    // The two breaks after each result are the run's own.
    const bool resultEnd = merged.compare(at, 4, "\r\n\r\n") == 0 ||
                           (at >= 2 && merged.compare(at - 2, 4, "\r\n\r\n") == 0);
    ASSERT_TRUE(indented || resultEnd) << "at byte " << at;
  }
  EXPECT_EQ(merged.find('\0'), std::string::npos);
}

TEST(CorpusRun, MergingIsTheResultsOfSingleRunsJoined) {
  std::vector<std::string> pages = CorpusPages("gbk-html");
  if (pages.size() < 3) GTEST_SKIP() << "corpus not found beside the project";
  pages.resize(3);
  RecordingLog log;
  const std::string merged = RunMerge(pages, log);
  std::string joined;
  for (const std::string& page : pages) {
    RecordingLog single;
    joined += RunMerge({page}, single);
  }
  EXPECT_EQ(merged, joined);
}

}  // namespace
}  // namespace karvolin
