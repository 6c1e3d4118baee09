// karvolin-cli --jsonl: records in, results out, in order, a bad record an error record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "cli/JsonLines.h"
#include "processing/text/Encoding.h"
#include "support/CliProgram.h"
#include "support/DiskFiles.h"
#include "support/TempFolder.h"

namespace karvolin {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using testing::ReadDisk;
using testing::TempFolder;

// Encodes by hand so the tests do not lean on the code they check. Each whole group of three bytes
// becomes four characters, and a rest of one or two bytes becomes two or three characters filled
// up to four with '='. Empty input gives empty text.
std::string Base64(std::string_view bytes) {
  static constexpr std::string_view Alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  std::size_t at = 0;
  for (; at + 3 <= bytes.size(); at += 3) {
    // The casts to unsigned char matter: where char is signed, a byte such as 0xB1 would widen to
    // a negative number and set the bits above its own. For "abc" bits is 0x616263, whose six-bit
    // parts 24, 22, 9 and 35 give "YWJj".
    const auto bits = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]) << 16 |
                                                 static_cast<unsigned char>(bytes[at + 1]) << 8 |
                                                 static_cast<unsigned char>(bytes[at + 2]));
    for (int shift = 18; shift >= 0; shift -= 6) text += Alphabet[(bits >> shift) & 63];
  }
  if (bytes.size() - at == 1) {
    // One byte fills the first character and two bits of the second: "a" is 0x610000, so the
    // indexes are 24 and 16, "YQ", then "==". The top index needs no mask, since bits stays below
    // 2^24.
    const auto bits = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]) << 16);
    text += Alphabet[bits >> 18];
    text += Alphabet[(bits >> 12) & 63];
    text += "==";
  } else if (bytes.size() - at == 2) {
    const auto bits = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]) << 16 |
                                                 static_cast<unsigned char>(bytes[at + 1]) << 8);
    text += Alphabet[bits >> 18];
    text += Alphabet[(bits >> 12) & 63];
    text += Alphabet[(bits >> 6) & 63];
    text += '=';
  }
  return text;
}

// The stream's result lines, parsed. (The program's standard output is read back by
// RunCliProgram, which removes its file.)
std::vector<Json> Results(const std::string& out) {
  std::vector<Json> results;
  std::size_t at = 0;
  while (at < out.size()) {
    // Relies on every line ending in a newline, the last one too, so that at lands exactly on
    // out.size() and the loop ends. A line that is not JSON, even a blank one, makes parse throw
    // and the test fail.
    const std::size_t end = out.find('\n', at);
    results.push_back(Json::parse(out.substr(at, end - at)));
    at = end + 1;
  }
  return results;
}

// The inner braces close the record file before the program starts, so it reads the complete
// input. A second call with the same folder overwrites the records of the first.
testing::ProgramResult RunStream(const TempFolder& temp, const std::string& records,
                                 const std::vector<std::string>& args) {
  { std::ofstream(temp.Path() + "/records.jsonl", std::ios::binary) << records; }
  return testing::RunCliProgram(temp, testing::QuoteAll(args),
                                "<" + testing::Quote(temp.Path() + "/records.jsonl") + " >" +
                                    testing::Quote(temp.Path() + "/.stdout"));
}

TEST(CliJsonLines, Base64) {
  // nullopt means the text is refused, which differs from the empty result of an empty text.
  // Padding may be left out, but a partial one ("YQ=") is refused, as are a lone character (six
  // bits make no byte), a space, text after the padding and the URL-safe characters '-' and '_'.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"", ""},
      {"YQ==", "a"},
      {"YQ", "a"},
      {"YWI=", "ab"},
      {"YWI", "ab"},
      {"YWJj", "abc"},
      {"5L2g5aW9", "你好"},
      {"Y", std::nullopt},
      {"YQ=", std::nullopt},
      {"Y Q==", std::nullopt},
      {"YQ==YQ==", std::nullopt},
      {"-_8=", std::nullopt},
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(cli::DecodeBase64(text), bytes) << text;
  // Every byte value once. 256 is 85 groups of three and one byte over, so the round trip also
  // passes through the "==" ending.
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  EXPECT_EQ(cli::DecodeBase64(Base64(all)), all);
}

