/*
 * Implements a schematic sheet that keeps instances, nets, busses, module instances and sheet
 * groups in separate lists and answers questions about them by name, by point and by reference.
 * Many lookups are plain walks that return the first match in list order, while instance and pin
 * reference lookups go through cached indexes whose entries are checked against the live lists
 * before they are used. Numbers, names and text variables come from the schematic or module above,
 * so a sheet without a parent answers 0, empty or "accepted". Copying places instances and module
 * instances first, then busses and nets, because copied segments must be bound to the new
 * instances. Reading and writing XML go through per-list tags, and pin, port and cross-reference
 * line searches work in sheet coordinates.
 */
#include "model/o_sheet.h"
#include "checks/o_projec.h"
#include "model/o_libraryasset.h"
#include "model/o_variant.h"
#include "model/o_basegroup.h"
#include "commands/cutpaste.h"

#include "model/o_polygo.h"

#include "commands/undo.h"
#include "editor/thumbnails.h"
#include "kelvoassert.h"
#include "model/o_bus.h"
#include "model/o_circle.h"
#include "model/o_dimension.h"
#include "geometry/busnames.h"
#include "geometry/geomutils.h"
#include "model/o_device.h"
#include "model/o_attribute.h"
#include "model/o_drawin.h"
#include "model/o_pin.h"
#include "model/o_pinref.h"
#include "model/o_port.h"
#include "model/o_symbol.h"
#include "model/o_junction.h"
#include "model/o_segmen.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_part.h"
#include "model/o_frame.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_net.h"
#include "model/o_polygo.h"
#include "model/o_rectangle.h"
#include "model/o_schema.h"
#include "model/o_schematicgroup.h"
#include "model/o_text.h"
#include "model/o_wire.h"
#include "model/parsexml.h"
#include "settings.h"
#include "texttools.h"
#include "model/o_multip.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <memory>

namespace SheetDetail {

// The page an empty sheet shows: -12.7 mm to 165.1 mm across, -12.7 mm to 101.6 mm up.
constexpr cBox kEmptySheetBox(-4064000, -4064000, 52832000, 32512000);

// Null both for a sheet that has no parent yet and for one whose parent is not a schematic base,
// so callers test the result before asking it for counts, parts or names.
oSchematicBase* OwnerBase(const oSheet* sheet)
{
  return sheet->Parent() ? sheet->Parent()->ToSchematicBase() : nullptr;
}

// The top schematic above the sheet's schematic or module.
const oSchematic* TopSchematic(const oSheet* sheet)
{
  // The climb starts at the parent and stops at the first schematic, so for a sheet of a module it
  // passes through the module to the schematic that holds it.
  for (const oAny* object = sheet->Parent(); object; object = object->Parent())
    if (const oSchematic* schematic = object->ToSchematic())
      return schematic;
  return nullptr;
}

// The list elements of <sheet> and the tags of the items each holds.
const struct {
  const char* list;
  // An item is read just when it stands in its own list: a "net" inside "plain" is skipped as
  // unexpected by ReadXmlSheet, although a reader for nets is registered.
  QStringList items;
} kSheetLists[] = {
  {"nets", {QStringLiteral("net")}},
  {"busses", {QStringLiteral("bus")}},
  {"instances", {QStringLiteral("instance")}},
  {"moduleinsts", {QStringLiteral("moduleinst")}},
  {"plain",
   {QStringLiteral("wire"), QStringLiteral("text"), QStringLiteral("rectangle"), QStringLiteral("circle"),
    QStringLiteral("polygon"), QStringLiteral("frame"), QStringLiteral("dimension")}},
};

} // namespace SheetDetail

namespace SheetDetail {

// QString::arg on the lowest marker of the text; a text without one stays as it is
// (arg would complain).
QString FillLowestMarker(const QString& text, const QString& value)
{
  static const QRegularExpression marker(QStringLiteral("%(\\d\\d?)"));
  // A marker has at most two digits, so 99 is the highest possible and 100 can stand for "no
  // marker found".
  int lowest = 100;
  for (auto it = marker.globalMatch(text); it.hasNext();)
    lowest = std::min(lowest, it.next().captured(1).toInt());
  return lowest < 100 ? text.arg(value) : text;
}

} // namespace SheetDetail

// With a null format the result is the short form: number 3 gives ".s3", or "AMP.m3" in module
// AMP. With a format, a sheet outside a module gives the bare number unless force is set. The test
// is for null, so an empty format that is not null is still treated as a format.
QString cSheetID::ToString(const QString& format, bool force) const
{
  const bool inModule = !module.isEmpty();
  if (format.isNull())
    return module + (inModule ? QLatin1String(".m") : QLatin1String(".s")) + QString::number(number);
  if (!force && !inModule)
    return QString::number(number);
  using SheetDetail::FillLowestMarker;
  // The number fills the lowest marker and the module the next one left, whatever their order in
  // the text: "%2, sheet %1" with number 3 and module AMP becomes "AMP, sheet 3". The number goes
  // in first because it is digits alone and can't bring in a marker of its own, as a module name
  // could.
  return FillLowestMarker(FillLowestMarker(format, QString::number(number)), module);
}

// Reads back the short form ToString makes for a null format. The text is put in upper case first,
// so "amp.m3" gives module "AMP" and number 3.
bool cSheetID::FromString(const QString& text)
{
  static const QRegularExpression form(QStringLiteral("^(.*)\\.([MS])(\\d+)$"));
  const QRegularExpressionMatch match = form.match(text.toUpper());
  // Both fields are reset before the form is checked, so after a failure the ID holds number 0 and
  // a null module instead of its former value.
  number = 0;
  module = QString();
  if (!match.hasMatch())
    return false;
  // The first group is greedy, so a module name may itself contain dots; the last ".M" or ".S"
  // followed by digits up to the end is the one that counts.
  const QString prefix = match.captured(1);
  // Too many digits for an int read as 0.
  const int parsed = match.captured(3).toInt();
  // The letter and the prefix must agree: ".S3" and "AMP.M3" pass, while "AMP.S3" and ".M3" are
  // refused. Numbers start at 1.
  if (parsed < 1 || (match.captured(2) == QLatin1String("S")) != prefix.isEmpty())
    return false;
  number = parsed;
  module = prefix;
  return true;
}

// Takes an extension such as ".s12" or ".M3" in either case. Both output pointers may be null, and
// neither target is written unless the whole extension is accepted.
bool ParseSheetExtension(const QString& extension, bool* module, int* number)
{
  static const QRegularExpression form(QStringLiteral("^\\.([sSmM])(\\d+)$"));
  const QRegularExpressionMatch match = form.match(extension);
  if (!match.hasMatch())
    return false;
  // Digits beyond what a number holds are beyond 1000 too.
  bool ok = false;
  // A failed conversion here can only mean too many digits, since the expression has already let
  // nothing but digits through. Such a number is accepted and capped: ".s5000" and a thirty-digit
  // number both give 1000, while ".s0" is refused.
  const qlonglong value = match.captured(2).toLongLong(&ok);
  if (ok && value < 1)
    return false;
  if (module)
    *module = match.captured(1).compare(QLatin1String("m"), Qt::CaseInsensitive) == 0;
  if (number)
    *number = ok ? int(std::min<qlonglong>(value, 1000)) : 1000;
  return true;
}

oSheet::~oSheet()
{
  // NotifyChanged hands this sheet to cThumbnails by pointer, so the pointer has to be withdrawn
  // before the object is gone.
  cThumbnails::ForgetSheet(this);
}

// The number is asked of the owner at each call and not stored here, so it follows when sheets are
// added or moved. 0 means that there is no owner to count in.
int oSheet::GetNumber() const
{
  const oSchematicBase* owner = SheetDetail::OwnerBase(this);
  return owner ? owner->GetSheetNumber(this) : 0;
}

cSheetID oSheet::GetSheetID() const
{
  const oAny* owner = Parent();
  // The module name is taken from the direct parent alone; for a sheet of a schematic it stays a
  // null string, which GetTextVariable relies on for MODULE.
  return cSheetID(GetNumber(), owner && owner->ToModule() ? owner->GetName() : QString());
}

// The comparison is exact, including case, and the first net in list order wins. CopyContentFrom
// uses this to decide whether a copied net can join one that is already here.
oNet* oSheet::FindNet(const QString& name) const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(m_nets)); oAny* object = it.Current(); it.Next())
    if (object->GetName() == name)
      return object->ToNet();
  return nullptr;
}

