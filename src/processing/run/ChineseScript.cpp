#include "processing/run/ChineseScript.h"

#include <opencc/Config.hpp>
#include <opencc/Conversion.hpp>
#include <opencc/ConversionChain.hpp>
#include <opencc/Converter.hpp>
#include <opencc/Dict.hpp>
#include <opencc/DictEntry.hpp>
#include <opencc/Exception.hpp>
#include <opencc/Lexicon.hpp>
#include <opencc/MarisaDict.hpp>
#include <opencc/MaxMatchSegmentation.hpp>

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "processing/run/OrderedAhead.h"
#include "processing/text/Ascii.h"
#include "processing/text/Encoding.h"
#include "processing/text/Gb18030.h"

#ifndef KARVOLIN_OPENCC_SYSTEM_DATA
#define KARVOLIN_OPENCC_SYSTEM_DATA "/usr/share/opencc"
#endif

namespace karvolin {
namespace {

struct Named {
  ScriptConversion conversion;
  std::string_view name;
  std::string_view caption;  // UTF-8
};
constexpr std::array<Named, 8> Names = {{
    {ScriptConversion::None, "none", "不转换"},
    {ScriptConversion::Auto, "auto", "繁体自动转简体"},
    {ScriptConversion::T2s, "t2s", "繁体 → 简体（t2s）"},
    {ScriptConversion::Tw2sp, "tw2sp", "台湾繁体 → 简体，含词汇（tw2sp）"},
    {ScriptConversion::Hk2s, "hk2s", "香港繁体 → 简体（hk2s）"},
    {ScriptConversion::S2t, "s2t", "简体 → 繁体（s2t）"},
    {ScriptConversion::S2twp, "s2twp", "简体 → 台湾繁体，含词汇（s2twp）"},
    {ScriptConversion::S2hk, "s2hk", "简体 → 香港繁体（s2hk）"},
}};

const Named& Find(ScriptConversion conversion) {
  for (const Named& named : Names) {
    if (named.conversion == conversion) return named;
  }
  return Names[0];
}

// OpenCC's own exceptions derive from no standard one.
[[noreturn]] void ThrowDataError(const std::string& file, std::string_view reason) {
  std::string detail = file;
  detail += ": ";
  detail += reason;
  throw ScriptDataError(detail);
}

bool Readable(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

// ---- Loaded configurations --------------------------------------------------------------------

// A configuration with the ASCII bytes that some key of its dictionaries holds ("U盤"): every
// other ASCII byte splits the text into pieces that convert alone, as no phrase crosses it.
struct LoadedConversion {
  opencc::ConverterPtr converter;
  std::bitset<128> asciiInKeys;
};

void AddKeyBytes(const opencc::DictPtr& dict, std::bitset<128>& bytes) {
  if (!dict) return;
  const opencc::LexiconPtr lexicon = dict->GetLexicon();
  for (const std::unique_ptr<opencc::DictEntry>& entry : *lexicon) {
    for (const char c : entry->Key()) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x80) bytes.set(byte);
    }
  }
}

std::shared_ptr<const LoadedConversion> Load(const std::string& path) {
  if (!Readable(path)) ThrowDataError(path, std::strerror(errno));
  auto loaded = std::make_shared<LoadedConversion>();
  try {
    opencc::Config config;
    loaded->converter = config.NewFromFile(path);
    const auto segmentation = std::dynamic_pointer_cast<opencc::MaxMatchSegmentation>(
        loaded->converter->GetSegmentation());
    if (segmentation) AddKeyBytes(segmentation->GetDict(), loaded->asciiInKeys);
    for (const opencc::ConversionPtr& step :
         loaded->converter->GetConversionChain()->GetConversions()) {
      AddKeyBytes(step->GetDict(), loaded->asciiInKeys);
    }
  } catch (const opencc::Exception& error) {
    ThrowDataError(path, error.what());
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& error) {
    ThrowDataError(path, error.what());
  }
  return loaded;
}

// What Load makes of a file or folder, made once per process and shared by every thread; a load
// that failed is tried again the next time.
template <typename Data>
std::shared_ptr<const Data> LoadedOnce(const std::string& key,
                                       std::shared_ptr<const Data> (*load)(const std::string&)) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const Data>> loaded;
  const std::lock_guard<std::mutex> lock(mutex);
  auto found = loaded.find(key);
  if (found == loaded.end()) found = loaded.emplace(key, load(key)).first;
  return found->second;
}

