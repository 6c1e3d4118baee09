#include "processing/text/MetaPrescan.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "processing/text/Ascii.h"

namespace karvolin {
namespace {

// The prescan reads this much of a page, as browsers do.
constexpr std::size_t PrescanLength = 1024;

// --- The prescan of a page for a <meta> charset, after the HTML standard's algorithm. ---

struct Attribute {
  std::string name;
  std::string value;
};

class Prescan {
 public:
  explicit Prescan(std::string_view head) : text_(head) {}

  // The raw label of the first <meta> that declares one; empty when none does.
  std::string Label() {
    while (pos_ < text_.size()) {
      if (text_.compare(pos_, 4, "<!--") == 0) {
        // "<!-->" closes itself: the "-->" may share the comment's dashes.
        const std::size_t end = text_.find("-->", pos_ + 2);
        if (end == std::string_view::npos) return {};
        pos_ = end + 3;
      } else if (StartsWithNoCase(text_, pos_, "<meta") && pos_ + 5 < text_.size() &&
                 (IsHtmlSpace(text_[pos_ + 5]) || text_[pos_ + 5] == '/')) {
        pos_ += 6;
        std::string label;
        if (MetaLabel(&label)) return label;
      } else if (text_[pos_] == '<' && pos_ + 1 < text_.size() &&
                 (IsAsciiLetter(text_[pos_ + 1]) ||
                  (text_[pos_ + 1] == '/' && pos_ + 2 < text_.size() &&
                   IsAsciiLetter(text_[pos_ + 2])))) {
        SkipTag();
      } else if (text_[pos_] == '<' && pos_ + 1 < text_.size() &&
                 (text_[pos_ + 1] == '!' || text_[pos_ + 1] == '/' || text_[pos_ + 1] == '?')) {
        const std::size_t end = text_.find('>', pos_ + 2);
        if (end == std::string_view::npos) return {};
        pos_ = end + 1;
      } else {
        ++pos_;
      }
    }
    return {};
  }

 private:
  // Reads the attributes of a <meta> tag; true with *label when it declares a charset.
  bool MetaLabel(std::string* label) {
    std::vector<std::string> seen;
    bool gotPragma = false;
    enum class Pragma { Unset, Needed, NotNeeded } needPragma = Pragma::Unset;
    std::string charset;
    bool haveCharset = false;
    Attribute attribute;
    while (NextAttribute(&attribute)) {
      if (std::find(seen.begin(), seen.end(), attribute.name) != seen.end()) continue;
      seen.push_back(attribute.name);
      if (attribute.name == "http-equiv") {
        if (EqualsNoCase(attribute.value, "content-type")) gotPragma = true;
      } else if (attribute.name == "content") {
        std::string fromContent;
        if (!haveCharset && CharsetFromContent(attribute.value, &fromContent)) {
          charset = std::move(fromContent);
          haveCharset = true;
          needPragma = Pragma::Needed;
        }
      } else if (attribute.name == "charset") {
        charset = attribute.value;
        haveCharset = true;
        needPragma = Pragma::NotNeeded;
      }
    }
    if (needPragma == Pragma::Unset || (needPragma == Pragma::Needed && !gotPragma)) return false;
    if (!haveCharset) return false;
    *label = std::move(charset);
    return true;
  }

  void SkipTag() {
    while (pos_ < text_.size() && !IsHtmlSpace(text_[pos_]) && text_[pos_] != '>') ++pos_;
    Attribute ignored;
    while (NextAttribute(&ignored)) {
    }
  }

  // The HTML standard's "get an attribute"; false at the end of the tag (pos_ after its ">").
  bool NextAttribute(Attribute* attribute) {
    attribute->name.clear();
    attribute->value.clear();
    while (pos_ < text_.size() && (IsHtmlSpace(text_[pos_]) || text_[pos_] == '/')) ++pos_;
    if (pos_ >= text_.size()) return false;
    if (text_[pos_] == '>') {
      ++pos_;
      return false;
    }
    // The name. An attribute cut off by the end of the prescanned bytes does not count.
    while (true) {
      if (pos_ >= text_.size()) return false;
      const char c = text_[pos_];
      if (c == '=' && !attribute->name.empty()) {
        ++pos_;
        break;
      }
      if (IsHtmlSpace(c)) {
        SkipSpaces();
        if (pos_ >= text_.size()) return false;
        if (text_[pos_] != '=') return true;
        ++pos_;
        break;
      }
      if (c == '/' || c == '>') return true;
      attribute->name += AsciiLower(c);
      ++pos_;
    }
    // The value.
    SkipSpaces();
    if (pos_ >= text_.size()) return false;
    const char first = text_[pos_];
    if (first == '"' || first == '\'') {
      ++pos_;
      while (pos_ < text_.size() && text_[pos_] != first)
        attribute->value += AsciiLower(text_[pos_++]);
      if (pos_ >= text_.size()) return false;
      ++pos_;
      return true;
    }
    if (first == '>') return true;
    while (pos_ < text_.size() && !IsHtmlSpace(text_[pos_]) && text_[pos_] != '>') {
      attribute->value += AsciiLower(text_[pos_++]);
    }
    return pos_ < text_.size();
  }

