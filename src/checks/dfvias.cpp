#include "checks/dfvias.h"

#include "kelvoassert.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstring>

cViaSpan MakeViaSpan(int first, int last)
{
  if (first < 0 || first > 15 || last < 0 || last > 15 || first > last)
    return InvalidViaSpan;
  return cViaSpan(first | (last << 4));
}

cViaSpan ParseViaSpan(const QString& text)
{
  // A number, a dash right behind it and a second number; blanks may precede each
  // number and anything may follow.
  static const QRegularExpression pattern(
    QStringLiteral("^\\s*([+-]?[0-9]+)-\\s*([+-]?[0-9]+)"));
  const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(text.toLatin1()));
  bool okA = false;
  bool okB = false;
  const int a = match.hasMatch() ? match.captured(1).toInt(&okA) : 0;
  const int b = match.hasMatch() ? match.captured(2).toInt(&okB) : 0;
  if (!okA || !okB)
    return InvalidViaSpan;
  return MakeViaSpan(std::min(a, b) - 1, std::max(a, b) - 1);
}

QString FormatViaSpan(cViaSpan span)
{
  if (!IsValidViaSpan(span))
    return TR("invalid");
  return QStringLiteral("%1-%2").arg((span & 0x0F) + 1).arg((span >> 4) + 1);
}

void InitViaSpanTable(cViaSpanTable& table)
{
  std::memset(table.spanLists, InvalidViaSpan, sizeof table.spanLists);
  std::memset(table.blindFlags, 0, sizeof table.blindFlags);
  table.nonThrough = 0;
}

void SetViaSpanDefaults(cViaSpanTable& table)
{
  InitViaSpanTable(table);
}

cViaSpan GetViaSpanEntry(const cViaSpanTable& table, int layer1, int layer2, int index)
{
  if (layer1 < 1 || layer1 > 16 || layer2 < 1 || layer2 > 16 || index < 0 || index > 15)
    return InvalidViaSpan;
  return table.spanLists[layer1 - 1][layer2 - 1][index];
}

cViaSpan NormalizeViaSpan(const cViaSpanTable& table, cViaSpan span)
{
  if (!IsValidViaSpan(span))
    return InvalidViaSpan;
  return GetViaSpanEntry(table, (span & 0x0F) + 1, (span >> 4) + 1, 0);
}
