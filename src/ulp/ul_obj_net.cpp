// The loops over a schematic's connectivity and hierarchy. A net of one name may be
// drawn on several sheets, power pins join supply nets by name without a wire, and the
// parts inside module instances belong to nets and parts named by the instance path:
// these loops show a program that flattened view. What exists only there (supply nets,
// pin references of implicit supply pins, parts and pins inside module instances,
// unplaced gates) is made for the loop and destroyed when it ends.
#include "ulp/ul_obj.h"

#include "kelvoassert.h"
#include "checks/supplylist.h"
#include "messages.h"
#include "model/o_bus.h"
#include "model/o_device.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_pin.h"
#include "model/o_pinref.h"
#include "model/o_port.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_symbol.h"
#include "model/o_text.h"
#include "model/o_variant.h"
#include "texttools.h"
#include "ulp/ul_main.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace UlpNetDetail {

// Objects made for one loop execution: registered as temporary while they live, so
// that a copy of the loop variable kept past the loop reads as uninitialised, and
// destroyed with the loop.
class cMadeObjects {
public:
  cMadeObjects() = default;
  cMadeObjects(const cMadeObjects&) = delete;
  cMadeObjects& operator=(const cMadeObjects&) = delete;
  // The body runs before the vector member is destroyed, so every object is taken off the
  // temporary register while its address is still valid.
  ~cMadeObjects()
  {
    for (const auto& object : objects)
      ForgetUlpTemporary(object.get());
  }

  // Takes ownership of the object and hands the same pointer back. The pointer stays good while
  // the vector grows, because growing moves the owning pointers and not the objects.
  template <class T>
  T* Add(T* object)
  {
    RegisterUlpTemporary(object);
    objects.emplace_back(object);
    return object;
  }

private:
  std::vector<std::unique_ptr<oAny>> objects;
};

// A pin reference made for one body run only.
bool YieldPinRef(cUlpObjectLoop& loop, oAny* owner, oInstance* instance, oPin* pin)
{
  // The reference lives on the stack, so it has to be registered before the body runs and
  // forgotten before this function returns. The result is the body's wish to go on; callers must
  // pass a false up to end the whole loop.
  oPinRef reference(owner);
  reference.Set(instance, pin);
  RegisterUlpTemporary(&reference);
  const bool going = loop.Yield(&reference);
  ForgetUlpTemporary(&reference);
  return going;
}

using UlpLoopDetail::Collect;
using UlpLoopDetail::CollectAll;

// Plain functions rather than lambdas with state, so that they fit the cKind function pointer that
// CollectAll takes.
bool IsNet(oAny* o) { return o->ToNet(); }
bool IsSegment(oAny* o) { return o->ToSegment(); }
bool IsPinRef(oAny* o) { return o->ToPinRef(); }
bool IsPortRef(oAny* o) { return o->ToPortRef(); }

// The objects of the list that are of type T, through their conversion.
template <class T> std::vector<T*> Typed(const cObjectList& list, T* (oAny::*as)())
{
  // Collect without a kind returns every object; the conversion gives null for those of another
  // type, which drops them. The order of the list is kept.
  std::vector<T*> items;
  for (oAny* object : Collect(list))
    if (T* typed = (object->*as)())
      items.push_back(typed);
  return items;
}

std::vector<oSheet*> SheetsOf(const oSchematicBase* base) { return Typed(base->GetSheets(), &oAny::ToSheet); }

std::vector<oModule*> ModulesOf(const oSchematic* schematic) { return Typed(schematic->GetModules(), &oAny::ToModule); }

std::vector<oPart*> PartsOf(const oSchematicBase* base) { return Typed(base->GetParts(), &oAny::ToPart); }

std::vector<oGate*> GatesOf(const oPart* part)
{
  // A part without a device set gives an empty vector, so callers can loop over the result without
  // a test.
  const oDeviceSet* set = part->GetDeviceSet();
  return set ? Typed(set->GetGates(), &oAny::ToGate) : std::vector<oGate*>();
}

QList<oPin*> PinsOf(const oGate* gate)
{
  // A null gate and a gate without a symbol both read as a gate without pins.
  return gate && gate->GetSymbol() ? gate->GetSymbol()->GetPins() : QList<oPin*>();
}

bool IsConnectedToPad(const oPart* part, const oGate* gate, const oPin* pin)
{
  // A part that is null or has no device counts as not connected, which keeps its pins out of the
  // pinrefs loops.
  const oDevice* device = part ? part->GetDevice() : nullptr;
  return device && device->IsPinConnected(gate, pin);
}

// ---- The run context's lookup tables ----