std::shared_ptr<const LoadedConversion> Loaded(ScriptConversion conversion) {
  return LoadedOnce<LoadedConversion>(
      OpenCcDataFolder() + "/" + std::string(Find(conversion).name) + ".json", &Load);
}

// ---- Detection --------------------------------------------------------------------------------

// A GB18030 character as a number: two bytes in the low 16 bits, four in all 32.
std::uint32_t Code(std::string_view bytes) {
  std::uint32_t code = 0;
  for (const char c : bytes) code = (code << 8) | static_cast<unsigned char>(c);
  return code;
}

class CharacterSet {
 public:
  void Add(std::string_view bytes) {
    if (bytes.size() == 2) {
      two_.set(Code(bytes));
    } else {
      four_.insert(Code(bytes));
    }
  }
  [[nodiscard]] bool Contains(std::string_view bytes) const {
    return bytes.size() == 2 ? two_.test(Code(bytes)) : four_.contains(Code(bytes));
  }

 private:
  std::bitset<65536> two_;
  std::unordered_set<std::uint32_t> four_;
};

struct ScriptLexicon {
  CharacterSet traditionalOnly;
  CharacterSet simplifiedOnly;
};

struct CloseFile {
  void operator()(FILE* file) const { std::fclose(file); }
};

struct CharacterMap {
  std::map<std::string, std::vector<std::string>> values;  // UTF-8 key to its values
  std::unordered_set<std::string> allValues;
};

CharacterMap ReadCharacters(const std::string& path) {
  const std::unique_ptr<FILE, CloseFile> file(std::fopen(path.c_str(), "rb"));
  if (!file) ThrowDataError(path, std::strerror(errno));
  CharacterMap map;
  try {
    const opencc::MarisaDictPtr dict = opencc::MarisaDict::NewFromFile(file.get());
    for (const std::unique_ptr<opencc::DictEntry>& entry : *dict->GetLexicon()) {
      std::vector<std::string> values = entry->Values();
      map.allValues.insert(values.begin(), values.end());
      map.values.emplace(entry->Key(), std::move(values));
    }
  } catch (const opencc::Exception& error) {
    ThrowDataError(path, error.what());
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& error) {
    ThrowDataError(path, error.what());
  }
  return map;
}

// The characters one script's dictionary always changes, that the other script's dictionary
// neither changes nor gives: only that script writes them.
void AddOnly(const CharacterMap& from, const CharacterMap& other, CharacterSet& only) {
  for (const auto& [key, values] : from.values) {
    if (std::find(values.begin(), values.end(), key) != values.end()) continue;
    if (other.values.contains(key) || from.allValues.contains(key)) continue;
    if (const std::optional<std::string> bytes = Utf8ToGb18030(key)) {
      if (bytes->size() == 2 || bytes->size() == 4) only.Add(*bytes);
    }
  }
}

std::shared_ptr<const ScriptLexicon> LoadLexicon(const std::string& folder) {
  const CharacterMap traditional = ReadCharacters(folder + "/TSCharacters.ocd2");
  const CharacterMap simplified = ReadCharacters(folder + "/STCharacters.ocd2");
  auto lexicon = std::make_shared<ScriptLexicon>();
  AddOnly(traditional, simplified, lexicon->traditionalOnly);
  AddOnly(simplified, traditional, lexicon->simplifiedOnly);
  return lexicon;
}

std::shared_ptr<const ScriptLexicon> Lexicon() {
  return LoadedOnce<ScriptLexicon>(OpenCcDataFolder(), &LoadLexicon);
}

