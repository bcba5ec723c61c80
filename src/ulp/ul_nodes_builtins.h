// The leaf built-ins of the user language: strings and sorting, output and files, the
// clock, the system, configuration and environment, the network and XML. None of them
// reads the design. Each checks its arguments when it is built and does its work in
// Execute, over the value model of ul_nodes.
#pragma once

#include "ulp/ul_nodes.h"

#include <QString>
#include <QThread>

#include <vector>

struct cUlpSymbol;

// A built-in called with an argument list: the list is owned, its elements are reached
// by position.
class cUlpArgumentNode : public cUlpNode {
public:
  ~cUlpArgumentNode() override;

protected:
  cUlpArgumentNode(uint16_t kind, int which, cUlpNode* arguments);
  // Null past the last argument.
  cUlpNode* Argument(int k) const { return k < static_cast<int>(items.size()) ? items[k] : nullptr; }
  int ArgumentCount() const { return static_cast<int>(items.size()); }
  QString BuiltinName() const;
  void RunArguments();

  int which;
  cUlpNode* arguments;
  std::vector<cUlpNode*> items;
};

// The definition of the whole array an argument names (a reference without index), or
// null.
cUlpNode* GetReferencedArray(cUlpNode* argument);
// The definition of the variable a reference names, or null.
cUlpNode* GetReferencedVariable(cUlpNode* argument);
// Writes the value into the variable or array element a reference names.
void StoreThroughReference(cUlpNode* reference, cUlpNode* value);

// ---- Strings and sorting ----

class cUlpStr : public cUlpArgumentNode {
public:
  cUlpStr(int which, cUlpNode* arguments);
  bool Execute() override;
};

class cUlpChr : public cUlpArgumentNode {
public:
  cUlpChr(int which, cUlpNode* arguments);
  bool Execute() override;
};

class cUlpStrSplit : public cUlpArgumentNode {
public:
  explicit cUlpStrSplit(cUlpNode* arguments);
  bool Execute() override;
};

class cUlpStrJoin : public cUlpArgumentNode {
public:
  explicit cUlpStrJoin(cUlpNode* arguments);
  bool Execute() override;
};

class cUlpStrRegExp : public cUlpArgumentNode {
public:
  explicit cUlpStrRegExp(cUlpNode* arguments);
  bool Execute() override;
};

class cUlpLookup : public cUlpArgumentNode {
public:
  explicit cUlpLookup(cUlpNode* arguments);
  bool Execute() override;
};

// sort(count, arrays...): in place, or through an index array when more than one array
// is given.
class cUlpSort : public cUlpArgumentNode {
public:
  explicit cUlpSort(cUlpNode* arguments);
  bool Execute() override;
};

// ---- Output and files ----

class cUlpOutput : public cUlpNode {
public:
  cUlpOutput(cUlpNode* fileName, cUlpNode* mode, cUlpNode* statement);
  ~cUlpOutput() override;
  bool Execute() override;

private:
  // The mode letters into modeText and force; false (reported) for a letter outside them.
  bool ExamineMode(const QString& mode);

  cUlpNode* fileName;
  cUlpNode* mode;
  cUlpNode* statement;
  QString modeText;
  bool force = false;
  bool modeValid = true;
};

class cUlpPrintf : public cUlpArgumentNode {
public:
  // printf: destination null; sprintf: the destination variable and its index or null.
  cUlpPrintf(cUlpSymbol* destination, cUlpNode* index, cUlpNode* arguments);
  ~cUlpPrintf() override;
  bool Execute() override;

private:
  cUlpNode* destination = nullptr;
  cUlpNode* index = nullptr;
};

// The text of a printf format over its arguments (the first element is the format).
// False with the message of the first error; the text is then what was formatted so far
// (complete for "Less format specifiers than arguments").
// An error text left empty: the text would not fit the run's memory budget, which was
// reported at the reporter.
bool FormatPrintfArguments(const std::vector<cUlpNode*>& arguments, const cUlpNode* reporter, QString* text,
                           QString* error);

class cUlpFile : public cUlpArgumentNode {
public:
  cUlpFile(int which, cUlpNode* arguments);
  bool Execute() override;
};

class cUlpFileGlob : public cUlpArgumentNode {
public:
  explicit cUlpFileGlob(cUlpNode* arguments);
  bool Execute() override;
};

class cUlpFileRead : public cUlpArgumentNode {
public:
  explicit cUlpFileRead(cUlpNode* arguments);
  bool Execute() override;
};

class cUlpFileDialog : public cUlpArgumentNode {
public:
  cUlpFileDialog(int which, cUlpNode* arguments);
  bool Execute() override;
};

class cUlpFileError : public cUlpNode {
public:
  cUlpFileError();
  bool Execute() override;
};

class cUlpFDL : public cUlpArgumentNode {
public:
  explicit cUlpFDL(cUlpNode* arguments);
  bool Execute() override;
};

// ---- System, time, configuration and environment ----

class cUlpTime : public cUlpArgumentNode {
public:
  cUlpTime(int which, cUlpNode* arguments);
  bool Execute() override;
};

class cUlpSleep : public cUlpArgumentNode {
public:
  explicit cUlpSleep(cUlpNode* arguments);
  bool Execute() override;
};

class cUlpStatus : public cUlpArgumentNode {
public:
  explicit cUlpStatus(cUlpNode* arguments);
  bool Execute() override;
};

class cUlpSystem : public cUlpArgumentNode {
public:
  explicit cUlpSystem(cUlpNode* arguments);
  bool Execute() override;
};

// Runs one command line to its end and keeps the exit code; -1 when it cannot start.
class cSystemThread : public QThread {
public:
  explicit cSystemThread(const QString& commandLine) : commandLine(commandLine) {}
  int GetExitCode() const { return exitCode; }

protected:
  void run() override;

private:
  QString commandLine;
  int exitCode = -1;
};

class cUlpMath : public cUlpArgumentNode {
public:
  cUlpMath(int which, cUlpNode* arguments);
  bool Execute() override;
};

class cUlpPalette : public cUlpArgumentNode {
public:
  explicit cUlpPalette(cUlpNode* arguments);
  bool Execute() override;
};

class cUlpLanguage : public cUlpNode {
public:
  cUlpLanguage();
  bool Execute() override;
};

class cUlpCountry : public cUlpNode {
public:
  cUlpCountry();
  bool Execute() override;
};

class cUlpVariant : public cUlpNode {
public:
  cUlpVariant();
  bool Execute() override;
};

class cUlpSetVariant : public cUlpArgumentNode {
public:
  explicit cUlpSetVariant(cUlpNode* arguments);
  bool Execute() override;
};

class cUlpCfg : public cUlpArgumentNode {
public:
  cUlpCfg(int which, cUlpNode* arguments);
  bool Execute() override;
};

// ---- Network and XML ----

class cUlpNet : public cUlpArgumentNode {
public:
  cUlpNet(int which, cUlpNode* arguments);
  bool Execute() override;
};

class cUlpNetError : public cUlpNode {
public:
  cUlpNetError();
  bool Execute() override;
};

class cUlpXML : public cUlpArgumentNode {
public:
  cUlpXML(int which, cUlpNode* arguments);
  bool Execute() override;
};

// The node of a leaf built-in call (not output, sort or sprintf), or null when the
// keyword is none of them.
cUlpNode* MakeUlpLeafBuiltin(int keyword, cUlpNode* arguments);
