/*
 * Keeps a bus's name in step with its links to nets, and handles its editing, drawing and XML. The
 * name is the source: cBusName parses it into net names, and UpdateMemberReferences drops the old
 * links and looks up a net for each name in the owning schematic. SetName does this without undo,
 * while RenameMember and ApplyPaintRoller go through ChangeName, which records undo and announces
 * port references around the change. Wires lie one level down, in the segments, so geometry and
 * drawing walk through those.
 */
#include "model/o_bus.h"

#include "checks/o_projec.h"
#include "geometry/busnames.h"
#include "geometry/decomposer.h"
#include "geometry/geomutils.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_net.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_wire.h"
#include "model/parsexml.h"
#include "UI/Inspector/PropertySet.h"

namespace BusDetail {

constexpr int kNameKind = 48;

// Climbs from the bus to its sheet and on to the sheet's owner; callers must handle null when
// either is absent.
oSchematicBase* SheetOwner(const oBus* bus)
{
  const oAny* sheet = bus->Parent();
  return sheet && sheet->Parent() ? sheet->Parent()->ToSchematicBase() : nullptr;
}

// Sends the event for every port reference of the bus's segments, in order.
void AnnouncePortRefs(oBus* bus, int type)
{
  for (cObjectListIterator segments(const_cast<cObjectList&>(bus->GetChildren())); oAny* segment = segments.Current();
       segments.Next())
    for (cObjectListIterator it(const_cast<cObjectList&>(segment->ToSegment()->GetChildren()));
         oAny* child = it.Current(); it.Next())
      if (child->ToPortRef())
        SendProjectEvent(child, type);
}

} // namespace BusDetail

void oBus::SetName(const QString& text)
{
  name = text;
  UpdateMemberReferences(false);
}

void oBus::RenameMember(const QString& oldName, const QString& newName)
{
  cBusName busName(name);
  if (!busName.Parse())
    return;
  // The net may be one of a range: the range then gives it up.
  ChangeName(busName.RenameNet(oldName, newName));
}

bool oBus::UpdateMemberReferences(bool undoable)
{
  // Both sides of each link go, so that no net still names this bus as a holder.
  const cObjectSet members = GetOutgoingLinks();
  // The loop runs over a copy, since unlinking changes the set of links.
  for (oAny* net : members) {
    if (undoable)
      UnlinkUndoable(net);
    else
      Unlink(net);
  }
  // The old links are gone by now, so a name that fails to parse leaves the bus without
  // references.
  cBusName busName(name);
  if (!busName.Parse())
    return true;
  for (const auto& member : busName.GetMembers())
    for (const QString& netName : member->GetNetNames())
      AddMemberReference(netName, undoable);
  return true;
}

// Links at most one net per call. FindNet gives one candidate per sheet, and one already linked
// sends the search on to the next sheet. With a net D0 on two sheets, the first call links one,
// the second the other, and a third answers false.
bool oBus::AddMemberReference(const QString& netName, bool undoable, const oAny* passedOver)
{
  const oSchematicBase* owner = BusDetail::SheetOwner(this);
  if (!owner)
    return false;
  for (cObjectListIterator it(const_cast<cObjectList&>(owner->GetSheets())); oAny* sheet = it.Current(); it.Next()) {
    if (sheet == passedOver)
      continue;
    oNet* net = sheet->ToSheet()->FindNet(netName);
    if (!net || net == passedOver || GetOutgoingLinks().contains(net))
      continue;
    if (undoable)
      LinkUndoable(net);
    else
      Link(net);
    return true;
  }
  return false;
}

bool oBus::LacksMemberReference(const QString& netName) const
{
  for (const oAny* linked : GetOutgoingLinks())
    if (linked->ToNet() && linked->GetName() == netName)
      return false;
  cBusName busName(name);
  if (!busName.Parse())
    return false;
  for (const auto& member : busName.GetMembers())
    if (member->GetNetNames().contains(netName))
      return true;
  return false;
}

