/*
 * Turns a pasted pin list into the XML of a library with one symbol. Parse, run by the
 * constructor, splits the text into lines and builds a PinListTable for each separator; a table
 * measures its rows, looks for a header and picks the column that holds the names. The table with
 * the best score then numbers its pins against the given symbol. BuildSymbolXml works on that
 * table, refuses doubtful input unless Shift is held, and passes changed names to the rename
 * callback. PinListPasteReport holds such changes and formats them as a readable text.
 */
#include "library/ClipboardPinGenerator.h"

#include "UI/textwindow.h"
#include "application/version.h"
#include "cstools.h"
#include "kelvoassert.h"
#include "model/o_symbol.h"
#include "model/parsexml.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>

// The order is a precedence: lines of one word each score the same in all three tables, and the
// space table is then used.
const char* const PinListSeparators[3] = {" ", "\t", ","};
// These words both identify a header row and serve as the keys of columnOf.
const char* const PinAttributeNames[8] = {"name", "x", "y", "length", "direction", "rot", "function", "visible"};
// A header recognised by these words is only kept out of the data; it does not assign columns, so
// the name column is then found from the cells.
const char* const PinTableWords[8] = {"pin", "name", "number", "description", "bank", "device", "region", "#"};
const char* const SupplyPinNames[5] = {"VCC", "VSS", "GND", "+5V", "-5V"};

// ---- Report ----

QString PinListPasteReport::GetSymbolName() const
{
  return m_symbolName.isEmpty() ? QStringLiteral("Untitled") : m_symbolName;
}

void PinListPasteReport::AddPastedPinChange(const QString& oldName, const QString& newName)
{
  // One old name can get several new ones: two pasted "vcc" become VCC@1 and VCC@2, and both pairs
  // are kept.
  m_pastedChanges.insert(oldName, newName);
}

void PinListPasteReport::AddPreexistingPinChange(const QString& oldName, const QString& newName)
{
  m_preexistingChanges.insert(oldName, newName);
}

QString PinListPasteReport::FormatPreexistingChanges() const
{
  if (m_preexistingChanges.isEmpty())
    return QString();
  QString text = QStringLiteral("Pre-existing pin name changes: \n\n");
  for (auto it = m_preexistingChanges.constBegin(); it != m_preexistingChanges.constEnd(); ++it)
    text += it.key() + QStringLiteral(" => ") + it.value() + QLatin1Char('\n');
  return text + QLatin1Char('\n');
}

QString PinListPasteReport::FormatPastedChanges() const
{
  if (m_pastedChanges.isEmpty())
    return QString();
  QString text = QStringLiteral("Pasted pin name changes: \n\n");
  // uniqueKeys visits an old name once, and the inner loop lists its new names; going over plain
  // keys would repeat the group for each entry.
  for (const QString& oldName : m_pastedChanges.uniqueKeys())
    for (const QString& newName : m_pastedChanges.values(oldName)) // the latest first
      text += oldName + QStringLiteral(" => ") + newName + QLatin1Char('\n');
  return text + QLatin1Char('\n');
}

QString PinListPasteReport::BuildText() const
{
  const QString heading =
      QCoreApplication::translate(
          "ClipboardPinGenerator",
          "KELVO pin list paste report\n\nDate: %1\nSymbol: %2\n\nKelvo does not support duplicate pin names or pin "
          "names containing lowercase characters or spaces.\nFollowing pin names have been changed to comply with "
          "these requirements.\n\n\n")
          .arg(FormatDateTime(QDateTime::currentSecsSinceEpoch()), GetSymbolName());
  return heading + FormatPreexistingChanges() + FormatPastedChanges();
}

void PinListPasteReport::Show() const
{
  if (!HasChanges() || !HasControlPanel())
    return;
  OpenFileWindow(GetSymbolName() + QStringLiteral(".rpt"), fwReadOnly, BuildText(), nullptr);
}

// ---- Entries and helpers ----

QString PinListEntry::GetUniqueName() const
{
  // Number 0 marks a name that needs no suffix; 2 gives "GND@2".
  return duplicateNumber <= 0 ? pinName : QStringLiteral("%1@%2").arg(pinName).arg(duplicateNumber);
}

