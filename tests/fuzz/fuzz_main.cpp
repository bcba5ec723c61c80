// The libFuzzer program of one fuzz target, the one named by kFuzzTargetName (see
// README.md). Not part of the test programs.
#include "fuzz_targets.h"
#include "messages.h"

#include <QApplication>
#include <QStandardPaths>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Defined by a unit of each program's own, so that this one is compiled once for all of
// them: under the sanitizers each copy took longer than the program's link.
extern const char kFuzzTargetName[];

namespace {
const tFuzzTarget* target = nullptr;
}

// What Qt's platform plugins and font machinery keep for good is not a finding.
extern "C" const char* __lsan_default_options()
{
  return "suppressions=" KELVO_LSAN_SUPPRESSIONS;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // Fonts measure through the widget application, as in the program. It stays for the
  // life of the process: destroyed among the exit handlers, after libFuzzer's last run,
  // it would tear down the platform's rendering contexts in an order Qt does not survive.
  static QApplication* application = new QApplication(*argc, *argv);
  Q_UNUSED(application);
  QStandardPaths::setTestModeEnabled(true);
  // Messages go to the error stream and are answered at once; a fatal one still ends
  // the run, which libFuzzer keeps as a finding.
  SetMessageHook([](int, const QString& text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    return int(mbOk);
  });
  target = FindFuzzTarget(kFuzzTargetName);
  if (!target) {
    std::fprintf(stderr, "no fuzz target %s\n", kFuzzTargetName);
    std::exit(2);
  }
  // What is made once, on first use, is made before the first input.
  target->run(QByteArray());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const QString problem = target->run(QByteArray(reinterpret_cast<const char*>(data), int(size)));
  if (!problem.isEmpty()) {
    std::fprintf(stderr, "%s: %s\n", target->name, problem.toLocal8Bit().constData());
    std::abort();
  }
  return 0;
}
