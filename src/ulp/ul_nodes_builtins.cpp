/*
 * Builds and runs the tree nodes behind the built-in functions of the user language: strings,
 * sorting, formatted output, files, time, processes, mathematics, settings, network and XML.
 * MakeUlpLeafBuiltin turns a keyword and its argument tree into a node, whose constructor checks
 * the arguments and reports what does not fit. Execute later evaluates the arguments, relies on
 * those checks, and leaves the result in the node's own value or in the variable or array that an
 * argument refers to. Two pieces of state link separate nodes: the current output file, which an
 * output statement sets for the printf calls inside it, and the file error code, which failing
 * file operations set and cUlpFileError reads and clears.
 */
#include "ulp/ul_nodes_builtins.h"

#include "cstools.h"
#include "dialogs/filedialog.h"
#include "directories.h"
#include "editor/currentwindow.h"
#include "editor/displaydevice.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "editor/palettes.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "output/outputfilecheck.h"
#include "files.h"
#include "texttools.h"
#include "UI/textwindow.h"
#include "ulp/ul_main.h"
#include "ulp/ul_scan.h"
#include "ulp/ul_sym.h"
#include "urns.h"
#include "webapi/networkaccess.h"

#include <QByteArray>
#include <QChar>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QProcess>
#include <QTime>
#include <QRegExp>
#include <QStringList>
#include <QTextStream>
#include <QUrl>

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <utility>

// ---------------------------------------------------------------------------------
// Argument lists and references

cUlpArgumentNode::cUlpArgumentNode(uint16_t kind, int which, cUlpNode* arguments)
    : cUlpNode(kind), which(which), arguments(arguments)
{
  // A call without arguments has a null tree and leaves items empty.
  if (!arguments)
    return;
  // An untyped sequence is the argument list itself, so each node in it becomes one argument. A
  // typed sequence counts as a single value and is kept whole. A list of a and b gives items {a,
  // b}; a lone a gives {a}.
  if ((arguments->GetFlags() & ufSequence) && !static_cast<cUlpSequence*>(arguments)->IsTyped()) {
    for (cUlpNode* item = static_cast<cUlpSequence*>(arguments)->GetFirst(); item; item = item->GetNext())
      items.push_back(item);
  } else {
    items.push_back(arguments);
  }
}

// The node owns the argument tree through this one pointer. The entries of items point into the
// same tree, so they must not be deleted as well.
cUlpArgumentNode::~cUlpArgumentNode()
{
  delete arguments;
}

// Gives an empty name when there is no symbol table, so an error message can still be put
// together.
QString cUlpArgumentNode::BuiltinName() const
{
  const cUlpSymbolTable* symbols = GetUlpSymbolTable();
  return symbols ? symbols->GetKeywordName(which) : QString();
}

// Evaluates the arguments from left to right. Execute methods call this before they read an
// argument, because the values are left in the argument nodes; the truth value that each argument
// returns is ignored here.
void cUlpArgumentNode::RunArguments()
{
  for (cUlpNode* item : items)
    item->Execute();
}

// Two node types can stand for a whole array: a cUlpReference, whose variable must itself be an
// array, and a cUlpVarRef used without an index. A null argument fails both casts and gives null,
// as does an ordinary expression, so constructors can use the result directly as a check.
cUlpNode* GetReferencedArray(cUlpNode* argument)
{
  if (auto* reference = dynamic_cast<cUlpReference*>(argument)) {
    cUlpNode* variable = reference->GetVariable();
    return variable && variable->IsArray() ? variable : nullptr;
  }
  if (auto* reference = dynamic_cast<cUlpVarRef*>(argument))
    return reference->GetWholeArray();
  return nullptr;
}

// Accepts a plain variable only. An indexed element and a whole array both give null, which lets
// callers ask GetReferencedArray first and treat what is left as a single variable.
cUlpNode* GetReferencedVariable(cUlpNode* argument)
{
  auto* reference = dynamic_cast<cUlpVarRef*>(argument);
  if (!reference || reference->GetIndexedArray() || reference->GetWholeArray())
    return nullptr;
  return reference->GetVariable();
}

// Writes a result back through an argument that names a variable or an array element. An argument
// that is not a variable reference, or a null value, is silently left alone, so a caller that
// needs a destination has to check for one beforehand.
void StoreThroughReference(cUlpNode* reference, cUlpNode* value)
{
  auto* variableReference = dynamic_cast<cUlpVarRef*>(reference);
  if (!variableReference || !value)
    return;
  if (cUlpNode* array = variableReference->GetIndexedArray()) {
    const int index = variableReference->GetIndexValue();
    // The index is known only at run time, so this cannot be caught when the tree is built. The
    // error goes to the reference, which is the node the user wrote.
    if (index < 0) {
      reference->ReportError(TR("Negative array index used"));
      return;
    }
    array->WriteElement(index, value, reference);
    return;
  }
  if (cUlpNode* variable = GetReferencedVariable(reference))
    variable->AssignFrom(value, true);
}

namespace {

// Null counts as not integral, so the test also covers a missing argument.
bool IsIntegralNode(const cUlpNode* node)
{
  return node && (node->GetType() == utChar || node->GetType() == utInt);
}

QString KeywordName(int token)
{
  const cUlpSymbolTable* symbols = GetUlpSymbolTable();
  return symbols ? symbols->GetKeywordName(token) : QString();
}

// Returns a copy, empty for a null node or one that holds no string. Callers may therefore change
// the source node or array afterwards and still use the text.
QString StringOf(const cUlpNode* node)
{
  const QString* text = node ? node->GetStringValue() : nullptr;
  return text ? *text : QString();
}

// The 16-bit character code a char or int argument stands for.
QChar CharacterOf(cUlpNode* node)
{
  // The cast keeps the low 16 bits: 65 and 65601 (0x10041) both give 'A'.
  return QChar(static_cast<ushort>(node->GetInt(true)));
}

// Runs in the initializer list, before the node exists, and so works from the keyword alone. The
// type chosen here decides which member of value Execute may fill, so a new function that gives
// text or a real must be listed; anything else becomes an int.
uint8_t StrResultType(int which)
{
  switch (which) {
  case kwStrupr:
  case kwStrlwr:
  case kwStrsub:
  case kwUrnbase:
    return utString;
  case kwStrtod:
    return utReal;
  default:
    return utInt;
  }
}

// A string result within the run's memory budget; false (reported) when it is beyond.
bool SetStringResult(cUlpNode* node, const QString& text)
{
  // A node that is not of string type has no string to fill, and nothing is stored.
  QString* value = node->GetStringValue();
  if (!value)
    return false;
  // The size is checked before anything changes, so a result beyond the budget leaves the old text
  // in place.
  if (!node->CheckStringSize(text.size()))
    return false;
  // The change is charged before the text is replaced, the same order as in cUlpStrJoin::Execute.
  node->ChargeStringChange(text);
  *value = text;
  return true;
}

// Created once and kept for the life of the process. It fixes the decimal point to '.', whatever
// locale the user has set.
locale_t CLocale()
{
  static locale_t locale = newlocale(LC_NUMERIC_MASK, "C", nullptr);
  return locale;
}

// Converts as C does with base 0: "0x1F" gives 31, "010" is octal and gives 8, "12abc" gives 12,
// and text without a leading number gives 0. Hexadecimal text takes its own path because it may
// use all 32 bits as a pattern.
int StrToL(const QString& text)
{
  const QByteArray bytes = text.toLatin1();
  static const QRegExp hexPrefix(QStringLiteral("^\\s*0[xX]"));
  if (hexPrefix.indexIn(text) == 0) {
    // What does not fit 32 bits saturates as a 32-bit C library would.
    unsigned long long v = std::strtoull(bytes.constData(), nullptr, 0);
    // "0xFFFFFFFF" passes unchanged and becomes -1 as an int; "0x1FFFFFFFF" is first cut to
    // 0xFFFFFFFF and so gives -1 too.
    if (v > 0xffffffffULL)
      v = 0xffffffffULL;
    return static_cast<int>(static_cast<uint32_t>(v));
  }
  // Text with a sign before the prefix, such as "-0x10", does not match the pattern above and is
  // read here, giving -16. Decimal values saturate as signed numbers: "3000000000" gives
  // 2147483647.
  long long v = std::strtoll(bytes.constData(), nullptr, 0);
  if (v > INT_MAX)
    v = INT_MAX;
  if (v < INT_MIN)
    v = INT_MIN;
  return static_cast<int>(v);
}

// Goes through strtod_l rather than strtod so that "1.5" is read as 1.5 under a locale with a
// decimal comma as well. Text without a number gives 0.
double StrToD(const QString& text)
{
  const QByteArray bytes = text.toLatin1();
  return strtod_l(bytes.constData(), nullptr, CLocale());
}

// Takes length characters from start, forgiving positions outside the text. The sums are made in
// 64 bits, so a large start and length cannot overflow an int.
QString SubString(const QString& s, int start, bool hasLength, int length)
{
  const int64_t n = s.size();
  if (start > n)
    return QString();
  // A negative start uses up part of the length before the text begins. For "abcdef" with start -2
  // and length 5, end is 3 and the result is "abc"; with length 2, end is 0 and nothing is left.
  // Without a length the whole text is returned.
  if (start < 0) {
    const int64_t end = static_cast<int64_t>(start) + length;
    if (!hasLength || end >= n)
      return s;
    if (end <= 0)
      return QString();
    return s.left(static_cast<int>(end));
  }
  // A missing or negative length, or one that reaches past the end, means the rest of the text:
  // "abcdef" with start 4 and length 10 gives "ef".
  if (!hasLength || length < 0 || static_cast<int64_t>(start) + length > n)
    return s.mid(start);
  return s.mid(start, length);
}

// Tests against fixed ASCII ranges instead of the C library's functions, so the answer does not
// depend on the locale, and a code outside 0 to 127 belongs to no class.
bool InClass(int which, int code)
{
  if (code < 0 || code > 127)
    return false;
  const bool upper = code >= 'A' && code <= 'Z';
  const bool lower = code >= 'a' && code <= 'z';
  const bool digit = code >= '0' && code <= '9';
  const bool graph = code >= 33 && code <= 126;
  switch (which) {
  case kwIsalnum:
    return upper || lower || digit;
  case kwIsalpha:
    return upper || lower;
  case kwIscntrl:
    return code < 32 || code == 127;
  case kwIsdigit:
    return digit;
  case kwIsgraph:
    return graph;
  case kwIslower:
    return lower;
  case kwIsprint:
    return code >= 32 && code <= 126;
  case kwIspunct:
    // Punctuation is what remains of the visible characters, so a blank (32) is not part of it.
    return graph && !upper && !lower && !digit;
  case kwIsspace:
    return (code >= 9 && code <= 13) || code == ' ';
  case kwIsupper:
    return upper;
  case kwIsxdigit:
    return digit || (code >= 'a' && code <= 'f') || (code >= 'A' && code <= 'F');
  default:
    return false;
  }
}

// Writes texts into elements 0, 1, 2 ... of a string array; false when the memory budget
// ran out.
bool WriteStrings(cUlpNode* array, const QStringList& texts, const cUlpNode* reporter)
{
  // One temporary node carries the texts one after another into the array, since WriteElement
  // takes a node and not a string.
  cUlpNode element(MakeUlpKind(utString, ufExpression));
  for (int k = 0; k < texts.size(); ++k) {
    *element.GetStringValue() = texts[k];
    // Elements written before the failure stay in the array.
    if (!array->WriteElement(k, &element, reporter))
      return false;
  }
  return true;
}

// The element store is part of the test because the Execute methods use it without checking for
// null.
bool IsStringArrayNode(const cUlpNode* array)
{
  return array && array->IsArray() && array->GetType() == utString && array->GetElementStore();
}

} // namespace

// ---------------------------------------------------------------------------------
// Strings

