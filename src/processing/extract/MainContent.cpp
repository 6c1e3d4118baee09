#include "processing/extract/MainContent.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "processing/text/Ascii.h"
#include "processing/text/Encoding.h"
#include "processing/text/Utf8.h"

namespace karvolin {
namespace {

using namespace std::string_view_literals;

// ---- Characters -------------------------------------------------------------------------------

bool IsCjk(char32_t c) {
  return (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF);
}

// Wide characters: a line break between two of them is no space (as browsers render Chinese).
bool IsWide(char32_t c) {
  return c >= 0x2E80 && c != 0xFEFF;
}

bool IsAsciiAlnum(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The marks of written sentences: ，。！？；：、“”
bool IsSentenceMark(char32_t c) {
  return c == 0xFF0C || c == 0x3002 || c == 0xFF01 || c == 0xFF1F || c == 0xFF1B || c == 0xFF1A ||
         c == 0x3001 || c == 0x201C || c == 0x201D;
}

bool IsSpace(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == 0xA0 || c == 0x3000;
}

// Reads the code point at Pos of valid UTF-8 (libxml2 gives nothing else) and moves past it.
char32_t Next(std::string_view text, std::size_t& pos) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  if (byte < 0x80) {
    ++pos;
    return byte;
  }
  const Utf8Sequence sequence = DecodeUtf8(text.substr(pos));
  pos += sequence.length;
  return sequence.valid ? sequence.codePoint : U'\uFFFD';
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Characters as readers count them: each CJK character, and each run of ASCII letters and digits.
struct Counts {
  std::size_t characters = 0;
  std::size_t marks = 0;
};

Counts CountText(std::string_view text) {
  Counts counts;
  bool inWord = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = Next(text, pos);
    if (IsAsciiAlnum(c)) {
      if (!inWord) ++counts.characters;
      inWord = true;
      continue;
    }
    inWord = false;
    if (IsCjk(c)) ++counts.characters;
    if (IsSentenceMark(c)) ++counts.marks;
    // Western punctuation marks sentences too (references, English), where a space follows it.
    if ((c == ',' || c == '.' || c == ';' || c == '?' || c == '!') &&
        (pos == text.size() || text[pos] == ' ')) {
      ++counts.marks;
    }
  }
  return counts;
}

// Whether a line ends a sentence: "。", "！", "？" (a short last line of an article, a post).
bool EndsSentence(std::string_view text) {
  for (const std::string_view end : {"。"sv, "！"sv, "？"sv, "…"sv, "”"sv}) {
    if (text.ends_with(end)) return true;
  }
  return false;
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool ContainsAny(std::string_view text, std::initializer_list<std::string_view> parts) {
  return std::any_of(parts.begin(), parts.end(),
                     [text](std::string_view part) { return Contains(text, part); });
}

// ---- Elements ---------------------------------------------------------------------------------

std::string_view NameOf(const xmlChar* name) {
  return name != nullptr ? std::string_view(reinterpret_cast<const char*>(name))
                         : std::string_view();
}

bool NameIn(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// What a reader never sees, or sees as a control rather than as text.
bool IsUnseen(std::string_view name) {
  return NameIn(name, {"script",   "style",    "noscript", "template", "head",   "title",  "meta",
                       "link",     "iframe",   "frame",    "object",   "embed",  "applet", "svg",
                       "math",     "canvas",   "select",   "textarea", "button", "input",  "option",
                       "optgroup", "datalist", "map",      "area",     "audio",  "video",  "source",
                       "track",    "img",      "noembed",  "noframes", "param"});
}

// Elements that end a paragraph where they start and where they end.
bool IsBlock(std::string_view name) {
  return NameIn(
      name,
      {"p",        "div",        "br",      "li",      "h1",     "h2",      "h3",     "h4",
       "h5",       "h6",         "tr",      "td",      "th",     "table",   "tbody",  "thead",
       "tfoot",    "caption",    "ul",      "ol",      "dl",     "dd",      "dt",     "blockquote",
       "pre",      "address",    "article", "aside",   "center", "details", "dialog", "dir",
       "fieldset", "figcaption", "figure",  "footer",  "form",   "header",  "hr",     "main",
       "menu",     "nav",        "section", "summary", "body",   "html"});
}

// An element's attributes as libxml2's SAX hands them over: name, value, name, value, ..., null;
// a value is null for an attribute without one.
using Attributes = const xmlChar**;

// The attribute Name of an element, or nothing.
std::optional<std::string_view> Attribute(Attributes attributes, std::string_view name) {
  if (attributes == nullptr) return std::nullopt;
  for (Attributes at = attributes; at[0] != nullptr; at += 2) {
    if (std::string_view(reinterpret_cast<const char*>(at[0])) != name) continue;
    return at[1] != nullptr ? std::string_view(reinterpret_cast<const char*>(at[1]))
                            : std::string_view();
  }
  return std::nullopt;
}

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = karvolin::AsciiLower(c);
  return lower;
}

bool HasToken(std::string_view text, std::initializer_list<std::string_view> tokens) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && !IsAsciiAlnum(static_cast<unsigned char>(text[pos]))) ++pos;
    std::size_t end = pos;
    while (end < text.size() && IsAsciiAlnum(static_cast<unsigned char>(text[end]))) ++end;
    if (end > pos && NameIn(text.substr(pos, end - pos), tokens)) return true;
    pos = end;
  }
  return false;
}

