// Pin lists pasted into a symbol: plain text copied from a data sheet or a spreadsheet
// becomes a library document with one symbol that holds a pin for each line, and the
// report tells the user which pin names had to change on the way.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class oSymbol;

// The pin names that one paste changed: pasted names that had to be cleaned or numbered,
// and pins of the symbol that PASTE renamed to make room for them.
class cPinPasteReport
{
public:
  void SetSymbolName(const QString& name) { m_symbolName = name; }
  // "Untitled" while no symbol name is known.
  QString GetSymbolName() const;
  // A pasted name may change more than once (it repeats): every change is kept.
  void AddPastedPinChange(const QString& oldName, const QString& newName);
  // One entry per existing pin: a later change of the same pin replaces the earlier.
  void AddPreexistingPinChange(const QString& oldName, const QString& newName);
  bool HasChanges() const { return !m_pastedChanges.isEmpty() || !m_preexistingChanges.isEmpty(); }
  QString FormatPreexistingChanges() const;
  QString FormatPastedChanges() const;
  // The whole report: heading with the date and the symbol, then both sections.
  QString BuildText() const;
  // Opens the report in a text window of the control panel; nothing without changes or
  // without a control panel.
  void Show() const;

private:
  QString m_symbolName;
  QMultiMap<QString, QString> m_pastedChanges;
  QMap<QString, QString> m_preexistingChanges;
};

// Reads a pin list from plain text, one pin per line. The names are cleaned (spaces
// become "_", letters upper case) and numbered with "@n" where they repeat or where the
// symbol already has a pin of the name; the names of those existing pins go to the list
// given, so that PASTE can rename them. Only lists of mostly one word per line are taken.
class ClipboardPinGenerator
{
public:
  using cRenameAction = std::function<void(const QString& oldName, const QString& newName)>;

  ClipboardPinGenerator(const QString& text, const oSymbol* symbol, QStringList* existingPinNames,
                        cRenameAction renameAction);

  // A library document whose one symbol holds the pins; empty when the text is no pin
  // list. The rename action hears of every pasted name that changed.
  QString BuildSymbolXml() const;

private:
  struct cEntry {
    QString rawName;
    QString pinName;
    int base = 0;
    int duplicateNumber = 0;
    QString GetUniqueName() const;
  };

  void Parse(const QString& text);
  void AssignPinNames();
  bool IsRejected() const;

  const oSymbol* m_symbol;
  QStringList* m_existingPinNames;
  cRenameAction m_renameAction;
  std::vector<cEntry> m_entries;
  double m_meanWords = 0;
};
