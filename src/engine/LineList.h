// An ordered list of byte-string lines, the text of a file or of the file list.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace karvolin {

class LineList {
 public:
  // Empties the list and cuts Text into lines: a line ends at CR LF, a lone CR or a lone LF
  // (LF then CR is two ends); a NUL ends the whole text; a final break adds no empty line.
  void SetText(std::string_view text);
  // Loading from a file's bytes is setting its text: nothing is converted.
  void LoadFromBytes(std::string_view bytes) { SetText(bytes); }
  // Every line followed by CR LF; empty for an empty list.
  [[nodiscard]] std::string Text() const;

  [[nodiscard]] std::size_t Count() const { return lines_.size(); }
  [[nodiscard]] bool Empty() const { return lines_.empty(); }
  // REQUIRES: i < Count().
  [[nodiscard]] const std::string& operator[](std::size_t i) const { return lines_[i]; }
  // Entry i, or the empty string for an entry the list does not have.
  [[nodiscard]] std::string EntryOrEmpty(std::size_t i) const;

  void Add(std::string line) { lines_.push_back(std::move(line)); }
  void Clear() { lines_.clear(); }
  [[nodiscard]] const std::vector<std::string>& Lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

}  // namespace karvolin