cUlpConnectivityCache* Cache()
{
  // Null when no run context exists. Callers have to test it before they use the tables.
  cUlpContext* context = GetUlpContext();
  return context ? &context->GetConnectivityCache() : nullptr;
}

// The instance table of the schematic or module, filled the first time it is asked for.
void FillPlacedGates(cUlpConnectivityCache& cache, const oSchematicBase* base)
{
  if (cache.filledBases.contains(base))
    return;
  // The base is marked as a whole and not by its parts, so one without parts is not scanned again
  // either.
  cache.filledBases.insert(base);
  for (const oPart* part : PartsOf(base))
    cache.placedGates.insert(part, part->GetInstancesByGate());
}

oInstance* PlacedGate(const cUlpConnectivityCache& cache, const oPart* part, const oGate* gate)
{
  // FillPlacedGates must have run for the part's schematic or module. An unknown part gives an
  // empty inner table here, and each of its gates would then look unplaced.
  return cache.placedGates.value(part).value(gate, nullptr);
}

bool HasPowerPin(cUlpConnectivityCache& cache, const oGate* gate)
{
  // A stored false is an answer too: the search ends on any entry found, not just on gates with a
  // power pin.
  auto found = cache.powerGates.find(gate);
  if (found != cache.powerGates.end())
    return found.value();
  bool power = false;
  for (const oPin* pin : PinsOf(gate))
    power = power || pin->GetDirection() == pdPwr;
  cache.powerGates.insert(gate, power);
  return power;
}

// A power pin of a placed gate that a net segment reaches is no implicit supply pin.
bool IsWiredPowerPin(cUlpConnectivityCache& cache, const SheetSupplyList& supplies, const oInstance* instance,
                     const oPin* pin)
{
  // Pins belong to the gate's symbol, which several instances can share, so it takes the pair to
  // name one placed pin. The supply list is not part of the key: it must be the one of the
  // schematic or module that holds the instance, or an answer for another list would be kept.
  const QPair<const oInstance*, const oPin*> key(instance, pin);
  auto found = cache.wiredPowerPins.find(key);
  if (found != cache.wiredPowerPins.end())
    return found.value();
  // This is the plain negation of the supply list's answer and does not look at the pin's
  // direction. ImplicitPowerPins therefore sorts out the pins that are not power pins before it
  // asks.
  const bool wired = !supplies.IsImplicitSupplyPin(instance, pin);
  cache.wiredPowerPins.insert(key, wired);
  return wired;
}

// ---- Nets of the schematic ----

// Entries keyed by the natural key of their names, in ascending key order.
using cNetMap = std::map<QString, oAny*>;

// The map holds bare pointers, so the cMadeObjects that owns the made nets has to live until the
// walk is over. False means that the body ended the loop.
bool WalkMap(cUlpObjectLoop& loop, const cNetMap& map)
{
  for (const auto& entry : map)
    if (!loop.Yield(entry.second))
      return false;
  return true;
}

// One net per name; where a name is on several sheets, the one entered last.
void LoopNets(cUlpObjectLoop& loop, oSchematic* schematic, SheetSupplyList& supplies)
{
  cMadeObjects made;
  cNetMap map;
  for (oSheet* sheet : SheetsOf(schematic)) {
    // Assigning through the key replaces what an earlier sheet entered. With GND drawn on sheet 1
    // and GND as a supply on sheet 2, the map ends with the net made for sheet 2; on one sheet the
    // supply net likewise replaces the drawn one.
    for (oAny* net : Collect(sheet->GetNets()))
      if (net->ToNet())
        map[MakeNaturalSortKey(net->GetName())] = net;
    QString name;
    // Each call passes the same arguments, so the position in the list is kept inside supplies;
    // that is why the list comes in as a non-const reference.
    while (supplies.NextSupply(sheet->GetNumber(), nullptr, &name)) {
      oNet* net = made.Add(new oNet(sheet));
      net->SetNameAndClass(name, uint8_t(schematic->GetNetClass(name, 0)));
      map[MakeNaturalSortKey(name)] = net;
    }
  }
  // The walk waits until all sheets are entered, since a later sheet can still replace a net.
  WalkMap(loop, map);
}

// Every net name of the flattened design once, the first class met for it kept.
class cFlatNets {
public:
  void Enter(const QString& name, int netClass)
  {
    // emplace leaves an existing entry alone: after Enter("GND", 2), a call Enter("GND", 5)
    // changes nothing and the class stays 2. The order in which LoopAllNets calls its sources thus
    // decides the class.
    names.emplace(MakeNaturalSortKey(name), std::make_pair(name, netClass));
  }
  void EnterResolved(const oModule* module, const QString& name, const oPart* part, int netClass)
  {
    // One name local to the module can become several names in the flattened design. Name and
    // class are taken from each resolved entry, not from the arguments.
    HierarchyNameList entries;
    module->ResolveNetThroughInstances(entries, name, part, netClass, nullptr, nullptr);
    for (const HierarchyNameEntry& entry : entries)
      Enter(entry.netName, entry.netClass);
  }
  const std::map<QString, std::pair<QString, int>>& Names() const { return names; }

private:
  std::map<QString, std::pair<QString, int>> names;
};