// Whether a GB18030 character is a Han character: two bytes outside the rows of marks (A1-A9)
// and the user-defined areas, or four bytes in the supplementary planes or CJK Extension A.
bool IsHan(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (bytes.size() == 2) {
    const auto trail = static_cast<unsigned char>(bytes[1]);
    if (lead >= 0xA1 && lead <= 0xA9) return false;
    const bool userArea = trail >= 0xA1 && ((lead >= 0xAA && lead <= 0xAF) || lead >= 0xF8);
    return !userArea;
  }
  return bytes.size() == 4 && (lead >= 0x95 || lead == 0x81 || lead == 0x82);
}

// ---- Conversion -------------------------------------------------------------------------------

// Appends a run of whole characters, converted; a run iconv cannot read (four-byte codes
// beyond Unicode) goes a character at a time, and those it cannot read stay as they are.
void AppendConverted(std::string_view run, const opencc::Converter& converter, std::string& out) {
  if (std::optional<std::string> utf8 = Gb18030ToUtf8(run)) {
    std::optional<std::string> back = Utf8ToGb18030(converter.Convert(*utf8));
    out.append(back ? std::string_view(*back) : run);
    return;
  }
  std::size_t start = 0;
  for (const Gb18030Char c : Gb18030Characters(run)) {
    if (Gb18030ToUtf8(c.bytes)) continue;
    if (c.offset > start) AppendConverted(run.substr(start, c.offset - start), converter, out);
    out.append(c.bytes);
    start = c.offset + c.bytes.size();
  }
  if (start < run.size()) AppendConverted(run.substr(start), converter, out);
}

// A stretch of this many ASCII bytes that no key holds (markup, mostly) is kept out of OpenCC,
// which would look each of them up; shorter ones (line breaks, spaces) go with the text around
// them, as OpenCC passes them through alike.
constexpr std::size_t LongAscii = 32;

// One piece converted: OpenCC gets its spans of whole characters that hold more than ASCII,
// cut at bytes that form no character, NULs and long stretches of ASCII that no key holds.
// Cutting next to a byte no key holds changes nothing: no phrase crosses it.
std::string ConvertPiece(std::string_view piece, const LoadedConversion& loaded) {
  std::string out;
  out.reserve(piece.size() + piece.size() / 8);
  std::size_t spanStart = 0;
  bool spanHoldsMore = false;  // than ASCII
  std::size_t asciiRun = 0;    // bytes no key holds, up to here
  const auto flush = [&](std::size_t end) {
    const std::string_view span = piece.substr(spanStart, end - spanStart);
    if (spanHoldsMore) {
      AppendConverted(span, *loaded.converter, out);
    } else {
      out.append(span);
    }
    spanStart = end;
    spanHoldsMore = false;
  };
  // A byte that stands alone: it ends the span before it and is kept as it is.
  const auto keep = [&](std::size_t i) {
    flush(i);
    out += piece[i];
    spanStart = i + 1;
    asciiRun = 0;
  };
  for (std::size_t i = 0; i < piece.size();) {
    const auto byte = static_cast<unsigned char>(piece[i]);
    if (byte < 0x80) {
      if (byte == 0) {
        keep(i);
      } else if (loaded.asciiInKeys.test(byte)) {
        asciiRun = 0;
      } else if (++asciiRun == LongAscii) {
        flush(i + 1 - LongAscii);  // the stretch starts a span of its own
      }
      ++i;
      continue;
    }
    const std::size_t length = Gb18030CharLength(piece.substr(i));
    if (length == 0) {
      keep(i);
      ++i;
      continue;
    }
    if (asciiRun >= LongAscii) flush(i);
    asciiRun = 0;
    spanHoldsMore = true;
    i += length;
  }
  flush(piece.size());
  return out;
}

// Pieces of about this size are converted side by side.
constexpr std::size_t PieceBytes = std::size_t{1} << 20;

std::vector<std::string_view> CutAtLineBreaks(std::string_view text, std::size_t pieceBytes) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.size();
    if (text.size() - start > pieceBytes) {
      const std::size_t lineEnd = text.find('\n', start + pieceBytes);
      if (lineEnd != std::string_view::npos) end = lineEnd + 1;
    }
    pieces.push_back(text.substr(start, end - start));
    start = end;
  }
  return pieces;
}

}  // namespace

std::string_view ScriptConversionName(ScriptConversion conversion) {
  return Find(conversion).name;
}

