// Main-content extraction: the article, or every post of a forum thread, taken from the tree that
// libxml2's HTML parser builds of a page, without the navigation, side bars, link lists, comment
// boxes and footers around it.
//
// The page's text is cut into blocks at block-level elements. A block of sentences (Chinese
// punctuation, few links) counts for the page by its length, a link list, a copyright line or a
// block under a boilerplate class or id ("nav", "footer", "comment", ...) against it. The content
// is the element whose blocks add up to the most: it takes in every post of a thread when what lies
// between them weighs less than the posts, and stops short of the link lists around an article.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace karvolin {

struct MainContent {
  // False when the page holds no main content (an index or a list of links): the caller converts
  // the whole page instead.
  bool found = false;
  // GB18030, one paragraph (or one line of a <pre> or <br>-broken block) per line, each line
  // ended by CR LF.
  std::string text;
  // GB18030; empty when the page shows none. The date is given as "2005-05-07 21:23:57", with
  // only the parts the page gives.
  std::string author;
  std::string date;
  // Characters (CJK characters and ASCII words) kept, and on the whole page outside markup.
  std::size_t keptCharacters = 0;
  std::size_t pageCharacters = 0;
};

// Extracts the main content of a page (GB18030 text). Linear in the page; the tree is walked
// without recursion, so no nesting depth exhausts the stack.
[[nodiscard]] MainContent ExtractMainContent(std::string_view page);

// The line that goes under the title: "作者：…　日期：…", either part alone when only one is
// known, GB18030; empty when neither is.
[[nodiscard]] std::string BylineOf(const MainContent& content);

}  // namespace karvolin
