// A folder of copies of the commands' fixtures and kelvo -C runs in it: the tests of
// command lines as a user types them, whose every written design file is read again.
#pragma once

#include "file_contents.h"
#include "headless_run.h"
#include "process_runner.h"
#include "written_design_file.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace commands_test {

class tRunFolder
{
public:
  tRunFolder() { EXPECT_TRUE(work.isValid() && home.isValid()); }
  // What the runs left in the folder is read again, also by tests that look at
  // something else: a command that writes a file the program refuses fails its test.
  ~tRunFolder() { ExpectDesignFilesRead(); }

  QString Path(const QString& name) const { return work.filePath(name); }
  // Copies a fixture of the test data folder ("commands/data/gates.sch") under its own
  // name or the one given; a folder is copied with what it holds.
  QString Copy(const QString& fixture, const QString& as = QString())
  {
    const QString source = QStringLiteral(KELVO_TEST_DATA_DIR "/") + fixture;
    const QString target = Path(as.isEmpty() ? QFileInfo(source).fileName() : as);
    EXPECT_TRUE(CopyFileTree(source, target)) << target.toStdString();
    return target;
  }
  bool Write(const QString& name, const QByteArray& bytes) { return WriteFileBytes(Path(name), bytes); }
  QString Text(const QString& name) const { return QString::fromUtf8(ReadFileBytes(Path(name))); }

  // Runs the commands on the file of the folder; input goes to standard input.
  cProcessResult Run(const QString& commands, const QString& file, const QByteArray& input = QByteArray())
  {
    cProcessOptions options = HeadlessRunOptions(home.path());
    options.input = input;
    options.workingDirectory = work.path();
    last = ExpectRunEnded(RunKelvo({QStringLiteral("-C"), commands, Path(file)}, options));
    return last;
  }
  // What the last run printed, both streams.
  QString Output() const { return QString::fromLocal8Bit(last.standardOutput + last.standardError); }

  // Every design file of the folder is read again by the program's own reader.
  void ExpectDesignFilesRead() const
  {
    for (const QString& name :
         QDir(work.path()).entryList({QStringLiteral("*.lbr"), QStringLiteral("*.sch"), QStringLiteral("*.brd")},
                                     QDir::Files))
      EXPECT_DESIGN_FILE_READS(Path(name));
  }

private:
  QTemporaryDir work;
  QTemporaryDir home;

public:
  // The last run.
  cProcessResult last;
};

} // namespace commands_test