cUlpStr::cUlpStr(int which, cUlpNode* arguments)
    : cUlpArgumentNode(MakeUlpKind(StrResultType(which), ufFunction), which, arguments)
{
  const QString name = BuiltinName();
  // A wrong type of the first argument is reported before the number of arguments is looked at.
  // With no argument at all the test is skipped and the count check below reports it.
  if (Argument(0) && !CheckArgument(which, 1, utString, Argument(0)))
    return;
  int minimum = 1;
  int maximum = 1;
  // The search functions and strsub take a second argument and an optional third; the others take
  // exactly one.
  if (which == kwStrchr || which == kwStrrchr || which == kwStrstr || which == kwStrrstr || which == kwStrsub) {
    minimum = 2;
    maximum = 3;
  }
  if (ArgumentCount() < minimum) {
    ReportError(TR("Not enough parameters in call to '%1()'").arg(name));
    return;
  }
  if (ArgumentCount() > maximum) {
    ReportError(TR("Too many parameters in call to '%1()'").arg(name));
    return;
  }
  // What the second argument must be depends on the function: a character code for strchr and
  // strrchr, a string for strstr and strrstr, and for strsub, the only other function that gets
  // this far with two arguments, a start position.
  if (cUlpNode* second = Argument(1)) {
    if (which == kwStrchr || which == kwStrrchr) {
      if (!IsIntegralNode(second)) {
        second->ReportError(TR("Argument 2 in call to '%1()' must be a char (or an appropriate int value)").arg(name));
        return;
      }
    } else if (which == kwStrstr || which == kwStrrstr) {
      if (!CheckArgument(which, 2, utString, second))
        return;
    } else if (!IsIntegralNode(second)) {
      second->ReportError(TR("Argument 2 in call to '%1()' must be integral").arg(name));
      return;
    }
  }
  if (cUlpNode* third = Argument(2))
    if (!IsIntegralNode(third))
      third->ReportError(TR("Argument 3 in call to '%1()' must be integral").arg(name));
}

// The second argument is used without a null test for the functions that need one, which holds
// only because the constructor insists on it. Searches give -1 when nothing is found.
bool cUlpStr::Execute()
{
  RunArguments();
  const QString s = StringOf(Argument(0));
  cUlpNode* second = Argument(1);
  cUlpNode* third = Argument(2);
  switch (which) {
  case kwStrchr:
    SetInt(s.indexOf(CharacterOf(second), third ? third->GetInt(true) : 0), false);
    break;
  case kwStrrchr:
    // A start of -1 means the last character in QString's backward search, so without a third
    // argument the whole text is searched from its end.
    SetInt(s.lastIndexOf(CharacterOf(second), third ? third->GetInt(true) : -1), false);
    break;
  case kwStrstr:
    SetInt(s.indexOf(StringOf(second), third ? third->GetInt(true) : 0), false);
    break;
  case kwStrrstr:
    SetInt(s.lastIndexOf(StringOf(second), third ? third->GetInt(true) : -1), false);
    break;
  case kwStrupr:
    SetStringResult(this, s.toUpper());
    break;
  case kwStrlwr:
    SetStringResult(this, s.toLower());
    break;
  case kwStrlen:
    // Counts 16-bit units, so a character outside the basic plane counts as two.
    SetInt(s.size(), false);
    break;
  case kwStrtol:
    SetInt(StrToL(s), false);
    break;
  case kwStrtod:
    value.r = StrToD(s);
    break;
  case kwStrsub:
    SetStringResult(this, SubString(s, second->GetInt(true), third != nullptr, third ? third->GetInt(true) : 0));
    break;
  case kwUrnbase:
    SetStringResult(this, GetUrnWithoutVersion(s));
    break;
  case kwUrnversion:
    SetInt(GetUrnVersion(s), false);
    break;
  default:
    break;
  }
  return IsTrue();
}

cUlpChr::cUlpChr(int which, cUlpNode* arguments) : cUlpArgumentNode(MakeUlpKind(utInt, ufFunction), which, arguments)
{
  // With no argument there is no argument node to blame, so the error is reported at the call
  // itself.
  if (!IsIntegralNode(Argument(0)))
    (Argument(0) ? Argument(0) : this)
        ->ReportError(TR("Argument in call to '%1()' must be a char").arg(BuiltinName()));
}

bool cUlpChr::Execute()
{
  RunArguments();
  // The conversions to upper and lower case work on any 16-bit code by Unicode rules, while the
  // class tests know ASCII only. For 228 (ä) toupper gives 196 (Ä), yet isalpha gives 0.
  const int code = Argument(0)->GetInt(true);
  if (which == kwToupper)
    value.i = QChar(static_cast<ushort>(code)).toUpper().unicode();
  else if (which == kwTolower)
    value.i = QChar(static_cast<ushort>(code)).toLower().unicode();
  else
    value.i = InClass(which, code) ? 1 : 0;
  return IsTrue();
}

cUlpStrSplit::cUlpStrSplit(cUlpNode* arguments)
    : cUlpArgumentNode(MakeUlpKind(utInt, ufFunction), kwStrsplit, arguments)
{
  const QString name = BuiltinName();
  // Execute uses the array and its store without testing them again, so this check has to cover
  // both.
  if (!IsStringArrayNode(GetReferencedArray(Argument(0)))) {
    Argument(0)->ReportError(TR("Argument 1 in call to '%1()' must be a reference to a string array").arg(name));
    return;
  }
  if (!CheckArgument(which, 2, utString, Argument(1)))
    return;
  if (!IsIntegralNode(Argument(2)))
    Argument(2)->ReportError(TR("Argument 3 in call to '%1()' must be a char (or an appropriate int value)").arg(name));
}

bool cUlpStrSplit::Execute()
{
  RunArguments();
  cUlpNode* array = GetReferencedArray(Argument(0));
  const QString s = StringOf(Argument(1));
  const QChar separator = CharacterOf(Argument(2));
  // The array is emptied only after the text has been copied into s, so the text to split may come
  // from an element of the same array.
  array->GetElementStore()->ClearFrom(0);
  const QStringList parts = s.split(separator, Qt::KeepEmptyParts);
  WriteStrings(array, parts, this);
  // With separator 10, "a\nb\n" splits into "a", "b" and an empty part: three elements are written
  // but the count is 2. An empty text splits into one empty part, so parts.last() always exists;
  // its count is 0 for a newline and 1 for other separators.
  int count = parts.size();
  // A text that ends with a newline has no empty last line.
  if (separator.unicode() == 10 && parts.last().isEmpty())
    --count;
  value.i = count;
  return IsTrue();
}

cUlpStrJoin::cUlpStrJoin(cUlpNode* arguments)
    : cUlpArgumentNode(MakeUlpKind(utString, ufFunction), kwStrjoin, arguments)
{
  const QString name = BuiltinName();
  if (!IsStringArrayNode(GetReferencedArray(Argument(0)))) {
    Argument(0)->ReportError(TR("Argument 1 in call to '%1()' must be a reference to a string array").arg(name));
    return;
  }
  if (!IsIntegralNode(Argument(1)))
    Argument(1)->ReportError(TR("Argument 2 in call to '%1()' must be a char (or an appropriate int value)").arg(name));
}

bool cUlpStrJoin::Execute()
{
  RunArguments();
  cUlpElementStore* elements = GetReferencedArray(Argument(0))->GetElementStore();
  // Only the low byte is used here, so the separator is a code from 0 to 255, whereas strsplit
  // takes 16 bits.
  const QChar separator = QChar(static_cast<ushort>(Argument(1)->GetInt(true) & 0xff));
  const int n = elements->GetUsed();
  // The size is added up in 64 bits and checked before the text is built, so an oversized result
  // is refused before memory is reserved for it.
  int64_t length = 0;
  for (int k = 0; k < n; ++k)
    length += elements->strings[k].size() + 1;
  if (!CheckStringSize(length + 1))
    return false;
  QString text;
  text.reserve(static_cast<int>(length + 1));
  for (int k = 0; k < n; ++k) {
    if (k > 0)
      text += separator;
    text += elements->strings[k];
  }
  // The counterpart to strsplit, which does not count an empty last line: "a" and "b" joined with
  // code 10 give "a\nb\n", while with ',' they give "a,b". An empty array gives an empty text
  // without a newline.
  if (n > 0 && separator.unicode() == 10)
    text += separator;
  ChargeStringChange(text);
  *value.s = text;
  return IsTrue();
}

cUlpStrRegExp::cUlpStrRegExp(cUlpNode* arguments)
    : cUlpArgumentNode(MakeUlpKind(utInt, ufFunction), kwStrxstr, arguments)
{
  if (!CheckArgument(which, 1, utString, Argument(0)) || !CheckArgument(which, 2, utString, Argument(1)))
    return;
  if (Argument(2) && !CheckArgument(which, 3, utInt, Argument(2)))
    return;
  // The fourth argument receives the length of the match, so its type has to be int.
  if (cUlpNode* length = Argument(3))
    if (length->GetType() != utInt)
      length->ReportError(TR("Argument 4 in call to '%1' must be a integer variable").arg(BuiltinName()));
}

bool cUlpStrRegExp::Execute()
{
  RunArguments();
  // The pattern is compiled anew on each call, because it may come from a variable. Matching is
  // case sensitive.
  QRegExp pattern(StringOf(Argument(1)), Qt::CaseSensitive, QRegExp::RegExp);
  const int start = Argument(2) ? Argument(2)->GetInt(true) : 0;
  value.i = pattern.indexIn(StringOf(Argument(0)), start);
  // The length is stored only when there is a match; otherwise the variable keeps its old value,
  // and a program has to look at the returned position first.
  if (value.i >= 0 && Argument(3)) {
    cUlpNode length(MakeUlpKind(utInt, ufExpression));
    length.SetInt(pattern.matchedLength(), false);
    StoreThroughReference(Argument(3), &length);
  }
  return IsTrue();
}

cUlpLookup::cUlpLookup(cUlpNode* arguments)
    : cUlpArgumentNode(MakeUlpKind(utString, ufFunction), kwLookup, arguments)
{
  const QString name = BuiltinName();
  if (ArgumentCount() < 3) {
    ReportError(TR("Not enough parameters in call to '%1()'").arg(name));
    return;
  }
  if (!IsStringArrayNode(GetReferencedArray(Argument(0)))) {
    Argument(0)->ReportError(TR("Argument 1 in call to '%1()' must be a string array").arg(name));
    return;
  }
  if (Argument(1)->GetType() != utString) {
    Argument(1)->ReportError(TR("Argument %1 in call to '%2()' must be a string").arg(2).arg(name));
    return;
  }
  // The type of this argument selects the way a field is found: a string is looked up in the
  // header line, an integral value is the field's position counted from 0.
  if (Argument(2)->GetType() != utString && !IsIntegralNode(Argument(2))) {
    Argument(2)->ReportError(TR("Argument %1 in call to '%2()' must be a string or integral").arg(3).arg(name));
    return;
  }
  if (Argument(3) && !IsIntegralNode(Argument(3))) {
    Argument(3)->ReportError(TR("Argument %1 in call to '%2()' must be integral").arg(4).arg(name));
    return;
  }
  if (Argument(4))
    Argument(4)->ReportError(TR("Too many arguments in call to '%1()'").arg(name));
}

