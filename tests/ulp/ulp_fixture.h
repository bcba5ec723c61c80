// Program files in a private folder, a run context on them for one test, and the
// tokens of a program as readable texts.
#pragma once

#include "ulp/ul_main.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class oDrawing;

namespace UlpTest {

class tProgramFolder {
public:
  tProgramFolder();
  // Closes the text windows that errors opened on the folder's files.
  ~tProgramFolder();
  tProgramFolder(const tProgramFolder&) = delete;
  tProgramFolder& operator=(const tProgramFolder&) = delete;

  // The path of the written file; a name may have folders, which are made.
  QString Write(const QString& name, const QByteArray& bytes);
  QString Path(const QString& name) const;

private:
  QTemporaryDir dir;
  QStringList written;
};

// A context made current for the test's scope and released at its end.
class tRun {
public:
  explicit tRun(const QStringList& arguments, oDrawing* drawing = nullptr);
  ~tRun();
  tRun(const tRun&) = delete;
  tRun& operator=(const tRun&) = delete;

  cUlpContext& Context() { return *scope.context; }
  cUlpRunScope scope;
};

// "int 5", "real 0.5", "string ab", "new x", "var argc", "member x1", "type 53",
// "kw board", or the operator or character itself.
QString DescribeToken(int token);
// Every token up to the end of the main file (at most limit).
QStringList ScanAll(int limit = 500);

} // namespace UlpTest