// The power pins of the schematic's or module's parts that no wire reaches: each joins
// the supply net its name gives on its sheet.
void EnterImplicitSupplyNets(cFlatNets& nets, const oSchematic* schematic, const oSchematicBase* base,
                             const SheetSupplyList& supplies, cUlpConnectivityCache& cache)
{
  // Null when the base is the schematic itself. It decides below whether a supply name is final or
  // still has to be resolved through the module's instances.
  const oModule* module = base->ToModule();
  FillPlacedGates(cache, base);
  for (const oPart* part : PartsOf(base)) {
    const oDevice* device = part->GetDevice();
    // Without a device in a package the part adds no supply nets.
    if (!device || !device->GetPackage())
      continue;
    for (const oGate* gate : GatesOf(part)) {
      const oInstance* placed = PlacedGate(cache, part, gate);
      // The supply name depends on the sheet, so a gate needs one: its own when placed, else the
      // sheet found for its part. A gate with neither is passed over.
      const oSheet* sheet = placed ? placed->GetSheet() : base->FindSheetOfPart(part, nullptr);
      if (!sheet)
        continue;
      for (const oPin* pin : PinsOf(gate)) {
        // The supply list can answer for a placed instance only. A gate that is not placed has no
        // wires, so being a power pin is enough.
        if (!(placed ? supplies.IsImplicitSupplyPin(placed, pin) : IsPowerPin(part, gate, pin)))
          continue;
        const QString name = supplies.GetSupplyNetName(sheet->GetNumber(), pin->GetDisplayName());
        if (module)
          nets.EnterResolved(module, name, part, module->GetNetClass(name, 0));
        else
          nets.Enter(name, schematic->GetNetClass(name, 0));
      }
    }
  }
}

void LoopAllNets(cUlpObjectLoop& loop, oSchematic* schematic, SheetSupplyList& supplies)
{
  // The sources are entered in a fixed order: implicit supply pins of the schematic, those of the
  // modules, then per sheet the drawn nets and supplies, and last the nets met through pin
  // references. As the first class for a name stays, swapping two of these steps can change the
  // class a program reads.
  cFlatNets nets;
  cUlpConnectivityCache* cache = Cache();
  if (!cache)
    return;
  EnterImplicitSupplyNets(nets, schematic, schematic, supplies, *cache);
  for (const oModule* module : ModulesOf(schematic)) {
    // Sheet numbers and supply names are those of the module, so the schematic's list cannot
    // answer for it.
    const SheetSupplyList moduleSupplies(module);
    EnterImplicitSupplyNets(nets, schematic, module, moduleSupplies, *cache);
  }
  for (oSheet* sheet : SheetsOf(schematic)) {
    for (oAny* object : Collect(sheet->GetNets()))
      if (const oNet* net = object->ToNet())
        nets.Enter(net->GetName(), net->GetNetClass());
    QString name;
    while (supplies.NextSupply(sheet->GetNumber(), nullptr, &name))
      nets.Enter(name, schematic->GetNetClass(name, 0));
  }
  for (const oPinRef* reference : schematic->GetAllPinRefs()) {
    const oAny* segment = reference->Parent();
    // The reference counts only if its segment hangs in a net; a null at any link of the chain
    // skips it. The net name is then resolved through the instances of the module that the part
    // belongs to.
    const oNet* net = segment && segment->Parent() ? segment->Parent()->ToNet() : nullptr;
    const oInstance* instance = reference->GetInstance();
    const oPart* part = instance ? instance->GetPart() : nullptr;
    const oModule* module = part ? part->GetModule() : nullptr;
    if (net && module)
      nets.EnterResolved(module, net->GetName(), part, net->GetNetClass());
  }
  cMadeObjects made;
  cNetMap map;
  for (const auto& entry : nets.Names()) {
    // These nets are made without an owner, unlike those of LoopNets, which get a sheet.
    // LoopPinRefs tells the two apart by Parent() and looks inside the modules only for a net
    // without an owner.
    oNet* net = made.Add(new oNet());
    net->SetNameAndClass(entry.second.first, uint8_t(entry.second.second));
    map.emplace(entry.first, net);
  }
  WalkMap(loop, map);
}

// ---- Parts through the hierarchy ----

