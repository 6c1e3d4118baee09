/*
 * Turns a 64-bit seed into byte texts that are hard to walk character by character, and describes
 * where two results differ. Small makers yield one token each, a weight table per flavour chooses
 * among them, and the public generators join the tokens into texts, patterns and repeated
 * mixtures. The randomness comes from the one Rng handed along by reference, so the number and
 * order of draws belong to a case: one more draw changes what the same seed yields from there on.
 * Run size and seed override are read from the environment at each call.
 */
#include "engine/DiffSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/HtmlToText.h"
#include "reference/ProgramMarks.h"

namespace karvolin::testing {

// The state only steps by a fixed odd constant, and the mixing is done on a copy. Any seed
// therefore works, 0 included, and the unsigned arithmetic wraps by definition.
std::uint64_t Rng::Next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Needs lo <= hi. The + 1 makes hi reachable: Between(-2, 5) draws one of 8 values, 0 to 7, and
// adds it to -2. With lo equal to hi it still uses up one draw.
long long Rng::Between(long long lo, long long hi) {
  return lo + static_cast<long long>(Below(static_cast<std::uint64_t>(hi - lo) + 1));
}

namespace {

// Gives a char from a byte value up to 0xFF whether char is signed or not, and lets the callers
// use brace lists, which reject a narrowing from unsigned.
char B(unsigned v) {
  return static_cast<char>(static_cast<unsigned char>(v));
}

// Mixed letter case, so that the folded searches meet <BR>, <Script>, &AMP; and the like.
std::string FlipCase(Rng& r, std::string s) {
  // Half of the tokens keep their spelling, so exact matches stay common beside the folded ones.
  if (r.Chance(1, 2)) return s;
  for (char& c : s) {
    // Bytes of 0x80 and above fail this test with signed and unsigned char alike, so Chinese
    // characters inside a token keep their bytes. A draw is spent on lower-case letters alone.
    if (c >= 'a' && c <= 'z' && r.Chance(1, 2)) c = static_cast<char>(c - 0x20);
  }
  return s;
}

std::string Letters(Rng& r) {
  // A small set with both cases of each letter, so that short patterns often recur in a text,
  // either exactly or differing in case.
  static const std::string AlphabetBytes = "aAbBxXsSpPrRtT ";
  std::string s;
  const auto n = r.Between(1, 6);
  for (long long i = 0; i < n; ++i) {
    s += AlphabetBytes[static_cast<std::size_t>(r.Below(AlphabetBytes.size()))];
  }
  return s;
}

// A lead byte, among them the extremes 0x80 and 0xFF, then a trail that is often an
// ASCII-looking byte (|, backslash, <, >, quote, a letter) or even CR or LF.
std::string TwoByte(Rng& r) {
  static const std::vector<unsigned> Leads{0x80, 0xFF, 0x81, 0x83, 0xA1, 0xA3, 0xB0, 0xD6};
  static const std::vector<unsigned> Trails{0x7C, 0x5C, 0x3C, 0x3E, 0x0D, 0x0A, 0x22, 0x61,
                                            0x41, 0x40, 0xA1, 0xA3, 0xA4, 0x20, 0x5D, 0x2E};
  // Half of the leads come from the list, the rest evenly from 0x81 to 0xFE, so 0x80 and 0xFF come
  // from the list alone.
  const unsigned lead =
      r.Chance(1, 2) ? r.Pick(Leads) : static_cast<unsigned>(r.Between(0x81, 0xFE));
  unsigned trail = 0;
  switch (r.Below(3)) {
    case 0:
      trail = r.Pick(Trails);
      break;
    case 1:
      trail = static_cast<unsigned>(r.Between(0x40, 0x7E));
      break;
    default:
      trail = static_cast<unsigned>(r.Between(0x80, 0xFE));
      break;
  }
  // The braces choose the initializer-list constructor: the two bytes are the contents, not a
  // count and a fill character.
  return {B(lead), B(trail)};
}

// A run of bytes of 0x80 or above, of odd or even length: the walk's alignment inside it
// depends on where the run began, which is what the fast scanner has to work out.
std::string HighRun(Rng& r) {
  static const std::vector<unsigned> High{0xA1, 0xB0, 0xD6, 0x80, 0xFF};
  std::string s;
  // With 5 bytes, for example, a walk that starts at the run makes two pairs and is left with a
  // lead byte, which takes the first byte of the next token as its second.
  const auto n = r.Between(3, 40);
  for (long long i = 0; i < n; ++i) {
    s += B(r.Chance(1, 2) ? r.Pick(High) : static_cast<unsigned>(r.Between(0x80, 0xFF)));
  }
  return s;
}

// The second byte is whatever the next token begins with: before CR LF it takes the CR and leaves
// a bare LF. As the last token it stays without a second byte.
std::string LoneLead(Rng& r) {
  static const std::vector<unsigned> Leads{0x80, 0xFF, 0xA1, 0xD6, 0x83};
  return {B(r.Pick(Leads))};
}

std::string Breaks(Rng& r) {
  switch (r.Below(8)) {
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
  long long n = r.Between(1, 4);
  // The upper end lies beyond 64 breaks, the count after which the [DelAllSP] clean-up leaves a
  // blank line.
  if (r.Chance(1, 12)) n = r.Between(5, 70);
  std::string s;
  for (long long i = 0; i < n; ++i) s += "\r\n";
  return s;
}

std::string Symbols(Rng& r) {
  // The NUL entry needs the count constructor: built from the literal "\0", the string would be
  // empty.
  static const std::vector<std::string> SymbolChoices{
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
  return r.Pick(SymbolChoices);
}

std::string Markup(Rng& r) {
  // Opening and closing marks are separate tokens, so texts hold unclosed, reversed and nested
  // pairs. "<a" is also the beginning of "<abbr>", a near miss for a search for links.
  static const std::vector<std::string> MarkupMix{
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
  return FlipCase(r, r.Pick(MarkupMix));
}

std::string Entity(Rng& r) {
  // "&amp;lt;" shows the order of decoding: if &amp; is decoded first, the result reads "&lt;" and
  // a later step can decode it again.
  static const std::vector<std::string> Entities{"&nbsp;",     "&quot;",   "&amp;",   "&copy;",
                                                 "&lt;",       "&gt;",     "&raquo;", "&amp;lt;",
                                                 "&amp;nbsp;", "&#20013;", "&",       ";"};
  return FlipCase(r, r.Pick(Entities));
}

// Lines of the shapes the line-end trim once got wrong, where a line's removals leave walk
// state behind for the next: a line made only of edge strings; a one-byte character, Chinese
// characters and repeated edge strings; or a long run of high bytes, of odd or even length,
// ending in repeated edge strings. Now and then a lone CR stands inside; CR LF ends the line.
std::string EdgeLine(Rng& r) {
  const std::vector<std::string>& edges = reference::ProgramLineEdgeStrings();
  // One edge string is chosen for the whole line, so that the copies below mostly repeat it.
  const std::string& edge = r.Pick(edges);
  std::string s;
  switch (r.Below(3)) {
    case 0:
      break;
    case 1: {
      s += r.Chance(1, 2) ? "$" : std::string(1, static_cast<char>(r.Between(0x21, 0x7E)));
      const auto n = r.Between(1, 4);
      for (long long i = 0; i < n; ++i) s += TwoByte(r);
      break;
    }
    default: {
      const auto n = r.Chance(1, 4) ? r.Between(40, 120) : r.Between(1, 40);
      const unsigned fill = r.Chance(1, 2) ? 0xFF : static_cast<unsigned>(r.Between(0x80, 0xFE));
      for (long long i = 0; i < n; ++i) {
        s += B(r.Chance(3, 4) ? fill : static_cast<unsigned>(r.Between(0x80, 0xFF)));
      }
      break;
    }
  }
  const auto copies = r.Between(1, 8);
  for (long long i = 0; i < copies; ++i) s += r.Chance(7, 8) ? edge : r.Pick(edges);
  // The + 1 allows a position after the last byte, which gives CR CR LF once the break is added.
  // The position counts bytes, so the CR can also split a two-byte character.
  if (r.Chance(1, 4)) s.insert(static_cast<std::size_t>(r.Below(s.size() + 1)), 1, '\r');
  s += "\r\n";
  return s;
}

struct Weighted {
  // A share of the table's own total, not a percentage; GenerateToken adds up the weights, so one
  // can be changed alone.
  int weight;
  std::string (*make)(Rng&);
};

// The tables are static, so the returned reference stays valid. Some makers are left out:
// MarkupMix has no EdgeLine, ParagraphsMix has no Markup or Entity, and DenseMix has no Entity.
const std::vector<Weighted>& Alphabet(Flavor f) {
  static const std::vector<Weighted> SearchMix{{30, Letters}, {25, TwoByte}, {6, LoneLead},
                                               {6, HighRun},  {12, Breaks},  {15, Symbols},
                                               {6, Markup},   {6, Entity},   {3, EdgeLine}};
  static const std::vector<Weighted> MarkupMix{{22, Letters}, {14, TwoByte}, {4, LoneLead},
                                               {4, HighRun},  {10, Breaks},  {10, Symbols},
                                               {30, Markup},  {10, Entity}};
  static const std::vector<Weighted> CleanUpMix{{20, Letters}, {14, TwoByte}, {4, LoneLead},
                                                {3, HighRun},  {22, Breaks},  {36, Symbols},
                                                {2, Markup},   {2, Entity},   {14, EdgeLine}};
  static const std::vector<Weighted> ParagraphsMix{{40, Letters}, {22, TwoByte}, {4, LoneLead},
                                                   {4, HighRun},  {18, Breaks},  {16, Symbols},
                                                   {4, EdgeLine}};
  static const std::vector<Weighted> DenseMix{{30, HighRun}, {20, TwoByte}, {20, LoneLead},
                                              {8, Letters},  {8, Breaks},   {10, Symbols},
                                              {4, Markup},   {10, EdgeLine}};
  switch (f) {
    case Flavor::Dense:
      return DenseMix;
    case Flavor::Search:
      return SearchMix;
    case Flavor::Markup:
      return MarkupMix;
    case Flavor::CleanUp:
      return CleanUpMix;
    case Flavor::Paragraphs:
      return ParagraphsMix;
  }
  // Reached only with a value that is none of the enumerators.
  return SearchMix;
}

}  // namespace

std::string GenerateToken(Rng& r, Flavor f) {
  const auto& table = Alphabet(f);
  int total = 0;
  for (const Weighted& w : table) total += w.weight;
  auto roll = static_cast<int>(r.Below(static_cast<std::uint64_t>(total)));
  // Walks the table, taking each weight off the roll until the roll falls inside one. In SearchMix
  // the total is 109: a roll of 40 passes Letters (30), becomes 10 and lands in TwoByte (25).
  for (const Weighted& w : table) {
    if (roll < w.weight) return w.make(r);
    roll -= w.weight;
  }
  // The roll is below the total, so the loop has returned by now for positive weights; the line
  // gives the function a result on every path.
  return table.back().make(r);
}

std::string GenerateText(Rng& r, Flavor f, int tokens) {
  std::string s;
  for (int i = 0; i < tokens; ++i) s += GenerateToken(r, f);
  return s;
}

std::string GenerateSizedText(Rng& r, Flavor f) {
  if (r.Chance(1, 400)) {
    // Longer than 51200 bytes: the size at which the formatting pass cuts its chunks.
    std::string s;
    while (s.size() <= 51200) s += GenerateText(r, f, 256);
    return s;
  }
  if (r.Chance(1, 20)) return GenerateText(r, f, static_cast<int>(r.Between(100, 400)));
  // Zero tokens are allowed, so the empty text comes up as well.
  return GenerateText(r, f, static_cast<int>(r.Between(0, 40)));
}

std::string GenerateRepetitiveText(Rng& r, Flavor f) {
  std::vector<std::string> tokens;
  const auto kinds = r.Between(2, 4);
  // The tokens are drawn before the weaving starts, and the same one may be drawn twice.
  for (long long i = 0; i < kinds; ++i) tokens.push_back(GenerateToken(r, f));
  std::string s;
  const auto n = r.Between(0, 60);
  for (long long i = 0; i < n; ++i) s += r.Pick(tokens);
  return s;
}

std::string GeneratePattern(Rng& r, Flavor f, std::string_view text) {
  // The test for empty text has to come first, because Below(0) would divide by zero.
  if (!text.empty() && r.Chance(1, 3)) {
    // A piece of the text itself, so that matches (and near misses) are common.
    const auto from = r.Below(text.size());
    // Keeps the piece inside the text: with 10 bytes and from at 8, the bound is 2 and the length
    // 1 or 2. The cut counts bytes, so a pattern can begin on the second byte of a character.
    const auto len = 1 + r.Below(std::min<std::uint64_t>(6, text.size() - from));
    return std::string(text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(len)));
  }
  return GenerateText(r, f, static_cast<int>(r.Between(1, 3)));
}

std::string Hex(std::string_view bytes, std::size_t max) {
  std::string out;
  char buf[4];
  for (std::size_t i = 0; i < bytes.size() && i < max; ++i) {
    // Without the step through unsigned char, a negative char would widen to FFFFFFD6 instead of
    // D6. Two digits and the terminator fit in buf.
    std::snprintf(buf, sizeof buf, "%02X",
                  static_cast<unsigned>(static_cast<unsigned char>(bytes[i])));
    if (i != 0) out += ' ';
    out += buf;
  }
  if (bytes.size() > max) out += " ... (" + std::to_string(bytes.size()) + " bytes)";
  if (bytes.empty()) out = "(empty)";
  return out;
}

double DiffScale() {
  if (const char* env = std::getenv("KARVOLIN_DIFF_SCALE")) {
    char* end = nullptr;
    const double v = std::strtod(env, &end);
    // Text that does not start with a number leaves end at env, and zero, negative and NaN values
    // fail the comparison, so these fall back to 1.
    if (end != env && v > 0) return v;
  }
  return 1.0;
}

int ScaledCount(int base) {
  const double n = base * DiffScale();
  // The fraction is cut off: 15 at a scale of 0.5 gives 7, and 15 at 0.01 gives 1 rather than no
  // case at all.
  return n < 1.0 ? 1 : static_cast<int>(n);
}

bool ReplayingOneSeed() {
  return std::getenv("KARVOLIN_DIFF_SEED") != nullptr;
}

std::uint64_t CaseSeed(std::uint64_t stream, int index) {
  // Base 0 accepts decimal as well as hexadecimal with a 0x prefix.
  if (const char* env = std::getenv("KARVOLIN_DIFF_SEED")) return std::strtoull(env, nullptr, 0);
  // The narrowing to 32 bits keeps the index out of the stream's half of the word: case 5 of
  // stream 3 seeds the mixer with 0x300000005.
  const std::uint64_t caseIndex = static_cast<std::uint32_t>(index);
  Rng mixer((stream << 32) | caseIndex);
  return mixer.Next();
}

::testing::AssertionResult SameBytes(std::string_view fast, std::string_view reference) {
  if (fast == reference) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < fast.size() && at < reference.size() && fast[at] == reference[at]) ++at;
  // Starts up to 16 bytes before the difference. The 48 bytes shown then hold 16 of context and 32
  // from the difference on: at offset 100 they are 84 to 131. When one result is a prefix of the
  // other, the offset is the shorter length.
  const std::size_t from = at > 16 ? at - 16 : 0;
  return ::testing::AssertionFailure()
         << "first difference at offset " << at << " (fast " << fast.size() << " bytes, reference "
         << reference.size() << " bytes), from offset " << from
         << ":\n  fast:      " << Hex(fast.substr(std::min(from, fast.size())), 48)
         << "\n  reference: " << Hex(reference.substr(std::min(from, reference.size())), 48);
}

}  // namespace karvolin::testing
