// Web page to text: head cut, tail cut, then the rows one after the other.
#include <string>
#include <vector>

#include "reference/PascalStrings.h"
#include "reference/Reference.h"

namespace karvolin::reference {

namespace {

using detail::Delete;
using detail::Length;
using detail::Pos;

const std::string Quote = "\"";

std::vector<std::string> HeadMarkers() {
  return {
      "src=http://" + std::string(AdServerHost) + "/cgi-bin/ads/flashads></script>",
      "<!--begin title-->",
      "<!-- viewthread -->",
      "<!-- /Thread nav and post images -->",
      "<!-- content table -->",
      "</head>",
  };
}

std::vector<std::string> TailMarkers() {
  return {
      "<img alt=" + std::string(SearchBannerAlt) + " border=0 src=" + Quote + "http://" +
          std::string(SearchBannerHost) + "/images/un1.gif" + Quote + "></a></div></td>",
      // 始发站、版本出处：<a
      "\xCA\xBC\xB7\xA2\xD5\xBE\xA1\xA2\xB0\xE6\xB1\xBE\xB3\xF6\xB4\xA6\xA3\xBA<a",
      "\xCA\xBC\xB7\xA2\xD5\xBE\xA3\xBA<a",  // 始发站：<a
      "<!--end content-->",
      "<!-- viewthread_fastpost -->",
      "<!-- /viewthread -->",
      "<!-- time zone and post buttons -->",
      "<b>\xBF\xEC\xCB\xD9\xBB\xD8\xB8\xB4\xD6\xF7\xCC\xE2",  // <b>快速回复主题
      "</body>",
  };
}

struct Row {
  bool removal;
  std::string first;   // start marker, or what to find
  std::string second;  // end marker, or the replacement
  BytePos limit;       // removals only; 0 = none
  bool onlyWithLink;
};

// The same rows as src/engine/HtmlToText.cpp on purpose: written apart, so that a fault in
// the product's table is not copied into the reference that checks it.
std::vector<Row> Rows() {
  const std::string crLf = "\r\n";
  return {
      {true, "<script", "</script>", 0, false},
      {true, "<noscript", "</noscript>", 0, false},
      {true, "onClick=" + Quote, Quote, 0, false},
      {true, "onload=" + Quote, Quote, 0, false},
      {true, Quote + "javascript:", Quote, 0, false},
      {true, "<style", "</style>", 0, false},
      {true, "<form", "</form>", 1000, false},
      {true, "<input type=" + Quote + "checkbox" + Quote, "<br>", 200, false},
      {true, "<select", "</select>", 0, false},
      {true, "<a", "</a>", 200, true},
      {false, "&nbsp;", " ", 0, false},
      {false, "&quot;", Quote, 0, false},
      {false, "&amp;", "&", 0, false},
      {false, "&copy;", "(C)", 0, false},
      {false, "<br>", crLf, 0, false},
      {false, "<p>", crLf, 0, false},
      {false, "</p>", crLf, 0, false},
      {true, "<", ">", 300, false},
      {false, "&lt;", "<", 0, false},
      {false, "&gt;", ">", 0, false},
      {false, "&raquo;", ">>", 0, false},
  };
}

}  // namespace

std::string HtmlToText(std::string_view text, std::string_view optionTokens) {
  std::string s(text);

  // Head cut: the first marker of the list that occurs at all decides.
  for (const std::string& marker : HeadMarkers()) {
    const BytePos p = FindNoCaseFrom(s, marker, 1);
    if (p != 0) {
      Delete(s, 1, p + Length(marker) - 1);
      break;
    }
  }

  // Tail cut, on what the head cut left.
  for (const std::string& marker : TailMarkers()) {
    const BytePos p = FindNoCaseFrom(s, marker, 1);
    if (p != 0) {
      Delete(s, p, Length(s) - p + 1);
      break;
    }
  }

  const bool link = Pos("[Link]", optionTokens) != 0;
  for (const Row& r : Rows()) {
    if (r.onlyWithLink && !link) continue;
    s = r.removal ? DeleteBetween(r.first, r.second, s, r.limit)
                  : ReplaceAll(r.first, r.second, s, false);
  }
  return s;
}

}  // namespace karvolin::reference
