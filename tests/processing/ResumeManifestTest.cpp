#include "processing/storage/ResumeManifest.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/TempFolder.h"

namespace karvolin {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Sets a file's modification time, in nanoseconds since 1970.
void Touch(const std::string& path, std::int64_t ns) {
  const timespec times[2] = {{ns / 1000000000, ns % 1000000000},
                             {ns / 1000000000, ns % 1000000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(ResumeManifest, RecordsSurviveTornAndDamagedLinesAndOddNames) {
  TempFolder temp;
  const std::string out = temp.Path() + "/out";
  fs::create_directories(out);
  // Names holding a tab, a line break, a percent sign and bytes that are no UTF-8.
  const std::vector<std::string> inputs = {"/in/a.txt", "/in/tab\there.txt", "/in/line\nbreak.txt",
                                           "/in/100%.txt", "/in/\xB5\xDA.txt"};
  {
    ResumeManifest manifest = ResumeManifest::Load(out);
    std::vector<std::pair<std::string, ManifestEntry>> entries;
    for (std::size_t k = 0; k < inputs.size(); ++k) {
      entries.emplace_back(inputs[k], ManifestEntry{{static_cast<std::int64_t>(k), 5},
                                                    "opt",
                                                    "r" + std::to_string(k) + "\t.txt"});
      Write(out + "/r" + std::to_string(k) + "\t.txt", "x");
    }
    manifest.Record({entries.data(), 3});
    manifest.Record({entries.data() + 3, 2});
  }
  // A crash: a line cut short, and a line whose bytes changed.
  const std::string journal = out + "/" + std::string(ManifestJournalName);
  std::string bytes;
  {
    std::ifstream in(journal, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::size_t third = bytes.find("/in/100%25.txt");
  ASSERT_NE(third, std::string::npos) << bytes;
  bytes[third + 4] = '2';  // 100% becomes 200%: its checksum no longer holds
  bytes += "/in/torn.txt\t1\t";
  Write(journal, bytes);

  ResumeManifest loaded = ResumeManifest::Load(out);
  EXPECT_EQ(loaded.Size(), 4U);
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    const std::optional<std::string> result =
        loaded.UnchangedResult(inputs[k], {static_cast<std::int64_t>(k), 5}, "opt");
    if (k == 3) {
      EXPECT_FALSE(result);
    } else {
      EXPECT_EQ(result, out + "/r" + std::to_string(k) + "\t.txt") << k;
    }
  }
  // A later record goes on after the torn line; compaction keeps everything and drops the
  // journal.
  loaded.Record(std::vector<std::pair<std::string, ManifestEntry>>{
      {"/in/100%.txt", ManifestEntry{{3, 5}, "opt", "r3\t.txt"}}});
  loaded.Compact();
  EXPECT_FALSE(fs::exists(journal));
  ResumeManifest compacted = ResumeManifest::Load(out);
  EXPECT_EQ(compacted.Size(), 5U);
  EXPECT_TRUE(compacted.UnchangedResult("/in/100%.txt", {3, 5}, "opt"));
}

TEST(ResumeManifest, OnlyAnUnchangedInputWithAnUpToDateResultIsSkipped) {
  TempFolder temp;
  const std::string out = temp.Path() + "/out";
  fs::create_directories(out);
  Write(out + "/r.txt", "result");
  const std::int64_t inputTime = 1700000000LL * 1000000000 + 123;
  Touch(out + "/r.txt", inputTime + 1000);
  {
    ResumeManifest manifest = ResumeManifest::Load(out + "/");
    manifest.Record(std::vector<std::pair<std::string, ManifestEntry>>{
        {"/in/a.txt", ManifestEntry{{10, inputTime}, "opt", "r.txt"}}});
  }
  const ResumeManifest manifest = ResumeManifest::Load(out);
  struct Case {
    std::string input;
    FileStamp stamp;
    std::string options;
    bool skipped;
  };
  const std::vector<Case> cases = {
      {"/in/a.txt", {10, inputTime}, "opt", true},
      {"/in/a.txt", {11, inputTime}, "opt", false},      // size changed
      {"/in/a.txt", {10, inputTime + 1}, "opt", false},  // touched
      {"/in/a.txt", {10, inputTime}, "other", false},    // other options
      {"/in/b.txt", {10, inputTime}, "opt", false},      // never recorded
  };
  for (const Case& c : cases) {
    EXPECT_EQ(manifest.UnchangedResult(c.input, c.stamp, c.options).has_value(), c.skipped)
        << c.input << ' ' << c.stamp.size << ' ' << c.stamp.modifiedNs << ' ' << c.options;
  }
  // A result older than its input (restored from a backup) or gone is made again.
  Touch(out + "/r.txt", inputTime - 1);
  EXPECT_FALSE(manifest.UnchangedResult("/in/a.txt", {10, inputTime}, "opt"));
  fs::remove(out + "/r.txt");
  EXPECT_FALSE(manifest.UnchangedResult("/in/a.txt", {10, inputTime}, "opt"));
  // A folder without a record, or with a file of another kind under the name, is an empty one.
  Write(out + "/" + std::string(ManifestName), "something else\n");
  fs::remove(out + "/" + std::string(ManifestJournalName));
  EXPECT_EQ(ResumeManifest::Load(out).Size(), 0U);
  EXPECT_EQ(ResumeManifest::Load(temp.Path() + "/missing").Size(), 0U);
}

}  // namespace
}  // namespace karvolin
