/*
 * Loads a text file of design rules into a tDesignRules, line by line. ReadDruFile names the rules
 * after the file and hands each line to ParseDruLine, which handles descriptions, the layer setup
 * and the mtCopper and mtIsolate lists itself and passes other known keys to ParseDruValue, where
 * the kind of the field decides the parser. Lengths go through ParseRuleLength and UnitFactor and
 * end as whole units of 0.1 micrometre. The first line that does not parse ends the reading, and
 * what was stored before it stays in the rules.
 */
#include "legacy/drufile.h"

#include "cstools.h"
#include "files.h"
#include "kelvoassert.h"
#include "languages.h"
#include "legacy/legacyrules.h"
#include "legacy/updatereport.h"
#include "texttools.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTextCodec>
#include <QTextStream>

#include <climits>
#include <iterator>

namespace Update60Functions {

namespace {

struct tDruUnit {
  const char* word;
  double factor;
};
// The order must match UnitMic to UnitInch, because UnitFactor indexes this table with the default
// unit. One mil is 25.4 micrometres, hence 254.
const tDruUnit druUnits[] = {{"mic", 10}, {"mm", 10000}, {"mil", 254}, {"inch", 254000}};

// Text parsers of the value kinds; false when the text is not one.
bool ParseDruInteger(const QString& text, std::int32_t& value)
{
  bool ok = false;
  value = text.trimmed().toInt(&ok, 10);
  return ok;
}

bool ParseDruReal(const QString& text, double& value)
{
  bool ok = false;
  value = text.trimmed().toDouble(&ok);
  return ok;
}

bool ParseDruLength(const QString& text, std::int32_t& value)
{
  // A number without a unit counts as inches here. INT_MIN is the mark of failure, so it cannot be
  // stored as a length.
  value = ParseRuleLength(text, UnitInch);
  return value != INT_MIN;
}

// Lengths of a list into count entries from the first on; extra pieces are ignored.
bool ParseDruLengthList(const QString& text, tDesignRules& rules, int offset, int count)
{
  // Pieces are split at spaces, so a unit must touch its number: "8mil 10mil" gives two lengths,
  // while in "8 mil" the piece "mil" fails on its own.
  const QStringList pieces = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (int i = 0; i < pieces.size() && i < count; ++i) {
    std::int32_t value;
    if (!ParseDruLength(pieces[i], value))
      return false;
    rules.SetInt(offset + 4 * i, value);
  }
  return true;
}

bool ParseDruValue(const tRuleField& field, const QString& text, tDesignRules& rules)
{
  std::int32_t number = 0;
  double real = 0;
  switch (field.kind) {
  case tRuleKind::Length:
    if (!ParseDruLength(text, number))
      return false;
    rules.SetInt(field.offset, number);
    return true;
  case tRuleKind::Integer:
    if (!ParseDruInteger(text, number))
      return false;
    rules.SetInt(field.offset, number);
    return true;
  case tRuleKind::Real:
    if (!ParseDruReal(text, real))
      return false;
    rules.SetReal(field.offset, real);
    return true;
  case tRuleKind::Flag:
    if (!ParseDruInteger(text, number))
      return false;
    rules.SetByte(field.offset, number ? 1 : 0);
    return true;
  case tRuleKind::Byte:
    if (!ParseDruInteger(text, number))
      return false;
    // The low eight bits are kept: 300 is stored as 44, -1 as 255.
    rules.SetByte(field.offset, unsigned(number) & 0xFF);
    return true;
  }
  return false;
}

// One "key = value" line into rules; false for a line that is no valid pair.
bool ParseDruLine(const QString& line, tDesignRules& rules)
{
  const int equals = line.indexOf(QLatin1Char('='));
  // Catches a line without an equals sign (-1) and one that starts with it (0), so a blank line
  // fails too. Further equals signs stay in the value.
  if (equals <= 0)
    return false;
  QString key = line.left(equals).trimmed();
  const QString value = line.mid(equals + 1).trimmed();
  QString language;
  // "description [de]" yields the language "de". The greedy first group keeps the blank before the
  // bracket, which the loop below chops so that the key still compares equal.
  static const QRegularExpression languageKey(QStringLiteral("^(.*)\\s*\\[\\s*(\\w+)\\s*\\]"));
  const QRegularExpressionMatch match = languageKey.match(key);
  if (match.hasMatch()) {
    language = match.captured(2);
    key = match.captured(1);
    while (key.endsWith(QLatin1Char(' ')) || key.endsWith(QLatin1Char('\t')))
      key.chop(1);
  }
  if (key.isEmpty() || value.isEmpty())
    return false;
  QString text = value;
  text.replace(QLatin1String("\\n"), QLatin1String("\n"));
  if (key == QLatin1String("description")) {
    MergeLanguageText(rules.description, DecodeMixedUtf8(text), language);
    return true;
  }
  if (key == QLatin1String("layerSetup")) {
    rules.layerSetup = text;
    return true;
  }
  if (key == QLatin1String("mtCopper"))
    return ParseDruLengthList(value, rules, tDesignRules::mtCopper, tDesignRules::CopperLayers);
  if (key == QLatin1String("mtIsolate"))
    return ParseDruLengthList(value, rules, tDesignRules::mtIsolate, tDesignRules::IsolateLayers);
  if (const tRuleField* field = FindRuleField(key))
    return ParseDruValue(*field, value, rules);
  // "viaSetup" and keys of newer files mean nothing here.
  return true;
}

} // namespace

double UnitFactor(const QString& unit, int defaultUnit)
{
  if (unit.isEmpty())
    return defaultUnit >= 0 && defaultUnit < int(std::size(druUnits)) ? druUnits[defaultUnit].factor : -1;
  for (const tDruUnit& u : druUnits)
    if (unit.compare(QLatin1String(u.word), Qt::CaseInsensitive) == 0)
      return u.factor;
  int matches = 0;
  double factor = -1;
  for (const tDruUnit& u : druUnits)
    if (QLatin1String(u.word).startsWith(unit, Qt::CaseInsensitive)) {
      ++matches;
      factor = u.factor;
    }
  // "m" and "mi" fit several words and give 0, "i" gives the factor of inch, and without a match
  // the factor is still -1.
  return matches > 1 ? 0 : factor;
}

std::int32_t ParseRuleLength(const QString& text, int defaultUnit)
{
  static const QRegularExpression unitAtEnd(QStringLiteral("[A-Za-z]+$"));
  const QRegularExpressionMatch match = unitAtEnd.match(text);
  QString number = text;
  QString unit;
  // Letters from the first character on are not taken as a unit; they stay in the number, where
  // "mil" alone fails to parse.
  if (match.hasMatch() && match.capturedStart() > 0) {
    number = text.left(match.capturedStart());
    unit = match.captured();
  }
  double value = 0;
  if (!ParseDruReal(number, value))
    return INT_MIN;
  const double factor = UnitFactor(unit, defaultUnit);
  if (factor <= 0)
    return INT_MIN;
  // For example, "0.5mm" becomes 0.5 * 10000 = 5000.
  return RoundToInt(value * factor);
}

bool ReadDruFile(tDesignRules& rules, const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    AddReportMessage(QString(), TR("Can't open %1").arg(path));
    return false;
  }
  QTextStream stream(&file);
  // Latin-1 maps each byte to one character, which leaves it to DecodeMixedUtf8 to interpret the
  // bytes of a description.
  stream.setCodec(QTextCodec::codecForName("ISO 8859-1"));
  rules.name = StripFileExtension(GetFileNamePart(path));
  // Descriptions are merged line by line into this text, so it must start empty or the caller's
  // old text would take part.
  rules.description.clear();
  for (int number = 1; !stream.atEnd(); ++number) {
    // readLine drops the line feed and a carriage return before it.
    const QString line = stream.readLine();
    if (!ParseDruLine(line, rules)) {
      AddReportMessage(QString(), TR("Parse error in design rules file\n%1, line %2").arg(path).arg(number));
      return false;
    }
  }
  return true;
}

} // namespace Update60Functions