std::optional<ScriptConversion> ParseScriptConversion(std::string_view name) {
  for (const Named& named : Names) {
    if (EqualsNoCase(name, named.name)) return named.conversion;
  }
  return std::nullopt;
}

std::string ScriptConversionNames(std::string_view separator) {
  std::string names;
  for (const ScriptConversion conversion : ScriptConversions) {
    if (!names.empty()) names += separator;
    names += ScriptConversionName(conversion);
  }
  return names;
}

std::string ScriptConversionCaption(ScriptConversion conversion) {
  return GbkText(Find(conversion).caption);
}

std::string OpenCcDataFolder() {
  const char* folder = std::getenv("KARVOLIN_OPENCC_DATA");
  if (folder != nullptr && *folder != '\0') return folder;
  return KARVOLIN_OPENCC_SYSTEM_DATA;
}

ScriptCensus CountScripts(std::string_view text) {
  const std::shared_ptr<const ScriptLexicon> lexicon = Lexicon();
  ScriptCensus census;
  for (const Gb18030Char c : Gb18030Characters(text)) {
    if (!c.whole || c.bytes.size() == 1 || !IsHan(c.bytes)) continue;
    ++census.han;
    if (lexicon->traditionalOnly.Contains(c.bytes)) {
      ++census.traditionalOnly;
    } else if (lexicon->simplifiedOnly.Contains(c.bytes)) {
      ++census.simplifiedOnly;
    }
  }
  return census;
}

bool IsTraditional(const ScriptCensus& census) {
  // A Simplified text holds a Traditional-only character now and then (a name, a quotation); a
  // Traditional one holds them in every few lines, and Simplified-only ones hardly at all.
  return census.traditionalOnly >= 2 && 100 * census.traditionalOnly >= 3 * census.han &&
         census.traditionalOnly >= 4 * census.simplifiedOnly;
}

void LoadScriptConversion(ScriptConversion conversion) {
  if (conversion == ScriptConversion::None) return;
  if (conversion == ScriptConversion::Auto) {
    (void)Lexicon();
    conversion = AutoConversion;
  }
  (void)Loaded(conversion);
}

std::string ConvertScript(std::string_view text, ScriptConversion conversion, unsigned threads) {
  const std::shared_ptr<const LoadedConversion> loaded = Loaded(conversion);
  const std::vector<std::string_view> pieces = CutAtLineBreaks(text, PieceBytes);
  if (threads == 0) threads = std::max(1U, std::thread::hardware_concurrency());
  const std::size_t workers = std::min<std::size_t>(threads, pieces.size());
  if (workers <= 1) {
    std::string out;
    for (const std::string_view piece : pieces) out += ConvertPiece(piece, *loaded);
    return out;
  }
  // As the formatting's chunks: Threads - 1 helpers and the calling thread, which appends each
  // piece in its turn; only a few pieces wait at a time.
  std::mutex failureMutex;
  std::exception_ptr firstFailure;
  const auto count = static_cast<std::int32_t>(pieces.size());
  OrderedAhead<std::string> pool(
      static_cast<int>(workers - 1), count,
      {static_cast<std::int32_t>(2 * workers), static_cast<std::int64_t>(4 * PieceBytes)},
      [&](std::int32_t i, std::string& piece) {
        {
          const std::lock_guard<std::mutex> lock(failureMutex);
          if (firstFailure) std::rethrow_exception(firstFailure);
        }
        try {
          piece = ConvertPiece(pieces[static_cast<std::size_t>(i)], *loaded);
        } catch (...) {
          const std::lock_guard<std::mutex> lock(failureMutex);
          if (!firstFailure) firstFailure = std::current_exception();
          throw;
        }
      },
      [](const std::string& piece) { return static_cast<std::int64_t>(piece.size()); });
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (std::int32_t i = 0; i < count; ++i) {
    OrderedAhead<std::string>::Done done = pool.TakeProducing(i);
    if (done.failure) std::rethrow_exception(done.failure);
    out += done.result;
  }
  return out;
}

