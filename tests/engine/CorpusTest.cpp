// End to end on the real pages and texts of the shared corpus: the fast engine and the
// reference agree on every file, through the conversions the processing run chains.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DiffSupport.h"
#include "EngineImpls.h"
#include "Global.h"
#include "LineList.h"
#include "Reference.h"

namespace karvolin::testing {
namespace {

namespace fs = std::filesystem;
namespace ref = karvolin::reference;

fs::path CorpusDir() {
  return fs::path(KARVOLIN_CORPUS_DIR);
}

std::vector<fs::path> CorpusFiles(const char* Folder) {
  std::vector<fs::path> Files;
  std::error_code ec;
  for (const auto& Entry : fs::directory_iterator(CorpusDir() / Folder, ec)) {
    if (Entry.is_regular_file()) Files.push_back(Entry.path());
  }
  std::sort(Files.begin(), Files.end());
  return Files;
}

// Below a scale of 1 (the sanitizer builds) only a prefix of each file is compared, cut after
// a CR or LF: the reference is quadratic on purpose, and a prefix of some hundred kilobytes
// still holds every kind of structure the file has.
std::string ScaledPrefix(std::string Bytes) {
  const double Scale = DiffScale();
  if (Scale >= 1.0) return Bytes;
  const auto Keep = std::max<std::size_t>(
      64 * 1024, static_cast<std::size_t>(static_cast<double>(Bytes.size()) * Scale));
  if (Keep >= Bytes.size()) return Bytes;
  const std::size_t Cut = Bytes.find_last_of("\r\n", Keep);
  Bytes.resize(Cut == std::string::npos ? Keep : Cut + 1);
  return Bytes;
}

// The file as the processing run holds it: its lines, each ended by CR LF.
std::string LoadAsRunDoes(const fs::path& File) {
  std::ifstream In(File, std::ios::binary);
  const std::string Bytes = ScaledPrefix(
      std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>()));
  LineList Lines;
  Lines.LoadFromBytes(Bytes);
  return Lines.Text();
}

void ExpectSame(const fs::path& File, const char* Step, const std::string& Fast,
                const std::string& Reference) {
  EXPECT_TRUE(SameBytes(Fast, Reference)) << File.filename().string() << ": " << Step;
}

// Clean-up and smart paragraphs as the formatting pass runs them, with the program's values.
void CheckFormatting(const fs::path& File, const std::string& Text) {
  for (const std::string& Tokens : {std::string("[DelLnSP][Link]"), std::string("[DelAllSP]")}) {
    const std::string Fast = DeleteUselessInfo(Text, Tokens);
    const std::string Reference = ref::DeleteUselessInfo(Text, Tokens);
    ExpectSame(File, ("DeleteUselessInfo " + Tokens).c_str(), Fast, Reference);
    ExpectSame(
        File, "SmartParagraphs",
        SmartParagraphs(Fast, ProgramWideMarks(), ProgramNarrowMarks(), kProgramMinParagraphBytes),
        ref::SmartParagraphs(Reference, ProgramWideMarks(), ProgramNarrowMarks(),
                             kProgramMinParagraphBytes));
  }
}

class CorpusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::is_directory(CorpusDir())) GTEST_SKIP() << "no corpus at " << CorpusDir();
  }
};

TEST_F(CorpusTest, WebPagesAgree) {
  std::vector<fs::path> Pages = CorpusFiles("gbk-html");
  for (const fs::path& p : CorpusFiles("utf8-html")) Pages.push_back(p);
  ASSERT_FALSE(Pages.empty());
  for (const fs::path& File : Pages) {
    SCOPED_TRACE(File.filename().string());
    const std::string Page = LoadAsRunDoes(File);
    ExpectSame(File, "HtmlToText", HtmlToText(Page, ""), ref::HtmlToText(Page, ""));
    const std::string Fast = HtmlToText(Page, "[DelLnSP][Link]");
    const std::string Reference = ref::HtmlToText(Page, "[DelLnSP][Link]");
    ExpectSame(File, "HtmlToText [Link]", Fast, Reference);
    CheckFormatting(File, Fast);
  }
}

TEST_F(CorpusTest, TextsAgree) {
  const std::vector<fs::path> Texts = CorpusFiles("text");
  ASSERT_FALSE(Texts.empty());
  for (const fs::path& File : Texts) {
    SCOPED_TRACE(File.filename().string());
    CheckFormatting(File, LoadAsRunDoes(File));
  }
}

}  // namespace
}  // namespace karvolin::testing
