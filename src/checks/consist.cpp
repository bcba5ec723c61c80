/*
 * Compares a board with its schematic and answers whether they agree, adding a finding for the
 * differences it can place or describe. Each side is first gathered into maps under shared keys:
 * the part name for parts and elements, then part and pad name for connections. A matching step
 * sets flags on the entries, and later steps only read those flags to report. The order matters:
 * net class definitions and parts come first, and a serious difference there ends the run before
 * any connection is gathered. The findings list may be null, in which case only the answer is
 * produced.
 */
#include "checks/consist.h"

#include "checks/designrules.h"
#include "checks/erc.h"
#include "checks/supplylist.h"
#include "cstools.h"
#include "geometry/units.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "model/o_attribute.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_module.h"
#include "model/o_net.h"
#include "model/o_package3d.h"
#include "model/o_part.h"
#include "model/o_pin.h"
#include "model/o_pinref.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/o_symbol.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace ConsistDetail {

// Separates the two halves of a composed key so that different pairs cannot run together: part U1
// with pad 12 and part U11 with pad 2 would both give "U112" without it. Both sides must build
// their keys with it, or nothing matches.
const QString kTab = QStringLiteral("\t");
// What a finding shows for a library object that one side does not have.
const QString kNoObject = QStringLiteral("''");

QString RouteText(int route)
{
  return route == 1 ? QStringLiteral("any") : QStringLiteral("all");
}

QString FlagText(bool on)
{
  return on ? QStringLiteral("1") : QStringLiteral("0");
}

// The library that holds a library object, as a finding names it: "rcl.lbr".
QString LibraryFileName(const oAny* object)
{
  // The walk starts at the parent and stops at the nearest library going up. A null object, or one
  // with no library above it, yields the same placeholder as a missing object.
  for (const oAny* owner = object ? object->Parent() : nullptr; owner; owner = owner->Parent())
    if (const oLibrary* library = owner->ToLibrary())
      return library->GetName() + QStringLiteral(".lbr");
  return kNoObject;
}

QString NameOrNothing(const oAny* object)
{
  return object ? object->GetName() : kNoObject;
}

// The area of a box: its centre and half extents.
void AreaOfBox(const cBox& box, int32_t& x, int32_t& y, int32_t& halfWidth, int32_t& halfHeight)
{
  x = box.GetCenterX();
  y = box.GetCenterY();
  // The subtraction is done in 64 bits because a box may be wider than an int32_t can hold: from
  // -2000000000 to 2000000000 is 4000000000, while its half, 2000000000, fits again. An odd width
  // is cut down, so 5 gives 2.
  halfWidth = int32_t((int64_t(box.right) - box.left) / 2);
  halfHeight = int32_t((int64_t(box.top) - box.bottom) / 2);
}

} // namespace ConsistDetail

using namespace ConsistDetail;

// A null drawing, or one whose root is of another kind, leaves board or schematic null instead of
// failing here; the run then answers false at once.
cConsistencyChecker::cConsistencyChecker(oDrawing* boardDrawing, oDrawing* schematicDrawing, cErcErrorList* findings)
    : findings(findings), boardDrawing(boardDrawing), schematicDrawing(schematicDrawing)
{
  oAny* boardRoot = boardDrawing ? boardDrawing->GetRootObject() : nullptr;
  oAny* schematicRoot = schematicDrawing ? schematicDrawing->GetRootObject() : nullptr;
  board = boardRoot ? boardRoot->ToBoard() : nullptr;
  schematic = schematicRoot ? schematicRoot->ToSchematic() : nullptr;
}

// ---- The run ----