// Results are written without the JSON library's serializer: the same bytes as it writes, for
// every ASCII byte and for Chinese and other characters among them.
TEST(CliJsonLines, StringsAreWrittenAsTheJsonLibraryWritesThem) {
  // A fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 random(1218);
  // Multi-byte characters are kept as whole pieces, and the single random bytes below stay under
  // 0x80, because the library's dump throws on text that is not valid UTF-8.
  const std::vector<std::string> pieces = {
      "\"", "\\", "/", "\x7F", "中文", "\xC2\xB7", "\xF0\x9F\x98\x82", "\r\n", "a", "\xE3\x80\x80"};
  std::string ascii;
  for (int c = 0; c < 0x80; ++c) ascii += static_cast<char>(c);
  std::vector<std::string> texts = {"", ascii};
  for (int round = 0; round < 500; ++round) {
    std::string text;
    for (int i = static_cast<int>(random() % 30); i > 0; --i) {
      text += random() % 3 == 0 ? std::string(1, static_cast<char>(random() % 0x80))
                                : pieces[random() % pieces.size()];
    }
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    // Starting with "x" shows that the function appends and leaves what is already there.
    std::string written = "x";
    cli::AppendJsonString(written, text);
    EXPECT_EQ(written, "x" + nlohmann::ordered_json(text).dump()) << text;
  }
}

// Good and bad records side by side: each gives its result or its error, in order, and the
// stream goes on; a result's text is what karvolin-cli writes for the same file.
TEST(CliJsonLines, GoodAndBadRecords) {
  TempFolder temp;
  // The page declares no charset, so the "GBK" expected below has to come from its bytes.
  const std::string page =
      GbkText("<html><head><title>标题</title></head><body><p>第一段文字。</p></body></html>");
  std::ofstream(temp.Path() + "/a.htm", std::ios::binary) << page;
  std::ofstream(temp.Path() + "/big.txt", std::ios::binary) << std::string(5000, 'x');
  // The plain run writes a GB18030-compatible encoding while JSON holds UTF-8, so its output is
  // converted before the two are compared.
  const std::string cliText = Gb18030ToUtf8Lossy(
      testing::RunCliProgram(temp, testing::QuoteAll({temp.Path() + "/a.htm"})).out);
  struct Case {
    std::string record;
    Json id;
    std::string error;  // empty: a result
  };
  // An id is given back whatever its type, and is null when the record has none or could not be
  // read. The two size limits differ: 4097 bytes make 5464 base64 characters, which still pass as
  // a record and fail as a document, while the 100,000 characters of the last case fail as a
  // record, so its id 13 comes back as null.
  const std::vector<Case> cases = {
      {R"({"id": 1, "path": ")" + temp.Path() + R"(/a.htm"})", 1, ""},
      {R"({"id": "c", "content": ")" + Base64(page) + R"(", "name": "a.htm"})", "c", ""},
      {R"({"content": ")" + Base64(page) + R"("})", nullptr, ""},
      {"not json at all", nullptr, "the record is not JSON"},
      {R"(["an", "array"])", nullptr, "the record is not a JSON object"},
      {R"({"id": [1, 2]})", Json::array({1, 2}), "the record has neither \"path\" nor \"content\""},
      {R"({"id": 7, "path": 42})", 7, "\"path\" is not a string"},
      {R"({"id": 8, "content": "%%%"})", 8, "\"content\" is not base64"},
      {R"({"id": 9, "content": ")" + Base64(page) + R"(", "name": 3})", 9,
       "\"name\" is not a string"},
      {R"({"id": 10, "path": ")" + temp.Path() + R"(/missing.htm"})", 10,
       "Cannot open file \"" + temp.Path() +
           "/missing.htm\" for reading: No such file or directory"},
      {R"({"id": 11, "path": ")" + temp.Path() + R"(/big.txt"})", 11,
       "the document has 5000 bytes, more than --max-input-size (4096 bytes)"},
      {R"({"id": 12, "content": ")" + Base64(std::string(4097, 'y')) + R"("})", 12,
       "the document has 4097 bytes, more than --max-input-size (4096 bytes)"},
      {R"({"id": 13, "content": ")" + std::string(100000, 'A') + R"("})", nullptr,
       "the record is longer than --max-input-size allows"},
  };
  std::string records;
  for (const Case& c : cases) records += c.record + "\n\n";  // blank lines are no records
  // Drops the last blank line only; the last record keeps its own newline.
  records.pop_back();
  const testing::ProgramResult run = RunStream(temp, records, {"--jsonl", "--max-input-size=4K"});
  // Bad records do not change the exit status; they show only in their result lines.
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<Json> results = Results(run.out);
  // Must stop the test on a mismatch, since the loop indexes both lists with k.
  ASSERT_EQ(results.size(), cases.size());
  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(cases[k].record.substr(0, 80));
    EXPECT_EQ(results[k]["id"], cases[k].id);
    if (cases[k].error.empty()) {
      EXPECT_FALSE(results[k].contains("error")) << results[k].dump();
      EXPECT_EQ(results[k]["text"], cliText);
      EXPECT_EQ(results[k]["title"], "标题");
      EXPECT_EQ(results[k]["charset"], "GBK");
    } else {
      EXPECT_EQ(results[k]["error"], cases[k].error);
    }
  }
}

