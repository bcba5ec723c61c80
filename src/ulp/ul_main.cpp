/*
 * Runs a user program from its source text to its result, with one cUlpContext per run. A caller
 * creates the run in a scope, runs it or asks for its usage text, and then releases it. Each scope
 * keeps the context, symbol table and scanner state that were current before, so runs can nest and
 * have to be released in reverse order. The context feeds the scanner with the main file and its
 * includes, reports errors, and keeps the memory budget. A reported error sets urError in the run
 * flags, which RunUlp turns into -1.
 */
#include "ulp/ul_main.h"

#include "UI/textwindow.h"
#include "application/version.h"
#include "checks/supplylist.h"
#include "dialogs/u_text.h"
#include "directories.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "files.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "library/lbrtoc.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "ulp/ul_dlg.h"
#include "ulp/ul_nodes.h"
#include "ulp/ul_parse.h"
#include "ulp/ul_scan.h"
#include "ulp/ul_sym.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <new>

namespace UlpState {
// When set, it takes the place of the parser, both for running a program and for reading its usage
// text.
cUlpRunner* runner = nullptr;
// The innermost run. The outer ones are reachable only through the scopes that saved them.
cUlpContext* context = nullptr;
cUlpSymbolTable* symbols = nullptr;
int liveContexts = 0;
int fileError = 0;

// The form in which file names are compared: absolute, "/" separators, any case.
QString ComparisonForm(const QString& path)
{
  // "inc/../a.ulp" and "A.ULP" named from the same folder give the same form. Links are not
  // resolved, so a file reached through one counts as another file.
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).toLower();
}

QStringList SplitFolders(const QString& setting)
{
  // "a;;b;" gives a and b, and an empty setting gives no folder. An empty part would otherwise
  // stand for the current directory, as QDir takes it.
  return setting.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

} // namespace UlpState

// ---------------------------------------------------------------------------------
// cUlpContext

cUlpContext::cUlpContext(const QStringList& programArguments, oDrawing* runDrawing, cEditorWindow* runWindow)
    : drawing(runDrawing), window(runWindow), arguments(programArguments)
{
  stringBuffer.reserve(256);
  // "de_CH" gives de and CH. The plain "C" locale is too short to split and gives en and US.
  const QString locale = QLocale().name();
  language = locale.size() >= 2 ? locale.left(2) : QStringLiteral("en");
  country = locale.size() >= 2 ? locale.right(2) : QStringLiteral("US");
  startTime = QTime::currentTime().msecsSinceStartOfDay();
  if (drawing)
    startVariant = drawing->GetSettings().currentVariant;
  // The setting is in megabytes: 1024 becomes 1073741824 bytes. The cast comes before the shift,
  // because 4096 MB would already overflow 32 bits.
  memoryLimit = static_cast<int64_t>(KelvoRc.GetInt(QStringLiteral("Option.UlpMemoryLimit"), 1024, false)) << 20;

  // The main file: entry 0 of the files read, named as written, searched nowhere.
  filesRead << GetProgramFileName();
  // Drops the state of whichever program was scanned before; CreateUlpRunContext has saved it by
  // then.
  ResetUlpScanner();
  // A failure is not reported here. The main file then stays null, and ParseAndRun() returns -1.
  OpenSourceFile(GetProgramFileName(), false);
}

cUlpContext::~cUlpContext()
{
  delete supplyList;
  // The built-in variables are owned here; their symbols went with the table.
  for (cUlpNode* variable : {argcVariable, argvVariable, usageVariable, pathLbr, pathDru, pathUlp, pathScr, pathCam,
                             pathEpf, pathSim, pathUsr, usedLibraries})
    delete variable;
  // A parse that stopped inside an include leaves several files open. The call returns false once
  // the last one is closed, which ends the loop.
  while (CloseSourceFile()) {
  }
  ResetUlpScanner();
  RestoreVariant();
}