bool cConsistencyChecker::RunConsistencyCheck()
{
  // This test also covers the drawings themselves: the steps below use both without checking them
  // again, and a null drawing always leaves its root pointer null.
  if (!board || !schematic)
    return false;
  // Two flags steer the run. Differing class definitions set the first one right away, yet the
  // parts are still gathered and matched, so that unmatched parts and elements are reported in the
  // same run before it ends.
  cBusyCursor busy;
  // A stop leaves the rest uncompared; an inconsistency lets the following steps run.
  bool stop = !CompareNetClassDefinitions();
  bool inconsistent = false;

  CollectParts();
  CollectElements();
  MatchParts();

  // A part without an element only matters if its device has a package. Parts with no device or no
  // package, which have nothing to place, may be absent from the board.
  for (const QString& key : schParts.Keys()) {
    const tPartEntry& entry = *schParts.Find(key);
    const oDevice* device = entry.part->GetDevice();
    if ((entry.flags & Missing) && device && device->GetPackage()) {
      stop = true;
      ReportPart(304, entry.part, nullptr, key);
    }
  }
  // All three bits must be set, hence the comparison with the whole mask rather than a test for
  // non-zero. An extra element that has contacts but hangs on no signal carries only Missing and
  // HasContacts, so it is passed over.
  const uint32_t unmatchedConnected = Missing | HasContacts | InSignal;
  for (const QString& key : brdElements.Keys()) {
    const tElementEntry& entry = *brdElements.Find(key);
    if ((entry.flags & unmatchedConnected) != unmatchedConnected)
      continue;
    stop = true;
    if (findings) {
      int32_t x, y, halfWidth, halfHeight;
      AreaOfBox(entry.element->GetBoundingBox(), x, y, halfWidth, halfHeight);
      findings->push_back(new cErcError(305, cSheetID(), cErcError::NoArea, cErcError::NoArea, cErcError::NoArea,
                                        cErcError::NoArea, x, y, halfWidth, halfHeight, key));
    }
  }
  if (stop)
    return false;

  // Footprints, 3D packages and overrides, each a pass of its own.
  for (const uint32_t flag : {PackageDiffers, Package3dDiffers, OverrideDiffers}) {
    // The elements are walked once per flag, so the findings come grouped by kind: all footprints,
    // then all 3D packages, then all overrides. An element with two differences gets a finding in
    // each group.
    for (const QString& key : brdElements.Keys()) {
      const tElementEntry& entry = *brdElements.Find(key);
      if (!(entry.flags & flag))
        continue;
      // Set before the part is looked up and whether or not findings are collected, so the answer
      // does not depend on anything being reported.
      stop = true;
      const tPartEntry* partEntry = schParts.Find(key);
      const oPart* part = partEntry ? partEntry->part : nullptr;
      if (!part)
        continue;
      const oElement* element = entry.element;
      if (flag == PackageDiffers) {
        const oDevice* device = part->GetDevice();
        const oPackage* own = device ? device->GetPackage() : nullptr;
        const oPackage* placed = element->GetPackage();
        ReportPart(306, part, element, key, NameOrNothing(own), own ? LibraryFileName(own) : kNoObject,
                   NameOrNothing(placed), placed ? LibraryFileName(placed) : kNoObject);
      } else if (flag == Package3dDiffers) {
        const oPackage3d* own = part->GetPackage3d();
        const oPackage3d* placed = element->GetPackage3d();
        ReportPart(313, part, element, key, NameOrNothing(own), own ? LibraryFileName(own) : kNoObject,
                   NameOrNothing(placed), placed ? LibraryFileName(placed) : kNoObject);
      } else {
        ReportPart(314, part, element, key, part->GetOverridePackage3dUrn(), part->GetOverridePackageUrn(),
                   element->GetOverridePackage3dUrn(), element->GetOverridePackageUrn());
      }
    }
  }
  // Values and populate states make the result false but do not end the run: connections can still
  // be compared by pad name when a value is wrong. The part's side is read with the variant stored
  // in its entry, as it was when the flags were set.
  for (const QString& key : schParts.Keys()) {
    const tPartEntry& entry = *schParts.Find(key);
    const tElementEntry* elementEntry = brdElements.Find(key);
    const oElement* element = elementEntry ? elementEntry->element : nullptr;
    if (!element)
      continue;
    if (entry.flags & ValueDiffers) {
      inconsistent = true;
      ReportPart(307, entry.part, element, key, entry.part->GetValue(entry.variant), element->GetValue());
    }
    if (entry.flags & PopulateDiffers) {
      inconsistent = true;
      ReportPart(308, entry.part, element, key, FlagText(entry.part->GetPopulate(entry.variant)),
                 FlagText(element->GetPopulate()));
    }
  }
  if (!CompareAttributes())
    inconsistent = true;
  // Differing footprints, 3D packages or overrides end the run only here, after values, populate
  // states and attributes have been reported too. Connections are gathered past this point only.
  if (stop)
    return false;

  // Both sides must be complete before they are matched, and the reports read the flags that
  // matching sets. The two collecting steps also fill the net class maps that the class comparison
  // below needs.
  CollectPinConnections();
  CollectPadConnections();
  MatchConnections();
  if (!ReportConnections())
    inconsistent = true;
  if (!CompareNetClassesOfNets())
    inconsistent = true;
  // Called on its own line so that it runs even when the result is already false; behind the && it
  // would be skipped and its finding lost.
  const bool sameVariant = CompareVariantSelection();
  return !inconsistent && sameVariant;
}