QString oBus::GetAlias() const
{
  // For DATA:D[0..7] the colon is at index 4 and the alias is DATA. Index 0 and the -1 for no
  // colon both fail the test.
  const int colon = name.indexOf(QLatin1Char(':'));
  return colon >= 1 ? name.left(colon) : QString("");
}

bool oBus::HasLabel() const
{
  return AnySegment(this, &oSegment::HasLabel);
}

bool oBus::HasPlaceholderName() const
{
  if (!name.contains(QLatin1Char('$')))
    return false;
  cBusName busName(name);
  if (!busName.Parse() || busName.GetMembers().size() != 1)
    return false;
  const oSchematicBase* owner = BusDetail::SheetOwner(this);
  return !owner || !owner->FindNet(name);
}

// The test runs one way: an end of a net wire must lie on a bus wire. With a bus wire from (0,0)
// to (0,100), a net wire from (0,50) to (30,50) touches, while one from (-10,50) to (10,50) merely
// crosses and does not.
bool oBus::TouchesSegment(const oSegment* segment) const
{
  cBusName busName(name);
  if (!segment || !busName.Parse() || !busName.HasNet(segment->GetName()))
    return false;
  for (cObjectListIterator netIt(const_cast<cObjectList&>(segment->GetChildren())); oAny* object = netIt.Current();
       netIt.Next()) {
    const oWire* netWire = object->ToWire();
    if (!netWire)
      continue;
    for (cObjectListIterator segments(const_cast<cObjectList&>(GetChildren())); oAny* own = segments.Current();
         segments.Next())
      for (cObjectListIterator it(const_cast<cObjectList&>(own->ToSegment()->GetChildren())); oAny* child = it.Current();
           it.Next())
        if (const oWire* busWire = child->ToWire())
          for (const tPoint end : {tPoint(netWire->x1, netWire->y1), tPoint(netWire->x2, netWire->y2)})
            if (IsPointOnSegment(end.x, end.y, busWire->x1, busWire->y1, busWire->x2, busWire->y2))
              return true;
  }
  return false;
}

bool oBus::CanChangeProperty(int kind) const
{
  if (kind == BusDetail::kNameKind)
    return true;
  return Parent() && Parent()->CanChangeProperty(kind);
}

void oBus::ChangeName(const QString& text)
{
  if (text == name)
    return;
  // Port references are announced as leaving while the bus still has its old name and links, and
  // as inserted once both are new. The order of these calls must stay.
  BusDetail::AnnouncePortRefs(this, pePortRefRemoving);
  ModifyObjectUndoable(this, [this, text] { SetName(text); });
  // SetName has already linked without undo; this pass drops those links and makes them again
  // through the undoable calls.
  UpdateMemberReferences(true);
  BusDetail::AnnouncePortRefs(this, pePortRefInserted);
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* segment = it.Current(); it.Next())
    segment->NotifyChanged(nullptr);
  Redraw(IdentityTransformation, nullptr);
}

// Position counts from 0: at 3 the caret is padded to width 4 and stands under the fourth
// character. Escaping does not shift the columns, since an entity shows as one character.
QString MakeBusNameErrorText(const QString& name, int position, const QString& error)
{
  return QStringLiteral("<pre>%1\n%2</pre><br>%3")
    .arg(name.toHtmlEscaped(), QStringLiteral("^").rightJustified(position + 1), error.toHtmlEscaped());
}

