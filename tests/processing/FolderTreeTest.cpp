// The inputs of a folder tree: which names count, natural order, and a tree with what a walk
// must not take or follow (hidden entries, backups, links out of the tree, a loop, a FIFO).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "processing/storage/FolderTree.h"
#include "support/TempFolder.h"

namespace karvolin {
namespace {

struct NameCase {
  const char* name;
  bool taken;
};

TEST(FolderTree, NamesTaken) {
  const NameCase cases[] = {
      {"a.htm", true},      {"a.HTML", true},     {"thread.php", true},   {"x.cgi", true},
      {"x.asp", true},      {"viewthread", true}, {"View_1.x", true},     {"novel.txt", true},
      {"a.txt.old", false}, {"a.old.3", false},   {".hidden.htm", false}, {"a.pdf", false},
      {"a.htm.bak", false}, {"old", false},       {"a.old.", false},      {"bold.txt", true},
  };
  for (const NameCase& c : cases) EXPECT_EQ(IsFolderInput(c.name), c.taken) << c.name;
}

TEST(FolderTree, NaturalOrder) {
  // Each list in the order it must sort to; of names equal but for leading zeros, the one with
  // fewer comes first.
  const std::vector<std::vector<std::string>> orders = {
      {"p1", "p2", "p9", "p10", "p100"},      {"第2章.txt", "第10章.txt", "第11章.txt"},
      {"a", "a1", "a1b", "a01b", "a2", "b"},  {"x7", "x007", "x08"},
      {"1.txt", "1a.txt", "2.txt", "10.txt"}, {"chapter 9 end", "chapter 10", "chapter 10 end"},
  };
  for (const std::vector<std::string>& order : orders) {
    for (std::size_t i = 0; i < order.size(); ++i) {
      EXPECT_FALSE(NaturalLess(order[i], order[i])) << order[i];
      for (std::size_t j = i + 1; j < order.size(); ++j) {
        EXPECT_TRUE(NaturalLess(order[i], order[j])) << order[i] << " < " << order[j];
        EXPECT_FALSE(NaturalLess(order[j], order[i])) << order[j] << " < " << order[i];
      }
    }
  }
}

void Write(const std::string& path) {
  std::ofstream(path, std::ios::binary) << "x";
}

TEST(FolderTree, TreeWithTraps) {
  const testing::TempFolder temp;
  const std::string root = temp.Path() + "/in";
  for (const char* folder : {"", "/a", "/a/b", "/.hidden", "/out", "/p10"}) {
    std::filesystem::create_directories(root + folder);
  }
  for (const char* file : {"/p2.htm", "/p10/page.htm", "/p9.htm", "/a/b/x.txt", "/a/第10章.txt",
                           "/a/第2章.txt", "/.h.htm", "/.hidden/in.htm", "/p2.htm.old",
                           "/p2.htm.old.2", "/notes.pdf", "/out/result.txt"}) {
    Write(root + file);
  }
  Write(root + "/n\xFF.txt");  // not UTF-8: a name is bytes
  Write(temp.Path() + "/outside.txt");
  ASSERT_EQ(::symlink("..", (root + "/a/loop").c_str()), 0);
  ASSERT_EQ(::symlink((temp.Path() + "/outside.txt").c_str(), (root + "/away.txt").c_str()), 0);
  ASSERT_EQ(::symlink("a/第2章.txt", (root + "/near.txt").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere.txt", (root + "/dangling.txt").c_str()), 0);
  ASSERT_EQ(::mkfifo((root + "/pipe.txt").c_str(), 0600), 0);

  const FolderListing listing = ListFolderTree(root + "/", root + "/out");
  const std::vector<std::string> want = {
      root + "/a/b/x.txt", root + "/a/第2章.txt", root + "/a/第10章.txt", root + "/near.txt",
      root + "/n\xFF.txt", root + "/p2.htm",      root + "/p9.htm",       root + "/p10/page.htm",
  };
  EXPECT_EQ(listing.files, want);
  EXPECT_TRUE(listing.unreadable.empty());

  // Without a folder to skip, the output folder's results are inputs like any other.
  const FolderListing all = ListFolderTree(root);
  EXPECT_EQ(all.files.size(), want.size() + 1);

  const FolderListing missing = ListFolderTree(temp.Path() + "/none");
  EXPECT_TRUE(missing.files.empty());
  ASSERT_EQ(missing.unreadable.size(), 1U);
  EXPECT_EQ(missing.unreadable[0].second, ENOENT);
}

}  // namespace
}  // namespace karvolin
