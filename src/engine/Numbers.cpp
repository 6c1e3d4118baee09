/*
 * Rounds byte counts to kilobytes and fills small number patterns. Both kilobyte functions share
 * one ties-to-even rounding, and the formatter scans its pattern once from the left, using up one
 * argument for each number directive it writes.
 */
#include "engine/Numbers.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace karvolin {

std::int64_t RoundHalfEven(double value) {
  // nearbyint follows the current rounding mode, which is to-nearest-even unless changed;
  // computing it directly keeps the result independent of that global state.
  const double floor = std::floor(value);
  // floor goes towards minus infinity, so diff is never negative: -2.5 gives floor -3 and diff
  // 0.5.
  const double diff = value - floor;
  double result = floor;
  if (diff > 0.5) {
    result = floor + 1.0;
  } else if (diff == 0.5) {
    // fmod(-3, 2) is -1, so comparing with zero also detects odd negatives, and -2.5 becomes -2.
    result = std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
  }
  // The value must be finite and fit std::int64_t, or the cast is undefined.
  return static_cast<std::int64_t>(result);
}

std::int64_t KilobytesRounded(std::int64_t bytes) {
  return RoundHalfEven(static_cast<double>(bytes) / 1024.0);
}

double KilobytesOneDecimal(std::int64_t bytes) {
  // 1280 bytes give 12.5 tenths, which round to 12 and return 1.2.
  return static_cast<double>(RoundHalfEven(static_cast<double>(bytes) * 10.0 / 1024.0)) / 10.0;
}

std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args) {
  std::string out;
  out.reserve(pattern.size() + 16 * args.size());
  auto next = args.begin();
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    // Tested first, so "%%d" writes "%d" and takes no argument.
    if (c == '%' && pattern.substr(i, 2) == "%%") {
      out += '%';
      i += 2;
    } else if (c == '%' && pattern.substr(i, 2) == "%d" && next != args.end()) {
      const auto& arg = *next++;
      // A double is cut towards zero here, not rounded: 2.9 prints 2.
      const std::int64_t v = std::holds_alternative<std::int64_t>(arg)
                                 ? std::get<std::int64_t>(arg)
                                 : static_cast<std::int64_t>(std::get<double>(arg));
      out += std::to_string(v);
      i += 2;
    } else if (c == '%' && pattern.substr(i, 4) == "%.1f" && next != args.end()) {
      const auto& arg = *next++;
      const double v = std::holds_alternative<double>(arg)
                           ? std::get<double>(arg)
                           : static_cast<double>(std::get<std::int64_t>(arg));
      // The largest double has 309 integer digits, so sign, point and decimal still fit.
      char buf[400];
      // to_chars ignores the locale: Qt sets LC_NUMERIC from the environment, and the
      // separator must stay a point.
      const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
      if (res.ec == std::errc()) out.append(buf, static_cast<std::size_t>(res.ptr - buf));
      i += 4;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

}  // namespace karvolin
