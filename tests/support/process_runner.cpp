/*
 * Runs a program as a child process in an environment built in layers: the test's own variables,
 * then the private home, then the caller's changes, which therefore win. RunProcess does the work;
 * RunKelvo and XmlLintErrors prepare a call to it and SaidByRun filters what it returns. A result
 * whose started is false holds only defaults, so started is read first.
 */
#include "process_runner.h"

#include <QStandardPaths>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace ProcessRunner {
// Sets the child's file size limit between fork and exec.
class cLimitedProcess : public QProcess {
public:
  long long fileSizeLimit = -1;

protected:
  // Runs in the child alone, so the test process keeps its own limit and signal action.
  void setupChildProcess() override
  {
    if (fileSizeLimit < 0)
      return;
    // The signal the program meets is its own to handle: an ignored one would pass
    // from the test through exec and hide that the program does not.
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit limit{};
    // The present limits are read first so that the hard limit goes back unchanged and only the
    // soft one moves.
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(fileSizeLimit);
    setrlimit(RLIMIT_FSIZE, &limit);
  }
};
}  // namespace ProcessRunner

QString KelvoBinary()
{
  return QStringLiteral(KELVO_BINARY);
}

cProcessResult RunProcess(const QString& program, const QStringList& arguments,
                          const cProcessOptions& options)
{
  cProcessResult result;
  // Declared before the process, so that the folder is removed only after the process object is
  // gone.
  QTemporaryDir scratch;
  const QString home = options.home.isEmpty() ? scratch.path() : options.home;
  for (const char* sub : {"config", "data", "cache", "tmp"})
    QDir(home).mkpath(QString::fromLatin1(sub));

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("HOME"), home);
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
  environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
  environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
  environment.insert(QStringLiteral("TMP"), home + QStringLiteral("/tmp"));
  environment.insert(QStringLiteral("TEMP"), home + QStringLiteral("/tmp"));
  environment.insert(QStringLiteral("TMPDIR"), home + QStringLiteral("/tmp"));
  if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  // Taken out before the caller's variables are applied, so a test can still set them through its
  // options.
  environment.remove(QStringLiteral("KELVO_HOME"));
  environment.remove(QStringLiteral("KELVO"));
  for (auto it = options.environment.cbegin(); it != options.environment.cend(); ++it) {
    // Null and empty differ here: QString() removes the variable, while QString("") sets it to an
    // empty value.
    if (it.value().isNull())
      environment.remove(it.key());
    else
      environment.insert(it.key(), it.value());
  }

  ProcessRunner::cLimitedProcess process;
  process.fileSizeLimit = options.fileSizeLimit;
  process.setProcessEnvironment(environment);
  if (!options.workingDirectory.isEmpty())
    process.setWorkingDirectory(options.workingDirectory);
  process.start(program, arguments);
  if (!process.waitForStarted(10000))
    return result;
  result.started = true;
  if (!options.input.isEmpty())
    process.write(options.input);
  // Takes effect once the written input has gone out. A program that reads its input to the end
  // would otherwise wait until the time limit.
  process.closeWriteChannel();
  if (!process.waitForFinished(options.timeoutMs)) {
    result.timedOut = true;
    process.kill();
    // The second wait collects the killed process, so that its output up to then can be read. A
    // killed run reports crashed as well as timedOut.
    process.waitForFinished(5000);
  }
  result.standardOutput = process.readAllStandardOutput();
  result.standardError = process.readAllStandardError();
  result.crashed = process.exitStatus() == QProcess::CrashExit;
  result.exitCode = process.exitCode();
  return result;
}

cProcessResult RunKelvo(const QStringList& arguments, const cProcessOptions& options)
{
  // A window run lasts until its windows are closed: the program's test switch closes
  // them as soon as the event loop runs, unless the test sets its own delay.
  cProcessOptions withClose = options;
  const QString close = QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS");
  if (!withClose.environment.contains(close))
    withClose.environment.insert(close, QStringLiteral("0"));
  return RunProcess(KelvoBinary(), arguments, withClose);
}

QString XmlLintErrors(const QString& path)
{
  const QString lint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
  // A missing tool gives a text and not an empty answer, so that a check cannot pass without
  // having run.
  if (lint.isEmpty())
    return QStringLiteral("xmllint missing");
  const cProcessOptions options;
  const cProcessResult run = RunProcess(lint, {QStringLiteral("--noout"), path}, options);
  if (run.exitCode != 0 || !run.standardError.isEmpty())
    return QString::fromUtf8(run.standardError) + QStringLiteral(" exit %1").arg(run.exitCode);
  return QString();
}

QString SaidByRun(const cProcessResult& run, bool windowNotes)
{
  QString text;
  // Standard output comes first, whatever the order in which the program wrote to the two
  // channels.
  for (const QByteArray& line : (run.standardOutput + run.standardError).split('\n')) {
    if (line.startsWith("This plugin does not support") || line.startsWith("QStandardPaths:") ||
        (windowNotes && line.startsWith("visible window:")) || line.trimmed().isEmpty())
      continue;
    text += QString::fromUtf8(line) + QLatin1Char('\n');
  }
  return text;
}
