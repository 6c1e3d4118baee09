/*
 * Builds HTML pages as UTF-8 strings and checks what the extraction of an article or thread makes
 * of them. Helper functions supply the parts: sentences for the content, link-heavy blocks for the
 * surroundings. Each page is converted to GB18030 and extracted, and the resulting text is turned
 * back into UTF-8 lines for comparison. Tables of cases cover the kept text, pages where nothing
 * is found, author and date, and huge or deeply nested input. The cases of a table share one test
 * body, so a failed ASSERT also skips the rest of that table.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "processing/extract/MainContent.h"
#include "processing/text/Encoding.h"

namespace karvolin {
namespace {

// A paragraph of real sentences, long enough to count as an article's.
std::string Sentences(const std::string& topic) {
  // Only the topic varies, so paragraphs with different topics differ, and a lost or swapped one
  // shows in the expected lines.
  return topic + "是一个很长的句子，用来说明文章的内容。读者保存网页，就是为了读这样的正文；" +
         topic + "后面还有更多的话，说得清清楚楚。";
}

std::string Nav() {
  return "<div class=\"nav\"><a href=\"/\">首页</a> | <a href=\"/n\">新闻</a> | "
         "<a href=\"/s\">体育</a> | <a href=\"/e\">娱乐</a></div>";
}

std::string Footer() {
  return "<div id=\"footer\"><a href=\"/a\">关于我们</a> | <a href=\"/c\">联系我们</a>"
         "<p>版权所有 2005 某某网 京ICP备05000000号</p></div>";
}

// Six titles with a comma in each: text that reads like prose but lies wholly inside links.
std::string LinkList(const std::string& heading) {
  std::string html = "<div><h3>" + heading + "</h3><ul>";
  for (int i = 0; i < 6; ++i) {
    html += "<li><a href=\"/r" + std::to_string(i) + "\">另一篇文章的标题，第" + std::to_string(i) +
            "篇</a></li>";
  }
  return html + "</ul></div>";
}

// The script holds a paragraph tag inside a string. Its words appear in no expected line, so a
// script read as markup would fail the tests.
std::string Page(const std::string& body) {
  return "<html><head><title>标题</title><script>var x = '<p>不是正文</p>';</script></head><body>" +
         body + "</body></html>";
}

// The extracted text as UTF-8 lines.
std::vector<std::string> Lines(const MainContent& content) {
  std::vector<std::string> lines;
  const std::string utf8 = Gb18030ToUtf8Lossy(content.text);
  std::size_t start = 0;
  while (start < utf8.size()) {
    const std::size_t end = utf8.find("\r\n", start);
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
    // returns void.
    EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
    // Without this exit the loop would not end: npos + 2 wraps round to 1, and the search would
    // start again from there.
    if (end == std::string::npos) break;
    lines.push_back(utf8.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The conversion result is dereferenced unchecked, so the page must be valid UTF-8.
MainContent Extract(const std::string& utf8Page) {
  return ExtractMainContent(*Utf8ToGb18030(utf8Page));
}

// Expected lines are whole paragraphs. A block element or a line break element starts a new line,
// while bold and span text runs on, so the bold words and the span after them end the same line as
// the sentences before. The numeric entity 20013 becomes 中, and a non-breaking space becomes an
// ordinary one.
TEST(MainContent, KeepsTheArticleOrTheThreadAndNothingAround) {
  struct Case {
    const char* name;
    std::string page;
    std::vector<std::string> lines;
  };
  const std::string a = Sentences("第一段");
  const std::string b = Sentences("第二段");
  const std::string c = Sentences("第三段");
  std::string thread = Nav() + "<table>";
  std::vector<std::string> posts;
  for (int i = 1; i <= 5; ++i) {
    const std::string post = Sentences("第" + std::to_string(i) + "楼的帖子");
    // An ideographic space stands before the date here, but an ordinary one in the expected lines:
    // the extraction changes it.
    thread += "<tr><td>作者：网友" + std::to_string(i) + "　2005-5-" + std::to_string(i) +
              " 21:23</td></tr><tr><td>" + post + "</td></tr>";
    posts.push_back(post);
  }
  thread += "</table>" + Footer();
  // The first post's author row stands above the kept content and is not expected, which gives 1 +
  // 4 * 2 = 9 lines.
  std::vector<std::string> threadLines;
  for (int i = 1; i <= 5; ++i) {
    // Each post keeps its author and time line, between the posts.
    if (i > 1)
      threadLines.push_back("作者：网友" + std::to_string(i) + " 2005-5-" + std::to_string(i) +
                            " 21:23");
    threadLines.push_back(posts[static_cast<std::size_t>(i - 1)]);
  }
  const std::string longTag = "<img alt=\"" + std::string(400, 'x') + "\" src=\"a.png\">";
  // The blog and the titled thread have the same layout and differ in their headings. Three
  // unrelated titles give only the first post. When the later headings are "Re: " plus the first
  // one, all posts stay, and the later titles and dates become lines. The first post's own title
  // and date are left out in both.
  const Case cases[] = {
      {"an article with a nav, a related list and a footer",
       Page(Nav() + "<div class=\"article\"><h1>标题</h1><p>" + a + "</p><p>" + b + "</p></div>" +
            LinkList("相关阅读") + Footer()),
       {a, b}},
      {"a thread of five posts keeps every post in order", Page(thread), threadLines},
      {"a blog's page of posts, each with its title and date, gives its first post",
       Page(Nav() +
            "<div class=\"posts\">"
            "<div><h2>第一篇博文</h2><p>2005-06-14 03:25</p><p>" +
            a + "</p><p>" + b +
            "</p></div>"
            "<div><h2>第二篇博文</h2><p>2005-06-13 15:00</p><p>" +
            c +
            "</p></div>"
            "<div><h2>第三篇博文</h2><p>2005-06-11 14:05</p><p>" +
            c + "</p></div></div>" + Footer()),
       {a, b}},
      {"a thread whose replies are titled after it stays whole",
       Page("<div class=\"thread\">"
            "<div><h3>旅行的经历</h3><p>2005-08-11 16:06</p><p>" +
            a +
            "</p></div>"
            "<div><h3>Re: 旅行的经历</h3><p>2005-08-11 16:58</p><p>" +
            b +
            "</p></div>"
            "<div><h3>Re: 旅行的经历</h3><p>2005-08-11 17:03</p><p>" +
            c + "</p></div></div>"),
       {a, "Re: 旅行的经历", "2005-08-11 16:58", b, "Re: 旅行的经历", "2005-08-11 17:03", c}},
      {"a header template with its own </body> does not cut the article",
       Page("<div class=\"header\"><a href=\"/\">首页</a></body></html></div><div "
            "class=\"content\"><p>" +
            a + "</p><p>" + b + "</p></div>" + Footer()),
       {a, b}},
      {"a 400-byte tag and a tag over several lines leave no markup",
       Page("<div class=\"content\"><p>" + a + longTag + "</p><p>" + b +
            "<input type=\"text\"\nstyle=\"background-image:url(data:image/png;base64,AAAA)\"\n"
            "value=\"x\"></p></div>"),
       {a, b}},
      {"comments after the article are left out",
       Page("<div class=\"content\"><p>" + a + "</p><p>" + b +
            "</p></div><div class=\"comments\">"
            "<h3>网友评论</h3><p>" +
            c + "</p><p>" + c + "</p><p>" + c + "</p></div>"),
       {a, b}},
      {"collapsed and hidden sections are not read",
       Page("<div class=\"content\"><p>" + a +
            "</p><div class=\"mw-collapsible mw-collapsed\">"
            "<ol><li>曲目一</li><li>曲目二</li></ol></div><p class=\"d-none\">" +
            c + "</p><p style=\"display: none\">" + c + "</p><p>" + b + "</p></div>"),
       {a, b}},
      {"titles with their author, date and counts are a list of links",
       Page("<div><p>" + a + "</p><p>" + b + "</p></div><ul>" +
            [] {
              std::string replies;
              // The linked titles end in a full stop, so sentence marks alone must not make the
              // list count as content; nor may the author, date and count outside each link.
              for (int i = 0; i < 8; ++i) {
                replies +=
                    "<li><a href=\"/r\">回复的标题，也是一个句子。</a>【网友】08-11 16:06 "
                    "298字</li>";
              }
              return replies;
            }() +
            "</ul>"),
       {a, b}},
      {"a short last sentence stays, a short last label does not",
       Page("<div class=\"content\"><p>" + a + "</p><p>" + b +
            "</p><p>预祝大会圆满成功！</p><p>责任编辑：某某</p></div>"),
       {a, b, "预祝大会圆满成功！"}},
      {"block elements end paragraphs, inline ones do not",
       Page("<div class=\"content\"><p>" + a + "<b>加粗</b><span>的话。</span></p><div>" + b +
            "<br>" + c + "</div><ul><li>" + a + "</li></ul><h2>小标题</h2><table><tr><td>" + b +
            "</td></tr></table></div>"),
       {a + "加粗的话。", b, c, a, "小标题", b}},
      {"entities decode as a browser decodes them",
       Page("<div class=\"content\"><p>" + a + "&amp;&lt;&#20013;&#x6587;&nbsp;&quot;</p></div>"),
       {a + "&<中文 \""}},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const MainContent content = Extract(testCase.page);
    ASSERT_TRUE(content.found);
    EXPECT_EQ(Lines(content), testCase.lines);
    // A byte search is enough: in GB18030 the value of '<' does not occur inside a multi-byte
    // character.
    for (std::size_t at = content.text.find('<'); at != std::string::npos;
         at = content.text.find('<', at + 1)) {
      // A '<' by itself is allowed, since the entity case decodes to one, followed there by 中.
      // Only a letter after it points to a tag. The cast is needed because isalpha is undefined
      // for negative values.
      EXPECT_FALSE(std::isalpha(static_cast<unsigned char>(content.text[at + 1])))
          << "markup left at " << at;
    }
  }
}

TEST(MainContent, APageWithoutContentIsLeftToTheWholePageConversion) {
  // Each of the thirty items has words and numbers outside its link, so the page is not made of
  // links alone and still must not pass as an article.
  std::string list;
  for (int i = 0; i < 30; ++i) {
    list += "<li><a href=\"/t" + std::to_string(i) + "\">帖子标题第" + std::to_string(i) +
            "号</a> 回复 12 查看 345</li>";
  }
  const std::string pages[] = {
      Page(Nav() + "<ul>" + list + "</ul>" + Footer()),
      Page(""),
      "",
      "plain text without markup",
  };
  // Beside the list these are an empty body, an empty string and text without any tag; each must
  // report found as false.
  for (const std::string& page : pages) {
    SCOPED_TRACE(page.substr(0, 60));
    EXPECT_FALSE(Extract(page).found);
  }
}

TEST(MainContent, AuthorAndDateFromTheBylineOrTheMetaTags) {
  struct Case {
    const char* name;
    std::string page;
    std::string author;
    std::string date;
  };
  // One paragraph has to be enough for found to be true, which the ASSERT in the loop relies on.
  const std::string article = "<div class=\"content\"><p>" + Sentences("正文") + "</p></div>";
  // Dates come out in one form, with month and day padded to two digits: 2005-5-7 gives
  // 2005-05-07, and so does the style with 年, 月 and 日. The time keeps the precision of the page,
  // with seconds only where it shows them. The rows expecting empty strings guard against false
  // hits, such as a sentence after the author label, a comma-separated list in the meta tag or a
  // run of eight digits.
  const Case cases[] = {
      {"a byline above the article",
       Page("<div>作者：茉莉　发表于 2005-5-7 21:23:57</div>" + article), "茉莉",
       "2005-05-07 21:23:57"},
      {"a reporter and a Chinese date", Page("<p>2022年02月13日 09:57 记者 王建宏</p>" + article),
       "王建宏", "2022-02-13 09:57"},
      {"meta tags when the text shows none",
       "<html><head><meta name=\"author\" content=\"张倩\"><meta name=\"publishdate\" "
       "content=\"2022-02-13\"></head><body>" +
           article + "</body></html>",
       "张倩", "2022-02-13"},
      {"a reporter's name run into the paper's", Page("<p>河南商报记者马俊峰/文</p>" + article),
       "马俊峰", ""},
      {"a forum's poster", Page(article + "<p>ggjjzhzz 发表于 2005-9-15 11:46:00</p>"), "ggjjzhzz",
       "2005-09-15 11:46:00"},
      {"posted by, at", Page("<p>本贴由大卫于2005年8月12日16:12:21在〖心灵〗发表</p>" + article),
       "大卫", "2005-08-12 16:12:21"},
      {"a sentence after the label is no name",
       Page("<p>作者 被称之为最缺乏手术根治信心的医生</p>" + article), "", ""},
      {"a site's name in <meta> is no author",
       "<html><head><meta name=\"author\" content=\"中文学术期刊,汉斯出版社,Hans Publishers\">"
       "</head><body>" +
           article + "</body></html>",
       "", ""},
      {"no byline at all", Page(article), "", ""},
      {"a number is no date", Page("<p>第12345678号</p>" + article), "", ""},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const MainContent content = Extract(testCase.page);
    ASSERT_TRUE(content.found);
    EXPECT_EQ(Gb18030ToUtf8Lossy(content.author), testCase.author);
    EXPECT_EQ(Gb18030ToUtf8Lossy(content.date), testCase.date);
  }
  MainContent both;
  both.author = GbkText("茉莉");
  // A date in ASCII has the same bytes in GB18030, so it needs no conversion, unlike the author.
  both.date = "2005-05-07";
  // The ideographic space belongs to the pair: with the author gone the date stands without it,
  // and with both gone the byline is empty.
  EXPECT_EQ(Gb18030ToUtf8Lossy(BylineOf(both)), "作者：茉莉　日期：2005-05-07");
  both.author.clear();
  EXPECT_EQ(Gb18030ToUtf8Lossy(BylineOf(both)), "日期：2005-05-07");
  both.date.clear();
  EXPECT_EQ(BylineOf(both), "");
}

// Pages built to hurt a parser or a walk: each must come back, linear, without exhausting the
// stack or memory. Speed is measured by the benchmarks, not here.
TEST(MainContent, HostilePagesComeBackWhole) {
  const std::string article = Sentences("正文");
  std::string nested;
  // A million tags of 5 bytes make 5,000,000 bytes and as many levels. A walk with one call per
  // level would risk running out of stack.
  for (int i = 0; i < 1000000; ++i) nested += "<div>";
  nested += article;
  std::string unclosed;
  // Six tags a round leave 120,000 elements open, with table parts nested in inline ones.
  for (int i = 0; i < 20000; ++i) unclosed += "<b><i><span><table><tr><td>";
  unclosed += article;
  std::string manyParagraphs;
  // Many paragraphs do not add up to an article when each has a single character, so this page
  // expects found to be false.
  for (int i = 0; i < 100000; ++i) manyParagraphs += "<p>字";
  const std::string hugeAttribute =
      "<p title=\"" + std::string(std::size_t{50} << 20, 'a') + "\">" + article + "</p>";
  // The NUL is added as a string of length one, since a literal starting with it would append
  // nothing. The article stands on both sides but is expected once, so reading stops at the NUL.
  const std::string nul = "<p>" + article + std::string(1, '\0') + "<p>" + article + "</p>";
  struct Case {
    const char* name;
    // A reference avoids copying pages of up to 50 MB; the strings it refers to are locals that
    // outlive the table.
    const std::string& page;
    bool found;
  };
  const Case cases[] = {
      {"a million nested divs", nested, true},
      {"unclosed tags", unclosed, true},
      {"100,000 paragraphs of one character", manyParagraphs, false},
      {"a 50 MB attribute", hugeAttribute, true},
      {"a NUL ends the text", nul, true},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const MainContent content = ExtractMainContent(*Utf8ToGb18030(testCase.page));
    EXPECT_EQ(content.found, testCase.found);
    if (testCase.found) {
      // Exactly one line is expected, so neither the attribute's value nor a second copy of the
      // article may appear.
      EXPECT_EQ(Lines(content), std::vector<std::string>{article});
    }
  }
}

}  // namespace
}  // namespace karvolin