bool cUlpLookup::Execute()
{
  // Emptied first, so that a key that is not found, or an error below, gives an empty result and
  // not the one of the previous call.
  value.s->clear();
  RunArguments();
  cUlpNode* array = GetReferencedArray(Argument(0));
  const QString key = StringOf(Argument(1));
  cUlpNode* field = Argument(2);
  // Fields are separated by a tab unless the fourth argument says otherwise.
  const QChar separator = Argument(3) ? CharacterOf(Argument(3)) : QChar(9);
  const bool byPosition = IsIntegralNode(field);
  int position = byPosition ? field->GetInt(true) : -1;
  cUlpNode line(MakeUlpKind(utString, ufExpression));
  int first = 0;
  // The header line is needed to turn a field name into a position, and also for an empty key,
  // which asks for the header's own entry.
  if (!byPosition || key.isEmpty()) {
    array->ReadElement(0, &line, this);
    const QStringList header = line.GetStringValue()->split(separator, Qt::KeepEmptyParts);
    if (!byPosition) {
      // When a name occurs more than once in the header, the last one counts.
      position = header.lastIndexOf(StringOf(field));
      if (position < 0 && !key.isEmpty()) {
        field->ReportError(
            TR("Can't find field name '%1'<br>in header (first line of database)").arg(StringOf(field)));
        return false;
      }
    }
    // An empty key returns the header field itself. An unknown name leaves the position at -1, for
    // which value() gives an empty string and no error.
    if (key.isEmpty()) {
      *value.s = header.value(position);
      return IsTrue();
    }
    first = 1;
  }
  // The key must fill the whole first field. With the separator appended, key "R1" matches a line
  // starting "R1<tab>" but not one starting "R10<tab>"; a line that consists of the key alone is
  // matched by the equality test below.
  const QString keyField = key + separator;
  for (int k = first; k < INT_MAX; ++k) {
    if (!array->ReadElement(k, &line, this))
      break;
    const QString& text = *line.GetStringValue();
    // An empty line ends the data, so lines after it are not searched. The first matching line
    // wins, and a position beyond its last field gives an empty string.
    if (text.isEmpty())
      break;
    if (text == key || text.startsWith(keyField)) {
      *value.s = text.split(separator, Qt::KeepEmptyParts).value(position);
      break;
    }
  }
  return IsTrue();
}

// ---------------------------------------------------------------------------------
// Sorting

namespace {

// The types listed here must agree with the cases in CompareElements and SwapElements, which treat
// anything else as equal and leave it unmoved.
bool IsSortable(uint8_t type)
{
  return type == utChar || type == utInt || type == utReal || type == utString;
}

// The element stores a sort compares, with the natural keys of numeric string arrays.
struct tSortKeys {
  cUlpElementStore* store;
  std::vector<QString> keys;
};

// Gives a negative, zero or positive value for elements a and b. Numbers are compared with < and >
// and not subtracted, so values far apart cannot overflow.
int CompareElements(const tSortKeys& array, int a, int b)
{
  const cUlpElementStore* store = array.store;
  switch (store->GetType()) {
  case utChar:
    return store->chars[a] < store->chars[b] ? -1 : store->chars[a] > store->chars[b] ? 1 : 0;
  case utInt:
    return store->ints[a] < store->ints[b] ? -1 : store->ints[a] > store->ints[b] ? 1 : 0;
  case utReal:
    // A NaN compares equal to everything.
    return store->reals[a] < store->reals[b] ? -1 : store->reals[a] > store->reals[b] ? 1 : 0;
  case utString:
    // Numeric string arrays compare the prepared keys, which spares building them again for each
    // comparison.
    if (store->IsNumeric())
      return array.keys[a].compare(array.keys[b]);
    return store->strings[a].compare(store->strings[b]);
  default:
    return 0;
  }
}

// In a numeric string array the key moves together with its string. Otherwise keys[k] would no
// longer belong to strings[k] and later comparisons would be wrong.
void SwapElements(tSortKeys& array, int a, int b)
{
  cUlpElementStore* store = array.store;
  switch (store->GetType()) {
  case utChar:
    std::swap(store->chars[a], store->chars[b]);
    break;
  case utInt:
    std::swap(store->ints[a], store->ints[b]);
    break;
  case utReal:
    std::swap(store->reals[a], store->reals[b]);
    break;
  case utString:
    store->strings[a].swap(store->strings[b]);
    if (store->IsNumeric())
      array.keys[a].swap(array.keys[b]);
    break;
  default:
    break;
  }
}

} // namespace

cUlpSort::cUlpSort(cUlpNode* arguments) : cUlpArgumentNode(MakeUlpKind(utVoid, 0), kwSort, arguments)
{
  if (!CheckArgument(which, 1, utInt, Argument(0)))
    return;
  cUlpNode* first = Argument(1);
  if (first->IsConstant()) {
    first->ReportError(TR("Argument 2 in call to 'sort()' cannot be a constant"));
    return;
  }
  // With more than two arguments the first array receives the sorted order and the rest are the
  // sort keys, so it must be an int array. With two arguments that array is itself sorted.
  if (ArgumentCount() > 2 && !(first->IsArray() && first->GetType() == utInt)) {
    first->ReportError(TR("Argument 2 in call to 'sort()' is not a reference to an array of int"));
    return;
  }
  for (int k = 1; k < ArgumentCount(); ++k) {
    if (!GetReferencedArray(Argument(k)) || !IsSortable(Argument(k)->GetType())) {
      Argument(k)->ReportError(TR("Argument %1 in call to 'sort()' is not a reference to a sortable array").arg(k + 1));
      return;
    }
  }
}

bool cUlpSort::Execute()
{
  RunArguments();
  const int n = Argument(0)->GetInt(true);
  if (n < 0) {
    ReportError(TR("The 'number' parameter in call to 'sort()' must not be negative"));
    return false;
  }
  // One array with fewer than two elements is already in order. The index form goes on, because
  // even for a single element the index array must be given its 0.
  if (n < 2 && ArgumentCount() == 2)
    return false;
  std::vector<tSortKeys> arrays;
  for (int k = 1; k < ArgumentCount(); ++k) {
    cUlpElementStore* store = GetReferencedArray(Argument(k))->GetElementStore();
    // Each array is grown to hold index n - 1 before sorting, so the loops below can use the
    // vectors without bounds checks even if the program asks for more elements than it has filled.
    if (n > 0 && !store->Grow(n - 1, this))
      return false;
    tSortKeys array{store, {}};
    // The keys are made once, in the order of the elements, so that keys[e] belongs to strings[e].
    if (store->GetType() == utString && store->IsNumeric()) {
      array.keys.reserve(n);
      for (int e = 0; e < n; ++e)
        array.keys.push_back(MakeNaturalSortKey(store->strings[e]));
    }
    arrays.push_back(std::move(array));
  }
  // Insertion sort in place. Neighbours are swapped only when strictly greater, so equal elements
  // keep their order; the time grows with the square of n for unsorted data.
  if (arrays.size() == 1) {
    tSortKeys& array = arrays.front();
    for (int i = 1; i < n; ++i)
      for (int j = i; j > 0 && CompareElements(array, j - 1, j) > 0; --j)
        SwapElements(array, j - 1, j);
    return false;
  }
  // The key arrays stay untouched in this form and only the index array is rearranged. Keys {30,
  // 10, 20} turn the index from {0, 1, 2} into {1, 2, 0}, the positions to read for ascending
  // order.
  std::vector<int32_t>& index = arrays.front().store->ints;
  for (int e = 0; e < n; ++e)
    index[e] = e;
  // Later arrays matter only when the earlier ones compare equal. Full equality gives false, so
  // such entries keep their original order.
  auto greater = [&](int32_t a, int32_t b) {
    for (size_t k = 1; k < arrays.size(); ++k) {
      const int order = CompareElements(arrays[k], a, b);
      if (order != 0)
        return order > 0;
    }
    return false;
  };
  for (int i = 1; i < n; ++i)
    for (int j = i; j > 0 && greater(index[j - 1], index[j]); --j)
      std::swap(index[j - 1], index[j]);
  return false;
}

// ---------------------------------------------------------------------------------
// Output and files

namespace {

// The file of the innermost running output statement, with its type letter, and the
// files of all running output statements (absolute, lower case, native separators).
// One program runs at a time.
namespace OutputState {
// Null while no output statement is running, which is how printf knows that it has nowhere to
// write.
cFile* current = nullptr;
QChar letter = QLatin1Char('t');
QStringList open;
} // namespace OutputState

bool IsLiteralString(const cUlpNode* node)
{
  return dynamic_cast<const cUlpLiteralString*>(node) != nullptr;
}

// The kind of design a suffix marks ("board", "schematic" or "library"), also that of
// a backup copy of one; null for every other suffix.
const char* DesignKind(const QString& suffix)
{
  // The suffix has to pass this test before the character at index 1 is read, as at() needs an
  // index inside the string.
  if (!OutputFileCheck::IsDesignSuffix(suffix))
    return nullptr;
  switch (suffix.at(1).toLower().unicode()) {
  case 'b':
    return "board";
  case 's':
    return "schematic";
  default:
    return "library";
  }
}

// Why the output statement may not write the file of the path, or empty: a design
// file or a backup of one, by its name or by the file its links lead to, and the file
// of a drawing that is open.
QString OutputRefusal(const QString& path, const QString& checkingName)
{
  if (const char* kind = DesignKind(GetFileExtension(path)))
    return TR("Extension of '%1' is not allowed in an output statement, because it could overwrite a %2 "
              "file (use 'F' in the output mode to disable this check)")
        .arg(checkingName, TR(kind));
  // The name alone is not enough: a link with a harmless suffix can lead to a design file, so the
  // suffix of the resolved path is tested as well.
  const QString resolved = OutputFileCheck::ResolvedPath(path);
  if (const char* kind = DesignKind(GetFileExtension(resolved)))
    return TR("File '%1' leads to '%2', a %3 file, which an output statement may not overwrite (use 'F' "
              "in the output mode to disable this check)")
        .arg(checkingName, QDir::toNativeSeparators(resolved), TR(kind));
  // Compares both the resolved paths and the files themselves, so an open drawing is recognised
  // under another name too.
  for (const QString& drawingFile : OutputFileCheck::OpenDrawingFiles())
    if (OutputFileCheck::ResolvedPath(drawingFile) == resolved || LeadToSameFile(drawingFile, resolved))
      return TR("File '%1' is the file of the open drawing '%2', which an output statement may not overwrite "
                "(use 'F' in the output mode to disable this check)")
          .arg(checkingName, QDir::toNativeSeparators(drawingFile));
  return QString();
}

} // namespace

cUlpOutput::cUlpOutput(cUlpNode* fileNameNode, cUlpNode* modeNode, cUlpNode* statementNode)
    : cUlpNode(MakeUlpKind(utVoid, 0)), fileName(fileNameNode), mode(modeNode), statement(statementNode)
{
  // Text output that replaces the file is the default when no mode is given.
  modeText = QStringLiteral("wt");
  if (fileName->GetType() != utString) {
    fileName->ReportError(TR("First argument in output statement must be a string"));
    return;
  }
  if (!mode)
    return;
  if (mode->GetType() != utString) {
    mode->ReportError(TR("Second argument in output statement can only be a string"));
    return;
  }
  // A literal mode never changes, so it is examined once, while the program is being built, and a
  // mistake shows up at once. The node is then dropped, and the null pointer tells Execute to use
  // the stored outcome.
  if (IsLiteralString(mode)) {
    mode->Execute();
    modeValid = ExamineMode(StringOf(mode));
    delete mode;
    mode = nullptr;
  }
}

cUlpOutput::~cUlpOutput()
{
  delete fileName;
  delete mode;
  delete statement;
}

// Starts from "wt" each time, so nothing is left from an earlier mode. The letter at index 0 is w
// or a and the one at index 1 is t or b, in whatever order they were written; a later letter
// overrides an earlier one. "bF" gives "wb" with force set, and "aD" gives "atD".
bool cUlpOutput::ExamineMode(const QString& text)
{
  modeText = QStringLiteral("wt");
  force = false;
  for (const QChar c : text) {
    switch (c.unicode()) {
    case 'a':
    case 'w':
      modeText[0] = c;
      break;
    case 'b':
    case 't':
      modeText[1] = c;
      break;
    case 'D':
      modeText += c;
      break;
    case 'F':
      force = true;
      break;
    default:
      ReportError(TR("Invalid filemode '%1' in output statement").arg(text));
      return false;
    }
  }
  return true;
}

