// The packages of a board's elements: giving an element a new package with its
// connections carried over through a pad map, and bringing the board's packages up to
// a new library version.
#include "model/o_board.h"

#include "checks/o_projec.h"
#include "kelvoassert.h"
#include "library/lbrupdate.h"
#include "messages.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_smd.h"
#include "model/o_wire.h"
#include "u_ctrl/commandtext.h"

#include <QMultiHash>

#include <memory>

namespace BoardPackages {

// The stand-in for a pad map entry without a route tag; never stored.
const QString UnknownTag = QStringLiteral("rcUnknown");

// Copper of a signal that a move of the element would take along.
constexpr uint32_t AttachedMark = 0x200;

// What is remembered of a connection before the package changes: the reference, which its signal
// owns, the old pad name for the lookup in the pad map, and the old contact's centre, where
// attached copper ends.
struct tContactRefState {
  oContactRef* reference;
  QString pad;
  tPoint position;
};

// Compares whole entries as text, so "1" to "1" passes and "1" to "2" does not. An empty map
// counts as identity.
bool IsIdentityMap(const QHash<QString, QString>& map)
{
  for (auto it = map.constBegin(); it != map.constEnd(); ++it)
    if (it.key() != it.value())
      return false;
  return true;
}

// Null when the board has no partner or the partner's root is no schematic.
oSchematicBase* PartnerSchematic(oBoard* board)
{
  oDrawing* partner = board->GetPartnerDrawing(nullptr);
  oAny* root = partner ? partner->GetRootObject() : nullptr;
  return root ? root->ToSchematicBase() : nullptr;
}

// Without a schematic no element counts as having a part, so the updates below then treat all
// elements as the board's own.
bool HasPartNamed(const oSchematicBase* schematic, const QString& name)
{
  return schematic && schematic->FindPart(name);
}

} // namespace BoardPackages

