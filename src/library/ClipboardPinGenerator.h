// Pin lists pasted into a symbol: plain text copied from a data sheet or a spreadsheet
// becomes a library document with one symbol that holds a pin for each line, and the
// report tells the user which pin names had to change on the way.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class oSymbol;

// The column separators tried, one reading of the text each, in order of preference.
extern const char* const PinListSeparators[3];
// The words of a header that names pin attributes; also the keys of a table's columns.
extern const char* const PinAttributeNames[8];
// The words of a header of a data sheet's pin table.
extern const char* const PinTableWords[8];
// Names a pin list may repeat without breaking a column's uniqueness.
extern const char* const SupplyPinNames[5];

// The pin names that pin-list pastes changed: pasted names that had to be cleaned or
// numbered, and pins of the symbol that PASTE renamed to make room for them.
class PinListPasteReport
{
public:
  explicit PinListPasteReport(const QString& symbolName = QString()) : m_symbolName(symbolName) {}

  void SetSymbolName(const QString& name) { m_symbolName = name; }
  // "Untitled" while no symbol name is known.
  QString GetSymbolName() const;
  // A pasted name may change more than once (it repeats): every change is kept.
  void AddPastedPinChange(const QString& oldName, const QString& newName);
  // One entry per existing pin: a later change of the same pin replaces the earlier.
  void AddPreexistingPinChange(const QString& oldName, const QString& newName);
  bool HasChanges() const { return !m_pastedChanges.isEmpty() || !m_preexistingChanges.isEmpty(); }
  QString FormatPreexistingChanges() const;
  // The latest change of a repeated name comes first.
  QString FormatPastedChanges() const;
  // The whole report: heading with the date and the symbol, then both sections.
  QString BuildText() const;
  // Opens the report read-only in a text window of the control panel; nothing is
  // written to disk. Nothing without changes or without a control panel.
  void Show() const;

private:
  QString m_symbolName;
  QMultiMap<QString, QString> m_pastedChanges;
  QMap<QString, QString> m_preexistingChanges;
};

// One pasted pin: the name as it stood in the list, the name it must have, and what
// numbering after "@" keeps it unique in the symbol.
struct PinListEntry {
  QString rawName;
  QString pinName;
  // What the symbol's own pins of that name already use: 1 for the plain name, plus
  // the highest "@n" in use.
  int base = 0;
  int duplicateNumber = 0;

  QString GetUniqueName() const;
};

// One reading of the pasted lines with one separator: its cells, how regular its rows
// are, its header and which column holds what.
class PinListTable
{
public:
  enum eHeaderKind { hkUnknown = 0, hkNone = 1, hkPinTable = 2, hkAttributes = 3 };

  PinListTable(const QStringList& lines, const QString& separator);

  void ComputeStatistics();
  void DetectColumns();
  // Decided on first use and kept.
  int GetHeaderKind() const;
  bool HasHeader() const;
  // The share of rows of the most common size in per cent; a one-column reading is
  // divided by ln(2m) for a mean of m words a row, so that prose loses.
  double GetScore() const;
  bool IsBetterThan(const PinListTable& other) const;
  void FindUniqueColumns();
  bool MapColumnsFromHeader();
  bool FindNameColumnFromData();
  bool IsNumberColumn(int column, bool strict) const;
  bool IsNameColumn(int column, bool strict) const;
  // The trimmed cell of the attribute's column; empty without one.
  QString GetCellValue(const QString& attribute, int row) const;
  QString GetNormalizedName(int row) const;
  void AssignPinNames(const oSymbol* symbol, QStringList* existingPinNames);

  // Rows 0 or 1 on: the header row is no data.
  int FirstDataRow() const { return HasHeader() ? 1 : 0; }
  int ColumnOf(const QString& attribute) const { return columnOf.value(attribute, -1); }
  int RowCount() const { return int(rows.size()); }
  const QStringList& Row(int row) const { return rows[size_t(row)]; }
  // The entry of a data row, null for the header row.
  const PinListEntry* Entry(int row) const;

  QString separator;
  std::vector<QStringList> rows;
  std::vector<int> wordCounts;
  int firstRowCells = -1;
  int modeCells = 0;
  int modeRows = 0;
  std::vector<bool> uniqueColumns;

private:
  QString TrimmedCell(int row, int column, bool* present = nullptr) const;
  int CountHeaderHits(const char* const* words, int count) const;

  mutable int headerKind = hkUnknown;
  QMap<QString, int> columnOf;
  std::vector<PinListEntry> entries;
};

// Levenshtein distance with unit costs.
int EditDistance(const QString& a, const QString& b);

// Reads a pin list from plain text, one pin per line, in whichever reading by space,
// tab or comma is most regular. The names are cleaned (spaces become "_", letters upper
// case) and numbered with "@n" where they repeat or where the symbol already has a pin
// of the name; the names of those existing pins go to the list given, so that PASTE can
// rename them. Without Shift held only one-column lists of mostly one word a line and
// lists under a header of pin attributes are taken.
class ClipboardPinGenerator
{
public:
  using tRenameCallback = std::function<void(const QString& oldName, const QString& newName)>;

  ClipboardPinGenerator(const QString& text, const oSymbol* symbol, QStringList* existingPinNames,
                        tRenameCallback renameCallback);
  ~ClipboardPinGenerator();
  ClipboardPinGenerator(const ClipboardPinGenerator&) = delete;
  ClipboardPinGenerator& operator=(const ClipboardPinGenerator&) = delete;

  // A library document whose one symbol "PinList" holds the pins; empty when the text
  // is not taken as a pin list. The rename callback hears of every pasted name that
  // changed. Called once per conversion.
  QString BuildSymbolXml() const;

  const PinListTable* GetBestTable() const { return bestTable; }
  bool IsRejected() const;
  // Shift held right now: any reading is taken.
  static bool IsForced();
  // The "<pin .../>" elements of the chosen table.
  QStringList BuildPinElements() const;

private:
  void Parse();
  QString GetPinName(const PinListEntry& entry) const;

  QString text;
  std::vector<std::unique_ptr<PinListTable>> tables;
  PinListTable* bestTable = nullptr;
  const oSymbol* symbol;
  QStringList* existingPinNames;
  tRenameCallback renameCallback;
};
