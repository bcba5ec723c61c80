/*
 * Packs a via's first and last copper layer into one byte, converts it to and from text, and keeps
 * a table of the spans that join each pair of layers. The table must be initialised first, as its
 * lists end at the first invalid entry; AddViaSpan then calls InsertViaSpan for the layer pairs of
 * a span. FindViaSpan, IsDefinedViaSpan and NextViaType read the head of a list and rely on that
 * insertion keeping only the smallest spans. Layers count from 1 in text and in GetViaSpanEntry,
 * from 0 in the nibbles and array indices.
 */
#include "checks/dfvias.h"

#include "kelvoassert.h"
#include "messages.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstring>

cViaSpan MakeViaSpan(int first, int last)
{
  if (first < 0 || first > 15 || last < 0 || last > 15 || first > last)
    return InvalidViaSpan;
  // Indices 2 and 4 give 0x42, which FormatViaSpan shows as "3-5".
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
  // Without a match both flags are still false; toInt clears them for a number too large for an
  // int.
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
  // Zero bytes would not do: 0x00 is a valid span of layer 1 alone.
  std::memset(table.spanLists, InvalidViaSpan, sizeof table.spanLists);
  std::memset(table.blindFlags, 0, sizeof table.blindFlags);
  table.nonThrough = 0;
}

void SetViaSpanDefaults(cViaSpanTable& table)
{
  InitViaSpanTable(table);
}

namespace ViaSpans {
int First(cViaSpan span)
{
  return span & 0x0F;
}

int Last(cViaSpan span)
{
  return span >> 4;
}
} // namespace ViaSpans

bool AddViaSpan(cViaSpanTable& table, cViaSpan span, bool blind)
{
  if (!IsValidViaSpan(span))
    return false;
  const int first = ViaSpans::First(span);
  const int last = ViaSpans::Last(span);
  table.blindFlags[first][last] = table.blindFlags[last][first] = blind ? 1 : 0;
  if (span != ThroughViaSpan)
    table.nonThrough = 1;
  // Both orders of a pair are filled, so lookups need not sort their layers. A span of one layer
  // has no pair and enters no list.
  for (int i = first; i <= last; ++i)
    for (int j = first; j <= last; ++j)
      if (i != j)
        InsertViaSpan(table, i, j, span);
  return true;
}

bool InsertViaSpan(cViaSpanTable& table, int i, int j, cViaSpan span)
{
  if (i < 0 || i > 15 || j < 0 || j > 15 || !IsValidViaSpan(span))
    return false;
  cViaSpan* list = table.spanLists[i][j];
  bool placed = false;
  bool excluded = false;
  int kept = 0;
  int walked = 0;
  // Compacts the list in place; kept never passes walked, so no unread entry is overwritten.
  // Inserting 2-4 into {1-4, 2-5} leaves {2-4}.
  for (; walked < 16 && IsValidViaSpan(list[walked]); ++walked) {
    const cViaSpan entry = list[walked];
    if (ViaSpanContains(entry, span)) {
      // The smaller span replaces the first larger one; further larger ones go.
      if (!placed) {
        list[kept++] = span;
        placed = true;
      }
      continue;
    }
    if (ViaSpanContains(span, entry))
      excluded = true;
    list[kept++] = entry;
  }
  if (!placed && !excluded) {
    if (kept < 16) {
      list[kept++] = span;
    } else {
      ShowError(TR("Too many different via types!"));
    }
  }
  for (int k = kept; k < walked; ++k)
    list[k] = InvalidViaSpan;
  // True also when a smaller entry kept the span out or the list was full.
  return true;
}

bool IsBlindViaSpan(const cViaSpanTable& table, cViaSpan span)
{
  // The validity test matters: the invalid span's nibbles, 1 and 0, would read the flag of span
  // 1-2.
  return IsValidViaSpan(span) && table.blindFlags[ViaSpans::First(span)][ViaSpans::Last(span)] != 0;
}

