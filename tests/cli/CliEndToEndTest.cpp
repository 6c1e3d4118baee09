// karvolin-cli as a program, on real pages of the shared corpus (read in place).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "engine/LineList.h"
#include "processing/text/Encoding.h"
#include "support/CliProgram.h"
#include "support/DiskFiles.h"
#include "support/TempFolder.h"

namespace karvolin {
namespace {

namespace fs = std::filesystem;
using testing::ReadDisk;
using testing::TempFolder;

using Result = testing::ProgramResult;

// karvolin-cli with Args, run inside Temp.
Result RunProgram(const TempFolder& temp, const std::vector<std::string>& args) {
  return testing::RunCliProgram(temp, testing::QuoteAll(args));
}

std::vector<fs::path> Pages(std::size_t count) {
  std::vector<fs::path> paths;
  for (const fs::path& path : testing::CorpusFiles("gbk-html")) {
    if (path.extension() == ".html" && paths.size() < count) paths.push_back(path);
  }
  return paths;
}

TEST(CliEndToEnd, MergeToStandardOutputEqualsMergeToAFile) {
  const std::vector<fs::path> inputs = Pages(3);
  if (inputs.size() < 3) GTEST_SKIP() << "corpus not found beside the project";
  TempFolder temp;
  std::vector<std::string> args;
  args.reserve(inputs.size());
  for (const fs::path& p : inputs) args.push_back(p.string());
  const Result toStdout = RunProgram(temp, args);
  ASSERT_EQ(toStdout.status, 0) << toStdout.err;
  EXPECT_EQ(toStdout.err, "");
  // Three results, each followed by two line breaks.
  EXPECT_EQ(toStdout.out.substr(toStdout.out.size() - 4), "\r\n\r\n");
  EXPECT_GT(toStdout.out.size(), 1000u);

  std::vector<std::string> toFileArgs = {"-o", temp.Path() + "/merged.txt"};
  toFileArgs.insert(toFileArgs.end(), args.begin(), args.end());
  const Result toFile = RunProgram(temp, toFileArgs);
  ASSERT_EQ(toFile.status, 0) << toFile.err;
  EXPECT_EQ(toFile.out, "");
  EXPECT_EQ(ReadDisk(temp.Path() + "/merged.txt"), toStdout.out);
}

TEST(CliEndToEnd, LogShowsTheRealFileNamesAndTheStatistics) {
  const std::vector<fs::path> inputs = Pages(1);
  if (inputs.empty()) GTEST_SKIP() << "corpus not found beside the project";
  TempFolder temp;
  const Result r = RunProgram(temp, {"--log", inputs[0].string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("\n正在处理：" + inputs[0].string() +
                       "\n此文件为HTML文件，正在进行格式转换...\n"
                       "开始对文本进行排版处理...\n处理完成，已删除 "),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("文件处理统计信息：（共计 1 个文件）\n原文件大小总计： "),
            std::string::npos);
}

// A batch writes beside its inputs, so the pages are linked (not copied) into a folder with a
// Chinese name; reading follows the links to the corpus.
TEST(CliEndToEnd, BatchSavesBesideTheInputsAndKeepsEarlierResults) {
  const std::vector<fs::path> inputs = Pages(4);
  if (inputs.size() < 4) GTEST_SKIP() << "corpus not found beside the project";
  TempFolder temp;
  const fs::path folder = fs::path(temp.Path()) / "网页";
  fs::create_directory(folder);
  std::vector<std::string> args = {"--batch", "--name-from=title"};
  for (const fs::path& p : inputs) {
    fs::create_symlink(p, folder / p.filename());
    args.push_back((folder / p.filename()).string());
  }
  const Result first = RunProgram(temp, args);
  ASSERT_EQ(first.status, 0) << first.err;
  std::vector<std::string> names;
  std::istringstream lines(first.out);
  for (std::string line; std::getline(lines, line);) names.push_back(line);
  ASSERT_EQ(names.size(), inputs.size());

  for (std::size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(names[i]);
    // A name from a Chinese title is a proper UTF-8 name in the folder of its input.
    EXPECT_EQ(fs::path(names[i]).parent_path(), folder);
    EXPECT_TRUE(Utf8ToGb18030(names[i]).has_value());
    ASSERT_TRUE(fs::is_regular_file(names[i]));
    // The saved file is the merge result of that page, split into lines and joined again.
    const Result single = RunProgram(temp, {inputs[i].string()});
    ASSERT_EQ(single.status, 0);
    LineList expected;
    expected.SetText(single.out.substr(0, single.out.size() - 4));
    EXPECT_EQ(ReadDisk(names[i]), expected.Text());
  }

  // The same batch again: every earlier result is kept as .old, the names stay the same.
  const Result second = RunProgram(temp, args);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, first.out);
  for (const std::string& name : names) {
    EXPECT_EQ(ReadDisk(name + ".old"), ReadDisk(name));
  }
}

// Every file of the corpus, in order.
std::vector<fs::path> CorpusFiles() {
  std::vector<fs::path> paths;
  const fs::path dir = fs::path(KARVOLIN_SHARED_DIR) / "corpus";
  if (!fs::is_directory(dir)) return paths;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file() && entry.path().filename() != "SOURCES.md") {
      paths.push_back(entry.path());
    }
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// What a folder holds: each entry's name with its content, or the target of a link.
std::map<std::string, std::string> FolderState(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    entries[name] = entry.is_symlink() ? "-> " + fs::read_symlink(entry.path()).string()
                                       : ReadDisk(entry.path());
  }
  return entries;
}

// Files converted ahead on worker threads: the whole corpus merged, and batched under every
// naming rule twice over (the second run keeps the first run's results as .old), tells and
// saves exactly what one thread does: standard output, the log, names (numbered ones
// included), the files and the exit status.
TEST(CliEndToEnd, ParallelRunsEqualOneThread) {
  const std::vector<fs::path> corpus = CorpusFiles();
  if (corpus.size() < 10) GTEST_SKIP() << "corpus not found beside the project";
  TempFolder temp;
  std::vector<std::string> merge = {"--log"};
  for (const fs::path& p : corpus) merge.push_back(p.string());
  const auto withJobs = [](std::vector<std::string> args, int jobs) {
    args.insert(args.begin(), "-j" + std::to_string(jobs));
    return args;
  };
  const Result mergeOne = RunProgram(temp, withJobs(merge, 1));
  ASSERT_EQ(mergeOne.status, 0) << mergeOne.err;
  for (int jobs : {2, 4}) {
    const Result mergeMany = RunProgram(temp, withJobs(merge, jobs));
    EXPECT_EQ(mergeMany.status, mergeOne.status);
    EXPECT_TRUE(mergeMany.out == mergeOne.out) << jobs << " jobs";
    EXPECT_EQ(mergeMany.err, mergeOne.err);
  }

  // The batches write beside their inputs: the corpus is linked into one folder, so that
  // names from titles and first lines collide.
  const fs::path folder = fs::path(temp.Path()) / "batch";
  for (const char* rule : {"--name-from=file", "--name-from=title", "--name-from=line"}) {
    SCOPED_TRACE(rule);
    std::vector<std::string> batch = {"--batch", "--log", rule};
    const auto fresh = [&] {
      fs::remove_all(folder);
      fs::create_directory(folder);
      for (const fs::path& p : corpus) {
        fs::create_symlink(p, folder / p.filename());
      }
    };
    for (const fs::path& p : corpus) batch.push_back((folder / p.filename()).string());
    std::vector<Result> expected;
    std::map<std::string, std::string> expectedFolder;
    for (int jobs : {1, 2, 4}) {
      SCOPED_TRACE(jobs);
      fresh();
      std::vector<Result> runs = {RunProgram(temp, withJobs(batch, jobs)),
                                  RunProgram(temp, withJobs(batch, jobs))};
      ASSERT_EQ(runs[0].status, 0) << runs[0].err;
      if (jobs == 1) {
        expected = runs;
        expectedFolder = FolderState(folder);
        continue;
      }
      for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].status, expected[i].status);
        EXPECT_EQ(runs[i].out, expected[i].out);
        EXPECT_EQ(runs[i].err, expected[i].err);
      }
      EXPECT_TRUE(FolderState(folder) == expectedFolder);
    }
  }
}

