// The sheet's net and bus changes: moving segments between nets and busses, renames
// and merges, splitting segments that fell apart, the upkeep of pin references and
// junction dots, and the hooks that keep references consistent when objects come and
// go. Every change is undoable and is told to the project through its events.
#include "model/o_sheet.h"

#include "checks/o_projec.h"
#include "commands/undo.h"
#include "geometry/busnames.h"
#include "geometry/geomutils.h"
#include "geometry/overlap.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_attribute.h"
#include "model/o_bus.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_junction.h"
#include "model/o_label.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_pin.h"
#include "model/o_pinref.h"
#include "model/o_port.h"
#include "model/o_schema.h"
#include "model/o_schematicgroup.h"
#include "model/o_segmen.h"
#include "model/o_symbol.h"
#include "model/o_wire.h"
#include "optionvariables.h"
#include "settings.h"

#include <QHash>
#include <QPair>

#include <algorithm>
#include <memory>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace SheetNets {

void Post(oSheet* sheet, int type, oAny* object = nullptr, const QString& text = QString())
{
  cProjectEvent event(type, object);
  event.text1 = text;
  sheet->HandleEvent(event);
}

// With modules every pin and port reference is told about one by one; without them a
// whole net or segment is reported at once.
bool HasModules(const oSheet* sheet)
{
  for (const oAny* object = sheet->Parent(); object; object = object->Parent())
    if (const oSchematic* schematic = object->ToSchematic())
      return !schematic->GetModules().IsEmpty();
  return false;
}

template <class F>
void ForEachChild(const oAny* owner, F function)
{
  const oStructured* structured = owner->ToStructured();
  if (!structured)
    return;
  std::vector<oAny*> children;
  for (cObjectListIterator it(const_cast<cObjectList&>(structured->GetChildren())); oAny* child = it.Current(); it.Next())
    children.push_back(child);
  for (oAny* child : children)
    function(child);
}

std::vector<oAny*> ListOf(const cObjectList& list)
{
  std::vector<oAny*> objects;
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
    objects.push_back(object);
  return objects;
}

// The references of the segments that change net, told before the change; told again
// after it.
struct tReferenceAnnouncement {
  oSheet* sheet;
  std::vector<oAny*> pins;
  std::vector<oAny*> ports;

  void Before(const oAny* segment, bool withPins)
  {
    if (withPins)
      ForEachChild(segment, [&](oAny* child) {
        if (child->ToPinRef()) {
          pins.push_back(child);
          Post(sheet, pePinRefRemoving, child);
        }
      });
    ForEachChild(segment, [&](oAny* child) {
      if (child->ToPortRef()) {
        ports.push_back(child);
        Post(sheet, pePortRefRemoving, child);
      }
    });
  }
  void After()
  {
    for (oAny* pin : pins)
      Post(sheet, pePinRefInserted, pin);
    for (oAny* port : ports)
      Post(sheet, pePortRefInserted, port);
  }
};

void MarkArea(oAny* object)
{
  object->Redraw(IdentityTransformation, nullptr);
}

// The class of the net of that name elsewhere in the schematic or module, else the
// fallback.
int NetClassFor(const oSheet* sheet, const QString& name, int fallback)
{
  const oSchematicBase* base = sheet->Parent() ? sheet->Parent()->ToSchematicBase() : nullptr;
  const oNet* net = base && !name.isEmpty() ? base->FindNet(name) : nullptr;
  return net ? net->GetNetClass() : fallback;
}

// A new net of the sheet; an empty name takes the next generated one.
oNet* AddNet(oSheet* sheet, const QString& name, int netClass)
{
  auto* net = new oNet(sheet);
  const QString given = name.isEmpty() ? sheet->MakeUniqueName(net, QString()) : name;
  net->SetNameAndClass(given, uint8_t(netClass));
  sheet->Add(net);
  return net;
}

// Whether a child of the segment (a label or a probe) shows the net's name.
bool ShowsItsNet(const oSegment* segment)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(segment->GetChildren())); oAny* child = it.Current(); it.Next())
    if (child->ToLabel() || child->ToProbe())
      return true;
  return false;
}

