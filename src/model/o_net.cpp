/*
 * Implements a net of a sheet: renaming and classing with undo and project events, following its
 * name to other sheets and into module instances, and reading and writing its XML element. Sheets
 * and ports lead to a net by name, while the busses that hold it are reached through its incoming
 * links. ApplyPaintRoller therefore keeps a fixed order for a rename: check the name with the
 * parent, collect the busses, ask, change the name, then rewrite the busses. ReadXmlNet fills a
 * net directly and inserts it only after its name has passed the checks.
 */
#include "model/o_net.h"

#include "application/version.h"
#include "checks/designrules.h"
#include "checks/o_projec.h"
#include "geometry/decomposer.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_bus.h"
#include "model/o_drawin.h"
#include "model/o_instan.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_pinref.h"
#include "model/o_port.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/parsexml.h"
#include "settings.h"
#include "UI/Inspector/PropertySet.h"

#include <QList>
#include <QSet>

namespace NetDetail {

// The two property kinds a net answers for. The methods that allow, take, mark and list properties
// must agree on them, so a further property has to be added to each.
constexpr int kNameKind = 48;
constexpr int kNetClassKind = 29;

oSchematicBase* SheetOwner(const oNet* net)
{
  const oAny* sheet = net->Parent();
  return sheet && sheet->Parent() ? sheet->Parent()->ToSchematicBase() : nullptr;
}

// Walks the sheets of the net's schematic or module from the net's own sheet in one
// direction to the nearest one with a net of the same name.
bool FindSheetReference(const oNet* net, int step, int kind, int& number, uint8_t& column, uint8_t& row)
{
  number = 0;
  column = row = 0;
  const oSchematicBase* owner = SheetOwner(net);
  const oSheet* sheet = net->Parent() ? net->Parent()->ToSheet() : nullptr;
  if (!owner || !sheet)
    return false;
  const int count = owner->GetSheetCount();
  // Sheet numbers count from 1 and the step is 1 or -1. From sheet 2 of 4 a step of 1 tries 3 and
  // then 4; from sheet 4 the loop does not run and the answer is false.
  for (int i = sheet->GetNumber() + step; i >= 1 && i <= count; i += step) {
    const oSheet* other = owner->GetSheet(i);
    if (const oNet* found = other ? other->FindNet(net->GetName()) : nullptr) {
      number = i;
      found->GetFrameReference(column, row, kind);
      return true;
    }
  }
  return false;
}

// The busses whose bus names hold the net, but the excluded one: they refer to it.
QList<oBus*> BussesHolding(const oNet* net, const oAny* excludedBus)
{
  // Collected in full before any member is renamed, so the renaming runs over a separate list and
  // not over the links themselves.
  QList<oBus*> busses;
  for (oAny* referrer : net->GetIncomingLinks())
    if (oBus* bus = referrer->ToBus())
      if (bus != excludedBus)
        busses << bus;
  return busses;
}

bool ConfirmBusRewrite(const QList<oBus*>& busses)
{
  if (busses.isEmpty())
    return true;
  return ShowMessage(mkWarning | mbOk | mbCancel,
                     TR("Changing the name of this net will also change its name in any bus "
                        "specifications this net is associated with. Do you wish to proceed?")) == mbOk;
}

void RenameInBusses(const QList<oBus*>& busses, const QString& oldName, const QString& newName)
{
  for (oBus* bus : busses)
    bus->RenameMember(oldName, newName);
}

} // namespace NetDetail

bool oNet::HasLabel() const
{
  return AnySegment(this, &oSegment::HasLabel);
}

bool oNet::ExistsOnOtherSheet() const
{
  const oAny* sheet = Parent();
  const oAny* container = sheet ? sheet->Parent() : nullptr;
  const oSchematicBase* schematic = container ? container->ToSchematicBase() : nullptr;
  if (!schematic)
    return false;
  // The net's own sheet is skipped by address, since it would find this very net under the name.
  for (cObjectListIterator it(const_cast<cObjectList&>(schematic->GetSheets())); oAny* other = it.Current(); it.Next())
    if (other != sheet && other->ToSheet()->FindNet(name))
      return true;
  return false;
}

bool oNet::HasSupplyPin() const
{
  return AnySegment(this, &oSegment::HasSupplyPin);
}

bool oNet::CanChangeProperty(int kind) const
{
  return kind == NetDetail::kNameKind || kind == NetDetail::kNetClassKind;
}

// An unchanged name leaves no undo step and sends no event. Whether the name is free, and the
// rewriting of busses that already hold the net, are left to the caller, as in ApplyPaintRoller.
void oNet::ChangeName(const QString& text)
{
  if (text == name)
    return;
  const QString oldName = name;
  ModifyObjectUndoable(this, [this, text] { SetName(text); });
  // A bus that names the new name and has no net of it follows the net from now on.
  LinkNamingBusses(this);
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* segment = it.Current(); it.Next())
    segment->NotifyChanged(nullptr);
  SendProjectEvent(this, peNetRenamed, oldName);
}