// Looks the pair up in a hash index that is rebuilt when m_instancesChanged has moved on, and
// falls back to a walk when the index has no usable entry. Changes to m_instances must therefore
// raise that counter, while renaming a part or gate need not.
oInstance* oSheet::FindInstanceByName(const QString& partName, const QString& gateName) const
{
  const auto named = [&](const oInstance* instance) {
    return instance->GetPart() && instance->GetGate() && instance->GetPart()->GetName() == partName &&
           instance->GetGate()->GetName() == gateName;
  };
  // The separator keeps pairs apart that would read the same when joined: part "IC1" with gate "2"
  // and part "IC" with gate "12" would both give "IC12".
  const auto keyOf = [](const QString& part, const QString& gate) { return part + QChar(0x1F) + gate; };
  if (m_instanceIndexOf != m_instancesChanged) {
    m_instanceIndex.clear();
    for (cObjectListIterator it(const_cast<cObjectList&>(m_instances)); oAny* object = it.Current(); it.Next()) {
      const oInstance* instance = object->ToInstance();
      // Emplace leaves an existing entry alone, so for duplicate names the first instance in the
      // list is indexed, the same one a walk would meet first.
      if (instance->GetPart() && instance->GetGate())
        m_instanceIndex.emplace(keyOf(instance->GetPart()->GetName(), instance->GetGate()->GetName()), object);
    }
    m_instanceIndexOf = m_instancesChanged;
  }
  // Contains comes before anything is read through the stored pointer, and the names are compared
  // again afterwards because they may have changed since the index was made.
  if (const auto found = m_instanceIndex.find(keyOf(partName, gateName)); found != m_instanceIndex.end())
    if (m_instances.Contains(found->second) && named(found->second->ToInstance()))
      return found->second->ToInstance();
  // A part or gate renamed since the index was made.
  for (cObjectListIterator it(const_cast<cObjectList&>(m_instances)); oAny* object = it.Current(); it.Next())
    if (named(object->ToInstance()))
      return object->ToInstance();
  return nullptr;
}

namespace SheetDetail {

// Returns the first entry the test accepts, or null. The const_cast is there because the iterator
// takes a non-const list; the walk itself changes nothing.
template <class Test>
oAny* FindInList(const cObjectList& list, Test test)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
    if (test(object))
      return object;
  return nullptr;
}

// The bus name composed again from its members; empty when the text does not parse.
QString CanonicalBusName(const QString& text)
{
  cBusName name(text);
  // Two spellings of a bus name can be compared through this form. Callers must treat the empty
  // result as "no match", or else any two names that don't parse would count as equal.
  return name.Parse() ? name.ComposeText(QString(), QString(), QString()) : QString();
}

// Whether a wire of a segment of the net or bus passes through the point.
bool HasWireThrough(const oAny* owner, int32_t x, int32_t y)
{
  return FindInList(owner->ToBounded()->GetChildren(), [&](oAny* segment) {
           return FindInList(segment->ToSegment()->GetChildren(), [&](oAny* child) {
                    const oWire* wire = child->ToWire();
                    // The whole length of the wire counts, not just its ends.
                    return wire && IsPointOnSegment(x, y, wire->x1, wire->y1, wire->x2, wire->y2);
                  }) != nullptr;
         }) != nullptr;
}

} // namespace SheetDetail

// A part may have several instances on the sheet, one for each placed gate, and this gives the
// first in list order. A null part finds the first instance that has no part.
oInstance* oSheet::FindInstance(const oPart* part) const
{
  oAny* found = SheetDetail::FindInList(m_instances, [&](oAny* object) { return object->ToInstance()->GetPart() == part; });
  return found ? found->ToInstance() : nullptr;
}

oInstance* oSheet::FindInstanceOfGate(const oPart* part, const oGate* gate) const
{
  oAny* found = SheetDetail::FindInList(m_instances, [&](oAny* object) {
    return object->ToInstance()->GetPart() == part && object->ToInstance()->GetGate() == gate;
  });
  return found ? found->ToInstance() : nullptr;
}

oInstance* oSheet::FindInstanceByPartName(const QString& partName) const
{
  oAny* found = SheetDetail::FindInList(m_instances, [&](oAny* object) {
    const oPart* part = object->ToInstance()->GetPart();
    return part && part->GetName() == partName;
  });
  return found ? found->ToInstance() : nullptr;
}

// Matches a part name followed directly by its gate name, as in "IC1A" for part "IC1" and gate
// "A". Since there is no separator, "IC11A" fits both part "IC1" with gate "1A" and part "IC11"
// with gate "A"; the first such instance in the list is returned.
oInstance* oSheet::FindInstanceByFullName(const QString& fullName) const
{
  oAny* found = SheetDetail::FindInList(m_instances, [&](oAny* object) {
    const oInstance* instance = object->ToInstance();
    const oPart* part = instance->GetPart();
    const oGate* gate = instance->GetGate();
    if (!part || !gate || !fullName.startsWith(part->GetName()))
      return false;
    const QString rest = fullName.mid(part->GetName().size());
    if (!rest.isEmpty())
      return rest == gate->GetName();
    // A bare part name must point to one gate without doubt. Gates that are added on request don't
    // count: with A and a request gate P, "IC1" finds A, but with A, B and P the count is 2 and
    // the bare name finds nothing.
    if (gate->GetAddLevel() == addRequest)
      return false;
    int gates = 0;
    // A gate outside a device set leaves the count at 0, so its bare part name is accepted.
    if (const oDeviceSet* set = gate->Parent() ? gate->Parent()->ToDeviceSet() : nullptr)
      for (cObjectListIterator it(const_cast<cObjectList&>(set->GetGates())); oAny* other = it.Current(); it.Next())
        gates += other->ToGate()->GetAddLevel() != addRequest;
    return gates <= 1;
  });
  return found ? found->ToInstance() : nullptr;
}

// Compares composed names and not the texts, so a bus is found although its members are written
// differently. The excluded bus lets a bus search for a twin without meeting itself.
oBus* oSheet::FindBusByName(const QString& name, const oBus* excluded) const
{
  const QString wanted = SheetDetail::CanonicalBusName(name);
  // Without this return an unreadable name would match the first bus whose own name does not
  // parse, since both give an empty text.
  if (wanted.isEmpty())
    return nullptr;
  oAny* found = SheetDetail::FindInList(m_busses, [&](oAny* object) {
    return object != excluded && SheetDetail::CanonicalBusName(object->GetName()) == wanted;
  });
  return found ? found->ToBus() : nullptr;
}

oBus* oSheet::FindBusBySynonym(const QString& name, const oBus* excluded) const
{
  cBusName busName(name);
  if (!busName.Parse() || busName.GetSynonym().isEmpty())
    return nullptr;
  // The colon belongs to the comparison: synonym "ADDR" must find "ADDR:A[0..7]" but not
  // "ADDR2:A[0..7]".
  const QString prefix = busName.GetSynonym() + QLatin1Char(':');
  oAny* found = SheetDetail::FindInList(m_busses, [&](oAny* object) {
    return object != excluded && object->GetName().startsWith(prefix, Qt::CaseInsensitive);
  });
  return found ? found->ToBus() : nullptr;
}

// Asks for wires alone, so a label or another object of a bus segment at the point does not count;
// FindNetAt accepts whatever object the segment finds there.
oBus* oSheet::FindBusAt(int32_t x, int32_t y) const
{
  oAny* found = SheetDetail::FindInList(m_busses, [&](oAny* bus) { return SheetDetail::HasWireThrough(bus, x, y); });
  return found ? found->ToBus() : nullptr;
}

oNet* oSheet::FindNetAt(int32_t x, int32_t y) const
{
  oAny* found = SheetDetail::FindInList(m_nets, [&](oAny* net) {
    return SheetDetail::FindInList(net->ToNet()->GetChildren(), [&](oAny* segment) {
             return segment->ToSegment()->FindObjectAt(x, y) != nullptr;
           }) != nullptr;
  });
  return found ? found->ToNet() : nullptr;
}

// The point must equal the junction's position exactly, and just the nets are searched.
oJunction* oSheet::FindJunctionAt(int32_t x, int32_t y) const
{
  for (cObjectListIterator nets(const_cast<cObjectList&>(m_nets)); oAny* net = nets.Current(); nets.Next())
    for (cObjectListIterator segments(const_cast<cObjectList&>(net->ToNet()->GetChildren()));
         oAny* segment = segments.Current(); segments.Next())
      if (oAny* junction = SheetDetail::FindInList(segment->ToSegment()->GetChildren(), [&](oAny* child) {
            const oJunction* dot = child->ToJunction();
            return dot && dot->x == x && dot->y == y;
          }))
        return junction->ToJunction();
  return nullptr;
}

// Returns the first bus for which another bus with the same composed name exists, or null. Each
// bus is compared with the others, and busses whose names don't parse have no twin.
oBus* oSheet::FindBusWithTwin() const
{
  oAny* found =
    SheetDetail::FindInList(m_busses, [&](oAny* bus) { return FindBusByName(bus->GetName(), bus->ToBus()) != nullptr; });
  return found ? found->ToBus() : nullptr;
}

bool oSheet::IsNameInBus(const QString& netName) const
{
  return SheetDetail::FindInList(m_busses, [&](oAny* bus) { return cBusName::ContainsNet(netName, bus->GetName()); }) !=
         nullptr;
}

