/*
 * Parses option text into bound variables. A value option writes its default into its variable on
 * construction, before any parsing. cArguments keeps the options sorted by letter and takes tokens
 * from a stack of text sources first, then from the argument list; a token starting with @ pushes
 * another file onto the stack. An option's Parse gets the text after its letter and returns where
 * it stopped, or null to end the parsing. The source of a value is recorded with it, which
 * GetOptionValue reports and SetOptionValue weighs against the protection level.
 */
#include "options.h"

#include "cstools.h"
#include "files.h"
#include "geometry/units.h"
#include "kelvoassert.h"

#include <QFile>
#include <QFileInfo>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>

namespace Options {

// The longest token a response file or the options variable may hold.
const int MaxTokenLength = 32767;

void WriteStderr(const QString& text)
{
  std::fputs(text.toLocal8Bit().constData(), stderr);
  std::fflush(stderr);
}

QString Letter(char letter)
{
  return QString(QChar::fromLatin1(letter));
}

// Limits in general notation with up to 6 significant digits.
QString FormatDoubleLimit(double limit)
{
  // 100000 is printed as such, 1000000 as 1e+06.
  return QString::asprintf("%g", limit);
}

// The three range messages of numbers: one-sided when the other side is unbounded.
void ReportRange(char letter, bool openAbove, bool openBelow, const QString& minimum, const QString& maximum)
{
  QString text;
  if (openAbove)
    text = TR("Parameter for option -%1 must be >= %2\n").arg(Letter(letter), minimum);
  else if (openBelow)
    text = TR("Parameter for option -%1 must be <= %2\n").arg(Letter(letter), maximum);
  else
    text = TR("Parameter for option -%1 must be in the range %2...%3\n").arg(Letter(letter), minimum, maximum);
  WriteStderr(text);
}

// The C library's integer conversion, held to 64 bits; empty text reads as 0.
long long ParseInteger(const char* text, const char** end)
{
  errno = 0;
  char* stop = nullptr;
  // On overflow strtoll returns the nearest 64-bit limit, so an overlong number still lies far
  // outside the int range and fails the callers' limit tests.
  long long value = std::strtoll(text, &stop, 10);
  *end = stop;
  return value;
}

} // namespace Options

// ---------------------------------------------------------------------------------
// cOption

cOption::cOption(char letter, const QString& help, bool takesArgument)
  : letter(letter), help(help), takesArgument(takesArgument)
{
}

bool cOption::GetValue(void*, const void*) const
{
  // The answer of an option that is bound to no variable; a search through the option list then
  // moves on to the next one.
  return false;
}

bool cOption::SetValue(const void*, void*, int)
{
  return false;
}

const char* cOption::GetArgumentHint() const
{
  return "";
}

int cOption::GetSource(int) const
{
  return source;
}

void cOption::SetSource(int level, int)
{
  source = level;
}

int cOption::GetParsedIndex() const
{
  // -1 stands for the option as a whole, which SetSource of a table takes as marking its entries
  // together.
  return -1;
}

QByteArray cOption::GetHelpEntry() const
{
  // The entry is 2 + 1 + 3 + 2 + 30 = 38 bytes wide when hint and help fit. Longer texts are not
  // cut, so they push a second column to the right.
  const QByteArray helpText = help.toLocal8Bit();
  return QByteArray(" -") + letter + QByteArray(GetArgumentHint()).leftJustified(3, ' ') + "  " +
         helpText.leftJustified(30, ' ');
}

void cOption::ReportInvalidParameter(const char* text) const
{
  Options::WriteStderr(TR("invalid parameter for option -%1: %2\n").arg(Options::Letter(letter), QString::fromLocal8Bit(text)));
}

// ---------------------------------------------------------------------------------
// Flags

cOptionFlag::cOptionFlag(char letter, const QString& help, bool* variable, bool defaultValue)
  : cOption(letter, help, false), variable(variable)
{
  *variable = defaultValue;
}

