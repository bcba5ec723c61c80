/*
 * Answers questions about a package by walking its child list, copies packages into libraries,
 * reads them from XML and works out which copper belongs to which contact. The queries go through
 * two helpers: ForEachChild visits the children in place, and Contacts gathers the pads and SMDs
 * in list order, so that order decides which of several matches is returned. The copper
 * calculation keeps its state in the ofCopperTaken flag of the children: UpdateConnectedCopper
 * clears the flags first, then attaches wires and polygons, while FollowChain tests and sets the
 * same flag. ReadXmlPackage runs that calculation for a board once the children are read.
 */
#include "model/o_macro.h"

#include "geometry/contour.h"
#include "geometry/decomposer.h"
#include "geometry/geomutils.h"
#include "geometry/overlap.h"
#include "kelvoassert.h"
#include "model/o_contac.h"
#include "model/o_elemen.h"
#include "model/o_hole.h"
#include "model/o_librar.h"
#include "model/o_pad.h"
#include "model/o_polygo.h"
#include "model/o_smd.h"
#include "model/o_text.h"
#include "model/o_wire.h"
#include "model/parsexml.h"
#include "texttools.h"

#include <QSet>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace PackageDetail {

// Marks a wire or polygon that the copper calculation has given to a contact.
constexpr uint32_t ofCopperTaken = oPackage::ContactCopperFlag;

// Half the side of the area shown around the origin of an empty package being edited.
constexpr int32_t EmptyEditHalfSide = 4064000;

// The walk pins the list, so the function may take children out. It can't be stopped early:
// callers looking for a single hit keep a flag and skip the test once it is set.
template <class Function>
void ForEachChild(const oPackage& package, Function function)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(package.GetChildren())); oAny* child = it.Current(); it.Next())
    function(child);
}

// A snapshot in list order; the pointers are borrowed from the package and last only as long as
// the contacts do.
std::vector<oContact*> Contacts(const oPackage& package)
{
  std::vector<oContact*> contacts;
  contacts.reserve(16);
  ForEachChild(package, [&](oAny* child) {
    if (oContact* contact = child->ToContact())
      contacts.push_back(contact);
  });
  return contacts;
}

bool IsCopperLayer(int layer)
{
  // Both limits count as copper: 1 and 16 do, 0 and 17 do not.
  return layer >= 1 && layer <= 16;
}

// A pad counts on every copper layer, an SMD on its own.
bool ContactLiesOn(const oContact* contact, int layer)
{
  return !contact->ToSmd() || contact->GetLayer() == layer;
}

} // namespace PackageDetail

// ---- oAny ----

oLibrary* oPackage::GetLibrary() const
{
  const oElement* element = Parent() ? Parent()->ToElement() : nullptr;
  if (!element)
    return oLibraryAsset::GetLibrary();
  const oPackage* package = element->GetPackage();
  // If the element's package is this one, asking it again would recurse without end, so the answer
  // is null.
  return package && package != this ? package->GetLibrary() : nullptr;
}

cBox oPackage::GetBoundingBox() const
{
  const cBox box = oLibraryAsset::GetBoundingBox();
  // A package with nothing to measure still gets an area of its own, so callers do not receive an
  // empty box.
  return box.IsEmpty() ? GetEmptyBox(PackageDetail::EmptyEditHalfSide, PackageDetail::EmptyEditHalfSide) : box;
}

cBox oPackage::GetExtent() const
{
  const cBox box = oLibraryAsset::GetExtent();
  return box.IsEmpty() ? GetEmptyBox(PackageDetail::EmptyEditHalfSide, PackageDetail::EmptyEditHalfSide) : box;
}

bool oPackage::IsOnLayer(int layer) const
{
  bool found = false;
  PackageDetail::ForEachChild(*this, [&](oAny* child) { found = found || child->IsOnLayer(layer); });
  return found;
}

void oPackage::WriteXml(cXmlWriter& writer) const
{
  WriteXmlElement(writer, "package", xoPackageUrns);
}

bool oPackage::IsNamedChild(const oAny* object) const
{
  // FindNamedChild has to search the same kind of children, or the check for duplicate names would
  // miss some.
  return object->ToContact() != nullptr;
}

oAny* oPackage::FindNamedChild(const QString& name) const
{
  return FindContact(name);
}

int oPackage::DeleteChild(oAny* child, int single, bool)
{
  return DeleteNamedChild(child, single, TR("Can't delete pad '%1' because it is connected to a pin!"),
                          TR("\n\nClick OK to skip deleting this pad/smd,\nCancel to cancel deleting the group."));
}