namespace ConsistDetail {

// The classes a drawing defines, in number order: the rules keep a slot for every class
// number, and a slot without a name defines none.
std::vector<const cNetClass*> DefinedNetClasses(const oDrawing* drawing)
{
  std::vector<const cNetClass*> classes;
  if (const cDesignRules* rules = drawing->GetDesignRules())
    for (int i = 0; i < rules->GetNetClassCount(); ++i)
      if (!rules->GetNetClassConst(i)->GetName().isEmpty())
        classes.push_back(rules->GetNetClassConst(i));
  return classes;
}

} // namespace ConsistDetail

bool cConsistencyChecker::CompareNetClassDefinitions()
{
  const std::vector<const cNetClass*> boardClasses = DefinedNetClasses(boardDrawing);
  const std::vector<const cNetClass*> schematicClasses = DefinedNetClasses(schematicDrawing);
  // With unequal counts the classes cannot be paired one to one, so the answer is false without a
  // finding. Otherwise they are paired by their place among the named classes, not by number: with
  // numbers 0, 1, 3 on one side and 0, 2, 3 on the other, 1 is held against 2.
  if (boardClasses.size() != schematicClasses.size())
    return false;
  bool equal = true;
  for (size_t i = 0; i < boardClasses.size(); ++i) {
    const cNetClass* own = schematicClasses[i];
    const cNetClass* placed = boardClasses[i];
    if (*own == *placed)
      continue;
    // The class comparison itself decides the result; the tests below only choose which findings
    // to write, so one class can give up to three. Each finding carries the schematic's class
    // number and no area on either drawing.
    equal = false;
    if (!findings)
      continue;
    auto report = [&](const QString& what, const QString& schematicText, const QString& boardText) {
      findings->push_back(new cErcError(303, cSheetID(), cErcError::NoArea, cErcError::NoArea, cErcError::NoArea,
                                        cErcError::NoArea, cErcError::NoArea, cErcError::NoArea, cErcError::NoArea,
                                        cErcError::NoArea, QString::number(own->GetNumber()), what, schematicText,
                                        boardText));
    };
    if (own->GetName() != placed->GetName())
      report(QStringLiteral("Name"), own->GetName(), placed->GetName());
    if (own->GetWidth() != placed->GetWidth())
      report(QStringLiteral("Width"), FormatLengthAuto(own->GetWidth(), 1), FormatLengthAuto(placed->GetWidth(), 1));
    if (own->GetDrill() != placed->GetDrill())
      report(QStringLiteral("Drill"), FormatLengthAuto(own->GetDrill(), 1), FormatLengthAuto(placed->GetDrill(), 1));
  }
  return equal;
}

// An exact comparison of the two names, in which two empty names count as equal. The finding puts
// the schematic's variant before the board's.
bool cConsistencyChecker::CompareVariantSelection()
{
  const QString own = schematicDrawing->GetSettings().currentVariant;
  const QString placed = boardDrawing->GetSettings().currentVariant;
  if (own == placed)
    return true;
  if (findings)
    findings->push_back(new cErcError(310, cSheetID(), cErcError::NoArea, cErcError::NoArea, cErcError::NoArea,
                                      cErcError::NoArea, cErcError::NoArea, cErcError::NoArea, cErcError::NoArea,
                                      cErcError::NoArea, own, placed));
  return false;
}

void cConsistencyChecker::ReportPart(int code, const oPart* part, const oElement* element, const QString& s1,
                                     const QString& s2, const QString& s3, const QString& s4, const QString& s5)
{
  // Leaving here also spares the search for the part on its sheets, which only a finding needs.
  // Without an element the board's area stays at NoArea, and without a sheet the default sheet ID
  // is used.
  if (!findings)
    return;
  cErcLocation area;
  const oSheet* sheet = LocatePart(part, nullptr, area);
  int32_t x = cErcError::NoArea, y = cErcError::NoArea;
  int32_t halfWidth = cErcError::NoArea, halfHeight = cErcError::NoArea;
  if (element)
    AreaOfBox(element->GetBoundingBox(), x, y, halfWidth, halfHeight);
  findings->push_back(new cErcError(code, sheet ? sheet->GetSheetID() : cSheetID(), area.x, area.y, area.halfWidth,
                                    area.halfHeight, x, y, halfWidth, halfHeight, s1, s2, s3, s4, s5));
}

// ---- Parts and elements ----