bool oBus::ApplyPaintRoller(PrimitiveAttributeValues& record)
{
  const bool result = Parent() ? Parent()->ApplyPaintRoller(record) : true;
  const QString newName = record.GetName();
  if (!record.Take(BusDetail::kNameKind))
    return result;
  cBusName busName(newName.toUpper());
  if (!busName.Parse()) {
    ShowMessage(mkError | mbOk, MakeBusNameErrorText(newName, busName.GetErrorPosition(), busName.GetErrorText()), true);
    return false;
  }
  // The text composed from the parsed upper-case name is used from here on, not the typed one, so
  // the duplicate check and the stored name share one spelling.
  const QString composed = busName.ComposeText(QString(), QString(), QString());
  if (Parent() && !Parent()->AcceptsChild(this, composed)) {
    ShowError(TR("Bus name '%1' already exists!\nUse the NAME command to combine busses.").arg(composed));
    return false;
  }
  ChangeName(composed);
  return result;
}

bool oBus::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  if (visitor.Visit(this, transformation))
    oMultiple::Accept(visitor, transformation);
  return true;
}

bool oBus::Equals(const oAny* other) const
{
  const oBus* bus = other ? other->ToBus() : nullptr;
  return bus && bus->name == name && oStructured::Equals(other);
}

void oBus::Exchange(oAny* other)
{
  oBus* bus = other ? other->ToBus() : nullptr;
  if (!bus || bus == this)
    return;
  ExchangeBounded(*bus);
  std::swap(name, bus->name);
}

cObjectList* oBus::FindList(const oAny* object)
{
  // Only segments get a list here; the loops over the children rely on that when they use
  // ToSegment() without a null test.
  return object->ToSegment() ? oBounded::FindList(object) : nullptr;
}

QString oBus::GetInfoText()
{
  return TR("Bus: ") + name;
}

void oBus::GetProperties(PrimitiveAttributeValues& record, bool brief) const
{
  record.name = name;
  record.Mark(BusDetail::kNameKind);
}

cLayerSet oBus::GetSupportedProperties() const
{
  static const cLayerSet kinds{BusDetail::kNameKind};
  return kinds;
}

cLayerSet oBus::GetContextCommands() const
{
  static const cLayerSet commands{37, 70, 87, 88, 127, 134};
  return commands;
}

void oBus::DrawWithSettings(AnyPlotDevice& device, const cTransformation& transformation)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* segment = it.Current(); it.Next())
    segment->DrawWithSettings(device, transformation);
}

void oBus::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  writer << "<bus" << XmlStringAttribute("name", name, QString("")) << ">\n";
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* segment = it.Current(); it.Next())
    segment->WriteXml(writer);
  writer << "</bus>\n";
}

oBus* FindOwnerBus(const oAny* object)
{
  for (oAny* owner = object ? object->Parent() : nullptr; owner; owner = owner->Parent())
    if (oBus* bus = owner->ToBus())
      return bus;
  return nullptr;
}

oBus* FindSegmentBus(const oAny* object)
{
  // Looks exactly two levels up: a wire in a segment finds its bus, while the segment itself,
  // whose parent is the bus, gives null.
  const oAny* segment = object && object->Parent() ? object->Parent()->ToSegment() : nullptr;
  return segment && segment->Parent() ? segment->Parent()->ToBus() : nullptr;
}

void ReadXmlBus(cXmlReadContext& reader, oAny* sheet)
{
  // The sheet is given as owner at once, so that SetName can already reach the schematic's nets;
  // the bus is inserted into the sheet only at the end.
  auto* bus = new oBus(sheet);
  ReadXmlAttributes(reader, [&](const QString& attribute, const QString& value, bool& valid) {
    if (attribute != QLatin1String("name"))
      return false;
    QString text;
    valid = ParseXmlObjectName(value, text, 0);
    if (valid)
      bus->SetName(text);
    return true;
  });
  while (reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    if (reader.name() == QLatin1String("segment"))
      ReadXmlSegment(reader, bus);
    else
      reader.SkipUnexpectedXmlElement(true);
  }
  // Tested after the children are read, so the reader has passed them even when a missing or
  // invalid name discards the bus.
  if (bus->name.isEmpty()) {
    reader.ReportXmlInvalidAttribute(QStringLiteral("name"));
    delete bus;
    return;
  }
  sheet->Insert(bus);
}