// Swaps an element's package in this order: copy the package into the drawing, record connections
// and mark attached copper, break the pad map into single pads, set the package, then move
// references and copper. A null package removes the element. A connected pad that padMap does not
// mention loses its connection, so an empty map must not be passed to mean unchanged names when
// the packages differ.
void oBoard::PlaceElementPackage(oElement* element, oPackage* package, const QHash<QString, QString>& padMap,
                                 bool dropUnused, int* rippedWires)
{
  using namespace BoardPackages;
  if (!element)
    return;
  if (!package) {
    // The removal happens between the two events, so the resume has to be reached once the suspend
    // was sent.
    cProjectEvent suspend(peSuspendAnnotation, this);
    HandleEvent(suspend);
    element->Redraw(IdentityTransformation, nullptr);
    RemoveChild(element);
    cProjectEvent resume(peResumeAnnotation, this);
    HandleEvent(resume);
    return;
  }
  oPackage* old = element->GetPackage();
  if (!old)
    return;
  // Nothing to do only if content, library and pad names all stay the same. An equal package with
  // swapped pads still has to go through.
  if (package->Equals(old) && GetNamePair(package->GetLibrary()) == GetNamePair(old->GetLibrary()) &&
      IsIdentityMap(padMap))
    return;
  // A namesake of another make in the board's library steps aside, so that the copy keeps
  // the name and the elements that follow find it.
  if (oLibrary* own = package->GetLibrary() ? FindLibrary(GetNamePair(package->GetLibrary())) : nullptr)
    if (own != package->GetLibrary())
      own->RenameClashingPackage(package);
  oPackage* placed = package->CopyIntoDrawing(this, nullptr);
  // The element and its signals are untouched up to here, so a failed copy leaves them as they
  // were.
  if (!placed)
    return;

  // The connections of the element as they are now, and the copper attached to them.
  std::vector<tContactRefState> states;
  // Has to run before SetPackage, while the contacts still give their old names and centres.
  for (oAny* entry : Entries(m_signals))
    for (oAny* child : Entries(entry->ToSignal()->GetChildren()))
      if (oContactRef* reference = child->ToContactRef())
        if (reference->GetElement() == element && reference->GetContact()) {
          int32_t x, y;
          reference->GetContact()->GetCenter(x, y);
          states.push_back({reference, reference->GetContact()->GetName(), tPoint(x, y)});
          for (oAny* copper : Entries(entry->ToSignal()->GetChildren())) {
            const oWire* wire = copper->ToWire();
            int32_t cx = 0, cy = 0;
            if (copper->ToVia())
              copper->GetCenter(cx, cy);
            // Copper counts as attached only when a wire end or a via centre lies exactly on the
            // contact's centre.
            if ((wire && wire->GetEndAt(x, y) >= 0) || (copper->ToVia() && cx == x && cy == y))
              copper->SetFlags(AttachedMark);
          }
        }
  element->Redraw(IdentityTransformation, nullptr);

  // An entry is one pad each, or a leading word and several pads on both sides, where the value's
  // leading word is the route tag. Key "A 1 2" with value "all 2 3 4": pad 2 keeps its name, pad 1
  // gets 3 as the next one left, and 4 is extra, listed under both 1 and 2. Pads 2, 3 and 4 all
  // get the tag "all".
  QHash<QString, QString> successor;
  QHash<QString, QString> tagOf;
  QHash<QString, QString> oldTagOf;
  QMultiHash<QString, QString> extraPads;
  std::vector<std::pair<QString, QString>> extraConnections;
  for (auto entry = padMap.constBegin(); entry != padMap.constEnd(); ++entry) {
    QStringList k = entry.key().split(QLatin1Char(' '));
    QStringList v = entry.value().split(QLatin1Char(' '));
    // Index of the first pad: 1 skips the leading word, 0 is for a key of a single pad, whose tag
    // is then unknown.
    const int s = k.size() >= 2 ? 1 : 0;
    const QString tag = k.size() >= 2 ? v.value(0) : UnknownTag;
    // Pads of the same name first.
    for (int j = s; j < k.size();) {
      QString taken;
      for (int i = s; i < v.size(); ++i)
        if (v[i] == k[j]) {
          taken = v.takeAt(i);
          break;
        }
      successor[k[j]] = taken;
      tagOf[taken] = tag;
      // A matched pad is taken out of k, which moves the next one to index j; only an unmatched
      // pad advances j. What is left in k goes on to the pairing in order.
      if (taken.isEmpty())
        ++j;
      else
        k.removeAt(j);
    }
    // The rest in order.
    for (int j = s; j < k.size() && v.size() > s; ++j) {
      const QString next = v.takeAt(s);
      successor[k[j]] = next;
      tagOf[next] = tag;
    }
    // New pads without an old one join the signal of the pin's old pads.
    if (v.size() > s) {
      // Splits the key afresh, because k has lost the pads matched by name and the extra pads
      // belong to all old ones.
      const QStringList all = entry.key().split(QLatin1Char(' '));
      for (int i = s; i < v.size(); ++i) {
        for (int j = s; j < all.size(); ++j)
          extraPads.insert(all[j], v[i]);
        tagOf[v[i]] = tag;
      }
    }
  }

  // Keeps the old contacts alive until their references have moved on.
  const std::unique_ptr<oAny> oldPlacement(element->Duplicate());
  // From here on the element's contacts are the new ones; old names and centres come only from the
  // recorded states.
  element->SetPackage(placed);
  oPackage* newPlaced = element->GetPlacedPackage();

  for (const tContactRefState& state : states) {
    oContactRef* reference = state.reference;
    oSignal* signal = reference->Parent() ? reference->Parent()->ToSignal() : nullptr;
    if (!signal)
      continue;
    const QString signalName = signal->GetName();
    // Empty both for a pad mapped to nothing and for one missing from the map.
    const QString next = successor.value(state.pad);
    oldTagOf[next] = reference->GetRouteTag();
    oContact* contact = next.isEmpty() || !newPlaced ? nullptr : newPlaced->FindContact(next);
    if (!contact) {
      // No successor, or one the new package lacks: the connection is dropped.
      signal->RemoveChild(reference);
    } else {
      QString tag = tagOf.value(next, UnknownTag);
      // The map gave no tag, so the reference keeps the one it had.
      if (tag == UnknownTag)
        tag = reference->GetRouteTag();
      reference->SetContact(contact, tag);
      int32_t x1, y1;
      contact->GetCenter(x1, y1);
      const tPoint from = state.position, to(x1, y1);
      // Copper needs no change when the new contact lies where the old one was.
      if (from != to)
        for (oAny* child : Entries(signal->GetChildren())) {
          if (!child->HasFlags(AttachedMark))
            continue;
          if (oWire* wire = child->ToWire()) {
            // Both can be true when the wire starts and ends on the pad; then both ends move.
            const bool first = wire->OneEnd() == from, second = wire->OtherEnd() == from;
            if (!first && !second)
              continue;
            // With a counter passed in, attached wires are deleted and counted instead of moved,
            // and vias stay in place. The counter is only added to, so the caller sets its start
            // value.
            if (rippedWires) {
              ++*rippedWires;
              signal->RemoveChild(wire, true);
              continue;
            }
            ModifyObjectUndoable(wire, [wire, first, second, to] {
              if (first)
                wire->MoveEnd(false, to, true);
              if (second)
                wire->MoveEnd(true, to, true);
            });
            // A wire that the move left empty is removed.
            if (wire->Empty())
              signal->RemoveChild(wire, true);
          } else if (oVia* via = child->ToVia(); via && !rippedWires) {
            int32_t vx, vy;
            via->GetCenter(vx, vy);
            if (vx == from.x && vy == from.y)
              ModifyObjectUndoable(via, [via, to] { via->SetCenter(to.x, to.y); });
          }
        }
    }
    // Connects each extra pad once, to the signal of the first recorded pad that lists it. With 4
    // listed under 1 and 2, pad 1 takes it and the inner loop also erases the entry under 2, so 4
    // can't land in two signals.
    while (extraPads.contains(state.pad)) {
      const QString pad = extraPads.value(state.pad);
      extraConnections.emplace_back(signalName, pad);
      for (auto it = extraPads.begin(); it != extraPads.end();) {
        if (it.value() == pad)
          it = extraPads.erase(it);
        else
          ++it;
      }
    }
  }

  for (const auto& [signalName, pad] : extraConnections) {
    // Looked up by name after all references have moved; if no signal has that name any more, the
    // pad stays unconnected.
    oSignal* signal = FindSignal(signalName);
    oContact* contact = newPlaced ? newPlaced->FindContact(pad) : nullptr;
    if (!signal || !contact)
      continue;
    QString tag = tagOf.value(pad, UnknownTag);
    if (tag == UnknownTag)
      tag = oldTagOf.value(pad, UnknownTag);
    auto* reference = new oContactRef();
    reference->Set(element, contact, tag == UnknownTag ? QString() : tag);
    signal->Add(reference);
  }

  for (oAny* entry : Entries(m_signals))
    for (oAny* child : Entries(entry->ToSignal()->GetChildren()))
      child->ClearFlags(AttachedMark);
  element->Redraw(IdentityTransformation, nullptr);
  if (dropUnused && old->Parent() && !old->IsInOwner())
    old->Parent()->RemoveChild(old);
}

