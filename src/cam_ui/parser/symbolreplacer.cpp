/*
 * Turns a file name format into a file name by plain text replacement from one merged table. The
 * constructor lets each known placeholder stand for itself, and Set and Remove touch only the
 * overrides, so a removed value falls back to that default. Expand lays the current time and then
 * the overrides over the defaults.
 */
#include "cam_ui/parser/symbolreplacer.h"

#include <QChar>
#include <QDateTime>
#include <QLatin1String>

namespace {
// Stands for a literal "%" while the placeholders are replaced; a "%" written as "%%"
// must not start a placeholder.
const QChar kSymbolPercentMarker(QLatin1Char('\t'));
}  // namespace

SymbolReplacer::SymbolReplacer()
{
  for (const char* placeholder :
       {"%NAME", "%E", "%N", "%DRAWINGPREFIX", "%DRILLPREFIX", "%PREFIX", "%FF", "%FROM", "%TO", "%BOARDSIDE"}) {
    const QString key = QString::fromLatin1(placeholder);
    defaults[key] = key;
  }
}

void SymbolReplacer::Set(const QString& placeholder, const QString& value)
{
  overrides[placeholder] = value;
}

void SymbolReplacer::Remove(const QString& placeholder)
{
  overrides.erase(placeholder);
}

QString SymbolReplacer::Expand(const QString& format) const
{
  QString result = format;
  result.replace(QLatin1String("%%"), QString(kSymbolPercentMarker));

  cSymbolTable table = defaults;
  // The clock is read once, so the local and UTC entries describe the same instant even across
  // midnight.
  const QDateTime local = QDateTime::currentDateTime();
  const QDateTime utc = local.toUTC();
  table[QStringLiteral("%DATEUTC")] = utc.toString(QStringLiteral("yyyyMMdd"));
  table[QStringLiteral("%TIMEUTC")] = utc.toString(QStringLiteral("HHmmss"));
  table[QStringLiteral("%DATE")] = local.toString(QStringLiteral("yyyyMMdd"));
  table[QStringLiteral("%TIME")] = local.toString(QStringLiteral("HHmmss"));
  // Overrides go in last and so win over the defaults and the clock, even for "%DATE".
  for (const auto& entry : overrides)
    table[entry.first] = entry.second;

  for (const auto& entry : table)
    result.replace(entry.first, entry.second);
  // Must follow all replacements: "%%N" became a tab and "N", which no placeholder matches, and
  // only now turns into the literal "%N".
  result.replace(kSymbolPercentMarker, QLatin1Char('%'));
  return result;
}