// Opens the file, runs the enclosed statement with that file as the target of printf, then closes
// it. Refused modes and paths set file error 1 and a failed open sets 5; in both cases the
// enclosed statement does not run.
bool cUlpOutput::Execute()
{
  fileName->Execute();
  const QString path = MakeAbsolutePath(StringOf(fileName), GetProjectDirectory());
  // This lower-case form is used for comparison and messages only; the file itself is opened under
  // path.
  const QString checkingName = QDir::toNativeSeparators(path).toLower();
  // A mode computed at run time is examined on each execution, since its text may have changed.
  if (mode) {
    mode->Execute();
    modeValid = ExamineMode(StringOf(mode));
  }
  if (!modeValid) {
    SetUlpFileError(1);
    return false;
  }
  // F in the mode skips both the protection of design files and the check for a file that is
  // already being written.
  if (!force) {
    const QString refusal = OutputRefusal(path, checkingName);
    if (!refusal.isEmpty()) {
      ReportError(refusal);
      SetUlpFileError(1);
      return false;
    }
    if (OutputState::open.contains(checkingName)) {
      ReportError(TR("File '%1' is already opened in a previous output statement").arg(checkingName));
      SetUlpFileError(1);
      return false;
    }
  }
  cFile file(path, modeText.toLatin1().constData());
  // The file layer has said why; a run without windows also names the output it left.
  if (!file.stream) {
    NoteOutputNotWritten(path);
    SetUlpFileError(5);
    return false;
  }
  // The previous target is kept and put back, so output statements can be nested: after the inner
  // one ends, printf goes on writing to the outer file.
  cFile* previous = OutputState::current;
  const QChar previousLetter = OutputState::letter;
  OutputState::current = &file;
  OutputState::letter = modeText[1];
  OutputState::open << checkingName;
  if (statement)
    statement->Execute();
  OutputState::current = previous;
  OutputState::letter = previousLetter;
  // Buffered data reaches the file only on closing, so a full disk may show up here and not in
  // printf. The change is announced after the close, when the contents are written out.
  const int code = file.Close();
  NotifyFileChanged(path);
  OutputState::open.removeOne(checkingName);
  if (code) {
    NoteOutputNotWritten(path);
    SetUlpFileError(code);
  }
  return false;
}

namespace {

enum : int { pfOk = 0, pfMore, pfLess, pfMismatch, pfMemory };

QString PrintfErrorText(int code)
{
  switch (code) {
  case pfMore:
    return TR("More format specifiers than arguments");
  case pfLess:
    return TR("Less format specifiers than arguments");
  default:
    return TR("Format specifier/argument type mismatch");
  }
}

// Digits of a width or precision; what does not fit an int is taken as its largest value.
int ReadDigits(const QString& format, int* at, QString* directive)
{
  // Works in 64 bits and cuts at INT_MAX after each digit, so the product cannot overflow however
  // many digits follow. The digits are also copied unchanged into the directive.
  int64_t v = 0;
  while (*at < format.size() && format[*at].isDigit() && format[*at].unicode() < 128) {
    v = std::min<int64_t>(v * 10 + (format[*at].unicode() - '0'), INT_MAX);
    *directive += format[(*at)++];
  }
  return static_cast<int>(v);
}

// Fills with blanks up to the width and never shortens: "ab" with width 5 gives three blanks and
// "ab", or "ab" and three blanks when aligned left.
QString Pad(const QString& text, int width, bool left)
{
  if (text.size() >= width)
    return text;
  const QString blanks(width - text.size(), QLatin1Char(' '));
  return left ? text + blanks : blanks + text;
}

// The format's text so far, the read position and the code of the first error.
int Format(const std::vector<cUlpNode*>& arguments, const cUlpNode* reporter, QString* out, int* read)
{
  const QString format = StringOf(arguments.empty() ? nullptr : arguments[0]);
  const size_t count = arguments.size();
  // Argument 0 is the format itself, so the values start at 1.
  size_t next = 1;
  int i = 0;
  // A formatted piece must fit the run's memory budget before it is made.
  auto fits = [&](int64_t extra) { return reporter->CheckStringSize(out->size() + extra + 64); };
  while (i < format.size()) {
    *read = i;
    const QChar c = format[i++];
    if (c != QLatin1Char('%')) {
      *out += c;
      continue;
    }
    // Collects a directive that can be handed to asprintf together with exactly one value. For
    // this reason a '*' is replaced by the number taken from the arguments: "%*d" with 5 and 42
    // becomes "%5d" applied to 42.
    QString directive = QStringLiteral("%");
    bool leftAlign = false;
    while (i < format.size() && QStringLiteral(" +-0").contains(format[i])) {
      leftAlign = leftAlign || format[i] == QLatin1Char('-');
      directive += format[i++];
    }
    int width = 0;
    int precision = -1;
    // Pass 0 reads the width and pass 1, which needs a leading dot, the precision. Both may be
    // digits, a '*' or nothing.
    for (int part = 0; part < 2; ++part) {
      if (part == 1) {
        if (i >= format.size() || format[i] != QLatin1Char('.'))
          break;
        directive += format[i++];
      }
      int v = 0;
      if (i < format.size() && format[i] == QLatin1Char('*')) {
        ++i;
        *read = i;
        if (next >= count)
          return pfMore;
        cUlpNode* argument = arguments[next++];
        if (!IsIntegralNode(argument))
          return pfMismatch;
        v = argument->GetInt(true);
        directive += QString::number(v);
      } else {
        v = ReadDigits(format, &i, &directive);
      }
      if (part == 0) {
        // A negative width from '*' means left alignment, as in C: -5 is width 5, aligned left.
        // INT_MIN has no positive counterpart in an int and is mapped to INT_MAX.
        if (v < 0) {
          leftAlign = true;
          v = v == INT_MIN ? INT_MAX : -v;
        }
        width = v;
      } else {
        precision = v;
      }
    }
    *read = i;
    // A percent sign takes no argument, so this comes before the check that one is left.
    if (i < format.size() && format[i] == QLatin1Char('%')) {
      ++i;
      *out += QLatin1Char('%');
      continue;
    }
    if (next >= count)
      return pfMore;
    // A format that ends within a directive gives conversion 0, which falls to the default case as
    // a mismatch when an argument is left.
    const ushort conversion = i < format.size() ? format[i].unicode() : 0;
    if (i < format.size())
      ++i;
    *read = i;
    cUlpNode* argument = arguments[next++];
    // The wider of width and precision is the least room that the piece may need.
    const int64_t room = std::max<int64_t>(width, precision);
    switch (conversion) {
    case 'd':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
      if (!IsIntegralNode(argument))
        return pfMismatch;
      if (!fits(room))
        return pfMemory;
      *out += QString::asprintf((directive + QChar(conversion)).toLatin1().constData(), argument->GetInt(true));
      break;
    case 'c':
      // Characters are padded here and not by asprintf, whose %c would cut a 16-bit code down to a
      // byte.
      if (!IsIntegralNode(argument))
        return pfMismatch;
      if (!fits(room))
        return pfMemory;
      *out += Pad(QString(QChar(static_cast<ushort>(argument->GetInt(true)))), width, leftAlign);
      break;
    case 'e':
    case 'f':
    case 'g':
    case 'E':
    case 'G':
      // An int argument is refused instead of converted, so %f with 1 is a mismatch while 1.0 is
      // accepted.
      if (argument->GetType() != utReal)
        return pfMismatch;
      // The largest double has 309 digits before the decimal point in %f, so 320 covers them with
      // sign and point, in addition to the requested places.
      if (!fits(room + 320))
        return pfMemory;
      *out += QString::asprintf((directive + QChar(conversion)).toLatin1().constData(), argument->GetReal());
      break;
    case 's': {
      if (argument->GetType() != utString)
        return pfMismatch;
      QString text = StringOf(argument);
      // A precision limits the number of characters taken: "%.2s" with "abc" gives "ab". Without
      // one, precision is -1 and the text stays whole.
      if (precision >= 0)
        text.truncate(precision);
      if (!fits(std::max<int64_t>(width, text.size())))
        return pfMemory;
      *out += Pad(text, width, leftAlign);
      break;
    }
    default:
      return pfMismatch;
    }
  }
  *read = i;
  // Surplus arguments are noticed only at the end, when the text is already complete. This is why
  // cUlpPrintf::Execute can write it before reporting the error.
  return next < count ? pfLess : pfOk;
}

// The message of a format error: the format with a caret under the place of the error.
QString FormatErrorMessage(const QString& format, int read, const QString& error)
{
  QString shown = format;
  int position = read;
  // Long formats are cut to a window of 80 characters around the error. With 100 characters and
  // read at 60, the text from index 23 on is kept behind "...", which makes 80 characters, and the
  // place moves from 60 to 40.
  if (shown.size() > 80) {
    if (position > 40) {
      shown = QStringLiteral("...") + shown.mid(position - 37);
      position = 40;
    }
    if (shown.size() > 80)
      shown = shown.left(77) + QStringLiteral("...");
  }
  QString escaped;
  // Line breaks and tabs are shown as two characters, so each one before the error moves the caret
  // one place to the right. The HTML entities appear as a single character and do not move it.
  int caret = position;
  for (int k = 0; k < shown.size(); ++k) {
    const QChar c = shown[k];
    if (c == QLatin1Char('\n') || c == QLatin1Char('\t')) {
      escaped += c == QLatin1Char('\n') ? QStringLiteral("\\n") : QStringLiteral("\\t");
      if (k < position)
        ++caret;
    } else if (c == QLatin1Char('&')) {
      escaped += QStringLiteral("&amp;");
    } else if (c == QLatin1Char('<')) {
      escaped += QStringLiteral("&lt;");
    } else if (c == QLatin1Char('>')) {
      escaped += QStringLiteral("&gt;");
    } else {
      escaped += c;
    }
  }
  // The opening quote takes the first column, which puts the caret under the last character read.
  // For "%d" given a string, read is 2 and the caret stands under the d.
  return TR("Format error in call to 'printf()':<br>") + QStringLiteral("<pre>\"") + escaped +
         QStringLiteral("\"<br>") + QString(caret, QLatin1Char(' ')) + QStringLiteral("^</pre>") + error;
}

// Null for symbols of another class, which the sprintf checks then report as not being a string
// variable.
cUlpNode* DefinitionOf(const cUlpSymbol* name)
{
  return name && name->GetClass() == usProgram ? name->value.node : nullptr;
}

} // namespace

// Formats for callers outside the printf node. A result of false with an empty error means the
// memory budget ran out, which has already been reported; otherwise error holds the message to
// show.
bool FormatPrintfArguments(const std::vector<cUlpNode*>& arguments, const cUlpNode* reporter, QString* text,
                           QString* error)
{
  int read = 0;
  const int code = Format(arguments, reporter, text, &read);
  error->clear();
  if (code == pfOk)
    return true;
  if (code != pfMemory)
    *error = FormatErrorMessage(StringOf(arguments[0]), read, PrintfErrorText(code));
  return false;
}

