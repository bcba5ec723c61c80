/*
 * Lists the sheets as text lines and turns the chosen line back into a command.
 * SetSheetOrganisation rebuilds the lines and records which of the leading "new" and "remove"
 * entries exist; SelectSheet relies on those flags to read an index and parses the text for any
 * other entry. The line format is therefore shared by both methods and must change in both.
 */
#include "u_ctrl/sheetdisplay.h"

#include "kelvoassert.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "texttools.h"

#include <QString>

#include <vector>

cSheetDisplay::cSheetDisplay()
{
  setSizeAdjustPolicy(QComboBox::AdjustToContents);
  setFocusPolicy(Qt::NoFocus);
  setWindowTitle(TR("Sheet"));
  setToolTip(TR("Sheet"));
  setStatusTip(TR("Select/create/remove sheet"));
  setMaximumWidth(200);
  // activated comes only from a choice by the user, so setCurrentIndex during a rebuild sends no
  // command.
  connect(this, qOverload<int>(&QComboBox::activated), this, qOverload<int>(&cSheetDisplay::SelectSheet));
}

void cSheetDisplay::SetSheetOrganisation(eSheetOrganisation so, const cSheetID& SheetID1, const cSheetID& SheetID2,
                                         const oSchematic* Schematic)
{
  if (so == SheetShown) {
    totalSheetCount = Schematic ? Schematic->GetTotalSheetCount() : 0;
    // The schematic window names the sheet now shown second and leaves the first
    // empty; a notice that names it first is taken as it comes.
    currentSheet = SheetID1.number != 0 ? SheetID1 : SheetID2;
  } else if (so != SheetChanged) {
    return;
  }
  clear();
  hasNewEntry = true;
  addItem(QStringLiteral("new"));
  // The last remaining sheet cannot be removed, so a count of 1 or 0 gives no such entry.
  hasRemoveEntry = totalSheetCount > 1;
  if (hasRemoveEntry)
    addItem(QStringLiteral("remove"));
  if (!Schematic)
    return;
  for (const oSheet* sheet : Schematic->GetAllSheets()) {
    const cSheetID id = sheet->GetSheetID();
    const oSchematicBase* owner = sheet->Parent() ? sheet->Parent()->ToSchematicBase() : nullptr;
    QString text = QStringLiteral("%1/%2").arg(id.number).arg(owner ? owner->GetSheetCount() : 0);
    if (!id.module.isEmpty())
      text = id.module + QLatin1Char(':') + text;
    const QString line = GetFirstPlainTextLine(sheet->GetDescription());
    if (!line.isEmpty())
      text += QLatin1Char(' ') + line;
    addItem(text);
    if (id == currentSheet)
      setCurrentIndex(count() - 1);
  }
}

void cSheetDisplay::SelectSheet(int Index)
{
  QString command = QStringLiteral("Edit");
  cSheetID sheet;
  if (hasNewEntry && Index == 0) {
    // A number beyond the last makes the window append a sheet.
    sheet = cSheetID(1000, currentSheet.module);
  }
  if (hasRemoveEntry && Index == (hasNewEntry ? 1 : 0)) {
    command = QStringLiteral("Remove");
    sheet = currentSheet;
  }
  if (sheet.number == 0) {
    // Undoes the format of the list: "amp:2/3 Power stage" is cut to "amp:2/3", then split into
    // module "amp" and number 2. Without a description indexOf gives -1, and left(-1) keeps the
    // whole text.
    QString text = itemText(Index);
    text = text.left(text.indexOf(QLatin1Char(' ')));
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
      sheet.module = text.left(colon);
      text = text.mid(colon + 1);
    }
    text = text.left(text.indexOf(QLatin1Char('/')));
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    sheet.number = ok ? number : 0;
  }
  emit SelectSheet(command + QLatin1Char(' ') + sheet.ToString());
}