void oNet::ChangeNetClass(int value)
{
  if (value == netClass)
    return;
  ModifyObjectUndoable(this, [this, value] { netClass = uint8_t(value); });
  SendProjectEvent(this, peNetClassChanged);
}

// The class is applied before the name. When the name is taken or the user declines, the answer is
// false and the name stays, but a class from the same record has been set by then.
bool oNet::ApplyPaintRoller(PrimitiveAttributeValues& record)
{
  if (record.Take(NetDetail::kNetClassKind))
    ChangeNetClass(record.netClass);
  const QString newName = record.GetName();
  if (record.Take(NetDetail::kNameKind)) {
    if (Parent() && !Parent()->AcceptsChild(this, newName)) {
      ShowError(TR("Net name '%1' already exists!\nUse the NAME command to combine nets.").arg(newName));
      return false;
    }
    // Asked before anything changes; the busses are rewritten only once the net has
    // its new name, as a rewritten bus looks its members up by name and would
    // otherwise lose the net (and with it every later rename).
    const QList<oBus*> busses = NetDetail::BussesHolding(this, nullptr);
    if (!NetDetail::ConfirmBusRewrite(busses))
      return false;
    const QString oldName = name;
    ChangeName(newName);
    NetDetail::RenameInBusses(busses, oldName, newName);
  }
  return true;
}

// The busses are found through links and not by name, so they are still found although the net
// already bears its new name.
bool oNet::ConfirmRenameInBusses(const QString& oldName, const QString& newName, const oAny* excludedBus)
{
  const QList<oBus*> busses = NetDetail::BussesHolding(this, excludedBus);
  if (!NetDetail::ConfirmBusRewrite(busses))
    return false;
  NetDetail::RenameInBusses(busses, oldName, newName);
  return true;
}

bool oNet::CheckAnalogDigital(bool& hasDigital, bool& hasAnalog) const
{
  hasDigital = hasAnalog = false;
  // An instance with several pins on the net is asked once. The set belongs to this call, so a net
  // inside a module starts with an empty one.
  QSet<const oInstance*> seen;
  for (cObjectListIterator segments(const_cast<cObjectList&>(GetChildren())); oAny* segment = segments.Current();
       segments.Next()) {
    for (cObjectListIterator it(const_cast<cObjectList&>(segment->ToSegment()->GetChildren()));
         oAny* child = it.Current(); it.Next()) {
      if (const oPinRef* pinRef = child->ToPinRef()) {
        const oInstance* instance = pinRef->GetInstance();
        if (instance && !seen.contains(instance)) {
          hasDigital |= instance->IsDigital();
          hasAnalog |= instance->IsAnalog();
          seen.insert(instance);
        }
      } else if (const oPortRef* portRef = child->ToPortRef()) {
        const oModInst* modInst = portRef->GetModInst();
        const oModule* module = modInst ? modInst->GetModule() : nullptr;
        const oPort* port = module && portRef->GetPort() ? module->FindPort(portRef->GetPort()->GetName()) : nullptr;
        if (port && !port->IsBusPort()) {
          for (cObjectListIterator sheets(const_cast<cObjectList&>(module->GetSheets()));
               oAny* sheet = sheets.Current(); sheets.Next()) {
            if (const oNet* inner = sheet->ToSheet()->FindNet(port->GetName())) {
              // The inner call resets the flags it is given, so it needs a pair of its own. With
              // the outer ones, a digital part found before this port would be forgotten.
              bool digital = false;
              bool analog = false;
              inner->CheckAnalogDigital(digital, analog);
              hasDigital |= digital;
              hasAnalog |= analog;
              break;
            }
          }
        }
      }
      if (hasDigital && hasAnalog)
        return false;
    }
  }
  return !(hasDigital && hasAnalog);
}

void oNet::GetFrameReference(uint8_t& column, uint8_t& row, int kind) const
{
  if (kind < 0 || kind > 3)
    return;
  // The cell holds the column in its high byte and the row in its low one: 0x0302 gives column 3
  // and row 2.
  const uint16_t cell = GetFrameCell(this, kind);
  column = uint8_t(cell >> 8);
  row = uint8_t(cell & 0xFF);
}

bool oNet::FindNextSheetReference(int& sheet, uint8_t& column, uint8_t& row) const
{
  return NetDetail::FindSheetReference(this, 1, 0, sheet, column, row);
}

bool oNet::FindPreviousSheetReference(int& sheet, uint8_t& column, uint8_t& row) const
{
  return NetDetail::FindSheetReference(this, -1, 1, sheet, column, row);
}

bool oNet::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  // The visitor decides only whether the segments are walked; the result is true either way.
  if (visitor.Visit(this, transformation))
    oMultiple::Accept(visitor, transformation);
  return true;
}

bool oNet::Equals(const oAny* other) const
{
  const oNet* net = other ? other->ToNet() : nullptr;
  return net && net->name == name && net->netClass == netClass && oStructured::Equals(other);
}

void oNet::Exchange(oAny* other)
{
  oNet* net = other ? other->ToNet() : nullptr;
  if (!net || net == this)
    return;
  // The base swaps the oAny part, the children and the cached box. The net's own fields follow one
  // by one, so a new field must be added here or it stays behind.
  ExchangeBounded(*net);
  std::swap(name, net->name);
  std::swap(netClass, net->netClass);
}

