/*
 * Feeds a script to an editor window one command text at a time, while scripts may start further
 * scripts. Live readers are linked through their outer pointers, and a shared pointer names the
 * current one. A new reader closes the file of the one it interrupts; ReadCommand later opens that
 * file again at the saved offset and carries on. Section labels decide which lines are handed out,
 * depending on the kind of drawing given to the constructor.
 */
#include "commands/scriptreader.h"

#include "directories.h"
#include "files.h"
#include "kelvoopt.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "UI/ControlPanel/u_panel.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace ScriptReaderState {
cScriptReader* current = nullptr;
// Every reader alive: scripts of different windows end in any order, and a reader
// that goes must not stay the outer one of another.
std::vector<cScriptReader*>& Readers()
{
  static std::vector<cScriptReader*> readers;
  return readers;
}

// The start-up script: the command line's choice with its path variables expanded,
// else that name in the project folder or the script folders.
QString FindStartupScript()
{
  const cArgsKelvo* arguments = GetArgsKelvo();
  const QString option =
    arguments && !arguments->scriptFile.isNull() ? arguments->scriptFile : QStringLiteral("kelvo.scr");
  const QString expanded = ExpandPathVariables(option);
  // A path that is readable as it stands wins, so a plain name is tried in the working directory
  // before the project and script folders.
  if (QFileInfo(expanded).isReadable())
    return expanded;
  for (const QString& folders : {GetProjectDirectory(), GetScriptDirectories()}) {
    cPathList list;
    if (!folders.isEmpty() && list.Set(folders, option, 0))
      return list.GetCurrentPath();
  }
  return QString();
}

// The section of a script that applies to the drawing's kind.
int WantedSection(const oDrawing* drawing)
{
  if (!drawing)
    return 0;
  if (drawing->GetBoard())
    return 1;
  if (drawing->GetSchematic())
    return 2;
  // These come before the library test: a library drawing with a current package answers 4, not 3.
  if (drawing->GetCurrentPackage())
    return 4;
  if (drawing->GetCurrentSymbol())
    return 5;
  if (drawing->GetCurrentDeviceSet())
    return 6;
  if (drawing->GetLibrary())
    return 3;
  return 0;
}
} // namespace ScriptReaderState

cScriptReader::cScriptReader(const QString& name, oDrawing* drawing)
    : outer(ScriptReaderState::current), busy(true), fileName(name)
{
  if (name.isEmpty())
    fileName = ScriptReaderState::FindStartupScript();
  fileSize = fileName.isEmpty() ? 0 : ::GetFileSize(fileName);
  // The outer script is read again from where it stopped once this one has ended.
  if (outer)
    outer->Close();
  ScriptReaderState::current = this;
  ScriptReaderState::Readers().push_back(this);
  wantedSection = ScriptReaderState::WantedSection(drawing);
}

cScriptReader::~cScriptReader()
{
  Close();
  std::vector<cScriptReader*>& readers = ScriptReaderState::Readers();
  readers.erase(std::remove(readers.begin(), readers.end(), this), readers.end());
  // Readers started inside this one are linked to its outer reader instead. With A, B in A and C
  // in B, the end of B leaves C with A as its outer, not a dangling pointer.
  for (cScriptReader* reader : readers)
    if (reader->outer == this)
      reader->outer = outer;
  if (ScriptReaderState::current == this)
    ScriptReaderState::current = outer;
}

cScriptReader* cScriptReader::Current()
{
  return ScriptReaderState::current;
}

bool cScriptReader::Open()
{
  if (file)
    return true;
  if (fileName.isEmpty())
    return false;
  file = OpenFile(fileName, "rb");
  // Reading resumes at the saved byte offset. If the seek fails the file is closed again, so that
  // no line is run a second time from the top.
  if (file && offset > 0 && std::fseek(file, offset, SEEK_SET) != 0)
    Close();
  return file != nullptr;
}

void cScriptReader::Close()
{
  if (file)
    CloseTrackedFile(file);
  file = nullptr;
}

bool cScriptReader::ReadLine(QString& line)
{
  line = ReadTextLine(file);
  if (line.isNull())
    return false;
  // Saved after each line that was read, so Close may come between any two lines without losing
  // the place.
  offset = int32_t(std::ftell(file));
  ++lineCount;
  return true;
}

int cScriptReader::GetSectionLabel(const QString& text)
{
  static const char* const labels[] = {"BRD:", "SCH:", "LBR:", "PAC:", "SYM:", "DEV:"};
  if (text.isNull())
    return 0;
  // The whole text has to match: "brd:" gives 1, but "BRD: GRID" gives 0 and stays a command.
  for (int i = 0; i < 6; ++i)
    if (text.compare(QLatin1String(labels[i]), Qt::CaseInsensitive) == 0)
      return i + 1;
  return 0;
}

QString cScriptReader::ReadCommand(int windowNumber)
{
  ScriptReaderState::current = this;
  if (ownerWindow < 0)
    ownerWindow = windowNumber;
  if (!file) {
    if (fileName.isEmpty())
      return QString();
    // A window that shows the file with unsaved changes may want it saved first.
    if (offset == 0 && !ConfirmCloseFile(fileName))
      return QString();
    if (!Open())
      return QString();
  }
  static const QRegularExpression continuation(QStringLiteral("\\\\\\s*$"));
  QString result;
  bool skipping = false;
  QString line;
  while (ReadLine(line)) {
    result += line;
    // A null text means the end to the caller, so a blank line has to become an empty text that is
    // not null.
    if (result.isNull())
      result = QStringLiteral("");
    const QRegularExpressionMatch joined = continuation.match(result);
    // The backslash and the blanks behind it are cut off before the next line is appended: "WIRE
    // \" and "(0 0);" become "WIRE (0 0);".
    if (joined.hasMatch()) {
      result.truncate(joined.capturedStart());
      continue;
    }
    result = result.trimmed();
    // Lines before the first label are meant for every drawing. For a board (1), "SCH:" starts
    // skipping, "BRD:" ends it and sets wantedSection to 0, and the next label of any kind ends
    // the reading.
    if (const int label = GetSectionLabel(result)) {
      if (wantedSection != 0 && label == wantedSection) {
        // The part for this drawing begins.
        wantedSection = 0;
        skipping = false;
      } else if (wantedSection == 0) {
        // What follows belongs to another kind of drawing.
        return QString();
      } else {
        skipping = true;
      }
      result = QString();
      continue;
    }
    if (skipping) {
      result = QString();
      continue;
    }
    return result;
  }
  if (!endSupplied) {
    endSupplied = true;
    result = QStringLiteral(";");
  } else {
    result = QString();
  }
  Close();
  return result;
}

bool IsScriptRunning()
{
  const cScriptReader* reader = cScriptReader::Current();
  return reader && (reader->IsOpen() || reader->GetOuter());
}

QStringList RunningScriptFiles()
{
  QStringList files;
  for (const cScriptReader* reader : ScriptReaderState::Readers())
    if (!reader->GetFileName().isEmpty())
      files << reader->GetFileName();
  return files;
}

bool IsScriptRunning(const QString& name)
{
  // The canonical path is empty for a file that does not exist; without the test for that below,
  // two different missing files would count as the same.
  const QString canonical = QFileInfo(name).canonicalFilePath();
  for (const cScriptReader* reader = cScriptReader::Current(); reader; reader = reader->GetOuter()) {
    if (reader->GetFileName() == name)
      return true;
    if (!canonical.isEmpty() && QFileInfo(reader->GetFileName()).canonicalFilePath() == canonical)
      return true;
  }
  return false;
}