// What an element's class and id say of it: content, boilerplate, or nothing.
enum class Hint { None, Content, Boilerplate };

Hint HintOf(Attributes attributes, std::string_view name) {
  if (NameIn(name, {"nav", "aside", "footer"})) return Hint::Boilerplate;
  if (name == "body" || name == "html") return Hint::None;
  std::string words;
  if (const auto cls = Attribute(attributes, "class")) words = AsciiLower(*cls);
  if (const auto id = Attribute(attributes, "id")) {
    words += ' ';
    words += AsciiLower(*id);
  }
  if (words.empty()) return Hint::None;
  const bool content =
      ContainsAny(words, {"content", "article", "post", "text", "main", "detail", "entry", "story",
                          "zhengwen", "message", "artibody", "body", "cont"}) ||
      HasToken(words, {"con", "txt", "art", "zw", "nr", "msg"});
  const bool boilerplate =
      ContainsAny(words, {"comment",    "footer",     "sidebar",    "share",  "related", "relate",
                          "recommend",  "breadcrumb", "copyright",  "advert", "banner",  "navbar",
                          "navigation", "toolbar",    "pagination", "login",  "social",  "sponsor",
                          "friendlink", "hotnews",    "hot_news"}) ||
      HasToken(words, {"nav", "ad", "ads", "adv", "foot", "side", "hot", "tag", "tags", "menu",
                       "bottom", "crumb", "pl", "gg", "links", "header", "search", "share"});
  if (boilerplate && !content) return Hint::Boilerplate;
  return content ? Hint::Content : Hint::None;
}

// The class names that style sheets hide an element by: the common frameworks' utility classes,
// and sections collapsed until a reader opens them.
bool HasHidingClass(std::string_view classes) {
  std::size_t pos = 0;
  while (pos < classes.size()) {
    while (pos < classes.size() && (classes[pos] == ' ' || classes[pos] == '\t')) ++pos;
    std::size_t end = pos;
    while (end < classes.size() && classes[end] != ' ' && classes[end] != '\t') ++end;
    const std::string name = AsciiLower(classes.substr(pos, end - pos));
    if (NameIn(name, {"hidden", "hide", "invisible", "collapsed", "d-none", "sr-only",
                      "visually-hidden"}) ||
        name.ends_with("-collapsed")) {
      return true;
    }
    pos = end;
  }
  return false;
}

// An element classed as a title ("post-title", "entry-title").
bool HasTitleClass(Attributes attributes) {
  const auto classes = Attribute(attributes, "class");
  return classes && HasToken(AsciiLower(*classes), {"title"});
}

bool IsHidden(Attributes attributes) {
  if (attributes == nullptr) return false;
  if (Attribute(attributes, "hidden")) return true;
  if (const auto classes = Attribute(attributes, "class"); classes && HasHidingClass(*classes)) {
    return true;
  }
  const auto style = Attribute(attributes, "style");
  if (!style) return false;
  std::string compact;
  for (const char c : AsciiLower(*style)) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') compact += c;
  }
  return Contains(compact, "display:none") || Contains(compact, "visibility:hidden");
}

// ---- The walk ---------------------------------------------------------------------------------

// What the walk needs to know of a tag name. libxml2 keeps each name once in the parser's
// dictionary, so the answer is looked up once per name, not once per element.
enum class TagKind : unsigned char { Inline, Block, Unseen, LineBreak };

class TagKinds {
 public:
  TagKind Of(const xmlChar* tag) {
    const auto found = kinds_.find(tag);
    if (found != kinds_.end()) return found->second;
    const std::string_view name = NameOf(tag);
    TagKind kind = TagKind::Inline;
    if (name == "br") {
      kind = TagKind::LineBreak;
    } else if (IsUnseen(name)) {
      kind = TagKind::Unseen;
    } else if (IsBlock(name)) {
      kind = TagKind::Block;
    }
    kinds_.emplace(tag, kind);
    return kind;
  }