// Levenshtein distance, keeping two rows of the matrix: previous[j] is the cost of turning the
// characters of a handled so far into the first j of b. Case counts, which IsNameColumn relies on:
// "Vcc" to "VCC" costs 2.
int EditDistance(const QString& a, const QString& b)
{
  std::vector<int> previous(size_t(b.size()) + 1), current(size_t(b.size()) + 1);
  // From an empty text, j characters take j insertions. This row is also the answer when a is
  // empty.
  for (int j = 0; j <= b.size(); ++j)
    previous[size_t(j)] = j;
  for (int i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (int j = 1; j <= b.size(); ++j) {
      const int substitution = previous[size_t(j - 1)] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[size_t(j)] = std::min({previous[size_t(j)] + 1, current[size_t(j - 1)] + 1, substitution});
    }
    // The finished row is now in previous, which is why the result is read from there.
    std::swap(previous, current);
  }
  return previous[size_t(b.size())];
}

namespace PinListDetail {

// Double spaces are collapsed until none is left, so that columns aligned with spaces
// still give one cell each.
QString CleanLine(QString line)
{
  // Joined before any splitting, so that "A / B" stays one cell when the separator is a space.
  line.replace(QStringLiteral(" / "), QStringLiteral("/"));
  while (line.contains(QStringLiteral("  ")))
    line.replace(QStringLiteral("  "), QStringLiteral(" "));
  return line.trimmed();
}

bool IsSupplyName(const QString& cell)
{
  // Containing a supply name is enough, so "VCCIO" counts as well; "vcc" does not, as case
  // matters.
  for (const char* supply : SupplyPinNames)
    if (cell.contains(QLatin1String(supply)))
      return true;
  return false;
}

// Empty for an empty value, else a space, the word and the quoted, escaped value.
QString MakePinAttribute(const char* word, const QString& value)
{
  return value.isEmpty() ? QString() : XmlStringAttribute(word, value, QString());
}

QString GetPinY(int row)
{
  // Pins stand 2.54 apart going down: row 3 gives "-7.62".
  double y = -2.54 * double(row);
  if (y == 0)
    y = 0; // no "-0.00" for the first row
  return QString::number(y, 'f', 2);
}

} // namespace PinListDetail

// ---- Tables ----

PinListTable::PinListTable(const QStringList& lines, const QString& separator) : separator(separator)
{
  // -1 marks an attribute without a column, for which TrimmedCell answers an empty text.
  for (const char* word : PinAttributeNames)
    columnOf.insert(QLatin1String(word), -1);
  for (const QString& line : lines)
    rows.push_back(PinListDetail::CleanLine(line).split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive));
  // The statistics must come first: the header test and the column search rest on firstRowCells
  // and modeCells.
  ComputeStatistics();
  DetectColumns();
}

void PinListTable::ComputeStatistics()
{
  static const QRegularExpression wordBreak(QStringLiteral("[\\s\\t,]"));
  wordCounts.clear();
  std::vector<int> sizes;
  for (const QStringList& row : rows) {
    int words = 0;
    for (const QString& cell : row)
      words += cell.split(wordBreak, Qt::SkipEmptyParts).size();
    wordCounts.push_back(words);
    // A blank line still splits into one empty cell; counting it as 0 keeps it from passing for a
    // one-column row.
    sizes.push_back(words == 0 ? 0 : row.size());
  }
  // -1 means there are no lines at all, 0 a first row without words.
  firstRowCells = sizes.empty() ? -1 : sizes.front();
  modeCells = 0;
  modeRows = 0;
  for (int size : sizes) {
    const int count = int(std::count(sizes.begin(), sizes.end(), size));
    // On a tie the size met first stays: rows of 3, 3, 2 and 2 cells give 3.
    if (count > modeRows) {
      modeRows = count;
      modeCells = size;
    }
  }
}

void PinListTable::DetectColumns()
{
  if (rows.empty() || firstRowCells == 0)
    return;
  FindUniqueColumns();
  // Columns named by the header win over guesses from the data; column 0 is the last resort.
  if (MapColumnsFromHeader())
    return;
  if (!FindNameColumnFromData())
    columnOf[QStringLiteral("name")] = 0;
}

int PinListTable::CountHeaderHits(const char* const* words, int count) const
{
  int hits = 0;
  for (const QString& cell : rows.front())
    for (int i = 0; i < count; ++i)
      if (cell.contains(QLatin1String(words[i]), Qt::CaseInsensitive))
        ++hits;
  return hits;
}

int PinListTable::GetHeaderKind() const
{
  // The answer is kept after the first call, so the first call must come after ComputeStatistics
  // has set firstRowCells.
  if (headerKind != hkUnknown)
    return headerKind;
  headerKind = hkNone;
  if (firstRowCells >= 1) {
    // More hits than half the cells: one-letter words count inside longer ones.
    const int limit = firstRowCells / 2;
    // Four cells need at least three hits, a single cell needs one. The attribute words are tried
    // first, because only that kind lets MapColumnsFromHeader assign columns.
    if (CountHeaderHits(PinAttributeNames, 8) > limit)
      headerKind = hkAttributes;
    else if (CountHeaderHits(PinTableWords, 8) > limit)
      headerKind = hkPinTable;
  }
  return headerKind;
}