oAny* oPackage::FindObjectByName(const QString& name, QString& message)
{
  return LookUpNamedChild(name, message, TR("Unknown pad: %1"));
}

QString oPackage::FindObjectsByPattern(const QString& pattern, oContainer* container)
{
  return SelectNamedChildren(pattern, container, TR("%1: Pads: %2 (%3)"));
}

oContact* oPackage::FindContactAt(int32_t x, int32_t y, const cLayerSet& layers) const
{
  for (oContact* contact : PackageDetail::Contacts(*this)) {
    int32_t cx = 0, cy = 0;
    contact->GetCenter(cx, cy);
    // The match is exact, without tolerance. The layers matter for SMDs only: a pad matches even
    // when the set is empty.
    if (cx == x && cy == y && (!contact->ToSmd() || layers.Contains(contact->GetLayer())))
      return contact;
  }
  return nullptr;
}

void oPackage::CollectOptimizeEnds(cPointTable& table, const cLayerSet& layers)
{
  for (oContact* contact : PackageDetail::Contacts(*this)) {
    cLayerSet copper;
    if (contact->ToSmd())
      copper.Insert(contact->GetLayer());
    else
      copper.InsertRange(1, 16);
    // With layers 1 and 20 asked for, a pad is left with layer 1, while an SMD on layer 16 is left
    // with none and is skipped.
    copper &= layers;
    if (!copper.Any())
      continue;
    int32_t cx = 0, cy = 0;
    contact->GetCenter(cx, cy);
    table.MarkUsedAt(cx, cy, copper);
  }
}

// ---- contacts ----

oContact* oPackage::FindContact(const QString& name) const
{
  for (oContact* contact : PackageDetail::Contacts(*this))
    if (contact->GetName() == name)
      return contact;
  return nullptr;
}

int oPackage::CountContacts() const
{
  return int(PackageDetail::Contacts(*this).size());
}

bool oPackage::HasContacts() const
{
  return CountContacts() > 0;
}

bool oPackage::HasOnlySmds() const
{
  for (oContact* contact : PackageDetail::Contacts(*this))
    if (!contact->ToSmd())
      return false;
  // Also true for a package without contacts.
  return true;
}

bool oPackage::IsBga() const
{
  if (!HasOnlySmds())
    return false;
  // The sets count distinct centre coordinates, so a single contact off the grid adds a column, a
  // row or both.
  QSet<int32_t> xs, ys;
  const std::vector<oContact*> contacts = PackageDetail::Contacts(*this);
  for (oContact* contact : contacts) {
    int32_t x = 0, y = 0;
    contact->GetCenter(x, y);
    xs.insert(x);
    ys.insert(y);
  }
  const int columns = xs.size();
  const int rows = ys.size();
  // The division rounds down: a 7 by 7 grid needs 49 / 2 = 24 contacts. 6 columns with 12 rows
  // fail, being 6 apart.
  return columns >= 6 && rows >= 6 && std::abs(columns - rows) <= 5 && int(contacts.size()) >= columns * rows / 2;
}

bool oPackage::HasText(const QString& text, Qt::CaseSensitivity sensitivity) const
{
  bool found = false;
  PackageDetail::ForEachChild(*this, [&](oAny* child) {
    // The whole text has to match, not a part of it.
    found = found || (child->ToText() && child->GetValue().compare(text, sensitivity) == 0);
  });
  return found;
}

oContact* oPackage::FindMatchingContact(const oContact* contact, bool byName) const
{
  if (byName)
    return FindContact(contact->GetName());
  int32_t x = 0, y = 0;
  contact->GetCenter(x, y);
  // Only the contact's own layer is passed, but a pad here matches on position alone, even when
  // the given contact is an SMD.
  return FindContactAt(x, y, cLayerSet(contact->GetLayer()));
}

QHash<QString, QString> oPackage::MapContactNames(const oPackage* other, bool byName) const
{
  QHash<QString, QString> names;
  for (oContact* contact : PackageDetail::Contacts(*this)) {
    const oContact* match = other->FindMatchingContact(contact, byName);
    // The null text keeps a contact without counterpart in the map. The mapping runs one way, so
    // two contacts may lead to the same name.
    names.insert(contact->GetName(), match ? match->GetName() : QString());
  }
  return names;
}

// ---- copies ----

oPackage* oPackage::CopyIntoDrawing(oAny* container, oAny* before) const
{
  oLibrary* library = ProvideDesignLibrary(container, GetLibrary(), nullptr);
  return library ? CopyIntoLibrary(library, before) : nullptr;
}