// ---- Library updates ----

bool oBoard::UpdateLibraryPackage(const oLibrary* library, const oPackage* package, const oPackage3d* package3d,
                                  uint32_t& counter, QStringList& packageConflicts, QStringList& package3dConflicts)
{
  using namespace BoardPackages;
  // True means done or nothing to do, so a library the board doesn't have is no error. False comes
  // only from a package update that failed. With a package given, just that one and its 3D package
  // are updated; without one, package3d is ignored and the whole library is gone through.
  if (!library)
    return true;
  oLibrary* own = FindLibrary(GetNamePair(library));
  if (!own)
    return true;
  const oSchematicBase* schematic = PartnerSchematic(this);
  const oLibrary* schematicLibrary = schematic ? schematic->FindLibrary(GetNamePair(library)) : nullptr;
  const auto packageConflict = [&](const oPackage* incoming) {
    // A package that the partner schematic's library holds in an outdated form is not updated from
    // the board; it is skipped, and the conflict list is handed to the check. Without a partner
    // schematic there is no conflict.
    return schematicLibrary && IsPackageOutdated(schematicLibrary, incoming, &packageConflicts);
  };
  const auto package3dConflict = [&](const oPackage3d* incoming) {
    return schematicLibrary && IsPackage3dOutdated(schematicLibrary, incoming, &package3dConflicts);
  };
  if (package) {
    oPackage* old = own->FindPackage(package->GetName());
    if (!old)
      return true;
    // May be null, here or when no 3D package was given; UpdatePackage3d accepts that and does
    // nothing.
    oPackage3d* old3d = package3d ? own->FindPackage3dByUrn(package3d->GetUrn(), false) : nullptr;
    if (packageConflict(package) || (package3d && package3dConflict(package3d)))
      return true;
    if (!UpdatePackage(old, package, 1, counter))
      return false;
    UpdatePackage3d(old3d, package3d, 1, counter);
    return true;
  }
  for (oPackage* old : own->GetPackages()) {
    const oPackage* incoming = library->FindPackage(old->GetName());
    if (incoming && !packageConflict(incoming) && !UpdatePackage(old, incoming, 0, counter))
      return false;
  }
  for (oPackage3d* old : own->GetPackages3d()) {
    const oPackage3d* incoming = library->FindPackage3dByUrn(old->GetUrn(), false);
    if (incoming && !package3dConflict(incoming) && !UpdatePackage3d(old, incoming, 0, counter))
      return false;
  }
  return true;
}

