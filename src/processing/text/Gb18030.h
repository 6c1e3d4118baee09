// The character walk over the program's GB18030 text. Every walk that must not split a
// character steps with this: a trail byte can be 5C "\" or 7C "|", and a four-byte character
// ends in a digit.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

namespace karvolin {

// The length in bytes of the GB18030 character that starts Bytes: 1, 2 or 4, or 0 when the
// first byte starts no valid character (a lone lead byte, 0x80, 0xFF, a bad trail).
// REQUIRES: Bytes is not empty.
[[nodiscard]] std::size_t Gb18030CharLength(std::string_view bytes);

// One step of the walk: a whole character, or a byte that starts none.
struct Gb18030Char {
  std::string_view bytes;  // 1, 2 or 4 bytes; 1 when not whole
  std::size_t offset = 0;  // where Bytes start in the text walked
  bool whole = true;       // false for a byte that starts no character
};

// The characters of a GB18030 text in order, for a range-for loop that may stop early:
//   for (const Gb18030Char c : Gb18030Characters(text)) ...
// A byte that starts no character comes alone, not whole, and the walk goes on at the next
// byte. The text must outlive the walk.
class Gb18030Characters {
 public:
  explicit Gb18030Characters(std::string_view text) : text_(text) {}

  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Gb18030Char;
    using difference_type = std::ptrdiff_t;
    using pointer = const Gb18030Char*;
    using reference = const Gb18030Char&;

    Iterator() = default;
    Iterator(std::string_view text, std::size_t offset) : text_(text) { Read(offset); }

    reference operator*() const { return current_; }
    pointer operator->() const { return &current_; }
    Iterator& operator++() {
      Read(current_.offset + current_.bytes.size());
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    // Iterators of one walk are equal where they stand at the same byte.
    friend bool operator==(const Iterator& a, const Iterator& b) {
      return a.current_.offset == b.current_.offset;
    }

   private:
    void Read(std::size_t offset) {
      current_.offset = offset;
      if (offset >= text_.size()) {
        current_.offset = text_.size();
        current_.bytes = {};
        return;
      }
      // ASCII, most of any text, without the call.
      const std::size_t length = static_cast<unsigned char>(text_[offset]) < 0x80
                                     ? 1
                                     : Gb18030CharLength(text_.substr(offset));
      current_.whole = length != 0;
      current_.bytes = text_.substr(offset, length == 0 ? 1 : length);
    }

    std::string_view text_;
    Gb18030Char current_;
  };

  [[nodiscard]] Iterator begin() const { return {text_, 0}; }
  [[nodiscard]] Iterator end() const { return {text_, text_.size()}; }

 private:
  std::string_view text_;
};

}  // namespace karvolin
