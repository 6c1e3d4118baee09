/*
 * Makes random names for temporary files and keeps those in use in a fixed global table, so that a
 * signal handler can unlink them without allocating memory. A TempName enters its name in a free
 * slot when it is built and frees the slot when it is destroyed or told to forget. Its folder
 * descriptor is borrowed, so it must stay open for as long as the TempName lives.
 */
#include "processing/storage/TemporaryNames.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string_view>
#include <utility>

namespace karvolin {
namespace {

// Enough for a batch group of named temporary files (see StagedFile).
constexpr std::size_t TempSlotCount = 256;
constexpr std::size_t TempNameCapacity = 32;

struct TempSlot {
  // 0 free, 1 being filled, 2 holds a name to remove.
  std::atomic<int> state{0};
  int folderFd = -1;
  std::array<char, TempNameCapacity> name{};
};
std::array<TempSlot, TempSlotCount> tempSlots;

}  // namespace

std::string RandomTempName() {
  static constexpr std::string_view Alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::array<unsigned char, 6> raw{};
  // A short read counts as failure too, so the six bytes come either all from the kernel or all
  // from the fallback.
  if (::getrandom(raw.data(), raw.size(), 0) != static_cast<ssize_t>(raw.size())) {
    // Without the random source a clock and a counter still make collisions rare; a collision
    // only costs another attempt.
    static std::atomic<unsigned> counter{0};
    auto seed = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    seed ^= static_cast<unsigned long long>(::getpid()) << 20 ^ counter.fetch_add(1) * 7919ULL;
    for (unsigned char& byte : raw) {
      byte = static_cast<unsigned char>(seed);
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    }
  }
  std::string name = ".karvolin-";
  for (const unsigned char byte : raw) name += Alphabet[byte % Alphabet.size()];
  return name;
}

TempName::TempName(int folderFd, std::string name) : folderFd_(folderFd), name_(std::move(name)) {
  // With a longer name or a full table slot_ stays -1: the destructor still removes the file, but
  // the handler does not know of it.
  for (std::size_t i = 0; i < tempSlots.size() && name_.size() < TempNameCapacity; ++i) {
    int expected = 0;
    if (!tempSlots[i].state.compare_exchange_strong(expected, 1)) continue;
    TempSlot& slot = tempSlots[i];
    slot.folderFd = folderFd_;
    std::memcpy(slot.name.data(), name_.c_str(), name_.size() + 1);
    // Published last: the handler skips state 1, so it never reads a half-copied name.
    slot.state.store(2);
    slot_ = static_cast<int>(i);
    break;
  }
}

TempName::~TempName() {
  // Unlinked while still listed, so a signal before this call still finds the name.
  if (present_) ::unlinkat(folderFd_, name_.c_str(), 0);
  Unlist();
}

void TempName::Forget() {
  Unlist();
  present_ = false;
}

void TempName::Unlist() {
  if (slot_ >= 0) tempSlots[static_cast<std::size_t>(slot_)].state.store(0);
  slot_ = -1;
}

void RemoveTemporaryFilesNow() noexcept {
  for (TempSlot& slot : tempSlots) {
    if (slot.state.load() == 2) ::unlinkat(slot.folderFd, slot.name.data(), 0);
  }
}

}  // namespace karvolin