// Works in two phases: choose a pad map and check it against every connected pad, then change
// elements, 3D packages and the library. Each failure returns from the first phase, so the board
// is still unchanged then.
bool oBoard::UpdatePackage(oPackage* old, const oPackage* package, int compareMode, uint32_t& counter)
{
  using namespace BoardPackages;
  if (!old || !package || old->Equals(package))
    return true;
  std::vector<oElement*> users;
  for (oAny* entry : Entries(m_elements))
    if (entry->ToElement()->GetPackage() == old)
      users.push_back(entry->ToElement());
  // The pads some element has connected.
  QSet<QString> used;
  for (oElement* element : users)
    for (oAny* contact : element->GetContacts())
      if (FindSignalOfContact(element, contact->GetName()) && old->FindContact(contact->GetName()))
        used.insert(contact->GetName());
  // Narrows a proposal to connected pads, so that a pad nobody uses has no say in the choice of
  // the map.
  const auto usedOnly = [&used](const QHash<QString, QString>& proposal) {
    QHash<QString, QString> kept;
    for (auto it = proposal.constBegin(); it != proposal.constEnd(); ++it)
      if (used.contains(it.key()))
        kept.insert(it.key(), it.value());
    return kept;
  };
  const QHash<QString, QString> byName = usedOnly(old->MapContactNames(package, true));
  const QHash<QString, QString> byPosition = usedOnly(old->MapContactNames(package, false));
  const QString fullName = package->GetName() + QLatin1Char('@') +
                           (package->GetLibrary() ? package->GetLibrary()->GetName() : QString());
  Q_UNUSED(compareMode);
  const tNameMap* map = ChooseNameMapping(QString(), QStringLiteral("package"), fullName, QStringLiteral("pads"),
                                          byName, byPosition, false, nullptr);
  // No map was chosen: the counter gets its bit and the update ends.
  if (!map) {
    counter |= 0x1000;
    return false;
  }
  for (oElement* element : users)
    for (oAny* contact : element->GetContacts())
      if (oSignal* signal = FindSignalOfContact(element, contact->GetName()))
        if (map->value(contact->GetName()).isEmpty()) {
          ShowError(TR("Pad %1 of element %2 is connected to signal %3, but can't be mapped\nto any pad in the new "
                       "version of package %4.")
                        .arg(contact->GetName(), element->GetName(), signal->GetName(), package->GetName()));
          counter |= 0x8000;
          return false;
        }
  const oSchematicBase* schematic = PartnerSchematic(this);
  oPackage* placed = nullptr;
  for (oElement* element : users) {
    // An element that has a part of its name in the schematic is not changed from here.
    if (HasPartNamed(schematic, element->GetName()))
      continue;
    // The old package must stay for now: the elements still to come and the 3D packages below
    // refer to it. Hence no dropping of unused packages here; the end of this method sees to it.
    PlaceElementPackage(element, const_cast<oPackage*>(package), *map, false);
    placed = element->GetPackage();
    counter |= 0x2;
  }
  if (oLibrary* library = old->Parent() ? old->Parent()->ToLibrary() : nullptr)
    for (oPackage3d* package3d : library->GetPackages3dOfPackage(old)) {
      // When no element was placed, the new package has not been copied into the drawing yet, so
      // it is copied here.
      oPackage* replacement = placed ? placed : package->CopyIntoDrawing(this, nullptr);
      QList<oPackage*> packages = package3d->GetPackages();
      // Edits a local copy of the list; the 3D package itself changes only in the undoable step
      // below.
      for (oPackage*& entry : packages)
        if (entry == old)
          entry = replacement;
      ModifyObjectUndoable(package3d, [package3d, packages] { package3d->SetPackages(packages); });
    }
  if (old->Parent() && !old->IsInOwner())
    old->Parent()->RemoveChild(old);
  return true;
}