// Unlike GetNumber, which counts within the owner, this counts over the top schematic and its
// modules. 0 means there is no schematic above or the sheet has no place in it.
int oSheet::GetGlobalSheetNumber() const
{
  const oSchematic* schematic = SheetDetail::TopSchematic(this);
  if (!schematic)
    return 0;
  if (const int number = schematic->GetGlobalSheetNumber(this))
    return number;
  // A sheet the schematic does not number by pointer is sought by its ID, that is by number and
  // module name, and takes the global number of the sheet found there.
  const oSheet* same = schematic->GetSheetByID(GetSheetID());
  return same ? schematic->GetGlobalSheetNumber(same) : 0;
}

// Tries three ways in turn: the pin index, the list of references standing on the instance, and
// for a null instance a plain walk. The index is made once and not renewed when references move,
// so a hit is checked and a miss is not final.
oSegment* oSheet::FindSegmentOfPinRef(const oInstance* instance, const oAny* pin) const
{
  const auto walk = [&](oAny*& owner) -> oSegment* {
    for (cObjectListIterator nets(const_cast<cObjectList&>(m_nets)); oAny* net = nets.Current(); nets.Next())
      if (oAny* segment = SheetDetail::FindInList(net->ToNet()->GetChildren(), [&](oAny* object) {
            return object->ToSegment()->FindPinRef(instance, pin) != nullptr;
          })) {
        owner = net;
        return segment->ToSegment();
      }
    return nullptr;
  };
  if (!m_pinRefIndexMade) {
    // The index is filled in walk order and emplace keeps the first entry, so a pin referenced
    // twice leads to the same segment a walk would return.
    m_pinRefIndexMade = true;
    m_pinRefIndex.clear();
    for (cObjectListIterator nets(const_cast<cObjectList&>(m_nets)); oAny* net = nets.Current(); nets.Next())
      for (cObjectListIterator segments(const_cast<cObjectList&>(net->ToNet()->GetChildren()));
           oAny* segment = segments.Current(); segments.Next())
        for (cObjectListIterator children(const_cast<cObjectList&>(segment->ToSegment()->GetChildren()));
             oAny* child = children.Current(); children.Next())
          if (const oPinRef* reference = child->ToPinRef())
            m_pinRefIndex.emplace(tPinKey(reference->GetInstance(), reference->GetPin()), tPinPlace(net, segment));
  }
  // The net is looked for in the list before anything is read of it: the entry may name
  // objects deleted since.
  const tPinKey key(instance, pin);
  // The checks go from the outside in: the net must be in the sheet, then the segment in the net,
  // and only then is the segment asked for the reference. In another order a deleted object could
  // be read.
  if (const auto found = m_pinRefIndex.find(key); found != m_pinRefIndex.end()) {
    const auto [net, segment] = found->second;
    if (m_nets.Contains(net) && net->ToNet()->GetChildren().Contains(segment) &&
        segment->ToSegment()->FindPinRef(instance, pin))
      return segment->ToSegment();
  }
  // StandingPinRefs leaves out references that have no instance, so these can be found by walking
  // alone.
  if (!instance) {
    oAny* net = nullptr;
    return walk(net);
  }
  // The first standing reference in the order of the walk is the one the walk finds.
  for (const tPinRefPlace& place : StandingPinRefs(instance))
    if (place.reference->ToPinRef()->GetPin() == pin) {
      // Overwrites the outdated entry or adds the missing one, so the next call for the same pin
      // is answered from the index.
      m_pinRefIndex[key] = tPinPlace(place.net, place.segment);
      return place.segment->ToSegment();
    }
  return nullptr;
}

// Gives the references of one instance that are in the sheet now, in the order of nets, segments
// and children. The map for all instances is made in one walk and kept until PinRefPlacementCount
// changes, which makes repeated questions for many instances cheap.
std::vector<oSheet::tPinRefPlace> oSheet::StandingPinRefs(const oInstance* instance) const
{
  if (m_instancePinRefsOf != PinRefPlacementCount()) {
    m_instancePinRefsOf = PinRefPlacementCount();
    m_instancePinRefs.clear();
    for (cObjectListIterator nets(const_cast<cObjectList&>(m_nets)); oAny* net = nets.Current(); nets.Next())
      for (cObjectListIterator segments(const_cast<cObjectList&>(net->ToNet()->GetChildren()));
           oAny* segment = segments.Current(); segments.Next())
        for (cObjectListIterator children(const_cast<cObjectList&>(segment->ToSegment()->GetChildren()));
             oAny* child = children.Current(); children.Next())
          if (const oPinRef* reference = child->ToPinRef(); reference && reference->GetInstance())
            m_instancePinRefs[reference->GetInstance()].push_back({net, segment, child});
  }
  std::vector<tPinRefPlace> standing;
  const auto found = m_instancePinRefs.find(instance);
  // Returning empty here means the instance has no reference on the sheet; the caller takes this
  // as a final answer and does not walk again.
  if (found == m_instancePinRefs.end())
    return standing;
  // Nothing was placed since the walk, so an entry whose lists still hold it is where
  // the walk found it, and nothing stands where the walk found nothing.
  for (const tPinRefPlace& place : found->second)
    if (m_nets.Contains(place.net) && place.net->ToNet()->GetChildren().Contains(place.segment) &&
        place.segment->ToSegment()->GetChildren().Contains(place.reference) &&
        place.reference->ToPinRef()->GetInstance() == instance)
      standing.push_back(place);
  return standing;
}

// The segment is found first through the cached indexes, so just that one segment has to be
// searched for the reference itself.
oPinRef* oSheet::FindPinRef(const oInstance* instance, const oAny* pin) const
{
  const oSegment* segment = FindSegmentOfPinRef(instance, pin);
  return segment ? segment->FindPinRef(instance, pin) : nullptr;
}

oSegment* oSheet::FindSegmentOfPortRef(const oModInst* modInst, const oPort* port) const
{
  // Ports can be joined to busses as well as nets. Nets are searched first, so a port referenced
  // in both gives the net's segment.
  for (const cObjectList* owners : {&m_nets, &m_busses})
    for (cObjectListIterator it(const_cast<cObjectList&>(*owners)); oAny* owner = it.Current(); it.Next())
      if (oAny* segment = SheetDetail::FindInList(owner->ToBounded()->GetChildren(), [&](oAny* object) {
            return object->ToSegment()->FindPortRef(modInst, port) != nullptr;
          }))
        return segment->ToSegment();
  return nullptr;
}

// Searches nets alone, so a reference held by a bus segment gives null here although
// FindSegmentOfPortRef finds its segment.
oPortRef* oSheet::FindPortRef(const oModInst* modInst, const oPort* port) const
{
  for (cObjectListIterator nets(const_cast<cObjectList&>(m_nets)); oAny* net = nets.Current(); nets.Next())
    for (cObjectListIterator it(const_cast<cObjectList&>(net->ToNet()->GetChildren())); oAny* segment = it.Current();
         it.Next())
      if (oPortRef* reference = segment->ToSegment()->FindPortRef(modInst, port))
        return reference;
  return nullptr;
}

// Layer 91 admits the nets to the search and layer 92 the busses. Nets come first, so where both
// lie at the point the net segment is returned.
oSegment* oSheet::FindSegmentObjectAt(int32_t x, int32_t y, const cLayerSet& layers) const
{
  const auto search = [&](const cObjectList& owners, bool junctions) -> oSegment* {
    for (cObjectListIterator it(const_cast<cObjectList&>(owners)); oAny* owner = it.Current(); it.Next())
      for (cObjectListIterator segments(const_cast<cObjectList&>(owner->ToBounded()->GetChildren()));
           oAny* object = segments.Current(); segments.Next()) {
        oSegment* segment = object->ToSegment();
        // A flagged segment is passed over and the search goes on, so an object beneath it can
        // still be hit.
        if (segment->HasFlags(ofNoHitTest))
          continue;
        oAny* hit = segment->FindObjectAt(x, y);
        // For a bus just a wire counts as a hit; for a net junctions, labels or whatever else the
        // segment finds will do.
        if (hit && (junctions || hit->ToWire()))
          return segment;
      }
    return nullptr;
  };
  if (layers.Contains(91))
    if (oSegment* segment = search(m_nets, true))
      return segment;
  return layers.Contains(92) ? search(m_busses, false) : nullptr;
}

// Gives the pin's point and rotation on the sheet: its centre in the symbol goes through the
// instance's transformation, and its rotation is joined with the instance's.
void oSheet::GetPinPlacement(const oAny* pin, const oInstance* instance, int32_t& x, int32_t& y, cRotation& rotation)
{
  pin->GetCenter(x, y);
  cTransformation placement;
  instance->GetTransformation(placement);
  placement.TransformPoint(x, y);
  rotation = pin->GetRotation();
  rotation.Concatenate(instance->GetRotation());
  // The mask keeps the low eleven bits of the rotation word, so the extra 2048 is joined for a
  // mirrored instance when these are zero. Words 0 and 2048 both pass the test, 1024 does not.
  if (instance->GetRotation().IsMirrored() && (rotation.word & 0x7FF) == 0)
    rotation.Concatenate(cRotation(2048));
}

