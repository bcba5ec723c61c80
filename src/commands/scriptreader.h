// A running script file. Readers nest: each remembers the reader that was current
// before it and makes it current again when it ends. A script runs under the wait
// cursor for as long as its reader exists. The reader hands out the script one
// command text at a time; continued lines are joined, and the sections for other
// kinds of drawing are skipped.
#pragma once

#include "cstools.h"

#include <QString>
#include <QStringList>
#include <cstdio>

class oDrawing;

class cScriptReader {
public:
  // An empty name stands for the start-up script. The drawing decides which section
  // of the script applies; it may be null.
  explicit cScriptReader(const QString& fileName, oDrawing* drawing = nullptr);
  ~cScriptReader();
  cScriptReader(const cScriptReader&) = delete;
  cScriptReader& operator=(const cScriptReader&) = delete;

  // The innermost running script, or null.
  static cScriptReader* Current();

  // Opens the file where reading stopped; false, after saying why, when it cannot.
  bool Open();
  // The place where reading stopped stays.
  void Close();
  // The next physical line without its line end; false at the end of the file.
  bool ReadLine(QString& line);
  // The next command text; the final ";" after the last one, then a null text. The
  // window number is that of the editor window that reads.
  QString ReadCommand(int windowNumber);

  // 1 to 6 for "BRD:", "SCH:", "LBR:", "PAC:", "SYM:" and "DEV:", in any case; else 0.
  static int GetSectionLabel(const QString& text);

  const QString& GetFileName() const { return fileName; }
  int GetLineNumber() const { return lineCount; }
  bool IsOpen() const { return file != nullptr; }
  cScriptReader* GetOuter() const { return outer; }
  // -1 when the file does not exist.
  int GetFileSize() const { return fileSize; }
  int32_t GetOffset() const { return offset; }
  // The editor window that read first; -1 before the first read.
  int GetOwnerWindow() const { return ownerWindow; }

private:
  cScriptReader* outer = nullptr;
  cBusyCursor busy;
  std::FILE* file = nullptr;
  QString fileName;
  int wantedSection = 0;
  int fileSize = 0;
  int32_t offset = 0;
  int lineCount = 0;
  int ownerWindow = -1;
  bool endSupplied = false;
};

// A script counts as running while a reader has its file open or runs inside another.
bool IsScriptRunning();
// The files of the scripts being read, in every window, the start-up script among
// them: what replaced one of them would be read on from where its reading stopped.
QStringList RunningScriptFiles();
// Whether the file is the running script or one of the scripts it runs in. Paths that
// name the same file in different forms count as the same.
bool IsScriptRunning(const QString& fileName);
