// A board run through kelvo's own command line: the text is written to a file of the
// given name in a fresh home, `kelvo -C "<commands>; WRITE; QUIT" file` runs, and the
// board element of the file it wrote is given back for comparison with the board an
// editor here holds after the same lines, and the whole file for reading it back.
#pragma once

#include "file_contents.h"
#include "process_runner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace CommandLineRun {

struct tResult {
  cProcessResult process;
  // From "<board>" to "</board>"; empty when the file holds none.
  QString board;
  // The whole file as it was left.
  QByteArray written;
};

inline tResult Run(const QByteArray& text, const QString& fileName, const QString& commands)
{
  tResult result;
  QTemporaryDir home;
  const QString file = QDir(home.path()).filePath(fileName);
  if (!WriteFileBytes(file, text)) {
    ADD_FAILURE() << "cannot write " << file.toStdString();
    return result;
  }
  cProcessOptions options;
  options.home = home.path();
  options.workingDirectory = home.path();
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  result.process = RunKelvo({QStringLiteral("-C"), commands + QStringLiteral("; WRITE; QUIT"), file}, options);
  result.written = ReadFileBytes(file);
  const QString written = QString::fromUtf8(result.written);
  const int from = written.indexOf(QStringLiteral("<board>"));
  const int to = written.indexOf(QStringLiteral("</board>"));
  if (from >= 0 && to > from)
    result.board = written.mid(from, to + 8 - from);
  return result;
}

} // namespace CommandLineRun
