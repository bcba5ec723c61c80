// A running script file. Readers nest: each remembers the reader that was current
// before it and makes it current again when it ends. A script runs under the wait
// cursor for as long as its reader exists.
#pragma once

#include "cstools.h"

#include <QByteArray>
#include <QString>
#include <cstdio>

class cScriptReader {
public:
  explicit cScriptReader(const QString& fileName);
  ~cScriptReader();
  cScriptReader(const cScriptReader&) = delete;
  cScriptReader& operator=(const cScriptReader&) = delete;

  // The innermost running script, or null.
  static cScriptReader* Current();

  bool Open();
  void Close();
  // Reads the next line without its line end; false at the end of the file.
  bool ReadLine(QByteArray& line);

  const QString& GetFileName() const { return fileName; }
  int GetLineNumber() const { return lineNumber; }
  bool IsOpen() const { return stream != nullptr; }
  cScriptReader* GetOuter() const { return outer; }

private:
  QString fileName;
  int lineNumber = 0;
  std::FILE* stream = nullptr;
  cScriptReader* outer = nullptr;
  cBusyCursor busy;
};

// A script counts as running while a reader has its file open or runs inside another.
bool IsScriptRunning();