void LoopAllParts(cUlpObjectLoop& loop, oSchematic* schematic)
{
  struct cEntry {
    oPart* part = nullptr;
    bool inInstance = false;
    const oVariant* variant = nullptr;
  };
  // Keyed by the plain name and not by the natural key, so that two names with an equal key would
  // both be kept.
  std::map<QString, cEntry> byName;
  cHierarchicalPartMap hierarchical;
  schematic->CollectHierarchicalParts(hierarchical, nullptr, nullptr, nullptr);
  // Among equal names the map holds the entry made last first: that one stays.
  for (const auto& entry : hierarchical)
    byName.emplace(entry.first, cEntry{entry.second.part, true, entry.second.variant});
  // Assignment instead of emplace: the schematic's own part takes the place of a part from a
  // module instance with the same name.
  for (oPart* part : PartsOf(schematic))
    byName[part->GetName()] = cEntry{part, false, nullptr};

  // byName is in plain string order, while the program sees the parts in natural order. The sort
  // therefore runs over pairs of key and name, and the name leads back to the entry.
  std::vector<std::pair<QString, QString>> names;
  for (const auto& entry : byName)
    names.emplace_back(MakeNaturalSortKey(entry.first), entry.first);
  std::stable_sort(names.begin(), names.end(),
                   [](const std::pair<QString, QString>& a, const std::pair<QString, QString>& b) {
                     return QString::compare(a.first, b.first, Qt::CaseSensitive) < 0;
                   });

  cMadeObjects made;
  for (const auto& name : names) {
    const cEntry& entry = byName[name.second];
    if (!entry.part)
      continue;
    // A part of the schematic itself is handed on directly. Everything else lies in a module and
    // may stand for several parts, one for each module instance, so it goes on as a copy with the
    // flattened name.
    if (entry.part->Parent() == schematic) {
      loop.State().context = schematic;
      if (!loop.Yield(entry.part))
        return;
      continue;
    }
    oPart* copy = made.Add(entry.part->Duplicate()->ToPart());
    // Named and switched while detached: as a part of its module the copy would reach
    // the drawing, whose undo log and saved state a program that only reads must leave
    // alone. The owner comes back for what the program reads through it.
    oAny* owner = copy->Parent();
    copy->SetOwner(nullptr);
    copy->SetName(name.second);
    if (entry.inInstance)
      copy->SetVariant(entry.variant ? entry.variant->GetDefinition() : nullptr, false, false);
    // This has to come after the name and variant are set and before the body runs.
    copy->SetOwner(owner);
    // The context is the module's own part, not the copy. As it is not a sheet, an "instances"
    // loop on the copy goes through all gates of the part instead of those on one sheet.
    loop.State().context = entry.part;
    if (!loop.Yield(copy))
      return;
  }
}

// ---- Pin references, port references and segments of a net ----

void LoopSegments(cUlpObjectLoop& loop, cUlpNode* objectNode, const cUlpObjectRef* record, oNet* net)
{
  // A net reached from the whole schematic can stand for several sheets, so its segments are given
  // only when the reference came from one sheet. LoopPortRefs and LoopPinRefs demand the opposite,
  // a schematic as context.
  if (!record->context || !record->context->ToSheet()) {
    objectNode->ReportError(TR("Can't access net segments without a sheet context"));
    return;
  }
  for (oAny* segment : CollectAll(net, IsSegment))
    if (!loop.Yield(segment))
      return;
}

void LoopPortRefs(cUlpObjectLoop& loop, cUlpNode* objectNode, const cUlpObjectRef* record, const oNet* net)
{
  const oSchematic* schematic = record->context ? record->context->ToSchematic() : nullptr;
  if (!schematic) {
    objectNode->ReportError(TR("Only segments can access portrefs in a sheet context"));
    return;
  }
  for (oSheet* sheet : SheetsOf(schematic)) {
    // Only the name of the given net is used, because a net made for a loop has no segments of its
    // own. The drawn net of that name is looked up on each sheet instead.
    oNet* drawn = sheet->FindNet(net->GetName());
    if (!drawn)
      continue;
    // Yield stores the context from the loop's state with the item, so it must be set before the
    // first item of the sheet.
    loop.State().context = sheet;
    for (oAny* segment : CollectAll(drawn, IsSegment))
      for (oAny* reference : CollectAll(segment, IsPortRef))
        if (!loop.Yield(reference))
          return;
  }
}