void MoveSegmentInto(oSheet* sheet, oSegment* segment, oNet* target, const QString& name, bool flagSelection,
                     std::optional<bool> showsItsNet = {})
{
  const bool modules = HasModules(sheet);
  tReferenceAnnouncement references{sheet, {}, {}};
  if (modules)
    references.Before(segment, true);
  else
    Post(sheet, peSegmentMovedToNet, segment, name);
  Post(sheet, peSuspendAnnotation);
  segment->RedrawBeforeChange(IdentityTransformation, nullptr);
  // The segment's objects stay where they are, so the box of them just worked out for
  // the repaint holds on the other side of the move, unless a label or probe shows the
  // net it now belongs to: a long segment is not measured twice more.
  const bool boxKept = segment->HasValidBox();
  const cBox box = boxKept ? segment->oBounded::GetBoundingBox() : cBox();
  segment->NotifyChanged(nullptr);
  if (boxKept)
    segment->CacheChildrenBox(box);
  sheet->MoveTo(segment, target, false);
  segment->NotifyChanged(nullptr);
  if (boxKept && !(showsItsNet ? *showsItsNet : ShowsItsNet(segment)))
    segment->CacheChildrenBox(box);
  MarkArea(segment);
  if (flagSelection && segment->HasFlags(ofAllSelection))
    target->SetFlags(ofContainsSelected);
  Post(sheet, peResumeAnnotation);
  if (modules)
    references.After();
}

const oPin* PinOf(const oAny* reference)
{
  const oPinRef* pinRef = reference->ToPinRef();
  return pinRef && pinRef->GetPin() ? pinRef->GetPin()->ToPin() : nullptr;
}

bool IsSupplyPin(const oPin* pin)
{
  return pin && pin->GetDirection() == pdSup;
}

tPoint CenterOf(const oAny* object)
{
  tPoint point;
  object->GetCenter(point.x, point.y);
  return point;
}

// The ports of a module, in its order.
std::vector<oPort*> PortsOf(const oModule* module)
{
  std::vector<oPort*> ports;
  if (!module)
    return ports;
  for (cObjectList* list : const_cast<oModule*>(module)->GetChildLists())
    for (cObjectListIterator it(*list); oAny* object = it.Current(); it.Next())
      if (oPort* port = object->ToPort())
        ports.push_back(port);
  return ports;
}

bool IsListedPart(const oPart* part)
{
  const oSchematicBase* owner = part && part->Parent() ? part->Parent()->ToSchematicBase() : nullptr;
  return owner && owner->GetParts().Contains(part);
}

double Distance(tPoint a, tPoint b)
{
  return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

} // namespace SheetNets

void HandOverBusReferences(oNet* net, const oAny* passedOver)
{
  const cObjectSet referrers = net->GetIncomingLinks();
  for (oAny* referrer : referrers)
    if (oBus* bus = referrer->ToBus()) {
      bus->UnlinkUndoable(net);
      // A bus that leaves with the sheet keeps no references at all.
      if (bus->Parent() != passedOver)
        bus->AddMemberReference(net->GetName(), true, passedOver);
    }
}

void LinkNamingBusses(oNet* net)
{
  const oSheet* home = net->Parent() ? net->Parent()->ToSheet() : nullptr;
  const oSchematicBase* owner = home && home->Parent() ? home->Parent()->ToSchematicBase() : nullptr;
  const oDrawing* drawing = net->GetOwnerDrawing();
  if (!owner || !drawing || drawing->IsLoading())
    return;
  const QString name = net->GetName();
  for (cObjectListIterator sheets(const_cast<cObjectList&>(owner->GetSheets())); oAny* sheet = sheets.Current();
       sheets.Next())
    for (cObjectListIterator it(sheet->ToSheet()->GetBusses()); oAny* bus = it.Current(); it.Next())
      if (bus->ToBus()->LacksMemberReference(name))
        bus->LinkUndoable(net);
}


bool oSheet::MoveSegmentToNet(oSegment* segment, const QString& name)
{
  if (!segment || segment->GetName() == name)
    return false;
  oNet* target = FindNet(name);
  if (!target) {
    const oNet* current = segment->Parent() ? segment->Parent()->ToNet() : nullptr;
    target = SheetNets::AddNet(this, name, SheetNets::NetClassFor(this, name, current ? current->GetNetClass() : 0));
  }
  SheetNets::MoveSegmentInto(this, segment, target, target->GetName(), false);
  return true;
}