bool cOptionFlag::GetValue(void* destination, const void* variable) const
{
  // The variable's address identifies the option. The caller's destination must have the type this
  // class copies, since the void pointers check nothing.
  if (variable != this->variable)
    return false;
  *static_cast<bool*>(destination) = *this->variable;
  return true;
}

bool cOptionFlag::SetValue(const void* value, void* variable, int)
{
  if (variable != this->variable)
    return false;
  *this->variable = *static_cast<const bool*>(value);
  return true;
}

const char* cOptionFlag::Parse(const char* text)
{
  // A sign right after the letter belongs to the flag: -a-b+ clears a and sets b. Without a sign
  // nothing is consumed, so in -ab the b is read as the next option.
  if (*text == '+' || *text == '-') {
    *variable = *text == '+';
    return text + 1;
  }
  *variable = true;
  return text;
}

const char* cOptionFlag::GetArgumentHint() const
{
  // Shows the current value, so a usage text printed in the middle of parsing reflects the flags
  // read so far.
  return *variable ? "+" : "-";
}

// ---------------------------------------------------------------------------------
// Strings and files

cOptionString::cOptionString(char letter, const QString& help, QString* variable, const char* defaultText)
  : cOption(letter, help, true), variable(variable)
{
  *variable = defaultText ? QString::fromLatin1(defaultText) : QString();
}

bool cOptionString::GetValue(void* destination, const void* variable) const
{
  if (variable != this->variable)
    return false;
  *static_cast<QString*>(destination) = *this->variable;
  return true;
}

bool cOptionString::SetValue(const void* value, void* variable, int)
{
  if (variable != this->variable)
    return false;
  *this->variable = *static_cast<const QString*>(value);
  return true;
}

const char* cOptionString::Parse(const char* text)
{
  QString value = QFile::decodeName(QByteArray(text));
  // Given empty is not the same as not given.
  if (value.isNull())
    value = QLatin1String("");
  *variable = value;
  // The whole rest of the token is the value, so no further option letter can follow in it.
  return text + std::strlen(text);
}

const char* cOptionString::GetArgumentHint() const
{
  return "xxx";
}

const char* cOptionFile::Parse(const char* text)
{
  // Tested before the variable is written, so an unreadable file leaves the previous name in
  // place.
  const QFileInfo file(QFile::decodeName(QByteArray(text)));
  if (!file.isFile() || !file.isReadable()) {
    Options::WriteStderr(TR("Can't open '%1'\n").arg(QString::fromLocal8Bit(text)));
    return nullptr;
  }
  return cOptionString::Parse(text);
}

// ---------------------------------------------------------------------------------
// Doubles

cOptionDouble::cOptionDouble(char letter, const QString& help, double* variable, double defaultValue,
                             double minimum, double maximum)
  : cOption(letter, help, true), variable(variable), minimum(minimum), maximum(maximum)
{
  *variable = defaultValue;
}

bool cOptionDouble::GetValue(void* destination, const void* variable) const
{
  if (variable != this->variable)
    return false;
  *static_cast<double*>(destination) = *this->variable;
  return true;
}

bool cOptionDouble::SetValue(const void* value, void* variable, int)
{
  if (variable != this->variable)
    return false;
  *this->variable = *static_cast<const double*>(value);
  return true;
}

const char* cOptionDouble::Parse(const char* text)
{
  char* end = nullptr;
  // The conversion must reach the end of the text: in 2.5x it stops at the x, and the parameter is
  // refused.
  const double value = std::strtod(text, &end);
  *variable = value;
  // "nan" converts but is no number anyone can mean.
  if (*end || std::isnan(value)) {
    ReportInvalidParameter(text);
    return nullptr;
  }
  if (value >= minimum && value <= maximum)
    return end;
  // A limit of DBL_MAX in size counts as none, and the one-sided message is chosen when the other
  // side was violated. With limits 0 and DBL_MAX, -1 reports ">= 0", while infinity exceeds
  // DBL_MAX and gets the message with both limits.
  const bool openAbove = maximum >= DBL_MAX;
  const bool openBelow = minimum <= -DBL_MAX;
  Options::ReportRange(letter, openAbove && value < minimum, openBelow && value > maximum,
                       Options::FormatDoubleLimit(minimum), Options::FormatDoubleLimit(maximum));
  return nullptr;
}