void cConsistencyChecker::CollectParts()
{
  // These entries come from the schematic's own part list and keep the default variant. Those
  // added from the hierarchical walk below take the part and the variant that the walk found.
  ForEachObject(schematic->GetParts(), [&](oAny* object) {
    tPartEntry entry;
    entry.part = object->ToPart();
    schParts.Insert(object->GetName(), entry);
  });
  // Among equal hierarchical names the walk's last one comes first in the map, and the
  // walk's last one is the one that stays.
  cHierarchicalPartMap hierarchical;
  schematic->CollectHierarchicalParts(hierarchical, nullptr, nullptr, nullptr);
  QHash<QString, bool> walked;
  for (const auto& found : hierarchical) {
    // Equal names follow each other through the map, and only the first one met is entered.
    // Dropping this test would pass later ones to Insert as well.
    if (walked.contains(found.first))
      continue;
    walked.insert(found.first, true);
    tPartEntry entry;
    entry.part = found.second.part;
    entry.variant = found.second.variant;
    schParts.Insert(found.first, entry);
  }
}

void cConsistencyChecker::CollectElements()
{
  ForEachObject(board->GetElements(), [&](oAny* object) {
    tElementEntry entry;
    entry.element = object->ToElement();
    // What the element brings on its own is noted now: HasContacts serves both the footprint test
    // and the search for extra elements, InSignal only the latter. Whether a part belongs to it is
    // decided in MatchParts.
    const oPackage* package = entry.element->GetPackage();
    if (package && package->HasContacts())
      entry.flags |= HasContacts;
    if (entry.element->HasContactRefs())
      entry.flags |= InSignal;
    brdElements.Insert(object->GetName(), entry);
  });
}

// Sets the flags on both maps, which must be filled by then. Missing means no partner on the other
// side: on a part no element, on an element no part. Value and populate differences are noted on
// the part alone, the others on the element too, because the run reads them from there.
void cConsistencyChecker::MatchParts()
{
  const bool ignorePackages =
      KelvoRc.GetInt(QStringLiteral("Cmd.Replace.IgnoreSchematicInBoard"), 0, true) != 0;
  int matches = 0;
  for (const QString& key : schParts.Keys()) {
    tPartEntry& part = *schParts.Find(key);
    tElementEntry* element = brdElements.Find(key);
    if (!element) {
      part.flags |= Missing;
      continue;
    }
    const oPart* own = part.part;
    const oElement* placed = element->element;
    const oDevice* device = own->GetDevice();
    const oPackage* package = device ? device->GetPackage() : nullptr;
    const oPackage* placedPackage = placed->GetPackage();
    // With a package in the schematic, the footprints agree if they are the same object or equal
    // in content; an element without a package then differs. The setting that ignores packages
    // switches off this half only. With no package in the schematic, the element may stand there
    // as long as it has no contacts.
    const bool packageDiffers =
        package ? !ignorePackages && package != placedPackage && !(placedPackage && package->Equals(placedPackage))
                : (element->flags & HasContacts) != 0;
    if (packageDiffers) {
      part.flags |= PackageDiffers;
      element->flags |= PackageDiffers;
    }
    const oPackage3d* package3d = own->GetPackage3d();
    const oPackage3d* placed3d = placed->GetPackage3d();
    // Agreement needs either no 3D package on both sides or one on each that is identical or
    // equal. One side alone having one counts as a difference.
    const bool same3d = (!package3d && !placed3d) ||
                        (package3d && placed3d && (package3d == placed3d || package3d->Equals(placed3d)));
    if (!same3d) {
      part.flags |= Package3dDiffers;
      element->flags |= Package3dDiffers;
    }
    if (own->GetValue(part.variant) != placed->GetValue())
      part.flags |= ValueDiffers;
    if (own->GetPopulate(part.variant) != placed->GetPopulate())
      part.flags |= PopulateDiffers;
    if (placed->GetOverridePackage3dUrn() != own->GetOverridePackage3dUrn() ||
        placed->GetOverridePackageUrn() != own->GetOverridePackageUrn()) {
      part.flags |= OverrideDiffers;
      element->flags |= OverrideDiffers;
    }
    element->flags |= Matched;
    ++matches;
  }
  // Each key stands for one element and is matched at most once, so equal numbers mean that no
  // element is left over and the second walk can be spared. With 10 elements and 9 matches, the
  // walk marks the one without Matched.
  if (matches < brdElements.Size())
    for (const QString& key : brdElements.Keys()) {
      tElementEntry& entry = *brdElements.Find(key);
      if (!(entry.flags & Matched))
        entry.flags |= Missing;
    }
}