void oSheet::MoveSegmentToNamedNet(oSegment* segment, const QString& name, std::optional<bool> showsItsNet)
{
  // What the joining gathered of the sheet is old on both sides of this.
  NoteConnectionEdit();
  const std::unique_ptr<oSheet, void (*)(oSheet*)> noted(this, [](oSheet* sheet) { sheet->NoteConnectionEdit(); });
  if (!segment || (!name.isEmpty() && segment->GetName() == name))
    return;
  oNet* target = name.isEmpty() ? nullptr : FindNet(name);
  if (!target) {
    const oNet* current = segment->Parent() ? segment->Parent()->ToNet() : nullptr;
    target = SheetNets::AddNet(this, name, SheetNets::NetClassFor(this, name, current ? current->GetNetClass() : 0));
  }
  SheetNets::MoveSegmentInto(this, segment, target, target->GetName(), true, showsItsNet);
}

bool oSheet::MoveSegmentToBus(oSegment* segment, const QString& name, const oBus* excluded)
{
  if (!segment || (segment->GetName() == name && !excluded))
    return false;
  SheetNets::tReferenceAnnouncement references{this, {}, {}};
  references.Before(segment, false);
  oBus* target = nullptr;
  cBusName busName(name);
  if (busName.Parse()) {
    const QString canonical = busName.ComposeText(QString(), QString(), QString());
    target = busName.GetSynonym().isEmpty() ? FindBusByName(canonical, excluded)
                                                   : FindBusBySynonym(canonical, excluded);
  }
  if (!target) {
    target = new oBus(this);
    target->name = name;
    Add(target);
    target->UpdateMemberReferences(true);
  }
  segment->RedrawBeforeChange(IdentityTransformation, nullptr);
  MoveTo(segment, target, false);
  for (oAny* port : references.ports)
    SheetNets::Post(this, pePortRefInserted, port);
  SheetNets::MarkArea(segment);
  return true;
}

bool oSheet::RenameNet(const QString& oldName, const QString& newName)
{
  oNet* net = oldName == newName ? nullptr : FindNet(oldName);
  if (!net)
    return false;
  const int oldClass = net->GetNetClass();
  const int newClass = SheetNets::NetClassFor(this, newName, oldClass);
  const bool modules = SheetNets::HasModules(this);
  SheetNets::tReferenceAnnouncement references{this, {}, {}};
  if (modules)
    for (oAny* segment : SheetNets::ListOf(net->GetChildren()))
      references.Before(segment, true);
  else
    SheetNets::Post(this, peNetRenamedOnSheet, net, newName);
  SheetNets::Post(this, peSuspendAnnotation);
  if (oNet* target = FindNet(newName)) {
    SheetNets::MarkArea(net);
    SheetNets::MarkArea(target);
    target->Absorb(net);
    SheetNets::MarkArea(target);
  } else {
    net->ChangeName(newName);
    if (newClass != oldClass)
      net->ChangeNetClass(newClass);
  }
  SheetNets::Post(this, peResumeAnnotation);
  if (modules)
    references.After();
  return true;
}

bool oSheet::RenameBus(const QString& oldName, const QString& newName)
{
  oBus* bus = oldName == newName ? nullptr : FindBusByName(oldName, nullptr);
  if (!bus)
    return false;
  if (oBus* target = FindBusByName(newName, nullptr)) {
    SheetNets::tReferenceAnnouncement references{this, {}, {}};
    for (oAny* segment : SheetNets::ListOf(bus->GetChildren()))
      references.Before(segment, false);
    SheetNets::MarkArea(bus);
    SheetNets::MarkArea(target);
    target->Absorb(bus);
    for (oAny* port : references.ports)
      SheetNets::Post(this, pePortRefInserted, port);
    SheetNets::MarkArea(target);
  } else {
    bus->ChangeName(newName);
  }
  return true;
}

