// The inputs a folder gives a run: every page or text of its tree, in natural order. Paths are the
// system's bytes (a name need not be UTF-8); a front end turns each into the program's path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace karvolin {

// Whether a file of this name is one a folder run takes: a page (.htm, .html, .php, .cgi, .asp,
// any letter case, or a name starting with "view"), or a text (.txt). Hidden names (a leading
// dot) and the program's own backups (NAME.old, NAME.old.N) are not.
[[nodiscard]] bool IsFolderInput(std::string_view name);

// Natural order: runs of ASCII digits compare by their value ("p9" < "p10", "第2章" < "第10章"),
// everything else byte by byte; names equal but for leading zeros order by the digits written.
[[nodiscard]] bool NaturalLess(std::string_view a, std::string_view b);

// What a folder's tree gives.
struct FolderListing {
  std::string root;                // the folder as given, without trailing '/'
  std::vector<std::string> files;  // Root + "/" + the relative path, in natural order
  // Folders that could not be read, with the system's reason (errno); the rest is listed.
  std::vector<std::pair<std::string, int>> unreadable;
};

// Lists the inputs of the tree under Root: each folder's entries in natural order, a subfolder's
// files where the subfolder sorts. Hidden folders are not entered. A symbolic link is taken only
// when it leads to a file inside the tree; a link to a folder is never followed, so a loop cannot
// arise and nothing outside the tree is read. Skip, when not empty, is a folder (as the system
// names it, without a trailing '/') that is left out with everything under it: an output folder
// inside the tree. The walk keeps one open folder at a time.
[[nodiscard]] FolderListing ListFolderTree(const std::string& root, const std::string& skip = {});

// The folder, relative to the listing's root, that one of its files is in: "" at the top, else
// the path with its trailing '/'.
[[nodiscard]] std::string_view FolderInTree(const FolderListing& listing, std::string_view file);

}  // namespace karvolin
