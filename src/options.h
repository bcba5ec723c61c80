// Command-line machinery: single-letter options bound to program variables, read from
// an environment variable, the process arguments and "@" response files.
//
// After the parse the options keep their values and the source each value came from,
// so that later code can read them (GetOptionValue) and override them from other
// sources (SetOptionValue) without beating values the user typed.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <vector>

// Where an option value came from. 0 means the value is still the default.
enum : int {
  osDefault = 0,
  osEnvironment = 1,
  osCommandLine = 3,
  osResponseFile = 5,
};

class cOption {
public:
  cOption(char letter, const QString& help, bool takesArgument);
  virtual ~cOption() = default;

  // Copies the current value of the bound variable to destination when variable is
  // (one of) the variables this option is bound to.
  virtual bool GetValue(void* destination, const void* variable) const;
  // Stores value into the bound variable when variable is it; index is used by byte
  // tables only (negative: the whole table).
  virtual bool SetValue(const void* value, void* variable, int index);
  // Interprets text as the option's parameter (for flags: what follows the letter) and
  // returns the first character not consumed, or null on failure.
  virtual const char* Parse(const char* text) = 0;
  // The short hint shown after the letter in the usage text.
  virtual const char* GetArgumentHint() const;
  // The level of the source that set the value. Tables keep one per entry (index at
  // or above 0); the whole table (negative index) answers the highest of them.
  virtual int GetSource(int index) const;
  // Records the source of a value just stored; index as in SetValue.
  virtual void SetSource(int level, int index);
  // The entry the last Parse set, for tables; -1 for everything else.
  virtual int GetParsedIndex() const;

  // The usage entry: letter, hint and help text in fixed columns.
  QByteArray GetHelpEntry() const;
  void ReportInvalidParameter(const char* text) const;

  char letter;
  QString help;
  int source = osDefault;
  bool takesArgument;
  cOption* next = nullptr;
};

class cOptionFlag : public cOption {
public:
  cOptionFlag(char letter, const QString& help, bool* variable, bool defaultValue);
  bool GetValue(void* destination, const void* variable) const override;
  bool SetValue(const void* value, void* variable, int index) override;
  const char* Parse(const char* text) override;
  const char* GetArgumentHint() const override;

private:
  bool* variable;
};

// A null default leaves the text null until the option is given, so that users can
// tell "given empty" from "not given".
class cOptionString : public cOption {
public:
  cOptionString(char letter, const QString& help, QString* variable, const char* defaultText);
  bool GetValue(void* destination, const void* variable) const override;
  bool SetValue(const void* value, void* variable, int index) override;
  const char* Parse(const char* text) override;
  const char* GetArgumentHint() const override;

protected:
  QString* variable;
};

// A string naming a file that must exist and be readable.
class cOptionFile : public cOptionString {
public:
  using cOptionString::cOptionString;
  const char* Parse(const char* text) override;
};

class cOptionDouble : public cOption {
public:
  cOptionDouble(char letter, const QString& help, double* variable, double defaultValue, double minimum,
                double maximum);
  bool GetValue(void* destination, const void* variable) const override;
  bool SetValue(const void* value, void* variable, int index) override;
  const char* Parse(const char* text) override;
  const char* GetArgumentHint() const override;

protected:
  double* variable;
  double minimum;
  double maximum;
};

// A signed number that sets a minus and a plus value: "+x" only the plus value, "-x"
// only the minus value, "x" both (as absolute values).
class cOptionDoubles : public cOptionDouble {
public:
  cOptionDoubles(char letter, const QString& help, double* minusVariable, double* plusVariable,
                 double defaultValue, double minimum, double maximum);
  bool GetValue(void* destination, const void* variable) const override;
  bool SetValue(const void* value, void* variable, int index) override;
  const char* Parse(const char* text) override;

private:
  double scratch = 0.0;
  double* minusVariable;
  double* plusVariable;
};

class cOptionLong : public cOption {
public:
  cOptionLong(char letter, const QString& help, int* variable, int defaultValue, int minimum, int maximum);
  bool GetValue(void* destination, const void* variable) const override;
  bool SetValue(const void* value, void* variable, int index) override;
  const char* Parse(const char* text) override;
  const char* GetArgumentHint() const override;

protected:
  // Reports a value outside the limits, with the limits as text.
  virtual QString FormatLimit(int limit) const;
  // Stores the value and checks the range; false (with the message) when outside.
  bool StoreChecked(long long value);

  int* variable;
  int minimum;
  int maximum;
};