oSegment* oSheet::MergeSegments(oSegment* first, oSegment* second, bool swap)
{
  // What the joining gathered of the sheet is old on both sides of this.
  NoteConnectionEdit();
  const std::unique_ptr<oSheet, void (*)(oSheet*)> noted(this, [](oSheet* sheet) { sheet->NoteConnectionEdit(); });
  if (swap)
    std::swap(first, second);
  if (!first || !second)
    return nullptr;
  const bool sameName = first->GetName() == second->GetName();
  const bool modules = SheetNets::HasModules(this);
  SheetNets::tReferenceAnnouncement references{this, {}, {}};
  if (!sameName) {
    if (modules)
      references.Before(second, true);
    else
      SheetNets::Post(this, peSegmentMovedToNet, second, first->GetName());
  }
  SheetNets::Post(this, peSuspendAnnotation);
  SheetNets::MarkArea(first);
  SheetNets::MarkArea(second);
  const bool moved = first->Absorb(second);
  SheetNets::MarkArea(first);
  if (!moved)
    SheetNets::MarkArea(second);
  SheetNets::Post(this, peResumeAnnotation);
  if (modules && !sameName)
    references.After();
  return moved ? first : nullptr;
}

void oSheet::MergeTwinBusses()
{
  while (oBus* bus = FindBusWithTwin()) {
    const std::vector<oAny*> segments = SheetNets::ListOf(bus->GetChildren());
    // A twin without segments would be found again and again.
    if (segments.empty()) {
      RemoveChild(bus, false);
      continue;
    }
    const QString name = bus->GetName();
    for (oAny* segment : segments)
      MoveSegmentToBus(segment->ToSegment(), name, bus);
  }
}

oSegment* oSheet::FindBusContact(const oSegment* segment, int32_t* x, int32_t* y) const
{
  if (!segment || !segment->Parent() || !segment->Parent()->ToNet())
    return nullptr;
  // The ends in the order the wires give them, so that the first free end found on a
  // bus wire is the same from one call to the next.
  std::vector<std::pair<tPoint, int>> ends;
  QHash<QPair<int32_t, int32_t>, size_t> index;
  SheetNets::ForEachChild(segment, [&](oAny* child) {
    if (const oWire* wire = child->ToWire())
      for (const tPoint end : {wire->OneEnd(), wire->OtherEnd()}) {
        const auto key = qMakePair(end.x, end.y);
        const auto found = index.constFind(key);
        if (found != index.cend()) {
          ++ends[*found].second;
        } else {
          index.insert(key, ends.size());
          ends.emplace_back(end, 1);
        }
      }
  });
  if (ends.empty())
    return nullptr;
  for (oAny* bus : SheetNets::ListOf(m_busses))
    for (oAny* busSegment : SheetNets::ListOf(bus->ToBus()->GetChildren())) {
      const tPoint* hit = nullptr;
      SheetNets::ForEachChild(busSegment, [&](oAny* child) {
        const oWire* wire = child->ToWire();
        if (!wire || hit)
          return;
        for (const auto& end : ends)
          if (end.second == 1 &&
              IsPointOnSegment(end.first.x, end.first.y, wire->x1, wire->y1, wire->x2, wire->y2)) {
            hit = &end.first;
            return;
          }
      });
      if (hit) {
        if (x)
          *x = hit->x;
        if (y)
          *y = hit->y;
        return busSegment->ToSegment();
      }
    }
  return nullptr;
}

oSegment* oSheet::FindBusAtDanglingEnd(const oSegment* segment, int32_t& x, int32_t& y) const
{
  return FindBusContact(segment, &x, &y);
}