// Collects the nets that end on the bus without being named in it, the cases MakeBusViolationText
// describes. The vector is emptied first, each net appears once however often it touches, and the
// count is returned.
int oSheet::CollectNetsTouchingBus(const oBus* bus, std::vector<oNet*>& nets) const
{
  nets.clear();
  for (cObjectListIterator it(const_cast<cObjectList&>(m_nets)); oAny* object = it.Current(); it.Next()) {
    oNet* net = object->ToNet();
    if (cBusName::ContainsNet(net->GetName(), bus->GetName()))
      continue;
    const bool touches = SheetDetail::FindInList(net->GetChildren(), [&](oAny* segment) {
      return SheetDetail::FindInList(segment->ToSegment()->GetChildren(), [&](oAny* child) {
        const oWire* wire = child->ToWire();
        if (!wire)
          return false;
        // Just the two ends of a net wire are tested. A wire that crosses the bus in its middle,
        // with no end on it, does not touch it in this sense.
        for (const tPoint end : {tPoint(wire->x1, wire->y1), tPoint(wire->x2, wire->y2)})
          if (SheetDetail::FindInList(bus->GetChildren(), [&](oAny* busSegment) {
                return busSegment->ToSegment()->FindObjectAt(end.x, end.y) != nullptr;
              }))
            return true;
        return false;
      }) != nullptr;
    }) != nullptr;
    if (touches)
      nets.push_back(net);
  }
  return int(nets.size());
}

bool oSheet::HasDigitalSpiceParts() const
{
  const oSchematicBase* owner = SheetDetail::OwnerBase(this);
  // The parts belong to the schematic or module, so the answer covers the parts of the whole owner
  // and not just those with an instance on this sheet.
  return owner && SheetDetail::FindInList(owner->GetParts(), [](oAny* part) { return part->ToPart()->IsDigitalModel(); });
}

// Tries the meanings of a name in a fixed order: part with gate, sheet group, module instance, and
// last "object>attribute". The first that fits wins. The message is written when null is returned
// and left as it was on success.
oAny* oSheet::FindObjectByName(const QString& name, QString& message)
{
  if (oInstance* instance = FindInstanceByFullName(name))
    return instance;
  if (oSheetGroup* group = FindSheetGroup(name))
    return group;
  const oSchematicBase* owner = SheetDetail::OwnerBase(this);
  // The owner knows the group but this sheet has no sheet group for it, so there is nothing here
  // to select. Testing this after FindSheetGroup keeps the message for that case.
  if (owner && owner->FindGroup(name)) {
    message = TR("Non-selectable group: %1").arg(name);
    return nullptr;
  }
  if (oModInst* modInst = FindModInst(name))
    return modInst;
  const int separator = name.indexOf(QLatin1Char('>'));
  // The separator must have something before it: "IC1>VALUE" is split, while ">VALUE" goes
  // straight to the unknown part message.
  if (separator > 0) {
    const QString objectName = name.left(separator);
    const QString attributeName = name.mid(separator + 1);
    // Once a part fits the object name the search ends here, with the attribute or a message about
    // it; module instances are asked just when no part fits.
    if (oInstance* instance = FindInstanceByFullName(objectName)) {
      oAny* attribute = instance->FindAttribute(attributeName, true);
      if (!attribute) {
        message = TR("Part '%1' has no attribute or accessible placeholder '%2'").arg(objectName, attributeName);
        return nullptr;
      }
      // An attribute that exists but has display 0 is refused with its own message, because there
      // is nothing visible to pick.
      if (attribute->ToAttribute()->GetDisplay() == 0) {
        message = TR("Attribute '%1' of part '%2' is not visible").arg(attributeName, objectName);
        return nullptr;
      }
      return attribute;
    }
    if (oModInst* modInst = FindModInst(objectName)) {
      oAttribute* attribute = modInst->FindAttribute(attributeName, true);
      if (!attribute) {
        message = TR("Module instance '%1' has no attribute or accessible placeholder '%2'").arg(objectName, attributeName);
        return nullptr;
      }
      if (attribute->GetDisplay() == 0) {
        message = TR("Attribute '%1' of module instance '%2' is not visible").arg(attributeName, objectName);
        return nullptr;
      }
      return attribute;
    }
  }
  message = TR("Unknown part: %1").arg(name);
  return nullptr;
}

namespace SheetDetail {

// A bus range in a pattern (D[0..7]) is meant literally, not as a character set.
QString EscapeBusRanges(const QString& pattern)
{
  static const QRegularExpression range(QStringLiteral("\\[[^[\\].]+\\.\\.[^[\\].]+\\]"));
  QString escaped = pattern;
  int from = 0;
  for (QRegularExpressionMatch match = range.match(escaped, from); match.hasMatch(); match = range.match(escaped, from)) {
    const int start = match.capturedStart();
    const int end = match.capturedEnd() - 1;
    // The closing bracket is replaced first, so that the start position, which lies before it, is
    // still right for the second replacement.
    escaped.replace(end, 1, QStringLiteral("[]]"));
    escaped.replace(start, 1, QStringLiteral("[[]"));
    // Each replacement makes one character into three, which adds four in total. "D[0..7]" starts
    // its range at 1 with length 6, becomes "D[[]0..7[]]", and the search goes on at 1 + 6 + 4 =
    // 11, just after the range.
    from = start + match.capturedLength() + 4;
  }
  return escaped;
}

// Shell wildcards over a whole name, ignoring case; '*' and '?' match any character.
QRegularExpression NameWildcard(const QString& pattern)
{
  QString expression;
  for (int i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    if (c == QLatin1Char('*')) {
      expression += QLatin1String(".*");
    } else if (c == QLatin1Char('?')) {
      // A closing bracket can end a set from the second place after the opening one on, since one
      // directly after it is a member. Without such a bracket the opening one is taken literally.
      expression += QLatin1Char('.');
    } else if (c == QLatin1Char('[') && pattern.indexOf(QLatin1Char(']'), i + 2) > i) {
      int j = i + 1;
      QString set = QStringLiteral("[");
      if (pattern[j] == QLatin1Char('!'))
        set += QLatin1Char('^'), ++j;
      // A ']' right after the opening bracket belongs to the set.
      for (bool first = true; j < pattern.size() && (first || pattern[j] != QLatin1Char(']')); ++j, first = false)
        set += pattern[j] == QLatin1Char('\\') || pattern[j] == QLatin1Char('[') || pattern[j] == QLatin1Char(']') ||
                   pattern[j] == QLatin1Char('^')
                 ? QStringLiteral("\\") + pattern[j]
                 : QString(pattern[j]);
      // Reached when the one closing bracket was itself taken as a member, as in "[!]". The
      // opening bracket is then literal, and since i has not moved the characters after it are
      // read again one by one.
      if (j >= pattern.size()) {
        expression += QRegularExpression::escape(QString(c));
        continue;
      }
      expression += set + QLatin1Char(']');
      // Leaves i on the closing bracket, which the loop's own step then passes.
      i = j;
    } else {
      expression += QRegularExpression::escape(QString(c));
    }
  }
  return QRegularExpression(QStringLiteral("\\A(?:%1)\\z").arg(expression), QRegularExpression::CaseInsensitiveOption);
}

// What one kind of object contributed: the first one's information text and the names.
struct tShownCategory {
  QString piece;
  QStringList names;

  void Take(oAny* object, const QString& name)
  {
    // The information text is asked for once, for the first object; it is shown if no second name
    // arrives to turn it into a count.
    if (names.isEmpty())
      piece = object->GetInfoText();
    names << name;
  }
  // Several names make a count line of at most five of them.
  bool Summarize(const QString& format)
  {
    // With one name the piece stays the object's own information text, and with none it stays as
    // it was, which is how the text set for a full part name survives.
    if (names.size() < 2)
      return false;
    names.sort(Qt::CaseSensitive);
    piece = format.arg(names.size()).arg(FormatStringListShort(names, 5));
    return true;
  }
};

} // namespace SheetDetail

