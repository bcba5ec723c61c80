// Runs the built kelvo (or another program) as a child process the way tests need
// it: standard input closed unless input is given, a time limit, and a private home.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

struct cProcessResult {
  int exitCode = -1;
  bool started = false;
  bool timedOut = false;
  bool crashed = false;
  QByteArray standardOutput;
  QByteArray standardError;
};

struct cProcessOptions {
  // Written to standard input, which is then closed. Empty: closed at once.
  QByteArray input;
  // A watchdog against a run that never ends, not a bound on the time a run may take: a
  // machine short of memory starts a program slowly, and one that shares two cores with
  // the rest of the suites runs it slowly.
  int timeoutMs = 180000;
  // Folder used as HOME and for the XDG folders; a fresh temporary one when empty.
  QString home;
  // Variables set (or, with a null value, removed) on top of the test's environment.
  QMap<QString, QString> environment;
  QString workingDirectory;
  // The size in bytes that the files the program writes may grow to (RLIMIT_FSIZE), set
  // in the child with SIGXFSZ at its default action, whatever the test's own; -1: the
  // test's limit.
  long long fileSizeLimit = -1;
};

cProcessResult RunProcess(const QString& program, const QStringList& arguments,
                          const cProcessOptions& options = cProcessOptions());

// The kelvo executable of this build.
QString KelvoBinary();
// Sets KELVO_TEST_CLOSE_WINDOWS_MS to 0 unless the options name it, so that a window
// run closes its windows once the event loop runs and lists them on standard error.
cProcessResult RunKelvo(const QStringList& arguments, const cProcessOptions& options = cProcessOptions());

// What a run printed on both channels, line by line, without blank lines and the notes
// of the platform plugin and of the runtime folder that every headless run may print
// (and, with windowNotes, the list of visible windows a test run's closing prints): a
// clean run says nothing.
QString SaidByRun(const cProcessResult& run, bool windowNotes = false);

// xmllint's verdict on a file (--noout): empty when it has nothing to say.
QString XmlLintErrors(const QString& path);