int oSheet::JoinTouchingNets(oNet* net)
{
  if (!net)
    return 0;
  // An end of the second wire on the first; two ends meeting where a bus wire passes
  // do not join.
  const auto touches = [this](const oWire* first, const oWire* second) {
    if (first->layer != second->layer)
      return false;
    for (const tPoint end : {second->OneEnd(), second->OtherEnd()}) {
      if (!IsPointOnSegment(end.x, end.y, first->x1, first->y1, first->x2, first->y2))
        continue;
      const bool shared = end == first->OneEnd() || end == first->OtherEnd();
      if (shared && FindBusAt(end.x, end.y))
        continue;
      return true;
    }
    return false;
  };
  const auto wiresOf = [](const oAny* segment) {
    std::vector<oWire*> wires;
    SheetNets::ForEachChild(segment, [&](oAny* child) {
      if (oWire* wire = child->ToWire())
        wires.push_back(wire);
    });
    return wires;
  };
  for (oAny* a : SheetNets::ListOf(net->GetChildren()))
    for (const oWire* w : wiresOf(a)) {
      for (oAny* b : SheetNets::ListOf(net->GetChildren())) {
        if (b == a)
          continue;
        for (const oWire* v : wiresOf(b))
          if (touches(w, v)) {
            MergeSegments(a->ToSegment(), b->ToSegment(), false);
            return 1;
          }
      }
      const auto merge = [&](oAny* c, const oAny* other) {
        const QString text = TR("Merge net '%1' into '%2'?").arg(net->GetName(), other->GetName());
        if (ShowMessage(mkWarning | mbYes | mbNo, text) != mbYes)
          return -1;
        MergeSegments(c->ToSegment(), a->ToSegment(), false);
        return 1;
      };
      // Joining a group of many nets asks this for each: the other nets' wires are
      // looked up by place, in the order the walk of the nets meets them.
      if (tConnectionBatch::Active()) {
        for (const auto& [c, u] : OtherNetsWiresAtEnds(net, w))
          if (touches(u, w))
            return merge(c, c->Parent());
        continue;
      }
      for (oAny* other : SheetNets::ListOf(m_nets)) {
        if (other == net)
          continue;
        for (oAny* c : SheetNets::ListOf(other->ToNet()->GetChildren()))
          for (const oWire* u : wiresOf(c))
            if (touches(u, w))
              return merge(c, other);
      }
    }
  return 0;
}

void oSheet::MoveSegmentPoint(oSegment* segment, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  if (!segment)
    return;
  if (!segment->FindObjectAt(x1, y1)) {
    auto* wire = new oWire(segment);
    wire->Set(x1, y1, x2, y2, OptionVariables.netWireWidth, kNetLayer, 0);
    segment->Add(wire);
    SheetNets::MarkArea(wire);
    return;
  }
  // A wire running through the point is cut there, so that only ends move.
  const int layer = segment->GetBus() ? kBusLayer : kNetLayer;
  segment->SplitWiresAt(cLayerSet(layer), x1, y1, 0);
  const tPoint from(x1, y1), to(x2, y2);
  SheetNets::ForEachChild(segment, [&](oAny* child) {
    if (oWire* wire = child->ToWire()) {
      const bool first = wire->OneEnd() == from;
      const bool second = wire->OtherEnd() == from;
      if (!first && !second)
        return;
      wire->RedrawBeforeChange(IdentityTransformation, nullptr);
      ModifyObjectUndoable(wire, [wire, first, second, to] {
        if (first)
          wire->SetStart(to);
        if (second)
          wire->SetEnd(to);
      });
      SheetNets::MarkArea(wire);
    } else if (oJunction* junction = child->ToJunction()) {
      if (junction->x != x1 || junction->y != y1)
        return;
      junction->RedrawBeforeChange(IdentityTransformation, nullptr);
      ModifyObjectUndoable(junction, [junction, to] {
        junction->x = to.x;
        junction->y = to.y;
      });
      SheetNets::MarkArea(junction);
    }
  });
}

oSegment* oSheet::FindNearestSegment(const oAny* owner, tPoint point)
{
  // Only wiring gives a segment a place of its own: pin references and labels do not
  // count, and a segment without wires and dots is never the answer.
  oSegment* nearest = nullptr;
  int64_t best = 1280000000;
  if (owner)
    SheetNets::ForEachChild(owner, [&](oAny* child) {
      oSegment* segment = child->ToSegment();
      if (!segment)
        return;
      SheetNets::ForEachChild(segment, [&](oAny* item) {
        int64_t distance = 0;
        if (const oWire* wire = item->ToWire())
          distance = wire->GetDistanceTo(point.x, point.y);
        else if (item->ToJunction())
          distance = int64_t(SheetNets::Distance(SheetNets::CenterOf(item), point));
        else
          return;
        if (distance < best) {
          nearest = segment;
          best = distance;
        }
      });
    });
  return nearest;
}

