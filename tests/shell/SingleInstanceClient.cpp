// A second start of the program as far as the single-instance hand-over goes: claims the
// socket given as the first argument with the remaining arguments as files. Exit status: 0
// handed over, 3 became the running program, 4 no answer.
#include <QCoreApplication>
#include <QStringList>

#include "shell/SingleInstance.h"
#include "support/EventWait.h"

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QStringList arguments = QCoreApplication::arguments().mid(1);
  if (arguments.isEmpty()) return 2;
  karvolin::SingleInstance instance(arguments.takeFirst());
  // The running program is the test process itself, which may be slow on a busy machine: only a
  // hang may count as no answer here.
  switch (instance.Claim(arguments, karvolin::testing::EventWaitMs)) {
    case karvolin::SingleInstance::Role::HandedOver:
      return 0;
    case karvolin::SingleInstance::Role::Primary:
      return 3;
    case karvolin::SingleInstance::Role::NoAnswer:
      return 4;
  }
  return 2;
}
