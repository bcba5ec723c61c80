/*
 * Hands out and registers unique names, one table per kind of object. A name is split at its
 * trailing number: the text before it selects a range that stores the used numbers as intervals,
 * and a name without a number goes into a plain set. MakeNextFreeName enters, probes or replaces a
 * name and falls back on Generate, which takes the lowest free number of a range. The tables live
 * in one process-wide object together with stale flags, which the resets set and the code that
 * fills the tables clears.
 */
#include "geometry/nametable.h"

#include <algorithm>

namespace NameTables {

// Only ASCII digits count; QChar::isDigit would also accept the decimal digits of other scripts.
bool IsDigit(QChar c)
{
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The number at the end of a text: its start index and value; false when there is none.
bool TrailingNumber(const QString& text, int& start, int& number)
{
  start = FindNumberSuffix(text);
  if (start < 0)
    return false;
  number = text.mid(start).toInt();
  return true;
}

// The two current pointers refer to members of the same object, so it must not be copied. Pads and
// pins share a prefix but number independently.
struct cProcessTables {
  cNameTable signalTable{QStringLiteral("S$")};
  cNameTable elements{QStringLiteral("E$")};
  cNameTable nets{QStringLiteral("N$")};
  cNameTable parts{QStringLiteral("U$")};
  cNameTable buses{QStringLiteral("B$")};
  cNameTable gates{QStringLiteral("G$")};
  cNameTable pads{QStringLiteral("P$")};
  cNameTable pins{QStringLiteral("P$")};
  cNameTable* currentNets = &signalTable;
  cNameTable* currentParts = &elements;
  // Hierarchical names: "Part"/"ModInst", "Net", everything else.
  bool kindStale[3] = {true, true, true};
};

cProcessTables& Tables()
{
  static cProcessTables tables;
  return tables;
}

// Every kind other than the three named here shares the last flag, so clearing it for one of them
// clears it for all of them.
int KindIndex(const QString& kind)
{
  if (kind == QLatin1String("Part") || kind == QLatin1String("ModInst"))
    return 0;
  if (kind == QLatin1String("Net"))
    return 1;
  return 2;
}

} // namespace NameTables

// The sum wraps at 16 bits and ignores the order of characters: "AB" and "BA" meet in one bucket
// and are told apart by IsEqual.
uint16_t cName::GetHash() const
{
  uint16_t sum = 0;
  for (const QChar c : name)
    sum = uint16_t(sum + c.unicode());
  return sum;
}

bool cName::IsEqual(const cHashItem& other) const
{
  return name == static_cast<const cName&>(other).name;
}

QString cNameRange::FormatNumber(int n) const
{
  return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

void cNameRange::AppendKeys(QStringList& keys) const
{
  // The end is tested after the name is added, so n never steps past the interval's last number.
  for (const auto& interval : intervals)
    for (int n = interval.first;; ++n) {
      keys << GetName() + FormatNumber(n);
      if (n == interval.second)
        break;
    }
}

// Keeps the intervals ascending, disjoint and never adjacent, which AllocateLowest relies on. The
// search runs from the highest interval down; false means the number was already there. With 1-3
// and 5-7, adding 4 first makes the upper one 4-7, then joins both to 1-7; adding 9 instead
// appends 9-9.
bool cNameRange::Add(int n)
{
  for (size_t i = intervals.size(); i-- > 0;) {
    auto& interval = intervals[i];
    if (interval.second < n) {
      if (i + 1 < intervals.size() && n + 1 == intervals[i + 1].first) {
        intervals[i + 1].first = n;
        if (interval.second + 1 == n) {
          interval.second = intervals[i + 1].second;
          intervals.erase(intervals.begin() + long(i) + 1);
        }
      } else if (n == interval.second + 1) {
        interval.second = n;
      } else {
        intervals.insert(intervals.begin() + long(i) + 1, {n, n});
      }
      return true;
    }
    if (n >= interval.first)
      return false;
  }
  if (!intervals.empty() && n + 1 == intervals.front().first)
    intervals.front().first = n;
  else
    intervals.insert(intervals.begin(), {n, n});
  return true;
}

void cNameRange::Remove(int n)
{
  for (size_t i = intervals.size(); i-- > 0;) {
    auto& interval = intervals[i];
    if (n == interval.second) {
      if (interval.first == interval.second)
        intervals.erase(intervals.begin() + long(i));
      else
        --interval.second;
      return;
    }
    // A single-number interval was dealt with above, so raising the lower end cannot turn the
    // interval inside out.
    if (n == interval.first) {
      ++interval.first;
      return;
    }
    if (interval.first < n && n < interval.second) {
      // The upper end is saved and the lower part cut before the insertion, which may move the
      // intervals and invalidate the reference. Removing 4 from 1-7 leaves 1-3 and 5-7.
      const int high = interval.second;
      interval.second = n - 1;
      intervals.insert(intervals.begin() + long(i) + 1, {n + 1, high});
      return;
    }
  }
}

bool cNameRange::Contains(int n) const
{
  return std::any_of(intervals.begin(), intervals.end(),
                     [n](const std::pair<int, int>& interval) { return interval.first <= n && n <= interval.second; });
}

// Only the first interval matters, because a gap follows each one: 5-7 gives 1, while 1-3 and 5-7
// give 4. The number is entered at once; 0 reports that none is left up to kLimit.
int cNameRange::AllocateLowest()
{
  // 0 may be in the set but is never handed out.
  const int candidate = intervals.empty() || intervals.front().first > 1 ? 1 : intervals.front().second + 1;
  if (candidate > kLimit || candidate <= 0)
    return 0;
  Add(candidate);
  return candidate;
}

// The hash table owns the default range; defaultRange is a second pointer to it and dies with any
// clearing of ranges.
cNameTable::cNameTable(const QString& defaultPrefix) : defaultRange(new cNameRange(defaultPrefix))
{
  ranges.Insert(defaultRange);
}

void cNameTable::Reset(bool clearSeed)
{
  // A table untouched since its last reset is already empty and need not be rebuilt. Otherwise the
  // prefix is copied first, because clearing ranges deletes the object that holds it.
  if (!fresh) {
    const QString prefix = defaultRange->GetName();
    plainNames.Clear();
    ranges.Clear();
    defaultRange = new cNameRange(prefix);
    ranges.Insert(defaultRange);
    fresh = true;
  }
  stale = true;
  if (clearSeed)
    seed.clear();
}

bool cNameTable::TakeStale(bool clear)
{
  const bool was = stale;
  if (clear)
    stale = false;
  return was;
}

cNameRange* cNameTable::FindRange(const QString& name, int numberPosition) const
{
  return static_cast<cNameRange*>(ranges.Find(cName(name.left(numberPosition))));
}

cNameRange* cNameTable::FindOrAddRange(const QString& base)
{
  cNameRange* range = FindRange(base, base.size());
  if (!range) {
    range = new cNameRange(base);
    ranges.Insert(range);
  }
  return range;
}

// Returns a null string when the range is used up, and then leaves lastName as it was.
QString cNameTable::GenerateFrom(cNameRange* range)
{
  const int n = range->AllocateLowest();
  if (n == 0)
    return QString();
  lastName = range->GetName() + range->FormatNumber(n);
  return lastName;
}

// A number at the end of the prefix is dropped, not counted on from: "R12" yields the lowest free
// number after "R".
QString cNameTable::GenerateWithPrefix(const QString& prefix)
{
  const int suffix = FindNumberSuffix(prefix);
  return GenerateFrom(FindOrAddRange(suffix >= 0 ? prefix.left(suffix) : prefix));
}

// The prefix decides first, then the seed, then the table's default range.
QString cNameTable::Generate(const QString& prefix)
{
  if (!prefix.isEmpty())
    return GenerateWithPrefix(prefix);
  if (seed.isEmpty())
    return GenerateFrom(defaultRange);
  const ushort first = seed.at(0).unicode();
  // A seed of one letter from A to Y tries the letters up to Z: with "C" and "D" taken, "C" gives
  // "E". The null prefix makes a taken letter return null instead of calling back into Generate.
  if (seed.size() == 1 && first >= 'A' && first < 'Z') {
    for (ushort letter = first; letter <= 'Z'; ++letter) {
      const QString name = MakeNextFreeName(QString(QChar(letter)), QString(), false);
      if (!name.isNull())
        return name;
    }
    return GenerateFrom(defaultRange);
  }
  // Continue the numbering of the name the user gave last.
  if (FindNumberSuffix(seed) >= 0)
    return GenerateWithPrefix(seed);
  return GenerateFrom(defaultRange);
}

// When probing, a non-empty name comes back if it is taken and null if it is free, and nothing is
// entered. Otherwise a free name is entered and returned, and for a taken one the prefix decides:
// null gives up with a null string, an empty one generates without a prefix of the caller's, any
// other generates after it. With R1 to R5 in use, "R5" and an empty prefix give "R6".
QString cNameTable::MakeNextFreeName(const QString& name, const QString& prefix, bool probe)
{
  fresh = false;
  if (name.isEmpty())
    return Generate(prefix);

  const int suffix = FindNumberSuffix(name);
  if (suffix >= 0) {
    const QString base = name.left(suffix);
    const QString digits = name.mid(suffix);
    const int number = digits.toInt();
    const int width = LeadingZeroWidth(digits);
    cNameRange* range = FindRange(base, suffix);
    if (!range) {
      if (probe)
        return QString();
      range = new cNameRange(base);
      ranges.Insert(range);
      range->Add(number);
      range->SetWidth(width);
      lastName = name;
      return name;
    }
    // The width only grows: once "R001" has been seen, generated numbers have at least three
    // digits, such as "R002".
    range->SetWidth(std::max(width, range->GetWidth()));
    if (!range->Contains(number)) {
      if (probe)
        return QString();
      range->Add(number);
      lastName = name;
      return name;
    }
    if (prefix.isNull())
      return probe ? name : QString();
    // Taken: a new number of the same base, or one after the given prefix.
    return Generate(prefix.isEmpty() ? base : prefix);
  }

  if (probe)
    return plainNames.Find(cName(name)) ? name : QString();
  cName* item = new cName(name);
  // Insert hands back an equal item that was there before; the new one then still belongs to this
  // method and is deleted below.
  if (plainNames.Insert(item) == item) {
    lastName = name;
    return name;
  }
  delete item;
  if (prefix.isNull())
    return QString();
  return Generate(prefix);
}

// A freed number is the next to be generated if it is the lowest free one. The range itself stays,
// even without numbers.
void cNameTable::Remove(const QString& name)
{
  fresh = false;
  const int suffix = FindNumberSuffix(name);
  if (suffix < 0) {
    if (cHashItem* item = plainNames.Find(cName(name)))
      plainNames.Remove(item);
    return;
  }
  if (cNameRange* range = FindRange(name, suffix))
    range->Remove(name.mid(suffix).toInt());
}

QStringList cNameTable::GetAllNames() const
{
  QStringList names;
  plainNames.CollectKeys(names);
  ranges.CollectKeys(names);
  return names;
}

QString cNameTable::DeriveName(const QString& text, const QString& parent, int offset, bool probe)
{
  return MakeNextFreeName(MakeHierarchicalName(text, parent, offset), QString(), probe);
}

// The ampersands go before the trailing number, so that the number stays a suffix: "N5" becomes
// "N&5", or "N&&5" if that is taken, and "GND" becomes "GND&". The name found is entered before it
// is returned.
QString cNameTable::MakeProvisionalName(const QString& name)
{
  int position = FindNumberSuffix(name);
  if (position < 0)
    position = name.size();
  QString candidate = name;
  candidate.insert(position, QLatin1Char('&'));
  while (!MakeNextFreeName(candidate, QString(), true).isNull())
    candidate.insert(position, QLatin1Char('&'));
  MakeNextFreeName(candidate, QString(), false);
  return candidate;
}

// Returns -1 without trailing digits. "A1234567890" gives 2, so the leading 1 counts as part of
// the base.
int FindNumberSuffix(const QString& text)
{
  int start = text.size();
  while (start > 0 && NameTables::IsDigit(text.at(start - 1)))
    --start;
  if (start == text.size())
    return -1;
  // Only the last nine digits count, so that the number fits 32 bits.
  return std::max(start, int(text.size()) - 9);
}

int LeadingZeroWidth(const QString& digits)
{
  return digits.startsWith(QLatin1Char('0')) ? int(digits.size()) : 0;
}

// A positive offset shifts the number, "R5" with 100 giving "R105" and "GND" giving "GND100".
// Without one, or for a text that already has a colon, the parent goes in front, as in "M1:R5".
QString MakeHierarchicalName(const QString& text, const QString& parent, int offset)
{
  if (offset > 0 && !text.contains(QLatin1Char(':'))) {
    int start = 0;
    int number = 0;
    if (NameTables::TrailingNumber(text, start, number))
      return text.left(start) + QString::number(number + offset);
    return text + QString::number(offset);
  }
  return parent + QLatin1Char(':') + text;
}

// Unlike FindNumberSuffix, this reads all trailing digits, as a 64-bit number. Leading zeros are
// lost: "R009" plus 1 is "R10".
QString AddNameOffset(const QString& name, int n)
{
  int start = name.size();
  while (start > 0 && name.at(start - 1) >= QLatin1Char('0') && name.at(start - 1) <= QLatin1Char('9'))
    --start;
  const qlonglong number = start < name.size() ? name.mid(start).toLongLong() : 0;
  return name.left(start) + QString::number(number + n);
}

// Reverses the offset form of MakeHierarchicalName: with 100, "R105" gives "R5" and "GND100" gives
// "GND". Null means the text cannot carry this offset, as with "R50".
QString StripInstanceOffset(const QString& text, int offset)
{
  int start = 0;
  int number = 0;
  if (offset <= 0 || text.contains(QLatin1Char(':')) || !NameTables::TrailingNumber(text, start, number))
    return QString();
  const int unshifted = number - offset;
  if (unshifted > 0)
    return text.left(start) + QString::number(unshifted);
  if (unshifted == 0)
    return text.left(start);
  return QString();
}

// 0 stands for a name with a colon, -1 for no positive offset. "R105" against "R5" gives 100, as
// does "GND100" against "GND"; the texts before the numbers are not compared.
int GetOffsetBetweenNames(const QString& text, const QString& other)
{
  if (text.contains(QLatin1Char(':')))
    return 0;
  int start = 0;
  int number = 0;
  if (!NameTables::TrailingNumber(text, start, number) || number <= 0)
    return -1;
  int otherNumber = 0;
  if (!NameTables::TrailingNumber(other, start, otherNumber))
    otherNumber = 0;
  const int difference = number - otherNumber;
  return difference > 0 ? difference : -1;
}

bool HasAmpersand(const QString& name)
{
  return name.contains(QLatin1Char('&'));
}

QString RemoveAmpersands(const QString& name)
{
  QString result = name;
  return result.remove(QLatin1Char('&'));
}

// The name comes first, then the one without ampersands, then ever fewer of them: "N&&&5" gives
// "N&&&5", "N5", "N&&5", "N&5". This takes the ampersands to stand together, as
// MakeProvisionalName sets them, since whatever lies between the first and the last is cut too.
QStringList AmpersandVariants(const QString& name)
{
  const int first = name.indexOf(QLatin1Char('&'));
  if (first < 0)
    return {name};
  const int last = name.lastIndexOf(QLatin1Char('&'));
  QStringList variants{name, name.left(first) + name.mid(last + 1)};
  for (int k = first + 1; k <= last; ++k)
    variants << name.left(first) + name.mid(k);
  return variants;
}

cNameTable& SignalNameTable() { return NameTables::Tables().signalTable; }
cNameTable& ElementNameTable() { return NameTables::Tables().elements; }
cNameTable& NetNameTable() { return NameTables::Tables().nets; }
cNameTable& PartNameTable() { return NameTables::Tables().parts; }
cNameTable& BusNameTable() { return NameTables::Tables().buses; }
cNameTable& GateNameTable() { return NameTables::Tables().gates; }
cNameTable& PadNameTable() { return NameTables::Tables().pads; }
cNameTable& PinNameTable() { return NameTables::Tables().pins; }
// Which table this refers to changes with SelectSharedNameTables, so a kept reference may be the
// wrong one afterwards.
cNameTable& CurrentNetTable() { return *NameTables::Tables().currentNets; }
cNameTable& CurrentPartTable() { return *NameTables::Tables().currentParts; }

// Empties the tables but keeps their seeds. Holds do not delay this reset.
void ResetLookupTables()
{
  auto& tables = NameTables::Tables();
  for (cNameTable* table : {&tables.signalTable, &tables.elements, &tables.nets, &tables.parts, &tables.buses,
                            &tables.gates, &tables.pads, &tables.pins})
    table->Reset(false);
  std::fill(std::begin(tables.kindStale), std::end(tables.kindStale), true);
}

namespace {

int g_nameTableHolds = 0;
bool g_nameTableResetAsked = false;

} // namespace

cSchematicNameTablesHold::cSchematicNameTablesHold()
{
  ++g_nameTableHolds;
}

cSchematicNameTablesHold::~cSchematicNameTablesHold()
{
  // Holds nest: the last one to end runs a single reset, however many were asked for meanwhile.
  if (--g_nameTableHolds == 0 && g_nameTableResetAsked) {
    g_nameTableResetAsked = false;
    ResetSchematicNameTables();
  }
}

void ResetSchematicNameTables()
{
  if (g_nameTableHolds > 0) {
    g_nameTableResetAsked = true;
    return;
  }
  auto& tables = NameTables::Tables();
  for (cNameTable* table : {&tables.nets, &tables.parts, &tables.buses})
    table->Reset(false);
  std::fill(std::begin(tables.kindStale), std::end(tables.kindStale), true);
}

// Linked selects the part and net tables, otherwise the element and signal tables. All tables are
// emptied afterwards, so names must be entered anew.
void SelectSharedNameTables(bool linked)
{
  auto& tables = NameTables::Tables();
  tables.currentParts = linked ? &tables.parts : &tables.elements;
  tables.currentNets = linked ? &tables.nets : &tables.signalTable;
  ResetLookupTables();
}

bool IsKindStale(const QString& kind)
{
  return NameTables::Tables().kindStale[NameTables::KindIndex(kind)];
}

void ClearKindStale(const QString& kind)
{
  NameTables::Tables().kindStale[NameTables::KindIndex(kind)] = false;
}
