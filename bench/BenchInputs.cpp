/*
 * Builds benchmark inputs as strings of a requested size. Pieces come from corpus files or, when
 * none can be read, from seeded random prose; they are joined into a unit of 1 MB, which is
 * repeated up to the size. The clean-up input draws on the other two builders, joining a converted
 * page and prose. Nothing is kept between calls, so each call reads the files and builds its unit
 * again.
 */
#include "BenchInputs.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "engine/HtmlToText.h"
#include "engine/LineList.h"

#ifndef KARVOLIN_SHARED_DIR
#define KARVOLIN_SHARED_DIR ""
#endif

namespace karvolin::bench {

namespace fs = std::filesystem;

namespace {

// Every input repeats one unit of this size, so a larger input is the same content again and
// the time per byte shows whether an operation stays linear.
constexpr std::size_t Unit = 1 << 20;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A missing folder gives an empty list, which makes the caller fall back to generated prose.
std::vector<std::string> CorpusFiles(const char* folder) {
  std::vector<std::string> out;
  const fs::path dir = fs::path(KARVOLIN_SHARED_DIR) / "corpus" / folder;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return out;
  std::vector<fs::path> paths;
  for (const auto& entry : fs::directory_iterator(dir, ec)) paths.push_back(entry.path());
  // Directory order is unspecified; sorting keeps the input the same from run to run.
  std::sort(paths.begin(), paths.end());
  for (const auto& p : paths) out.push_back(ReadFile(p));
  return out;
}

// The bytes between a page's head and its tail, so that one big page keeps all of them.
std::string BodyOf(const std::string& page) {
  const std::size_t head = page.find("</head>");
  const std::size_t begin = head == std::string::npos ? 0 : head + 7;
  const std::size_t end = page.find("</body>", begin);
  return page.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// The fixed seed gives the same bytes on each run. The line counter holds bytes since the last
// break and grows by 2, so a line wraps at 78 bytes, or 39 characters, unless a full stop ends it
// first.
std::string GeneratedProse(std::size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string out;
  std::size_t line = 0;
  while (out.size() < size) {
    const auto r = rng() % 100;
    if (r < 3) {
      out += "\xA1\xA3\r\n";  // 。 and a break
      line = 0;
    } else if (line > 76) {
      out += "\r\n";
      line = 0;
    } else if (r < 8) {
      out += "\xA3\xAC";  // ，
      line += 2;
    } else {
      // Lead bytes run from 0xB0 to 0xF7, trail bytes from 0xA1 to 0xFE.
      out += static_cast<char>(0xB0 + rng() % 0x48);
      out += static_cast<char>(0xA1 + rng() % 0x5E);
      line += 2;
    }
  }
  return out;
}

// Takes the parts in turn, then cuts: parts of 3 and 4 bytes with size 12 grow to 14 and are cut
// to 12. There must be at least one part, since the index wraps modulo their count.
std::string Repeat(const std::vector<std::string>& parts, std::size_t size) {
  std::string out;
  out.reserve(size + (parts.empty() ? 0 : parts.front().size()));
  for (std::size_t i = 0; out.size() < size; i = (i + 1) % parts.size()) out += parts[i];
  out.resize(size);  // exact sizes keep the 16 MB / 1 MB ratios honest
  return out;
}

}  // namespace

std::string PageOfSize(std::size_t size) {
  std::vector<std::string> bodies;
  for (const auto& page : CorpusFiles("gbk-html")) bodies.push_back(BodyOf(page));
  if (bodies.empty()) {
    const std::string prose = GeneratedProse(std::size_t{64} * 1024, 7);
    bodies.push_back("<div class=\"post\"><script>var a = 1;</script><p>" + prose +
                     "</p><a href=\"x.htm\">link</a>&nbsp;&amp;<br></div>\r\n");
  }
  const std::string head = "<html><head><title>bench</title></head><body>\r\n";
  const std::string tail = "</body></html>\r\n";
  const std::string unit = Repeat(bodies, Unit);
  return head + Repeat({unit}, size - head.size() - tail.size()) + tail;
}

std::string TextOfSize(std::size_t size) {
  std::vector<std::string> texts;
  for (const auto& name : {"Liangwe-word-frequency-count__sanguoyanyi.txt",
                           "Liangwe-word-frequency-count__hongloumeng.txt",
                           "alanshi-charset_mnbvc__tests_fixtures_10.txt"}) {
    const std::string bytes = ReadFile(fs::path(KARVOLIN_SHARED_DIR) / "corpus" / "text" / name);
    if (bytes.empty()) continue;
    LineList lines;
    lines.SetText(bytes);  // as the run loads a file: every break becomes CR LF
    texts.push_back(lines.Text());
  }
  if (texts.empty()) texts.push_back(GeneratedProse(Unit, 11));
  // The unit fills in list order, so a later text gets in only if the earlier ones leave room
  // within 1 MB.
  return Repeat({Repeat(texts, Unit)}, size);
}

std::string CleanupInputOfSize(std::size_t size) {
  LineList lines;
  // Only a 1 MB page is converted, whatever the size; prose takes the room its text leaves in the
  // unit.
  lines.SetText(HtmlToText(PageOfSize(Unit), "[DelLnSP][Link]"));
  return Repeat({Repeat({lines.Text(), TextOfSize(Unit)}, Unit)}, size);
}

}  // namespace karvolin::bench