// The pins of one gate that a supply name joins to the net: the placed gate's power pins
// that no wire reaches, or every power pin of a gate that is not placed.
std::vector<oPin*> ImplicitPowerPins(cUlpConnectivityCache& cache, const SheetSupplyList& supplies,
                                     const oPart* part, const oGate* gate, const oInstance* placed)
{
  std::vector<oPin*> pins;
  for (oPin* pin : PinsOf(gate)) {
    if (pin->GetDirection() != pdPwr)
      continue;
    // The two cases test in opposite directions: a placed gate's pin is dropped when a wire
    // reaches it, an unplaced gate's pin when it is not a power pin for this part. The caller must
    // pass null for an unplaced gate.
    if (placed ? IsWiredPowerPin(cache, supplies, placed, pin) : !IsPowerPin(part, gate, pin))
      continue;
    pins.push_back(pin);
  }
  return pins;
}

// False comes back only when the body ends the loop. A sheet without the net is no reason to stop.
bool PinRefsOfDrawnNets(cUlpObjectLoop& loop, const oSchematic* schematic, const QString& name)
{
  for (oSheet* sheet : SheetsOf(schematic)) {
    oNet* net = sheet->FindNet(name);
    if (!net)
      continue;
    loop.State().context = sheet;
    for (oAny* segment : CollectAll(net, IsSegment))
      for (oAny* object : CollectAll(segment, IsPinRef)) {
        const oPinRef* reference = object->ToPinRef();
        const oInstance* instance = reference->GetInstance();
        const oPart* part = instance ? instance->GetPart() : nullptr;
        // A pin counts when it leads to a pad of the part's device; references to parts without a
        // device are left out.
        if (!part || !part->GetDevice() ||
            !IsConnectedToPad(part, instance->GetGate(), static_cast<const oPin*>(reference->GetPin())))
          continue;
        if (!loop.Yield(object))
          return false;
      }
  }
  return true;
}

// Visits the gates with power pins of the base's parts with the sheet each stands on:
// the placed gate's sheet, or for an unplaced gate the part's sheet, looked up once per
// part. A gate on no sheet is passed over. Stops when the visit answers false.
template <class Visit>
bool ForEachPowerGate(cUlpConnectivityCache& cache, const oSchematicBase* base, Visit visit)
{
  // PlacedGate below relies on this table.
  FillPlacedGates(cache, base);
  for (oPart* part : PartsOf(base)) {
    bool sheetLookedUp = false;
    oSheet* partSheet = nullptr;
    for (oGate* gate : GatesOf(part)) {
      if (!HasPowerPin(cache, gate))
        continue;
      oInstance* placed = PlacedGate(cache, part, gate);
      // The flag is kept apart from the pointer because the lookup may answer null; testing
      // partSheet alone would repeat a vain search for every gate of the part.
      if (!placed && !sheetLookedUp) {
        partSheet = base->FindSheetOfPart(part, nullptr);
        sheetLookedUp = true;
      }
      oSheet* sheet = placed ? placed->GetSheet() : partSheet;
      if (sheet && !visit(part, gate, placed, sheet))
        return false;
    }
  }
  return true;
}

// The segment of a supply net made for the loop on the sheet, which becomes the loop's
// context.
oSegment* MakeSupplySegment(cUlpObjectLoop& loop, cMadeObjects& made, oSheet* sheet, const QString& name)
{
  // Net and segment are linked to the sheet as their owners, so a program can climb from the pin
  // reference to the net name. Both stay alive until the loop ends, since made owns them.
  loop.State().context = sheet;
  oNet* net = made.Add(new oNet(sheet));
  net->SetNameAndClass(name, 0);
  return made.Add(new oSegment(net));
}

bool PinRefsOfImplicitSupplies(cUlpObjectLoop& loop, cMadeObjects& made, cUlpConnectivityCache& cache,
                               const oSchematic* schematic, const SheetSupplyList& supplies, const QString& name)
{
  return ForEachPowerGate(cache, schematic, [&](oPart* part, oGate* gate, oInstance* placed, oSheet* sheet) {
    oSegment* segment = MakeSupplySegment(loop, made, sheet, name);
    oInstance* instance = placed;
    // A pin reference needs an instance, so an unplaced gate gets one made at the origin of the
    // sheet.
    if (!instance) {
      instance = made.Add(new oInstance(sheet));
      instance->Set(0, 0, cRotation(), part, gate);
    }
    // This passes placed and not instance: with the made instance the gate would be taken for a
    // placed one.
    for (oPin* pin : ImplicitPowerPins(cache, supplies, part, gate, placed)) {
      // The supply that the pin joins on this sheet has to be the net asked for. With name VCC, a
      // gate with power pins VCC and GND hands on just the first, if that one leads to a pad.
      if (supplies.GetSupplyNetName(sheet->GetNumber(), pin->GetDisplayName()) != name ||
          !IsConnectedToPad(part, gate, pin))
        continue;
      if (!YieldPinRef(loop, segment, instance, pin))
        return false;
    }
    return true;
  });
}

