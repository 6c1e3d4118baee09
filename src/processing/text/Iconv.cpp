#include "processing/text/Iconv.h"

#include <cerrno>
#include <new>

namespace karvolin {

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

}  // namespace karvolin
