#include <array>
#include <string>
#include <vector>

#include "engine/HtmlToText.h"
#include "engine/Strings.h"
#include "engine/internal/CharWalk.h"
#include "engine/internal/MarkedRanges.h"

namespace karvolin {

namespace {

std::string AdScriptEnd() {
  std::string m = "src=http://";
  m += AdServerHost;
  m += "/cgi-bin/ads/flashads></script>";
  return m;
}

std::string SearchBannerLink() {
  std::string m = "<img alt=";
  m += SearchBannerAlt;
  m += " border=0 src=\"http://";
  m += SearchBannerHost;
  m += "/images/un1.gif\"></a></div></td>";
  return m;
}

// The first marker of the list that occurs at all decides, whatever its place in the page.
template <std::size_t N>
std::size_t FirstListed(std::string_view text, const std::array<std::string, N>& markers,
                        std::size_t& length) {
  std::vector<walk::Needle> needles;
  needles.reserve(N);
  for (const auto& marker : markers) needles.emplace_back(marker, true);
  std::size_t which = 0;
  const std::size_t at = walk::FirstOfList(text, needles.data(), needles.size(), which);
  if (at != walk::Npos) length = markers[which].size();
  return at;
}

struct Row {
  bool removal;
  std::string_view first;   // start marker, or the string to find
  std::string_view second;  // end marker, or the replacement
  BytePos limit;
  bool onlyWithLinkToken;
};

// tests/reference/HtmlToText.cpp writes the same rows again on purpose: the reference is
// written apart so that the product is checked against code that does not share its faults.
// The order matters: the check-box row needs its "<br>" before row 15 turns it into a break,
// and the angle-bracket entities are decoded only after the tags are gone.
constexpr std::array<Row, 21> Rows{{
    {true, "<script", "</script>", 0, false},
    {true, "<noscript", "</noscript>", 0, false},
    {true, "onClick=\"", "\"", 0, false},
    {true, "onload=\"", "\"", 0, false},
    {true, "\"javascript:", "\"", 0, false},
    {true, "<style", "</style>", 0, false},
    {true, "<form", "</form>", 1000, false},
    {true, "<input type=\"checkbox\"", "<br>", 200, false},
    {true, "<select", "</select>", 0, false},
    {true, "<a", "</a>", 200, true},
    {false, "&nbsp;", " ", 0, false},
    {false, "&quot;", "\"", 0, false},
    {false, "&amp;", "&", 0, false},
    {false, "&copy;", "(C)", 0, false},
    {false, "<br>", "\r\n", 0, false},
    {false, "<p>", "\r\n", 0, false},
    {false, "</p>", "\r\n", 0, false},
    {true, "<", ">", 300, false},
    {false, "&lt;", "<", 0, false},
    {false, "&gt;", ">", 0, false},
    {false, "&raquo;", ">>", 0, false},
}};

// Page, when given, holds the bytes that Input views; once the first row has copied them,
// its buffer is free for the rows that follow.
std::string Convert(std::string_view input, std::string_view optionTokens, std::string* page) {
  static const std::array<std::string, 6> Heads = {AdScriptEnd(),
                                                   "<!--begin title-->",
                                                   "<!-- viewthread -->",
                                                   "<!-- /Thread nav and post images -->",
                                                   "<!-- content table -->",
                                                   "</head>"};
  static const std::array<std::string, 9> Tails = {
      SearchBannerLink(),
      // 始发站、版本出处：<a
      "\xCA\xBC\xB7\xA2\xD5\xBE\xA1\xA2\xB0\xE6\xB1\xBE\xB3\xF6\xB4\xA6\xA3\xBA<a",
      "\xCA\xBC\xB7\xA2\xD5\xBE\xA3\xBA<a",  // 始发站：<a
      "<!--end content-->", "<!-- viewthread_fastpost -->", "<!-- /viewthread -->",
      "<!-- time zone and post buttons -->",
      "<b>\xBF\xEC\xCB\xD9\xBB\xD8\xB8\xB4\xD6\xF7\xCC\xE2",  // <b>快速回复主题
      "</body>"};

  std::string_view view = input;
  std::size_t length = 0;
  if (const std::size_t at = FirstListed(view, Heads, length); at != walk::Npos) {
    view.remove_prefix(at + length);
  }
  if (const std::size_t at = FirstListed(view, Tails, length); at != walk::Npos) {
    view = view.substr(0, at);
  }

  const bool links = Pos("[Link]", optionTokens) > 0;
  // Until a row changes something the text is the view itself: no copy of the page is made.
  bool owned = false;
  std::string text;
  std::string scratch;
  for (const Row& row : Rows) {
    if (row.onlyWithLinkToken && !links) continue;
    scratch.clear();
    const std::string_view current = owned ? std::string_view(text) : view;
    const bool changed =
        row.removal ? walk::DeleteBetweenInto(row.first, row.second, current, row.limit, scratch)
                    : walk::ReplaceInto(current, row.first, row.second, false, scratch);
    if (!changed) continue;
    text.swap(scratch);
    if (!owned && page != nullptr) scratch = std::move(*page);  // every row shrinks the text
    owned = true;
  }
  if (owned) return text;
  if (page == nullptr) return std::string(view);
  const std::size_t offset = static_cast<std::size_t>(view.data() - page->data());
  page->resize(offset + view.size());
  page->erase(0, offset);
  return std::move(*page);
}

}  // namespace

std::string HtmlToText(std::string_view input, std::string_view optionTokens) {
  return Convert(input, optionTokens, nullptr);
}

std::string HtmlToText(std::string&& input, std::string_view optionTokens) {
  return Convert(input, optionTokens, &input);
}

}  // namespace karvolin