cUlpPrintf::cUlpPrintf(cUlpSymbol* destinationName, cUlpNode* indexNode, cUlpNode* arguments)
    : cUlpArgumentNode(MakeUlpKind(utInt, ufFunction), destinationName ? kwSprintf : kwPrintf, arguments),
      destination(DefinitionOf(destinationName)), index(indexNode)
{
  if (!destinationName) {
    if (Argument(0)->GetType() != utString)
      Argument(0)->ReportError(TR("Argument %1 in call to '%2printf()' must be a string").arg(1).arg(QString()));
    return;
  }
  const QString name = QString::fromLatin1(destinationName->name);
  // The destination is set to null after an error here, so Execute has nothing to write to.
  if (destination && destination->IsConstant()) {
    ReportError(TR("Can't modify constant '%1'").arg(name));
    destination = nullptr;
    return;
  }
  // Allowed are a string variable without an index and a string array with one. An array without
  // an index, or an index on a plain variable, is refused.
  const bool plain = destination && !destination->IsArray() && !index;
  const bool element = destination && destination->IsArray() && index;
  if (!destination || destination->GetType() != utString || (!plain && !element)) {
    ReportError(TR("Argument 1 in call to 'sprintf()' must be a string variable"));
    destination = nullptr;
    return;
  }
  if (index && !IsIntegralNode(index)) {
    index->ReportError(TR("Index used for '%1[]' must be integral").arg(name));
    return;
  }
  // The format is item 0 of this node but the second argument as the user writes sprintf, hence
  // the 2 in the message.
  if (Argument(0)->GetType() != utString)
    Argument(0)->ReportError(TR("Argument %1 in call to '%2printf()' must be a string").arg(2).arg(QStringLiteral("s")));
}

cUlpPrintf::~cUlpPrintf()
{
  delete index;
}

bool cUlpPrintf::Execute()
{
  // The index is evaluated before the other arguments, so side effects in those do not change
  // which element is written.
  int element = -1;
  if (index) {
    index->Execute();
    element = index->GetInt(true);
    if (element < 0) {
      index->ReportError(TR("Negative array index used"));
      return false;
    }
  }
  RunArguments();
  QString text;
  int read = 0;
  const int code = Format(items, this, &text, &read);
  // The result stays -1 on each error path and becomes the length of the text only at the very
  // end.
  value.i = -1;
  if (code == pfMemory)
    return false;  // reported
  // Too many arguments is the one error that lets the text through; it is reported after the
  // output below.
  if (code != pfOk && code != pfLess) {
    ReportError(FormatErrorMessage(StringOf(Argument(0)), read, PrintfErrorText(code)));
    return false;
  }
  if (which == kwSprintf) {
    if (!CheckStringSize(text.size()))
      return false;
    if (destination) {
      cUlpNode result(MakeUlpKind(utString, ufExpression));
      *result.GetStringValue() = text;
      if (index)
        destination->WriteElement(element, &result, this);
      else
        destination->AssignFrom(&result, true);
    }
  } else {
    if (!OutputState::current) {
      ReportError(TR("Call to 'printf()' without 'output' statement"));
      return false;
    }
    cFile* file = OutputState::current;
    // In binary mode each character gives one byte, its low 8 bits, so that programs can write
    // arbitrary bytes: 0x141 is written as 0x41. Text mode converts to the system's 8-bit
    // encoding, where one character may take several bytes.
    if (OutputState::letter == QLatin1Char('b')) {
      for (const QChar c : text) {
        if (std::fputc(c.unicode() & 0xff, file->stream) == EOF) {
          SetUlpFileError(3);
          break;
        }
      }
    } else {
      const QByteArray bytes = text.toLocal8Bit();
      // A failed write is passed on only through file error 3; the call still returns the length
      // of the text.
      if (!bytes.isEmpty() && std::fwrite(bytes.constData(), 1, bytes.size(), file->stream) != size_t(bytes.size()))
        SetUlpFileError(3);
    }
  }
  if (code == pfLess) {
    // The text went out first.
    ReportError(FormatErrorMessage(StringOf(Argument(0)), read, PrintfErrorText(code)));
    return false;
  }
  value.i = text.size();
  return IsTrue();
}

cUlpFile::cUlpFile(int which, cUlpNode* arguments)
    : cUlpArgumentNode(MakeUlpKind(which == kwFilesize || which == kwFiletime ? utInt : utString, ufFunction), which,
                       arguments)
{
  const QString name = BuiltinName();
  // Only filesetext takes a second argument, the new extension.
  if (ArgumentCount() != (which == kwFilesetext ? 2 : 1)) {
    ReportError(TR("Syntax eror in call to '%1()'").arg(name));
    return;
  }
  for (cUlpNode* argument : items) {
    if (argument->GetType() != utString) {
      argument->ReportError(TR("Argument in call to '%1()' must be a string").arg(name));
      return;
    }
  }
}

bool cUlpFile::Execute()
{
  RunArguments();
  const QString name = StringOf(Argument(0));
  const QFileInfo info(name);
  switch (which) {
  case kwFilesize:
    // Directories and missing files give 0, and sizes beyond an int give INT_MAX.
    value.i = info.isFile() ? static_cast<int>(std::min<qint64>(info.size(), INT_MAX)) : 0;
    break;
  case kwFiletime:
    value.i = info.exists() ? static_cast<int>(info.lastModified().toSecsSinceEpoch()) : 0;
    break;
  case kwFiledir:
    SetStringResult(this, GetDirectoryPart(name, true));
    break;
  case kwFilename:
    SetStringResult(this, GetFileNamePart(name));
    break;
  case kwFileext:
    SetStringResult(this, GetFileExtension(name));
    break;
  case kwFilesetext:
    SetStringResult(this, ReplaceFileExtension(name, StringOf(Argument(1))));
    break;
  default:
    break;
  }
  return IsTrue();
}

cUlpFileGlob::cUlpFileGlob(cUlpNode* arguments)
    : cUlpArgumentNode(MakeUlpKind(utInt, ufFunction), kwFileglob, arguments)
{
  if (!IsStringArrayNode(GetReferencedArray(Argument(0)))) {
    Argument(0)->ReportError(TR("Argument 1 in call to 'fileglob()' must be a string array"));
    return;
  }
  CheckArgument(which, 2, utString, Argument(1));
}

bool cUlpFileGlob::Execute()
{
  RunArguments();
  cUlpNode* array = GetReferencedArray(Argument(0));
  array->GetElementStore()->ClearFrom(0);
  QString pattern = StringOf(Argument(1));
  value.i = 0;
  // The array has been emptied by now, so an empty pattern leaves no old names behind.
  if (pattern.isEmpty())
    return false;
  if (pattern.endsWith(QLatin1Char('/')) || pattern.endsWith(QLatin1Char('\\')))
    pattern += QLatin1Char('*');
  const QString filter = GetFileNamePart(pattern);
  QDir::Filters filters = QDir::Files | QDir::Dirs | QDir::Drives;
  // Hidden entries are listed only when the pattern itself begins with a dot.
  if (filter.startsWith(QLatin1Char('.')))
    filters |= QDir::Hidden;
  const QDir folder(GetDirectoryPart(pattern));
  QStringList names;
  for (const QFileInfo& entry :
       folder.entryInfoList(QStringList{filter}, filters, QDir::DirsFirst | QDir::Name | QDir::IgnoreCase)) {
    // Directories are marked by a trailing slash, which lets a program tell them from files in the
    // result. The entries for the directory itself and its parent are left out.
    if (entry.isDir()) {
      if (entry.fileName() == QLatin1String(".") || entry.fileName() == QLatin1String(".."))
        continue;
      names << entry.absoluteFilePath() + QLatin1Char('/');
    } else {
      names << entry.absoluteFilePath();
    }
  }
  WriteStrings(array, names, this);
  value.i = names.size();
  return IsTrue();
}

cUlpFileRead::cUlpFileRead(cUlpNode* arguments)
    : cUlpArgumentNode(MakeUlpKind(utInt, ufFunction), kwFileread, arguments)
{
  cUlpNode* target = Argument(0);
  cUlpNode* array = GetReferencedArray(target);
  cUlpNode* variable = GetReferencedVariable(target);
  // Arrays may hold strings or chars, but a single variable must be a string. The form of the
  // destination decides in Execute whether the file is read as raw bytes, lines or one text.
  const bool valid = array ? array->GetType() == utString || array->GetType() == utChar
                           : variable && variable->GetType() == utString;
  if (!valid) {
    target->ReportError(TR("Argument 1 in call to '%1()' must be a string variable,<br>a string array variable or a "
                           "character array variable")
                            .arg(BuiltinName()));
    return;
  }
  CheckArgument(which, 2, utString, Argument(1));
}

namespace {
// The bytes of an open file, read no further than a user program may hold them (each
// byte taking that many bytes of the budget): a device such as /dev/zero, or a pipe,
// never ends, and a read of all of it would run the memory out. False once the
// budget's error was reported.
bool ReadWithinBudget(QFile& file, int bytesPerByte, const cUlpNode* reporter, QByteArray& bytes, bool& failed)
{
  // The budget is checked after each piece of one megabyte, so an endless source is stopped at
  // most one piece beyond the limit.
  constexpr qint64 Chunk = 1 << 20;
  cUlpContext* context = GetUlpContext();
  bytes.clear();
  for (;;) {
    const QByteArray chunk = file.read(Chunk);
    // An empty piece means either the end or a failure, and only the file's error state tells them
    // apart. The bytes read so far are kept in both cases.
    if (chunk.isEmpty()) {
      failed = file.error() != QFileDevice::NoError;
      return true;
    }
    const int64_t size = int64_t(bytes.size()) + chunk.size();
    // Beyond what one array of bytes holds the budget is spent anyway.
    if (size >= int64_t(INT_MAX / 2) ||
        (context && !context->CheckStringSize(size * bytesPerByte, reporter))) {
      if (context && size >= int64_t(INT_MAX / 2))
        context->ReportOutOfMemory(reporter);
      bytes.clear();
      return false;
    }
    bytes += chunk;
  }
}
} // namespace

bool cUlpFileRead::Execute()
{
  RunArguments();
  const QString name = StringOf(Argument(1));
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) {
    ShowError(TR("Can't open '%1'").arg(name));
    SetUlpFileError(5);
    return IsTrue();
  }
  cUlpNode* array = GetReferencedArray(Argument(0));
  bool failed = false;
  QByteArray bytes;
  // A char array stores each byte as it is, while text takes a 16-bit character per byte, so the
  // same file is counted at twice the size there.
  if (!ReadWithinBudget(file, array && array->GetType() == utChar ? 1 : int(sizeof(QChar)), this, bytes, failed))
    return IsTrue();
  if (array && array->GetType() == utChar) {
    cUlpElementStore* store = array->GetElementStore();
    // Room is made for one element more than the file has bytes, for the terminating zero. The
    // returned count leaves out that zero.
    if (store->Grow(bytes.size(), this)) {
      std::copy(bytes.begin(), bytes.end(), store->chars.begin());
      store->chars[bytes.size()] = 0;
      value.i = bytes.size();
    }
  } else if (array) {
    QStringList lines;
    // "a\r\nb\r\n" splits into "a\r", "b\r" and an empty piece; the empty piece is dropped and the
    // carriage returns are cut off, leaving "a" and "b". An empty file gives no lines at all.
    QList<QByteArray> pieces = bytes.split('\n');
    // The line end of the last line ends no line of its own.
    if (!pieces.isEmpty() && pieces.last().isEmpty())
      pieces.removeLast();
    for (QByteArray& line : pieces) {
      if (line.endsWith('\r'))
        line.chop(1);
      lines << DecodeMixedUtf8(QString::fromLatin1(line));
    }
    array->GetElementStore()->ClearFrom(0);
    WriteStrings(array, lines, this);
    array->GetElementStore()->ClearFrom(lines.size());
    value.i = lines.size();
  } else {
    // Latin-1 maps each byte to the character of the same code, so the decoder sees the raw bytes
    // and can pick out the UTF-8 sequences itself.
    QString text = DecodeMixedUtf8(QString::fromLatin1(bytes));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (CheckStringSize(text.size())) {
      cUlpNode result(MakeUlpKind(utString, ufExpression));
      *result.GetStringValue() = text;
      GetReferencedVariable(Argument(0))->AssignFrom(&result, true);
      value.i = text.size();
    }
  }
  file.close();
  // What was read before the error has been stored already, so the program gets partial contents
  // together with file error 2.
  if (failed) {
    ShowError(TR("Read error on file '%1'").arg(name));
    SetUlpFileError(2);
  }
  return IsTrue();
}