bool cConsistencyChecker::CompareAttributes()
{
  bool equal = true;
  for (const QString& key : schParts.Keys()) {
    const tElementEntry* elementEntry = brdElements.Find(key);
    // A part without an element has no attributes to compare with; its absence was dealt with
    // earlier in the run.
    if (!elementEntry || !elementEntry->element)
      continue;
    const tPartEntry& entry = *schParts.Find(key);
    const QHash<QString, QString> attributes = entry.part->GetAllAttributes(true, entry.variant, true);
    // By name, so that the findings of one part come in a fixed order.
    QStringList names = attributes.keys();
    std::sort(names.begin(), names.end());
    for (const QString& name : names) {
      const QString& value = attributes[name];
      // The comparison goes from the schematic to the board only: an attribute that just the
      // element has is not looked at. The board's side is compared by its effective value.
      const oAttribute* placed = elementEntry->element->FindAttribute(name, false);
      if (!placed) {
        equal = false;
        ReportPart(311, entry.part, elementEntry->element, name, entry.part->GetName());
      } else if (placed->GetEffectiveValue() != value) {
        equal = false;
        ReportPart(312, entry.part, elementEntry->element, name, entry.part->GetName(), value,
                   placed->GetEffectiveValue());
      }
    }
  }
  return equal;
}

// ---- The schematic's connections ----

void cConsistencyChecker::AddPinConnection(oPart* part, const oAny* gate, const oAny* pin, const QString& partName,
                                           const QString& net, const cSheetID& sheet, uint32_t flags)
{
  // Turns one pin on a net into connections by pad, the only form in which the board can be
  // compared. Nothing is entered when the part has no device, the gate or pin is missing, or the
  // device yields no pads for the pin.
  const oDevice* device = part ? part->GetDevice() : nullptr;
  const oGate* ownGate = gate ? gate->ToGate() : nullptr;
  std::vector<oContact*> pads;
  int route = 0;
  if (!device || !ownGate || !pin || !device->GetPadsOfPin(ownGate, pin, pads, route))
    return;
  // A pin may lead to several pads, and each becomes an entry with the same net and route. If pin
  // GND of U1 goes to pads 4 and 8, the board is later asked for U1 with 4 and U1 with 8
  // separately.
  for (const oContact* pad : pads) {
    tPinConnection entry;
    entry.flags = flags;
    entry.sheet = sheet;
    entry.net = net;
    entry.part = part;
    entry.partName = partName;
    entry.gate = ownGate->GetName();
    entry.pad = pad->GetName();
    entry.pin = pin->GetName();
    entry.route = route;
    schConnections.Insert(partName + kTab + pad->GetName(), entry);
  }
}

void cConsistencyChecker::CollectPinConnections()
{
  // The first of three sources: pin references drawn on the schematic's own sheets, whose part and
  // net names are taken as they are. The class of each net is noted even if no pin hangs on it.
  ForEachObject(schematic->GetSheets(), [&](oAny* object) {
    oSheet* sheet = object->ToSheet();
    const cSheetID id = sheet->GetSheetID();
    ForEachObject(sheet->GetNets(), [&](oAny* netObject) {
      const oNet* net = netObject->ToNet();
      schNetClasses.Insert(net->GetName(), net->GetNetClass());
      ForEachObject(net->GetChildren(), [&](oAny* segmentObject) {
        const oSegment* segment = segmentObject->ToSegment();
        if (!segment)
          return;
        ForEachObject(segment->GetChildren(), [&](oAny* child) {
          const oPinRef* reference = child->ToPinRef();
          oInstance* instance = reference ? reference->GetInstance() : nullptr;
          if (!instance || !instance->GetPart())
            return;
          AddPinConnection(instance->GetPart(), instance->GetGate(), reference->GetPin(),
                           instance->GetPart()->GetName(), net->GetName(), id, 0);
        });
      });
    });
  });

  // The second source: pins drawn inside modules. References whose part does not belong to a
  // module are skipped, as they are not to be resolved through module instances. A part name
  // inside a module is not yet a name the board knows, so each resolved entry supplies its own
  // part name, net name and class.
  for (const oPinRef* reference : schematic->GetAllPinRefs()) {
    const oAny* segment = reference->Parent();
    const oAny* owner = segment ? segment->Parent() : nullptr;
    const oNet* net = owner ? owner->ToNet() : nullptr;
    oInstance* instance = reference->GetInstance();
    oPart* part = instance ? instance->GetPart() : nullptr;
    const oAny* partOwner = part ? part->Parent() : nullptr;
    const oModule* module = partOwner ? partOwner->ToModule() : nullptr;
    if (!net || !module)
      continue;
    HierarchyNameList entries;
    module->ResolveNetThroughInstances(entries, net->GetName(), part, net->GetNetClass(), nullptr, nullptr);
    // The sheet is the one the instance is drawn on, even though the resolved names belong to a
    // use of the module elsewhere; without such a sheet the default ID is kept.
    const oAny* sheet = instance->Parent();
    const cSheetID id = sheet && sheet->ToSheet() ? sheet->ToSheet()->GetSheetID() : cSheetID();
    for (const HierarchyNameEntry& entry : entries) {
      schNetClasses.Insert(entry.netName, entry.netClass);
      AddPinConnection(part, instance->GetGate(), reference->GetPin(), entry.partName, entry.netName, id, 0);
    }
  }
  CollectImplicitPowerConnections(nullptr);
}