oPackage* oPackage::CopyIntoLibrary(oLibrary* library, oAny* before) const
{
  oPackage* existing = library->FindPackage(GetName());
  // An equal package is reused and before then has no effect; one that merely has the same name
  // does not prevent the copy.
  if (existing && existing->Equals(this))
    return existing;
  return oLibraryAsset::CopyIntoLibrary(library, before, false)->ToPackage();
}


// ---- copper of board packages ----

namespace PackageDetail {

// The copper wires of a package by layer and end point, each list in list order.
class cWireEnds
{
public:
  explicit cWireEnds(const oPackage& package)
  {
    ForEachChild(package, [&](oAny* child) {
      oWire* wire = child->ToWire();
      if (!wire || !IsCopperLayer(wire->GetLayer()))
        return;
      for (bool second : {false, true}) {
        // Wires are listed under both ends, so a chain can be entered from either side.
        std::vector<oWire*>& list = m_ends[Key(wire->GetLayer(), wire->GetEndPoint(second))];
        // A wire whose ends coincide is listed once.
        if (list.empty() || list.back() != wire)
          list.push_back(wire);
      }
    });
  }
  const std::vector<oWire*>& At(int layer, tPoint point) const
  {
    // One shared empty list stands for points without wires, so At can return a reference and does
    // not add entries to the map.
    static const std::vector<oWire*> none;
    const auto entry = m_ends.find(Key(layer, point));
    return entry == m_ends.end() ? none : entry->second;
  }

private:
  using tKey = std::tuple<int, int32_t, int32_t>;
  // The layer is part of the key, so wires that meet at a point on different layers are not
  // joined.
  static tKey Key(int layer, tPoint point) { return tKey(layer, point.x, point.y); }
  std::map<tKey, std::vector<oWire*>> m_ends;
};

// Attaches the chain of untaken wires that continues at the point, depth first in list
// order. The walk keeps its own stack, so that a chain as long as a crafted file likes
// cannot exhaust the call stack.
void FollowChain(const cWireEnds& ends, oContact* contact, tPoint start, int layer)
{
  // One point of the walk: its wires, the place to resume in them, and the point itself. The
  // pointer stays good because the map does not change after construction.
  struct tFrame {
    const std::vector<oWire*>* wires;
    size_t next;
    tPoint point;
  };
  std::vector<tFrame> stack{{&ends.At(layer, start), 0, start}};
  while (!stack.empty()) {
    tFrame& frame = stack.back();
    oWire* wire = nullptr;
    while (frame.next < frame.wires->size() && !wire) {
      oWire* candidate = (*frame.wires)[frame.next++];
      // The wire just followed is listed at its far end too; the flag keeps the walk from turning
      // back or circling. From A with wires A-B and B-C, A-B is attached, then skipped at B, where
      // B-C follows.
      if (!candidate->HasFlags(ofCopperTaken))
        wire = candidate;
    }
    if (!wire) {
      stack.pop_back();
      continue;
    }
    contact->AttachWire(wire);
    wire->SetFlags(ofCopperTaken);
    // Entered at end 0, the wire continues at its second end, otherwise at its first. This must be
    // read before the push, which may move the stack's storage and leave frame dangling.
    const tPoint other = wire->GetEndPoint(wire->GetEndAt(frame.point) == 0);
    stack.push_back({&ends.At(layer, other), 0, other});
  }
}

} // namespace PackageDetail