std::string ApplyScriptConversion(std::string& text, ScriptConversion choice, unsigned threads) {
  if (choice == ScriptConversion::None) return {};
  if (choice == ScriptConversion::Auto) {
    if (!IsTraditional(CountScripts(text))) return GbkText("未发现繁体中文，不转换");
    text = ConvertScript(text, AutoConversion, threads);
    std::string line = GbkText("繁体中文 → 简体（");
    line += ScriptConversionName(AutoConversion);
    line += GbkText("）");
    return line;
  }
  text = ConvertScript(text, choice, threads);
  return GbkText("繁简转换：") + ScriptConversionCaption(choice);
}

// ---- Quotes -----------------------------------------------------------------------------------

std::string_view QuoteStyleName(QuoteStyle style) {
  switch (style) {
    case QuoteStyle::Corner:
      return "corner";
    case QuoteStyle::Curly:
      return "curly";
    case QuoteStyle::Unchanged:
      break;
  }
  return "none";
}

std::optional<QuoteStyle> ParseQuoteStyle(std::string_view name) {
  for (const QuoteStyle style : {QuoteStyle::Unchanged, QuoteStyle::Corner, QuoteStyle::Curly}) {
    if (EqualsNoCase(name, QuoteStyleName(style))) return style;
  }
  return std::nullopt;
}

namespace {

// The eight marks, GBK: “ ” ‘ ’ and 「 」 『 』, each two bytes A1 xx.
enum class Mark : std::uint8_t { Open, Close };
struct QuoteMark {
  char trail;
  Mark mark;
  bool single;  // ‘ ’ 『 』
  bool corner;
};
constexpr std::array<QuoteMark, 8> QuoteMarks = {{
    {'\xB0', Mark::Open, false, false},   // “
    {'\xB1', Mark::Close, false, false},  // ”
    {'\xAE', Mark::Open, true, false},    // ‘
    {'\xAF', Mark::Close, true, false},   // ’
    {'\xB8', Mark::Open, false, true},    // 「
    {'\xB9', Mark::Close, false, true},   // 」
    {'\xBA', Mark::Open, true, true},     // 『
    {'\xBB', Mark::Close, true, true},    // 』
}};

char TrailOf(Mark mark, bool single, bool corner) {
  for (const QuoteMark& quote : QuoteMarks) {
    if (quote.mark == mark && quote.single == single && quote.corner == corner) return quote.trail;
  }
  return '\0';
}

bool IsAsciiAlphanumeric(char c) {
  return IsAsciiLetter(c) || (c >= '0' && c <= '9');
}

}  // namespace

std::size_t ConvertQuotes(std::string& text, QuoteStyle style) {
  if (style == QuoteStyle::Unchanged) return 0;
  const bool corner = style == QuoteStyle::Corner;
  std::size_t changed = 0;
  std::size_t depth = 0;  // quotes open on this line
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      if (byte == '\n') depth = 0;
      ++i;
      continue;
    }
    const std::size_t length =
        std::max<std::size_t>(1, Gb18030CharLength(std::string_view(text).substr(i)));
    if (length != 2 || text[i] != '\xA1') {
      i += length;
      continue;
    }
    const auto quote = std::find_if(QuoteMarks.begin(), QuoteMarks.end(),
                                    [&](const QuoteMark& q) { return q.trail == text[i + 1]; });
    if (quote == QuoteMarks.end()) {
      i += 2;
      continue;
    }
    bool single = quote->single;
    if (quote->mark == Mark::Open) {
      single = depth % 2 == 1;
      ++depth;
    } else {
      // An apostrophe ("don’t", "90’s") closes nothing.
      const bool apostrophe = quote->trail == '\xAF' && i > 0 && i + 2 < text.size() &&
                              IsAsciiAlphanumeric(text[i - 1]) && IsAsciiLetter(text[i + 2]);
      if (apostrophe) {
        i += 2;
        continue;
      }
      // A closing mark closes the innermost quote; one with none open keeps its own kind.
      if (depth > 0) single = --depth % 2 == 1;
    }
    const char trail = TrailOf(quote->mark, single, corner);
    if (trail != text[i + 1]) {
      text[i + 1] = trail;
      ++changed;
    }
    i += 2;
  }
  return changed;
}

}  // namespace karvolin