// Shows every match in the container, if there is one, and returns a line for the user:
// information text for single finds and counts for several, joined by " / ".
QString oSheet::FindObjectsByPattern(const QString& pattern, oContainer* container)
{
  using SheetDetail::tShownCategory;
  const QRegularExpression expression = SheetDetail::NameWildcard(SheetDetail::EscapeBusRanges(pattern));
  const auto matches = [&](const QString& name) { return expression.match(name).hasMatch(); };
  const auto show = [container](oAny* object) {
    if (container)
      container->Add(object);
  };
  const auto byName = [&](const cObjectList& list, tShownCategory& category) {
    for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
      if (matches(object->GetName())) {
        show(object);
        category.Take(object, object->GetName());
      }
  };

  tShownCategory busses, nets, parts, modInsts, groups;
  byName(m_busses, busses);
  // Showing a bus shows its nets too.
  std::unique_ptr<cBusName> shownBusses;
  // Busses have to be matched before the nets, because the nets belonging to them are decided from
  // the names found here. The names are joined by commas and parsed as one bus name listing them
  // all.
  if (!busses.names.isEmpty()) {
    shownBusses = std::make_unique<cBusName>(busses.names.join(QLatin1Char(',')));
    shownBusses->Parse();
  }
  for (cObjectListIterator it(m_nets); oAny* net = it.Current(); it.Next()) {
    if (matches(net->GetName())) {
      show(net);
      nets.Take(net, net->GetName());
    } else if (shownBusses && shownBusses->HasNet(net->GetName())) {
      show(net);
    }
  }
  QSet<const oPart*> seen;
  for (cObjectListIterator it(m_instances); oAny* object = it.Current(); it.Next()) {
    const oPart* part = object->ToInstance()->GetPart();
    if (!part || !matches(part->GetName()))
      continue;
    show(object);
    // Every instance of a matching part is shown, but the part is counted once: a part with four
    // gates placed adds four objects and one name.
    if (!seen.contains(part)) {
      seen.insert(part);
      parts.Take(const_cast<oPart*>(part), part->GetName());
    }
  }
  // When no part name matched, the pattern may be a full name with a gate, such as "IC1A". The
  // information text is set without a name, so the summary below leaves it alone.
  if (seen.isEmpty())
    if (oInstance* instance = FindInstanceByFullName(pattern)) {
      show(instance);
      parts.piece = instance->GetInfoText();
    }
  byName(m_modInsts, modInsts);
  byName(m_sheetGroups, groups);

  // The compound assignment calls Summarize for each kind in any case. A short-circuiting "or"
  // would stop after the first count and leave the later kinds without theirs.
  bool counted = false;
  counted |= busses.Summarize(TR("Busses: %1 (%2)"));
  counted |= nets.Summarize(TR("Nets: %1 (%2)"));
  counted |= parts.Summarize(TR("Parts: %1 (%2)"));
  counted |= modInsts.Summarize(TR("Module instances: %1 (%2)"));
  counted |= groups.Summarize(TR("Persistent groups: %1 (%2)"));
  QStringList pieces;
  for (const tShownCategory* category : {&busses, &nets, &parts, &modInsts, &groups})
    if (!category->piece.isEmpty())
      pieces << category->piece;
  const QString summary = pieces.join(QLatin1String(" / "));
  // The pattern is put in front when at least one kind was counted: "N*" with two nets gives "N*:
  // Nets: 2 (...)", while a single find gives its information text alone.
  return counted ? QStringLiteral("%1: ").arg(pattern) + summary : summary;
}

// Either pointer may be null; the general sentence is used then. Both names go in through one arg
// call, so a percent sign in a net name is not taken for the second marker.
QString oSheet::MakeBusViolationText(const oNet* net, const oBus* bus)
{
  if (net && bus)
    return TR("Error: Net %1 is connected physically to Bus %2, but is not in the bus specification")
      .arg(net->GetName(), bus->GetName());
  return TR("Error: Net is connected physically to Bus, but is not in the bus specification");
}

oModInst* oSheet::FindModInst(const QString& name) const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(m_modInsts)); oAny* object = it.Current(); it.Next())
    if (object->GetName() == name)
      return object->ToModInst();
  return nullptr;
}

// Gives the place within the owner, such as "2/5" for the second of five sheets. Without an owner
// the text is empty but not null.
QString oSheet::GetName() const
{
  const oSchematicBase* owner = SheetDetail::OwnerBase(this);
  if (!owner)
    return QString("");
  return QStringLiteral("%1/%2").arg(GetNumber()).arg(owner->GetSheetCount());
}

void oSheet::ChangeDescription(const QString& text)
{
  // An unchanged text leaves before anything is written to the undo record, so it makes no step to
  // undo.
  if (text == m_description)
    return;
  cUndoHandler* undo = GetUndoHandler();
  // The sheet change event is recorded on both sides of the edit, so that one follows the change
  // whichever way the steps are run through.
  undo->AddSheetChangeEvent(this, this);
  ModifyObjectUndoable(this, [this, text] { m_description = text; });
  undo->AddSheetChangeEvent(this, this);
  NotifyChanged(nullptr);
}

bool oSheet::AcceptsChild(const oAny* object, const QString& name) const
{
  // The parent decides; a sheet that stands alone has no one to ask and accepts everything.
  return Parent() ? Parent()->AcceptsChild(object, name) : true;
}

void oSheet::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation)
{
  if (!settings) {
    oMultiple::Draw(device, settings, transformation);
    return;
  }
  // Puts the former sheet back when the scope is left by whatever way. The former value is read
  // before the next line sets the new one, so a sheet drawn during another's drawing gives way to
  // the outer one again.
  struct tRestore {
    const cDrawingSettings* settings;
    const oSheet* previous;
    ~tRestore() { settings->drawnSheet = previous; }
  } restore{settings, settings->drawnSheet};
  settings->drawnSheet = this;
  oMultiple::Draw(device, settings, transformation);
}

void oSheet::SetConnectionMark(oAny* object, bool on)
{
  // The mark goes on the object of this sheet that the asking object belongs to.
  while (object && object->Parent() && object->Parent() != this)
    object = object->Parent();
  // The climb ended at an object of some other sheet, at the top of the tree or at null, so there
  // is nothing on this sheet to mark.
  if (!object || object->Parent() != this)
    return;
  if (on)
    object->SetFlags(ofConnectionMark);
  else
    object->ClearFlags(ofConnectionMark);
}

namespace SheetCopy {

// The copies each persistent group of the source gets, in copying order, the groups in
// the order they were met.
class cMemberships
{
public:
  void Add(const oAny* source, oAny* copy)
  {
    if (!source->IsGroupableType())
      return;
    for (oAny* group : source->GetGroupRefs())
      ListOf(group).push_back(copy);
  }
  // The children of a copied structured object join the groups of their originals.
  void AddChildren(const oAny* source)
  {
    const oStructured* structured = source->ToStructured();
    if (!structured)
      return;
    // The map from original to copied children is read from the original, so this has to be called
    // after CopyTo. A child that has no copy in the map joins nothing.
    const oStructured::CopyMap& copies = structured->GetCopyMap();
    for (cObjectListIterator it(const_cast<cObjectList&>(structured->GetChildren())); oAny* child = it.Current();
         it.Next()) {
      const auto copy = copies.constFind(child);
      if (copy != copies.constEnd() && *copy && child->IsGroupableType())
        for (oAny* group : child->GetGroupRefs())
          ListOf(group).push_back(*copy);
    }
  }
  void JoinTargetGroups(const cGroupBuffer& buffer) const
  {
    for (const auto& entry : m_entries) {
      oBaseGroup* source = entry.first->ToBaseGroup();
      // Sheet groups and other kinds of group are passed over, as are groups for which the buffer
      // names no target. Each target gets its copies in one call, in copying order.
      oBaseGroup* target = source && source->ToSchematicGroup() ? cGroupBuffer::Lookup(buffer.groupMap, source) : nullptr;
      if (target)
        target->AddObjects(entry.second);
    }
  }

private:
  // Searches in sequence and appends, which keeps the groups in the order they were met. The
  // returned reference holds until the next call, since appending may move the entries; callers
  // use it at once.
  std::vector<oAny*>& ListOf(oAny* group)
  {
    for (auto& entry : m_entries)
      if (entry.first == group)
        return entry.second;
    m_entries.emplace_back(group, std::vector<oAny*>());
    return m_entries.back().second;
  }
  std::vector<std::pair<oAny*, std::vector<oAny*>>> m_entries;
};

// Makes a separate list of the pointers, so that a loop over it is not disturbed when entries are
// taken out of the source list or others are added meanwhile.
std::vector<oAny*> ListEntries(const cObjectList& list)
{
  std::vector<oAny*> entries;
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
    entries.push_back(object);
  return entries;
}

// Binds the references of a copied segment, before it joins the target, to the copied
// instances and module instances; a reference whose pin or port the new symbol or
// module lacks is dropped, since a reference without one can be neither drawn, written
// nor read back. Answers the references that stay.
std::vector<oAny*> RebindReferences(oSegment* segment, const QHash<const oAny*, oAny*>& instances,
                                    const QHash<const oAny*, oAny*>& modInsts)
{
  std::vector<oAny*> kept;
  for (oAny* child : ListEntries(segment->GetChildren())) {
    if (oPinRef* reference = child->ToPinRef()) {
      // The copied reference still names the instance of the source, which is therefore the key
      // under which the copy is found.
      oAny* image = instances.value(reference->GetInstance(), nullptr);
      oInstance* instance = image ? image->ToInstance() : nullptr;
      const oSymbol* symbol = instance && instance->GetGate() ? instance->GetGate()->GetSymbol() : nullptr;
      // The pin is matched by name and not by pointer, because the copy's gate may bring a
      // different symbol with its own pin objects.
      oPin* pin = symbol && reference->GetPin() ? symbol->FindPin(reference->GetPin()->GetName()) : nullptr;
      if (!pin) {
        // The reference leaves the segment's list before it is deleted, so the list does not keep
        // a pointer to it.
        segment->Take(reference);
        delete reference;
        continue;
      }
      reference->Set(instance, pin);
      kept.push_back(reference);
    } else if (oPortRef* reference = child->ToPortRef()) {
      oAny* image = modInsts.value(reference->GetModInst(), nullptr);
      oModInst* modInst = image ? image->ToModInst() : nullptr;
      oPort* port = modInst && modInst->GetModule() && reference->GetPort()
                      ? modInst->GetModule()->FindPort(reference->GetPort()->GetName())
                      : nullptr;
      if (!port) {
        segment->Take(reference);
        delete reference;
        continue;
      }
      reference->Set(modInst, port);
      kept.push_back(reference);
    }
  }
  return kept;
}

// Whether the net's name must stay: it is shown by a label, a pin carries it or a bus
// of the source sheet names it.
bool KeepsName(const oNet* net, const oSheet* sourceSheet)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(net->GetChildren())); oAny* object = it.Current(); it.Next()) {
    const oSegment* segment = object->ToSegment();
    if (!segment)
      continue;
    if (segment->HasLabel())
      return true;
    for (cObjectListIterator refs(const_cast<cObjectList&>(segment->GetChildren())); oAny* child = refs.Current();
         refs.Next())
      if (child->ToPinRef())
        return true;
  }
  return sourceSheet->IsNameInBus(net->GetName());
}

} // namespace SheetCopy