void oPackage::UpdateConnectedCopper()
{
  // Only this calculation marks copper, and only among the package's own children; every
  // placed element runs it while a board loads, so nothing deeper is visited.
  ClearFlags(PackageDetail::ofCopperTaken);
  // One walk does all that a package without copper needs, which most placed ones are.
  bool copper = false;
  PackageDetail::ForEachChild(*this, [&](oAny* child) {
    // All flags must be cleared before the first chain is followed, or wires marked by an earlier
    // run would be passed over.
    child->ClearFlags(PackageDetail::ofCopperTaken);
    if (oContact* contact = child->ToContact())
      contact->ClearAttachedWires();
    else
      copper = copper || ((child->ToWire() || child->ToPolygon()) && PackageDetail::IsCopperLayer(child->GetLayer()));
  });
  // The contacts have lost their old attachments by now, so leaving here is a complete result.
  if (!copper)
    return;
  const std::vector<oContact*> contacts = PackageDetail::Contacts(*this);
  const PackageDetail::cWireEnds ends(*this);
  // Several contacts can share a centre, such as SMDs on layers 1 and 16, hence a list of indices
  // for each point.
  std::map<std::pair<int32_t, int32_t>, std::vector<size_t>> centres;
  for (size_t i = 0; i < contacts.size(); ++i) {
    int32_t x = 0, y = 0;
    contacts[i]->GetCenter(x, y);
    centres[{x, y}].push_back(i);
  }
  // The layers on which each contact already has its polygon.
  QHash<const oContact*, cLayerSet> polygonLayers;
  PackageDetail::ForEachChild(*this, [&](oAny* child) {
    const int layer = child->GetLayer();
    if (!PackageDetail::IsCopperLayer(layer))
      return;
    if (oWire* wire = child->ToWire()) {
      // The contacts at either end, in list order.
      const tPoint first = wire->GetEndPoint(false), second = wire->GetEndPoint(true);
      // A copy, because the contacts of the other end are added to it and centres must stay as it
      // is.
      std::vector<size_t> candidates = centres[{first.x, first.y}];
      for (size_t index : centres[{second.x, second.y}])
        if (std::find(candidates.begin(), candidates.end(), index) == candidates.end())
          candidates.push_back(index);
      // Index order is contact order. It matters because the first contact to follow a chain takes
      // its wires: with 4 at the first end and 2 at the second, 2 goes first.
      std::sort(candidates.begin(), candidates.end());
      for (size_t index : candidates) {
        oContact* contact = contacts[index];
        if (!PackageDetail::ContactLiesOn(contact, layer))
          continue;
        int32_t x = 0, y = 0;
        contact->GetCenter(x, y);
        const int end = wire->GetEndAt(x, y);
        // A wire ending on the centre is attached even if a chain has already taken it, so a wire
        // between two pads belongs to both. It is marked before the chain is followed, since it is
        // listed at its far end too.
        contact->AttachWire(wire);
        wire->SetFlags(PackageDetail::ofCopperTaken);
        PackageDetail::FollowChain(ends, contact, wire->GetEndPoint(end == 0), layer);
      }
    } else if (oPolygon* polygon = child->ToPolygon()) {
      if (polygon->pour == ppCutout)
        return;
      const tContourList contour = polygon->GetContour(nullptr);
      if (!contour)
        return;
      for (oContact* contact : contacts) {
        // A contact that has its polygon on this layer is passed over, so a second polygon
        // covering it can go to a later contact.
        if (!PackageDetail::ContactLiesOn(contact, layer) || polygonLayers.value(contact).Contains(layer))
          continue;
        int32_t x = 0, y = 0;
        contact->GetCenter(x, y);
        // Only the centre is tested; a polygon that merely touches the contact's edge does not
        // count.
        if (!PointInPolygon(x, y, contour.get()))
          continue;
        contact->AttachWire(polygon);
        polygon->SetFlags(PackageDetail::ofCopperTaken);
        polygonLayers[contact] += layer;
        // A polygon goes to one contact at most, the first that qualifies.
        break;
      }
    }
  });
}

void oPackage::FollowWireChain(oContact* contact, int32_t x, int32_t y, int layer)
{
  // Indexes the whole package anew at each call and clears no flags, so wires already marked are
  // skipped. UpdateConnectedCopper builds the index once for its many chains instead.
  PackageDetail::FollowChain(PackageDetail::cWireEnds(*this), contact, tPoint(x, y), layer);
}

// ---- XML ----

cXmlChildReaders& oPackage::ChildReaders()
{
  // Built at the first call from a copy of the drawing readers, so the three tags added here do
  // not reach that table. Callers share the one instance and can change it.
  static cXmlChildReaders readers = [] {
    cXmlChildReaders table = DrawingChildReaders();
    table.Register(QStringLiteral("pad"), ReadXmlPad);
    table.Register(QStringLiteral("smd"), ReadXmlSmd);
    table.Register(QStringLiteral("hole"), ReadXmlHole);
    return table;
  }();
  return readers;
}

const QStringList& oPackage::ChildTags()
{
  // ReadXmlPackage passes this list along with the reader table, so a new kind of child has to be
  // entered in both.
  static const QStringList tags{"wire", "pad", "smd", "text", "circle", "hole", "rectangle", "polygon", "frame", "dimension"};
  return tags;
}

void ReadXmlPackage(cXmlReadContext& reader, oLibrary* library)
{
  oLibraryAsset* asset = oLibraryAsset::ReadXmlAsset(
    reader, new oPackage(library), oPackage::ChildReaders(), oPackage::ChildTags(), xntPads,
    [library](const QString& name) { return library->FindPackage(name) != nullptr; });
  oPackage* package = asset ? asset->ToPackage() : nullptr;
  if (!package)
    return;
  // Must follow the reading of the children, as a chain can only be followed once its wires are
  // all present. Outside a board the contacts get no copper here.
  if (package->GetBoard())
    package->UpdateConnectedCopper();
  library->Insert(package);
}