const char* cOptionDouble::GetArgumentHint() const
{
  return "xxx";
}

cOptionDoubles::cOptionDoubles(char letter, const QString& help, double* minusVariable, double* plusVariable,
                               double defaultValue, double minimum, double maximum)
  : cOptionDouble(letter, help, &scratch, 0.0, minimum, maximum), minusVariable(minusVariable),
    plusVariable(plusVariable)
{
  *minusVariable = defaultValue;
  *plusVariable = defaultValue;
}

bool cOptionDoubles::GetValue(void* destination, const void* variable) const
{
  if (variable == minusVariable)
    *static_cast<double*>(destination) = *minusVariable;
  else if (variable == plusVariable)
    *static_cast<double*>(destination) = *plusVariable;
  else
    return false;
  return true;
}

bool cOptionDoubles::SetValue(const void* value, void* variable, int)
{
  if (variable == minusVariable)
    *minusVariable = *static_cast<const double*>(value);
  else if (variable == plusVariable)
    *plusVariable = *static_cast<const double*>(value);
  else
    return false;
  return true;
}

const char* cOptionDoubles::Parse(const char* text)
{
  // The base class parses into scratch and holds the signed number against the limits. The two
  // variables are written after that has succeeded.
  const char* rest = cOptionDouble::Parse(text);
  if (!rest)
    return nullptr;
  // The sign selects the side and is then dropped: -0.2 sets the minus variable to 0.2, +0.2 the
  // plus variable, and 0.2 without a sign sets both.
  if (*text != '-')
    *plusVariable = std::fabs(scratch);
  if (*text != '+')
    *minusVariable = std::fabs(scratch);
  return rest;
}

// ---------------------------------------------------------------------------------
// Integers and lengths

cOptionLong::cOptionLong(char letter, const QString& help, int* variable, int defaultValue, int minimum,
                         int maximum)
  : cOption(letter, help, true), variable(variable), minimum(minimum), maximum(maximum)
{
  *variable = defaultValue;
}

bool cOptionLong::GetValue(void* destination, const void* variable) const
{
  if (variable != this->variable)
    return false;
  *static_cast<int*>(destination) = *this->variable;
  return true;
}

bool cOptionLong::SetValue(const void* value, void* variable, int)
{
  if (variable != this->variable)
    return false;
  *this->variable = *static_cast<const int*>(value);
  return true;
}

QString cOptionLong::FormatLimit(int limit) const
{
  return QString::number(limit);
}

bool cOptionLong::StoreChecked(long long value)
{
  // A number beyond 32 bits is kept at the nearest 32-bit value and reported as
  // outside the limits, never wrapped into range.
  const bool fits = value >= INT_MIN && value <= INT_MAX;
  *variable = int(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value)));
  if (fits && value >= minimum && value <= maximum)
    return true;
  // With limits 0 and INT_MAX, -5 reports ">= 0". 3000000000 breaks the side that counts as open,
  // so both limits are named, and the variable is left at 2147483647.
  Options::ReportRange(letter, maximum == INT_MAX && value < minimum, minimum == INT_MIN && value > maximum,
                       FormatLimit(minimum), FormatLimit(maximum));
  return false;
}

const char* cOptionLong::Parse(const char* text)
{
  const char* end = nullptr;
  const long long value = Options::ParseInteger(text, &end);
  // 12abc stops at the a and is refused; the number has to fill the rest of the token.
  if (*end) {
    ReportInvalidParameter(text);
    return nullptr;
  }
  return StoreChecked(value) ? end : nullptr;
}