 private:
  std::unordered_map<const xmlChar*, TagKind> kinds_;
};

struct Element {
  int parent = -1;
  double sum = 0;
};

struct Block {
  int element = 0;
  std::string text;  // UTF-8, spaces collapsed; '\n' where a <br> or a <pre> broke a line
  std::size_t characters = 0;
  std::size_t linkCharacters = 0;
  std::size_t linkMarks = 0;
  std::size_t marks = 0;
  bool boilerplate = false;
  bool title = false;  // in a heading (h1 to h3) or an element classed as a title
  double value = 0;
};

// Cuts the visible text of a page into blocks, each held by its innermost block element, as
// libxml2's HTML parser reports elements and text (SAX): no tree is built, and no nesting depth
// costs more than a frame on a vector.
class BlockCutter {
 public:
  // Parses Utf8 (at most INT_MAX bytes). False when libxml2 could not start.
  bool Parse(const std::string& utf8);
  std::vector<Element> elements;
  std::vector<Block> blocks;
  // From the page's <meta> tags.
  std::string metaAuthor;
  std::string metaDate;

 private:
  struct Frame {
    int element;
    bool block;
    bool link;
    bool pre;
    bool boilerplate;
    bool title;
  };
  static BlockCutter& Of(void* context) {
    return *static_cast<BlockCutter*>(static_cast<htmlParserCtxtPtr>(context)->_private);
  }
  void Start(const xmlChar* tag, Attributes attributes);
  void End();
  void ReadMeta(Attributes attributes);
  void AddText(std::string_view text);
  void Flush();
  void BreakLine();

  TagKinds tagKinds_;
  // Inside an element that is not seen (a script, the head, a hidden block): its depth.
  int unseenDepth_ = 0;
  std::vector<Frame> frames_;
  std::vector<int> blockElements_{-1};
  int links_ = 0;
  int pres_ = 0;
  int boilerplates_ = 0;
  int titles_ = 0;
  std::string buffer_;
  std::size_t bufferLinkCharacters_ = 0;
  std::size_t bufferLinkMarks_ = 0;
  bool pendingSpace_ = false;
  bool pendingLineBreak_ = false;
  char32_t last_ = 0;
};

bool BlockCutter::Parse(const std::string& utf8) {
  htmlSAXHandler handler{};
  // libxml2 hands the callbacks its context; the cutter rides on the context's _private.
  handler.startElement = [](void* context, const xmlChar* tag, const xmlChar** attributes) {
    Of(context).Start(tag, attributes);
  };
  handler.endElement = [](void* context, const xmlChar* /*tag*/) { Of(context).End(); };
  const auto text = [](void* context, const xmlChar* characters, int length) {
    BlockCutter& cutter = Of(context);
    if (cutter.unseenDepth_ > 0 || length <= 0) return;
    cutter.AddText(std::string_view(reinterpret_cast<const char*>(characters),
                                    static_cast<std::size_t>(length)));
  };
  handler.characters = text;
  handler.ignorableWhitespace = text;
  const htmlParserCtxtPtr context = htmlNewParserCtxt();
  if (context == nullptr) return false;
  xmlSAXHandlerPtr own = context->sax;
  context->sax = &handler;
  context->_private = this;
  // Read as UTF-8 whatever the page's <meta> says: naming the encoding keeps libxml2 from
  // switching on a declaration. HUGE lifts its limits on the length of a text or an attribute;
  // NONET keeps it from fetching anything a page names.
  htmlCtxtReadMemory(context, utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8",
                     HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                         HTML_PARSE_NONET | XML_PARSE_HUGE);
  context->sax = own;
  htmlFreeParserCtxt(context);
  Flush();
  return true;
}

void BlockCutter::Start(const xmlChar* tag, Attributes attributes) {
  const TagKind kind = tagKinds_.Of(tag);
  const std::string_view name = NameOf(tag);
  if (name == "meta") ReadMeta(attributes);
  if (unseenDepth_ > 0 || kind == TagKind::Unseen || IsHidden(attributes)) {
    ++unseenDepth_;
    return;
  }
  if (kind == TagKind::LineBreak) BreakLine();
  const bool block = kind == TagKind::Block;
  if (block) Flush();
  const int parent = frames_.empty() ? -1 : frames_.back().element;
  const int index = static_cast<int>(elements.size());
  elements.push_back({parent, 0});
  const bool link = name == "a" && Attribute(attributes, "href").has_value();
  const bool boilerplate = HintOf(attributes, name) == Hint::Boilerplate;
  const bool title = NameIn(name, {"h1", "h2", "h3"}) || HasTitleClass(attributes);
  frames_.push_back({index, block, link, name == "pre", boilerplate, title});
  if (title) ++titles_;
  if (block) blockElements_.push_back(index);
  if (link) ++links_;
  if (name == "pre") ++pres_;
  if (boilerplate) ++boilerplates_;
}

