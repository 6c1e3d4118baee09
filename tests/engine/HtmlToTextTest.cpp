// HtmlToText: head and tail cuts, the 21 rows in order, entities, limits and "[Link]".
#include <string>

#include "engine/EngineImpls.h"
#include "engine/HtmlToText.h"

namespace karvolin::testing {
namespace {

// Expands to a fixture class and its instantiation over both engine tables, so each TEST_P below
// runs twice, labelled Fast and Reference. The macro spells its own names from the global
// namespace, which lets it be used inside this unnamed one.
KARVOLIN_ENGINE_SUITE(HtmlToTextTest);

// Builds runs of an exact byte count for the length limits below. n must not be negative, as the
// cast would turn it into a huge size.
std::string Repeat(char c, int n) {
  return std::string(static_cast<std::size_t>(n), c);
}

// The host comes from a constant rather than being spelled out, so the case follows a change to
// it. Wrapping it in std::string makes each + a string concatenation. This must stand above
// CutCases, since objects at namespace scope in one file are initialised from top to bottom and
// the table copies its value.
const std::string AdHead =
    "src=http://" + std::string(AdServerHost) + "/cgi-bin/ads/flashads></script>";
// Built like AdHead, from two constants this time, and bound by the same order: it must be
// initialised before CutCases reads it.
const std::string BannerTail = "<img alt=" + std::string(SearchBannerAlt) +
                               " border=0 src=\"http://" + std::string(SearchBannerHost) +
                               "/images/un1.gif\"></a></div></td>";

// One call of htmlToText: text and options go in, expected is the whole result, and why labels a
// failure. The options string holds bracketed tokens such as "[Link]" and may be empty.
struct HtmlCase {
  const char* why;
  std::string text;
  std::string options;
  std::string expected;
};

// The cuts run before the tag rows, so a marker that did not decide a cut is still stripped as a
// tag. In "a</head>b<!-- viewthread -->c</body></html>" the viewthread comment ranks above
// </head>, so the head cut leaves "c</body></html>" and the tail cut leaves "c". In
// "a</body>b<!--end content-->c" the comment ranks above </body>, which leaves "a</body>b" and,
// once the tag goes, "ab". Markers must begin at a character start: B0 takes the "<" after it as
// its second byte.
const HtmlCase CutCases[] = {
    {"empty page", "", "[Link]", ""},
    {"no markers keeps both ends", "abc", "", "abc"},
    {"priority goes by the list, not by position", "a</head>b<!-- viewthread -->c</body></html>",
     "", "c"},
    {"head marker 1", "x" + AdHead + "text", "", "text"},
    {"head marker 2", "x<!--begin title-->text", "", "text"},
    {"head marker 3", "x<!-- viewthread -->text", "", "text"},
    {"head marker 4", "x<!-- /Thread nav and post images -->text", "", "text"},
    {"head marker 5", "x<!-- content table -->text", "", "text"},
    {"head marker 6 in upper case", "<HTML><HEAD><TITLE>t</TITLE></HEAD>text", "", "text"},
    {"first occurrence of the deciding marker", "a</head>b</head>c", "", "bc"},
    {"tail marker 1", "text" + BannerTail + "x", "", "text"},
    // 始发站、版本出处：<a
    {"tail marker 2",
     "text\xCA\xBC\xB7\xA2\xD5\xBE\xA1\xA2\xB0\xE6\xB1\xBE\xB3\xF6\xB4\xA6\xA3\xBA<a href=u>", "",
     "text"},
    {"tail marker 3", "text\xCA\xBC\xB7\xA2\xD5\xBE\xA3\xBA<A href=u>", "", "text"},  // 始发站：<a
    {"tail marker 4", "text<!--end content-->x", "", "text"},
    {"tail marker 5", "text<!-- viewthread_fastpost -->x", "", "text"},
    {"tail marker 6", "text<!-- /viewthread -->x", "", "text"},
    {"tail marker 7", "text<!-- time zone and post buttons -->x", "", "text"},
    // <b>快速回复主题
    {"tail marker 8", "text<B>\xBF\xEC\xCB\xD9\xBB\xD8\xB8\xB4\xD6\xF7\xCC\xE2</b>x", "", "text"},
    {"tail marker 9", "text</BODY>x", "", "text"},
    {"tail priority goes by the list", "a</body>b<!--end content-->c", "", "ab"},
    {"tail cut sees only what the head cut left", "</body>x</head>y", "", "y"},
    {"tail marker right after the head marker", "</head></body>z", "", ""},
    {"page ending in body and html end tags", "</head>x</body></html>", "", "x"},
    {"marker behind a lead byte is not found", "x\xB0<!--end content-->", "",
     "x\xB0<!--end content-->"},
};

// Compares with literal results, not one engine with the other, so a mistake shared by both would
// still show.
TEST_P(HtmlToTextTest, CutsHeadAndTail) {
  for (const HtmlCase& c : CutCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(Engine().htmlToText(c.text, c.options), c.expected);
  }
}

// The number in each label is the row at work. Limits count both markers: "<form>" and "</form>"
// add 13 bytes, so 986 bytes between them make 999 and go, while 987 make 1000 and stay, and row
// 18 then strips just the tags. Order shows in the entities: "&amp;lt;" becomes "&lt;" in row 13
// and "<" in row 19, but "&amp;nbsp;" ends as "&nbsp;" because row 11 has already run. Likewise
// row 3 must precede row 18, or the ">" inside onclick="a>b" would end the tag early.
const HtmlCase RowCases[] = {
    {"1: scripts", "<script>if(a<b)x();</script>x<SCRIPT type=t>y</SCRIPT>", "", "x"},
    {"2: noscript", "<noscript>n</noscript>x", "", "x"},
    {"3: onClick value before the tags go", "<div onclick=\"a>b\">x</div>", "", "x"},
    {"4: onload value", "<body onLoad=\"if(a>b)c()\">x", "", "x"},
    {"5: quoted javascript", "<a href=\"javascript:go('>')\">x</a>", "", "x"},
    {"6: styles", "<style>p>b{}</style>x", "", "x"},
    {"7: form of 999 bytes goes", "<form>" + Repeat('f', 986) + "</form>x", "", "x"},
    {"7: form of 1000 bytes keeps its text", "<form>" + Repeat('f', 987) + "</form>x", "",
     Repeat('f', 987) + "x"},
    {"8: check box line goes with its <br>",
     "<input type=\"checkbox\">" + Repeat('l', 172) + "<br>next", "", "next"},
    {"8: check box line of 200 bytes stays",
     "<input type=\"checkbox\">" + Repeat('l', 173) + "<br>next", "",
     Repeat('l', 173) + "\r\nnext"},
    {"9: selection lists", "<select><option>a</option></select>x", "", "x"},
    {"10: without [Link] a link keeps its text", "<a href=u>t</a>x", "", "tx"},
    {"10: with [Link] a short link goes", "<A HREF=u>t</A>x", "[DelLnSP][Link]", "x"},
    {"10: the token is case-sensitive", "<a href=u>t</a>x", "[link]", "tx"},
    {"10: a link of 200 bytes stays", "<a href=u>" + Repeat('t', 186) + "</a>x", "[Link]",
     Repeat('t', 186) + "x"},
    {"10: a link of 199 bytes goes", "<a href=u>" + Repeat('t', 185) + "</a>x", "[Link]", "x"},
    {"10: abbr opens a stretch too", "<abbr>x</abbr> y</a>z", "[Link]", "z"},
    {"11: &nbsp;", "a&nbsp;b&NBSP;c", "", "a b c"},
    {"12: &quot;", "&quot;q&quot;", "", "\"q\""},
    {"12 after 5: a decoded quote is not javascript", "&quot;javascript:x&quot;", "",
     "\"javascript:x\""},
    {"13: &amp;", "a&amp;b", "", "a&b"},
    {"14: &copy;", "&copy;2004", "", "(C)2004"},
    {"15: <br> in any case", "a<br>b<BR>c", "", "a\r\nb\r\nc"},
    {"15: br with a slash is a plain tag", "a<br/>b<br />c", "", "abc"},
    {"16 and 17: p tags", "<P>a</p>b<p class=x>c", "", "\r\na\r\nbc"},
    {"18: text between angle brackets", "a < b and c > d", "", "a  d"},
    {"18: 299 bytes go", "a<" + Repeat('x', 297) + ">b", "", "ab"},
    {"18: 300 bytes stay", "a<" + Repeat('x', 298) + ">b", "", "a<" + Repeat('x', 298) + ">b"},
    {"18: < without >", "a < b", "", "a < b"},
    {"19 to 21: decoded brackets are no tags", "&lt;b&gt;x&raquo;", "", "<b>x>>"},
    {"13 before 19: &amp;lt;", "&amp;lt;", "", "<"},
    {"13 before 14: &amp;copy;", "&amp;copy;", "", "(C)"},
    {"13 before 20 and 21", "&amp;gt;&amp;raquo;", "", ">>>"},
    {"11 before 13: &amp;nbsp; stays escaped", "&amp;nbsp;", "", "&nbsp;"},
    {"12 before 13: &amp;quot; stays escaped", "&amp;quot;", "", "&quot;"},
    {"other entities stay", "&#20013;&hellip;&apos;", "", "&#20013;&hellip;&apos;"},
    {"entities in any case", "&Amp;LT;", "", "<"},
    {"lone lead byte at the end", "a<b>\xD6", "", "a\xD6"},
    {"< before a lone lead byte stays", "a<\xD6", "", "a<\xD6"},
    // 億 is 83 7C and holds a "|"; 81 3C holds a "<".
    {"億 in a paragraph", "<p>\x83\x7C</p>", "", "\r\n\x83\x7C\r\n"},
    {"< as a trail byte is no tag", "\x81<br>", "", "\x81<br>"},
    {"CR LF runs are not collapsed", "a\r\n\r\n\r\nb<br>", "", "a\r\n\r\n\r\nb\r\n"},
    {"ideographic indentation", "\xA1\xA1\xA1\xA1text<br>", "", "\xA1\xA1\xA1\xA1text\r\n"},
};

// No text in RowCases holds one of the markers CutCases lists, so the full text reaches the rows.
// When adding a case, keep such markers out, or the cuts will shorten it first.
TEST_P(HtmlToTextTest, RowsRunInOrder) {
  for (const HtmlCase& c : RowCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(Engine().htmlToText(c.text, c.options), c.expected);
  }
}

}  // namespace
}  // namespace karvolin::testing
