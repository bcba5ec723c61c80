#include "library/ClipboardPinGenerator.h"

#include "UI/textwindow.h"
#include "application/version.h"
#include "cstools.h"
#include "kelvoassert.h"
#include "model/o_symbol.h"
#include "model/parsexml.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

// ---- Report ----

QString cPinPasteReport::GetSymbolName() const
{
  return m_symbolName.isEmpty() ? QStringLiteral("Untitled") : m_symbolName;
}

void cPinPasteReport::AddPastedPinChange(const QString& oldName, const QString& newName)
{
  m_pastedChanges.insert(oldName, newName);
}

void cPinPasteReport::AddPreexistingPinChange(const QString& oldName, const QString& newName)
{
  m_preexistingChanges.insert(oldName, newName);
}

QString cPinPasteReport::FormatPreexistingChanges() const
{
  if (m_preexistingChanges.isEmpty())
    return QString();
  QString text = QStringLiteral("Pre-existing pin name changes: \n\n");
  for (auto it = m_preexistingChanges.constBegin(); it != m_preexistingChanges.constEnd(); ++it)
    text += it.key() + QStringLiteral(" => ") + it.value() + QLatin1Char('\n');
  return text + QLatin1Char('\n');
}

QString cPinPasteReport::FormatPastedChanges() const
{
  if (m_pastedChanges.isEmpty())
    return QString();
  QString text = QStringLiteral("Pasted pin name changes: \n\n");
  for (const QString& oldName : m_pastedChanges.uniqueKeys())
    for (const QString& newName : m_pastedChanges.values(oldName)) // the latest first
      text += oldName + QStringLiteral(" => ") + newName + QLatin1Char('\n');
  return text + QLatin1Char('\n');
}

QString cPinPasteReport::BuildText() const
{
  const QString heading =
      TR("KELVO pin list paste report\n\nDate: %1\nSymbol: %2\n\nKelvo does not support duplicate pin names or pin "
         "names containing lowercase characters or spaces.\nFollowing pin names have been changed to comply with these "
         "requirements.\n\n\n")
          .arg(FormatDateTime(QDateTime::currentSecsSinceEpoch()), GetSymbolName());
  return heading + FormatPreexistingChanges() + FormatPastedChanges();
}

void cPinPasteReport::Show() const
{
  if (!HasChanges() || !HasControlPanel())
    return;
  OpenFileWindow(GetSymbolName() + QStringLiteral(".rpt"), fwReadOnly, BuildText(), nullptr);
}

// ---- Generator ----

QString ClipboardPinGenerator::cEntry::GetUniqueName() const
{
  return duplicateNumber <= 0 ? pinName : QStringLiteral("%1@%2").arg(pinName).arg(duplicateNumber);
}

ClipboardPinGenerator::ClipboardPinGenerator(const QString& text, const oSymbol* symbol,
                                             QStringList* existingPinNames, cRenameAction renameAction)
    : m_symbol(symbol), m_existingPinNames(existingPinNames), m_renameAction(std::move(renameAction))
{
  Parse(text);
}

void ClipboardPinGenerator::Parse(const QString& text)
{
  static const QRegularExpression lineEnd(QStringLiteral("\r|\r\n|\n"));
  static const QRegularExpression wordBreak(QStringLiteral("[\\s\\t,]"));
  const QStringList lines = text.split(lineEnd, Qt::SkipEmptyParts);
  int words = 0;
  for (QString line : lines) {
    line.replace(QStringLiteral(" / "), QStringLiteral("/"));
    while (line.contains(QStringLiteral("  ")))
      line.replace(QStringLiteral("  "), QStringLiteral(" "));
    line = line.trimmed();
    words += line.split(wordBreak, Qt::SkipEmptyParts).size();
    cEntry entry;
    entry.rawName = line;
    m_entries.push_back(entry);
  }
  m_meanWords = m_entries.empty() ? 0 : double(words) / double(m_entries.size());
  AssignPinNames();
}

void ClipboardPinGenerator::AssignPinNames()
{
  for (cEntry& entry : m_entries) {
    QString name = entry.rawName;
    name.replace(QStringLiteral(" / "), QStringLiteral("/"));
    name.replace(QStringLiteral(" - "), QStringLiteral("-"));
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    entry.pinName = name.toUpper();
    if (!m_symbol || entry.pinName.isEmpty())
      continue;
    if (m_symbol->FindPin(entry.pinName) && m_existingPinNames) {
      m_existingPinNames->append(entry.pinName);
      entry.base = 1;
    }
    // Numbers the symbol uses already: the new ones continue above the highest.
    for (int n = m_symbol->CountPins(); n >= 0; --n)
      if (m_symbol->FindPin(QStringLiteral("%1@%2").arg(entry.pinName).arg(n))) {
        entry.base += n;
        break;
      }
  }
  for (size_t i = 0; i < m_entries.size(); ++i) {
    cEntry& entry = m_entries[i];
    if (entry.pinName.isEmpty())
      continue;
    if (entry.base > 0 && entry.duplicateNumber < 1)
      entry.duplicateNumber = entry.base + 1;
    for (size_t j = i + 1; j < m_entries.size(); ++j)
      if (m_entries[j].pinName == entry.pinName) {
        if (entry.duplicateNumber == 0)
          entry.duplicateNumber = 1;
        m_entries[j].duplicateNumber = entry.duplicateNumber + 1;
      }
  }
}

bool ClipboardPinGenerator::IsRejected() const
{
  // A one-column reading scores 100 for one word per line, divided by ln(2m) for a
  // mean of m words: lines of several words are prose, not a pin list.
  if (m_meanWords <= 0)
    return true;
  const double divisor = std::log(2 * m_meanWords);
  const double score = divisor > 0 ? 100 / divisor : 100;
  return score < 100;
}

QString ClipboardPinGenerator::BuildSymbolXml() const
{
  if (m_entries.empty() || IsRejected())
    return QString();
  QStringList pins;
  for (size_t row = 0; row < m_entries.size(); ++row) {
    const cEntry& entry = m_entries[row];
    const QString name = entry.GetUniqueName();
    if (name != entry.rawName && m_renameAction)
      m_renameAction(entry.rawName, name);
    if (name.isEmpty())
      continue;
    const double y = row == 0 ? 0.0 : -2.54 * double(row);
    pins << QStringLiteral("<pin %1/>")
                .arg(XmlStringAttribute("name", name, QString()) + QStringLiteral(" x=\"0.00\"") +
                     QStringLiteral(" y=\"%1\"").arg(QString::number(y, 'f', 2)));
  }
  if (pins.isEmpty())
    return QString();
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
