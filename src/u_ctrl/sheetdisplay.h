// The sheet list of the schematic editor's action bar: the sheets of the schematic
// and of its modules, with entries that add a sheet and remove the current one. A
// choice becomes an EDIT or REMOVE command for the window.
#pragma once

#include "editor/editorwindow.h"
#include "model/o_sheet.h"

#include <QComboBox>
#include <QString>

class oSchematic;

class cSheetDisplay : public QComboBox {
  Q_OBJECT
public:
  // Without a parent: the action bar adopts the list.
  cSheetDisplay();

  int GetTotalSheetCount() const { return totalSheetCount; }
  const cSheetID& GetCurrentSheet() const { return currentSheet; }

signals:
  // The command text of a choice.
  void SelectSheet(const QString& text);

public slots:
  // Only a changed current sheet (3) and a reorganisation (4) rebuild the entries; a
  // reorganisation keeps the count and current sheet of the last change of sheet.
  void SetSheetOrganisation(eSheetOrganisation so, const cSheetID& SheetID1, const cSheetID& SheetID2,
                            const oSchematic* Schematic);
  // Builds and emits the command of the entry.
  void SelectSheet(int Index);

private:
  bool hasNewEntry = false;
  bool hasRemoveEntry = false;
  int totalSheetCount = 0;
  cSheetID currentSheet;
};