bool PinRefsInsideModules(cUlpObjectLoop& loop, cMadeObjects& made, const oSchematic* schematic,
                          const QString& name)
{
  for (oModule* module : ModulesOf(schematic))
    for (oSheet* sheet : SheetsOf(module))
      for (oAny* object : Collect(sheet->GetNets())) {
        const oNet* net = object->ToNet();
        if (!net)
          continue;
        for (oAny* segment : CollectAll(object, IsSegment))
          for (oAny* child : CollectAll(segment, IsPinRef)) {
            const oPinRef* reference = child->ToPinRef();
            const oInstance* instance = reference->GetInstance();
            const oPart* part = instance ? instance->GetPart() : nullptr;
            if (!part || !part->GetDevice())
              continue;
            // The names are resolved for each reference, as the result depends on its part as well
            // as on the net.
            HierarchyNameList entries;
            module->ResolveNetThroughInstances(entries, net->GetName(), part, net->GetNetClass(), nullptr,
                                               nullptr);
            oPin* pin = static_cast<oPin*>(reference->GetPin());
            oPart* partCopy = nullptr;
            oInstance* instanceCopy = nullptr;
            for (const HierarchyNameEntry& entry : entries) {
              if (entry.netName != name || !IsConnectedToPad(part, instance->GetGate(), pin))
                continue;
              // The copies are made at the first match and shared by all further entries, so
              // references that match nothing cost no copy. If two instances of the module join
              // the net, the body runs twice with the same part copy under two names.
              if (!partCopy) {
                partCopy = made.Add(part->Duplicate()->ToPart());
                instanceCopy = made.Add(new oInstance(*instance));
                // The copied instance would otherwise still point at the module's own part and
                // show its name without the instance path.
                instanceCopy->SetPartAndGate(partCopy, instance->GetGate());
              }
              // The name is set before each run of the body and holds until the next matching
              // entry.
              partCopy->SetName(entry.partName);
              loop.State().context = sheet;
              if (!YieldPinRef(loop, segment, instanceCopy, pin))
                return false;
            }
          }
      }
  return true;
}

bool PinRefsOfModuleSupplies(cUlpObjectLoop& loop, cMadeObjects& made, cUlpConnectivityCache& cache,
                             const oSchematic* schematic, const QString& name)
{
  for (oModule* module : ModulesOf(schematic)) {
    const SheetSupplyList supplies(module);
    const bool going =
        ForEachPowerGate(cache, module, [&](oPart* part, oGate* gate, oInstance* placed, oSheet* sheet) {
          // The net gets the flattened name asked for, while the supply name found for the pin
          // further down is still the module's own.
          oSegment* segment = MakeSupplySegment(loop, made, sheet, name);
          oPart* partCopy = made.Add(part->Duplicate()->ToPart());
          // A placed gate's copy keeps its position; the new instance for an unplaced one is put
          // at the origin just below.
          oInstance* instance = made.Add(placed ? new oInstance(*placed) : new oInstance(sheet));
          if (!placed)
            instance->SetPlacement(0, 0, cRotation());
          instance->SetPartAndGate(partCopy, gate);
          // The original placed instance is passed and not the copy, because the lookup table is
          // keyed by address and outlives the copy.
          for (oPin* pin : ImplicitPowerPins(cache, supplies, part, gate, placed)) {
            const QString supply = supplies.GetSupplyNetName(sheet->GetNumber(), pin->GetDisplayName());
            HierarchyNameList entries;
            module->ResolveNetThroughInstances(entries, supply, part, module->GetNetClass(supply, 0), nullptr,
                                               nullptr);
            for (const HierarchyNameEntry& entry : entries) {
              if (entry.netName != name || !IsConnectedToPad(part, gate, pin))
                continue;
              partCopy->SetName(entry.partName);
              if (!YieldPinRef(loop, segment, instance, pin))
                return false;
            }
          }
          return true;
        });
    if (!going)
      return false;
  }
  return true;
}

void LoopPinRefs(cUlpObjectLoop& loop, cUlpNode* objectNode, const cUlpObjectRef* record, const oNet* net)
{
  const oSchematic* schematic = record->context ? record->context->ToSchematic() : nullptr;
  if (!schematic) {
    objectNode->ReportError(TR("Only segments can access pinrefs in a sheet context"));
    return;
  }
  cUlpContext* context = GetUlpContext();
  cUlpConnectivityCache* cache = Cache();
  SheetSupplyList* supplies = context ? context->GetSupplyList() : nullptr;
  // Without a run context or supply list the loop ends without items and without an error.
  if (!cache || !supplies)
    return;
  const QString name = net->GetName();
  cMadeObjects made;
  // The order is drawn pins, then implicit supply pins, then the modules. Each step answers false
  // when the body has ended the loop, and the short circuit keeps the next one from running. A net
  // with an owner lies on a sheet of the schematic, so it stops here; one from "allnets" has none
  // and goes on into the modules.
  if (!PinRefsOfDrawnNets(loop, schematic, name) ||
      !PinRefsOfImplicitSupplies(loop, made, *cache, schematic, *supplies, name) || net->Parent())
    return;
  if (PinRefsInsideModules(loop, made, schematic, name))
    PinRefsOfModuleSupplies(loop, made, *cache, schematic, name);
}

