/*
 * Walks a folder tree with an explicit stack instead of recursion and collects the files a run
 * takes, in natural name order. ListFolderTree pops one entry at a time: a file goes to the
 * result, a folder is read, its entries filtered and sorted with NaturalLess, then pushed back. A
 * folder that cannot be opened is recorded with its errno and the walk goes on. FolderInTree
 * relies on the paths being built as root, "/" and relative path.
 */
#include "processing/storage/FolderTree.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <utility>

#include "processing/text/Ascii.h"

namespace karvolin {
namespace {

bool EndsWithNoCase(std::string_view name, std::string_view ending) {
  return name.size() >= ending.size() &&
         EqualsNoCase(name.substr(name.size() - ending.size()), ending);
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// NAME.old or NAME.old.N: a result the program kept when it saved over it.
bool IsBackup(std::string_view name) {
  std::size_t end = name.size();
  while (end > 0 && IsDigit(name[end - 1])) --end;
  if (end < name.size()) {
    // Digits count as a backup number only after a dot: "a.old.12" is cut to "a.old", while
    // "page12" is no backup.
    if (end == 0 || name[end - 1] != '.') return false;
    name = name.substr(0, end - 1);
  }
  return name.size() > 4 && name.ends_with(".old");
}

// The real path of Path, or empty when it has none (a dangling link).
std::string RealPath(const std::string& path) {
  // realpath allocates its result when given a null buffer, so it must go back through free.
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                         &std::free);
  return real ? std::string(real.get()) : std::string();
}

struct CloseFolder {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

bool Inside(std::string_view path, std::string_view folder) {
  if (folder == "/") return path.size() > 1 && path.front() == '/';
  // The "/" after the prefix is required, or "/a/bc" would pass as inside "/a/b". The folder
  // itself is not inside.
  return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

}  // namespace

bool IsFolderInput(std::string_view name) {
  if (name.empty() || name.front() == '.' || IsBackup(name)) return false;
  if (StartsWithNoCase(name, 0, "view")) return true;
  for (const std::string_view ending : {".txt", ".htm", ".html", ".php", ".cgi", ".asp"}) {
    if (EndsWithNoCase(name, ending)) return true;
  }
  return false;
}

bool NaturalLess(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  int zeros = 0;  // which has more leading zeros in the first tie of values
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      const std::size_t aStart = i;
      const std::size_t bStart = j;
      while (i < a.size() && IsDigit(a[i])) ++i;
      while (j < b.size() && IsDigit(b[j])) ++j;
      std::string_view x = a.substr(aStart, i - aStart);
      std::string_view y = b.substr(bStart, j - bStart);
      const std::size_t xLength = x.size();
      const std::size_t yLength = y.size();
      while (x.size() > 1 && x.front() == '0') x.remove_prefix(1);
      while (y.size() > 1 && y.front() == '0') y.remove_prefix(1);
      // With leading zeros gone, the longer run is the larger number, and runs of equal length
      // compare as text. Nothing is converted, so a run of any length cannot overflow.
      if (x.size() != y.size()) return x.size() < y.size();
      if (x != y) return x < y;
      // Only the first such tie counts: for "a01b2" and "a1b02" it sets 1, and the second pair of
      // runs leaves it alone.
      if (zeros == 0 && xLength != yLength) zeros = xLength < yLength ? -1 : 1;
      continue;
    }
    if (a[i] != b[j]) {
      return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
    }
    ++i;
    ++j;
  }
  if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
  // Equal names give false both ways, as std::sort requires; "p1" comes before "p01".
  return zeros < 0;
}

FolderListing ListFolderTree(const std::string& root, const std::string& skip) {
  FolderListing listing;
  listing.root = root;
  while (listing.root.size() > 1 && listing.root.back() == '/') listing.root.pop_back();
  const std::string& top = listing.root;
  const std::string realRoot = RealPath(top);
  const std::string realSkip = skip.empty() ? std::string() : RealPath(skip);
  // What is still to walk, the next last: a folder's entries go on in reverse natural order, so
  // a subfolder's files come where the subfolder sorts.
  struct Entry {
    std::string path;
    bool folder = false;
  };
  // The root goes in as a folder without an lstat, so a root that is itself a link to a folder is
  // still walked.
  std::vector<Entry> pending{{top, true}};
  std::vector<Entry> entries;
  while (!pending.empty()) {
    Entry next = std::move(pending.back());
    pending.pop_back();
    if (!next.folder) {
      listing.files.push_back(std::move(next.path));
      continue;
    }
    // Resolved paths are compared, so the skipped folder is recognised however either path is
    // spelled.
    if (!realSkip.empty() && RealPath(next.path) == realSkip) continue;
    entries.clear();
    {
      const std::unique_ptr<DIR, CloseFolder> dir(::opendir(next.path.c_str()));
      if (!dir) {
        listing.unreadable.emplace_back(next.path, errno);
        continue;
      }
      while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name.empty() || name.front() == '.') continue;  // hidden, "." and ".."
        std::string path = next.path + "/" + std::string(name);
        struct stat own {};
        // lstat describes a link itself, not its target, so a link to a folder never passes the
        // S_ISDIR test below.
        if (::lstat(path.c_str(), &own) != 0) continue;
        if (S_ISDIR(own.st_mode)) {
          entries.push_back({std::move(path), true});
          continue;
        }
        // Tested after folders are handled, so a folder needs no input-like name; a link is judged
        // by its own name.
        if (!IsFolderInput(name)) continue;
        if (S_ISLNK(own.st_mode)) {
          // A link is taken when it leads to a file of the tree.
          struct stat target {};
          const std::string real = RealPath(path);
          if (real.empty() || !Inside(real, realRoot) || ::stat(path.c_str(), &target) != 0 ||
              !S_ISREG(target.st_mode)) {
            continue;
          }
        } else if (!S_ISREG(own.st_mode)) {
          continue;  // a FIFO, socket or device
        }
        entries.push_back({std::move(path), false});
      }
    }
    const std::size_t nameStart = next.path.size() + 1;
    std::sort(entries.begin(), entries.end(), [nameStart](const Entry& x, const Entry& y) {
      return NaturalLess(std::string_view(x.path).substr(nameStart),
                         std::string_view(y.path).substr(nameStart));
    });
    // For a, b/ and c the pushes run c, b/, a: a is popped first, then b/ puts its contents above
    // c.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
      pending.push_back(std::move(*entry));
    }
  }
  return listing;
}

std::string_view FolderInTree(const FolderListing& listing, std::string_view file) {
  // For root "in" and file "in/a/b.txt" this leaves "a/b.txt", and the result is "a/". Without a
  // slash, rfind gives npos, which plus 1 wraps to 0 and yields an empty view. The result points
  // into the caller's string.
  const std::string_view inTree = file.substr(std::min(file.size(), listing.root.size() + 1));
  return inTree.substr(0, inTree.rfind('/') + 1);
}

}  // namespace karvolin
