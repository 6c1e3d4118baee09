#include "processing/text/Iconv.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "processing/text/Transcode.h"
#include "processing/text/Utf8.h"

namespace karvolin {
namespace {

// How many bytes one replacement stands for when iconv stops at an invalid sequence.
// REQUIRES: left > 0.
std::size_t InvalidLength(std::string_view left, std::string_view charset) {
  if (IsUtf8Name(charset)) return DecodeUtf8(left).length;
  std::size_t unit = 1;
  if (charset.substr(0, 6) == "UTF-16" || charset.substr(0, 5) == "UCS-2") unit = 2;
  if (charset.substr(0, 6) == "UTF-32" || charset.substr(0, 5) == "UCS-4") unit = 4;
  return std::min(unit, left.size());
}

}  // namespace

Iconv::Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
  if (IsOpen()) return;
  openError_ = errno;
  if (openError_ == ENOMEM) throw std::bad_alloc();
}

Iconv::~Iconv() {
  if (IsOpen()) iconv_close(cd_);
}

bool Iconv::IsOpen() const {
  // iconv_open reports failure as (iconv_t)-1.
  return cd_ != reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)
}

std::size_t Iconv::Step(const char** in, std::size_t* inLeft, char** out, std::size_t* outLeft) {
  return iconv(cd_, const_cast<char**>(in), inLeft, out, outLeft);
}

std::size_t Iconv::Flush(char** out, std::size_t* outLeft) {
  return iconv(cd_, nullptr, nullptr, out, outLeft);
}

std::optional<std::string> Iconv::Convert(std::string_view in) {
  if (!IsOpen()) return std::nullopt;
  iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  std::string out;
  out.resize(in.size() * 2 + 16);
  const char* inPtr = in.data();
  std::size_t inLeft = in.size();
  std::size_t done = 0;
  while (true) {
    char* outPtr = out.data() + done;
    std::size_t outLeft = out.size() - done;
    const std::size_t result = Step(&inPtr, &inLeft, &outPtr, &outLeft);
    done = out.size() - outLeft;
    if (result != IconvFailed) {
      char* flushPtr = out.data() + done;
      std::size_t flushLeft = out.size() - done;
      if (Flush(&flushPtr, &flushLeft) == IconvFailed) return std::nullopt;
      out.resize(out.size() - flushLeft);
      return out;
    }
    if (errno != E2BIG) return std::nullopt;
    out.resize(out.size() * 2);
  }
}

ReplacedText ConvertWithReplacement(std::string_view in, const char* from, const char* to,
                                    std::string_view replacement) {
  ReplacedText result;
  // The program's own pair, on every UTF-8 file read and every UTF-8 result written, goes by
  // table when the text is valid; iconv settles the rest.
  const bool toGb18030 = std::strcmp(to, "GB18030") == 0;
  if ((toGb18030 && IsUtf8Name(from)) || (IsUtf8Name(to) && std::strcmp(from, "GB18030") == 0)) {
    if (std::optional<std::string> converted =
            toGb18030 ? TableUtf8ToGb18030(in) : TableGb18030ToUtf8(in)) {
      result.text = std::move(*converted);
      return result;
    }
  }
  Iconv cd(to, from);
  if (!cd.IsOpen()) {
    // Only names iconv accepted reach here; a system without the converter loses nothing.
    result.text = std::string(in);
    return result;
  }
  std::string& out = result.text;
  // Most texts shrink or keep their size; growth is by half when they do not.
  out.resize(in.size() + in.size() / 8 + 64);
  const char* inPtr = in.data();
  std::size_t inLeft = in.size();
  std::size_t done = 0;
  const auto grow = [&out, &done](std::size_t atLeast) {
    out.resize(std::max(out.size() + out.size() / 2, done + atLeast));
  };
  bool flushing = false;
  while (true) {
    char* outPtr = out.data() + done;
    std::size_t outLeft = out.size() - done;
    const std::size_t status =
        flushing ? cd.Flush(&outPtr, &outLeft) : cd.Step(&inPtr, &inLeft, &outPtr, &outLeft);
    done = out.size() - outLeft;
    if (status != IconvFailed) {
      if (flushing) break;
      flushing = true;
      continue;
    }
    if (errno == E2BIG) {
      grow(64);
      continue;
    }
    // A stateless converter cannot fail to flush; nothing is left to replace if it does.
    if (flushing || inLeft == 0) break;
    // EILSEQ, or EINVAL for an incomplete sequence at the end. glibc also says EINVAL for an
    // end that could never complete ("\xED\xA0", a surrogate): each bad start is one U+FFFD.
    if (out.size() - done < replacement.size()) grow(replacement.size());
    std::memcpy(out.data() + done, replacement.data(), replacement.size());
    done += replacement.size();
    ++result.replaced;
    const std::size_t skip = InvalidLength(std::string_view(inPtr, inLeft), from);
    inPtr += skip;
    inLeft -= skip;
  }
  out.resize(done);
  return result;
}

}  // namespace karvolin