void cConsistencyChecker::CollectImplicitPowerConnections(const oModule* module)
{
  // The same steps serve the schematic and a module: null stands for the schematic itself.
  // Supplies are gathered per base, so pins in a module are looked up among that module's own
  // sheets.
  const oSchematicBase* base = module ? static_cast<const oSchematicBase*>(module) : schematic;
  SheetSupplyList supplies(base);
  QHash<QString, oInstance*> placed;
  ForEachObject(base->GetSheets(), [&](oAny* sheet) {
    ForEachObject(sheet->ToSheet()->GetInstances(), [&](oAny* object) {
      oInstance* instance = object->ToInstance();
      if (!instance->GetPart() || !instance->GetGate())
        return;
      const QString key = instance->GetPart()->GetName() + kTab + instance->GetGate()->GetName();
      // The first instance met for a part and gate stays; later ones do not replace it.
      if (!placed.contains(key))
        placed.insert(key, instance);
    });
  });
  ForEachObject(base->GetParts(), [&](oAny* object) {
    oPart* part = object->ToPart();
    const oDeviceSet* deviceSet = part->GetDeviceSet();
    if (!deviceSet)
      return;
    // A separate flag is kept because null is a possible answer of the search. The search runs at
    // most once per part, and only if one of its gates is not placed.
    bool partSheetKnown = false;
    oSheet* partSheet = nullptr;
    ForEachObject(deviceSet->GetGates(), [&](oAny* gateObject) {
      const oGate* gate = gateObject->ToGate();
      const oInstance* instance = placed.value(part->GetName() + kTab + gate->GetName());
      const oSheet* sheet = nullptr;
      if (instance) {
        sheet = instance->Parent() ? instance->Parent()->ToSheet() : nullptr;
      } else {
        if (!partSheetKnown) {
          partSheet = base->FindSheetOfPart(part, nullptr);
          partSheetKnown = true;
        }
        sheet = partSheet;
      }
      // A gate without a sheet is passed over, since the supply net is looked up by sheet number.
      // A placed gate uses the sheet of its instance, an unplaced one the sheet on which its part
      // was found.
      if (!sheet || !gate->GetSymbol())
        return;
      const cSheetID id = sheet->GetSheetID();
      for (const oPin* pin : gate->GetSymbol()->GetPins()) {
        // On a placed gate the supply list decides, as it knows the instance; a gate that is not
        // placed has no instance to ask about, so the pin is judged by its part and gate.
        const bool counts =
            instance ? supplies.IsImplicitSupplyPin(instance, pin) : IsPowerPin(part, gateObject, pin);
        if (!counts)
          continue;
        const QString net = supplies.GetSupplyNetName(id.number, pin->GetDisplayName());
        if (!module) {
          AddPinConnection(part, gate, pin, part->GetName(), net, id, ImplicitPower);
          continue;
        }
        HierarchyNameList entries;
        // The class is passed as 0 and the resolved classes are not entered in schNetClasses, so
        // implicit supply nets inside modules add nothing to the class comparison. The
        // ImplicitPower flag later softens a differing net.
        module->ResolveNetThroughInstances(entries, net, part, 0, nullptr, nullptr);
        for (const HierarchyNameEntry& entry : entries)
          AddPinConnection(part, gate, pin, entry.partName, entry.netName, id, ImplicitPower);
      }
    });
  });
  // Modules are taken from the schematic's list, in the outermost call only. Without this return
  // each module would start the whole list again and the recursion would not end.
  if (module)
    return;
  ForEachObject(schematic->GetModules(), [&](oAny* object) { CollectImplicitPowerConnections(object->ToModule()); });
}

// ---- The board's connections ----