void BlockCutter::End() {
  if (unseenDepth_ > 0) {
    --unseenDepth_;
    return;
  }
  if (frames_.empty()) return;
  const Frame frame = frames_.back();
  if (frame.block) Flush();
  frames_.pop_back();
  if (frame.block) blockElements_.pop_back();
  if (frame.link) --links_;
  if (frame.pre) --pres_;
  if (frame.boilerplate) --boilerplates_;
  if (frame.title) --titles_;
}

void BlockCutter::AddText(std::string_view text) {
  std::string piece;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = Next(text, pos);
    if (pres_ > 0 && c == '\n') {
      BreakLine();
      continue;
    }
    if (IsSpace(c) && pres_ == 0) {
      pendingSpace_ = true;
      if (c == '\n' || c == '\r') pendingLineBreak_ = true;
      continue;
    }
    // Control characters other than tabs and line breaks show as nothing; so does a CR in a
    // <pre>, whose lines end at the LF.
    if ((c < 0x20 && c != '\t') || c == 0x7F || c == 0xFEFF || c == 0x200B) continue;
    if (pendingSpace_ && !buffer_.empty() && buffer_.back() != '\n') {
      // A line break of the source between two Chinese characters is no space.
      if (!(pendingLineBreak_ && IsWide(last_) && IsWide(c))) buffer_ += ' ';
    }
    pendingSpace_ = false;
    pendingLineBreak_ = false;
    const std::size_t start = buffer_.size();
    AppendUtf8(buffer_, c == '\t' ? U' ' : c);
    if (links_ > 0) piece.append(buffer_, start, std::string::npos);
    last_ = c;
  }
  if (!piece.empty()) {
    const Counts counts = CountText(piece);
    bufferLinkCharacters_ += counts.characters;
    bufferLinkMarks_ += counts.marks;
  }
}

void BlockCutter::BreakLine() {
  while (!buffer_.empty() && buffer_.back() == ' ') buffer_.pop_back();
  if (!buffer_.empty() && buffer_.back() != '\n') buffer_ += '\n';
  pendingSpace_ = false;
  pendingLineBreak_ = false;
}

void BlockCutter::Flush() {
  while (!buffer_.empty() && (buffer_.back() == ' ' || buffer_.back() == '\n')) buffer_.pop_back();
  if (!buffer_.empty()) {
    Block block;
    block.element = blockElements_.back();
    const Counts counts = CountText(buffer_);
    block.characters = counts.characters;
    block.marks = counts.marks;
    block.linkCharacters = std::min(bufferLinkCharacters_, counts.characters);
    block.linkMarks = std::min(bufferLinkMarks_, counts.marks);
    block.boilerplate = boilerplates_ > 0;
    block.title = titles_ > 0;
    block.text = std::move(buffer_);
    blocks.push_back(std::move(block));
  }
  buffer_.clear();
  bufferLinkCharacters_ = 0;
  bufferLinkMarks_ = 0;
  pendingSpace_ = false;
  pendingLineBreak_ = false;
  last_ = 0;
}

// ---- Scoring ----------------------------------------------------------------------------------

// Lines that belong to the site, not to the article: short, or without sentences (an article
// may speak of "版权所有者").
bool IsSiteLine(const Block& block) {
  if (block.characters >= 80 && block.marks >= 3) return false;
  const std::string_view text = block.text;
  return ContainsAny(text,
                     {"版权所有", "Copyright", "copyright", "©", "ICP备", "ICP证", "公网安备",
                      "联系我们", "免责声明", "关于我们", "网站地图", "广告服务",
                      "All Rights Reserved", "All rights reserved", "不得转载", "禁止转载"}) ||
         (Contains(text, "转载") &&
          ContainsAny(text, {"著作权", "版权", "书面许可", "书面授权", "未经授权"}));
}