// ---- Gate instances, cross references, port nets ----

void LoopInstances(cUlpObjectLoop& loop, const cUlpObjectRef* record, oPart* part)
{
  const QHash<const oAny*, oInstance*> placed = part->GetInstancesByGate();
  // With a sheet as context only the gates placed on that sheet are given. In any other context
  // the part's unplaced gates come too, through the second half of the function.
  if (oSheet* sheet = record->context ? record->context->ToSheet() : nullptr) {
    std::vector<std::pair<QString, oInstance*>> onSheet;
    // The hash gives its values in no fixed order, so the sort below is what makes the sequence
    // repeatable.
    for (oInstance* instance : placed)
      if (instance && instance->GetSheet() == sheet)
        onSheet.emplace_back(MakeNaturalSortKey(instance->GetName()), instance);
    std::stable_sort(onSheet.begin(), onSheet.end(),
                     [](const std::pair<QString, oInstance*>& a, const std::pair<QString, oInstance*>& b) {
                       return QString::compare(a.first, b.first, Qt::CaseSensitive) < 0;
                     });
    loop.State().context = sheet;
    for (const auto& entry : onSheet)
      if (!loop.Yield(entry.second))
        return;
    return;
  }
  oSchematicBase* base = part->Parent() ? part->Parent()->ToSchematicBase() : nullptr;
  const QString partKey = MakeNaturalSortKey(part->GetName());
  std::vector<std::pair<QString, oGate*>> gates;
  // The natural key covers the part name alone; the gate name is appended as it is. Gates of one
  // part are thus compared character by character, and a gate "10" comes before a gate "2".
  for (oGate* gate : GatesOf(part))
    gates.emplace_back(partKey + gate->GetName(), gate);
  std::stable_sort(gates.begin(), gates.end(),
                   [](const std::pair<QString, oGate*>& a, const std::pair<QString, oGate*>& b) {
                     return QString::compare(a.first, b.first, Qt::CaseSensitive) < 0;
                   });
  // Unplaced gates need a sheet to be made on. When none is found for the part, they are skipped
  // below while its placed gates still come through.
  oSheet* firstSheet = base ? base->FindSheetOfPart(part, nullptr) : nullptr;
  cMadeObjects made;
  for (const auto& entry : gates) {
    oInstance* instance = placed.value(entry.second, nullptr);
    if (instance) {
      loop.State().context = instance->GetSheet();
    } else {
      if (!firstSheet)
        continue;
      instance = made.Add(new oInstance(firstSheet));
      instance->Set(0, 0, cRotation(), part, entry.second);
      // The made instance is owned by firstSheet, yet the context is the schematic or module, as
      // the gate stands on no sheet.
      loop.State().context = base;
    }
    if (!loop.Yield(instance))
      return;
  }
}

// Clears the cross-reference mode however the body ends.
class cXrefScope {
public:
  cXrefScope(cUlpContext* context, const oText* text) : context(context)
  {
    // The label may be null; the mode is switched on all the same.
    if (context)
      context->SetXrefMode(true, text);
  }
  ~cXrefScope()
  {
    if (context)
      context->SetXrefMode(false, nullptr);
  }
  cXrefScope(const cXrefScope&) = delete;
  cXrefScope& operator=(const cXrefScope&) = delete;

private:
  cUlpContext* context;
};

void LoopXrefs(cUlpObjectLoop& loop, oInstance* instance)
{
  const oGate* gate = instance->GetGate();
  // Only a gate whose add level is 0 yields cross references; for others the loop has no items.
  if (!gate || gate->GetAddLevel() != 0)
    return;
  // The entries own their gates and labels, so this list has to live as long as the loop below
  // runs.
  oInstance::tXrefList entries;
  if (!instance->DrawXrefs(&entries, nullptr, IdentityTransformation))
    return;
  oPart* part = instance->GetPart();
  cMadeObjects made;
  // The items get a made instance with the same part, gate and sheet as their context, not the
  // instance that the program asked about.
  oInstance* context = made.Add(new oInstance(instance->GetSheet()));
  context->SetPartAndGate(part, instance->GetGate());
  loop.State().context = context;
  loop.State().deviceContext = part ? part->GetDevice() : nullptr;
  for (const oInstance::tXref& entry : entries) {
    oGate* copy = entry.gate.get();
    if (!copy)
      continue;
    // Gate and label belong to the entry and not to made, so they are registered here by hand and
    // forgotten after each run, before entries is destroyed.
    RegisterUlpTemporary(copy);
    if (entry.label)
      RegisterUlpTemporary(entry.label.get());
    int32_t x = 0, y = 0;
    copy->GetCenter(x, y);
    // Each gate has its own centre, so the transformation is set anew for every entry.
    loop.State().transformation = cTransformation(cRotation(1024), x, y);
    bool going = false;
    {
      // The inner block ends the cross-reference mode before the label it points to is forgotten.
      cXrefScope scope(GetUlpContext(), entry.label.get());
      going = loop.Yield(copy);
    }
    if (entry.label)
      ForgetUlpTemporary(entry.label.get());
    ForgetUlpTemporary(copy);
    if (!going)
      return;
  }
}