// Records of very different sizes at -j 4 come back in input order, each the same as at -j 1.
TEST(CliJsonLines, OrderIsKeptWithManyJobs) {
  TempFolder temp;
  std::string records;
  for (int k = 0; k < 300; ++k) {
    std::string text;
    // True for multiples of 11, the first record among them: those get 3000 paragraphs and the
    // others 1 to 7. With four jobs the short records can be done before a long one ahead of them,
    // so order has to be kept on purpose.
    const int paragraphs = (k * 37) % 11 == 0 ? 3000 : 1 + k % 7;
    for (int p = 0; p < paragraphs; ++p) text += "记录" + std::to_string(k) + "，段落。\n";
    records += R"({"id": )" + std::to_string(k) + R"(, "content": ")" + Base64(GbkText(text)) +
               R"(", "name": "t.txt"})" + "\n";
  }
  const testing::ProgramResult one = RunStream(temp, records, {"--jsonl", "-j", "1"});
  ASSERT_EQ(one.status, 0) << one.err;
  const std::string& oneOut = one.out;
  const testing::ProgramResult four = RunStream(temp, records, {"--jsonl", "-j", "4"});
  ASSERT_EQ(four.status, 0) << four.err;
  EXPECT_EQ(four.out, oneOut);
  const std::vector<Json> results = Results(oneOut);
  ASSERT_EQ(results.size(), 300U);
  for (int k = 0; k < 300; ++k) {
    EXPECT_EQ(results[static_cast<std::size_t>(k)]["id"], k);
    // The comma after the number keeps record 1 from matching the text of record 10.
    EXPECT_NE(results[static_cast<std::size_t>(k)]["text"].get<std::string>().find(
                  "记录" + std::to_string(k) + "，"),
              std::string::npos);
  }
}

// 10,000 records of a 40 KB page each (400 MB of results): the stream holds only a few at a
// time. Not under a sanitizer, whose shadow and quarantine are memory of its own.
TEST(CliJsonLines, ALongStreamRunsInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "peak memory is not the program's own under a sanitizer";
#endif
  TempFolder temp;
  std::string page = "<html><body>";
  while (page.size() < 40000) page += GbkText("<p>这是一个用来测试内存的段落，内容重复。</p>\n");
  page += "</body></html>";
  std::ofstream(temp.Path() + "/p.htm", std::ios::binary) << page;
  std::string records;
  // All records name the same file by its path, so the input stays small while the results grow
  // large.
  for (int k = 0; k < 10000; ++k) {
    records += R"({"id": )" + std::to_string(k) + R"(, "path": ")" + temp.Path() + "/p.htm\"}\n";
  }
  { std::ofstream(temp.Path() + "/records.jsonl", std::ios::binary) << records; }
  // The results go through wc instead of into a file, so run.out holds only the line count. The
  // prefix puts time before the program alone, and its %M, the peak resident memory in KB, goes to
  // a file of its own.
  const testing::ProgramResult run = testing::RunCliProgram(
      temp, testing::QuoteAll({"--jsonl", "-j", "2"}),
      "<" + testing::Quote(temp.Path() + "/records.jsonl") + " | wc -l >" +
          testing::Quote(temp.Path() + "/.stdout"),
      "/usr/bin/time -f %M -o " + testing::Quote(temp.Path() + "/peak") + " ");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(std::stoi(run.out), 10000);
  const long peakKb = std::stol(ReadDisk(temp.Path() + "/peak"));
  // Held whole, the results alone would take 400 MB.
  EXPECT_LT(peakKb, 100 * 1024) << peakKb << " KB";
  std::cout << "peak " << peakKb << " KB\n";
}

}  // namespace
}  // namespace karvolin
