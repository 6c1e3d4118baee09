// Files in any charset give the results of the same text read as GB18030; GBK files are
// untouched by detection; results can be written as UTF-8 and with LF.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "cli/Cli.h"
#include "processing/text/Charset.h"
#include "processing/text/Encoding.h"
#include "processing/text/Iconv.h"
#include "processing/text/Utf8.h"
#include "support/DiskFiles.h"
#include "support/MemoryFileSystem.h"

namespace karvolin::cli {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;
using testing::CorpusFiles;
using testing::ReadDisk;

struct Result {
  ExitStatus status;
  std::string out;
  std::string err;
};

// One run of karvolin-cli on one file, held in memory as /d/NAME.
Result RunOn(const std::string& name, const std::string& bytes, const Args& options,
             const std::string& input = {}) {
  MemoryFileSystem files;
  files.folders = {"/d"};
  files.files["/d/" + name] = bytes;
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  Args arguments = options;
  if (std::find(options.begin(), options.end(), "--edit") == options.end()) {
    arguments.push_back("/d/" + name);
  }
  const ExitStatus status = RunCli(arguments, in, out, err, files);
  return {status, out.str(), err.str()};
}

// Converts whole; nothing when a character has no place in the target.
std::optional<std::string> Convert(std::string_view text, const char* from, const char* to) {
  return Iconv(to, from).Convert(text);
}

// The UTF-8 text with every character that Big5 cannot hold (or gives back as another
// character) replaced by '?', so the text can make the round trip through Big5.
std::string KeepBig5Characters(std::string_view utf8) {
  std::string kept;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::string_view character = utf8.substr(i, length);
    const std::optional<std::string> big5 = Convert(character, "UTF-8", "BIG5");
    const std::optional<std::string> back = big5 ? Convert(*big5, "BIG5", "UTF-8") : std::nullopt;
    kept += back == character ? std::string(character) : std::string("?");
    i += length;
  }
  return kept;
}

const std::string LogCharsetMark = "\n编码：";

// Every UTF-8 page of the corpus gives, in auto mode, the result of the same page converted
// to GB18030 beforehand and read as GB18030; so does the page as UTF-16LE with a BOM.
TEST(CliCharset, Utf8PagesEqualTheirGb18030Conversion) {
  const std::vector<fs::path> pages = CorpusFiles("utf8-html");
  if (pages.empty()) GTEST_SKIP() << "corpus not found beside the project";
  for (const fs::path& path : pages) {
    SCOPED_TRACE(path.filename().string());
    const std::string utf8 = ReadDisk(path);
    const std::string name = path.filename().string();
    const Result expected = RunOn(name, *Utf8ToGb18030(utf8), {"--input-encoding=gb18030"});
    ASSERT_EQ(expected.status, ExitStatus::Success);
    ASSERT_FALSE(expected.out.empty());

    const Result automatic = RunOn(name, utf8, {"--log"});
    EXPECT_EQ(automatic.status, ExitStatus::Success);
    EXPECT_TRUE(automatic.out == expected.out);
    EXPECT_NE(automatic.err.find(LogCharsetMark + "UTF-8（"), std::string::npos);

    const Result utf16 = RunOn(name, "\xFF\xFE" + *Convert(utf8, "UTF-8", "UTF-16LE"), {"--log"});
    EXPECT_TRUE(utf16.out == expected.out);
    EXPECT_NE(utf16.err.find(LogCharsetMark + "UTF-16LE（BOM）→ GB18030\n"), std::string::npos);
  }
}

// A corpus page reduced to characters Big5 holds, saved as Big5: detected and converted, it
// gives the result of its GB18030 form.
TEST(CliCharset, Big5PageEqualsItsGb18030Conversion) {
  const fs::path path =
      fs::path(KARVOLIN_SHARED_DIR) / "corpus/utf8-html/GeneralNewsExtractor__tests_sina_1.html";
  if (!fs::exists(path)) GTEST_SKIP() << "corpus not found beside the project";
  const std::string utf8 = KeepBig5Characters(ReadDisk(path));
  const Result expected = RunOn("page.html", *Utf8ToGb18030(utf8), {"--input-encoding=gb18030"});
  const Result automatic = RunOn("page.html", *Convert(utf8, "UTF-8", "BIG5"), {"--log"});
  EXPECT_TRUE(automatic.out == expected.out);
  EXPECT_NE(automatic.err.find(LogCharsetMark + "Big5（uchardet）→ GB18030\n"), std::string::npos)
      << automatic.err;
}