// A file that cannot be read in the middle of a parallel batch is told in its turn and the run
// goes on, as with one thread: every other result is saved.
TEST(CliEndToEnd, AnUnreadableFileInAParallelBatchIsToldInItsTurn) {
  const std::vector<fs::path> inputs = Pages(6);
  if (inputs.size() < 6) GTEST_SKIP() << "corpus not found beside the project";
  TempFolder temp;
  const fs::path folder = fs::path(temp.Path()) / "batch";
  std::vector<Result> runs;
  std::vector<std::map<std::string, std::string>> states;
  for (int jobs : {1, 2}) {
    fs::remove_all(folder);
    fs::create_directory(folder);
    std::vector<std::string> args = {"-j" + std::to_string(jobs), "--batch", "--log",
                                     "--name-from=file"};
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      fs::create_symlink(inputs[i], folder / inputs[i].filename());
      args.push_back((folder / inputs[i].filename()).string());
      if (i == 2) args.push_back((folder / "missing.html").string());
    }
    runs.push_back(RunProgram(temp, args));
    states.push_back(FolderState(folder));
  }
  EXPECT_EQ(runs[0].status, 1);
  std::size_t saved = 0;
  for (const auto& [name, content] : states[0]) saved += name.ends_with(".txt") ? 1U : 0U;
  EXPECT_EQ(saved, 6u);
  EXPECT_NE(runs[0].err.find("missing.html"), std::string::npos);
  EXPECT_EQ(runs[1].status, runs[0].status);
  EXPECT_EQ(runs[1].out, runs[0].out);
  EXPECT_EQ(runs[1].err, runs[0].err);
  EXPECT_TRUE(states[1] == states[0]);
}

