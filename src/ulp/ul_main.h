// Running a user program. The run context holds everything a program needs besides its
// syntax tree: the input files, the built-in variables, the exit state, the drawing and
// the editor window it runs in. One context and one symbol table are current while a
// program is parsed or runs; a run scope remembers the ones it replaced, so that a
// usage text can be read while another program is current.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <memory>

class cEditorWindow;
class cUlpNode;
class oAny;
class oInstance;
class oPart;
class oPin;
class oSchematicBase;
class oText;
class cUlpSymbolTable;
class oDrawing;
class SheetSupplyList;

// Run flags.
enum : uint32_t {
  urBreak = 0x01,
  urContinue = 0x02,
  urReturn = 0x04,
  urExit = 0x08,
  urError = 0x10,
  urCanceled = 0x20,
  urStopping = urExit | urError | urCanceled,
};

enum : int {
  UlpMaxIncludeDepth = 10,
  UlpMaxFilesRead = 50,
  // The program's own version as #require compares it: 9.6.2.
  UlpOwnVersion = 9 << 16 | 6 << 8 | 2,
};

// The last error shown in a run: where, and what.
struct cUlpErrorRecord {
  QString fileName;
  int line = 0;
  int column = 0;  // from 1; 0 when unknown
  QString text;
};

// What the pin-reference loops look up again and again while a program walks the nets
// of a schematic: which gate of a part is placed by which instance (for the schematic
// and each module met so far), whether a power pin of a placed gate is wired (and so
// not an implicit supply pin), and whether a gate has a power pin at all.
struct cUlpConnectivityCache {
  QSet<const oSchematicBase*> filledBases;
  QHash<const oPart*, QHash<const oAny*, oInstance*>> placedGates;
  QHash<QPair<const oInstance*, const oPin*>, bool> wiredPowerPins;
  QHash<const oAny*, bool> powerGates;

  void Clear()
  {
    filledBases.clear();
    placedGates.clear();
    wiredPowerPins.clear();
    powerGates.clear();
  }
};

class cUlpContext {
public:
  cUlpContext(const QStringList& arguments, oDrawing* drawing, cEditorWindow* window);
  ~cUlpContext();
  cUlpContext(const cUlpContext&) = delete;
  cUlpContext& operator=(const cUlpContext&) = delete;

  // -1 when the main file could not be opened; else the parser's result (0 accepted,
  // 1 syntax error or stop, 2 out of memory).
  int ParseAndRun();
  // A null file name stands for the current input position. Returns the button the
  // user pressed, 0 when nothing was shown.
  int ReportError(const QString& text, const QString& file, int line, int flags, int column = 0);
  void ShowRunningStatus(const QString& text);
  QString GetCurrentFileName() const;
  int GetCurrentLine() const;
  // The column of the token being read, from 1.
  int GetCurrentColumn() const;
  SheetSupplyList* GetSupplyList();
  cUlpConnectivityCache& GetConnectivityCache() { return connectivity; }
  // While a cross-reference loop runs its body, a gate's symbol shows only the
  // cross-reference text of that gate (null when the gate is not placed).
  bool IsXrefMode() const { return xrefMode; }
  const oText* GetXrefText() const { return xrefText; }
  void SetXrefMode(bool on, const oText* text)
  {
    xrefMode = on;
    xrefText = on ? text : nullptr;
  }

  // Include files. The scanner asks for a file named in a directive; the main file is
  // opened by the context itself, without a search.
  bool OpenSourceFile(const QString& name, bool search);
  // The current file ended: back to the including one. False when it was the main file.
  bool CloseSourceFile();

  // The usage-text request: parse only, open no include file, show no error.
  bool IsCheckOnly() const { return checkOnly; }
  void SetCheckOnly(bool on) { checkOnly = on; }
  uint32_t GetRunFlags() const { return runFlags; }
  void SetRunFlags(uint32_t bits) { runFlags |= bits; }
  void ClearRunFlags(uint32_t bits) { runFlags &= ~bits; }
  int GetErrorLevel() const { return errorlevel; }
  void SetErrorLevel(int level) { errorlevel = level; }
  const QString& GetExitCommand() const { return exitCommand; }
  void SetExitCommand(const QString& command) { exitCommand = command; }
  uint32_t GetRequiredVersion() const { return requiredVersion; }
  void SetRequiredVersion(uint32_t version) { requiredVersion = version; }
  bool IsGroupChanged() const { return groupChanged; }
  void SetGroupChanged() { groupChanged = true; }
  int GetIncludeDepth() const { return includeDepth; }
  QStringList GetIncludeDirectories() const { return includeDirectories; }
  QString GetLanguage() const { return language; }
  QString GetCountry() const { return country; }
  int GetStartTime() const { return startTime; }
  oDrawing* GetDrawing() const { return drawing; }
  cEditorWindow* GetWindow() const { return window; }
  const QStringList& GetArguments() const { return arguments; }
  // The program file as it was named.
  QString GetProgramFileName() const { return arguments.value(0); }
  const cUlpErrorRecord& GetLastError() const { return lastError; }
  cUlpNode* GetBuiltinVariable(const char* name) const;

  // The scanner's buffer for the string constant being read.
  QByteArray& GetStringBuffer() { return stringBuffer; }
  // The line counter of the current file, counted up by the scanner.
  void CountLine();