const char* cOptionLong::GetArgumentHint() const
{
  return "xxx";
}

namespace Options {
int ClampToInt(double value)
{
  // Compared before converting, because a double outside the int range has no defined int value. A
  // huge limit becomes INT_MAX, which StoreChecked treats as open.
  if (value >= 2147483647.0)
    return INT_MAX;
  if (value <= -2147483648.0)
    return INT_MIN;
  return RoundToInt(value);
}
} // namespace Options

// Default and limits arrive in the option's unit and are converted here, so that StoreChecked
// compares them with parsed lengths in internal units.
cOptionUnit::cOptionUnit(char letter, const QString& help, int* variable, double defaultValue, int unit,
                         double minimum, double maximum)
  : cOptionLong(letter, help, variable, Options::ClampToInt(UnitToInternal(defaultValue, unit)),
                Options::ClampToInt(UnitToInternal(minimum, unit)), Options::ClampToInt(UnitToInternal(maximum, unit))),
    unit(unit)
{
}

QString cOptionUnit::FormatLimit(int limit) const
{
  return FormatLengthAuto(limit, 1, false);
}

const char* cOptionUnit::Parse(const char* text)
{
  const int value = ParseLengthWithUnit(text, unit);
  // InvalidLength is a marker and no length; it has to be caught before StoreChecked, which would
  // write it to the variable.
  if (value == InvalidLength) {
    ReportInvalidParameter(text);
    return nullptr;
  }
  if (!StoreChecked(value))
    return nullptr;
  const char* end = text;
  while (*end && *end != ' ')
    ++end;
  return end;
}

// ---------------------------------------------------------------------------------
// Indexed byte tables

cOptionIndex::cOptionIndex(char letter, const QString& help, int minimum, int maximum)
  : cOption(letter, help, true), minimum(minimum), maximum(maximum)
{
}

const char* cOptionIndex::Parse(const char* text)
{
  const char* end = nullptr;
  const long long value = Options::ParseInteger(text, &end);
  // The digit test refuses what strtoll alone would accept: leading blanks, a sign or no digits at
  // all. In 3=200 the conversion stops at the equals sign, and the returned pointer leads to 200.
  if (!std::isdigit(static_cast<unsigned char>(*text)) || *end != '=') {
    ReportInvalidParameter(text);
    return nullptr;
  }
  // Compared in 64 bits, before the narrowing: as an int, 4294967299 could come out as 3 and pass.
  if (value < minimum || value > maximum) {
    Options::WriteStderr(TR("Index for option -%1 must be in the range %2...%3\n")
                           .arg(Options::Letter(letter), QString::number(minimum), QString::number(maximum)));
    ReportInvalidParameter(text);
    return nullptr;
  }
  index = int(value);
  return end + 1;
}

cOptionUcharA::cOptionUcharA(char letter, const QString& help, unsigned char* array, const unsigned char* defaults,
                             int indexMinimum, int length, unsigned char valueMinimum, unsigned char valueMaximum)
  : cOptionLong(letter, help, &scratch, 0, valueMinimum, valueMaximum), indexOption(letter, help, indexMinimum, length),
    array(array), length(length), entrySources(size_t(length) + 1, osDefault)
{
  std::memcpy(array, defaults, size_t(length));
}

int cOptionUcharA::GetSource(int index) const
{
  // The index length is itself valid, as entrySources has length + 1 elements. With another index,
  // such as -1, the source of the option as a whole is returned.
  if (index >= 0 && index <= length)
    return entrySources[size_t(index)];
  return source;
}

void cOptionUcharA::SetSource(int level, int index)
{
  // A negative index marks the whole table; one beyond length changes no entry.
  if (index < 0)
    std::fill(entrySources.begin(), entrySources.end(), level);
  else if (index <= length)
    entrySources[size_t(index)] = level;
  // The option as a whole ranks as high as its highest entry, so a single entry is enough to raise
  // it.
  source = *std::max_element(entrySources.begin(), entrySources.end());
}