void LoopPortNets(cUlpObjectLoop& loop, const cUlpObjectRef* record, const oPort* port)
{
  // The port is defined once for its module; the module instance in the context says which
  // placement is meant, and that instance's sheet is where the outer net is looked for.
  const oModInst* instance = record->context ? record->context->ToModInst() : nullptr;
  const oSheet* sheet = instance && instance->Parent() ? instance->Parent()->ToSheet() : nullptr;
  const oSegment* segment = sheet ? sheet->FindSegmentOfPortRef(instance, port) : nullptr;
  if (!segment)
    return;
  // The nets lie in sheet coordinates, so the placement of the module instance must not be applied
  // to them.
  loop.State().transformation = IdentityTransformation;
  oAny* owner = segment->Parent();
  if (!owner)
    return;
  // A port wired to a net gives that one net. Anything else is handled as a bus, or gives nothing.
  if (owner->ToNet()) {
    loop.Yield(owner);
    return;
  }
  const oBus* bus = owner->ToBus();
  const oSchematicBase* base = sheet->Parent() ? sheet->Parent()->ToSchematicBase() : nullptr;
  if (!bus || !base)
    return;
  QStringList members = port->GetMemberNames();
  // A plain port is its own one member.
  if (members.isEmpty())
    members << port->GetName();
  for (const QString& member : members) {
    // Each member of the port is translated to a name on the bus, and the net of that name is
    // searched in the whole schematic or module. Members without a mapping or without a net are
    // passed over.
    const QString mapped = port->MapMemberToBus(member, bus->GetName());
    oNet* net = mapped.isEmpty() ? nullptr : base->FindNet(mapped);
    if (net && !loop.Yield(net))
      return;
  }
}

} // namespace UlpNetDetail

bool RunUlpConnectivityLoop(cUlpObjectLoop& loop, cUlpNode* objectNode, const cUlpObjectRef* record, int objectType,
                            int member)
{
  using namespace UlpNetDetail;
  // The object is used without a test, so the caller must pass a record that holds one.
  oAny* target = record->object;
  switch (objectType) {
  case UL_SCHEMATIC: {
    oSchematic* schematic = target->ToSchematic();
    if (!schematic || (member != umNets && member != umAllnets && member != umAllparts))
      return false;
    // Handled before the supply list is fetched, because the parts loop does not need it.
    if (member == umAllparts) {
      LoopAllParts(loop, schematic);
      return true;
    }
    cUlpContext* context = GetUlpContext();
    SheetSupplyList* supplies = context ? context->GetSupplyList() : nullptr;
    // True although nothing ran: the pair belongs to this function, and false would tell the
    // caller that it is unknown here. For the same reason loops that report an error still answer
    // true.
    if (!supplies)
      return true;
    if (member == umNets)
      LoopNets(loop, schematic, *supplies);
    else
      LoopAllNets(loop, schematic, *supplies);
    return true;
  }
  case UL_NET: {
    oNet* net = target->ToNet();
    if (!net)
      return false;
    if (member == umSegments)
      LoopSegments(loop, objectNode, record, net);
    else if (member == umPortrefs)
      LoopPortRefs(loop, objectNode, record, net);
    else if (member == umPinrefs)
      LoopPinRefs(loop, objectNode, record, net);
    else
      return false;
    return true;
  }
  case UL_PART:
    if (member != umInstances || !target->ToPart())
      return false;
    LoopInstances(loop, record, target->ToPart());
    return true;
  case UL_INSTANCE:
    if (member != umXrefs || !target->ToInstance())
      return false;
    LoopXrefs(loop, target->ToInstance());
    return true;
  case UL_PORT:
    if (member != umNets || !target->ToPort())
      return false;
    LoopPortNets(loop, record, target->ToPort());
    return true;
  default:
    return false;
  }
}