  // The memory a run may take for array elements and strings: Option.UlpMemoryLimit
  // megabytes. Growth beyond it is reported at the node and ends the program.
  int64_t GetMemoryLimit() const { return memoryLimit; }
  bool ReserveMemory(int64_t bytes, const cUlpNode* reporter);
  // Whether a string of that many bytes would fit beside what the run holds.
  bool CheckStringSize(int64_t bytes, const cUlpNode* reporter);
  // What a string that was made, grew or shrank adds to the run's strings (negative
  // when it gives back); false after the report when the run then holds too much.
  bool ChargeStrings(int64_t bytes, const cUlpNode* reporter);
  void ReportOutOfMemory(const cUlpNode* reporter);

  // Declaration state of the parser.
  int declarationType = 0;
  bool numericDeclaration = false;
  bool projectPrefix = false;
  int enumValue = 0;
  int loopDepth = 0;
  int switchDepth = 0;
  int functionDepth = 0;
  int returnType = 0;
  // The call of the user function main, once one is defined.
  cUlpNode* mainCall = nullptr;
  // The user-function call that runs now; null at top level.
  cUlpNode* currentCall = nullptr;
  // Nested user-function calls, and where the stack stood when the program started, so
  // that runaway recursion ends as an error of the program instead of the process.
  int callDepth = 0;
  const char* stackBase = nullptr;
  int64_t stackBudget = 0;
  bool usageSet = false;
  // Where the node that the parser builds next begins: its first token, not the token
  // the parser looks at.
  bool hasNodePosition = false;
  QString nodeFile;
  int nodeLine = 0;
  int nodeColumn = 0;

  // Defines the built-in variables in the current symbol table, in their order.
  void DefineBuiltinVariables();

private:
  void RestoreVariant();

  SheetSupplyList* supplyList = nullptr;
  cUlpConnectivityCache connectivity;
  bool xrefMode = false;
  const oText* xrefText = nullptr;
  int includeDepth = -1;
  std::FILE* mainFile = nullptr;
  std::FILE* currentFile = nullptr;
  cUlpNode* argcVariable = nullptr;
  cUlpNode* argvVariable = nullptr;
  cUlpNode* usageVariable = nullptr;
  cUlpNode* pathLbr = nullptr;
  cUlpNode* pathDru = nullptr;
  cUlpNode* pathUlp = nullptr;
  cUlpNode* pathScr = nullptr;
  cUlpNode* pathCam = nullptr;
  cUlpNode* pathEpf = nullptr;
  cUlpNode* pathSim = nullptr;
  cUlpNode* pathUsr = nullptr;
  cUlpNode* usedLibraries = nullptr;
  int errorlevel = 0;
  QString exitCommand;
  uint32_t runFlags = 0;
  QByteArray stringBuffer;
  oDrawing* drawing;
  cEditorWindow* window;
  bool groupChanged = false;
  bool checkOnly = false;
  uint32_t requiredVersion = 0;
  int lines[UlpMaxIncludeDepth] = {};
  QStringList filesRead;
  QString includeStack[UlpMaxIncludeDepth];
  // The open files of the levels below the current one.
  std::FILE* includeFiles[UlpMaxIncludeDepth] = {};
  QString language;
  QString country;
  QStringList includeDirectories;
  int startTime = 0;
  QString startVariant;

  QStringList arguments;
  int64_t memoryLimit = 0;
  int64_t memoryUsed = 0;
  // The strings of the run, as charged since they were last counted: never less than
  // what they hold, since what they give back is known only when they are counted.
  int64_t stringBytes = 0;
  // Set once the budget's error is reported: the program ends, and what it still
  // evaluates on its way out gets no memory.
  bool memorySpent = false;
  // Counts the strings when the charge says the budget would be exceeded; whether the
  // bytes then fit.
  bool FitsWithStrings(int64_t bytes);
  cUlpErrorRecord lastError;

  friend class cUlpTestAccess;
};

// What one run replaced, kept by the caller from create to release.
struct cUlpRunScope {
  cUlpContext* previousContext = nullptr;
  cUlpSymbolTable* previousSymbols = nullptr;
  std::shared_ptr<void> previousScanner;
  cUlpContext* context = nullptr;
  cUlpSymbolTable* symbols = nullptr;
};

// The current context and symbol table: null while no program is parsed or runs.
cUlpContext* GetUlpContext();
cUlpSymbolTable* GetUlpSymbolTable();
int GetUlpLiveContextCount();
// The last failing file operation's code, read and reset by the file built-ins.
int GetUlpFileError();
void SetUlpFileError(int code);

// Makes a new context for the program (the first argument) current; drawing and
// window may be null.
void CreateUlpRunContext(cUlpRunScope& scope, const QStringList& arguments, oDrawing* drawing,
                         cEditorWindow* window);
// -1 when the program failed, was canceled or needs a newer version; its nonzero
// errorlevel; else 0. The outcome is shown in the status line.
int RunUlp(cUlpRunScope& scope);
QString GetUlpExitCommand(cUlpRunScope& scope);
QString GetUlpUsageText(cUlpRunScope& scope);
void ReleaseUlpRunContext(cUlpRunScope& scope);
// True while a run context lives.
bool IsUlpRunning();
// The program file of the current context; empty without one.
QString GetUlpFileName();

// Stands in for the parser in tests: Run takes the place of parsing and executing
// (0 accepted, 1 failed) and may set run flags, the errorlevel and the exit command.
class cUlpRunner {
public:
  virtual ~cUlpRunner() = default;
  virtual int Run(cUlpContext& context) = 0;
  virtual QString GetUsageText(const cUlpContext& context) = 0;
};

// The previous runner is returned; null removes it. The caller keeps ownership.
cUlpRunner* SetUlpRunner(cUlpRunner* runner);