bool PinListTable::HasHeader() const
{
  const int kind = GetHeaderKind();
  return kind == hkPinTable || kind == hkAttributes;
}

double PinListTable::GetScore() const
{
  if (rows.empty())
    return 0;
  // The share of rows with the commonest cell count: 18 of 20 rows give 90.
  double score = 100.0 * double(modeRows) / double(rows.size());
  // One cell per row may just mean that the separator does not occur, so more words per row lower
  // the score. One word each gives 100 / ln 2, about 144; two give 100 / ln 4, about 72, which
  // loses to the 100 of a separator that splits the rows evenly.
  if (modeCells == 1) {
    double words = 0;
    for (int count : wordCounts)
      words += count;
    score /= std::log(2 * words / double(rows.size()));
  }
  return score;
}

bool PinListTable::IsBetterThan(const PinListTable& other) const
{
  return GetScore() > other.GetScore();
}

QString PinListTable::TrimmedCell(int row, int column, bool* present) const
{
  // The present flag tells a missing cell from an empty one, since both return an empty text.
  const QStringList& cells = rows[size_t(row)];
  if (present)
    *present = column >= 0 && column < cells.size();
  return column >= 0 && column < cells.size() ? cells[column].trimmed() : QString();
}

void PinListTable::FindUniqueColumns()
{
  uniqueColumns.assign(size_t(std::max(modeCells, 0)), true);
  for (int column = 0; column < modeCells; ++column) {
    QSet<QString> seen;
    for (int row = FirstDataRow(); row < RowCount(); ++row) {
      bool present = false;
      const QString cell = TrimmedCell(row, column, &present);
      // Supply names may repeat without making the column count as ambiguous. Missing cells are
      // passed over too, but two empty cells are a repeat.
      if (!present || PinListDetail::IsSupplyName(cell))
        continue;
      if (seen.contains(cell)) {
        uniqueColumns[size_t(column)] = false;
        break;
      }
      seen.insert(cell);
    }
  }
}

bool PinListTable::MapColumnsFromHeader()
{
  // The header test accepts partial matches, while the mapping below wants the whole cell to equal
  // the word. A header of "Pin Name" and "Direction type" passes the test but maps nothing, and
  // the data decides.
  if (GetHeaderKind() != hkAttributes)
    return false;
  bool mapped = false;
  const QStringList& header = rows.front();
  for (const char* word : PinAttributeNames)
    for (int cell = 0; cell < header.size(); ++cell)
      if (header[cell].compare(QLatin1String(word), Qt::CaseInsensitive) == 0) {
        // When a word heads two columns, the later one wins.
        columnOf[QLatin1String(word)] = cell;
        mapped = true;
      }
  return mapped;
}

bool PinListTable::FindNameColumnFromData()
{
  auto unique = [this](int column) { return column < int(uniqueColumns.size()) && uniqueColumns[size_t(column)]; };
  // The passes run from strict to loose, and the pass is the outer loop, so an all-uppercase
  // column further right beats a mixed-case one on the left. The last pass settles for a column of
  // numbers as names.
  const std::function<bool(int)> passes[3] = {
      [&](int c) { return unique(c) && IsNameColumn(c, true) && !IsNumberColumn(c, true); },
      [&](int c) { return unique(c) && IsNameColumn(c, false) && !IsNumberColumn(c, true); },
      [&](int c) { return unique(c) && IsNumberColumn(c, false); },
  };
  for (const auto& pass : passes)
    for (int column = 0; column < modeCells; ++column)
      if (pass(column)) {
        columnOf[QStringLiteral("name")] = column;
        return true;
      }
  return false;
}

bool PinListTable::IsNumberColumn(int column, bool strict) const
{
  // A cell must hold exactly one run of up to four digits, with letters allowed around it: "A12"
  // passes, while "A1B2" and "12345" give two matches and fail.
  static const QRegularExpression number(QStringLiteral("[[:alpha:]]*(\\d{1,4})[[:alpha:]]*"));
  for (int row = FirstDataRow(); row < RowCount(); ++row) {
    bool present = false;
    const QString cell = TrimmedCell(row, column, &present);
    if (!present)
      return false;
    QRegularExpressionMatchIterator matches = number.globalMatch(cell);
    if (!matches.hasNext())
      return false;
    const QRegularExpressionMatch first = matches.next();
    if (matches.hasNext())
      return false;
    // Strict wants bare digits: "A12" captures "12" and fails.
    if (strict && first.captured(1) != cell)
      return false;
  }
  return true;
}