// Regression: at -j 2 a run that stopped at an unreadable file waited for its workers, one of
// them reading ahead from a FIFO that nobody writes (it hung) or from /dev/zero (without end).
// Workers read only regular files ahead; anything else is read in its turn, as at -j 1: here
// after the missing file has been told, once the shell writes to the FIFO.
TEST(CliEndToEnd, AFifoIsReadInItsTurnWhateverTheWorkers) {
  TempFolder temp;
  const std::string page = temp.Path() + "/a.htm";
  std::ofstream(page) << "<p>a</p>";
  const std::string fifo = temp.Path() + "/f.htm";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string missing = temp.Path() + "/missing.htm";
  for (const int jobs : {1, 2, 4}) {
    SCOPED_TRACE(jobs);
    const Result run = testing::RunCliProgram(
        temp, testing::QuoteAll({"-j" + std::to_string(jobs), page, missing, fifo}), "",
        "{ printf '<p>from the fifo</p>' > f.htm & } && ");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("missing.htm"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("from the fifo"), std::string::npos);
  }
}

// Regression: each staged result held two descriptors and workers staged ahead, so under a low
// descriptor limit a batch failed at a point that depended on -j, and on a nearly full disk the
// results staged ahead took the space of earlier ones. Results are staged in their turn, and a
// group is only as large as the descriptor limit allows: every -j saves the same files.
TEST(CliEndToEnd, LimitsSaveTheSameFilesForEveryJobCount) {
  struct Case {
    const char* name;
    int pages;
    std::string before;  // the shell's words before the program
    std::string folder;  // where the pages are
  };
  const Case cases[] = {
      {"ulimit -n 64", 150, "ulimit -n 64; ", "pages"},
      // A 256 KiB file system of its own (a user and mount namespace), nearly filled by the
      // pages: about half of the results fit.
      {"a nearly full disk", 40,
       "unshare -rm sh -c 'mount -t tmpfs -o size=256k tmpfs full && cp pages/* full/ && "
       "exec \"$@\"' sh ",
       "full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    std::filesystem::create_directory(temp.Path() + "/pages");
    std::filesystem::create_directory(temp.Path() + "/full");
    std::vector<std::string> args = {"--batch", "--name-from=file"};
    for (int i = 0; i < c.pages; ++i) {
      const std::string name = "p" + std::to_string(100 + i) + ".htm";
      std::ofstream(temp.Path() + "/pages/" + name)
          << "<p>" << std::string(3000, static_cast<char>('a' + i % 26)) << "</p>";
      args.push_back(c.folder + "/" + name);
    }
    std::vector<testing::ProgramResult> runs;
    for (const char* jobs : {"1", "2", "8"}) {
      std::vector<std::string> withJobs = {"-j", jobs};
      withJobs.insert(withJobs.end(), args.begin(), args.end());
      runs.push_back(testing::RunCliProgram(temp, testing::QuoteAll(withJobs), "", c.before));
      // The next run finds the folder as this one did.
      for (const auto& entry : std::filesystem::directory_iterator(temp.Path() + "/pages")) {
        if (entry.path().extension() != ".htm") std::filesystem::remove(entry.path());
      }
    }
    if (c.folder == "full" && runs[0].err.find("unshare") != std::string::npos) {
      GTEST_SKIP() << "no mount namespace here: " << runs[0].err;
    }
    const auto saved = std::count(runs[0].out.begin(), runs[0].out.end(), '\n');
    if (c.folder == "pages") {
      EXPECT_EQ(runs[0].status, 0) << runs[0].err;
      EXPECT_EQ(saved, c.pages);
    } else {
      EXPECT_EQ(runs[0].status, 1) << runs[0].err;
      EXPECT_GT(saved, 0);
      EXPECT_LT(saved, c.pages);
    }
    for (std::size_t k = 1; k < runs.size(); ++k) {
      EXPECT_EQ(runs[k].status, runs[0].status);
      EXPECT_EQ(runs[k].out, runs[0].out);
      EXPECT_EQ(runs[k].err, runs[0].err);
    }
  }
}

// A file that fails is named on standard error with its reason and left out; the merged output
// holds every other file, and the status tells that something failed.
TEST(CliEndToEnd, AFailedFileLeavesTheOthersInTheOutput) {
  TempFolder temp;
  const std::string first = temp.Path() + "/a.txt";
  std::ofstream(first) << "first text\n";
  const std::string last = temp.Path() + "/c.txt";
  std::ofstream(last) << "last text\n";
  const std::string missing = temp.Path() + "/missing.txt";
  const std::string output = temp.Path() + "/out.txt";
  for (const int jobs : {1, 3}) {
    SCOPED_TRACE(jobs);
    const Result run = RunProgram(temp, {"-j" + std::to_string(jobs), first, missing, last});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "karvolin-cli: Cannot open file \"" + missing +
                           "\" for reading: No such file or directory\n");
    EXPECT_NE(run.out.find("first text"), std::string::npos);
    EXPECT_NE(run.out.find("last text"), std::string::npos);
  }
  // When every file fails, an output file keeps what it held.
  std::ofstream(output) << "kept";
  const Result none = RunProgram(temp, {"-o", output, missing});
  EXPECT_EQ(none.status, 1);
  std::ifstream kept(output);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Regression: under a memory limit, many workers ran out of memory outside a file's conversion
// and ended the program (status 134, nothing told), or took an iconv_open that failed for lack
// of memory for a missing converter. Wherever memory runs out, the run ends with status 0 or 1,
// and every name it printed is a saved file. (The sanitizers reserve more than the limit.)
TEST(CliEndToEnd, AMemoryLimitNeverAbortsAParallelRun) {
  TempFolder temp;
  std::vector<std::string> args = {"--batch", "--name-from=file"};
  for (int i = 0; i < 200; ++i) {
    const std::string page = temp.Path() + "/p" + std::to_string(i) + ".htm";
    // Declared UTF-8, so every worker opens a conversion.
    std::ofstream(page) << "<meta charset=\"utf-8\"><title>\xE4\xB8\xAD</title><p>"
                        << std::string(static_cast<std::size_t>(20000 + i * 100), 'x') << "</p>";
    args.push_back(page);
  }
  for (const char* jobs : {"8", "64"}) {
    for (const char* limit : {"1000000", "400000"}) {
      SCOPED_TRACE(::testing::Message() << "-j " << jobs << ", ulimit -v " << limit);
      std::vector<std::string> withJobs = {"-j", jobs};
      withJobs.insert(withJobs.end(), args.begin(), args.end());
      const Result run = testing::RunCliProgram(temp, testing::QuoteAll(withJobs), "",
                                                std::string("ulimit -v ") + limit + "; ");
      EXPECT_TRUE(run.status == 0 || run.status == 1) << run.status << ": " << run.err;
      std::istringstream names(run.out);
      for (std::string name; std::getline(names, name);) {
        EXPECT_TRUE(fs::is_regular_file(name)) << name;
        fs::remove(name);
      }
    }
  }
}
#endif

// --print0 ends each saved name with NUL, so a name holding a line break reaches a script whole.
TEST(CliEndToEnd, Print0EndsSavedNamesWithNul) {
  TempFolder temp;
  const std::vector<std::string> inputs = {temp.Path() + "/one.htm",
                                           temp.Path() + "/two\nlines.htm"};
  for (const std::string& input : inputs) std::ofstream(input) << "<p>x</p>";
  for (const char* option : {"--print0", "-0"}) {
    SCOPED_TRACE(option);
    const Result run =
        RunProgram(temp, {option, "--batch", "--name-from=file", inputs[0], inputs[1]});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, temp.Path() + "/one.txt" + std::string(1, '\0') + temp.Path() +
                           "/two\nlines.txt" + std::string(1, '\0'));
    for (const char* name : {"/one.txt", "/two\nlines.txt"}) fs::remove(temp.Path() + name);
  }
}

