#include "processing/storage/ResumeManifest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "processing/text/Fnv1a.h"

namespace karvolin {
namespace {

constexpr std::string_view Header = "karvolin-manifest 1\n";

[[noreturn]] void Fail(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// A field holds no tab or line break: those, '%' and other control bytes are written %XX.
void AppendEscaped(std::string& out, std::string_view field) {
  static constexpr std::string_view Hex = "0123456789ABCDEF";
  for (const char c : field) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == '%' || byte == 0x7F) {
      out += '%';
      out += Hex[byte >> 4];
      out += Hex[byte & 0xF];
    } else {
      out += c;
    }
  }
}

std::optional<std::string> Unescaped(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t at = 0; at < field.size(); ++at) {
    if (field[at] != '%') {
      out += field[at];
      continue;
    }
    unsigned value = 0;
    if (at + 2 >= field.size()) return std::nullopt;
    const auto [end, error] =
        std::from_chars(field.data() + at + 1, field.data() + at + 3, value, 16);
    if (error != std::errc() || end != field.data() + at + 3) return std::nullopt;
    out += static_cast<char>(value);
    at += 2;
  }
  return out;
}

// One record line: the fields tab-separated, then the checksum of what precedes it.
std::string EntryLine(const std::string& input, const ManifestEntry& entry) {
  std::string line;
  AppendEscaped(line, input);
  line += '\t';
  line += std::to_string(entry.input.size);
  line += '\t';
  line += std::to_string(entry.input.modifiedNs);
  line += '\t';
  AppendEscaped(line, entry.options);
  line += '\t';
  AppendEscaped(line, entry.result);
  line += '\t';
  line += Hex16(Fnv1a(line));
  line += '\n';
  return line;
}

std::optional<std::int64_t> Number(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

void WriteAll(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      Fail("cannot write \"" + path + "\"");
    }
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Fail("cannot open folder \"" + folder + "\"");
  const int synced = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  errno = error;
  if (synced != 0) Fail("cannot sync folder \"" + folder + "\"");
}

}  // namespace

std::optional<FileStamp> StampOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return FileStamp{static_cast<std::int64_t>(info.st_size),
                   static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                       static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

std::string ManifestKey(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return path;
  return absolute.lexically_normal().string();
}

ResumeManifest ResumeManifest::Load(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  ResumeManifest manifest(std::move(folder));
  manifest.ReadFile(manifest.folder_ + std::string(ManifestName));
  manifest.ReadFile(manifest.folder_ + std::string(ManifestJournalName));
  return manifest;
}

void ResumeManifest::ReadFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  std::string bytes;
  std::array<char, 65536> buffer{};
  while (true) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.append(buffer.data(), static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (!bytes.starts_with(Header)) return;
  std::size_t at = Header.size();
  while (at < bytes.size()) {
    const std::size_t end = bytes.find('\n', at);
    // A last line without its line break was cut short.
    if (end == std::string::npos) break;
    const std::string_view line(bytes.data() + at, end - at);
    at = end + 1;
    const std::size_t sumAt = line.rfind('\t');
    if (sumAt == std::string_view::npos ||
        line.substr(sumAt + 1) != Hex16(Fnv1a(line.substr(0, sumAt + 1)))) {
      continue;
    }
    std::vector<std::string_view> fields;
    std::size_t from = 0;
    while (from <= sumAt) {
      const std::size_t tab = line.find('\t', from);
      fields.push_back(line.substr(from, tab - from));
      from = tab + 1;
    }
    if (fields.size() != 5) continue;
    std::optional<std::string> input = Unescaped(fields[0]);
    const std::optional<std::int64_t> size = Number(fields[1]);
    const std::optional<std::int64_t> modified = Number(fields[2]);
    std::optional<std::string> options = Unescaped(fields[3]);
    std::optional<std::string> result = Unescaped(fields[4]);
    if (!input || !size || !modified || !options || !result) continue;
    entries_[std::move(*input)] =
        ManifestEntry{{*size, *modified}, std::move(*options), std::move(*result)};
  }
}

ResumeManifest::~ResumeManifest() {
  if (journal_ >= 0) ::close(journal_);
}

ResumeManifest::ResumeManifest(ResumeManifest&& other) noexcept
    : folder_(std::move(other.folder_)),
      entries_(std::move(other.entries_)),
      journal_(std::exchange(other.journal_, -1)) {}

std::optional<std::string> ResumeManifest::UnchangedResult(const std::string& input,
                                                           const FileStamp& stamp,
                                                           std::string_view options) const {
  const auto found = entries_.find(input);
  if (found == entries_.end()) return std::nullopt;
  const ManifestEntry& entry = found->second;
  if (entry.input.size != stamp.size || entry.input.modifiedNs != stamp.modifiedNs ||
      entry.options != options) {
    return std::nullopt;
  }
  std::string result = entry.result.starts_with('/') ? entry.result : folder_ + entry.result;
  const std::optional<FileStamp> made = StampOf(result);
  if (!made || made->modifiedNs < stamp.modifiedNs) return std::nullopt;
  return result;
}

void ResumeManifest::Record(std::span<const std::pair<std::string, ManifestEntry>> entries) {
  if (entries.empty()) return;
  const std::string path = folder_ + std::string(ManifestJournalName);
  if (journal_ < 0) {
    journal_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (journal_ < 0) Fail("cannot open \"" + path + "\"");
    // A new journal starts with the header; one a killed run left goes on after its last line
    // (a torn one ends at a line break first, so the next line reads whole).
    struct stat info {};
    if (::fstat(journal_, &info) != 0) Fail("cannot read \"" + path + "\"");
    if (info.st_size == 0) {
      WriteAll(journal_, Header, path);
    } else {
      WriteAll(journal_, "\n", path);
    }
  }
  std::string lines;
  for (const auto& [input, entry] : entries) lines += EntryLine(input, entry);
  WriteAll(journal_, lines, path);
  if (::fdatasync(journal_) != 0) Fail("cannot sync \"" + path + "\"");
  for (const auto& [input, entry] : entries) entries_[input] = entry;
}

void ResumeManifest::Compact() {
  const std::string path = folder_ + std::string(ManifestName);
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) Fail("cannot write \"" + path + "\"");
  try {
    std::string bytes(Header);
    for (const auto& [input, entry] : entries_) bytes += EntryLine(input, entry);
    WriteAll(fd, bytes, temporary);
    if (::fsync(fd) != 0) Fail("cannot sync \"" + temporary + "\"");
  } catch (...) {
    ::close(fd);
    ::unlink(temporary.c_str());
    throw;
  }
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    errno = error;
    Fail("cannot write \"" + temporary + "\"");
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    errno = error;
    Fail("cannot replace \"" + path + "\"");
  }
  SyncFolder(folder_);
  if (journal_ >= 0) {
    ::close(journal_);
    journal_ = -1;
  }
  // The manifest now holds what the journal did.
  ::unlink((folder_ + std::string(ManifestJournalName)).c_str());
}

}  // namespace karvolin