// Headings after which a page lists other pages, takes comments or states its rights.
bool IsSectionAfterContent(const Block& block) {
  if (block.characters > 12) return false;
  return ContainsAny(
      block.text,
      {"相关阅读", "相关新闻", "相关文章", "相关链接", "相关报道", "推荐阅读", "延伸阅读",
       "热门推荐", "猜你喜欢", "热点推荐", "网友评论", "发表评论", "我要评论", "评论列表",
       "精彩推荐", "更多精彩", "热门文章", "最新文章", "版权声明", "侵权公告", "免责声明"});
}

// A list of links: mostly link text. Sentences may carry many links (an encyclopedia's do), so
// the more marks a block has outside its links, the more of it must be links; a line whose
// only sentence is the link's (a title, then its author, date and counts) is one of a list.
bool IsLinkList(const Block& block) {
  const std::size_t marks = std::min<std::size_t>(block.marks - block.linkMarks, 4);
  return 10 * block.linkCharacters >= (5 + marks) * block.characters;
}

double ValueOf(const Block& block) {
  const auto all = static_cast<double>(block.characters);
  const auto links = static_cast<double>(block.linkCharacters);
  if (block.characters == 0) return 0;
  if (block.boilerplate) return -0.5 * all - 1;
  if (IsSiteLine(block)) return -all - 5;
  if (IsSectionAfterContent(block)) return -20;
  if (IsLinkList(block)) return -0.5 * all - 1;
  // Short lines without a sentence mark are labels, dates and counters; long ones may be
  // text that is not punctuated.
  if (block.marks == 0) return block.characters >= 40 ? 0.3 * all : -0.5;
  return all - links;
}

// Where the content starts: the first block of real sentences (a title or a date line is not one).
bool IsContentBlock(const Block& block) {
  return ((block.marks >= 2 && block.characters >= 15) ||
          (block.marks >= 1 && block.characters >= 50)) &&
         !IsLinkList(block) && !block.boilerplate && !IsSiteLine(block);
}

// ---- Author and date --------------------------------------------------------------------------

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads up to Max digits at Pos; nothing when there is none.
std::optional<int> Digits(std::string_view text, std::size_t& pos, std::size_t max) {
  std::size_t end = pos;
  int value = 0;
  while (end < text.size() && end - pos < max && IsDigit(text[end])) {
    value = value * 10 + (text[end] - '0');
    ++end;
  }
  if (end == pos || (end < text.size() && IsDigit(text[end]))) return std::nullopt;
  pos = end;
  return value;
}

bool Skip(std::string_view text, std::size_t& pos, std::initializer_list<std::string_view> marks) {
  for (const std::string_view mark : marks) {
    if (text.substr(pos, mark.size()) == mark) {
      pos += mark.size();
      return true;
    }
  }
  return false;
}

std::string TwoDigits(int value) {
  std::string out;
  out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
  return out;
}

// The first date in Text ("2005-5-7 21:23", "2005年05月07日", "2005/5/7"), written
// "2005-05-07 21:23"; empty when there is none.
std::string FindDate(std::string_view text) {
  for (std::size_t start = 0; start + 8 <= text.size(); ++start) {
    if (!IsDigit(text[start]) || (start > 0 && IsDigit(text[start - 1]))) continue;
    std::size_t pos = start;
    const std::optional<int> year = Digits(text, pos, 4);
    if (!year || pos - start != 4 || *year < 1990 || *year > 2099) continue;
    if (!Skip(text, pos, {"-", "/", ".", "年"})) continue;
    const std::optional<int> month = Digits(text, pos, 2);
    if (!month || *month < 1 || *month > 12) continue;
    if (!Skip(text, pos, {"-", "/", ".", "月"})) continue;
    const std::optional<int> day = Digits(text, pos, 2);
    if (!day || *day < 1 || *day > 31) continue;
    std::string date = std::to_string(*year) + "-" + TwoDigits(*month) + "-" + TwoDigits(*day);
    Skip(text, pos, {"日"});
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == 'T')) ++pos;
    Skip(text, pos, {"\xC2\xA0"});
    const std::size_t timeStart = pos;
    const std::optional<int> hour = Digits(text, pos, 2);
    if (hour && *hour < 24 && Skip(text, pos, {":", "："})) {
      const std::optional<int> minute = Digits(text, pos, 2);
      if (minute && *minute < 60) {
        date += " " + TwoDigits(*hour) + ":" + TwoDigits(*minute);
        if (Skip(text, pos, {":", "："})) {
          const std::optional<int> second = Digits(text, pos, 2);
          if (second && *second < 60) date += ":" + TwoDigits(*second);
        }
      }
    }
    (void)timeStart;
    return date;
  }
  return {};
}