int cOptionUcharA::GetParsedIndex() const
{
  return indexOption.GetIndex();
}

bool cOptionUcharA::GetValue(void* destination, const void* variable) const
{
  if (variable != array)
    return false;
  // The destination must have room for length + 1 bytes.
  std::memcpy(destination, array, size_t(length) + 1);
  return true;
}

bool cOptionUcharA::SetValue(const void* value, void* variable, int index)
{
  if (variable != array)
    return false;
  // With a negative index, value points to a whole table of length + 1 bytes, otherwise to a
  // single byte. An index beyond length writes nothing, yet the result is true because the
  // variable was recognised.
  if (index < 0)
    std::memcpy(array, value, size_t(length) + 1);
  else if (index <= length)
    array[index] = *static_cast<const unsigned char*>(value);
  return true;
}

const char* cOptionUcharA::Parse(const char* text)
{
  const char* valueText = indexOption.Parse(text);
  if (!valueText)
    return nullptr;
  const char* rest = cOptionLong::Parse(valueText);
  if (!rest)
    return nullptr;
  // For 3=200 this writes 200 to entry 3. The limits were given as unsigned char, so a number that
  // passed them fits in a byte and the cast loses nothing.
  array[indexOption.GetIndex()] = static_cast<unsigned char>(scratch);
  return rest;
}

cOptionObsolete::cOptionObsolete(char letter) : cOption(letter, QStringLiteral("obsolete"), false) {}

const char* cOptionObsolete::Parse(const char*)
{
  return nullptr;
}

// ---------------------------------------------------------------------------------
// Token sources

cResponseFile::cResponseFile(const QByteArray& path, std::FILE* stream) : path(path), stream(stream) {}

cResponseFile::~cResponseFile()
{
  if (stream)
    std::fclose(stream);
}

int cResponseFile::GetChar()
{
  if (!stream)
    return -1;
  const int c = std::fgetc(stream);
  return c == EOF ? -1 : c;
}

cResponseEnv::cResponseEnv(const QByteArray& text) : cResponseFile(QByteArray(), nullptr), text(text)
{
  source = osEnvironment;
}

int cResponseEnv::GetChar()
{
  // A zero byte ends the text just as its real end does.
  if (position >= text.size() || text.at(position) == '\0')
    return -1;
  // Without the cast a byte above 127 could be negative, which ReadResponseToken takes for the end
  // of the source.
  return static_cast<unsigned char>(text.at(position++));
}

// ---------------------------------------------------------------------------------
// cArguments

cArguments::cArguments(const QString& banner, const QString& programName, const QStringList& arguments,
                       const QString& positionalSynopsis, const QString& environmentVariable)
  : banner(banner), programName(programName), positionalSynopsis(positionalSynopsis)
{
  // The environment text goes onto the stack, which NextToken empties before it turns to the
  // argument list. Options on the command line are therefore parsed later and replace values set
  // there.
  const QString environment = GetEnvironmentText(environmentVariable, QString());
  if (!environment.isEmpty())
    PushSource(new cResponseEnv(environment.toLocal8Bit()));
  for (const QString& argument : arguments)
    argumentList.push_back(argument.toLocal8Bit());
}

cArguments::~cArguments()
{
  // The list owns its options: what is passed to AddOption must come from new and must not be
  // deleted elsewhere.
  while (options) {
    cOption* next = options->next;
    delete options;
    options = next;
  }
  while (responseStack)
    PopSource();
}

bool cArguments::HandleArgument(const char* token)
{
  ReportError(TR("Unknown argument: %1").arg(QString::fromLocal8Bit(token)));
  return false;
}

void cArguments::AddOption(cOption* option)
{
  cOption** link = &options;
  // Because of the <=, an option goes behind those with the same letter, so FindOption keeps
  // returning the one added first.
  while (*link && (*link)->letter <= option->letter)
    link = &(*link)->next;
  option->next = *link;
  *link = option;
}