// Gives the new 3D package to the elements that use the old one and have no part in the schematic.
// It returns true on every path, null arguments included.
bool oBoard::UpdatePackage3d(oPackage3d* old, const oPackage3d* package3d, int compareMode, uint32_t& counter)
{
  using namespace BoardPackages;
  if (!old || !package3d || old->Equals(package3d))
    return true;
  const oSchematicBase* schematic = PartnerSchematic(this);
  for (oAny* entry : Entries(m_elements)) {
    oElement* element = entry->ToElement();
    if (element->GetPackage3d() != old || HasPartNamed(schematic, element->GetName()))
      continue;
    element->SetPackage3d(package3d->CopyIntoDrawing(this, nullptr));
    counter |= 0x2;
  }
  if (old->Parent() && !old->IsInOwner())
    old->Parent()->RemoveChild(old);
  return true;
}

// ---- Snapping copper onto contacts ----

void oBoard::SnapSignalsToContacts(oElement* element)
{
  // An element without a placed package has no contacts to snap to.
  if (!element || !element->GetPlacedPackage())
    return;
  for (oAny* contact : element->GetContacts()) {
    const oAny* reference = contact->ToContact() ? contact->ToContact()->GetContactRef() : nullptr;
    oSignal* signal = reference && reference->Parent() ? reference->Parent()->ToSignal() : nullptr;
    // Contacts without a signal are skipped, as are signals that belong to another owner than this
    // board.
    if (!signal || signal->Parent() != this)
      continue;
    int32_t x, y;
    contact->GetCenter(x, y);
    // An SMD is met on its own layer, any other contact on layer 17.
    signal->SnapToPoint(contact->ToSmd() ? contact->GetLayer() : 17, x, y);
    // Wires attached to the contact offer further points: both their ends, each on the wire's own
    // layer.
    if (const oContainer* own = contact->ToContact()->GetAttachedWires())
      for (oAny* item : own->GetItems())
        if (const oWire* wire = item->ToWire()) {
          signal->SnapToPoint(wire->layer, wire->x1, wire->y1);
          signal->SnapToPoint(wire->layer, wire->x2, wire->y2);
        }
    // Checked once all points of the contact are done, because the signal is still needed for the
    // wire ends above.
    if (signal->Empty())
      RemoveChild(signal);
  }
}