// Copies the content of a sheet, or of another structured object, into this sheet. Containers that
// are not themselves copied are searched for content further down by calling this again, each call
// handling the group memberships of what it places.
void oSheet::CopyContentFrom(cGroupBuffer& buffer, oAny* source, const cTransformation& transformation)
{
  if (!source)
    return;
  SheetCopy::cMemberships memberships;
  const auto place = [&](oAny* owner, const oAny* original, oAny* copy) {
    owner->Add(copy);
    memberships.Add(original, copy);
    memberships.AddChildren(original);
    copy->Redraw(IdentityTransformation, nullptr);
  };

  if (const oStructured* structured = source->ToStructured()) {
    for (oAny* child : SheetCopy::ListEntries(structured->GetChildren())) {
      if (child->IsIncludedInCopy(buffer))
        place(this, child, child->CopyTo(transformation));
      else
        CopyContentFrom(buffer, child, transformation);
    }
  }

  oSheet* sheet = source->ToSheet();
  if (!sheet) {
    memberships.JoinTargetGroups(buffer);
    return;
  }
  // From original to copy. Both maps must be complete before the first segment is copied, since
  // RebindReferences drops a reference whose instance it can't find in them.
  QHash<const oAny*, oAny*> instances;
  QHash<const oAny*, oAny*> modInsts;
  oSchematicBase* owner = Parent() ? Parent()->ToSchematicBase() : nullptr;

  for (oAny* object : SheetCopy::ListEntries(sheet->GetInstances())) {
    const oInstance* original = object->ToInstance();
    oInstance* copy = original->CopyTo(transformation)->ToInstance();
    // Without a gate map the copy keeps the gate of the original. The part is looked up in any
    // case, and both are set before the copy joins the sheet.
    oGate* gate = buffer.gateMap ? cGroupBuffer::Lookup(buffer.gateMap, original->GetGate()) : original->GetGate();
    copy->SetPartAndGate(cGroupBuffer::Lookup(buffer.partMap, original->GetPart()), gate);
    place(this, original, copy);
    instances.insert(original, copy);
  }

  for (oAny* object : SheetCopy::ListEntries(sheet->GetModInsts())) {
    const oModInst* original = object->ToModInst();
    oModInst* copy = original->CopyTo(transformation)->ToModInst();
    // Unless names are kept, a module instance gets a name that is free in the owner, and its
    // offset goes back to 0.
    if (!buffer.keepNames) {
      if (owner)
        copy->SetName(owner->GetNextFreeName(copy, copy->GetName(), QString("")));
      copy->SetOffset(0);
    }
    if (buffer.moduleMap)
      copy->SetModule(cGroupBuffer::Lookup(buffer.moduleMap, original->GetModule()));
    // A variant belongs to its module, so the one carried over is replaced by the one of the same
    // name in the copy's module, or by none. This has to follow SetModule.
    if (const oVariantDef* variant = copy->GetVariantDef())
      copy->SetVariantDef(copy->GetModule() ? copy->GetModule()->FindVariantDef(variant->GetName()) : nullptr);
    place(this, original, copy);
    modInsts.insert(original, copy);
  }

  const auto copySegments = [&](const oAny* from, oAny* into) {
    for (oAny* object : SheetCopy::ListEntries(from->ToStructured()->GetChildren())) {
      oAny* copy = object->CopyTo(transformation);
      oSegment* segment = copy ? copy->ToSegment() : nullptr;
      if (!segment) {
        delete copy;
        continue;
      }
      // Rebinding happens while the segment is still outside the sheet. The insertion events are
      // sent after it has joined, and just for the references that stayed.
      const std::vector<oAny*> references = SheetCopy::RebindReferences(segment, instances, modInsts);
      into->Add(segment);
      for (oAny* reference : references) {
        cProjectEvent event(reference->ToPinRef() ? pePinRefInserted : pePortRefInserted, reference);
        HandleEvent(event);
      }
      memberships.AddChildren(object);
      segment->Redraw(IdentityTransformation, nullptr);
    }
  };

  for (oAny* object : SheetCopy::ListEntries(sheet->GetBusses())) {
    // A bus whose name lists the same members takes in the copied segments. A new bus is made if
    // there is none or if the name does not parse.
    oBus* target = FindBusByName(object->GetName(), nullptr);
    if (!target) {
      target = new oBus(nullptr);
      target->SetName(object->GetName());
      Add(target);
    }
    copySegments(object, target);
  }

  for (oAny* object : SheetCopy::ListEntries(sheet->GetNets())) {
    const oNet* original = object->ToNet();
    oNet* target = FindNet(original->GetName());
    const bool keep = buffer.keepNames || SheetCopy::KeepsName(original, sheet);
    // An existing net is joined just when the name must stay. A net "N$1" with no label, pin or
    // bus behind its name therefore gets a new net and a free name, and is not connected to an
    // unrelated "N$1" here.
    if (!target || !keep) {
      QString name = original->GetName();
      if (!keep && owner)
        name = owner->GetNextFreeName(original, name, QString(""));
      int netClass = original->GetNetClass();
      // If the owner already has a net of this name, perhaps on another sheet, its class goes
      // before the one copied, so that one name does not carry two classes.
      if (owner)
        if (const oNet* namesake = owner->FindNet(name))
          netClass = namesake->GetNetClass();
      target = new oNet(nullptr);
      target->SetNameAndClass(name, uint8_t(netClass));
      Add(target);
    }
    copySegments(original, target);
  }
  memberships.JoinTargetGroups(buffer);
}

bool oSheet::Empty() const
{
  // The sheet groups and the description are not asked for here: groups hold no drawing content of
  // their own on the sheet.
  return oEditable::Empty() && m_busses.IsEmpty() && m_instances.IsEmpty() && m_nets.IsEmpty() &&
         m_modInsts.IsEmpty();
}

bool oSheet::Equals(const oAny* other) const
{
  const oSheet* sheet = other ? other->ToSheet() : nullptr;
  return sheet && m_description == sheet->m_description && m_busses.Equals(sheet->m_busses) &&
         m_instances.Equals(sheet->m_instances) && m_nets.Equals(sheet->m_nets) &&
         m_modInsts.Equals(sheet->m_modInsts);
}

void oSheet::Exchange(oAny* other)
{
  oSheet* sheet = other ? other->ToSheet() : nullptr;
  // Nothing happens for null, for something that is not a sheet, or for the sheet itself.
  if (!sheet || sheet == this)
    return;
  ExchangeBounded(*sheet);
  std::swap(m_description, sheet->m_description);
  m_busses.Swap(sheet->m_busses);
  m_instances.Swap(sheet->m_instances);
  m_nets.Swap(sheet->m_nets);
  m_modInsts.Swap(sheet->m_modInsts);
  m_sheetGroups.Swap(sheet->m_sheetGroups);
  // Each sheet now holds the other's objects, so the name index and the pin index of both must be
  // made again. The list of empty groups is not swapped, because GetChildLists fills it anew.
  ++m_instancesChanged;
  ++sheet->m_instancesChanged;
  m_pinRefIndexMade = sheet->m_pinRefIndexMade = false;
}

// Chooses the list by the type of the object; whatever is none of the sheet's own kinds, such as
// plain drawing objects, is left to oEditable.
cObjectList* oSheet::FindList(const oAny* object)
{
  if (object->ToNet())
    return &m_nets;
  if (object->ToInstance())
    return &m_instances;
  if (object->ToBus())
    return &m_busses;
  if (object->ToModInst())
    return &m_modInsts;
  if (object->ToSheetGroup())
    return &m_sheetGroups;
  return oEditable::FindList(object);
}