// Every GBK page and text of the corpus: detection changes nothing, and logs nothing.
TEST(CliCharset, GbkCorpusPassesThroughUntouched) {
  std::vector<fs::path> files = CorpusFiles("gbk-html");
  for (const fs::path& path : CorpusFiles("text")) {
    if (!Utf8ToGb18030(ReadDisk(path))) files.push_back(path);
  }
  if (files.empty()) GTEST_SKIP() << "corpus not found beside the project";
  EXPECT_EQ(files.size(), 24u);
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.filename().string());
    const std::string bytes = ReadDisk(path);
    const std::string name = path.filename().string();
    const Result gbk = RunOn(name, bytes, {"--input-encoding=gbk"});
    const Result automatic = RunOn(name, bytes, {"--log"});
    EXPECT_EQ(automatic.status, ExitStatus::Success);
    EXPECT_TRUE(automatic.out == gbk.out);
    EXPECT_EQ(automatic.err.find(LogCharsetMark), std::string::npos);
  }
}

// UTF-8 output is strict UTF-8 and converts back to the GB18030 result; LF output is the
// result with every CR LF as LF.
TEST(CliCharset, OutputAsUtf8AndWithLf) {
  std::vector<fs::path> files = CorpusFiles("utf8-html");
  const std::vector<fs::path> gbk = CorpusFiles("gbk-html");
  files.insert(files.end(), gbk.begin(),
               gbk.begin() + std::min<std::ptrdiff_t>(std::ssize(gbk), 4));
  if (files.empty()) GTEST_SKIP() << "corpus not found beside the project";
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.filename().string());
    const std::string bytes = ReadDisk(path);
    const std::string name = path.filename().string();
    const Result gb = RunOn(name, bytes, {});
    const Result utf8 = RunOn(name, bytes, {"--output-encoding=utf-8"});
    EXPECT_TRUE(CheckUtf8(utf8.out).valid);
    EXPECT_TRUE(Utf8ToGb18030(utf8.out) == gb.out);
    EXPECT_EQ(utf8.err, "");

    std::string lf = gb.out;
    lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());  // the result has no lone CR
    EXPECT_TRUE(RunOn(name, bytes, {"--line-ends=lf"}).out == lf);
  }
}

TEST(CliCharset, EveryKindOfOutputIsEncoded) {
  const std::string gbk = "\xD6\xD0\xCE\xC4\r\n";  // 中文
  const std::string utf8 = "\xE4\xB8\xAD\xE6\x96\x87\n";
  const Args plain = {"--no-delete-useless", "--no-smart-paragraphs", "--no-indent",
                      "--output-encoding=utf-8", "--line-ends=lf"};
  // Merge to standard output.
  EXPECT_EQ(RunOn("a.txt", gbk, plain).out, utf8 + "\n\n");
  // Edit: standard input in UTF-8 is read as such.
  Args edit = plain;
  edit.push_back("--edit");
  edit.push_back("--log");
  const Result edited = RunOn("", "", edit, "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\xE7\xAC\xA6\n");
  EXPECT_EQ(edited.out, "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\xE7\xAC\xA6\n\n\n");  // 中文字符
  // The log names the charset written.
  EXPECT_NE(edited.err.find("\n正在处理：无标题\n编码：UTF-8（内容）→ UTF-8\n"), std::string::npos);
  // -o and --batch.
  MemoryFileSystem files;
  files.folders = {"/d"};
  files.files["/d/a.txt"] = gbk;
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  Args toFile = plain;
  toFile.insert(toFile.end(), {"-o", "/d/out.txt", "/d/a.txt"});
  EXPECT_EQ(RunCli(toFile, in, out, err, files), ExitStatus::Success);
  EXPECT_EQ(files.files.at("/d/out.txt"), utf8 + "\n\n");
  Args batch = plain;
  batch.insert(batch.end(), {"--batch", "--name-from=file", "/d/a.txt"});
  EXPECT_EQ(RunCli(batch, in, out, err, files), ExitStatus::Success);
  EXPECT_EQ(files.files.at("/d/a.txt"), utf8);
  EXPECT_EQ(files.files.at("/d/a.txt.old"), gbk);
}