// A name as bylines give it at Pos: two to six Chinese characters, or a user name of ASCII
// letters, digits, '_', '-' and '.', ended by a space, a mark or the end. Empty when the text
// there is no such name (a sentence goes on past six characters).
std::string NameAt(std::string_view text, std::size_t pos) {
  std::size_t chinese = 0;
  std::size_t ascii = 0;
  std::size_t end = pos;
  while (end < text.size()) {
    std::size_t next = end;
    const char32_t c = Next(text, next);
    if (IsCjk(c) && ascii == 0) {
      ++chinese;
    } else if ((IsAsciiAlnum(c) || c == '_' || c == '-' || c == '.') && chinese == 0) {
      ++ascii;
    } else {
      break;
    }
    // The words that follow a name in a byline.
    const std::string_view rest = text.substr(next);
    if (chinese >= 2 &&
        (rest.starts_with("发表") || rest.starts_with("时间") || rest.starts_with("日期") ||
         rest.starts_with("来源") || rest.starts_with("回复") || rest.starts_with("于") ||
         rest.starts_with("报道") || rest.starts_with("摄"))) {
      end = next;
      break;
    }
    end = next;
  }
  if (chinese > 6 || ascii > 24 || (chinese < 2 && ascii < 2)) return {};
  if (ascii > 0 && IsDigit(text[pos])) return {};
  return std::string(text.substr(pos, end - pos));
}

bool IsNameSeparator(std::string_view text, std::size_t& pos) {
  return Skip(text, pos, {"：", ":", " ", "\xC2\xA0", "　", "】", "]", "[", "【", "/", "／"});
}

// The author a byline names: "作者：茉莉", "记者 王建宏", "河南商报记者马俊峰/文", "文/黄宇",
// "ggjjzhzz 发表于 2005-9-15", "本贴由大卫于2005年8月12日"; empty when there is none.
std::string FindAuthor(std::string_view text) {
  // A label, then (for most) a separator, then the name.
  static constexpr std::array<std::pair<std::string_view, bool>, 8> Labels = {{
      {"作者", true},
      {"记者", false},
      {"撰文", true},
      {"发帖人", true},
      {"发贴人", true},
      {"发表人", true},
      {"文／", false},
      {"文/", false},
  }};
  for (const auto& [label, needsSeparator] : Labels) {
    for (std::size_t at = text.find(label); at != std::string_view::npos;
         at = text.find(label, at + label.size())) {
      std::size_t pos = at + label.size();
      bool separated = false;
      while (pos < text.size() && IsNameSeparator(text, pos)) separated = true;
      if (needsSeparator && !separated) continue;
      if (std::string name = NameAt(text, pos); !name.empty()) return name;
    }
  }
  // A name before "发表于", or between "由" and "于".
  if (const std::size_t at = text.find("发表于"); at != std::string_view::npos && at > 0) {
    std::size_t end = at;
    while (end > 0 && text[end - 1] == ' ') --end;
    std::size_t start = end;
    while (start > 0 && text[start - 1] != ' ' && text[start - 1] != '/' &&
           static_cast<unsigned char>(text[start - 1]) < 0x80) {
      --start;
    }
    if (std::string name = NameAt(text, start); !name.empty() && start + name.size() == end) {
      return name;
    }
  }
  if (const std::size_t at = text.find("由"); at != std::string_view::npos) {
    const std::size_t end = text.find("于", at);
    if (end != std::string_view::npos) {
      const std::size_t start = at + std::string_view("由").size();
      if (std::string name = NameAt(text, start); !name.empty() && start + name.size() == end) {
        return name;
      }
    }
  }
  return {};
}

// The byline in <meta> tags, for a page whose text shows none.
void BlockCutter::ReadMeta(Attributes attributes) {
  auto key = Attribute(attributes, "name");
  if (!key) key = Attribute(attributes, "property");
  const auto value = Attribute(attributes, "content");
  if (!key || !value) return;
  const std::string lower = AsciiLower(*key);
  // A site's name with its products is no author: a name is short and one.
  if (metaAuthor.empty() && (lower == "author" || lower == "article:author") && !value->empty() &&
      NameAt(*value, 0).size() == value->size()) {
    metaAuthor = std::string(*value);
  }
  if (metaDate.empty() &&
      (lower == "publishdate" || lower == "pubdate" || lower == "article:published_time" ||
       lower == "publish_time" || lower == "date" || lower == "dc.date")) {
    metaDate = FindDate(*value);
  }
}