  void SkipSpaces() {
    while (pos_ < text_.size() && IsHtmlSpace(text_[pos_])) ++pos_;
  }

  // The charset inside a content attribute: "text/html; charset=gbk".
  static bool CharsetFromContent(std::string_view content, std::string* charset) {
    std::size_t at = 0;
    while (true) {
      std::size_t found = std::string_view::npos;
      for (std::size_t i = at; i + 7 <= content.size(); ++i) {
        if (StartsWithNoCase(content, i, "charset")) {
          found = i;
          break;
        }
      }
      if (found == std::string_view::npos) return false;
      at = found + 7;
      while (at < content.size() && IsHtmlSpace(content[at])) ++at;
      if (at < content.size() && content[at] == '=') break;
    }
    ++at;
    while (at < content.size() && IsHtmlSpace(content[at])) ++at;
    if (at >= content.size()) return false;
    const char first = content[at];
    if (first == '"' || first == '\'') {
      const std::size_t close = content.find(first, at + 1);
      if (close == std::string_view::npos) return false;
      *charset = std::string(content.substr(at + 1, close - at - 1));
      return true;
    }
    std::size_t end = at;
    while (end < content.size() && !IsHtmlSpace(content[end]) && content[end] != ';') ++end;
    *charset = std::string(content.substr(at, end - at));
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// The labels of the Chinese and Unicode encodings in the Encoding Standard's table.
std::string CharsetOfLabel(std::string_view label) {
  while (!label.empty() && IsHtmlSpace(label.front())) label.remove_prefix(1);
  while (!label.empty() && IsHtmlSpace(label.back())) label.remove_suffix(1);
  struct Entry {
    std::string_view label;
    std::string_view charset;
  };
  static constexpr Entry Table[] = {
      {"chinese", "GBK"},
      {"csgb2312", "GBK"},
      {"csiso58gb231280", "GBK"},
      {"gb2312", "GBK"},
      {"gb_2312", "GBK"},
      {"gb_2312-80", "GBK"},
      {"gbk", "GBK"},
      {"iso-ir-58", "GBK"},
      {"x-gbk", "GBK"},
      {"gb18030", "GB18030"},
      {"unicode-1-1-utf-8", "UTF-8"},
      {"unicode11utf8", "UTF-8"},
      {"unicode20utf8", "UTF-8"},
      {"utf-8", "UTF-8"},
      {"utf8", "UTF-8"},
      {"x-unicode20utf8", "UTF-8"},
      {"big5", "BIG5"},
      {"big5-hkscs", "BIG5-HKSCS"},
      {"cn-big5", "BIG5"},
      {"csbig5", "BIG5"},
      {"x-x-big5", "BIG5"},
      // A page that the prescan could read as single bytes is not UTF-16: browsers take such
      // a declaration as UTF-8.
      {"csunicode", "UTF-8"},
      {"iso-10646-ucs-2", "UTF-8"},
      {"ucs-2", "UTF-8"},
      {"unicode", "UTF-8"},
      {"unicodefeff", "UTF-8"},
      {"utf-16", "UTF-8"},
      {"utf-16le", "UTF-8"},
      {"unicodefffe", "UTF-8"},
      {"utf-16be", "UTF-8"},
  };
  for (const Entry& entry : Table) {
    if (EqualsNoCase(label, entry.label)) return std::string(entry.charset);
  }
  return {};
}

}  // namespace

std::string DeclaredCharset(std::string_view bytes) {
  Prescan prescan(bytes.substr(0, PrescanLength));
  return CharsetOfLabel(prescan.Label());
}

}  // namespace karvolin