cOption* cArguments::FindOption(char letter) const
{
  for (cOption* option = options; option; option = option->next)
    if (option->letter == letter)
      return option;
  return nullptr;
}

void cArguments::ReportError(const QString& text)
{
  Options::WriteStderr(text + QLatin1Char('\n'));
  // Besides stopping Parse, the flag lets NextToken tell a failed read from sources that are
  // merely used up.
  error = true;
}

void cArguments::PrintUsage() const
{
  std::vector<const cOption*> list;
  for (const cOption* option = options; option; option = option->next)
    list.push_back(option);
  QByteArray text = banner.toLocal8Bit() + '\n';
  text += QStringLiteral("Syntax: %1 %2%3\n")
            .arg(programName, list.empty() ? QString() : QStringLiteral("[options] "), positionalSynopsis)
            .toLocal8Bit();
  const int count = int(list.size());
  // The columns are filled downwards: 25 options give 13 rows, the first showing entries 0 and 13,
  // the last entry 12 alone, since 12 + 13 is no longer below 25.
  const bool twoColumns = count > 21;
  const int rows = twoColumns ? (count + 1) / 2 : count;
  for (int row = 0; row < rows; ++row) {
    text += ' ';
    text += list[size_t(row)]->GetHelpEntry();
    if (twoColumns && row + rows < count)
      text += list[size_t(row + rows)]->GetHelpEntry();
    text += '\n';
  }
  std::fputs(text.constData(), stdout);
  std::fflush(stdout);
}

void cArguments::PushSource(cResponseFile* source)
{
  source->next = responseStack;
  responseStack = source;
}

void cArguments::PopSource()
{
  cResponseFile* top = responseStack;
  responseStack = top->next;
  delete top;
}

bool cArguments::OpenResponseFile(const QByteArray& name, int source)
{
  const QString path = QFile::decodeName(name);
  for (const cResponseFile* open = responseStack; open; open = open->next) {
    // The environment text has an empty path and is passed over. Just the files still on the stack
    // count, so a file may be named again once it has been left.
    if (!open->path.isEmpty() && ComparePaths(QFile::decodeName(open->path), path) == 0) {
      ReportError(TR("Can't recursively open argument file '%1'").arg(path));
      return false;
    }
  }
  std::FILE* stream = std::fopen(name.constData(), "r");
  if (!stream) {
    ReportError(TR("Can't open argument file '%1'").arg(path));
    return false;
  }
  cResponseFile* file = new cResponseFile(name, stream);
  file->source = source;
  PushSource(file);
  return true;
}

bool cArguments::ReadResponseToken(QByteArray& token)
{
  for (;;) {
    // A source whose last token was handed out counts as open until that token has
    // been dealt with, so that a file ending in its own name is still caught as
    // recursive instead of being opened again and again.
    while (responseStack && responseStack->ended)
      PopSource();
    if (!responseStack)
      return false;
    cResponseFile* source = responseStack;
    // Tokens of a file count as coming from whatever named the file.
    if (source->source != osResponseFile)
      currentSource = source->source;
    token.clear();
    bool quoted = false;
    int c;
    while ((c = source->GetChar()) >= 0) {
      if (!quoted && std::isspace(c)) {
        // Blanks before a token are skipped, and the first one after it ends it. A pair of quotes
        // with nothing between them leaves the token empty and so yields no token.
        if (!token.isEmpty())
          return true;
        continue;
      }
      // Quotes keep blanks inside a token and are dropped: -f"my file" becomes -fmy file. After a
      // backslash the quote is literal; the backslash is already in the token and gets
      // overwritten. Before other characters a backslash is ordinary text.
      if (c == '"') {
        if (token.endsWith('\\'))
          token[token.size() - 1] = '"';
        else
          quoted = !quoted;
        continue;
      }
      // Nothing on a command line is longer; a file of endless bytes (/dev/zero)
      // must not grow one token until memory runs out.
      if (token.size() >= Options::MaxTokenLength) {
        ReportError(TR("Argument too long (more than %1 characters)").arg(Options::MaxTokenLength));
        return false;
      }
      token += char(c);
    }
    source->ended = true;
    // A quoted part cannot continue in the source below this one on the stack.
    if (quoted) {
      ReportError(TR("Missing closing '\"'"));
      return false;
    }
    if (!token.isEmpty())
      return true;
  }
}