// A blog's page of several posts, each under a title of its own and with its date, is read
// for its first post, the one the page opens with. A thread's replies have no titles of their
// own (or the thread's, after "Re:"), and an article's sections no dates: both stay whole.
std::vector<std::size_t> FirstOfAListing(const std::vector<Element>& elements,
                                         const std::vector<Block>& blocks, int best,
                                         std::vector<std::size_t> chosen) {
  // Where each element's subtree ends: its indexes are consecutive from its own.
  std::vector<std::size_t> ends(elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i) ends[i] = i;
  for (std::size_t i = elements.size(); i-- > 0;) {
    if (elements[i].parent >= 0) {
      auto& parentEnd = ends[static_cast<std::size_t>(elements[i].parent)];
      parentEnd = std::max(parentEnd, ends[i]);
    }
  }
  const auto childrenOf = [&](std::size_t parent) {
    std::vector<std::size_t> children;
    for (std::size_t child = parent + 1; child <= ends[parent]; child = ends[child] + 1) {
      children.push_back(child);
    }
    return children;
  };
  // Down through wrappers of one child.
  auto node = static_cast<std::size_t>(best);
  std::vector<std::size_t> children = childrenOf(node);
  while (children.size() == 1) {
    node = children.front();
    children = childrenOf(node);
  }
  if (children.size() < 2) return chosen;

  struct Post {
    std::string title;
    bool dated = false;
    std::size_t content = 0;
  };
  std::vector<Post> posts(children.size());
  for (const std::size_t i : chosen) {
    const auto element = static_cast<std::size_t>(blocks[i].element);
    const auto after = std::upper_bound(children.begin(), children.end(), element);
    if (after == children.begin()) continue;
    const auto child = static_cast<std::size_t>(after - children.begin() - 1);
    if (element > ends[children[child]]) continue;
    Post& post = posts[child];
    const Block& block = blocks[i];
    if (block.title && post.title.empty() && FindDate(block.text).empty()) {
      post.title = block.text;
    }
    if (!post.dated && !FindDate(block.text).empty()) post.dated = true;
    if (IsContentBlock(block)) post.content += block.characters;
  }
  const auto isReply = [](std::string_view title) {
    return title.starts_with("Re") || title.starts_with("RE") || title.starts_with("回复") ||
           title.starts_with("答复");
  };
  std::vector<std::size_t> listed;
  for (std::size_t k = 0; k < posts.size(); ++k) {
    if (!posts[k].title.empty() && !isReply(posts[k].title) && posts[k].dated &&
        posts[k].content >= 30) {
      listed.push_back(k);
    }
  }
  if (listed.size() < 2 || posts[listed[0]].title == posts[listed[1]].title) return chosen;
  const std::size_t first = children[listed[0]];
  const std::size_t last = ends[first];
  std::vector<std::size_t> kept;
  for (const std::size_t i : chosen) {
    const auto element = static_cast<std::size_t>(blocks[i].element);
    if (element >= first && element <= last) kept.push_back(i);
  }
  return kept;
}

std::string ToGb18030(const std::string& utf8) {
  return Utf8ToGb18030(utf8).value_or(std::string());
}

}  // namespace

