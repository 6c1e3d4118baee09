#include <gtest/gtest.h>

#include <string>

#include "processing/run/LoadText.h"
#include "processing/text/Encoding.h"
#include "support/MemoryFileSystem.h"

namespace karvolin {
namespace {

// A Big5 page whose charset only its <meta> tells.
const std::string MetaPage = "<meta charset=\"big5\"><p>\xA4\xA4\xA4\xE5</p>";  // 中文 in Big5

TEST(LoadText, FilesAndBytesAreReadAlike) {
  struct Case {
    const char* name;
    std::string bytes;
    CharsetSource source;
  };
  const Case cases[] = {
      // "htm" in the name or "html" in the bytes makes a page, whose <meta> counts.
      {"a.htm", MetaPage, CharsetSource::Meta},
      {"a.txt", MetaPage + "<html>", CharsetSource::Meta},
      // A text's <meta> is text like any other.
      {"a.txt", MetaPage, CharsetSource::Default},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem files;
    files.files[c.name] = c.bytes;
    const DecodedText fromFile = LoadText(files, c.name, InputCharsetChoice{});
    const DecodedText fromBytes = LoadBytes(c.bytes, c.name, InputCharsetChoice{});
    EXPECT_EQ(fromFile.charset.source, c.source);
    EXPECT_EQ(fromFile.text, fromBytes.text);
    EXPECT_EQ(fromFile.charset, fromBytes.charset);
    if (c.source == CharsetSource::Meta) {
      EXPECT_NE(fromFile.text.find(GbkText("中文")), std::string::npos);
    }
  }
}

TEST(LoadText, StatusTextNamesTheCharsetAndTheReplacements) {
  Charset charset;
  charset.name = "BIG5";
  charset.source = CharsetSource::Uchardet;
  EXPECT_EQ(CharsetStatusText(charset, 0), "编码：Big5（uchardet）");
  EXPECT_EQ(CharsetStatusText(charset, 3), "编码：Big5（uchardet），3 处 U+FFFD");
}

TEST(LoadText, AMissingFileIsAFileError) {
  MemoryFileSystem files;
  EXPECT_THROW((void)LoadText(files, "gone.htm", InputCharsetChoice{}), FileError);
}

}  // namespace
}  // namespace karvolin
