/*
 * Keeps drills in one list, where category tells tools from report entries. Reading a rack file
 * fills the list through Add, and the look-ups scan it from the front and return positions.
 * Sorting, clearing or reading again can therefore make a position obtained earlier point at
 * another drill or at none.
 */
#include "output/drill.h"

#include "kelvoassert.h"
#include "geometry/units.h"
#include "kelvoassert.h"
#include "messages.h"
#include "output/aperture.h"
#include "texttools.h"

#include <QStringList>

#include <cmath>
#include <utility>

void cDrillRack::Clear()
{
  entries.clear();
}

void cDrillRack::SetTolerances(double plusTolerance, double minusTolerance)
{
  plus = plusTolerance;
  minus = minusTolerance;
}

bool cDrillRack::Append(const cDrill& entry)
{
  return AppendCamTableEntry(entries, entry);
}

int cDrillRack::Add(const QString& code, int used, int diameter, int category)
{
  // Only the diameter is compared, so a repeated report entry keeps the code, used index and
  // category of its first occurrence.
  if (category != 0) {
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].diameter == diameter) {
        ++entries[i].count;
        return int(i);
      }
  }
  cDrill entry;
  entry.diameter = diameter;
  entry.count = category != 0 ? 1 : 0;
  entry.used = used;
  entry.code = code.left(MaxCodeLength);
  entry.category = category;
  if (!Append(entry))
    return -1;
  return int(entries.size()) - 1;
}

int cDrillRack::FindExact(int diameter) const
{
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].diameter == diameter)
      return int(i);
  return -1;
}

int cDrillRack::FindBestFit(int diameter) const
{
  // With neither tolerance positive nothing fits, not even an equal diameter; FindExact covers
  // that case.
  if (!(plus > 0) && !(minus > 0))
    return -1;
  int best = -1;
  double bestDifference = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const double difference = double(entries[i].diameter) - diameter;
    // Tolerances are fractions of the requested diameter: for 1000 with plus 0.05, a tool of 1040
    // fits (50 >= 40) and one of 1060 does not.
    const bool fits = difference > 0 ? plus > 0 && diameter * plus >= difference
                                     : minus > 0 && diameter * minus >= std::fabs(difference);
    // The strict comparison leaves the earlier entry in place when two are equally near.
    if (fits && (best < 0 || std::fabs(difference) < bestDifference)) {
      best = int(i);
      bestDifference = std::fabs(difference);
    }
  }
  return best;
}

bool cDrillRack::HasCategory(int category) const
{
  for (const cDrill& e : entries)
    if (e.category == category)
      return true;
  return false;
}

// The comparison must be strict; one that is true for equal entries would swap them forever.
template <class Less> void cDrillRack::Sort(Less less)
{
  // Neighbours swap only when out of order, so equal entries keep their order.
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (size_t i = 1; i < entries.size(); ++i)
      if (less(entries[i], entries[i - 1])) {
        std::swap(entries[i - 1], entries[i]);
        swapped = true;
      }
  }
}

void cDrillRack::SortByCode()
{
  Sort([](const cDrill& a, const cDrill& b) { return CompareNatural(a.code, b.code) < 0; });
}

void cDrillRack::SortByDiameter()
{
  Sort([](const cDrill& a, const cDrill& b) { return a.diameter < b.diameter; });
}

QString cDrillRack::Describe(int diameter)
{
  return FormatCamLength(diameter, 0);
}

bool cDrillRack::Read(const QString& fileName)
{
  entries.clear();
  return ForEachCamFileLine(fileName, MaxLineLength, [&](int lineNumber, const QString& line,
                                                         const QStringList& words) {
    // The word count is checked first, as an overlong line can arrive without any words.
    const int diameter = words.size() == 2 ? ParseLengthWithUnit(words[1], unitInch) : InvalidLength;
    if (line.size() > MaxLineLength || words.size() != 2 || words[0].size() > MaxCodeLength ||
        diameter == InvalidLength) {
      // Tools from the lines before the bad one stay in the list.
      ShowError(TR("Error in %1, line %2: %3").arg(fileName).arg(lineNumber).arg(CamFileLineStart(line)));
      return tCamLineStep::Fail;
    }
    return Add(words[0], 0, diameter, 0) < 0 ? tCamLineStep::Stop : tCamLineStep::Next;
  });
}
