// A second start of the program as far as the single-instance hand-over goes: claims the
// socket given as the first argument with the remaining arguments as files, each written in
// hexadecimal, so that a test can hand over names that are no UTF-8. Exit status: 0
// handed over, 3 became the running program, 4 no answer.
#include <QByteArrayList>
#include <QCoreApplication>

#include "shell/SingleInstance.h"
#include "support/EventWait.h"

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  QByteArrayList files;
  for (int i = 2; i < argc; ++i) files << QByteArray::fromHex(argv[i]);
  karvolin::SingleInstance instance(QString::fromLocal8Bit(argv[1]));
  // The running program is the test process itself, which may be slow on a busy machine: only a
  // hang may count as no answer here.
  switch (instance.Claim(files, karvolin::testing::EventWaitMs)) {
    case karvolin::SingleInstance::Role::HandedOver:
      return 0;
    case karvolin::SingleInstance::Role::Primary:
      return 3;
    case karvolin::SingleInstance::Role::NoAnswer:
      return 4;
  }
  return 2;
}