bool oSheet::SplitSegment(oSegment* segment, bool supply, tSegmentPoints* points)
{
  if (!segment || segment->Empty() || !segment->Parent())
    return false;
  oAny* owner = segment->Parent();
  oNet* net = owner->ToNet();
  // A piece that is a single pin reference stays where it is. Every piece is weighed
  // as its wires' longer extents in whole steps of 50 mil, and the first of the
  // heaviest changes places with the first piece, which stays. A segment that stays in
  // one piece needs no walk of its pieces.
  const bool labels = !points || points->labels;
  tSegmentPieces split = points ? SegmentDetail::FindPiecesToSplit(std::move(*points))
                                : SegmentDetail::WeighPieces(segment->FindConnectedPieces());
  std::vector<std::vector<oAny*>>& pieces = split.pieces;
  if (pieces.size() <= 1) {
    if (supply && net) {
      const QString name = GetSupplyName(segment);
      if (name != segment->GetName())
        MoveSegmentToNamedNet(segment, name);
    }
    return false;
  }
  SheetNets::Post(this, peSuspendAnnotation);
  std::swap(pieces[0], pieces[split.staying]);
  std::vector<oSegment*> made;
  // What a new piece's net is decided by, read from its objects as they move: the
  // supply pins among its references and whether a label or probe shows its net. The
  // new piece holds just these, and the labels the nearest-piece pass gives it.
  std::vector<tSupplyPins> supplies;
  std::vector<char> shows;
  for (size_t i = 1; i < pieces.size(); ++i) {
    if (pieces[i].empty())
      continue;
    auto* piece = new oSegment(owner);
    owner->Add(piece, segment);
    bool selected = false;
    tSupplyPins pins(piece->GetName());
    bool showing = false;
    std::vector<oAny*> moving;
    moving.reserve(pieces[i].size());
    for (oAny* object : pieces[i]) {
      if (object->Parent() != segment)
        continue;
      selected |= object->HasFlags(ofSelected);
      pins.Read(object);
      showing |= object->ToLabel() || object->ToProbe();
      moving.push_back(object);
    }
    // The objects of a long piece move together: the owners are told, and the piece
    // repainted, once.
    if (oDrawing* drawing = segment->GetOwnerDrawing())
      drawing->MoveObjects(moving, piece);
    else
      for (oAny* object : moving)
        MoveTo(object, piece, true);
    if (selected)
      piece->SetFlags(ofContainsSelected);
    made.push_back(piece);
    supplies.push_back(std::move(pins));
    shows.push_back(showing);
  }
  if (!made.empty()) {
    // The walk that found the points saw every label there is.
    if (labels)
      SheetNets::ForEachChild(segment, [&](oAny* child) {
        if (!child->ToLabel())
          return;
        oSegment* nearest = FindNearestSegment(owner, SheetNets::CenterOf(child));
        if (!nearest || nearest == segment)
          return;
        MoveTo(child, nearest, true);
        if (const auto found = std::find(made.begin(), made.end(), nearest); found != made.end())
          shows[size_t(found - made.begin())] = true;
      });
    if (net) {
      const QString netName = net->GetName();
      const QString pieceName = GetSupplyName(made.front(), supplies.front());
      const QString ownName = pieceName.isEmpty() ? QString() : GetSupplyName(segment);
      oSegment* moved = nullptr;
      QString movedName;
      if (pieceName.isEmpty() || pieceName != netName)
        moved = made.front(), movedName = pieceName;
      else if (ownName.isEmpty() || ownName != netName)
        moved = segment, movedName = ownName;
      if (moved) {
        SheetNets::Post(this, peResumeAnnotation);
        MoveSegmentToNamedNet(moved, movedName,
                              moved == made.front() ? std::optional<bool>(shows.front() != 0) : std::nullopt);
        SheetNets::Post(this, peSuspendAnnotation);
      }
      // The pieces of a third or later cluster are cut off as well: left in the net,
      // the net would join them by its name although no wire does.
      for (size_t i = 1; i < made.size(); ++i) {
        const QString name = GetSupplyName(made[i], supplies[i]);
        if (!name.isEmpty() && name == netName)
          continue;
        SheetNets::Post(this, peResumeAnnotation);
        MoveSegmentToNamedNet(made[i], name, shows[i] != 0);
        SheetNets::Post(this, peSuspendAnnotation);
      }
    }
  }
  SheetNets::Post(this, peResumeAnnotation);
  return true;
}

