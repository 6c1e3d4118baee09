// Rounding and the few number formats the system writes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace karvolin {

// Nearest integer, ties to the even one (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
[[nodiscard]] std::int64_t RoundHalfEven(double value);

// A byte count n as kilobytes with one decimal: round(n * 10 / 1024) / 10.
[[nodiscard]] double KilobytesOneDecimal(std::int64_t bytes);

// A byte count n as whole kilobytes: round(n / 1024), ties to even.
[[nodiscard]] std::int64_t KilobytesRounded(std::int64_t bytes);

using FormatArg = std::variant<std::int64_t, double>;

// Writes Pattern with "%d" (signed decimal), "%.1f" (fixed, one decimal, point separator)
// and "%%" replaced; arguments are taken in order. Any other byte is copied, so GBK text
// passes through. A directive without a matching argument is written as it stands.
[[nodiscard]] std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args);

}  // namespace karvolin
