/*
 * Checks and applies bus names and keeps the user's predefined buses in the settings store. A
 * typed text is normalised by ValidateBusSpecification, and ApplyBusName then renames a bus or
 * moves a segment within one undo step. The predefined buses are numbered entries without gaps;
 * lookup, storing and removal rely on that numbering, and ListPredefinedBuses also writes missing
 * built-in buses back to the store.
 */
#include "commands/bustools.h"

#include "geometry/busnames.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/o_bus.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "u_ctrl/commandpopup.h"

#include <QString>
#include <QStringList>
#include <QVector>

const char* const PredefinedBusKey = "Sch.CommandPopup.Bus";

namespace BusTools {

QString EntryKey(int number)
{
  // Entry 2 has the key "Sch.CommandPopup.Bus.2".
  return QLatin1String(PredefinedBusKey) + QStringLiteral(".%1").arg(number);
}

// The alias and bus text of a stored entry; false when it is malformed.
bool ReadEntry(int number, QString& alias, QString& busText)
{
  // "CAN;CAN:CAN_L,CAN_H" splits into the alias "CAN" and the bus text "CAN:CAN_L,CAN_H". Parts
  // behind a second semicolon are ignored.
  const QStringList parts = KelvoRc.GetString(EntryKey(number)).split(QLatin1Char(';'));
  if (parts.size() < 2)
    return false;
  alias = parts.at(0);
  busText = parts.at(1);
  return true;
}

QString Normalised(const QString& busText)
{
  cBusName name(busText);
  name.Parse();
  return name.ComposeText(QString(), QString(), QString());
}

} // namespace BusTools

using namespace BusTools;

bool ValidateBusSpecification(QString& text, bool membersOptional, bool quiet)
{
  bool hasMembers = false;
  if (!text.isEmpty()) {
    cBusName name(text);
    // A failed parse ends the check only when it comes with an error text; otherwise the emptiness
    // and member tests below decide.
    if (!name.Parse() && !name.GetErrorText().isEmpty()) {
      if (!quiet)
        ShowError(name.GetErrorText());
      return false;
    }
    text = name.ComposeText(QString(), QString(), QString());
    hasMembers = !name.GetMembers().empty();
  }
  // A bare name without members passes only with membersOptional. The text has been replaced by
  // its normalised form by then, even if this test refuses it.
  if (!text.isEmpty() && (membersOptional || hasMembers))
    return true;
  if (!quiet)
    ShowError(TR("Bus specification cannot be empty"));
  return false;
}

QString ForeignNetsMessage()
{
  return TR("You cannot have nets physically connected to the bus that are not part of the bus specification "
            "You must rename these nets, or remove their connection to this bus. ");
}

bool ApplyBusName(oDrawing* drawing, oBus* bus, oSegment* segment, const QString& description, const QString& name,
                  bool ask, bool keepSegment)
{
  oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  const oSchematicBase* schematic = drawing ? drawing->GetCurrentSchematicBase() : nullptr;
  if (!KELVO_ASSERT(sheet && schematic))
    return false;
  // The result steers the rest: 1 refuses the name, 0 renames the bus, and 2 means that the name
  // already exists in the scope, so the segment moves into that bus.
  const int scope = schematic->CheckBusName(bus, name, ask);
  if (scope == 1)
    return false;
  if (scope == 2 && ask &&
      ShowMessage(mkWarning | mbOk | mbCancel,
                  TR("You are introducing a new instance of the bus %1 which already exists in the current scope. "
                     "Any changes you make to this bus will affect all existing buses of the same alias. Continue?")
                    .arg(name)) != mbOk) {
    drawing->BeginUndoStep(description);
    drawing->EndUndoStep();
    return false;
  }
  drawing->BeginUndoStep(description);
  if (scope == 0 && bus)
    bus->ChangeName(name);
  if (scope == 2 && !keepSegment && segment)
    sheet->MoveSegmentToBus(segment, name, bus);
  drawing->EndUndoStep();
  return true;
}

QVector<tPredefinedBus> DefaultPredefinedBuses()
{
  return {
    {QStringLiteral("CAN"), QStringLiteral("CAN:CAN_L,CAN_H")},
    {QStringLiteral("I2C"), QStringLiteral("I2C:SDA,SCL")},
    {QStringLiteral("SPI"), QStringLiteral("SPI:MISO,MOSI,CLK,CS")},
  };
}

int CountPredefinedBuses()
{
  return KelvoRc.GetList(QLatin1String(PredefinedBusKey)).size();
}

QString FindPredefinedBusSpec(const QString& alias, const QString& defaultValue)
{
  const int count = CountPredefinedBuses();
  // Entries are numbered from 1, so the loop includes count. The stored alias is compared exactly,
  // with case.
  for (int number = 1; number <= count; ++number) {
    QString storedAlias, busText;
    if (ReadEntry(number, storedAlias, busText) && storedAlias == alias)
      return busText;
  }
  return defaultValue;
}

int FindPredefinedBusIndex(const QString& alias)
{
  const int count = CountPredefinedBuses();
  for (int number = 1; number <= count; ++number) {
    QString storedAlias, busText;
    if (!ReadEntry(number, storedAlias, busText))
      continue;
    cBusName name(busText);
    name.Parse();
    // Compares the synonym parsed from the bus text, not the alias in front of the semicolon that
    // FindPredefinedBusSpec uses.
    if (name.GetSynonym() == alias)
      return number;
  }
  return count + 1;
}

void StorePredefinedBus(int number, const QString& alias, const QString& busText)
{
  KelvoRc.Set(EntryKey(number), alias + QLatin1Char(';') + busText);
}

bool RemovePredefinedBus(int number)
{
  const int count = CountPredefinedBuses();
  if (number < 1 || number > count || !KelvoRc.Contains(EntryKey(number)))
    return false;
  // Closes the gap: with four entries and number 2, entry 3 is copied to 2 and 4 to 3, then key 4
  // is removed. Copying upwards from the gap keeps an entry from being overwritten before it has
  // been read.
  for (int above = number; above < count; ++above)
    KelvoRc.Set(EntryKey(above), KelvoRc.GetString(EntryKey(above + 1)));
  KelvoRc.Remove(EntryKey(count));
  return true;
}

QVector<tPredefinedBus> ListPredefinedBuses(cMenuCommandPopup* popup)
{
  QVector<tPredefinedBus> listed;
  auto isListed = [&listed](const QString& alias) {
    for (const tPredefinedBus& bus : listed)
      if (bus.alias == alias)
        return true;
    return false;
  };
  const int count = CountPredefinedBuses();
  for (int number = 1; number <= count; ++number) {
    QString alias, busText;
    // The first entry of an alias wins; later ones with the same alias are skipped here but stay
    // in the store.
    if (ReadEntry(number, alias, busText) && !isListed(alias))
      listed.push_back({alias, Normalised(busText)});
  }
  for (const tPredefinedBus& builtIn : DefaultPredefinedBuses()) {
    // A built-in bus is added only when its alias is missing, so an entry the user changed is not
    // replaced by the default.
    if (isListed(builtIn.alias))
      continue;
    StorePredefinedBus(FindPredefinedBusIndex(builtIn.alias), builtIn.alias, builtIn.busText);
    // The popup writes the store anew from its entries: it keeps the value as stored.
    if (popup && popup->GetParameters(builtIn.alias).isNull())
      popup->AddAlias(builtIn.alias, builtIn.busText);
    listed.push_back({builtIn.alias, Normalised(builtIn.busText)});
  }
  return listed;
}
