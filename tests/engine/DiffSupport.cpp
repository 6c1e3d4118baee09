#include "engine/DiffSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/HtmlToText.h"
#include "reference/ProgramMarks.h"

namespace karvolin::testing {

std::uint64_t Rng::Next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

long long Rng::Between(long long Lo, long long Hi) {
  return Lo + static_cast<long long>(Below(static_cast<std::uint64_t>(Hi - Lo) + 1));
}

namespace {

char B(unsigned v) {
  return static_cast<char>(static_cast<unsigned char>(v));
}

// Mixed letter case, so that the folded searches meet <BR>, <Script>, &AMP; and the like.
std::string FlipCase(Rng& R, std::string s) {
  if (R.Chance(1, 2)) return s;
  for (char& c : s) {
    if (c >= 'a' && c <= 'z' && R.Chance(1, 2)) c = static_cast<char>(c - 0x20);
  }
  return s;
}

std::string Letters(Rng& R) {
  static const std::string kAlphabet = "aAbBxXsSpPrRtT ";
  std::string s;
  const auto n = R.Between(1, 6);
  for (long long i = 0; i < n; ++i) {
    s += kAlphabet[static_cast<std::size_t>(R.Below(kAlphabet.size()))];
  }
  return s;
}

// A lead byte, among them the extremes 0x80 and 0xFF, then a trail that is often an
// ASCII-looking byte (|, backslash, <, >, quote, a letter) or even CR or LF.
std::string TwoByte(Rng& R) {
  static const std::vector<unsigned> kLeads{0x80, 0xFF, 0x81, 0x83, 0xA1, 0xA3, 0xB0, 0xD6};
  static const std::vector<unsigned> kTrails{0x7C, 0x5C, 0x3C, 0x3E, 0x0D, 0x0A, 0x22, 0x61,
                                             0x41, 0x40, 0xA1, 0xA3, 0xA4, 0x20, 0x5D, 0x2E};
  const unsigned Lead =
      R.Chance(1, 2) ? R.Pick(kLeads) : static_cast<unsigned>(R.Between(0x81, 0xFE));
  unsigned Trail = 0;
  switch (R.Below(3)) {
    case 0:
      Trail = R.Pick(kTrails);
      break;
    case 1:
      Trail = static_cast<unsigned>(R.Between(0x40, 0x7E));
      break;
    default:
      Trail = static_cast<unsigned>(R.Between(0x80, 0xFE));
      break;
  }
  return {B(Lead), B(Trail)};
}

// A run of bytes of 0x80 or above, of odd or even length: the walk's alignment inside it
// depends on where the run began, which is what the fast scanner has to work out.
std::string HighRun(Rng& R) {
  static const std::vector<unsigned> kHigh{0xA1, 0xB0, 0xD6, 0x80, 0xFF};
  std::string s;
  const auto n = R.Between(3, 40);
  for (long long i = 0; i < n; ++i) {
    s += B(R.Chance(1, 2) ? R.Pick(kHigh) : static_cast<unsigned>(R.Between(0x80, 0xFF)));
  }
  return s;
}

std::string LoneLead(Rng& R) {
  static const std::vector<unsigned> kLeads{0x80, 0xFF, 0xA1, 0xD6, 0x83};
  return {B(R.Pick(kLeads))};
}

std::string Breaks(Rng& R) {
  switch (R.Below(8)) {
    case 0:
      return "\r";
    case 1:
      return "\n";
    case 2:
      return "\n\r";
    default:
      break;
  }
  // CR LF runs of every length, most of them short.
  long long n = R.Between(1, 4);
  if (R.Chance(1, 12)) n = R.Between(5, 70);
  std::string s;
  for (long long i = 0; i < n; ++i) s += "\r\n";
  return s;
}

std::string Symbols(Rng& R) {
  static const std::vector<std::string> kSymbols{
      " ",
      "  ",
      "\t",
      std::string(1, '\0'),
      "|",
      ">>",
      "\xD7\xAA\xD7\xD4",          // 转自
      "\xD7\xF7\xD5\xDF\xA3\xBA",  // 作者：
      "\xA1\x40",                  // Big5 ideographic space
      "\xA1\xA4",                  // ·
      "\xA1\xA1",                  // 　
      "\xA1\xA1\xA1\xA1",          // 　　
      "\xA1\xA3",                  // 。
      "\xA3\xA1",                  // ！
      "\xA3\xBA",                  // ：
      "\x83\x7C",                  // 億, holding a "|"
      ".",
      ")",
      "]",
      "?",
      "}",
      ";",
      "-",
      "+",
      "=",
      "*",
      "!",
      "#",
      ">",
  };
  return R.Pick(kSymbols);
}

std::string Markup(Rng& R) {
  static const std::vector<std::string> kMarkup{
      "<script",
      "<script>",
      "</script>",
      "<noscript",
      "</noscript>",
      "onClick=\"",
      "onload=\"",
      "\"javascript:",
      "\"",
      "<style",
      "</style>",
      "<form",
      "</form>",
      "<input type=\"checkbox\"",
      "<br>",
      "<br/>",
      "<p>",
      "</p>",
      "<p class=x>",
      "<select",
      "</select>",
      "<a",
      "<a href=u>",
      "</a>",
      "<abbr>",
      "<",
      ">",
      "<b>",
      "</b>",
      "</head>",
      "</body>",
      "</html>",
      "<!--begin title-->",
      "<!-- viewthread -->",
      "<!-- /Thread nav and post images -->",
      "<!-- content table -->",
      "<!--end content-->",
      "<!-- viewthread_fastpost -->",
      "<!-- /viewthread -->",
      "<!-- time zone and post buttons -->",
      "<b>\xBF\xEC\xCB\xD9\xBB\xD8\xB8\xB4\xD6\xF7\xCC\xE2",  // <b>快速回复主题
      "\xCA\xBC\xB7\xA2\xD5\xBE\xA3\xBA<a",                   // 始发站：<a
      // 始发站、版本出处：<a
      "\xCA\xBC\xB7\xA2\xD5\xBE\xA1\xA2\xB0\xE6\xB1\xBE\xB3\xF6\xB4\xA6\xA3\xBA<a",
      "src=http://" + std::string(AdServerHost) + "/cgi-bin/ads/flashads></script>",
      "<img alt=" + std::string(SearchBannerAlt) + " border=0 src=\"http://" +
          std::string(SearchBannerHost) + "/images/un1.gif\"></a></div></td>",
  };
  return FlipCase(R, R.Pick(kMarkup));
}

std::string Entity(Rng& R) {
  static const std::vector<std::string> kEntities{"&nbsp;",     "&quot;",   "&amp;",   "&copy;",
                                                  "&lt;",       "&gt;",     "&raquo;", "&amp;lt;",
                                                  "&amp;nbsp;", "&#20013;", "&",       ";"};
  return FlipCase(R, R.Pick(kEntities));
}

// Lines of the shapes the line-end trim once got wrong, where a line's removals leave walk
// state behind for the next: a line made only of edge strings; a one-byte character, Chinese
// characters and repeated edge strings; or a long run of high bytes, of odd or even length,
// ending in repeated edge strings. Now and then a lone CR stands inside; CR LF ends the line.
std::string EdgeLine(Rng& R) {
  const std::vector<std::string>& Edges = reference::ProgramLineEdgeStrings();
  const std::string& Edge = R.Pick(Edges);
  std::string s;
  switch (R.Below(3)) {
    case 0:
      break;
    case 1: {
      s += R.Chance(1, 2) ? "$" : std::string(1, static_cast<char>(R.Between(0x21, 0x7E)));
      const auto n = R.Between(1, 4);
      for (long long i = 0; i < n; ++i) s += TwoByte(R);
      break;
    }
    default: {
      const auto n = R.Chance(1, 4) ? R.Between(40, 120) : R.Between(1, 40);
      const unsigned Fill = R.Chance(1, 2) ? 0xFF : static_cast<unsigned>(R.Between(0x80, 0xFE));
      for (long long i = 0; i < n; ++i) {
        s += B(R.Chance(3, 4) ? Fill : static_cast<unsigned>(R.Between(0x80, 0xFF)));
      }
      break;
    }
  }
  const auto Copies = R.Between(1, 8);
  for (long long i = 0; i < Copies; ++i) s += R.Chance(7, 8) ? Edge : R.Pick(Edges);
  if (R.Chance(1, 4)) s.insert(static_cast<std::size_t>(R.Below(s.size() + 1)), 1, '\r');
  s += "\r\n";
  return s;
}

struct Weighted {
  int Weight;
  std::string (*Make)(Rng&);
};

const std::vector<Weighted>& Alphabet(Flavor F) {
  static const std::vector<Weighted> kSearch{{30, Letters}, {25, TwoByte}, {6, LoneLead},
                                             {6, HighRun},  {12, Breaks},  {15, Symbols},
                                             {6, Markup},   {6, Entity},   {3, EdgeLine}};
  static const std::vector<Weighted> kMarkup{{22, Letters}, {14, TwoByte}, {4, LoneLead},
                                             {4, HighRun},  {10, Breaks},  {10, Symbols},
                                             {30, Markup},  {10, Entity}};
  static const std::vector<Weighted> kCleanUp{{20, Letters}, {14, TwoByte}, {4, LoneLead},
                                              {3, HighRun},  {22, Breaks},  {36, Symbols},
                                              {2, Markup},   {2, Entity},   {14, EdgeLine}};
  static const std::vector<Weighted> kParagraphs{{40, Letters}, {22, TwoByte}, {4, LoneLead},
                                                 {4, HighRun},  {18, Breaks},  {16, Symbols},
                                                 {4, EdgeLine}};
  static const std::vector<Weighted> kDense{{30, HighRun}, {20, TwoByte}, {20, LoneLead},
                                            {8, Letters},  {8, Breaks},   {10, Symbols},
                                            {4, Markup},   {10, EdgeLine}};
  switch (F) {
    case Flavor::Dense:
      return kDense;
    case Flavor::Search:
      return kSearch;
    case Flavor::Markup:
      return kMarkup;
    case Flavor::CleanUp:
      return kCleanUp;
    case Flavor::Paragraphs:
      return kParagraphs;
  }
  return kSearch;
}

}  // namespace

std::string GenerateToken(Rng& R, Flavor F) {
  const auto& Table = Alphabet(F);
  int Total = 0;
  for (const Weighted& w : Table) Total += w.Weight;
  auto Roll = static_cast<int>(R.Below(static_cast<std::uint64_t>(Total)));
  for (const Weighted& w : Table) {
    if (Roll < w.Weight) return w.Make(R);
    Roll -= w.Weight;
  }
  return Table.back().Make(R);
}

std::string GenerateText(Rng& R, Flavor F, int Tokens) {
  std::string s;
  for (int i = 0; i < Tokens; ++i) s += GenerateToken(R, F);
  return s;
}

std::string GenerateSizedText(Rng& R, Flavor F) {
  if (R.Chance(1, 400)) {
    // Longer than 51200 bytes: the size at which the formatting pass cuts its chunks.
    std::string s;
    while (s.size() <= 51200) s += GenerateText(R, F, 256);
    return s;
  }
  if (R.Chance(1, 20)) return GenerateText(R, F, static_cast<int>(R.Between(100, 400)));
  return GenerateText(R, F, static_cast<int>(R.Between(0, 40)));
}

std::string GenerateRepetitiveText(Rng& R, Flavor F) {
  std::vector<std::string> Tokens;
  const auto Kinds = R.Between(2, 4);
  for (long long i = 0; i < Kinds; ++i) Tokens.push_back(GenerateToken(R, F));
  std::string s;
  const auto n = R.Between(0, 60);
  for (long long i = 0; i < n; ++i) s += R.Pick(Tokens);
  return s;
}

std::string GeneratePattern(Rng& R, Flavor F, std::string_view Text) {
  if (!Text.empty() && R.Chance(1, 3)) {
    // A piece of the text itself, so that matches (and near misses) are common.
    const auto From = R.Below(Text.size());
    const auto Len = 1 + R.Below(std::min<std::uint64_t>(6, Text.size() - From));
    return std::string(Text.substr(static_cast<std::size_t>(From), static_cast<std::size_t>(Len)));
  }
  return GenerateText(R, F, static_cast<int>(R.Between(1, 3)));
}

std::string Hex(std::string_view Bytes, std::size_t Max) {
  std::string out;
  char buf[4];
  for (std::size_t i = 0; i < Bytes.size() && i < Max; ++i) {
    std::snprintf(buf, sizeof buf, "%02X",
                  static_cast<unsigned>(static_cast<unsigned char>(Bytes[i])));
    if (i != 0) out += ' ';
    out += buf;
  }
  if (Bytes.size() > Max) out += " ... (" + std::to_string(Bytes.size()) + " bytes)";
  if (Bytes.empty()) out = "(empty)";
  return out;
}

double DiffScale() {
  if (const char* env = std::getenv("KARVOLIN_DIFF_SCALE")) {
    char* end = nullptr;
    const double v = std::strtod(env, &end);
    if (end != env && v > 0) return v;
  }
  return 1.0;
}

int ScaledCount(int Base) {
  const double n = Base * DiffScale();
  return n < 1.0 ? 1 : static_cast<int>(n);
}

bool ReplayingOneSeed() {
  return std::getenv("KARVOLIN_DIFF_SEED") != nullptr;
}

std::uint64_t CaseSeed(std::uint64_t Stream, int Index) {
  if (const char* env = std::getenv("KARVOLIN_DIFF_SEED")) return std::strtoull(env, nullptr, 0);
  const std::uint64_t Case = static_cast<std::uint32_t>(Index);
  Rng Mixer((Stream << 32) | Case);
  return Mixer.Next();
}

::testing::AssertionResult SameBytes(std::string_view Fast, std::string_view Reference) {
  if (Fast == Reference) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < Fast.size() && at < Reference.size() && Fast[at] == Reference[at]) ++at;
  const std::size_t from = at > 16 ? at - 16 : 0;
  return ::testing::AssertionFailure()
         << "first difference at offset " << at << " (fast " << Fast.size() << " bytes, reference "
         << Reference.size() << " bytes), from offset " << from
         << ":\n  fast:      " << Hex(Fast.substr(std::min(from, Fast.size())), 48)
         << "\n  reference: " << Hex(Reference.substr(std::min(from, Reference.size())), 48);
}

}  // namespace karvolin::testing