cObjectList* oNet::FindList(const oAny* object)
{
  return object->ToSegment() ? oBounded::FindList(object) : nullptr;
}

QString oNet::GetInfoText()
{
  QString className;
  // The class name needs a drawing, its design rules and an entry for the number. If one is
  // missing, as for class 9 where the rules count 8, only the number is shown.
  if (const oDrawing* drawing = GetOwnerDrawing())
    if (const cDesignRules* rules = drawing->GetDesignRules())
      if (const cNetClass* entry = netClass < rules->GetNetClassCount() ? rules->GetNetClassConst(netClass) : nullptr)
        className = entry->GetName();
  // The arguments go into the second text alone, so a %1 inside a net name is left as it stands.
  return TR("Net: ") + name + TR(", Class: %1 %2").arg(netClass).arg(className);
}

void oNet::GetProperties(PrimitiveAttributeValues& record, bool brief) const
{
  record.name = name;
  record.Mark(NetDetail::kNameKind);
  record.netClass = netClass;
  record.Mark(NetDetail::kNetClassKind);
}

void oNet::BeforeChildRemoved(oAny* child)
{
  const oSegment* segment = child->ToSegment();
  if (!segment)
    return;
  // The events go out while the segment still holds its pin and port references, one for each.
  for (cObjectListIterator it(const_cast<cObjectList&>(segment->GetChildren())); oAny* object = it.Current();
       it.Next()) {
    if (object->ToPinRef())
      SendProjectEvent(object, pePinRefRemoving);
    else if (object->ToPortRef())
      SendProjectEvent(object, pePortRefRemoving);
  }
}

cLayerSet oNet::GetSupportedProperties() const
{
  static const cLayerSet kinds{NetDetail::kNameKind, NetDetail::kNetClassKind};
  return kinds;
}

cLayerSet oNet::GetContextCommands() const
{
  static const cLayerSet commands{40, 70, 87, 134, 158, 159};
  return commands;
}

void oNet::DrawWithSettings(AnyPlotDevice& device, const cTransformation& transformation)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* segment = it.Current(); it.Next())
    segment->DrawWithSettings(device, transformation);
}

void oNet::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  writer << "<net" << XmlStringAttribute("name", name, QString("")) << XmlIntAttribute("class", netClass) << ">\n";
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* segment = it.Current(); it.Next())
    segment->WriteXml(writer);
  writer << "</net>\n";
}

void ReadXmlNet(cXmlReadContext& reader, oAny* sheet)
{
  auto* net = new oNet(sheet);
  // Rounding the major version is what separates the two cases: 6.50 gives 7 and so mode 1, while
  // 6.40 gives 6 and mode 0.
  const cXmlFileVersion version = reader.GetFileVersion();
  // From 6.50 on a colon separates hierarchical names and may not stand in a net name.
  const int mode = GetRoundedMajorVersion(version.major, version.minor) > 6 ? 1 : 0;
  ReadXmlAttributes(reader, [&](const QString& attribute, const QString& value, bool& valid) {
    if (attribute == QLatin1String("name")) {
      QString text;
      valid = ParseXmlObjectName(value, text, mode);
      if (valid)
        net->SetName(text);
    } else if (attribute == QLatin1String("class")) {
      int number = 0;
      // The cast folds both limits into one test: -1 becomes a huge unsigned number and fails, 15
      // passes and 16 does not.
      valid = ParseXmlInt(value, number) && unsigned(number) <= 15;
      if (valid)
        net->netClass = uint8_t(number);
    } else {
      return false;
    }
    return true;
  });
  while (reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    if (reader.name() == QLatin1String("segment"))
      ReadXmlSegment(reader, net);
    else
      reader.SkipUnexpectedXmlElement(true);
  }
  const oSheet* owner = sheet->ToSheet();
  // The sheet's nets by name, taken in once and then as they are read: a sheet of
  // thousands of nets walked them for each.
  bool* filled = nullptr;
  // The reader keeps the table from one net to the next, and filled tells whether the nets already
  // in the sheet were taken in. Each accepted net adds itself below, which keeps the table
  // complete without another walk.
  QHash<QString, oAny*>& names = reader.GetOwnedNames(xntNets, sheet, filled);
  if (owner && !*filled) {
    *filled = true;
    for (cObjectListIterator it(const_cast<oSheet*>(owner)->GetNets()); oAny* other = it.Current(); it.Next())
      if (!names.contains(other->GetName()))
        names.insert(other->GetName(), other);
  }
  // Empty covers a missing name as well as one that failed to parse, because SetName runs only for
  // a valid one. Under a parent that is no sheet, duplicates are not looked for here.
  if (net->name.isEmpty())
    reader.ReportXmlInvalidAttribute(QStringLiteral("name"));
  else if (owner && names.contains(net->name))
    reader.ReportXmlRedefinition(net->name);
  else {
    sheet->Insert(net);
    if (owner)
      names.insert(net->name, net);
    return;
  }
  delete net;
}
