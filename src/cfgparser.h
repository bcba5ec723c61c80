// The sectioned text files of the program (legacy CAM jobs, device definitions,
// autorouter parameters, saved window state): "[LABEL]" lines open sections, a
// section's lines are parameters "NAME[index] = value", and "@LABEL" includes another
// section of the same file. The classes of those files derive from cCfgParser and
// accept their own parameters in ParseParameter.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>

class cCfgParser {
public:
  // Includes nest up to this depth.
  static constexpr int MaxLevel = 98;

  // The stream is not owned; the file name appears in messages.
  cCfgParser(std::FILE* stream, const QString& fileName);
  // For classes that only write.
  cCfgParser();
  virtual ~cCfgParser() = default;
  cCfgParser(const cCfgParser&) = delete;
  cCfgParser& operator=(const cCfgParser&) = delete;

  // Accepts one parameter (name in upper case, index null when there is none); the
  // base accepts none.
  virtual bool ParseParameter(const QString& name, const QString& value, const QString& index);
  // Shows "<file>(<line>): message" as an error when the message is not empty, and
  // marks the parse as failed in any case.
  virtual void ReportError(const QString& message);
  // Makes stream the parser's stream and writes "[label]" (with a blank line before it
  // when the stream is not at its start) and, when a type is given, its Type line. A
  // null label writes nothing.
  virtual bool WriteSectionHeader(std::FILE* stream, const QString& label, const QString& type = QString());

  // Rewinds and looks for the section line of label (ignoring case); reading goes on
  // after it. A missing label is shown when report is set, but is no parse error.
  bool SeekLabel(const QString& label, bool report);
  // The labels of the section lines from the current position to the end; empty after
  // an error.
  QStringList ListSections();
  // Hands every parameter of the current section to ParseParameter, continuing where
  // other stands when it is given. False after any error.
  bool ReadParameters(cCfgParser* other = nullptr);
  // 1 when a parameter was read; otherwise the status: 0 at the end of the section,
  // -1 after an error.
  int ReadParameterLine(QString& name, QString& value, QString& index);
  // The next trimmed line that is neither empty nor a comment; null at the end. In
  // section mode includes are followed and the section ends at the next label.
  QString ReadLine(bool sectionMode);

  // Writes "name=\"value\"" with the quotes inside the value escaped.
  void WriteLine(const QString& line);
  // A value with language sections is written as one line "name[code]" per language.
  void WriteParameter(const QString& name, const QString& value);
  void WriteIntList(const QString& name, const int* values, int count);

  std::FILE* GetStream() const { return stream; }
  const QString& GetFileName() const { return fileName; }
  int GetStatus() const { return status; }
  int GetLevel() const { return level; }
  // The number of the line read last, counted from the start of the file.
  int GetLineNumber() const { return lineNumbers[level]; }

private:
  friend QString GetSectionParameter(cCfgParser& parser, const QString& label, const QString& name);
  // "<file>(<line>): Unknown label: <label>" for an include of a missing section, once
  // for each label however often the reading passes the include.
  void ReportUnknownLabel(const QString& label, int line);

  QStringList reportedLabels;
  std::FILE* stream = nullptr;
  QString fileName;
  int status = 0;
  int level = 0;
  long resumePositions[MaxLevel + 1] = {};
  uint16_t lineNumbers[MaxLevel + 2] = {};
};

// The value of the last parameter called name (upper case) in the section label; null
// when there is none.
QString GetSectionParameter(cCfgParser& parser, const QString& label, const QString& name);
// 0 for "0", "NO", "OFF"; 1 for "1", "YES", "ON" (any case); -1 for anything else.
int ParseBool(const QString& text);
// N for a text "name.N" with 1 <= N <= maximum, else -1.
int ParseIndexedName(const QString& text, const QString& name, int maximum);
// The blank-separated words of text as decimal numbers (0 when not a number) into the
// first count elements.
bool ParseIntList(const QString& text, int* values, int count);
