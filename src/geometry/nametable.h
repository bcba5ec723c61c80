// Names in use per object kind and the generation of free names (U$1, R7, N$12).
// The tables are caches that their owners fill lazily and empty when names change in
// bulk.
#pragma once

#include "geometry/hashtable.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// A plain name.
class cName : public cHashItem {
public:
  explicit cName(const QString& name) : name(name) {}

  const QString& GetName() const { return name; }
  void AppendKeys(QStringList& keys) const override { keys << name; }
  // The sum of the UTF-16 code units, wrapping at 16 bits.
  uint16_t GetHash() const override;
  bool IsEqual(const cHashItem& other) const override;

private:
  QString name;
};

// The numbers in use after one base name, kept as sorted, disjoint, non-adjacent
// intervals, so R1 to R5000 cost a single interval.
class cNameRange : public cName {
public:
  static constexpr int kLimit = 2147483646;

  explicit cNameRange(const QString& base) : cName(base) {}

  // Every number as base + zero-padded number, ascending.
  void AppendKeys(QStringList& keys) const override;
  // False when n was in the set already.
  bool Add(int n);
  void Remove(int n);
  bool Contains(int n) const;
  // Takes the lowest free number from 1 on; 0 when none is left.
  int AllocateLowest();

  int GetWidth() const { return width; }
  void SetWidth(int newWidth) { width = newWidth; }
  QString FormatNumber(int n) const;
  const std::vector<std::pair<int, int>>& GetIntervals() const { return intervals; }

private:
  int width = 0;
  std::vector<std::pair<int, int>> intervals;
};

class cNameTable {
public:
  explicit cNameTable(const QString& defaultPrefix);
  cNameTable(const cNameTable&) = delete;
  cNameTable& operator=(const cNameTable&) = delete;

  void Reset(bool clearSeed);
  // The stale flag; cleared when asked. Owners refill the table when it was set.
  bool TakeStale(bool clear);
  void SetSeed(const QString& name) { seed = name; }
  const QString& GetSeed() const { return seed; }
  const QString& GetLastName() const { return lastName; }
  const QString& GetDefaultPrefix() const { return defaultRange->GetName(); }

  // Registers name, or generates the next free name after prefix when name is empty.
  // In probe mode only asks whether name is taken. A null string means no result.
  QString MakeNextFreeName(const QString& name, const QString& prefix, bool probe);
  void Remove(const QString& name);
  // The plain names, then the numbered names of every range.
  QStringList GetAllNames() const;
  cNameRange* FindRange(const QString& name, int numberPosition) const;
  QString DeriveName(const QString& text, const QString& parent, int offset, bool probe);
  // The name with ampersands before its number, as many as needed to be unique;
  // registered.
  QString MakeProvisionalName(const QString& name);

private:
  cNameRange* FindOrAddRange(const QString& base);
  QString GenerateFrom(cNameRange* range);
  QString GenerateWithPrefix(const QString& prefix);
  QString Generate(const QString& prefix);

  bool stale = true;
  // Nothing was registered or generated since the last reset: a reset has nothing to
  // clear. Edits reset the tables at every change, many times over in one step.
  bool fresh = true;
  QString seed;
  cNameRange* defaultRange = nullptr;
  QString lastName;
  cHashTable plainNames{100};
  cHashTable ranges{100};
};

// Index at which the final run of digits starts (at most the last nine count); -1
// when the text does not end with a digit.
int FindNumberSuffix(const QString& text);
// The length of a digit text that starts with "0", else 0.
int LeadingZeroWidth(const QString& digits);
// The name a module's object carries through one module instance: with a positive
// offset and no ':' in the name, its number plus the offset (R1 and 100 give R101, X
// gives X100); otherwise the instance name and ':' in front (M1:R1).
QString MakeHierarchicalName(const QString& text, const QString& parent, int offset);
// The name without its trailing run of digits, followed by the value of those digits
// (0 without any) plus n: R5 and 100 give R105, GND gives GND100, R007 and 1 give R8.
// Unlike MakeHierarchicalName it never qualifies a name with ':'.
QString AddNameOffset(const QString& name, int n);
// The inverse for offset names: R101 and 100 give R1, R100 gives R; a null text when
// the name cannot come from that offset (R50, M1:R1, no offset).
QString StripInstanceOffset(const QString& text, int offset);
// The offset that turned the own name into the hierarchical one: 0 for a prefixed name
// (M1:R1), -1 when no positive offset fits (R1 against R5).
int GetOffsetBetweenNames(const QString& text, const QString& other);
bool HasAmpersand(const QString& name);
QString RemoveAmpersands(const QString& name);
QStringList AmpersandVariants(const QString& name);

// The process-wide tables.
cNameTable& SignalNameTable();  // "S$": signals of a board without schematic
cNameTable& ElementNameTable(); // "E$": elements of a board without schematic
cNameTable& NetNameTable();     // "N$": nets, and signals of a linked board
cNameTable& PartNameTable();    // "U$": parts, module instances, elements of a linked board
cNameTable& BusNameTable();     // "B$"
cNameTable& GateNameTable();    // "G$"
cNameTable& PadNameTable();     // "P$": pads and SMDs
cNameTable& PinNameTable();     // "P$": pins
cNameTable& CurrentNetTable();
cNameTable& CurrentPartTable();

void ResetLookupTables();
// Empties the schematic's part, net and bus tables and marks the hierarchical names of
// every kind stale, so that the next name question fills them from the design afresh.
void ResetSchematicNameTables();
// While one lives, ResetSchematicNameTables only notes that it was asked, and the last
// to end resets once: a paste that adds thousands of parts, each named from the tables
// and each telling the schematic of its change, filled them anew for every part. Only
// objects named from the tables may come meanwhile, and none may go or be renamed.
class cSchematicNameTablesHold
{
public:
  cSchematicNameTablesHold();
  ~cSchematicNameTablesHold();
  cSchematicNameTablesHold(const cSchematicNameTablesHold&) = delete;
  cSchematicNameTablesHold& operator=(const cSchematicNameTablesHold&) = delete;
};
// A linked board names its elements and signals from the schematic's tables.
void SelectSharedNameTables(bool linked);
// Stale flags of hierarchical names: "Part" and "ModInst" share one, "Net" has one,
// every other kind shares the third.
bool IsKindStale(const QString& kind);
void ClearKindStale(const QString& kind);