bool PinListTable::IsNameColumn(int column, bool strict) const
{
  // The loose test sorts cells by their distance from their own upper case, so a few stray
  // lowercase letters do not rule a column out.
  int near = 0, middle = 0, far = 0;
  for (int row = FirstDataRow(); row < RowCount(); ++row) {
    bool present = false;
    const QString cell = TrimmedCell(row, column, &present);
    const QString upper = cell.toUpper();
    if (strict) {
      if (!present || cell != upper)
        return false;
      continue;
    }
    // A missing cell weighs as much as a name that is far from upper case.
    if (!present) {
      ++far;
      continue;
    }
    if (cell == upper)
      continue;
    const int distance = EditDistance(cell, upper);
    if (distance == 1)
      ++near;
    else if (distance == 2)
      ++middle;
    else
      ++far;
  }
  if (strict)
    return true;
  // The shares refer to all rows, a header included. With 20 rows the column fails from 3 far, 6
  // middle or 8 near cells, or from 11 of them together.
  const double all = double(RowCount());
  return !(near + middle + far > 0.5 * all || far > 0.1 * all || middle > 0.25 * all || near > 0.35 * all);
}

QString PinListTable::GetCellValue(const QString& attribute, int row) const
{
  return TrimmedCell(row, ColumnOf(attribute));
}

QString PinListTable::GetNormalizedName(int row) const
{
  QString name = GetCellValue(QStringLiteral("name"), row);
  // CleanLine joins " / " before it collapses spaces, so "A  /  B" in a tab or comma table still
  // arrives here as "A / B". This must precede the change of blanks to "_", which would give
  // "A_/_B".
  name.replace(QStringLiteral(" / "), QStringLiteral("/"));
  name.replace(QStringLiteral(" - "), QStringLiteral("-"));
  name.replace(QLatin1Char(' '), QLatin1Char('_'));
  return name.toUpper();
}

void PinListTable::AssignPinNames(const oSymbol* symbol, QStringList* existingPinNames)
{
  entries.clear();
  for (int row = FirstDataRow(); row < RowCount(); ++row) {
    PinListEntry entry;
    entry.rawName = GetCellValue(QStringLiteral("name"), row);
    entry.pinName = GetNormalizedName(row);
    if (symbol && !entry.pinName.isEmpty()) {
      // A plain pin of this name counts as number 1, so the first pasted one becomes number 2.
      // Base 0 means the symbol does not use the name.
      if (symbol->FindPin(entry.pinName) && existingPinNames) {
        existingPinNames->append(entry.pinName);
        entry.base = 1;
      }
      // The numbers the symbol uses already: the new ones continue above the highest.
      for (int n = symbol->CountPins(); n >= 0; --n)
        if (symbol->FindPin(QStringLiteral("%1@%2").arg(entry.pinName).arg(n))) {
          entry.base += n;
          break;
        }
    }
    entries.push_back(entry);
  }
  // Numbering in row order: the first of a name continues above what the symbol uses
  // (or starts at 1 when the name repeats), every later one takes the next number.
  QHash<QString, int> occurrences;
  // Counted beforehand, because the first of a name must know whether others follow: a single GND
  // stays bare, two become GND@1 and GND@2.
  for (const PinListEntry& entry : entries)
    if (!entry.pinName.isEmpty())
      ++occurrences[entry.pinName];
  QHash<QString, int> next;
  for (PinListEntry& entry : entries) {
    if (entry.pinName.isEmpty())
      continue;
    auto found = next.find(entry.pinName);
    if (found == next.end()) {
      entry.duplicateNumber = entry.base > 0 ? entry.base + 1 : (occurrences.value(entry.pinName) > 1 ? 1 : 0);
      next.insert(entry.pinName, entry.duplicateNumber + 1);
    } else {
      // The table holds the next free number; this hands it out and moves on.
      entry.duplicateNumber = found.value()++;
    }
  }
}

const PinListEntry* PinListTable::Entry(int row) const
{
  // Entries begin at the first data row, so a table row is shifted by it; a header row gives null.
  const int index = row - FirstDataRow();
  return index >= 0 && index < int(entries.size()) ? &entries[size_t(index)] : nullptr;
}

// ---- Generator ----

ClipboardPinGenerator::ClipboardPinGenerator(const QString& text, const oSymbol* symbol,
                                             QStringList* existingPinNames, tRenameCallback renameCallback)
    : text(text), symbol(symbol), existingPinNames(existingPinNames), renameCallback(std::move(renameCallback))
{
  Parse();
}

