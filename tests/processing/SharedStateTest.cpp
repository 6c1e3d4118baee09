// The file list a front end keeps: each file once, whether it comes by the same path again or
// under another spelling the front end recognises.
#include <gtest/gtest.h>

#include <string>

#include "processing/run/SharedState.h"

namespace karvolin {
namespace {

struct OnceCase {
  const char* name;
  const char* path;
  const char* key;
  bool added;
};

TEST(SharedState, EachFileListedOnce) {
  SharedState state;
  ASSERT_TRUE(state.AddFileOnce("/web/a.htm", 1024, "1:10"));
  const OnceCase cases[] = {
      {"same path, same key", "/web/a.htm", "1:10", false},
      {"same path, no key", "/web/a.htm", "", false},
      {"other spelling, same key", "/web/../web/a.htm", "1:10", false},
      {"other file", "/web/b.htm", "1:11", true},
      {"other file without a key", "/web/c.htm", "", true},
      {"a second file without a key", "/web/d.htm", "", true},
  };
  for (const OnceCase& c : cases) {
    EXPECT_EQ(state.AddFileOnce(c.path, 256, c.key), c.added) << c.name;
  }
  EXPECT_EQ(state.FileCount(), 4);
  EXPECT_EQ(state.FileList().Text(), "/web/a.htm\r\n/web/b.htm\r\n/web/c.htm\r\n/web/d.htm\r\n");
  // Only the files listed are counted: 8 + 3 * 2 records.
  EXPECT_EQ(state.TotalRecords(), 14);
}

TEST(SharedState, PathsAddedPlainlyCountAsListed) {
  SharedState state;
  // The Open command lists its file plainly; the same file dropped afterwards stays out.
  state.AddFile("/web/a.htm", 0);
  EXPECT_FALSE(state.AddFileOnce("/web/a.htm", 100, "1:10"));
  EXPECT_EQ(state.FileCount(), 1);
  // AddFile itself still lists whatever it is given.
  state.AddFile("/web/a.htm", 0);
  EXPECT_EQ(state.FileCount(), 2);
}

TEST(SharedState, ClearingForgetsTheListedFiles) {
  SharedState state;
  ASSERT_TRUE(state.AddFileOnce("/web/a.htm", 128, "1:10"));
  state.ClearFiles();
  EXPECT_TRUE(state.AddFileOnce("/web/a.htm", 128, "1:10"));
  EXPECT_EQ(state.FileCount(), 1);
  EXPECT_EQ(state.TotalRecords(), 1);
}

}  // namespace
}  // namespace karvolin