oSheetGroup* oSheet::FindSheetGroup(const QString& name) const
{
  oAny* found = SheetDetail::FindInList(m_sheetGroups, [&](oAny* object) { return object->GetName() == name; });
  return found ? found->ToSheetGroup() : nullptr;
}

// Keeps sheet group names unique on the sheet: a new sheet group replaces an older one of the same
// name.
void oSheet::Insert(oAny* object, oAny* before)
{
  if (oSheetGroup* sheetGroup = object->ToSheetGroup()) {
    oSheetGroup* old = FindSheetGroup(sheetGroup->GetName());
    // Putting the same object in again must not delete it. A real predecessor is taken out of the
    // list and forgotten by its group before it is deleted, so that neither keeps a pointer to it.
    if (old && old != sheetGroup) {
      Take(old);
      old->GetGroup()->ForgetSheetGroup(old);
      delete old;
    }
  }
  oEditable::Insert(object, before);
}

// Deleting a sheet group means deleting the group it stands for, which is done by that group's
// parent; -1 is returned if it has none. The wholePart choice matters for instances alone.
int oSheet::DeleteChild(oAny* child, int single, bool wholePart)
{
  if (oSheetGroup* sheetGroup = child->ToSheetGroup()) {
    oSchematicGroup* group = sheetGroup->GetGroup();
    return group->Parent() ? group->Parent()->DeleteChild(group, 0, false) : -1;
  }
  if (oInstance* instance = child->ToInstance())
    return DeleteInstance(instance, single, wholePart);
  return oEditable::DeleteChild(child, single, false);
}

QString oSheet::MakeUniqueName(const oAny* object, const QString& proposed) const
{
  return Parent() ? Parent()->MakeUniqueName(object, proposed) : proposed;
}

cBox oSheet::GetBoundingBox() const
{
  const cBox box = oEditable::GetBoundingBox();
  // An empty sheet gets the standard page, so that callers have an area to show.
  return box.IsEmpty() ? SheetDetail::kEmptySheetBox : box;
}

// Not a mere query: it refills m_emptyGroups from the owner at each call. The result holds
// pointers to the sheet's own lists, so it must not outlive the sheet.
cObjectListList oSheet::GetChildLists()
{
  std::vector<oAny*> emptyGroups;
  if (const oSchematicBase* owner = SheetDetail::OwnerBase(this))
    owner->GetEmptyGroupsForSheet(emptyGroups);
  m_emptyGroups.Fill(emptyGroups);
  cObjectListList lists = oEditable::GetChildLists();
  lists << &m_sheetGroups << &m_emptyGroups << &m_instances << &m_modInsts << &m_busses << &m_nets;
  return lists;
}

void oSheet::SelectContents()
{
  // A module's marking reaches its sheets through here again; those calls only pass
  // the marks on.
  static int depth = 0;
  // Just the outermost call clears old marks. If the nested calls did so too, they would wipe out
  // what has been marked before them.
  if (depth == 0) {
    const auto unmark = [](const cObjectList& list, bool recursive) {
      for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
        if (recursive)
          object->ClearFlagsRecursive(ofAllSelection);
        else
          object->ClearFlags(ofAllSelection);
    };
    oSchematic* schematic = nullptr;
    // Goes through every level up to the top, clearing the sheets of each schematic or module on
    // the way, and remembers the first schematic met.
    for (oAny* object = Parent(); object; object = object->Parent()) {
      if (const oSchematicBase* base = object->ToSchematicBase())
        unmark(base->GetSheets(), false);
      if (!schematic)
        schematic = object->ToSchematic();
    }
    if (schematic) {
      unmark(schematic->GetLibraries(), true);
      unmark(schematic->GetModules(), false);
      unmark(schematic->GetVariantDefs(), false);
    }
    oSchematicBase* owner = SheetDetail::OwnerBase(this);
    if (owner)
      unmark(owner->GetParts(), false);
    SetFlags(ofAllSelection);
    // A module is flagged as containing a selection, so that the selected sheet can be noticed
    // from above.
    if (owner && owner->ToModule())
      owner->SetFlags(ofContainsSelected);
  }
  ++depth;
  oEditable::SelectContents();
  --depth;
}

// SHEET, SHEETNR and SHEETS count within the owner, and the names ending in _TOTAL count over the
// top schematic with its modules. Sheet 1 of a module may give "1/2" for SHEET and "4/7" for
// SHEET_TOTAL. Names not known here go to the parent.
QString oSheet::GetTextVariable(const QString& name, int* mode, bool option) const
{
  const oSchematicBase* owner = SheetDetail::OwnerBase(this);
  if (name == QLatin1String("SHEET"))
    return GetName();
  if (name == QLatin1String("SHEETNR"))
    return QString::number(GetNumber());
  if (name == QLatin1String("SHEETS"))
    return QString::number(owner ? owner->GetSheetCount() : 0);
  if (name == QLatin1String("SHEET_HEADLINE"))
    return GetFirstPlainTextLine(m_description);
  if (name == QLatin1String("SHEET_TOTAL") || name == QLatin1String("SHEETNR_TOTAL") ||
      name == QLatin1String("SHEETS_TOTAL")) {
    const oSchematic* schematic = SheetDetail::TopSchematic(this);
    // Without a schematic above both figures stay 0, and SHEET_TOTAL reads "0/0".
    int number = 0;
    int total = 0;
    if (schematic) {
      total = schematic->GetTotalSheetCount();
      number = GetGlobalSheetNumber();
    }
    if (name == QLatin1String("SHEETNR_TOTAL"))
      return QString::number(number);
    if (name == QLatin1String("SHEETS_TOTAL"))
      return QString::number(total);
    return QStringLiteral("%1/%2").arg(number).arg(total);
  }
  if (name == QLatin1String("MODULE")) {
    const QString module = GetSheetID().module;
    // Null is what this method gives for an unknown name when there is no parent. A sheet outside
    // a module answers with an empty text that is not null, so the variable still counts as known.
    return module.isNull() ? QString("") : module;
  }
  if (name == QLatin1String("CONTACT_XREF"))
    return QStringLiteral(" ");
  return Parent() ? Parent()->GetTextVariable(name, mode, option) : QString();
}

void oSheet::NotifyChanged(oAny* object)
{
  oEditable::NotifyChanged(object);
  cThumbnails::ScheduleUpdate(this);
}

void oSheet::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  writer << "<sheet>\n";
  if (!m_description.isEmpty())
    writer << "<description>" << XmlEscapeText(m_description) << "</description>\n";
  WriteXmlObjectList(writer, "plain", GetChildren());
  // The list of module instances is left out when empty, while the other lists are written in any
  // case. Instances come ahead of the busses and nets whose segments refer to them.
  if (!m_modInsts.IsEmpty())
    WriteXmlObjectList(writer, "moduleinsts", m_modInsts);
  WriteXmlObjectList(writer, "instances", m_instances);
  WriteXmlObjectList(writer, "busses", m_busses);
  WriteXmlObjectList(writer, "nets", m_nets);
  writer << "</sheet>\n";
}

cXmlChildReaders& oSheet::ChildReaders()
{
  // Built at the first call and shared afterwards. The drawing readers are taken into a table of
  // its own, to which the sheet's kinds are then added.
  static cXmlChildReaders readers = [] {
    // The drawing objects every drawing holds, then the sheet's own.
    cXmlChildReaders table = oLibraryAsset::DrawingChildReaders();
    table.Register(QStringLiteral("net"), ReadXmlNet);
    table.Register(QStringLiteral("bus"), ReadXmlBus);
    table.Register(QStringLiteral("instance"), ReadXmlInstance);
    return table;
  }();
  return readers;
}

oSheet* FindOwnerSheet(const oAny* object)
{
  // Starts at the parent, so a sheet passed in is not taken for its own owner.
  for (oAny* owner = object ? object->Parent() : nullptr; owner; owner = owner->Parent())
    if (oSheet* sheet = owner->ToSheet())
      return sheet;
  return nullptr;
}

void ReadXmlSheet(cXmlReadContext& reader, oAny* owner)
{
  using SheetDetail::kSheetLists;
  // The sheet knows its owner while it is read, but joins the owner's list after its content is
  // complete.
  auto* sheet = new oSheet(owner);
  reader.ReportXmlUnknownAttributes();
  const cXmlChildReaders& readers = oSheet::ChildReaders();
  while (reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    const QStringRef tag = reader.name();
    if (tag == QLatin1String("description")) {
      sheet->SetDescription(reader.ReadXmlElementText());
      continue;
    }
    // The lists are recognised by tag and may come in any order; an element that is no list is
    // skipped with its content.
    const auto* list = std::find_if(std::begin(kSheetLists), std::end(kSheetLists),
                                    [&](const auto& entry) { return tag == QLatin1String(entry.list); });
    if (list == std::end(kSheetLists)) {
      reader.SkipUnexpectedXmlElement(true);
      continue;
    }
    reader.ReportXmlUnknownAttributes();
    while (reader.ReadNextXmlChild()) {
      if (!reader.isStartElement())
        continue;
      if (list->items.contains(reader.name().toString()))
        readers.Read(reader, sheet);
      else
        reader.SkipUnexpectedXmlElement(true);
    }
  }
  owner->Insert(sheet);
  // Busses whose names list the same members are one bus.
  sheet->MergeTwinBusses();
}