cViaSpan GetViaSpanEntry(const cViaSpanTable& table, int layer1, int layer2, int index)
{
  if (layer1 < 1 || layer1 > 16 || layer2 < 1 || layer2 > 16 || index < 0 || index > 15)
    return InvalidViaSpan;
  return table.spanLists[layer1 - 1][layer2 - 1][index];
}

bool SetViaSpanEntry(cViaSpanTable& table, int a, int b, cViaSpan span)
{
  if (a < 0 || a > 15 || b < 0 || b > 15 || !IsValidViaSpan(span))
    return false;
  cViaSpan* list = table.spanLists[a][b];
  for (int i = 0; i < 16; ++i)
    if (!IsValidViaSpan(list[i])) {
      list[i] = span;
      return true;
    }
  return false;
}

cViaSpan FindViaSpan(const cViaSpanTable& table, cViaSpan span)
{
  if (!IsValidViaSpan(span))
    return InvalidViaSpan;
  return GetViaSpanEntry(table, ViaSpans::First(span) + 1, ViaSpans::Last(span) + 1, 0);
}

bool IsDefinedViaSpan(const cViaSpanTable& table, cViaSpan span)
{
  // Whatever joins a span's two end layers contains the span, so adding it through AddViaSpan
  // leaves it alone in that list.
  return IsValidViaSpan(span) && table.spanLists[ViaSpans::First(span)][ViaSpans::Last(span)][0] == span;
}

bool NextViaType(const cViaSpanTable& table, cViaSpan& span)
{
  const bool valid = IsValidViaSpan(span);
  const int firstStart = valid ? ViaSpans::First(span) : 0;
  // After a span ending on layer 16 this is 16, so the inner loop is skipped and the search goes
  // on with the next first layer.
  const int lastStart = valid ? ViaSpans::Last(span) + 1 : 0;
  for (int i = firstStart; i < 16; ++i)
    for (int j = i == firstStart ? lastStart : 0; j < 16; ++j) {
      // A via type heads the list of its own end layers.
      const cViaSpan candidate = MakeViaSpan(i, j);
      if (IsValidViaSpan(candidate) && table.spanLists[i][j][0] == candidate) {
        span = candidate;
        return true;
      }
    }
  span = InvalidViaSpan;
  return false;
}

int ViaSpanOverlap(cViaSpan a, cViaSpan b)
{
  if (!IsValidViaSpan(a) || !IsValidViaSpan(b))
    return 0;
  // For 1-4 and 3-6 the shared indices are 2 to 3, so the result is 2.
  const int first = std::max(a & 0x0F, b & 0x0F);
  const int last = std::min(a >> 4, b >> 4);
  return last >= first ? last - first + 1 : 0;
}

cLayerSet Bitset(cViaSpan span)
{
  cLayerSet layers;
  if (IsValidViaSpan(span))
    layers.InsertRange(ViaSpans::First(span) + 1, ViaSpans::Last(span) + 1);
  return layers;
}

bool ViaSpanIntersects(cViaSpan span, const cLayerSet& layers)
{
  return IsValidViaSpan(span) && (Bitset(span) & layers).Any();
}

bool ViaSpanContains(cViaSpan outer, cViaSpan inner)
{
  // Validity is not tested here: 1-16 would "contain" the invalid span, so InsertViaSpan checks
  // its spans beforehand.
  return ViaSpans::First(outer) <= ViaSpans::First(inner) && ViaSpans::Last(inner) <= ViaSpans::Last(outer);
}

cViaSpan ViaSpanBetween(cViaSpan from, cViaSpan to)
{
  using namespace ViaSpans;
  // From 1-2 to 4-6 this gives 2-4.
  if (Last(from) <= First(to))
    return MakeViaSpan(Last(from), First(to));
  if (Last(to) <= First(from))
    return MakeViaSpan(Last(to), First(from));
  // Overlapping spans 1-4 and 3-6 give 1-3.
  return MakeViaSpan(std::min(First(from), First(to)), std::max(First(from), First(to)));
}