// A length in internal units; a number without unit is in the option's unit.
class cOptionUnit : public cOptionLong {
public:
  // Default and limits in the option's unit; limits beyond 32 bits are clamped.
  cOptionUnit(char letter, const QString& help, int* variable, double defaultValue, int unit, double minimum,
              double maximum);
  const char* Parse(const char* text) override;

protected:
  QString FormatLimit(int limit) const override;

private:
  int unit;
};

// The "n=" part of an indexed option.
class cOptionIndex : public cOption {
public:
  cOptionIndex(char letter, const QString& help, int minimum, int maximum);
  const char* Parse(const char* text) override;
  int GetIndex() const { return index; }

private:
  int index = 0;
  int minimum;
  int maximum;
};

// A table of bytes set entry by entry with "index=value".
class cOptionUcharA : public cOptionLong {
public:
  // The array must hold length + 1 bytes: an index equal to length is accepted.
  cOptionUcharA(char letter, const QString& help, unsigned char* array, const unsigned char* defaults,
                int indexMinimum, int length, unsigned char valueMinimum, unsigned char valueMaximum);
  bool GetValue(void* destination, const void* variable) const override;
  bool SetValue(const void* value, void* variable, int index) override;
  const char* Parse(const char* text) override;
  int GetSource(int index) const override;
  void SetSource(int level, int index) override;
  int GetParsedIndex() const override;

private:
  int scratch = 0;
  cOptionIndex indexOption;
  unsigned char* array;
  int length;
  // An entry the user set must survive a weaker source offering another entry.
  std::vector<int> entrySources;
};

// An option that is no longer supported: accepted in the table, rejected when used.
class cOptionObsolete : public cOption {
public:
  explicit cOptionObsolete(char letter);
  const char* Parse(const char* text) override;
};

// One source of argument tokens read byte by byte.
class cResponseFile {
public:
  cResponseFile(const QByteArray& path, std::FILE* stream);
  virtual ~cResponseFile();
  // The next byte as 0 to 255, or -1 at the end.
  virtual int GetChar();

  QByteArray path;
  std::FILE* stream;
  cResponseFile* next = nullptr;
  int source = osResponseFile;
  // Read to the end; removed from the stack before the next token is read.
  bool ended = false;
};

// The options held in an environment variable.
class cResponseEnv : public cResponseFile {
public:
  explicit cResponseEnv(const QByteArray& text);
  int GetChar() override;

private:
  QByteArray text;
  int position = 0;
};

class cArguments {
public:
  // arguments[0] is the program path and never parsed. The environment variable, when
  // set and not empty, is read before the arguments, so the command line overrides it.
  cArguments(const QString& banner, const QString& programName, const QStringList& arguments,
             const QString& positionalSynopsis, const QString& environmentVariable);
  virtual ~cArguments();
  cArguments(const cArguments&) = delete;
  cArguments& operator=(const cArguments&) = delete;

  // Every token that is not an option. The base rejects it.
  virtual bool HandleArgument(const char* token);
  // True when every token was taken without error. Also false after a usage request.
  virtual bool Parse();

  // Takes ownership. The list stays sorted by letter; equal letters keep their order.
  void AddOption(cOption* option);
  cOption* FindOption(char letter) const;
  void PrintUsage() const;
  void ReportError(const QString& text);

  // The value of the option bound to variable, and the source it came from (0 when it
  // is the default or no option is bound to the variable, which then stays unchanged).
  int GetOptionValue(void* destination, const void* variable) const;
  // A value from outside the command line. It replaces the option's value when the
  // option's source is below the protection level or source is at or above it; for
  // an entry of a table (index at or above 0) the entry's own source counts.
  void SetOptionValue(const void* value, void* variable, int source, int index = -1);
  void SetProtectionLevel(int level) { protectionLevel = level; }
  int GetProtectionLevel() const { return protectionLevel; }

  bool HasSeenArguments() const { return seen; }
  bool HasError() const { return error; }

private:
  bool ReadResponseToken(QByteArray& token);
  bool NextToken(QByteArray& token);
  bool OpenResponseFile(const QByteArray& name, int source);
  void PushSource(cResponseFile* source);
  void PopSource();

  QString banner;
  QString programName;
  QString positionalSynopsis;
  bool seen = false;
  int currentSource = osCommandLine;
  int protectionLevel = 4;
  cResponseFile* responseStack = nullptr;
  std::vector<QByteArray> argumentList;
  int argumentIndex = 0;
  bool error = false;
  cOption* options = nullptr;
};