void oSheet::DetachFromNets(oAny* object)
{
  const auto tidy = [](oSegment* segment, tPoint point) {
    segment->UpdateJunctionAt(point.x, point.y, 0, false);
    if (segment->Empty())
      return false;
    segment->Optimize(cLayerSet(kNetLayer));
    return true;
  };
  if (oInstance* instance = object ? object->ToInstance() : nullptr) {
    const oSymbol* symbol = instance->GetGate() ? instance->GetGate()->GetSymbol() : nullptr;
    if (!symbol)
      return;
    SheetNets::ForEachChild(symbol, [&](oAny* child) {
      const oPin* pin = child->ToPin();
      oPinRef* reference = pin ? FindPinRef(instance, pin) : nullptr;
      if (!reference)
        return;
      oSegment* segment = reference->Parent()->ToSegment();
      const tPoint point = SheetNets::CenterOf(reference);
      segment->RemoveChild(reference, false);
      if (!tidy(segment, point) || !SheetNets::IsSupplyPin(pin) || pin->GetName() != segment->GetName())
        return;
      // The segment may carry the name because of this pin.
      QString candidate;
      SheetNets::ForEachChild(segment, [&](oAny* other) {
        const oPin* otherPin = SheetNets::PinOf(other);
        if (candidate == pin->GetName() || !SheetNets::IsSupplyPin(otherPin))
          return;
        candidate = otherPin->GetName();
      });
      if (candidate != pin->GetName())
        MoveSegmentToNamedNet(segment, candidate);
    });
  } else if (oModInst* modInst = object ? object->ToModInst() : nullptr) {
    for (oPort* port : SheetNets::PortsOf(modInst->GetModule())) {
      oSegment* segment = FindSegmentOfPortRef(modInst, port);
      oPortRef* reference = segment ? segment->FindPortRef(modInst, port) : nullptr;
      if (!reference)
        continue;
      const tPoint point = SheetNets::CenterOf(reference);
      segment->RemoveChild(reference, false);
      tidy(segment, point);
    }
  }
}

void oSheet::UpdatePinJunctions()
{
  for (oAny* net : SheetNets::ListOf(m_nets))
    for (oAny* segment : SheetNets::ListOf(net->ToNet()->GetChildren()))
      SheetNets::ForEachChild(segment, [&](oAny* child) {
        if (!child->ToPinRef() || child->Parent() != segment)
          return;
        const tPoint point = SheetNets::CenterOf(child);
        segment->ToSegment()->UpdateJunctionAt(point.x, point.y, 3, false);
      });
}

void oSheet::DragWireEndToPoint(oInstance* instance, oWire* wire, int32_t x, int32_t y)
{
  if (!instance || !wire)
    return;
  cBox extent;
  if (const oSymbol* symbol = instance->GetGate() ? instance->GetGate()->GetSymbol() : nullptr) {
    cTransformation placement;
    instance->GetTransformation(placement);
    extent = symbol->GetExtent().Transformed(placement);
  } else {
    extent = instance->GetExtent();
  }
  const bool first = extent.Contains(wire->x1, wire->y1);
  const tPoint point(x, y);
  wire->RedrawBeforeChange(IdentityTransformation, nullptr);
  ModifyObjectUndoable(wire, [wire, first, point] {
    if (first)
      wire->SetStart(point);
    else
      wire->SetEnd(point);
  });
  SheetNets::MarkArea(wire);
}

bool oSheet::ArePointsFreeOfNets(const std::vector<tPoint>& points) const
{
  cDrawingSettings* settings = GetDrawingSettings();
  for (tPoint point : points) {
    if (settings) {
      settings->GetGridSnap().ClearCapturePoint();
      settings->GetGridSnap().SnapPoint(point.x, point.y, 0);
    }
    if (FindNetAt(point.x, point.y) && !FindBusAt(point.x, point.y))
      return false;
  }
  return true;
}

// ---- Insertion, removal and deletion ----

void oSheet::AfterChildInserted(oAny* child)
{
  oEditable::AfterChildInserted(child);
  if (child->ToInstance())
    ++m_instancesChanged;
  if (child->ToModInst())
    SheetNets::Post(this, peModInstAdded, child);
  // Inside an edit only: undo and redo give the links back with the events that made
  // them.
  if (oNet* net = child->ToNet())
    if (const cUndoHandler* log = GetUndoHandler(); log && log->IsRecording())
      LinkNamingBusses(net);
}