cUlpFileDialog::cUlpFileDialog(int which, cUlpNode* arguments)
    : cUlpArgumentNode(MakeUlpKind(utString, ufFunction), which, arguments)
{
  const QString name = BuiltinName();
  if (ArgumentCount() > (which == kwDlgDirectory ? 2 : 3)) {
    ReportError(TR("Too many arguments in call to '%1()'").arg(name));
    return;
  }
  for (int k = 0; k < ArgumentCount(); ++k) {
    if (Argument(k)->GetType() != utString) {
      Argument(k)->ReportError(TR("Argument %1 in call to '%2()' must be a string").arg(k + 1).arg(name));
      return;
    }
  }
}

bool cUlpFileDialog::Execute()
{
  RunArguments();
  cBusyCursor normal(false);
  const QString title = StringOf(Argument(0));
  const QString start = StringOf(Argument(1));
  QString chosen;
  // The directory dialog needs a display and gives an empty text without one. An empty text is
  // also the answer when the user cancels, since value(0) of an empty list is empty.
  if (which == kwDlgDirectory) {
    if (CanShowWindows())
      chosen = QFileDialog::getExistingDirectory(GetDialogParent(), title, start, QFileDialog::ShowDirsOnly);
  } else {
    FileDialogContext request;
    request.title = title;
    request.fileName = start;
    request.filters = StringOf(Argument(2));
    request.flags = which == kwDlgFileSave ? afSave | afOneFile : afOneFile;
    chosen = request.Run().value(0);
  }
  *value.s = chosen;
  return IsTrue();
}

// Building the node clears the error code, so a program that uses this function does not start
// with an error left from before.
cUlpFileError::cUlpFileError() : cUlpNode(MakeUlpKind(utInt, ufFunction))
{
  SetUlpFileError(0);
}

// Reading clears the code: a second call right after the first gives 0.
bool cUlpFileError::Execute()
{
  value.i = GetUlpFileError();
  SetUlpFileError(0);
  return IsTrue();
}

cUlpFDL::cUlpFDL(cUlpNode* arguments) : cUlpArgumentNode(MakeUlpKind(utString, ufFunction), kwFdlsignature, arguments)
{
  if (CheckArgument(which, 1, utString, Argument(0)))
    CheckArgument(which, 2, utString, Argument(1));
}

bool cUlpFDL::Execute()
{
  RunArguments();
  // An HMAC with SHA-1, where the first argument is the message and the second the key, both taken
  // as UTF-8. The 20 bytes of the result become 28 characters of Base64.
  const QByteArray signature = QMessageAuthenticationCode::hash(
      StringOf(Argument(0)).toUtf8(), StringOf(Argument(1)).toUtf8(), QCryptographicHash::Sha1);
  *value.s = QString::fromLatin1(signature.toBase64());
  return IsTrue();
}

// ---------------------------------------------------------------------------------
// Time, sleep, status and system

namespace {

uint8_t TimeResultType(int which)
{
  return which == kwT2string ? utString : utInt;
}

} // namespace

cUlpTime::cUlpTime(int which, cUlpNode* arguments)
    : cUlpArgumentNode(MakeUlpKind(TimeResultType(which), ufFunction), which, arguments)
{
  // These two take no time value, so the checks below do not apply to them.
  if (which == kwTime || which == kwTimems)
    return;
  const QString name = BuiltinName();
  if (!Argument(0) || Argument(0)->GetType() != utInt) {
    (Argument(0) ? Argument(0) : this)->ReportError(TR("Argument in call to '%1()' must be a time value").arg(name));
    return;
  }
  if (cUlpNode* format = Argument(1)) {
    if (which == kwT2string)
      CheckArgument(which, 2, utString, format);
    else
      format->ReportError(TR("Too many parameters in call to '%1()'").arg(name));
  }
}

bool cUlpTime::Execute()
{
  RunArguments();
  if (which == kwTime) {
    value.i = static_cast<int>(QDateTime::currentSecsSinceEpoch());
    return IsTrue();
  }
  if (which == kwTimems) {
    const cUlpContext* context = GetUlpContext();
    // Both values count milliseconds since midnight, so the difference turns negative when
    // midnight lies between them. A start at 86399000 and a current time of 1000 give -86398000,
    // corrected below to 2000.
    int elapsed = QTime::currentTime().msecsSinceStartOfDay() - (context ? context->GetStartTime() : 0);
    // The day changed since the start.
    if (elapsed < 0)
      elapsed += 86400000;
    value.i = elapsed;
    return IsTrue();
  }
  const int t = Argument(0)->GetInt(true);
  if (which == kwT2string) {
    QString format = StringOf(Argument(1));
    if (format.isEmpty()) {
      SetStringResult(this, FormatDateTime(t));
      return IsTrue();
    }
    Qt::TimeSpec zone = Qt::LocalTime;
    // A leading U asks for UTC and is removed, as it is not part of the format handed to Qt.
    if (format.startsWith(QLatin1Char('U'))) {
      format.remove(0, 1);
      zone = Qt::UTC;
    }
    // The value is read as unsigned, which carries on past January 2038, where a signed 32-bit
    // time would turn negative.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(static_cast<uint32_t>(t)), zone);
    SetStringResult(this, when.toString(format));
    return IsTrue();
  }
  // Unlike t2string, the functions below treat a negative time as 0, and they work in local time.
  const QDateTime when = QDateTime::fromSecsSinceEpoch(t < 0 ? 0 : t, Qt::LocalTime);
  switch (which) {
  case kwT2day:
    value.i = when.date().day();
    break;
  case kwT2dayofweek:
    value.i = when.date().dayOfWeek() % 7;  // Sunday is 0
    break;
  case kwT2hour:
    value.i = when.time().hour();
    break;
  case kwT2minute:
    value.i = when.time().minute();
    break;
  case kwT2month:
    // Months count from 0 as in C, so January is 0, while days of the month count from 1.
    value.i = when.date().month() - 1;
    break;
  case kwT2second:
    value.i = when.time().second();
    break;
  case kwT2year:
    value.i = when.date().year();
    break;
  default:
    break;
  }
  return IsTrue();
}

cUlpSleep::cUlpSleep(cUlpNode* arguments) : cUlpArgumentNode(MakeUlpKind(utVoid, ufFunction), kwSleep, arguments)
{
  CheckArgument(which, 1, utInt, Argument(0));
}

bool cUlpSleep::Execute()
{
  RunArguments();
  const int seconds = Argument(0)->GetInt(true);
  // Waits in steps of one second so that a cancellation is noticed between them; the run is then
  // marked as canceled and the remaining time dropped. Zero and negative values do not wait.
  for (int k = 0; k < seconds; ++k) {
    if (!ClearStatusMessage()) {
      if (cUlpContext* context = GetUlpContext())
        context->SetRunFlags(urCanceled);
      break;
    }
    QThread::msleep(1000);
  }
  return false;
}

cUlpStatus::cUlpStatus(cUlpNode* arguments) : cUlpArgumentNode(MakeUlpKind(utVoid, ufFunction), kwStatus, arguments)
{
  CheckArgument(which, 1, utString, Argument(0));
}

bool cUlpStatus::Execute()
{
  RunArguments();
  if (cUlpContext* context = GetUlpContext())
    context->ShowRunningStatus(StringOf(Argument(0)));
  return false;
}

cUlpSystem::cUlpSystem(cUlpNode* arguments) : cUlpArgumentNode(MakeUlpKind(utInt, ufFunction), kwSystem, arguments)
{
  if (Argument(0)->GetType() != utString)
    Argument(0)->ReportError(TR("Argument in call to '%1()' must be a string").arg(BuiltinName()));
}

bool cUlpSystem::Execute()
{
  RunArguments();
  // The worker lives on the stack, so this method must not return before the thread has ended. The
  // wait loop ensures that, and the exit code is read only afterwards.
  cSystemThread worker(StringOf(Argument(0)));
  worker.start(QThread::InheritPriority);
  // The editor stays responsive while the command runs; a stop request does not end it.
  while (!worker.wait(100))
    QCoreApplication::processEvents();
  value.i = worker.GetExitCode();
  return IsTrue();
}

namespace {

// The words of a command line as a POSIX shell quotes them: blanks separate, '...' keeps
// its text as it is, "..." keeps it but for \" and \\, and a backslash outside quotes
// takes the next character. Nothing else of a shell applies: no variables, no
// redirections, no globbing.
QStringList SplitCommandLine(const QString& line)
{
  QStringList words;
  QString word;
  // Kept apart from the text of the word so that an empty pair of quotes counts as a word: ''
  // passes an empty argument, while a run of blanks passes none.
  bool inWord = false;
  for (int k = 0; k < line.size(); ++k) {
    const QChar c = line[k];
    if (c == QLatin1Char('\'')) {
      inWord = true;
      // Without a closing quote, the rest of the line belongs to the word. Quotes do not end a
      // word, so a'b c'd is the single word "ab cd".
      const int end = line.indexOf(QLatin1Char('\''), k + 1);
      word += line.mid(k + 1, end < 0 ? -1 : end - k - 1);
      k = end < 0 ? line.size() : end;
    } else if (c == QLatin1Char('"')) {
      inWord = true;
      for (++k; k < line.size() && line[k] != QLatin1Char('"'); ++k) {
        if (line[k] == QLatin1Char('\\') && k + 1 < line.size() &&
            (line[k + 1] == QLatin1Char('"') || line[k + 1] == QLatin1Char('\\')))
          ++k;
        word += line[k];
      }
    } else if (c == QLatin1Char('\\')) {
      inWord = true;
      if (k + 1 < line.size())
        word += line[++k];
    } else if (c.isSpace()) {
      if (inWord)
        words << word;
      word.clear();
      inWord = false;
    } else {
      inWord = true;
      word += c;
    }
  }
  if (inWord)
    words << word;
  return words;
}

} // namespace