// Regression: the line-end trim kept a stale run of high bytes across its removals, so the
// second line of this text kept one of its two trailing ideographic spaces.
TEST(CliEndToEnd, IdeographicSpacesAtLineEndsGoAfterALineOfThem) {
  TempFolder temp;
  const std::string input = temp.Path() + "/t.txt";
  std::ofstream(input, std::ios::binary)
      << "\xA1\xA1\xA1\xA1\xA1\xA1\xA1\xA1\r\n$\xD6\xD0\xA1\xA1\xA1\xA1\r\n";
  const Result run = RunProgram(temp, {"--no-smart-paragraphs", "--no-indent", input});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string end = "$\xD6\xD0\r\n\r\n\r\n";
  ASSERT_GE(run.out.size(), end.size());
  EXPECT_EQ(run.out.substr(run.out.size() - end.size()), end);
}

// Traditional text converted as it is read, with the quotes turned; without OpenCC's data the
// run stops before it reads anything, naming the file.
TEST(CliEndToEnd, ChineseScriptConversion) {
  TempFolder temp;
  std::ofstream(temp.Path() + "/t.txt", std::ios::binary) << "他說：“頭髮‘很’長”\n";
  const Result run = RunProgram(temp, {"--convert=auto", "--quotes=corner", "--no-indent",
                                       "--output-encoding=utf-8", "--log", "t.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "他说：「头发『很』长」\r\n\r\n\r\n");
  EXPECT_NE(run.err.find("繁体中文 → 简体（tw2sp）"), std::string::npos) << run.err;

  const Result missing = testing::RunCliProgram(temp, "--convert=t2s -o out.txt t.txt", "",
                                                "KARVOLIN_OPENCC_DATA=" + temp.Path() + " ");
  EXPECT_EQ(missing.status, 1);
  EXPECT_FALSE(fs::exists(temp.Path() + "/out.txt"));
  EXPECT_NE(missing.err.find(temp.Path() + "/t2s.json"), std::string::npos) << missing.err;
}

// A folder with -r: its pages and texts in natural order; without -r it is a file that fails.
TEST(CliEndToEnd, FolderTreeAsInputs) {
  TempFolder temp;
  fs::create_directories(temp.Path() + "/book/part2");
  for (const char* name :
       {"book/10.txt", "book/9.txt", "book/part2/1.txt", "book/.skip.txt", "book/9.txt.old"}) {
    std::ofstream(temp.Path() + "/" + name, std::ios::binary) << name << "\n";
  }
  const Result run = RunProgram(temp, {"-r", "--no-indent", "book"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "book/9.txt\r\n\r\n\r\nbook/10.txt\r\n\r\n\r\nbook/part2/1.txt\r\n\r\n\r\n");

  const Result plain = RunProgram(temp, {"book"});
  EXPECT_EQ(plain.status, 1);
  fs::create_directories(temp.Path() + "/empty");
  const Result empty = RunProgram(temp, {"-r", "empty", "book/none"});
  EXPECT_EQ(empty.status, 1);
  EXPECT_NE(empty.err.find("no page or text in folder \"empty\""), std::string::npos) << empty.err;
  EXPECT_NE(empty.err.find("\"book/none\""), std::string::npos) << empty.err;
}

// --output-dir: each result at its input's place under the folder, the input tree untouched, an
// output folder inside the tree not read as input, and a second run keeping the first results.
TEST(CliEndToEnd, ResultsInAnOutputFolder) {
  TempFolder temp;
  const std::string book = temp.Path() + "/book";
  fs::create_directories(book + "/part2");
  fs::create_directories(book + "/out");
  for (const char* name : {"/1.txt", "/part2/2.txt", "/out/earlier.txt"}) {
    std::ofstream(book + name, std::ios::binary) << name << "\n";
  }
  const auto listTree = [&book] {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(book)) {
      names.push_back(entry.path().string().substr(book.size()));
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = listTree();

  const Result run = RunProgram(temp, {"-r", "--output-dir=book/out", "--name-from=file", "book/"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "book/out/1.txt\nbook/out/part2/2.txt\n");
  std::vector<std::string> want = before;
  want.insert(want.end(), {"/out/1.txt", "/out/part2", "/out/part2/2.txt"});
  std::sort(want.begin(), want.end());
  EXPECT_EQ(listTree(), want);
  EXPECT_EQ(ReadDisk(book + "/1.txt"), "/1.txt\n");

  const Result again =
      RunProgram(temp, {"-r", "--output-dir", "book/out", "--name-from=file", "book"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(fs::exists(book + "/out/part2/2.txt.old")) << again.out;

  const Result plain = RunProgram(temp, {"--output-dir=flat", "--name-from=file", "book/1.txt"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out, "flat/1.txt\n");
}

// E-books: a merge makes one book of its inputs (a novel split at its chapter headings), a batch
// one book per input named as its text would be but for the ending; the same input and date give
// the same bytes.
TEST(CliEndToEnd, BooksFromAMergeAndFromABatch) {
  const std::vector<fs::path> novels = testing::CorpusFiles("text");
  const std::vector<fs::path> inputs = Pages(2);
  if (novels.empty() || inputs.size() < 2) GTEST_SKIP() << "corpus not found beside the project";
  const fs::path novel = *std::find_if(novels.begin(), novels.end(), [](const fs::path& path) {
    return path.string().find("hongloumeng") != std::string::npos;
  });
  TempFolder temp;
  // A fixed date: the same input gives the same bytes.
  const auto runDated = [&temp](const std::vector<std::string>& args) {
    return testing::RunCliProgram(temp, testing::QuoteAll(args), "",
                                  "SOURCE_DATE_EPOCH=1700000000 ");
  };
  const Result merged = runDated(
      {"--output-format=epub", "--title=红楼梦 & <石头记>", "-o", "book.epub", novel.string()});
  ASSERT_EQ(merged.status, 0) << merged.err;
  const std::string book = ReadDisk(temp.Path() + "/book.epub");
  ASSERT_GT(book.size(), 1000U);
  EXPECT_EQ(book.substr(0, 4), "PK\x03\x04");
  EXPECT_EQ(book.substr(30, 8), "mimetype");
  const Result again =
      runDated({"--output-format=epub", "--title=红楼梦 & <石头记>", novel.string()});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, book);

  fs::create_directories(temp.Path() + "/in/sub");
  fs::copy_file(inputs[0], temp.Path() + "/in/a.html");
  fs::copy_file(inputs[1], temp.Path() + "/in/sub/b.html");
  const Result batch = RunProgram(
      temp, {"-r", "--output-dir=out", "--name-from=file", "--output-format=epub", "in"});
  ASSERT_EQ(batch.status, 0) << batch.err;
  EXPECT_EQ(batch.out, "out/a.epub\nout/sub/b.epub\n");
  EXPECT_EQ(ReadDisk(temp.Path() + "/out/a.epub").substr(30, 8), "mimetype");
}

TEST(CliEndToEnd, ExitStatuses) {
  TempFolder temp;
  const Result bad = RunProgram(temp, {"--min-length=41", "-o", temp.Path() + "/x.txt", "a.htm"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_FALSE(fs::exists(temp.Path() + "/x.txt"));
  EXPECT_EQ(bad.err,
            "karvolin-cli: --min-length takes a multiple of 5 from 20 to 100, not '41'\n"
            "Try 'karvolin-cli --help' for more information.\n");

  const Result missing = RunProgram(temp, {temp.Path() + "/文件.htm"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "karvolin-cli: Cannot open file \"" + temp.Path() +
                             "/文件.htm\" for reading: No such file or directory\n");

  const Result version = RunProgram(temp, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "karvolin-cli 0.78.0510\n");
}

}  // namespace
}  // namespace karvolin