// --edit reads standard input: a short text valid as UTF-8 and as GBK alike is UTF-8 when the
// locale is, as typed on a UTF-8 terminal, and GBK otherwise, as a file is.
TEST(CliCharset, ShortUtf8OnEditFollowsTheLocale) {
  const Args edit = {"--edit",
                     "--log",
                     "--no-delete-useless",
                     "--no-smart-paragraphs",
                     "--no-indent",
                     "--output-encoding=utf-8",
                     "--line-ends=lf"};
  const struct {
    std::string typed;
    bool utf8Locale;
    std::string out;  // UTF-8
    const char* logged;
  } cases[] = {
      {"\xE4\xBD\xA0\xE5\xA5\xBD\n", true, "\xE4\xBD\xA0\xE5\xA5\xBD\n\n\n",  // 你好
       "\n编码：UTF-8（内容）→ UTF-8\n"},
      {"\xE6\xB5\x8B\xE8\xAF\x95\n", true, "\xE6\xB5\x8B\xE8\xAF\x95\n\n\n",  // 测试
       "\n编码：UTF-8（内容）→ UTF-8\n"},
      // 浣犲ソ: the same bytes read as GBK, and written as UTF-8.
      {"\xE4\xBD\xA0\xE5\xA5\xBD\n", false, "\xE6\xB5\xA3\xE7\x8A\xB2\xE3\x82\xBD\n\n\n",
       "\n编码：GBK（默认）→ UTF-8\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8Locale);
    MemoryFileSystem files;
    std::istringstream in(c.typed);
    std::ostringstream out;
    std::ostringstream err;
    Terminal term;
    term.utf8Locale = c.utf8Locale;
    EXPECT_EQ(RunCli(edit, in, out, err, files, term), ExitStatus::Success);
    EXPECT_EQ(out.str(), c.out);
    if (c.logged != nullptr) {
      EXPECT_NE(err.str().find(c.logged), std::string::npos) << err.str();
    } else {
      EXPECT_EQ(err.str().find(LogCharsetMark), std::string::npos) << err.str();
    }
  }
}

// A page that declares UTF-8 and ends inside a character reads as UTF-8, as a browser reads it:
// one U+FFFD, counted in the log, and the rest of the text intact.
TEST(CliCharset, DeclaredUtf8PageCutInsideItsLastCharacter) {
  const std::string page =
      "<html><head><meta charset=\"utf-8\"><title>t</title></head><body>"
      "<p>\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD\xE6\x96\x87</p><p>\xE4\xB8\xAD\xE6";  // 中文中文, 中
                                                                                     // and the
                                                                                     // first byte
                                                                                     // of 文
  const Result cut = RunOn("page.html", page, {"--log", "--output-encoding=utf-8"});
  EXPECT_EQ(cut.status, ExitStatus::Success);
  EXPECT_NE(cut.out.find("\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD\xE6\x96\x87"), std::string::npos)
      << cut.out;
  EXPECT_NE(cut.out.find("\xE4\xB8\xAD\xEF\xBF\xBD"), std::string::npos) << cut.out;
  EXPECT_NE(cut.err.find(LogCharsetMark + "UTF-8（meta）→ UTF-8，1 个无效序列已替换为 U+FFFD\n"),
            std::string::npos)
      << cut.err;
}

TEST(CliCharset, BadInputLosesNothingAndSaysSo) {
  const Args plain = {"--no-delete-useless", "--no-smart-paragraphs", "--no-indent", "--log"};
  // Half UTF-8, half GBK: read as GBK, every byte kept.
  const std::string mixed = "\xE4\xB8\xAD\xE6\x96\x87\r\n\xD6\xD0\xCE\xC4\r\n";
  const Result halves = RunOn("a.txt", mixed, plain);
  EXPECT_EQ(halves.out, mixed + "\r\n\r\n");
  EXPECT_EQ(halves.err.find(LogCharsetMark), std::string::npos);

  // A UTF-16 file cut inside a character: the rest is converted, the cut is counted.
  const Result cut = RunOn("a.txt",
                           std::string("\xFF\xFE"
                                       "a\0\r\0\n\0\x2D",
                                       9),
                           plain);
  EXPECT_EQ(cut.out, "a\r\n\x84\x31\xA4\x37\r\n\r\n\r\n");
  EXPECT_NE(cut.err.find("\n正在处理：/d/a.txt\n"
                         "编码：UTF-16LE（BOM）→ GB18030，1 个无效序列已替换为 U+FFFD\n"),
            std::string::npos)
      << cut.err;

  // Bytes of a GBK file that form no character, written as UTF-8: replaced and reported.
  Args toUtf8 = plain;
  toUtf8.push_back("--output-encoding=utf-8");
  const Result invalid = RunOn("a.txt", "a\x80\r\n", toUtf8);
  EXPECT_EQ(invalid.out, "a\xEF\xBF\xBD\r\n\r\n\r\n");
  EXPECT_NE(invalid.err.find("karvolin-cli: warning: standard output: U+FFFD written for 1 byte(s) "
                             "that form no character\n"),
            std::string::npos);
  // A batch warns of each result alike, naming it.
  Args batch = toUtf8;
  batch.push_back("--batch");
  batch.push_back("--name-from=file");
  const Result saved = RunOn("a.htm", "a\x80\r\n", batch);
  EXPECT_NE(saved.err.find("karvolin-cli: warning: \"/d/a.txt\": U+FFFD written for 1 byte(s) "
                           "that form no character\n"),
            std::string::npos)
      << saved.err;
}

}  // namespace
}  // namespace karvolin::cli
