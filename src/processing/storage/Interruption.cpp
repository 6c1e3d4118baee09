#include "processing/storage/Interruption.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "processing/storage/TemporaryNames.h"

namespace karvolin {
namespace {

std::atomic<int> holdDepth{0};
std::atomic<int> pendingSignal{0};

[[noreturn]] void ExitForSignal(int signal) {
  RemoveTemporaryFilesNow();
  ::_exit(128 + signal);
}

void OnInterruption(int signal) {
  pendingSignal.store(signal);
  if (holdDepth.load() == 0) ExitForSignal(signal);
}

}  // namespace

void ExitCleanlyOnInterruption() {
  struct sigaction action {};
  action.sa_handler = OnInterruption;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  // A closed terminal (HUP) and Ctrl+\ (QUIT) end a run as TERM does. A signal ignored from the
  // start (nohup, a background job) stays ignored.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction before {};
    if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

InterruptionHold::InterruptionHold() {
  holdDepth.fetch_add(1);
}

InterruptionHold::~InterruptionHold() {
  if (holdDepth.fetch_sub(1) == 1) {
    const int signal = pendingSignal.load();
    if (signal != 0) ExitForSignal(signal);
  }
}

}  // namespace karvolin
