// End to end on the real pages and texts of the shared corpus: the fast engine and the
// reference agree on every file, through the conversions the processing run chains.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/DeleteUselessInfo.h"
#include "engine/DiffSupport.h"
#include "engine/EngineImpls.h"
#include "engine/HtmlToText.h"
#include "engine/LineList.h"
#include "engine/SmartParagraphs.h"
#include "reference/Reference.h"

namespace karvolin::testing {
namespace {

namespace fs = std::filesystem;
namespace ref = karvolin::reference;

fs::path CorpusDir() {
  return fs::path(KARVOLIN_CORPUS_DIR);
}

std::vector<fs::path> CorpusFiles(const char* folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(CorpusDir() / folder, ec)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Below a scale of 1 (the sanitizer builds) only a prefix of each file is compared, cut after
// a CR or LF: the reference is quadratic on purpose, and a prefix of some hundred kilobytes
// still holds every kind of structure the file has.
std::string ScaledPrefix(std::string bytes) {
  const double scale = DiffScale();
  if (scale >= 1.0) return bytes;
  const auto keep = std::max<std::size_t>(
      std::size_t{64} * 1024, static_cast<std::size_t>(static_cast<double>(bytes.size()) * scale));
  if (keep >= bytes.size()) return bytes;
  const std::size_t cut = bytes.find_last_of("\r\n", keep);
  bytes.resize(cut == std::string::npos ? keep : cut + 1);
  return bytes;
}

// The file as the processing run holds it: its lines, each ended by CR LF.
std::string LoadAsRunDoes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes = ScaledPrefix(
      std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  LineList lines;
  lines.LoadFromBytes(bytes);
  return lines.Text();
}

void ExpectSame(const fs::path& file, const char* step, const std::string& fast,
                const std::string& reference) {
  EXPECT_TRUE(SameBytes(fast, reference)) << file.filename().string() << ": " << step;
}

// Clean-up and smart paragraphs as the formatting pass runs them, with the program's values.
void CheckFormatting(const fs::path& file, const std::string& text) {
  for (const std::string& tokens : {std::string("[DelLnSP][Link]"), std::string("[DelAllSP]")}) {
    const std::string fast = DeleteUselessInfo(text, tokens);
    const std::string reference = ref::DeleteUselessInfo(text, tokens);
    ExpectSame(file, ("DeleteUselessInfo " + tokens).c_str(), fast, reference);
    ExpectSame(
        file, "SmartParagraphs",
        SmartParagraphs(fast, ProgramWideMarks(), ProgramNarrowMarks(), ProgramMinParagraphBytes),
        ref::SmartParagraphs(reference, ProgramWideMarks(), ProgramNarrowMarks(),
                             ProgramMinParagraphBytes));
  }
}

class CorpusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::is_directory(CorpusDir()))
      GTEST_SKIP() << "corpus not found beside the project (" << CorpusDir() << ")";
  }
};

TEST_F(CorpusTest, WebPagesAgree) {
  std::vector<fs::path> pages = CorpusFiles("gbk-html");
  for (const fs::path& p : CorpusFiles("utf8-html")) pages.push_back(p);
  ASSERT_FALSE(pages.empty());
  for (const fs::path& file : pages) {
    SCOPED_TRACE(file.filename().string());
    const std::string page = LoadAsRunDoes(file);
    ExpectSame(file, "HtmlToText", HtmlToText(page, ""), ref::HtmlToText(page, ""));
    const std::string fast = HtmlToText(page, "[DelLnSP][Link]");
    const std::string reference = ref::HtmlToText(page, "[DelLnSP][Link]");
    ExpectSame(file, "HtmlToText [Link]", fast, reference);
    ExpectSame(file, "HtmlToText [Link], buffer taken over",
               HtmlToText(std::string(page), "[DelLnSP][Link]"), reference);
    CheckFormatting(file, fast);
  }
}

TEST_F(CorpusTest, TextsAgree) {
  const std::vector<fs::path> texts = CorpusFiles("text");
  ASSERT_FALSE(texts.empty());
  for (const fs::path& file : texts) {
    SCOPED_TRACE(file.filename().string());
    CheckFormatting(file, LoadAsRunDoes(file));
  }
}

}  // namespace
}  // namespace karvolin::testing