void cConsistencyChecker::CollectPadConnections()
{
  ForEachObject(board->GetSignals(), [&](oAny* object) {
    oSignal* signal = object->ToSignal();
    brdNetClasses.Insert(signal->GetName(), signal->netClass);
    ForEachObject(signal->GetChildren(), [&](oAny* child) {
      oContactRef* reference = child->ToContactRef();
      // A reference without element or contact has no names to build the key from. The key must
      // have the same form as the one in AddPinConnection.
      if (!reference || !reference->GetElement() || !reference->GetContact())
        return;
      tPadConnection entry;
      entry.signal = signal;
      entry.contactRef = reference;
      brdConnections.Insert(reference->GetElement()->GetName() + kTab + reference->GetContact()->GetName(), entry);
    });
  });
}

void cConsistencyChecker::MatchConnections()
{
  int matches = 0;
  for (const QString& key : schConnections.Keys()) {
    tPinConnection& own = *schConnections.Find(key);
    tPadConnection* placed = brdConnections.Find(key);
    if (!placed) {
      own.flags |= Missing;
      continue;
    }
    if (own.net != placed->signal->GetName())
      own.flags |= NetDiffers;
    oContactRef* reference = placed->contactRef;
    // The board keeps no route number: an empty tag stands for 0 and any text for 1, which
    // RouteText shows as "all" and "any". The report derives it in the same way.
    const int placedRoute = reference->GetRouteTag().isEmpty() ? 0 : 1;
    if (own.route != placedRoute) {
      own.flags |= RouteDiffers;
    } else if (own.route == 1) {
      // Brought into the form forward annotation writes; no step to undo, as nothing
      // that the user sees changes.
      const QString tag = own.gate + QLatin1Char('.') + own.pin;
      // Written only when the text differs, so a tag that is already right is left untouched. For
      // gate A and pin VCC the tag becomes "A.VCC".
      if (reference->GetRouteTag() != tag)
        reference->Set(reference->GetElement(), reference->GetContact(), tag);
    }
    placed->flags |= Matched;
    ++matches;
  }
  // As with the elements, equal numbers prove that every board connection found its pin, and the
  // walk that marks the rest is skipped.
  if (matches < brdConnections.Size())
    for (const QString& key : brdConnections.Keys()) {
      tPadConnection& entry = *brdConnections.Find(key);
      if (!(entry.flags & Matched))
        entry.flags |= Missing;
    }
}

bool cConsistencyChecker::ReportConnections()
{
  bool consistent = true;
  for (const QString& key : schConnections.Keys()) {
    const tPinConnection& own = *schConnections.Find(key);
    if (own.flags & Missing) {
      ReportConnection(own.sheet, own.part, own.partName, own.gate, own.pin, own.net, own.pad, QString(), -1, -1);
      consistent = false;
      continue;
    }
    if (!(own.flags & (NetDiffers | RouteDiffers)))
      continue;
    // Find cannot fail here: entries without a board connection carry Missing and were handled
    // above, which is why MatchConnections has to run first.
    const tPadConnection& placed = *brdConnections.Find(key);
    const bool routes = (own.flags & RouteDiffers) != 0;
    const int placedRoute = placed.contactRef->GetRouteTag().isEmpty() ? 0 : 1;
    // Passing -1 for both routes tells ReportConnection to show net names instead of routes. If
    // the routes differ, they are shown, even when the nets differ as well.
    ReportConnection(own.sheet, own.part, own.partName, own.gate, own.pin, own.net, own.pad,
                     placed.signal->GetName(), routes ? own.route : -1, routes ? placedRoute : -1);
    // A differing implicit supply connection is still reported but only raises its own flag,
    // leaving the result as it is. A missing one was counted as inconsistent above.
    if (own.flags & ImplicitPower)
      implicitPowerMismatch = true;
    else
      consistent = false;
  }
  for (const QString& key : brdConnections.Keys()) {
    const tPadConnection& placed = *brdConnections.Find(key);
    if (!(placed.flags & Missing))
      continue;
    ReportConnection(cSheetID(), nullptr, placed.contactRef->GetElement()->GetName(), QString(), QString(), QString(),
                     placed.contactRef->GetContact()->GetName(), placed.signal->GetName(), -1, -1);
    consistent = false;
  }
  return consistent;
}