// ---- pins, ports and the contact cross-reference line ----

namespace SheetDetail {

// Cache entries of the contact cross-reference line: not yet looked for, and looked
// for without success; anything else is the line's y.
constexpr int kXrefLineUnknown = 1280000000;
// At 320000 units to the millimetre both marks lie at 4000 mm, far beyond a page, and still fit a
// 32-bit coordinate.
constexpr int kXrefLineAbsent = 1280000001;
// How far off its line a pin is still hit by an area test (0.508 mm).
constexpr int32_t kPinAreaMargin = 162560;

// The sheet box of the pin's line placed by the instance, grown by the area margin.
cBox PinArea(const oPin* pin, const oInstance* instance)
{
  cTransformation placement;
  instance->GetTransformation(placement);
  // The pin's own placement is added to the instance's, so the line can be described in the pin's
  // frame, from (0, 0) along x to its length.
  cTransformation frame = placement;
  pin->ApplyPlacement(frame);
  const tPoint start = frame.TransformPoint(tPoint(0, 0));
  const tPoint end = frame.TransformPoint(tPoint(oPin::LineLength(pin->GetLength()), 0));
  cBox box;
  box.Set(start.x, start.y, end.x, end.y);
  // The box of a horizontal or vertical line has no width in one direction, so without the margin
  // a point would have to lie exactly on it.
  box.Inflate(kPinAreaMargin);
  return box;
}

} // namespace SheetDetail

// The instance box is not asked first: with the area test a point may lie just
// outside it and still be within reach of a pin at its edge.
oPin* oSheet::FindPinAt(int32_t x, int32_t y, bool skip, bool area, oInstance** found) const
{
  // The first pin that fits in list order is returned, not the closest. With the area test on,
  // overlapping margins can therefore give a pin other than the one FindNearestPin names.
  for (cObjectListIterator it(const_cast<cObjectList&>(m_instances)); oAny* object = it.Current(); it.Next()) {
    oInstance* instance = object->ToInstance();
    for (oPin* pin : instance->GetPins()) {
      int32_t px = 0, py = 0;
      cRotation rotation;
      GetPinPlacement(pin, instance, px, py, rotation);
      const bool hit = (px == x && py == y) || (area && SheetDetail::PinArea(pin, instance).Contains(x, y));
      if (!hit)
        continue;
      if (skip) {
        // A pin whose net segment is closed to hit tests is passed over and the search goes on. A
        // pin without a segment still counts.
        const oSegment* segment = FindSegmentOfPinRef(instance, pin);
        if (segment && segment->HasFlags(ofNoHitTest))
          continue;
      }
      // Written on a hit alone; after a miss the caller's variable has its former value.
      if (found)
        *found = instance;
      return pin;
    }
  }
  return nullptr;
}

oPin* oSheet::FindNearestPin(int32_t x, int32_t y, oInstance** found) const
{
  // Also the limit of the search: a pin 1280000000 units or further away is not found, which at
  // 320000 units to the millimetre is 4 m.
  int64_t best = 1280000000;
  oPin* nearest = nullptr;
  for (cObjectListIterator it(const_cast<cObjectList&>(m_instances)); oAny* object = it.Current(); it.Next()) {
    oInstance* instance = object->ToInstance();
    for (oPin* pin : instance->GetPins()) {
      int32_t px = 0, py = 0;
      cRotation rotation;
      GetPinPlacement(pin, instance, px, py, rotation);
      // The differences are taken as doubles, because two 32-bit coordinates of opposite sign can
      // be further apart than a 32-bit number holds.
      const int64_t distance = int64_t(std::hypot(double(px) - x, double(py) - y));
      // At equal distance the pin met first stays.
      if (distance >= best)
        continue;
      best = distance;
      nearest = pin;
      if (found)
        *found = instance;
      // Coordinates are whole numbers, so different points are at least 1 apart and 0 means an
      // exact hit, which no other pin can better.
      if (distance == 0)
        return nearest;
    }
  }
  return nearest;
}

oPort* oSheet::FindPortAt(int32_t x, int32_t y, bool skip, oModInst** found) const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(m_modInsts)); oAny* object = it.Current(); it.Next()) {
    oModInst* modInst = object->ToModInst();
    oModule* module = modInst->GetModule();
    if (!module)
      continue;
    cTransformation placement;
    modInst->GetTransformation(placement);
    // Ports may stand in whichever of the module's lists, so each is searched. Their positions are
    // those in the module's frame and are moved to the sheet by the placement of the module
    // instance.
    for (cObjectList* list : module->GetChildLists())
      for (cObjectListIterator ports(*list); oAny* child = ports.Current(); ports.Next()) {
        oPort* port = child->ToPort();
        if (!port)
          continue;
        int32_t px = 0, py = 0;
        port->GetCenter(px, py);
        placement.TransformPoint(px, py);
        // There is no area test as for pins: the point must be the port's own.
        if (px != x || py != y)
          continue;
        if (skip) {
          const oSegment* segment = FindSegmentOfPortRef(modInst, port);
          if (segment && segment->HasFlags(ofNoHitTest))
            continue;
        }
        if (found)
          *found = modInst;
        return port;
      }
  }
  return nullptr;
}

// Takes in the children of a segment one at a time. The last supply pin read gives the name, but
// one that equals the segment's own name settles it: with own name GND, the pins AGND, GND, VSS
// give GND, while without such a pin the result would be VSS.
void tSupplyPins::Read(const oAny* object)
{
  const oPinRef* reference = settled ? nullptr : object->ToPinRef();
  const oPin* pin = reference && reference->GetPin() ? reference->GetPin()->ToPin() : nullptr;
  if (!pin || pin->GetDirection() != pdSup)
    return;
  name = pin->GetName();
  settled = name == own;
}

QString oSheet::GetSupplyName(const oSegment* segment) const
{
  tSupplyPins pins(segment->GetName());
  for (cObjectListIterator it(const_cast<cObjectList&>(segment->GetChildren())); oAny* child = it.Current(); it.Next()) {
    pins.Read(child);
    // Later pins can no longer change a settled name, so the rest of the children need not be
    // read.
    if (pins.settled)
      break;
  }
  return GetSupplyName(segment, pins);
}

// A supply pin's name comes first. Without one the segment's own name is given if a bus touches
// it, and otherwise an empty text. Callers that have read the pins already can pass them in and
// save the walk.
QString oSheet::GetSupplyName(const oSegment* segment, const tSupplyPins& pins) const
{
  if (!pins.name.isEmpty())
    return pins.name;
  for (cObjectListIterator it(const_cast<cObjectList&>(m_busses)); oAny* bus = it.Current(); it.Next())
    if (bus->ToBus()->TouchesSegment(segment))
      return segment->GetName();
  return QString("");
}

// Finds the height of the cross-reference line from a ">CONTACT_XREF" text, first on the sheet
// itself and then in the symbols of its instances. The answer, also a negative one, is kept in the
// drawing settings; y is written just when true is returned.
bool oSheet::GetContactXrefY(int32_t& y) const
{
  cDrawingSettings* settings = GetDrawingSettings();
  // The running number over the schematic and its modules: sheet 1 of a module is not
  // sheet 1 of the schematic.
  const int number = GetGlobalSheetNumber();
  // Without settings there is no cache, and the texts are searched at every call.
  const int cached = settings ? settings->GetXrefCacheEntry(number) : SheetDetail::kXrefLineUnknown;
  if (cached == SheetDetail::kXrefLineAbsent)
    return false;
  if (cached != SheetDetail::kXrefLineUnknown) {
    y = cached;
    return true;
  }
  static const QString name = QStringLiteral(">CONTACT_XREF");
  bool found = false;
  int32_t line = 0;
  if (const oAny* text = FindText(name)) {
    int32_t x = 0;
    text->GetCenter(x, line);
    found = true;
  }
  for (cObjectListIterator it(const_cast<cObjectList&>(m_instances)); !found && it.Current(); it.Next()) {
    const oInstance* instance = it.Current()->ToInstance();
    const oSymbol* symbol = instance->GetGate() ? instance->GetGate()->GetSymbol() : nullptr;
    const oAny* text = symbol ? symbol->FindText(name) : nullptr;
    if (!text)
      continue;
    int32_t x = 0;
    text->GetCenter(x, line);
    cTransformation placement;
    instance->GetTransformation(placement);
    // A symbol's text is placed in the symbol's own frame. Its x has to be carried along too,
    // since a rotated instance turns x into y.
    placement.TransformPoint(x, line);
    found = true;
  }
  // Number 0 stands for a sheet without a place in the schematic. It gets no entry, as unrelated
  // sheets would otherwise share one.
  if (settings && number > 0)
    settings->SetXrefCacheEntry(number, found ? line : SheetDetail::kXrefLineAbsent);
  if (found)
    y = line;
  return found;
}