void cSystemThread::run()
{
  // The line is split into the program and its arguments and started without a shell,
  // so that nothing in it is interpreted twice.
  QStringList words = SplitCommandLine(commandLine);
  // An exit code of -1 stands for an empty command, a program that could not be started and one
  // that crashed alike.
  if (words.isEmpty()) {
    exitCode = -1;
    return;
  }
  QProcess process;
  process.setProgram(words.takeFirst());
  process.setArguments(words);
  // The command gets an empty input, so it cannot hang waiting for someone to type. Its output
  // goes to the editor's own output channels.
  process.setStandardInputFile(QProcess::nullDevice());
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start();
  if (!process.waitForStarted(-1)) {
    exitCode = -1;
    return;
  }
  process.waitForFinished(-1);
  exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// ---------------------------------------------------------------------------------
// Mathematics

namespace {

bool IsNumberType(uint8_t type)
{
  return type == utChar || type == utInt || type == utReal;
}

// Works out the result type before the base class is constructed, when items does not exist yet,
// so it has to walk the argument tree itself by the same rule as cUlpArgumentNode.
uint8_t MathResultType(int which, const cUlpNode* arguments)
{
  std::vector<uint8_t> types;
  if (arguments) {
    if ((arguments->GetFlags() & ufSequence) && !static_cast<const cUlpSequence*>(arguments)->IsTyped()) {
      for (const cUlpNode* item = static_cast<const cUlpSequence*>(arguments)->GetFirst(); item;
           item = item->GetNext())
        types.push_back(item->GetType());
    } else {
      types.push_back(arguments->GetType());
    }
  }
  // Arguments that are not numbers count as real here; the constructor reports them afterwards.
  auto valid = [](uint8_t type) { return IsNumberType(type) ? type : static_cast<uint8_t>(utReal); };
  if (which == kwAbs && !types.empty())
    return valid(types[0]);
  // The wider of the two types wins, so min of a char and an int is an int, and of an int and a
  // real a real. This relies on the type codes rising from char over int to real.
  if ((which == kwMin || which == kwMax) && types.size() >= 2)
    return std::max(valid(types[0]), valid(types[1]));
  return utReal;
}

} // namespace

cUlpMath::cUlpMath(int which, cUlpNode* arguments)
    : cUlpArgumentNode(MakeUlpKind(MathResultType(which, arguments), ufFunction), which, arguments)
{
  const QString name = BuiltinName();
  const bool two = which == kwMin || which == kwMax || which == kwPow;
  if (two && ArgumentCount() < 2) {
    ReportError(TR("Missing 2nd parameter in call to '%1()'").arg(name));
    return;
  }
  if (!two && ArgumentCount() > 1) {
    ReportError(TR("Too many parameters in call to '%1()'").arg(name));
    return;
  }
  for (cUlpNode* argument : items) {
    if (!IsNumberType(argument->GetType())) {
      argument->ReportError(TR("Can't convert argument in call to '%1()'").arg(name));
      return;
    }
  }
}

bool cUlpMath::Execute()
{
  RunArguments();
  cUlpNode* first = Argument(0);
  cUlpNode* second = Argument(1);
  // The node's type, fixed at construction, separates integer from real arithmetic. An int result
  // must be stored with SetInt, because the real member is not the one in use then.
  if (type != utReal) {
    // abs, min and max of chars and ints stay in 32 bits.
    const int32_t a = first->GetInt(true);
    const int32_t b = second ? second->GetInt(true) : 0;
    int32_t result = a;
    // The negation is done unsigned because -INT_MIN does not fit an int; abs of -2147483648
    // therefore stays -2147483648 without undefined behaviour.
    if (which == kwAbs)
      result = a < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(a)) : a;
    else if (which == kwMin)
      result = a > b ? b : a;
    else if (which == kwMax)
      result = a < b ? b : a;
    SetInt(result, false);
    return IsTrue();
  }
  const double x = first->GetReal();
  const double y = second ? second->GetReal() : 0;
  // Cleared so that a value found after the switch comes from the function called there and not
  // from earlier work.
  errno = 0;
  double result = 0;
  switch (which) {
  case kwAbs:
    result = std::fabs(x);
    break;
  case kwMin:
    result = x > y ? y : x;
    break;
  case kwMax:
    result = x < y ? y : x;
    break;
  case kwCeil:
    result = std::ceil(x);
    break;
  case kwFloor:
    result = std::floor(x);
    break;
  case kwRound:
    // Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    result = std::trunc(x >= 0 ? x + 0.5 : x - 0.5);
    break;
  case kwTrunc:
    result = std::trunc(x);
    break;
  case kwFrac:
    // The sign is kept: -1.25 gives -0.25.
    result = x - std::trunc(x);
    break;
  case kwSin:
    result = std::sin(x);
    break;
  case kwCos:
    result = std::cos(x);
    break;
  case kwTan:
    result = std::tan(x);
    break;
  case kwAsin:
    result = std::asin(x);
    break;
  case kwAcos:
    result = std::acos(x);
    break;
  case kwAtan:
    result = std::atan(x);
    break;
  case kwExp:
    result = std::exp(x);
    break;
  case kwLog:
    result = std::log(x);
    break;
  case kwLog10:
    result = std::log10(x);
    break;
  case kwPow:
    result = std::pow(x, y);
    break;
  case kwSqrt:
    result = std::sqrt(x);
    break;
  default:
    break;
  }
  // A function that rejects its argument sets errno, as sqrt of -1 does. The call is then reported
  // with its arguments, and value.r is not changed.
  if (errno != 0) {
    const QString shown = which == kwPow ? QString::asprintf("%.4g, %.4g", x, y) : QString::asprintf("%.4g", x);
    ReportError(TR("Invalid argument in call to '%1(%2)'<br>").arg(BuiltinName(), shown));
    return false;
  }
  value.r = result;
  return IsTrue();
}

// ---------------------------------------------------------------------------------
// Palette, language, country and variants

cUlpPalette::cUlpPalette(cUlpNode* arguments)
    : cUlpArgumentNode(MakeUlpKind(utInt, ufFunction), kwPalette, arguments)
{
  if (CheckArgument(which, 1, utInt, Argument(0)) && Argument(1))
    CheckArgument(which, 2, utInt, Argument(1));
}

bool cUlpPalette::Execute()
{
  RunArguments();
  const cUlpContext* context = GetUlpContext();
  cEditorWindow* window = context ? context->GetWindow() : nullptr;
  cDisplayDevice* display = window ? window->GetDrawWindow()->GetDisplayDevice() : nullptr;
  const int index = Argument(0)->GetInt(true);
  // A display is needed to tell the current palette type, which both index -1 and a missing second
  // argument ask for. With an index and a type given, the colour can be read without a window, and
  // the uses of display below rely on this check.
  if (!display && (index == -1 || !Argument(1))) {
    ReportError(TR("No draw window available in this context"));
    return false;
  }
  // Index -1 asks for the type of the palette in use and not for a colour.
  if (index == -1) {
    value.i = display->GetPaletteType();
    return IsTrue();
  }
  if (index < 0 || index > 127) {
    Argument(0)->ReportError(TR("Invalid palette index: %1").arg(index));
    return false;
  }
  const int paletteType = Argument(1) ? Argument(1)->GetInt(true) : display->GetPaletteType();
  if (paletteType < 0 || paletteType > 2) {
    Argument(1)->ReportError(TR("Invalid palette type: %1").arg(paletteType));
    return false;
  }
  value.i = static_cast<int>(DisplayPalettes[paletteType][index]);
  return IsTrue();
}

cUlpLanguage::cUlpLanguage() : cUlpNode(MakeUlpKind(utString, ufFunction)) {}

bool cUlpLanguage::Execute()
{
  const cUlpContext* context = GetUlpContext();
  *value.s = context ? context->GetLanguage() : QString();
  return IsTrue();
}

cUlpCountry::cUlpCountry() : cUlpNode(MakeUlpKind(utString, ufFunction)) {}

bool cUlpCountry::Execute()
{
  const cUlpContext* context = GetUlpContext();
  *value.s = context ? context->GetCountry() : QString();
  return IsTrue();
}

cUlpVariant::cUlpVariant() : cUlpNode(MakeUlpKind(utString, ufFunction)) {}

bool cUlpVariant::Execute()
{
  const cUlpContext* context = GetUlpContext();
  const oDrawing* drawing = context ? context->GetDrawing() : nullptr;
  // Without a drawing the name is empty too, so the result is the same as for the default variant.
  const QString name = drawing ? drawing->GetSettings().currentVariant : QString();
  // The default variant has the empty name, which programs see as two apostrophes.
  *value.s = name.isEmpty() ? QStringLiteral("''") : name;
  return IsTrue();
}

cUlpSetVariant::cUlpSetVariant(cUlpNode* arguments)
    : cUlpArgumentNode(MakeUlpKind(utInt, ufFunction), kwSetvariant, arguments)
{
  if (Argument(0)->GetType() != utString)
    Argument(0)->ReportError(TR("Argument in call to '%1()' must be a string").arg(BuiltinName()));
}

bool cUlpSetVariant::Execute()
{
  RunArguments();
  value.i = 0;
  cUlpContext* context = GetUlpContext();
  oDrawing* drawing = context ? context->GetDrawing() : nullptr;
  if (!drawing)
    return false;
  // A board without its schematic cannot change the variant. The run is ended with error level -2,
  // so the program does not go on as if the change had been made.
  if (drawing->GetBoard() && !drawing->GetPartner()) {
    ShowMessage(mkError | mbOk, TR("Changing the assembly variant within a DAZ is only possible\ntogether with the "
                                   "corresponding schematic!"));
    context->SetRunFlags(urExit);
    context->SetErrorLevel(-2);
    return false;
  }
  QString name = StringOf(Argument(0));
  // Undoes the notation of cUlpVariant::Execute, so a name read from there can be passed back
  // unchanged.
  if (name == QLatin1String("''"))
    name.clear();
  // The whole change becomes one undo step, and the step is closed whether or not the name is
  // accepted.
  drawing->BeginUndoStep(QStringLiteral("VARIANT"));
  const bool accepted = drawing->SetCurrentVariant(name, true, true, true);
  drawing->EndUndoStep();
  value.i = accepted ? 1 : 0;
  return IsTrue();
}

// ---------------------------------------------------------------------------------
// Configuration

cUlpCfg::cUlpCfg(int which, cUlpNode* arguments)
    : cUlpArgumentNode(MakeUlpKind(which == kwCfgget ? utString : utVoid, ufFunction), which, arguments)
{
  if (CheckArgument(which, 1, utString, Argument(0)) && Argument(1))
    CheckArgument(which, 2, utString, Argument(1));
}

bool cUlpCfg::Execute()
{
  RunArguments();
  const QString name = StringOf(Argument(0));
  const QString builtin = BuiltinName();
  const int colon = name.lastIndexOf(QLatin1Char(':'));
  // Names without a prefix get "DAZ:", so "Size" and "DAZ:Size" mean the same entry. "KELVO:Size"
  // loses its prefix and means the entry "Size".
  QString key = QStringLiteral("DAZ:") + name;
  int checkFrom = 0;
  // A colon at the very start is not a prefix. The name is then checked from index 0, where the
  // colon fails as an invalid character.
  if (colon >= 1) {
    const QString prefix = name.left(colon);
    checkFrom = colon + 1;
    if (prefix == QLatin1String("KELVO")) {
      key = name.mid(colon + 1);
    } else if (prefix == QLatin1String("DAZ")) {
      key = name;
    } else {
      ReportError(TR("Invalid prefix '%1' in name parameter of call to '%2()':<br>%3").arg(prefix, builtin, name));
      return false;
    }
  }
  static const QRegExp invalid(QStringLiteral("[^0-9a-zA-Z._+]"));
  // The prefix is left out of the check because its colon is not in the allowed set. The index
  // found still counts from the start of the whole name, as the message below needs.
  const int bad = invalid.indexIn(name, checkFrom);
  if (bad >= 0) {
    // The extra blank allows for the opening quote. In "my-key" the hyphen is at index 2, and
    // three blanks put the caret right under it.
    ReportError(TR("Invalid character in name parameter of call to '%1()':<br>").arg(builtin) +
                QStringLiteral("<pre>\"") + name.toHtmlEscaped() + QStringLiteral("\"<br>") +
                QString(bad + 1, QLatin1Char(' ')) + QStringLiteral("^</pre>"));
    return false;
  }
  if (which == kwCfgset) {
    KelvoRc.Set(key, StringOf(Argument(1)), true);
    return false;
  }
  // Reading asks for nothing to be stored: a default given here stays the program's.
  const QString stored = KelvoRc.Contains(key) ? KelvoRc.GetString(key) : QString();
  *value.s = stored.isEmpty() ? StringOf(Argument(1)) : stored;
  return IsTrue();
}

// ---------------------------------------------------------------------------------
// Network

namespace {

// A string variable, a whole string array or a whole char array.
bool IsReplyDestination(cUlpNode* argument)
{
  cUlpNode* array = GetReferencedArray(argument);
  if (array)
    return array->GetType() == utString || array->GetType() == utChar;
  cUlpNode* variable = GetReferencedVariable(argument);
  return variable && variable->GetType() == utString;
}

} // namespace

