// The names results are saved under: from the input's name, the page title or the first line,
// made safe and short enough for the file system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace karvolin {

inline constexpr std::string_view TextExtension = ".txt";
inline constexpr std::string_view FallbackPrefix = "OUT-";
// The file system's limit for one name, in bytes of its own encoding (UTF-8).
inline constexpr std::size_t NameLimitBytes = 255;
// Room kept in every output name for the suffixes a save may add (" (12)", ".old.123"), and in a
// title or first-line name for ".txt" as well.
inline constexpr std::size_t NameReserveBytes = 20;

// How a saved result is named.
enum class NamingRule {
  InputName,  // the input path with the extension changed to .txt
  Title,      // the web page's title
  FirstLine,  // the first line of the result
};

// What an output name is made from. Each rule reads its own part; nothing else is consulted.
struct NameSource {
  // The input-name rule: the input's path (the edit-mode name "无标题", or for the Save command
  // the last item of the last run).
  std::string_view inputPath;
  // The title rule: the page title.
  std::string_view pageTitle;
  // The first-line rule: the result's first line in a batch, the editor's for the Save command.
  std::string_view firstLine;
  // The folder, with its trailing '/', that a title or first-line name goes in; may be empty.
  std::string_view folder;
  // Numbers the fallback name "OUT-<itemIndex + 1>.txt".
  std::int32_t itemIndex = 0;
  // A batch keeps the fallback name in Folder, beside its input; the Save command proposes it
  // bare.
  bool fallbackInFolder = false;
};

// The output name under Rule. Cannot fail: every source gives a name, at worst the fallback. A
// title or first-line name never starts with "-" or "." (nor with spaces); a first-line name with
// nothing left falls back to the input-name rule where there is an input, a title name to
// "OUT-<N>.txt".
[[nodiscard]] std::string OutputName(NamingRule rule, const NameSource& source);

// Line 0 of Text as a line list would hold it: up to the first CR or LF, and never past a NUL.
[[nodiscard]] std::string_view FirstLineOf(std::string_view text);

// The line of a result its first-line name is made from: the first of its first 50 lines that
// holds a letter or a Chinese character, is more than markup left as text ("html", a document
// type, its DTD's address) and leaves a name once cleaned; empty when none does. Never past a
// NUL.
[[nodiscard]] std::string_view NameLineOf(std::string_view text);

}  // namespace karvolin