MainContent ExtractMainContent(std::string_view page) {
  MainContent result;
  // The text ends at a NUL, as everywhere in the program.
  page = page.substr(0, page.find('\0'));
  const std::string utf8 = Gb18030ToUtf8Lossy(page);
  if (utf8.empty() || utf8.size() > static_cast<std::size_t>(INT_MAX)) return result;
  BlockCutter cutter;
  if (!cutter.Parse(utf8)) return result;
  std::vector<Element>& elements = cutter.elements;
  std::vector<Block>& blocks = cutter.blocks;

  std::size_t pageLinks = 0;
  for (Block& block : blocks) {
    block.value = ValueOf(block);
    result.pageCharacters += block.characters;
    pageLinks += block.linkCharacters;
    if (block.element >= 0) elements[static_cast<std::size_t>(block.element)].sum += block.value;
  }
  // Children come after their parents, so one pass from the end adds each subtree up.
  for (std::size_t i = elements.size(); i-- > 0;) {
    if (elements[i].parent >= 0) {
      elements[static_cast<std::size_t>(elements[i].parent)].sum += elements[i].sum;
    }
  }
  int best = -1;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (best < 0 || elements[i].sum >= elements[static_cast<std::size_t>(best)].sum) {
      best = static_cast<int>(i);
    }
  }
  if (best < 0 || elements[static_cast<std::size_t>(best)].sum <= 0) return result;

  // The blocks under the best element: its own and its descendants'. Element indexes follow the
  // document, and a subtree's are consecutive: they end where an index's parent chain leaves it.
  std::vector<bool> inside(elements.size(), false);
  inside[static_cast<std::size_t>(best)] = true;
  for (std::size_t i = static_cast<std::size_t>(best) + 1; i < elements.size(); ++i) {
    const int parent = elements[i].parent;
    if (parent < best || !inside[static_cast<std::size_t>(parent)]) break;
    inside[i] = true;
  }
  std::vector<std::size_t> chosen;
  std::size_t firstChosen = blocks.size();
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const int element = blocks[i].element;
    if (element < 0 || !inside[static_cast<std::size_t>(element)]) continue;
    if (firstChosen == blocks.size()) firstChosen = i;
    chosen.push_back(i);
  }
  chosen = FirstOfAListing(elements, blocks, best, std::move(chosen));
  // Within it: no link lists, site lines or boilerplate, nothing from a "相关阅读" or comments
  // heading on when less content follows it than came before, and no short lines before the
  // first sentence or after the last.
  std::vector<std::size_t> contentAfter(chosen.size() + 1, 0);
  for (std::size_t k = chosen.size(); k-- > 0;) {
    const Block& block = blocks[chosen[k]];
    contentAfter[k] = contentAfter[k + 1] + (IsContentBlock(block) ? block.characters : 0);
  }
  std::vector<std::size_t> kept;
  std::size_t contentBefore = 0;
  for (std::size_t k = 0; k < chosen.size(); ++k) {
    const Block& block = blocks[chosen[k]];
    if (IsSectionAfterContent(block)) {
      if (contentBefore > 0 && contentAfter[k] < contentBefore) break;
      continue;
    }
    if (block.boilerplate || IsSiteLine(block) || IsLinkList(block)) continue;
    if (IsContentBlock(block)) contentBefore += block.characters;
    if (contentBefore > 0) kept.push_back(chosen[k]);
  }
  while (!kept.empty() && !IsContentBlock(blocks[kept.back()]) &&
         blocks[kept.back()].characters < 40 && !EndsSentence(blocks[kept.back()].text)) {
    kept.pop_back();
  }

  std::size_t keptMarks = 0;
  std::string text;
  for (const std::size_t i : kept) {
    const Block& block = blocks[i];
    result.keptCharacters += block.characters;
    keptMarks += block.marks;
    std::size_t start = 0;
    while (start <= block.text.size()) {
      std::size_t end = block.text.find('\n', start);
      if (end == std::string::npos) end = block.text.size();
      std::string_view line = std::string_view(block.text).substr(start, end - start);
      while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
      while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
      if (!line.empty()) {
        text.append(line);
        text += "\r\n";
      }
      start = end + 1;
    }
  }
  // A page of links with a sentence or two is an index, not an article.
  if (result.keptCharacters < 30 || keptMarks < 3 ||
      (result.keptCharacters < 100 && pageLinks > 10 * result.keptCharacters)) {
    return result;
  }
  result.found = true;
  result.text = ToGb18030(text);

  // The byline: in the lines around the start of the content, or around its end (a blog's
  // footer, a reporter's name), else in <meta>. A line that names both is the byline.
  std::string author;
  std::string date;
  const std::size_t first = kept.empty() ? firstChosen : kept.front();
  const std::size_t last = kept.empty() ? firstChosen : kept.back();
  // Nearest to the start first, before it before after it; then the end.
  std::vector<std::size_t> near;
  for (std::size_t d = 0; d <= 20; ++d) {
    if (d <= first) near.push_back(first - d);
    if (d > 0 && first + d < blocks.size()) near.push_back(first + d);
  }
  for (std::size_t i = std::max(first + 21, last > 5 ? last - 5 : 0);
       i < std::min(blocks.size(), last + 6); ++i) {
    near.push_back(i);
  }
  for (const std::size_t i : near) {
    std::string name = FindAuthor(blocks[i].text);
    std::string when = FindDate(blocks[i].text);
    if (!name.empty() && !when.empty()) {
      author = std::move(name);
      date = std::move(when);
      break;
    }
    if (author.empty()) author = std::move(name);
    if (date.empty()) date = std::move(when);
  }
  if (author.empty()) author = cutter.metaAuthor;
  if (date.empty()) date = cutter.metaDate;
  result.author = ToGb18030(author);
  result.date = ToGb18030(date);
  return result;
}

std::string BylineOf(const MainContent& content) {
  std::string line;
  if (!content.author.empty()) line = GbkText("作者：") + content.author;
  if (!content.date.empty()) {
    if (!line.empty()) line += GbkText("　");
    line += GbkText("日期：") + content.date;
  }
  return line;
}

}  // namespace karvolin