cUlpNet::cUlpNet(int which, cUlpNode* arguments) : cUlpArgumentNode(MakeUlpKind(utInt, ufFunction), which, arguments)
{
  const QString name = BuiltinName();
  if (!IsReplyDestination(Argument(0))) {
    Argument(0)->ReportError(TR("Argument 1 in call to '%1()' must be a string variable,<br>a string array variable "
                                "or a character array variable")
                                 .arg(name));
    return;
  }
  // A post carries its data as third argument, which moves the timeout from position 3 to 4, and
  // may be followed by a content type.
  const bool post = which == kwNetpost;
  if (ArgumentCount() < (post ? 3 : 2)) {
    ReportError(TR("Not enough parameters in call to '%1()'").arg(name));
    return;
  }
  if (ArgumentCount() > (post ? 5 : 3)) {
    ReportError(TR("Too many parameters in call to '%1()'").arg(name));
    return;
  }
  const int timeoutAt = post ? 3 : 2;
  // Starts at 1 because the destination has been checked above. The timeout is the only int among
  // the rest.
  for (int k = 1; k < ArgumentCount(); ++k)
    if (!CheckArgument(which, k + 1, k == timeoutAt ? utInt : utString, Argument(k)))
      return;
}

bool cUlpNet::Execute()
{
  RunArguments();
  cBusyCursor busy;
  const bool post = which == kwNetpost;
  const QString url = StringOf(Argument(1));
  // A get leaves this null, and that is how the request is told apart from a post.
  QString data;
  if (post) {
    data = StringOf(Argument(2));
    // A post of an empty text is a post all the same.
    if (data.isNull())
      data = QStringLiteral("");
  }
  cUlpNode* timeoutArgument = Argument(post ? 3 : 2);
  // Twenty seconds apply when the program names no timeout.
  const int seconds = timeoutArgument ? timeoutArgument->GetInt(true) : 20;
  const QString contentType = post && Argument(4) ? StringOf(Argument(4)) : QString();
  cNetworkAccessManager request(GetDialogParent(), url, data, seconds, contentType);
  // Events are handled while waiting, so the editor keeps responding. Each pass waits up to 50
  // milliseconds and does not spin.
  while (!request.IsFinished())
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  cUlpNode* array = GetReferencedArray(Argument(0));
  if (!array) {
    cUlpNode text(MakeUlpKind(utString, ufExpression));
    *text.GetStringValue() = request.ReadAllText();
    if (CheckStringSize(text.GetStringValue()->size()))
      GetReferencedVariable(Argument(0))->AssignFrom(&text, true);
    value.i = text.GetStringValue()->size();
  } else if (array->GetType() == utChar) {
    const QByteArray bytes = request.ReadAllBytes();
    cUlpElementStore* store = array->GetElementStore();
    // Grown for exactly the bytes received, without the closing zero that fileread adds. The
    // returned count is thus the only mark of where the reply ends.
    if (bytes.isEmpty() || store->Grow(bytes.size() - 1, this))
      std::copy(bytes.begin(), bytes.end(), store->chars.begin());
    value.i = bytes.size();
  } else {
    QStringList lines;
    // Each line still has its newline when it arrives, so a blank line is "\n" and does not end
    // the loop; only the end of the reply gives an empty text.
    for (QString line = request.ReadLineText(); !line.isEmpty(); line = request.ReadLineText()) {
      if (line.endsWith(QLatin1Char('\n')))
        line.chop(1);
      lines << line;
    }
    WriteStrings(array, lines, this);
    // Elements from an earlier, longer reply are removed, so the array holds just the new lines.
    array->GetElementStore()->ClearFrom(lines.size());
    value.i = lines.size();
  }
  // The count is replaced last, so a failed request gives -1 even if part of a reply has been
  // stored.
  if (request.HasFailed())
    value.i = -1;
  return IsTrue();
}

// Building the node clears the text left from earlier requests. Reading it does not, so unlike the
// file error it can be asked for repeatedly.
cUlpNetError::cUlpNetError() : cUlpNode(MakeUlpKind(utString, ufFunction))
{
  cNetworkAccessManager::ClearErrorText();
}

bool cUlpNetError::Execute()
{
  *value.s = cNetworkAccessManager::GetErrorText();
  return IsTrue();
}

// ---------------------------------------------------------------------------------
// XML

namespace {

// These functions fill an array and return a count; the other XML functions return a string. The
// result type and the positions of the arguments both follow from this.
bool IsXmlArrayForm(int which)
{
  return which == kwXmlattributes || which == kwXmlelements || which == kwXmltags;
}

QString WriteXmlElement(const QDomElement& element)
{
  QString text;
  QTextStream stream(&text);
  element.save(stream, 1);
  return text;
}

} // namespace

cUlpXML::cUlpXML(int which, cUlpNode* arguments)
    : cUlpArgumentNode(MakeUlpKind(IsXmlArrayForm(which) ? utInt : utString, ufFunction), which, arguments)
{
  const QString name = BuiltinName();
  const bool array = IsXmlArrayForm(which);
  if (array && !IsStringArrayNode(GetReferencedArray(Argument(0)))) {
    Argument(0)->ReportError(TR("Argument 1 in call to '%1()' must be a reference to a string array").arg(name));
    return;
  }
  // The array forms take the array, the XML text and a path; xmlattribute takes the text, a path
  // and an attribute name; the rest take the text and a path.
  const int needed = array || which == kwXmlattribute ? 3 : 2;
  if (ArgumentCount() < needed) {
    ReportError(TR("Not enough parameters in call to '%1()'").arg(name));
    return;
  }
  if (ArgumentCount() > needed) {
    ReportError(TR("Too many parameters in call to '%1()'").arg(name));
    return;
  }
  for (int k = array ? 1 : 0; k < ArgumentCount(); ++k)
    if (!CheckArgument(which, k + 1, utString, Argument(k)))
      return;
}

bool cUlpXML::Execute()
{
  const bool arrayForm = IsXmlArrayForm(which);
  cUlpNode* array = arrayForm ? GetReferencedArray(Argument(0)) : nullptr;
  // The result is emptied first, so each early return below, for broken XML or a path that leads
  // nowhere, leaves an empty result.
  if (array) {
    array->GetElementStore()->ClearFrom(0);
    value.i = 0;
  } else {
    value.s->clear();
  }
  RunArguments();
  // In the array forms the XML text comes after the array. The path follows the text directly in
  // both forms.
  const int first = arrayForm ? 1 : 0;
  QDomDocument document;
  QString message;
  int line = 0;
  int column = 0;
  if (!document.setContent(StringOf(Argument(first)), false, &message, &line, &column)) {
    // OK goes on with the empty result, Cancel stops the program.
    ReportMessage(mkWarning | mbOk | mbCancel, TR("XML-Error (%2, %3): ").arg(line).arg(column) + message);
    return IsTrue();
  }
  const QStringList path = StringOf(Argument(first + 1)).split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QDomElement element;
  // An empty path means the root element for the functions that return elements or tags. For
  // attributes and text it selects nothing, and the result stays empty.
  if (path.isEmpty()) {
    if (which == kwXmlelement || which == kwXmlelements || which == kwXmltags)
      element = document.documentElement();
  } else {
    // Begins at the document, so the first name in the path must be that of the root element. Each
    // step takes the first child with the name: "a/b" finds the first b in a.
    QDomNode node = document;
    for (const QString& name : path) {
      node = node.firstChildElement(name);
      if (node.isNull())
        break;
    }
    element = node.toElement();
  }
  if (element.isNull())
    return IsTrue();
  QStringList entries;
  switch (which) {
  case kwXmlattribute:
    SetStringResult(this, element.attribute(StringOf(Argument(2))));
    return IsTrue();
  case kwXmlelement:
    SetStringResult(this, WriteXmlElement(element));
    return IsTrue();
  case kwXmltext:
    SetStringResult(this, element.text());
    return IsTrue();
  case kwXmlattributes:
    if (!path.isEmpty()) {
      const QDomNamedNodeMap attributes = element.attributes();
      for (int k = 0; k < attributes.count(); ++k)
        entries << attributes.item(k).nodeName();
    }
    break;
  // Starts at the element found and goes on through its later siblings of the same tag, so each
  // matching element under that parent is listed.
  case kwXmlelements:
    for (QDomElement sibling = element; !sibling.isNull(); sibling = sibling.nextSiblingElement(element.tagName()))
      entries << WriteXmlElement(sibling);
    break;
  case kwXmltags: {
    // With an empty path the children of the document are listed, which gives the root's own tag.
    // Repeated tags are listed once, in the order of their first appearance: children a, b, a give
    // "a" and "b".
    const QDomNode parentNode = path.isEmpty() ? QDomNode(document) : QDomNode(element);
    for (QDomElement child = parentNode.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
      if (!entries.contains(child.tagName()))
        entries << child.tagName();
    break;
  }
  default:
    break;
  }
  // Only the array forms get this far, as the others have returned inside the switch, so array is
  // not null.
  WriteStrings(array, entries, this);
  value.i = entries.size();
  return IsTrue();
}

// ---------------------------------------------------------------------------------
// The node of a call

cUlpNode* MakeUlpLeafBuiltin(int keyword, cUlpNode* arguments)
{
  // The ranges depend on the order in which the keywords are numbered. They are tested before the
  // switch, so a keyword numbered within one of them never reaches a case below unless it is
  // excluded here, as strxstr is.
  if ((keyword >= kwStrchr && keyword <= kwStrsub && keyword != kwStrxstr) || keyword == kwUrnbase ||
      keyword == kwUrnversion)
    return new cUlpStr(keyword, arguments);
  if (keyword >= kwIsalnum && keyword <= kwTolower)
    return new cUlpChr(keyword, arguments);
  if (keyword >= kwAbs && keyword <= kwSqrt)
    return new cUlpMath(keyword, arguments);
  switch (keyword) {
  case kwStrsplit:
    return new cUlpStrSplit(arguments);
  case kwStrjoin:
    return new cUlpStrJoin(arguments);
  case kwStrxstr:
    return new cUlpStrRegExp(arguments);
  case kwLookup:
    return new cUlpLookup(arguments);
  case kwPrintf:
    return new cUlpPrintf(nullptr, nullptr, arguments);
  case kwFilesize:
  case kwFiletime:
  case kwFiledir:
  case kwFilename:
  case kwFileext:
  case kwFilesetext:
    return new cUlpFile(keyword, arguments);
  case kwFileglob:
    return new cUlpFileGlob(arguments);
  case kwFileread:
    return new cUlpFileRead(arguments);
  case kwDlgFileOpen:
  case kwDlgFileSave:
  case kwDlgDirectory:
    return new cUlpFileDialog(keyword, arguments);
  case kwFileerror:
    // The new node takes over the argument tree in the other cases. This function takes no
    // arguments, so the tree is freed here; deleting null does nothing.
    delete arguments;
    return new cUlpFileError;
  case kwFdlsignature:
    return new cUlpFDL(arguments);
  case kwNetget:
  case kwNetpost:
    return new cUlpNet(keyword, arguments);
  case kwNeterror:
    delete arguments;
    return new cUlpNetError;
  case kwXmlattribute:
  case kwXmlattributes:
  case kwXmlelement:
  case kwXmlelements:
  case kwXmltags:
  case kwXmltext:
    return new cUlpXML(keyword, arguments);
  case kwTime:
  case kwTimems:
  case kwT2day:
  case kwT2dayofweek:
  case kwT2hour:
  case kwT2minute:
  case kwT2month:
  case kwT2second:
  case kwT2year:
  case kwT2string:
    return new cUlpTime(keyword, arguments);
  case kwSleep:
    return new cUlpSleep(arguments);
  case kwStatus:
    return new cUlpStatus(arguments);
  case kwSystem:
    return new cUlpSystem(arguments);
  case kwPalette:
    return new cUlpPalette(arguments);
  case kwLanguage:
    delete arguments;
    return new cUlpLanguage;
  case kwCountry:
    delete arguments;
    return new cUlpCountry;
  case kwVariant:
    delete arguments;
    return new cUlpVariant;
  case kwSetvariant:
    return new cUlpSetVariant(arguments);
  case kwCfgget:
  case kwCfgset:
    return new cUlpCfg(keyword, arguments);
  default:
    // A keyword without a node of its own still gets one, which knows its name and takes the
    // arguments.
    return new cUlpPlaceholder(KeywordName(keyword), arguments);
  }
}