void cUlpContext::RestoreVariant()
{
  // Without this test each run would leave an undo step that changes nothing.
  if (!drawing || drawing->GetSettings().currentVariant == startVariant)
    return;
  // A program changes nothing but through its exit command; the variant it may have
  // switched for reading goes back, as one undo step in both drawings of the pair.
  drawing->BeginUndoStep(QStringLiteral("VARIANT"));
  drawing->SetCurrentVariant(startVariant, true, true, true);
  drawing->EndUndoStep();
}

// Needs the symbol table of the run to be current and does nothing without one. A new variable has
// to be added in three places: here, in GetBuiltinVariable() and in the destructor's list.
void cUlpContext::DefineBuiltinVariables()
{
  using UlpState::SplitFolders;
  cUlpSymbolTable* symbols = UlpState::symbols;
  if (!symbols)
    return;
  const uint16_t variable = MakeUlpKind(utInt, ufVariable);
  argcVariable = new cUlpVariableInit(*symbols, QStringLiteral("argc"), variable);
  argcVariable->SetInt(arguments.size(), false);
  auto* argv = new cUlpArrayVariableInit(*symbols, QStringLiteral("argv"), MakeUlpKind(utString, ufVariable));
  argv->SetStrings(arguments);
  argvVariable = argv;
  // Gets no value here; a program that defines its usage text does so while it is parsed, and
  // GetUlpUsageText reads it from this node.
  usageVariable = new cUlpVariableInit(*symbols, QStringLiteral("usage"), MakeUlpKind(utString, ufConstant));
  auto folders = [symbols](const char* name, const QStringList& values) {
    auto* array = new cUlpArrayVariableInit(*symbols, QLatin1String(name), MakeUlpKind(utString, ufConstant));
    array->SetStrings(values);
    return array;
  };
  pathLbr = folders("path_lbr", SplitFolders(GetLibraryDirectories()));
  pathDru = folders("path_dru", SplitFolders(GetDesignRulesDirectories()));
  pathUlp = folders("path_ulp", SplitFolders(GetUlpDirectories()));
  pathScr = folders("path_scr", SplitFolders(GetScriptDirectories()));
  pathCam = folders("path_cam", SplitFolders(GetCamDirectories()));
  pathEpf = folders("path_epf", SplitFolders(GetProjectsDirectories()));
  pathSim = folders("path_sim", SplitFolders(GetSimulatorDirectory()));
  pathUsr = folders("path_usr", SplitFolders(ExpandPathVariables(GetUserDataRoot())));
  // Managed libraries are left out, so the array holds the paths of the others.
  QStringList libraries;
  for (const cFileLocation& location : GetLibrariesInUse())
    if (!location.IsManaged())
      libraries << location.GetFilePath();
  usedLibraries = folders("used_libraries", libraries);
}

// Names are compared with case. An unknown name gives null, and so does a known one while its
// variable has not been defined.
cUlpNode* cUlpContext::GetBuiltinVariable(const char* name) const
{
  const struct {
    const char* name;
    cUlpNode* node;
  } variables[] = {{"argc", argcVariable},         {"argv", argvVariable},     {"usage", usageVariable},
                   {"path_lbr", pathLbr},          {"path_dru", pathDru},      {"path_ulp", pathUlp},
                   {"path_scr", pathScr},          {"path_cam", pathCam},      {"path_epf", pathEpf},
                   {"path_sim", pathSim},          {"path_usr", pathUsr},      {"used_libraries", usedLibraries}};
  for (const auto& v : variables)
    if (qstrcmp(v.name, name) == 0)
      return v.node;
  return nullptr;
}