ClipboardPinGenerator::~ClipboardPinGenerator() = default;

void ClipboardPinGenerator::Parse()
{
  // A "\r\n" is matched as two breaks, and the empty piece between them is skipped. Empty lines
  // vanish the same way and leave no gap between pins.
  static const QRegularExpression lineEnd(QStringLiteral("\r|\r\n|\n"));
  const QStringList lines = text.split(lineEnd, Qt::SkipEmptyParts);
  tables.clear();
  bestTable = nullptr;
  for (const char* separator : PinListSeparators) {
    // The tables are held by pointer, so bestTable stays valid while the vector grows.
    tables.push_back(std::make_unique<PinListTable>(lines, QLatin1String(separator)));
    // Ties keep the earlier separator.
    if (!bestTable || tables.back()->IsBetterThan(*bestTable))
      bestTable = tables.back().get();
  }
  // Only the chosen table is numbered; doing it for each would add the same names to
  // existingPinNames repeatedly.
  bestTable->AssignPinNames(symbol, existingPinNames);
}

bool ClipboardPinGenerator::IsForced()
{
  // Reads the keyboard at the moment of the call, so Shift must be down while the XML is being
  // built.
  return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

bool ClipboardPinGenerator::IsRejected() const
{
  if (bestTable->GetHeaderKind() == PinListTable::hkAttributes)
    return false;
  // A plain list passes when its rows average at most e / 2, about 1.36 words. An evenly filled
  // table of two columns scores 100 too, but still needs Shift unless it has an attribute header.
  if (bestTable->modeCells <= 1 && bestTable->GetScore() >= 100)
    return false;
  return !IsForced();
}

QString ClipboardPinGenerator::GetPinName(const PinListEntry& entry) const
{
  const QString name = entry.GetUniqueName();
  // Any difference from the pasted text counts, a mere change of case included. Each call reports,
  // so building the pins twice reports twice.
  if (name != entry.rawName && renameCallback)
    renameCallback(entry.rawName, name);
  return name;
}

QStringList ClipboardPinGenerator::BuildPinElements() const
{
  using PinListDetail::MakePinAttribute;
  QStringList pins;
  for (int row = bestTable->FirstDataRow(); row < bestTable->RowCount(); ++row) {
    const PinListEntry* entry = bestTable->Entry(row);
    if (!entry)
      continue;
    const QString nameAttribute = MakePinAttribute("name", GetPinName(*entry));
    // A row without a name gives no pin but keeps its place in the spacing.
    if (nameAttribute.isEmpty())
      continue;
    // The position comes from the row number, not from pasted x and y columns.
    QString attributes = nameAttribute + MakePinAttribute("x", QStringLiteral("0.00")) +
                         MakePinAttribute("y", PinListDetail::GetPinY(row));
    // These values are taken over in lower case; one without a column or a value leaves its
    // attribute out.
    for (const char* word : {"length", "direction", "function", "visible"})
      attributes += MakePinAttribute(word, bestTable->GetCellValue(QLatin1String(word), row).toLower());
    pins << QStringLiteral("<pin %1/>").arg(attributes);
  }
  return pins;
}

QString ClipboardPinGenerator::BuildSymbolXml() const
{
  // The refusal is checked before the pins are built, so refused input does not reach the rename
  // callback. An empty result means there is no symbol to paste.
  if (bestTable->RowCount() == 0 || IsRejected())
    return QString();
  const QStringList pins = BuildPinElements();
  if (pins.isEmpty())
    return QString();
  // arg() runs on the heading before the pins are appended, so a "%1" inside a pin name is not
  // taken for the version's placeholder.
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <!DOCTYPE kelvo SYSTEM \"kelvo.dtd\"> <kelvo version=\"%1\"> "
             "<drawing> <settings> <setting alwaysvectorfont=\"no\"/> <setting verticaltext=\"up\"/> </settings> <grid "
             "altunit=\"inch\" altunitdist=\"inch\" altdistance=\"0.01\" display=\"yes\" multiple=\"1\" "
             "style=\"lines\" unit=\"inch\" unitdist=\"inch\" distance=\"0.1\"/> <library> <description>Generated from "
             "pin list on clipboard</description> <packages> </packages> <symbols> <symbol name=\"PinList\"> ")
             .arg(GetVersionString()) +
         pins.join(QLatin1Char('\n')) +
         QStringLiteral(" </symbol> </symbols> <devicesets> </devicesets> </library> </drawing> </kelvo>");
}