void cConsistencyChecker::ReportConnection(cSheetID sheet, const oPart* part, const QString& name, QString gate,
                                           QString pin, const QString& net, const QString& pad, const QString& signal,
                                           int schematicRoute, int boardRoute)
{
  if (!findings)
    return;
  int32_t schematicX = cErcError::NoArea, schematicY = cErcError::NoArea;
  int32_t boardX = cErcError::NoArea, boardY = cErcError::NoArea;
  // Gate, pin and sheet are taken by value because they are filled in here. A sheet number of 0
  // means that the caller gave none, so it is looked up from the part and gate.
  if (pin.isEmpty()) {
    // Only the board knows the pad: the device's connects tell the pin and the gate.
    const oPart* found = schematic->FindPart(name, false);
    const oDevice* device = found ? found->GetDevice() : nullptr;
    const oPackage* package = device ? device->GetPackage() : nullptr;
    const oContact* contact = package ? package->FindContact(pad) : nullptr;
    if (contact) {
      QString gateName;
      pin = device->FindPinOfPad(contact, &gateName);
      gate = pin.isEmpty() ? QString() : gateName;
      if (sheet.number == 0) {
        const oDeviceSet* deviceSet = found->GetDeviceSet();
        const oGate* placedGate = deviceSet ? deviceSet->FindGate(gate) : nullptr;
        if (const oSheet* holder = schematic->FindSheetOfPart(found, placedGate))
          sheet = holder->GetSheetID();
      }
    }
  }
  // Callers that know only the pad pass no part, so the schematic position then stays at NoArea
  // even if a sheet was found above. Otherwise the position is that of the pin on the first
  // instance of this part and gate on the sheet.
  if (part) {
    if (oSheet* holder = schematic->GetSheetByID(sheet)) {
      const oInstance* instance = nullptr;
      ForEachObject(holder->GetInstances(), [&](oAny* object) {
        const oInstance* candidate = object->ToInstance();
        if (!instance && candidate->GetPart() == part && candidate->GetGate() &&
            candidate->GetGate()->GetName() == gate)
          instance = candidate;
      });
      const oGate* placedGate = instance ? instance->GetGate() : nullptr;
      const oPin* placedPin =
          placedGate && placedGate->GetSymbol() ? placedGate->GetSymbol()->FindPin(pin) : nullptr;
      if (placedPin) {
        const tPoint point = GetPinPosition(instance, placedPin);
        schematicX = point.x;
        schematicY = point.y;
        // A part of one gate is shown by its name alone.
        int others = 0;
        if (const oDeviceSet* deviceSet = part->GetDeviceSet())
          ForEachObject(deviceSet->GetGates(), [&](oAny* object) {
            if (object->ToGate()->GetAddLevel() != addRequest)
              ++others;
          });
        // The count includes the placed gate itself. One ordinary gate plus a gate on request
        // gives 1, so the ordinary gate's name is dropped, while the requested gate keeps its
        // name. Two ordinary gates give 2 and both keep theirs.
        if (others <= 1 && placedGate->GetAddLevel() != addRequest)
          gate.clear();
      }
    }
  }
  if (const oElement* element = board->FindElement(name)) {
    const oPackage* placedPackage = element->GetPlacedPackage();
    if (const oContact* contact = placedPackage ? placedPackage->FindContact(pad) : nullptr) {
      int32_t x = 0, y = 0;
      element->GetPlacedCenter(contact, x, y);
      boardX = x;
      boardY = y;
    }
  }
  // A position that was not found must keep NoArea in its half extents too, instead of getting a
  // mark of normal size.
  auto halfSize = [](int32_t x) { return x == cErcError::NoArea ? cErcError::NoArea : kErcMarkHalfSize; };
  const bool routes = schematicRoute >= 0 || boardRoute >= 0;
  const QString none = TR("none");
  findings->push_back(new cErcError(routes ? 302 : 301, sheet, schematicX, schematicY, halfSize(schematicX),
                                    halfSize(schematicX), boardX, boardY, halfSize(boardX), halfSize(boardX), name,
                                    gate, pin, pad, routes ? RouteText(schematicRoute) : net.isEmpty() ? none : net,
                                    routes ? RouteText(boardRoute) : signal.isEmpty() ? none : signal));
}

bool cConsistencyChecker::CompareNetClassesOfNets()
{
  bool equal = true;
  for (const QString& name : schNetClasses.Keys()) {
    const int* placed = brdNetClasses.Find(name);
    const int own = *schNetClasses.Find(name);
    // Nets without a signal of the same name are passed over, as there is no class to compare.
    // Classes are compared by number; the places on both drawings are looked up only when a
    // finding is to be written.
    if (!placed || *placed == own)
      continue;
    equal = false;
    if (!findings)
      continue;
    cSheetID sheet;
    const cErcLocation area = LocateNet(schematic, name, sheet);
    const cErcLocation boardArea = LocateSignal(board, name);
    findings->push_back(new cErcError(309, sheet, area.x, area.y, area.halfWidth, area.halfHeight, boardArea.x,
                                      boardArea.y, boardArea.halfWidth, boardArea.halfHeight, name,
                                      QString::number(own), QString::number(*placed)));
  }
  return equal;
}