// Tries the candidates in order and makes the first one that opens the current input. False comes
// with a message when a limit is reached, but without one when no candidate could be opened.
bool cUlpContext::OpenSourceFile(const QString& name, bool search)
{
  using UlpState::ComparisonForm;
  // The depth is -1 with no file open, and the new file takes the slot after the current one. With
  // a limit of 8 the slots would be 0 to 7, and an include at depth 7 is refused.
  if (includeDepth + 1 >= UlpMaxIncludeDepth) {
    ReportError(TR("Too many nested include files"), QString(), 0, mkError | mbOk, UlpTokenValue.column);
    return false;
  }
  QStringList candidates;
  if (!search || QFileInfo(name).isAbsolute()) {
    candidates << name;
  } else {
    QStringList folders;
    // The folder of the including file comes first, so a neighbour wins over a file of the same
    // name in the program folders.
    folders << QFileInfo(GetCurrentFileName()).absolutePath();
    folders << UlpState::SplitFolders(GetUlpDirectories());
    for (const QString& folder : folders)
      candidates << QDir(folder).filePath(name);
  }
  for (const QString& path : candidates) {
    // Passes over folders as well as missing files, since fopen can succeed on a folder on some
    // platforms.
    if (search && !QFileInfo(path).isFile())
      continue;
    const QString form = ComparisonForm(path);
    // The constructor has already entered the main file as entry 0, so it is not looked up; an
    // include starts at -1 and is searched for.
    int entry = includeDepth < 0 ? 0 : -1;
    for (int k = 0; entry < 0 && k < filesRead.size(); ++k)
      if (ComparisonForm(filesRead[k]) == form)
        entry = k;
    // Counts different files: including a file again takes no new entry and passes even when the
    // list is full.
    if (entry < 0 && filesRead.size() >= UlpMaxFilesRead) {
      ReportError(TR("Too many include files"), QString(), 0, mkError | mbOk, UlpTokenValue.column);
      return false;
    }
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "r");
    if (!file)
      continue;
    QByteArray bytes;
    // A file that was read before is opened again but pushed as empty input, so its text is parsed
    // once and a file that includes itself ends at once. The main file is exempt through the depth
    // test, as its entry exists before it is read.
    const bool alreadyRead = includeDepth >= 0 && entry >= 0;
    if (!alreadyRead) {
      char chunk[16384];
      size_t count = 0;
      while ((count = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.append(chunk, static_cast<int>(count));
      // The UTF-8 byte order mark is cut off so that the scanner does not meet it as program text.
      if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    }
    if (entry < 0) {
      filesRead << path;
      entry = filesRead.size() - 1;
    }
    ++includeDepth;
    includeFiles[includeDepth] = file;
    // The name as first written, so messages about a file included twice use one spelling.
    includeStack[includeDepth] = filesRead[entry];
    lines[includeDepth] = 1;
    currentFile = file;
    if (includeDepth == 0)
      mainFile = file;
    includeDirectories << QFileInfo(path).absolutePath();
    PushUlpScanInput(bytes);
    return true;
  }
  return false;
}

// Returns whether an outer file is left to continue with: false both when the last file has just
// been closed and when none was open.
bool cUlpContext::CloseSourceFile()
{
  if (includeDepth < 0)
    return false;
  std::fclose(includeFiles[includeDepth]);
  includeFiles[includeDepth] = nullptr;
  PopUlpScanInput();
  if (includeDepth == 0)
    mainFile = nullptr;
  // The line counter of the closed file is not cleared; ReportError() still reads that of the main
  // file after the end of input.
  --includeDepth;
  currentFile = includeDepth >= 0 ? includeFiles[includeDepth] : nullptr;
  return includeDepth >= 0;
}

void cUlpContext::CountLine()
{
  if (includeDepth >= 0)
    ++lines[includeDepth];
}

QString cUlpContext::GetCurrentFileName() const
{
  // After the last file is closed this falls back to the main file, or to an empty string when no
  // file was entered.
  return includeDepth >= 0 ? includeStack[includeDepth] : filesRead.value(0);
}

int cUlpContext::GetCurrentLine() const
{
  return includeDepth >= 0 ? lines[includeDepth] : 0;
}

int cUlpContext::GetCurrentColumn() const
{
  // The column of the last token scanned, not the place the scanner has reached.
  return UlpTokenValue.column;
}

// Returns 0 when the parse went through, -1 without a main file, and 2 when memory ran out. An
// installed runner supplies its own result.
int cUlpContext::ParseAndRun()
{
  if (!mainFile)
    return -1;
  if (UlpState::runner)
    return UlpState::runner->Run(*this);
  // Each parse starts and ends with an empty dialog nesting stack, also when it stopped
  // inside a dialog block.
  ClearDialogNesting();
  int result = 2;
  try {
    result = UlpParse();
  } catch (const std::bad_alloc&) {
    result = 2;
  }
  ClearDialogNesting();
  return result;
}

// A null file name means the scanner's current place, and the line argument is then ignored.
// Returns the button pressed, or 0 when nothing was shown.
int cUlpContext::ReportError(const QString& text, const QString& file, int line, int flags, int column)
{
  // After the first error the later ones, often just its consequences, stay silent. In a
  // check-only run nothing is shown and urError is not set either.
  if (checkOnly || (runFlags & urError))
    return 0;
  const bool atInput = file.isNull();
  const QString fileName = atInput ? GetCurrentFileName() : file;
  const int lineNumber = atInput ? GetCurrentLine() : line;
  QString message = QStringLiteral("%1(%2):<br><br>%3").arg(fileName).arg(lineNumber).arg(text);
  lastError = cUlpErrorRecord{fileName, lineNumber, column, text};
  // Lists the outer files from the main file inward, each with the line it has reached. At depth 2
  // these are entries 0 and 1.
  if (includeDepth > 0) {
    message += TR("<br><br>Included by:");
    for (int k = 0; k < includeDepth; ++k)
      message += QStringLiteral("<br>%1(%2)").arg(includeStack[k]).arg(lines[k]);
  } else if (includeDepth < 0 && atInput) {
    // The input has run out, so the text passed in is replaced and the place is the last line
    // counted in the main file.
    message = QStringLiteral("%1(%2): %3").arg(fileName).arg(lines[0]).arg(TR("Unexpected end of file"));
    lastError = cUlpErrorRecord{fileName, lines[0], 0, TR("Unexpected end of file")};
  } else if (includeDepth < 0 && UlpState::ComparisonForm(fileName) != UlpState::ComparisonForm(filesRead.value(0))) {
    // With the input closed, the chain of includes is gone; what can still be named is the main
    // file.
    message += TR("<br><br>Included by:<br>%1").arg(filesRead.value(0));
  }
  const int button = ShowMessage(flags, QStringLiteral("<html>%1</html>").arg(message), true);
  // An error ends the program whatever button is pressed, a mere warning just when the user
  // cancels or aborts.
  if ((flags & mkError) || button == mbCancel || button == mbAbort) {
    runFlags |= urError;
    // The user sees the offending place in the text window; a console run or an
    // external editor has none.
    if (auto* textWindow = qobject_cast<cTextWindow*>(OpenFileWindow(lastError.fileName, 0, QString(), nullptr)))
      textWindow->GetEditor()->GotoPosition(qMax(lastError.line - 1, 0), qMax(lastError.column - 1, 0));
  }
  return button;
}

void cUlpContext::ShowRunningStatus(const QString& text)
{
  const QString name = QFileInfo(GetCurrentFileName()).fileName();
  ShowStatusMessageResetProgress(text.isEmpty() ? name : name + QStringLiteral(": ") + text);
}

// Built at the first request and then kept for the rest of the run, so a program that does not ask
// for supplies does not pay for it.
SheetSupplyList* cUlpContext::GetSupplyList()
{
  if (supplyList)
    return supplyList;
  // A drawing without a schematic falls back on its partner, so a program run on the board side
  // gets the same list.
  const oSchematic* schematic = drawing ? drawing->GetSchematic() : nullptr;
  if (!schematic && drawing && drawing->GetPartner())
    schematic = drawing->GetPartner()->GetSchematic();
  if (!schematic)
    Abort(QStringLiteral("Invalid supply access"));
  supplyList = new SheetSupplyList(schematic);
  return supplyList;
}

void cUlpContext::ReportOutOfMemory(const cUlpNode* reporter)
{
  const QString text =
      TR("Out of memory: a user program may use at most %1 MB").arg(static_cast<qlonglong>(memoryLimit >> 20));
  if (reporter)
    reporter->ReportError(text);
  else
    ReportError(text, QString(), 0, mkError | mbOk);
  // Shown or not (a usage request shows nothing), the program ends here.
  runFlags |= urError;
  // From here on FitsWithStrings() refuses everything, even a request for 0 bytes.
  memorySpent = true;
}

// Tests the charge first and recounts the strings only when that fails. With a limit of 1000, 600
// used and 380 charged for strings, a request for 50 gives 1030; if the recount finds 200 bytes
// still alive, the sum is 850 and the request fits.
bool cUlpContext::FitsWithStrings(int64_t bytes)
{
  // A program whose budget is spent is ending: what it still evaluates on its way out
  // gets nothing, and no recount over its texts, each of which would walk them all.
  if (bytes < 0 || memorySpent)
    return false;
  if (memoryUsed + stringBytes + bytes <= memoryLimit)
    return true;
  // The charge only grows between counts: what it says may be long freed.
  stringBytes = CountUlpStringBytes();
  return memoryUsed + stringBytes + bytes <= memoryLimit;
}

// Books the bytes against the budget, but only after they were found to fit, so a refused request
// leaves the sum unchanged.
bool cUlpContext::ReserveMemory(int64_t bytes, const cUlpNode* reporter)
{
  if (!FitsWithStrings(bytes)) {
    ReportOutOfMemory(reporter);
    return false;
  }
  memoryUsed += bytes;
  return true;
}

// Asks without booking anything: the strings are charged separately, through ChargeStrings().
bool cUlpContext::CheckStringSize(int64_t bytes, const cUlpNode* reporter)
{
  if (!FitsWithStrings(bytes)) {
    ReportOutOfMemory(reporter);
    return false;
  }
  return true;
}

bool cUlpContext::ChargeStrings(int64_t bytes, const cUlpNode* reporter)
{
  // The amount may be negative. A recount may already have dropped those bytes, so the sum stops
  // at 0: 100 charged and 300 given back leaves 0, not -200.
  stringBytes = std::max<int64_t>(0, stringBytes + bytes);
  if (FitsWithStrings(0))
    return true;
  ReportOutOfMemory(reporter);
  return false;
}

// ---------------------------------------------------------------------------------
// Entry points

cUlpContext* GetUlpContext()
{
  // Null while no program runs, and the inner program's context during a nested run.
  return UlpState::context;
}

cUlpSymbolTable* GetUlpSymbolTable()
{
  return UlpState::symbols;
}

int GetUlpLiveContextCount()
{
  return UlpState::liveContexts;
}

int GetUlpFileError()
{
  // Belongs to the process and not to a context, so nested runs share it.
  return UlpState::fileError;
}

void SetUlpFileError(int code)
{
  UlpState::fileError = code;
}

// Returns the runner that was set before, so the caller can put it back; null brings back the
// parser.
cUlpRunner* SetUlpRunner(cUlpRunner* runner)
{
  cUlpRunner* previous = UlpState::runner;
  UlpState::runner = runner;
  return previous;
}

void CreateUlpRunContext(cUlpRunScope& scope, const QStringList& arguments, oDrawing* drawing,
                         cEditorWindow* window)
{
  ++UlpState::liveContexts;
  scope.previousContext = UlpState::context;
  scope.previousSymbols = UlpState::symbols;
  // Has to come before the context is made, because its constructor resets the scanner and pushes
  // the main file.
  scope.previousScanner = SaveUlpScanner();
  scope.context = new cUlpContext(arguments, drawing, window);
  UlpState::context = scope.context;
  scope.symbols = new cUlpSymbolTable;
  UlpState::symbols = scope.symbols;
  // Comes last because it enters the variables into the table that UlpState::symbols points to.
  scope.context->DefineBuiltinVariables();
}

// Returns 0 on success, the program's own exit level if that is not 0, and otherwise -1. Refuses a
// scope that is not the innermost run, since the parser and the scanner work on the current one.
int RunUlp(cUlpRunScope& scope)
{
  cUlpContext* context = scope.context;
  if (!context || context != UlpState::context)
    return -1;
  const QString name = QFileInfo(context->GetProgramFileName()).fileName();
  context->ShowRunningStatus(QString());
  if (context->ParseAndRun() != 0)
    return -1;
  const uint32_t flags = context->GetRunFlags();
  if (flags & urError)
    return -1;
  if (flags & urCanceled) {
    ShowStatusMessage(TR("%1: canceled").arg(name));
    return -1;
  }
  // An exit with level 0 goes on to the normal ending below.
  if ((flags & urExit) && context->GetErrorLevel() != 0) {
    ShowStatusMessage(TR("%1: finished (errorlevel %2)").arg(name).arg(context->GetErrorLevel()));
    return context->GetErrorLevel();
  }
  // A version is on record when the program asked for a newer one than this; the run then counts
  // as failed, though the parse itself returned 0.
  if (context->GetRequiredVersion() == 0) {
    // A changed group is shown again in the drawing window, which a run without a window does not
    // have.
    if (context->IsGroupChanged() && context->GetWindow() && context->GetDrawing())
      context->GetWindow()->GetDrawWindow()->SetPseudoObject(context->GetDrawing()->GetGroup(), true, false,
                                                             IdentityTransformation, false);
    ShowStatusMessage(TR("%1: finished").arg(name));
    return 0;
  }
  context->ReportError(TR("Requires KELVO version %1 or higher").arg(FormatPackedVersion(context->GetRequiredVersion())),
                       QString(), 0, mkError | mbOk);
  ShowStatusMessage(TR("%1: canceled").arg(name));
  return -1;
}

QString GetUlpExitCommand(cUlpRunScope& scope)
{
  // Has to be asked for before the scope is released; afterwards the answer is empty.
  return scope.context ? scope.context->GetExitCommand() : QString();
}

QString GetUlpUsageText(cUlpRunScope& scope)
{
  cUlpContext* context = scope.context;
  if (!context)
    return QString();
  // Set before the parse, so that errors in the program bring up no message.
  context->SetCheckOnly(true);
  if (UlpState::runner)
    return UlpState::runner->GetUsageText(*context);
  // The result is not looked at: the usage text may have been set before the parse stopped.
  context->ParseAndRun();
  QString usage;
  if (cUlpNode* variable = context->GetBuiltinVariable("usage"))
    if (const QString* text = variable->GetStringValue())
      usage = *text;
  if (usage.isEmpty() && context->GetRequiredVersion() != 0)
    usage = TR("Requires KELVO version %1 or higher").arg(FormatPackedVersion(context->GetRequiredVersion()));
  return usage;
}

// Does nothing for a scope that was not set up or is already released, so a second call does not
// lower the run count again.
void ReleaseUlpRunContext(cUlpRunScope& scope)
{
  if (!scope.context)
    return;
  // The table goes first, as its symbols refer to variables that the context's destructor deletes.
  delete scope.symbols;
  delete scope.context;
  scope.symbols = nullptr;
  scope.context = nullptr;
  UlpState::context = scope.previousContext;
  UlpState::symbols = scope.previousSymbols;
  // Comes after the context is deleted, because its destructor resets the scanner and would wipe
  // out the restored state.
  RestoreUlpScanner(scope.previousScanner);
  scope.previousScanner.reset();
  --UlpState::liveContexts;
}

bool IsUlpRunning()
{
  // Already true while CreateUlpRunContext is still building the context, as the count goes up
  // first.
  return UlpState::liveContexts > 0;
}

QString GetUlpFileName()
{
  return UlpState::context ? UlpState::context->GetProgramFileName() : QString();
}