bool cArguments::NextToken(QByteArray& token)
{
  // An @ token is not handed out: the next round reads from the file it names, whose first token
  // may be another @ name. If that file is empty, reading goes on with what follows the name.
  for (;;) {
    if (!ReadResponseToken(token)) {
      if (error)
        return false;
      currentSource = osCommandLine;
      if (argumentIndex + 1 >= int(argumentList.size()))
        return false;
      token = argumentList[size_t(++argumentIndex)];
    }
    // Option parameters are fetched here as well, so the @ rule applies to them too: -x @list
    // takes the first token of list as its parameter.
    if (!token.startsWith('@'))
      return true;
    if (token.size() == 1) {
      ReportError(TR("Missing argument file name"));
      return false;
    }
    if (!OpenResponseFile(token.mid(1), osResponseFile))
      return false;
  }
}

bool cArguments::Parse()
{
  if (error)
    return false;
  QByteArray token;
  QByteArray parameter;
  for (;;) {
    if (!NextToken(token))
      return !error;
    seen = true;
    const char* text = token.constData();
    if (text[0] == '-') {
      if (!text[1]) {
        ReportError(TR("Missing option character"));
        return false;
      }
      // A request for the usage text ends the parsing with false, though no error is recorded.
      if (text[1] == '?') {
        PrintUsage();
        return false;
      }
      const char* position = text + 1;
      // One token may hold several options. With a flag a and a number b, -ab5 goes first to a,
      // which returns b5, then to b, which consumes the 5 and ends the loop.
      while (*position) {
        cOption* option = FindOption(*position);
        if (!option) {
          ReportError(TR("Unknown option: -%1").arg(Options::Letter(*position)));
          return false;
        }
        const char* argument = position + 1;
        // An option at the end of its token takes the next token as its parameter, even one that
        // starts with a dash, so -x -5 passes on -5. The returned position then points into
        // parameter, which must live as long as the loop.
        if (option->takesArgument && !*argument) {
          if (!NextToken(parameter)) {
            if (!error)
              ReportError(TR("Missing parameter for option -%1").arg(Options::Letter(option->letter)));
            return false;
          }
          argument = parameter.constData();
        }
        position = option->Parse(argument);
        if (!position)
          return false;
        // Recorded after a successful parse. currentSource belongs to the token read last, which
        // is the parameter if that was a separate one.
        option->SetSource(currentSource, option->GetParsedIndex());
      }
    } else if (text[0] == '?') {
      PrintUsage();
      return false;
    } else if (!HandleArgument(text)) {
      return false;
    }
    if (error)
      return false;
  }
}

int cArguments::GetOptionValue(void* destination, const void* variable) const
{
  // The first option that recognises the address answers. If none does, the destination stays
  // untouched.
  for (const cOption* option = options; option; option = option->next)
    if (option->GetValue(destination, variable))
      return option->source;
  return osDefault;
}

void cArguments::SetOptionValue(const void* value, void* variable, int source, int index)
{
  for (cOption* option = options; option; option = option->next) {
    // A value from a source at or above the protection level yields to an equally protected source
    // but not to a lower one: at level 2, a value set by source 2 withstands source 1.
    if (option->GetSource(index) >= protectionLevel && source < protectionLevel)
      continue;
    if (option->SetValue(value, variable, index)) {
      // Writing a default changes the value and leaves the recorded source as it was.
      if (source != osDefault)
        option->SetSource(source, index);
      return;
    }
  }
}