void oSheet::BeforeChildRemoved(oAny* child)
{
  oEditable::BeforeChildRemoved(child);
  const auto removeAttributes = [](oAny* owner) {
    for (cObjectList* list : owner->GetChildLists())
      for (oAny* object : SheetNets::ListOf(*list))
        if (object->ToAttribute())
          owner->RemoveChild(object, true);
  };
  // Port references of every segment of the owners in the lists to the removed module
  // instance.
  const auto removePortReferences = [&](const cObjectList& owners) {
    for (oAny* owner : SheetNets::ListOf(owners))
      for (oAny* segment : SheetNets::ListOf(owner->ToBounded()->GetChildren()))
        SheetNets::ForEachChild(segment, [&](oAny* object) {
          if (const oPortRef* portRef = object->ToPortRef(); portRef && portRef->GetModInst() == child)
            if (object->Parent())
              object->Parent()->RemoveChild(object, false);
        });
  };
  if (oInstance* instance = child->ToInstance()) {
    DetachFromNets(child);
    removeAttributes(child);
    // Each is looked at again at its turn: taking one out may take its emptied segment
    // and net with it.
    const std::vector<tPinRefPlace> places = StandingPinRefs(instance);
    for (const tPinRefPlace& place : places)
      if (m_nets.Contains(place.net) && place.net->ToNet()->GetChildren().Contains(place.segment) &&
          place.segment->ToSegment()->GetChildren().Contains(place.reference))
        if (oAny* owner = place.reference->Parent())
          owner->RemoveChild(place.reference, false);
  } else if (oNet* net = child->ToNet()) {
    // Busses of any sheet may hold the net as a member; none may keep a pointer to it
    // once it has gone, and each binds another net of its name if there is one.
    HandOverBusReferences(net, net);
    SheetNets::Post(this, peNetRemoving, child);
  } else if (oBus* bus = child->ToBus()) {
    const cObjectSet referrers = bus->GetIncomingLinks();
    for (oAny* referrer : referrers)
      if (referrer->ToBus() && referrer != bus)
        referrer->UnlinkUndoable(bus);
  } else if (child->ToModInst()) {
    DetachFromNets(child);
    SheetNets::Post(this, peModInstRemoving, child);
    removeAttributes(child);
    removePortReferences(m_busses);
    removePortReferences(m_nets);
  }
}

void oSheet::AfterChildRemoved(oAny* child)
{
  oEditable::AfterChildRemoved(child);
  if (child->ToInstance())
    ++m_instancesChanged;
}

int oSheet::DeleteInstance(oInstance* instance, int single, bool wholePart)
{
  oPart* part = instance->GetPart();
  // The gates of a whole part leave with the part-deletion switch on, so that the
  // board only takes the pads out of their signals and leaves the copper alone.
  const auto deletePart = [&] {
    if (SheetNets::IsListedPart(part) && part->Parent()->ToSchematic())
      return part->Parent()->DeleteChild(part, single, false);
    cPartDeletionScope deleting;
    for (oInstance* placed : part->GetPlacedInstances())
      if (oAny* sheet = placed->Parent()) {
        placed->RedrawBeforeChange(IdentityTransformation, nullptr);
        sheet->RemoveChild(placed, false);
      }
    if (SheetNets::IsListedPart(part))
      part->Parent()->DeleteChild(part, single, false);
    // A module leaves the part itself in its list; without a placed gate it goes too.
    if (SheetNets::IsListedPart(part) && part->GetPlacedInstances().empty())
      part->Parent()->RemoveChild(part, true);
    return 1;
  };
  if (part && wholePart)
    return deletePart();
  const oGate* gate = instance->GetGate();
  if (!part || !gate || gate->GetAddLevel() != addMust) {
    oEditable::DeleteChild(instance, single, false);
    // The last placed gate of a part takes the part with it.
    if (part && SheetNets::IsListedPart(part) && part->GetPlacedInstances().empty())
      part->Parent()->RemoveChild(part, true);
    return 1;
  }
  const int count = part->CountPlacedMustGates();
  if (count == 1)
    return deletePart();
  QString text = count == 0 ? TR("This part has also gates with another addlevel,\nwhich have to be deleted first!")
                            : TR("This part has several \"Must\" gates.\nUse Shift+Left to delete them all!");
  if (!single)
    text += TR("\n\nClick OK to skip deleting '%1',\nCancel to cancel deleting the group.").arg(instance->GetName());
  const int answer = ShowMessage(mkError | mbOk | (single ? 0 : mbCancel), text);
  return !single && answer == mbCancel ? -2 : -1;
}
