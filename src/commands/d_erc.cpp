/*
 * Runs the electrical rule check on a schematic and its modules and hands what it finds to the
 * shared error list. Start chooses the schematic; Finish prepares the run's lookup tables, calls
 * the passes in a fixed order, then passes their findings on, updates the stored approvals and
 * shows the totals. Passes such as CheckPorts examine one schematic or module and call themselves
 * again for each module of a schematic. The tables behind runPinSegments, runSupplies and
 * gateInstances must be filled before the first pass, and the first two point to objects that live
 * only as long as Finish.
 */
#include "commands/d_erc.h"

#include "checks/consist.h"
#include "checks/o_projec.h"
#include "checks/supplylist.h"
#include "cstools.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "files.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "geometry/busnames.h"
#include "model/o_bus.h"
#include "model/o_instan.h"
#include "model/o_label.h"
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
#include "model/o_wire.h"
#include "settings.h"
#include "UI/ControlPanel/u_panel.h"

#include <QList>
#include <QScopeGuard>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ErcCommandDetail {

// Visits the objects until the iterator yields null. A visitor cannot end the walk: its return
// skips just the current object, which is why callers that look for one match keep a flag such as
// found or labeled.
template <class F> void ForEachListed(const cObjectList& list, F visit)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
    visit(object);
}

// Allocates the finding and appends it as a plain pointer. The four NoArea values fill the place
// of a second area, so each finding made here marks one spot.
void AppendFinding(cErcErrorList& findings, int code, const cSheetID& sheet, const cErcLocation& area,
                   const QString& s1, const QString& s2 = QString(), const QString& s3 = QString())
{
  findings.push_back(new cErcError(code, sheet, area.x, area.y, area.halfWidth, area.halfHeight, cErcError::NoArea,
                                   cErcError::NoArea, cErcError::NoArea, cErcError::NoArea, s1, s2, s3));
}

// Without a sheet the finding gets a default cSheetID, so callers may pass the null a lookup gave
// them.
void AppendFinding(cErcErrorList& findings, int code, const oSheet* sheet, const cErcLocation& area,
                   const QString& s1, const QString& s2 = QString(), const QString& s3 = QString())
{
  AppendFinding(findings, code, sheet ? sheet->GetSheetID() : cSheetID(), area, s1, s2, s3);
}

// The point becomes the centre of a square that reaches kErcMarkHalfSize to each side.
cErcLocation MarkAt(const tPoint& point)
{
  cErcLocation area;
  area.x = point.x;
  area.y = point.y;
  area.halfWidth = kErcMarkHalfSize;
  area.halfHeight = kErcMarkHalfSize;
  return area;
}

cErcLocation PinMark(const oInstance* instance, const oPin* pin)
{
  return MarkAt(GetPinPosition(instance, pin));
}

// A null gate or a gate without symbol gives an empty list, so callers can loop over the result
// without testing first.
QList<oPin*> PinsOfGate(const oGate* gate)
{
  const oSymbol* symbol = gate ? gate->GetSymbol() : nullptr;
  return symbol ? symbol->GetPins() : QList<oPin*>();
}

// The segment of each pin reference of a sheet, the first a walk of the sheet's nets
// meets, as the sheet finds it; made once for each sheet a run asks about, which changes
// no net. Asked of the sheet, every pin walked every net of it.
class cPinSegments
{
public:
  const oSegment* Find(const oSheet* sheet, const oInstance* instance, const oPin* pin)
  {
    // try_emplace tells a new sheet from a known one. A sheet without pin references thus keeps an
    // empty table and is not walked again at the next question.
    auto [entry, added] = sheets.try_emplace(sheet);
    tTable& table = entry->second;
    if (added)
      ForEachListed(const_cast<oSheet*>(sheet)->GetNets(), [&](oAny* net) {
        ForEachListed(net->ToNet()->GetChildren(), [&](oAny* segment) {
          ForEachListed(segment->ToSegment()->GetChildren(), [&](oAny* child) {
            // try_emplace leaves an existing entry alone, which is what makes the first segment
            // win when several refer to the same pin.
            if (const oPinRef* reference = child->ToPinRef())
              table.try_emplace({reference->GetInstance(), reference->GetPin()}, segment->ToSegment());
          });
        });
      });
    const auto found = table.find({instance, pin});
    return found == table.end() ? nullptr : found->second;
  }

private:
  // Pins come from the gate's symbol, so several instances can share one pin object; only instance
  // and pin together name a placed pin. The factor 31 makes the order of the two pointers count in
  // the hash.
  struct tKeyHash {
    size_t operator()(const std::pair<const void*, const void*>& key) const
    {
      return std::hash<const void*>()(key.first) * 31 + std::hash<const void*>()(key.second);
    }
  };
  using tTable = std::unordered_map<std::pair<const void*, const void*>, const oSegment*, tKeyHash>;
  std::unordered_map<const oSheet*, tTable> sheets;
};

// Set while Finish runs and null otherwise. It points to a local object there, so nothing may keep
// it beyond the run.
cPinSegments* runPinSegments = nullptr;

// The net segment that refers to the pin of the placed gate on the gate's own sheet.
const oSegment* SegmentOfPin(const oInstance* instance, const oPin* pin)
{
  // Null for a missing instance, for one that is on no sheet and for a pin no segment refers to.
  // Outside a run the sheet itself is asked, so the answer does not depend on the table.
  const oSheet* sheet = instance ? instance->GetSheet() : nullptr;
  if (sheet && runPinSegments)
    return runPinSegments->Find(sheet, instance, pin);
  return sheet ? sheet->FindSegmentOfPinRef(instance, pin) : nullptr;
}

QString DirectionWord(int direction)
{
  // The range test guards the array of words; a direction outside nc to sup gives an empty text.
  return direction >= pdNc && direction <= pdSup ? QLatin1String(PinDirectionWords[direction]) : QString();
}

// A supply symbol's pin has no pad: it stands for a net, not for a connection.
bool IsPadlessSupplyPin(const oPinRef* reference)
{
  const oPin* pin = reference->GetPin() ? reference->GetPin()->ToPin() : nullptr;
  if (!pin || pin->GetDirection() != pdSup)
    return false;
  const oInstance* instance = reference->GetInstance();
  const oPart* part = instance ? instance->GetPart() : nullptr;
  const oDevice* device = part ? part->GetDevice() : nullptr;
  // No device means no pad. This also covers a missing instance: device is null then, and the
  // short circuit keeps the instance from being used.
  return !device || device->GetPadNamesOfPin(instance->GetGate(), pin).isEmpty();
}

} // namespace ErcCommandDetail

using namespace ErcCommandDetail;

// Tells how segment A, (a,b) to (c,d), meets segment B, (h,o) to (m,l), and puts the place into x
// and y. 0 is no contact and leaves x and y as they were; 1 and 2 mean that A's first or second
// end is an end of B; 7 means both segments have the same two ends; 8 is a crossing or a T. An
// overlap along one line adds 4, giving 4, 5 or 6. Apart from shared ends, only a horizontal or
// vertical A is examined.
int GetSegmentContact(int32_t a, int32_t b, int32_t c, int32_t d, int32_t h, int32_t o, int32_t m, int32_t l,
                      int32_t& x, int32_t& y)
{
  int result = 0;
  if ((a == h && b == o) || (a == m && b == l)) {
    x = a;
    y = b;
    result = 1;
  }
  if ((c == h && d == o) || (c == m && d == l)) {
    x = c;
    y = d;
    result = result ? 3 : 2;
  }
  // Both ends of A match. For an A with length, B has the same ends in either order, and the
  // middle is the place: (0,0)-(10,0) against (10,0)-(0,0) gives 7 at (5,0). An A without length
  // stays at 3. The sums use 64 bits because two large coordinates can exceed 32.
  if (result == 3) {
    if (a != c || b != d) {
      x = int32_t((int64_t(a) + c) / 2);
      y = int32_t((int64_t(b) + d) / 2);
      result = 7;
    }
    return result;
  }
  // The same rules for a vertical and a horizontal A: along is the coordinate that runs
  // along A, across the one that A keeps.
  auto axisParallel = [&](int32_t across, int32_t along1, int32_t along2, int32_t bAcross1, int32_t bAlong1,
                          int32_t bAcross2, int32_t bAlong2, bool vertical) {
    auto place = [&](int32_t acrossValue, int32_t alongValue) {
      x = vertical ? acrossValue : alongValue;
      y = vertical ? alongValue : acrossValue;
    };
    const int32_t low = std::min(along1, along2), high = std::max(along1, along2);
    // B runs across A. The limits are inclusive, so a T counts as well, while the test for 0 keeps
    // a shared end from becoming a crossing. A (5,0)-(5,10) and B (0,4)-(8,4) give 8 at (5,4).
    if (bAlong1 == bAlong2 && result == 0 && std::min(bAcross1, bAcross2) <= across &&
        across <= std::max(bAcross1, bAcross2) && low <= bAlong1 && bAlong1 <= high) {
      place(across, bAlong1);
      result = 8;
    } else if (bAcross1 == bAcross2 && bAcross1 == across && low < std::max(bAlong1, bAlong2) &&
               std::min(bAlong1, bAlong2) < high) {
      // Both lie on one line and share a stretch, whose middle is the place. The strict limits
      // above leave mere touching alone: A (0,0)-(10,0) and B (10,0)-(20,0) stay at 2. With B
      // (0,0)-(6,0) the shared first end gave 1, the stretch runs from 0 to 6, and the result is 5
      // at (3,0).
      const int64_t from = std::max(low, std::min(bAlong1, bAlong2));
      const int64_t to = std::min(high, std::max(bAlong1, bAlong2));
      place(across, int32_t((from + to) / 2));
      result += 4;
    }
  };
  // The vertical call passes B's x as across and y as along; the horizontal one swaps them. An A
  // without length is treated as vertical.
  if (a == c)
    axisParallel(a, b, d, h, o, m, l, true);
  else if (b == d)
    axisParallel(b, a, c, o, h, l, m, false);
  return result;
}

cCmdErc::cCmdErc() = default;

cCmdErc::~cCmdErc() = default;

cCommand::eCommandState cCmdErc::Start()
{
  // The member drawing is what the run works on, and it need not be the one the command was typed
  // in. Everything after Start must use the member, not GetDrawing().
  oDrawing* shown = GetDrawing();
  oAny* root = shown ? shown->GetRootObject() : nullptr;
  if (root && root->ToSchematic()) {
    drawing = shown;
    return csContinue;
  }
  if (root && root->ToBoard()) {
    // Typed in the board editor, the check still runs on the schematic of its name.
    cEditorWindow* window = FindNamesakeEditorWindow(shown, QStringLiteral(".sch"));
    oDrawing* partner = window ? window->GetDrawing() : nullptr;
    // A window of the right name is not enough; without a schematic in it the command ends with
    // the error below.
    if (partner && partner->GetSchematic()) {
      drawing = partner;
      return csContinue;
    }
  }
  return Error(TR("The Erc command can only be used with a schematic!"));
}

cCommand::eCommandState cCmdErc::AfterParameters()
{
  // Only ends the command; the check itself is done in Finish.
  return csFinished;
}

oSchematic* cCmdErc::GetSchematic() const
{
  // Null as long as Start has not found a schematic, which makes Finish return at once.
  oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  return root ? root->ToSchematic() : nullptr;
}

void cCmdErc::CollectGateInstances(const oSchematicBase* base)
{
  // The first instance of each gate in the order of the sheets and their instances, as
  // the part lists its placed instances, gathered in one walk for the parts of this
  // schematic or module: asking each part walked all sheets for each instance.
  tPartTable parts;
  ForEachListed(base->GetSheets(), [&](oAny* sheet) {
    ForEachListed(sheet->ToSheet()->GetInstances(), [&](oAny* object) {
      oInstance* instance = object->ToInstance();
      const oPart* part = instance->GetPart();
      if (!part)
        return;
      // A part that belongs to another schematic or module than the one walked is not gathered
      // here; its own list of instances is taken over whole.
      if (part->Parent() != base) {
        parts.insert(part, part->GetInstancesByGate());
        return;
      }
      // The reference points into parts and is used only before the next insertion, which may move
      // the entries. The contains test keeps the first instance of a gate.
      QHash<const oAny*, oInstance*>& gates = parts[part];
      if (!gates.contains(instance->GetGate()))
        gates.insert(instance->GetGate(), instance);
    });
  });
  // Stored under its own base, because each module has parts and sheets of its own.
  gateInstances.insert(base, parts);
  if (const oSchematic* schematic = base->ToSchematic())
    ForEachListed(schematic->GetModules(), [&](oAny* module) { CollectGateInstances(module->ToModule()); });
}

oInstance* cCmdErc::FindGateInstance(const oSchematicBase* base, const oPart* part, const oAny* gate) const
{
  // value() yields an empty table or null for a missing key and inserts nothing, so an unknown
  // base, part or gate all end in null, which callers read as "not placed".
  return gateInstances.value(base).value(part).value(gate);
}

void cCmdErc::Finish()
{
  oSchematic* schematic = GetSchematic();
  if (!schematic)
    return;
  SetProgressText(TR("ERC"));
  cErcErrorHandler& list = cErcErrorHandler::Instance();
  // The list's approvals may be another schematic's: only this one's may carry over.
  if (!list.HoldsApprovalsOf(schematic))
    list.SetApprovedErrors(schematic->GetApprovedErrors(), schematic);
  // The old findings go before the passes run; the new ones collect in the member findings and
  // reach the list only through TakeOverErrors.
  list.ClearErrors(false);
  // What the user cleared before is no reason to hide what this run finds.
  list.SetClearedByUser(false);
  cBusyCursor busy;
  cPinSegments pinSegments;
  // The global points to a local object. The guard resets it on every way out of Finish, so that
  // later calls of SegmentOfPin do not reach into a destroyed table.
  runPinSegments = &pinSegments;
  const auto endOfRun = qScopeGuard([] { runPinSegments = nullptr; });
  auto supplies = std::make_unique<SheetSupplyList>(schematic);
  // Borrowed from the unique_ptr for CheckPins and CheckNetsOfRun, which have no parameter for it.
  runSupplies = supplies.get();
  // Must come before the passes: with an empty table FindGateInstance calls every gate unplaced,
  // and CheckMustGates, for one, would report must gates that are on a sheet.
  CollectGateInstances(schematic);

  // The order of the rows is the order in which findings are appended. All passes share one
  // signature, so those that need a supply list or no base at all are reached through small
  // wrappers ending in OfRun.
  const struct {
    const char* text;
    void (cCmdErc::*pass)(const oSchematicBase*);
  } steps[] = {
    {"Checking pins...", &cCmdErc::CheckPins},
    {"Checking ports...", &cCmdErc::CheckPorts},
    {"Checking nets...", &cCmdErc::CheckNetsOfRun},
    {"Checking busses...", &cCmdErc::CheckBusses},
    {"Checking MUST gates...", &cCmdErc::CheckMustGates},
    {"Checking junctions...", &cCmdErc::CheckJunctions},
    {"Checking wires...", &cCmdErc::CheckWires},
    {"Checking pin overlaps...", &cCmdErc::CheckOverlaps},
    {"Checking values...", &cCmdErc::CheckValues},
    {"Checking implicit net connectivity...", &cCmdErc::CheckImplicitNetConnectivity},
    {"Checking nets from busses...", &cCmdErc::CheckNetsFromBusses},
    {"Checking invisibly connected pins...", &cCmdErc::CheckInvisiblyConnectedPins},
    {"Checking segments connectivity...", &cCmdErc::CheckSegmentConnectivity},
    {"Checking net and bus labeling...", &cCmdErc::CheckLabelingOfRun},
    {"Checking consistency...", &cCmdErc::CheckConsistencyOfRun},
  };
  for (const auto& step : steps) {
    ShowStatusMessageResetProgress(TR(step.text));
    if (step.pass)
      (this->*step.pass)(schematic);
  }

  list.TakeOverErrors(findings, schematic);
  // The approvals are read from the list only after it has taken over the findings, since they are
  // to reflect this run.
  KeepApprovalsOfRun(schematic, list.GetApprovedErrors());
  const int total = list.GetErrorCount(false);
  const int open = list.GetErrorCount(true);
  // Both flags were set by the consistency pass of this run. Without an open board the check did
  // not take place, and the summary says nothing about it.
  const QString consistent =
      list.IsConsistencyChecked() && list.IsConsistent() ? TR(" - board and schematic are consistent") : QString();
  // Errors and warnings are counted apart: "2 errors/warnings" for two warnings read as
  // two errors.
  int warnings = 0;
  for (int i = 0; i < total; ++i)
    warnings += list.GetError(i)->GetType() == cError::ERROR_TYPE_WARNING ? 1 : 0;
  // Whatever is not a warning counts as an error: 5 findings with 2 warnings read "3 errors, 2
  // warnings". When none is open, ", all approved" follows.
  const int errors = total - warnings;
  const QString summary =
      total == 0 ? TR("No errors/warnings%1.").arg(consistent)
                 : TR("%1 %2, %3 %4%5%6.")
                       .arg(QString::number(errors), errors == 1 ? TR("error") : TR("errors"),
                            QString::number(warnings), warnings == 1 ? TR("warning") : TR("warnings"),
                            open ? QString() : TR(", all approved"), consistent);
  ShowStatusMessage(summary);
  emit ShowErrorWindow(sewHide);
  emit ShowErrorWindow(open ? sewErc : sewRefresh);
  schematic->SetErcFlag(1);
  // Cleared before the supply list it points to is destroyed.
  runSupplies = nullptr;
  supplies.reset();
  SetProgressText(QString());
}

void cCmdErc::KeepApprovalsOfRun(oSchematic* schematic, const QStringList& kept)
{
  // The file may hold an approval in an equivalent form of its own, which is no change.
  QStringList before;
  for (const QString& text : schematic->GetApprovedErrors())
    before << cErcError::CanonicalTextForm(text);
  QStringList after = kept;
  // Sorted, because the order of approvals has no meaning: B, A in the file against A, B from the
  // run is no change and opens no undo step.
  before.sort();
  after.sort();
  if (before == after)
    return;
  // Approvals of findings that did not come back are gone from the file as well: the
  // schematic changed, in a step of its own that undo takes back.
  drawing->BeginUndoStep(GetCommandLine(QString()));
  // With a window the change is entered with its undo handler, ahead of the call that replaces the
  // approvals. A drawing without one can only be marked as changed.
  if (cDrawWindow* window = drawing->GetWindow())
    window->GetUndoHandler().AddApprovalChangeEvent(schematic);
  else
    drawing->SetChangedSinceSave(true);
  schematic->SetApprovedErrors(kept);
  drawing->EndUndoStep();
}

// Reports each gate of add level must that has no instance although its part is on some sheet.
void cCmdErc::CheckMustGates(const oSchematicBase* base)
{
  ForEachListed(base->GetParts(), [&](oAny* object) {
    const oPart* part = object->ToPart();
    const oDeviceSet* deviceSet = part->GetDeviceSet();
    if (!deviceSet)
      return;
    // The sheet is looked up at the first missing gate and then kept for the part. A separate flag
    // is needed because null is a valid answer that must not start the search again.
    bool sheetKnown = false;
    oSheet* partSheet = nullptr;
    ForEachListed(deviceSet->GetGates(), [&](oAny* gateObject) {
      const oGate* gate = gateObject->ToGate();
      // Relies on the table CollectGateInstances made for this base.
      if (FindGateInstance(base, part, gate) || gate->GetAddLevel() != addMust)
        return;
      if (!sheetKnown) {
        partSheet = base->FindSheetOfPart(part, nullptr);
        sheetKnown = true;
      }
      // A part placed nowhere has no sheet to show the gate on.
      if (!partSheet)
        return;
      cErcLocation area;
      LocatePart(part, partSheet, area);
      AppendFinding(findings, 210, partSheet, area, gate->GetName(), part->GetName(), deviceSet->GetName());
    });
  });
  if (const oSchematic* schematic = base->ToSchematic())
    ForEachListed(schematic->GetModules(), [&](oAny* module) { CheckMustGates(module->ToModule()); });
}

void cCmdErc::CheckValues(const oSchematicBase* base)
{
  ForEachListed(base->GetParts(), [&](oAny* object) {
    const oPart* part = object->ToPart();
    // An empty value matters only where the user is expected to supply it.
    if (!part->GetValue().isEmpty() || !part->IsUserValue())
      return;
    cErcLocation area;
    // The sheet may be null for a part that is placed nowhere; the finding is then made without a
    // sheet.
    const oSheet* sheet = LocatePart(part, nullptr, area);
    AppendFinding(findings, 113, sheet, area, part->GetName());
  });
  if (const oSchematic* schematic = base->ToSchematic())
    ForEachListed(schematic->GetModules(), [&](oAny* module) { CheckValues(module->ToModule()); });
}

// ---- Hierarchy: busses, ports, labels ----

namespace ErcCommandDetail {

// The port's connection point as the module instance places it on its sheet.
cErcLocation PortMark(const oModInst* instance, const oPort* port)
{
  cTransformation placement;
  instance->GetTransformation(placement);
  // GetConnection also reports a side, which is of no interest for the mark.
  int side = 0;
  return MarkAt(port->GetConnection(placement, side));
}

// The bus of the sheet that covers every member of the port's bus range; with several,
// the first or the last in list order.
const oAny* FindCoveringBus(oSheet* sheet, const QString& portName, bool last)
{
  const oAny* found = nullptr;
  ForEachListed(sheet->GetBusses(), [&](oAny* bus) {
    // With last set, each match replaces the one before; otherwise the first match blocks the
    // rest. The two can differ only when several busses cover the range, as A[0..7] and A[0..15]
    // would for a port A[0..3].
    if ((last || !found) && cBusName::IsContainedIn(portName, bus->GetName()))
      found = bus;
  });
  return found;
}

} // namespace ErcCommandDetail

void cCmdErc::CheckBusses(const oSchematicBase* base)
{
  // Belongs to one call, so a module is judged once for each schematic or module whose sheets hold
  // it.
  QSet<const oModule*> checkedModules;
  ForEachListed(base->GetSheets(), [&](oAny* sheetObject) {
    oSheet* sheet = sheetObject->ToSheet();
    // A module's port names are the same at every instance: judged at the first.
    ForEachListed(sheet->GetModInsts(), [&](oAny* object) {
      const oModInst* instance = object->ToModInst();
      const oModule* module = instance ? instance->GetModule() : nullptr;
      if (!module || checkedModules.contains(module))
        return;
      checkedModules.insert(module);
      ForEachListed(module->GetPorts(), [&](oAny* portObject) {
        const oPort* port = portObject->ToPort();
        if (port && !port->HasValidName())
          AppendFinding(findings, 215, sheet, PortMark(instance, port), port->GetName());
      });
    });
    ForEachListed(sheet->GetBusses(), [&](oAny* bus) {
      const QString busName = bus->GetName();
      // The range is the text from the first bracket on: "D[0..7]" gives "[0..7]", which port
      // "A[0..7]" ends with and "A[0..3]" does not. A bus without bracket, or with nothing before
      // it, has an empty range, and every port on it is reported.
      const int bracket = busName.indexOf(QLatin1Char('['));
      const QString range = bracket > 0 ? busName.mid(bracket) : QString();
      ForEachListed(bus->ToStructured()->GetChildren(), [&](oAny* segment) {
        ForEachListed(segment->ToStructured()->GetChildren(), [&](oAny* child) {
          const oPortRef* reference = child->ToPortRef();
          const oPort* port = reference ? reference->GetPort() : nullptr;
          if (!port || (!range.isEmpty() && port->GetName().endsWith(range)))
            return;
          tPoint centre;
          reference->GetCenter(centre.x, centre.y);
          AppendFinding(findings, 214, sheet, MarkAt(centre), busName, port->GetName());
        });
      });
    });
  });
  if (const oSchematic* schematic = base->ToSchematic())
    ForEachListed(schematic->GetModules(), [&](oAny* module) { CheckBusses(module->ToModule()); });
}

// Reports a net wire that ends on a bus whose name does not include the net.
void cCmdErc::CheckNetsFromBusses(const oSchematicBase* base)
{
  ForEachListed(base->GetSheets(), [&](oAny* sheetObject) {
    const oSheet* sheet = sheetObject->ToSheet();
    ForEachListed(const_cast<oSheet*>(sheet)->GetNets(), [&](oAny* net) {
      ForEachListed(net->ToStructured()->GetChildren(), [&](oAny* segment) {
        ForEachListed(segment->ToStructured()->GetChildren(), [&](oAny* child) {
          const oWire* wire = child->ToWire();
          if (!wire)
            return;
          // Only the bus at the first end counts when both ends lie on busses.
          tPoint end(wire->x1, wire->y1);
          const oBus* bus = sheet->FindBusAt(end.x, end.y);
          if (!bus) {
            // The second end is asked only when the first lies on no bus. end keeps the
            // coordinates of the end that was last tried, so the mark sits where wire and bus
            // meet.
            end = tPoint(wire->x2, wire->y2);
            bus = sheet->FindBusAt(end.x, end.y);
          }
          if (bus && !cBusName::ContainsNet(net->GetName(), bus->GetName()))
            AppendFinding(findings, 211, sheet, MarkAt(end), net->GetName(), bus->GetName());
        });
      });
    });
  });
  if (const oSchematic* schematic = base->ToSchematic())
    ForEachListed(schematic->GetModules(), [&](oAny* module) { CheckNetsFromBusses(module->ToModule()); });
}

// Two checks in one. The inner one needs the list of modules and is done only for a schematic; the
// calls for the modules at the end add just the check of instances on their own sheets.
void cCmdErc::CheckPorts(const oSchematicBase* base)
{
  const oSchematic* schematic = base->ToSchematic();
  // Inside: each port of a placed module names a net or a bus of the module. The
  // finding shows at the module's first instance in the design.
  if (schematic)
    ForEachListed(schematic->GetModules(), [&](oAny* moduleObject) {
      const oModule* module = moduleObject->ToModule();
      // A module without an instance has no place for a finding and is skipped with all its ports.
      const oModInst* first = schematic->FindModuleInstance(module, 0);
      if (!first)
        return;
      ForEachListed(module->GetPorts(), [&](oAny* portObject) {
        const oPort* port = portObject->ToPort();
        const bool busPort = port->IsBusPort();
        bool found = false;
        ForEachListed(module->GetSheets(), [&](oAny* sheet) {
          // One sheet with a match is enough. A bus port needs a single bus that covers its whole
          // range; members spread over two busses do not count.
          if (!found)
            found = busPort ? FindCoveringBus(sheet->ToSheet(), port->GetName(), false) != nullptr
                            : sheet->ToSheet()->FindNet(port->GetName()) != nullptr;
        });
        if (!found)
          AppendFinding(findings, 119, first->GetSheet(), PortMark(first, port), busPort ? TR("bus") : TR("net"),
                        port->GetName());
      });
    });
  // Outside: every instance's input ports are connected.
  ForEachListed(base->GetSheets(), [&](oAny* sheetObject) {
    const oSheet* sheet = sheetObject->ToSheet();
    ForEachListed(const_cast<oSheet*>(sheet)->GetModInsts(), [&](oAny* object) {
      const oModInst* instance = object->ToModInst();
      const oModule* module = instance ? instance->GetModule() : nullptr;
      if (!module)
        return;
      ForEachListed(module->GetPorts(), [&](oAny* portObject) {
        const oPort* port = portObject->ToPort();
        // Only input ports must be connected from outside; other directions may stay open here.
        if (port->GetDirection() == pdIn && !sheet->FindSegmentOfPortRef(instance, port))
          AppendFinding(findings, 216, sheet, PortMark(instance, port), instance->GetName(), port->GetName(),
                        DirectionWord(pdIn));
      });
    });
  });
  if (schematic)
    ForEachListed(schematic->GetModules(), [&](oAny* module) { CheckPorts(module->ToModule()); });
}

void cCmdErc::CheckLabeling()
{
  const oSchematic* schematic = GetSchematic();
  if (!schematic)
    return;
  // Placed or not, every module is visited once here.
  ForEachListed(schematic->GetModules(), [&](oAny* moduleObject) {
    const oModule* module = moduleObject->ToModule();
    ForEachListed(module->GetPorts(), [&](oAny* portObject) {
      const oPort* port = portObject->ToPort();
      cSheetID sheet;
      cErcLocation area;
      // At most one finding per port: sheet and area are filled by the call and describe the first
      // segment of its net or bus.
      if (IsPortNetUnlabeled(module, port->GetName(), port->IsBusPort(), sheet, area))
        AppendFinding(findings, 118, sheet, area, port->IsBusPort() ? TR("Bus") : TR("Net"), port->GetName());
    });
  });
}

// True when the port's net or bus exists in the module but carries no label on any sheet. One
// label on any segment settles the matter for all sheets. Without such a net or bus the result is
// false, since nothing is there to be labelled; CheckPorts handles that case.
bool cCmdErc::IsPortNetUnlabeled(const oModule* module, const QString& portName, bool busPort, cSheetID& sheet,
                                 cErcLocation& area) const
{
  bool unlabeled = false;
  bool labeled = false;
  ForEachListed(module->GetSheets(), [&](oAny* sheetObject) {
    if (labeled)
      return;
    oSheet* candidateSheet = sheetObject->ToSheet();
    const oAny* candidate = busPort ? FindCoveringBus(candidateSheet, portName, true)
                                    : static_cast<const oAny*>(candidateSheet->FindNet(portName));
    if (!candidate)
      return;
    // Nets and busses are both walked as structured objects holding segments, so one loop serves
    // either kind of port.
    ForEachListed(const_cast<oAny*>(candidate)->ToStructured()->GetChildren(), [&](oAny* segmentObject) {
      const oSegment* segment = segmentObject->ToSegment();
      if (labeled || !segment)
        return;
      // The mark is taken from the first segment met. It is written before it is known whether a
      // label follows, so sheet and area count only when the result is true.
      if (!unlabeled) {
        sheet = candidateSheet->GetSheetID();
        area = LocateSegment(segment);
        unlabeled = true;
      }
      ForEachListed(segment->GetChildren(), [&](oAny* child) {
        if (child->ToLabel())
          labeled = true;
      });
    });
  });
  return unlabeled && !labeled;
}

void cCmdErc::CheckLabelingOfRun(const oSchematicBase*)
{
  // The parameter is ignored because CheckLabeling walks all modules by itself; repeating it per
  // module would report each port several times.
  CheckLabeling();
}

// ---- The consistency gate ----

void cCmdErc::CheckConsistency(oDrawing* schematicDrawing)
{
  cErcErrorHandler& list = cErcErrorHandler::Instance();
  // Assumed inconsistent until the checker has said otherwise, which also covers the early return
  // without a board.
  list.SetConsistent(false);
  cEditorWindow* window = FindNamesakeEditorWindow(schematicDrawing, QStringLiteral(".brd"));
  oDrawing* boardDrawing = window ? window->GetDrawing() : nullptr;
  if (!boardDrawing || !boardDrawing->GetBoard()) {
    list.SetConsistencyChecked(false);
    return;
  }
  bool consistent = false;
  bool implicitPowerMismatch = false;
  {
    // The checker appends to the same findings as the passes. The block ends its life before any
    // dialog opens, so its flag is copied out first.
    cConsistencyChecker checker(boardDrawing, schematicDrawing, &findings);
    consistent = checker.RunConsistencyCheck();
    implicitPowerMismatch = checker.implicitPowerMismatch;
  }
  // Whether to annotate and whether the pair is consistent are separate answers: the user may
  // choose to annotate anyway, but the list still records the checker's own result.
  bool annotate = consistent;
  if (!consistent && CachedOptions.allowUserOverrideConsistencyCheck)
    annotate = ShowMessage(mkWarning | mbYes | mbNo,
                           TR("Board and schematic are not consistent!\nDo you wish to perform "
                              "forward-/backannotation anyway (at your own risk)?")) == mbYes;
  list.SetConsistent(consistent);
  if (annotate) {
    boardDrawing->PostProjectEvent(true);
    // A project that is not active ignores the event; the hand-over links it. A drawing
    // of another pair (a document link) stays with that pair.
    cControlPanel* panel = cControlPanel::Existing();
    oAny* owner = schematicDrawing->Parent();
    // The hand-over is made only for a schematic without an owner or one already owned by the
    // panel's project.
    if (panel && (!owner || owner == panel->GetProject()))
      panel->SetProjectSchematic(schematicDrawing);
    // Only a pair that annotates after all is told that it does.
    const oProject* project = schematicDrawing->GetProject();
    if (implicitPowerMismatch && project && project->IsActive())
      ShowMessage(mkWarning | mbOk,
                  TR("There is an inconsistency with implicit power pins!\n\nForward-/backannotation will still be "
                     "performed,\nbut the supply pin configuration needs to be checked!"));
  } else {
    boardDrawing->PostProjectEvent(false);
    ShowMessage(mkWarning | mbOk,
                TR("Board and schematic are not consistent!\n\nNo forward-/backannotation will be performed!"));
  }
  // Set in both cases, as the check did take place whatever it found; Finish reads it for the
  // summary.
  list.SetConsistencyChecked(true);
}

void cCmdErc::CheckConsistencyOfRun(const oSchematicBase*)
{
  CheckConsistency(drawing);
}

void cCmdErc::CheckPins(const oSchematicBase* base)
{
  // runSupplies belongs to the top schematic, and CheckPinDirections makes further lists for the
  // modules itself.
  CheckUnconnectedPins(base);
  CheckSupplyPins(base);
  CheckPinDirections(base, *runSupplies);
}

void cCmdErc::CheckNetsOfRun(const oSchematicBase* base)
{
  CheckNets(base, *runSupplies);
}

// Reports unwired pins of small gates. Only gates with one or two pins are looked at.
void cCmdErc::CheckUnconnectedPins(const oSchematicBase* base)
{
  ForEachListed(base->GetSheets(), [&](oAny* sheet) {
    ForEachListed(sheet->ToSheet()->GetInstances(), [&](oAny* object) {
      const oInstance* instance = object->ToInstance();
      const QList<oPin*> pins = PinsOfGate(instance ? instance->GetGate() : nullptr);
      if (pins.size() >= 3)
        return;
      for (const oPin* pin : pins) {
        // nc pins are meant to stay open, and supply pins stand for a net by their name. Unwired
        // input and power pins are left to CheckPinDirections, which reports them as 202 and 204.
        switch (pin->GetDirection()) {
        case pdNc:
        case pdIn:
        case pdPwr:
        case pdSup:
          continue;
        default:
          break;
        }
        if (!SegmentOfPin(instance, pin))
          AppendFinding(findings, 101, sheet->ToSheet(), PinMark(instance, pin), instance->GetName(),
                        pin->GetDisplayName());
      }
    });
  });
  if (const oSchematic* schematic = base->ToSchematic())
    ForEachListed(schematic->GetModules(), [&](oAny* module) { CheckUnconnectedPins(module->ToModule()); });
}

// Reports supply pins wired to a net of another name (102), and supply names that stand for more
// than one signal on a sheet (201).
void cCmdErc::CheckSupplyPins(const oSchematicBase* base)
{
  ForEachListed(base->GetSheets(), [&](oAny* sheetObject) {
    const oSheet* sheet = sheetObject->ToSheet();
    // Overwritten supply pins by name, in the order found; a name's entries are
    // reported latest first.
    std::vector<std::pair<QString, tPoint>> overwritten;
    // Per supply name the signals it stands for, each as " name ", in the order seen.
    QMap<QString, QString> signalTexts;
    ForEachListed(const_cast<oSheet*>(sheet)->GetInstances(), [&](oAny* object) {
      const oInstance* instance = object->ToInstance();
      for (const oPin* pin : PinsOfGate(instance ? instance->GetGate() : nullptr)) {
        if (pin->GetDirection() != pdSup)
          continue;
        const QString name = pin->GetDisplayName();
        // An unwired supply pin, or one on a net of its own name, stands for that name.
        QString signal = name;
        const oSegment* segment = SegmentOfPin(instance, pin);
        if (segment && segment->GetName() != name) {
          signal = segment->GetName();
          AppendFinding(findings, 102, sheet, PinMark(instance, pin), name, signal);
          overwritten.emplace_back(name, GetPinPosition(instance, pin));
        }
        QString& text = signalTexts[name];
        // The spaces on both sides make the search match whole names: " VCC " is not found in "
        // VCC1 ". For a GND pin left as it is and another wired to AGND the text becomes " GND
        // AGND ", which is split into two names below.
        const QString piece = QLatin1Char(' ') + signal + QLatin1Char(' ');
        if (!text.contains(piece))
          text += piece;
      }
    });
    for (auto it = signalTexts.cbegin(); it != signalTexts.cend(); ++it) {
      const QStringList names = it.value().split(QLatin1Char(' '), Qt::SkipEmptyParts);
      // A name whose pins all lead to one signal is unambiguous, even when that signal is not the
      // name itself.
      if (names.size() < 2)
        continue;
      for (auto entry = overwritten.crbegin(); entry != overwritten.crend(); ++entry)
        if (entry->first == it.key())
          AppendFinding(findings, 201, sheet, MarkAt(entry->second), it.key(), names.join(QStringLiteral(", ")));
    }
  });
  if (const oSchematic* schematic = base->ToSchematic())
    ForEachListed(schematic->GetModules(), [&](oAny* module) { CheckSupplyPins(module->ToModule()); });
}

// Goes through the gates of each part, placed or not, and judges each pin by its direction and its
// wiring. Going by part rather than by sheet is what lets it see gates that were never placed.
void cCmdErc::CheckPinDirections(const oSchematicBase* base, SheetSupplyList& supplies)
{
  ForEachListed(base->GetParts(), [&](oAny* object) {
    const oPart* part = object->ToPart();
    const oDeviceSet* deviceSet = part->GetDeviceSet();
    if (!deviceSet)
      return;
    const oDevice* device = part->GetDevice();
    const bool external = device && device->IsExternal();
    bool partSheetKnown = false;
    oSheet* partSheet = nullptr;
    // Finds the part's sheet at the first need and keeps it. Code that reads partSheet must have
    // called this first, as it is null until then.
    const auto sheetOfPart = [&]() {
      if (!partSheetKnown) {
        partSheet = base->FindSheetOfPart(part, nullptr);
        partSheetKnown = true;
      }
      return partSheet;
    };
    // A part placed nowhere has no sheet and no place to mark its uninvoked gates.
    const auto appendAtPart = [&](int code, const QString& s1, const QString& s2, const QString& s3) {
      if (!sheetOfPart())
        return;
      cErcLocation area;
      LocatePart(part, nullptr, area);
      AppendFinding(findings, code, partSheet, area, s1, s2, s3);
    };
    ForEachListed(deviceSet->GetGates(), [&](oAny* gateObject) {
      const oGate* gate = gateObject->ToGate();
      const oInstance* instance = FindGateInstance(base, part, gate);
      const oSheet* sheet = instance ? instance->GetSheet() : nullptr;
      for (const oPin* pin : PinsOfGate(gate)) {
        const oSegment* segment = instance ? SegmentOfPin(instance, pin) : nullptr;
        const QString pinName = pin->GetDisplayName();
        switch (pin->GetDirection()) {
        case pdOut:
        case pdOc:
          // An open output matters only for an external device; for the others the pin is passed
          // over.
          if (external && instance && !segment)
            AppendFinding(findings, 203, sheet, PinMark(instance, pin), instance->GetName(), pinName);
          break;
        case pdIn:
          if (!instance)
            appendAtPart(114, part->GetName(), gate->GetName(), pinName);
          else if (!segment)
            AppendFinding(findings, 202, sheet, PinMark(instance, pin), instance->GetName(), pinName);
          break;
        case pdPwr:
          if (!instance) {
            // The unplaced gate draws its supply by pin name on the part's sheet. sheetOfPart()
            // stands first because it fills partSheet and rules out null. Part IC1 with gate P is
            // shown as "IC1P".
            if (sheetOfPart() && !supplies.HasSupply(partSheet->GetNumber(), pinName))
              appendAtPart(205, part->GetName() + gate->GetName(), pinName, QString());
          } else if (segment) {
            // A wired power pin follows its wire, so a net of another name is reported; the supply
            // list matters only for unwired ones.
            if (segment->GetName() != pinName)
              AppendFinding(findings, 104, sheet, PinMark(instance, pin), instance->GetName(), pinName,
                            segment->GetName());
          } else if (!supplies.HasSupply(sheet->GetNumber(), pinName)) {
            AppendFinding(findings, 204, sheet, PinMark(instance, pin), instance->GetName(), pinName);
          }
          break;
        case pdNc:
          if (segment)
            AppendFinding(findings, 103, sheet, PinMark(instance, pin), instance->GetName(), pinName,
                          segment->GetName());
          break;
        default:
          break;
        }
      }
    });
  });
  if (const oSchematic* schematic = base->ToSchematic())
    ForEachListed(schematic->GetModules(), [&](oAny* module) {
      // Supplies are looked up by sheet number, and the numbers belong to one schematic or module,
      // so each module needs its own list.
      SheetSupplyList moduleSupplies(module->ToModule());
      CheckPinDirections(module->ToModule(), moduleSupplies);
    });
}

bool cCmdErc::DirectionConflicts(int portDirection, int direction)
{
  // Per port direction, the bits of the directions in (1) to hiz (7) that conflict.
  static const int conflicts[] = {
    0xFE,                                                       // nc: everything
    1 << pdOut | 1 << pdIo | 1 << pdOc | 1 << pdPwr | 1 << pdHiz,  // in
    1 << pdPwr,                                                 // out
    1 << pdPwr,                                                 // io
    1 << pdOut | 1 << pdPwr,                                    // oc
    1 << pdOut | 1 << pdOc,                                     // pwr
    1 << pdOut | 1 << pdIo | 1 << pdOc | 1 << pdPwr | 1 << pdHiz,  // pas
    1 << pdOut | 1 << pdPwr,                                    // hiz
  };
  // Keeps both the table index and the shift within range. A supply direction on either side, or
  // an nc pin, never conflicts.
  if (portDirection < pdNc || portDirection > pdHiz || direction < pdIn || direction > pdHiz)
    return false;
  // The rows stand in the order of the direction constants, and both must change together. An
  // input port finds the bit for out in its row and conflicts with an output pin; the row of an
  // output port holds only pwr, so another output passes.
  return conflicts[portDirection] & (1 << direction);
}

// Makes one finding for each matching pin and port on the nets of this name, on all sheets. A
// negative direction1 matches everything; a negative direction2 adds no second direction.
void cCmdErc::ReportNetPins(int code, const oSchematicBase* base, const QString& name, int direction1,
                            int direction2)
{
  const auto matches = [&](int direction) {
    return direction1 < 0 || direction == direction1 || direction == direction2;
  };
  // The direction is named only when two were asked for: with out and oc the reader must be told
  // which pin is which, with one direction the code says it already.
  const auto argument = [&](int direction) { return direction2 >= 0 ? DirectionWord(direction) : QString(); };
  ForEachListed(base->GetSheets(), [&](oAny* sheetObject) {
    const oSheet* sheet = sheetObject->ToSheet();
    const oNet* net = sheet->FindNet(name);
    if (!net)
      return;
    ForEachListed(net->GetChildren(), [&](oAny* segment) {
      ForEachListed(segment->ToStructured()->GetChildren(), [&](oAny* child) {
        if (const oPinRef* reference = child->ToPinRef()) {
          const oPin* pin = reference->GetPin() ? reference->GetPin()->ToPin() : nullptr;
          if (pin && matches(pin->GetDirection()))
            AppendFinding(findings, code, sheet, PinMark(reference->GetInstance(), pin), name,
                          argument(pin->GetDirection()));
        } else if (const oPortRef* reference = child->ToPortRef()) {
          const oPort* port = reference->GetPort();
          if (port && matches(port->GetDirection())) {
            tPoint centre;
            reference->GetCenter(centre.x, centre.y);
            AppendFinding(findings, code, sheet, MarkAt(centre), name, argument(port->GetDirection()));
          }
        }
      });
    });
  });
}

// Looks for a supply pin of the given name on any sheet and reports the first as 117. True tells
// CheckNets that the name is dealt with, which spares the general finding 105.
bool cCmdErc::CheckSupplyPinWithoutNet(const oSchematicBase* base, const QString& name)
{
  const oSheet* foundSheet = nullptr;
  const oInstance* foundInstance = nullptr;
  const oPin* foundPin = nullptr;
  ForEachListed(base->GetSheets(), [&](oAny* sheet) {
    ForEachListed(sheet->ToSheet()->GetInstances(), [&](oAny* object) {
      const oInstance* instance = object->ToInstance();
      for (const oPin* pin : PinsOfGate(instance ? instance->GetGate() : nullptr))
        if (!foundPin && pin->GetDirection() == pdSup && pin->GetName() == name) {
          foundSheet = sheet->ToSheet();
          foundInstance = instance;
          foundPin = pin;
        }
    });
  });
  if (!foundPin)
    return false;
  AppendFinding(findings, 117, foundSheet, PinMark(foundInstance, foundPin), name);
  return true;
}

// Judges each net by what is connected to it under its name on all sheets. It collects the names,
// counts the implicit power pins, builds name tables per sheet, and then counts pins and ports
// name by name to find the conflicts.
void cCmdErc::CheckNets(const oSchematicBase* base, SheetSupplyList& supplies)
{
  QStringList names;
  ForEachListed(base->GetSheets(), [&](oAny* sheetObject) {
    const oSheet* sheet = sheetObject->ToSheet();
    ForEachListed(const_cast<oSheet*>(sheet)->GetNets(), [&](oAny* object) {
      const oNet* net = object->ToNet();
      names << net->GetName();
      bool digital = false, analog = false;
      // Only a net for which the call returns false is reported, with the mark at the first wire
      // of its segments.
      if (net->CheckAnalogDigital(digital, analog))
        return;
      tPoint first;
      bool found = false;
      ForEachListed(net->GetChildren(), [&](oAny* segment) {
        ForEachListed(segment->ToStructured()->GetChildren(), [&](oAny* child) {
          if (const oWire* wire = child->ToWire())
            if (!found) {
              first = wire->GetEndPoint(false);
              found = true;
            }
        });
      });
      AppendFinding(findings, 217, sheet, MarkAt(first), net->GetName());
    });
    QString supplyName, netName;
    // Nets that exist only through supplies have no oNet to be listed by, so their names are added
    // from the supply list.
    while (supplies.NextSupply(sheet->GetNumber(), &supplyName, &netName))
      names << netName;
  });
  // A net that appears on several sheets was added once for each and must be judged once. The
  // sorted order is also the order of the findings.
  names.removeDuplicates();
  names = SortNatural(names);

  // Power pins no wire reaches join the net their supply name stands for on their sheet:
  // counted once for every name, and the nets of each name found through a table; asked
  // for each name, both walked the whole schematic.
  QHash<QString, int> implicitPins;
  ForEachListed(base->GetParts(), [&](oAny* object) {
    const oPart* part = object->ToPart();
    const oDeviceSet* deviceSet = part->GetDeviceSet();
    if (!deviceSet)
      return;
    bool partSheetKnown = false;
    const oSheet* partSheet = nullptr;
    ForEachListed(deviceSet->GetGates(), [&](oAny* gateObject) {
      const oGate* gate = gateObject->ToGate();
      const oInstance* instance = FindGateInstance(base, part, gate);
      const oSheet* sheet = instance ? instance->GetSheet() : nullptr;
      if (!instance) {
        if (!partSheetKnown) {
          partSheet = base->FindSheetOfPart(part, nullptr);
          partSheetKnown = true;
        }
        // An unplaced gate counts on the sheet of its part. With no such sheet there is no net its
        // power pins could join, and they are left out.
        sheet = partSheet;
      }
      if (!sheet)
        return;
      for (const oPin* pin : PinsOfGate(gate)) {
        const bool implicit =
            instance ? supplies.IsImplicitSupplyPin(instance, pin) : IsPowerPin(part, gate, pin);
        // The key is the net name, not the pin name: equal supply pins on two sheets count for
        // different nets when the supply name stands for a different net on each.
        if (implicit)
          ++implicitPins[supplies.GetSupplyNetName(sheet->GetNumber(), pin->GetDisplayName())];
      }
    });
  });

  std::vector<QHash<QString, const oNet*>> netsByName;
  ForEachListed(base->GetSheets(), [&](oAny* sheetObject) {
    // One table per sheet, in the order of the sheet list, as the count below finds them by
    // position. The first net of a name wins.
    QHash<QString, const oNet*>& table = netsByName.emplace_back();
    ForEachListed(sheetObject->ToSheet()->GetNets(), [&](oAny* net) {
      if (!table.contains(net->GetName()))
        table.insert(net->GetName(), net->ToNet());
    });
  });
  const oModule* module = base->ToModule();
  for (const QString& name : names) {
    // One counter for each direction from nc to sup. Directions outside that range are filtered
    // out before they are used as an index.
    int pinCount[pdSup + 1] = {};
    int portCount[pdSup + 1] = {};
    int pins = 0, ports = 0;
    const auto countPorts = [&](oAny* segment) {
      ForEachListed(segment->ToStructured()->GetChildren(), [&](oAny* child) {
        if (const oPortRef* reference = child->ToPortRef())
          if (const oPort* port = reference->GetPort())
            if (port->GetDirection() >= pdNc && port->GetDirection() <= pdSup) {
              ++portCount[port->GetDirection()];
              ++ports;
            }
      });
    };
    size_t sheetIndex = 0;
    ForEachListed(base->GetSheets(), [&](oAny* sheetObject) {
      oSheet* sheet = sheetObject->ToSheet();
      // The index must advance for every sheet, with or without the net, or the later tables would
      // be read for the wrong sheets.
      if (const oNet* net = netsByName[sheetIndex++].value(name))
        ForEachListed(net->GetChildren(), [&](oAny* segment) {
          ForEachListed(segment->ToStructured()->GetChildren(), [&](oAny* child) {
            if (const oPinRef* reference = child->ToPinRef()) {
              const oPin* pin = reference->GetPin() ? reference->GetPin()->ToPin() : nullptr;
              if (!pin || pin->GetDirection() < pdNc || pin->GetDirection() > pdSup)
                return;
              ++pinCount[pin->GetDirection()];
              // A padless supply pin is counted under its direction, where the test for 208 needs
              // it, but not among the real connections.
              if (!IsPadlessSupplyPin(reference))
                ++pins;
            }
          });
          countPorts(segment);
        });
      ForEachListed(sheet->GetBusses(), [&](oAny* bus) {
        // A port on a bus that includes this net connects the net too, even if the net has no
        // segment on that sheet.
        if (cBusName::ContainsNet(name, bus->GetName()))
          ForEachListed(bus->ToStructured()->GetChildren(), [&](oAny* segment) { countPorts(segment); });
      });
    });

    if (const int implicit = implicitPins.value(name)) {
      // Implicit power pins are real connections without a pin reference. A net with one wired
      // output and two of them has 3 pins, so it is not taken for a net with a single pin.
      pinCount[pdPwr] += implicit;
      pins += implicit;
    }

    const oPort* modulePort = module ? module->FindPort(name) : nullptr;
    if (modulePort) {
      // The module's own port counts as a connection but under no direction. ports then exceeds
      // portCount[pdIn], so a net that leads out of the module is never reported as having only
      // inputs (209).
      ++ports;
      for (int direction = pdIn; direction <= pdHiz; ++direction) {
        // The first conflicting direction is enough; the break below limits this to one finding
        // per port. It is shown at an instance of the module, and without one there is no place
        // for it.
        if (!DirectionConflicts(modulePort->GetDirection(), direction) ||
            portCount[direction] + pinCount[direction] <= 0)
          continue;
        const oSchematic* top = base->GetTopSchematic();
        if (const oModInst* instance = top ? top->FindModuleInstance(module, 1) : nullptr) {
          cTransformation placement;
          instance->GetTransformation(placement);
          int side = 0;
          AppendFinding(findings, 213, instance->GetSheet(), MarkAt(modulePort->GetConnection(placement, side)), name,
                        DirectionWord(modulePort->GetDirection()));
        }
        break;
      }
    }

    // Outputs are pins and ports together. The three tests are independent, so one net can be
    // reported for several of them.
    const int out = pinCount[pdOut] + portCount[pdOut];
    if (out > 1)
      ReportNetPins(206, base, name, pdOut, -1);
    if (out > 0 && pinCount[pdOc] + portCount[pdOc] > 0)
      ReportNetPins(207, base, name, pdOut, pdOc);
    if (out > 0 && pinCount[pdSup] > 0)
      ReportNetPins(208, base, name, pdOut, pdSup);

    const int total = pins + ports;
    // Two input pins and one padless supply pin give pins 2 and pinCount[pdIn] 2, so the net is
    // reported: nothing on it drives the inputs. Any other pin or port breaks one of the
    // equalities.
    if (total > 0 && pins == pinCount[pdIn] && ports == portCount[pdIn])
      ReportNetPins(209, base, name, pdIn, -1);
    if (total == 1) {
      ReportNetPins(106, base, name, -1, -1);
    } else if (total == 0) {
      // Nothing is connected under this name. The finding goes to the spot LocateNet gives;
      // without one, a supply pin of that name is reported instead, and only if there is none does
      // the finding go out without a sheet.
      cSheetID sheet;
      const cErcLocation area = LocateNet(base, name, sheet);
      if (!area.IsNone())
        AppendFinding(findings, 105, sheet, area, name);
      else if (!CheckSupplyPinWithoutNet(base, name))
        AppendFinding(findings, 105, cSheetID(), area, name);
    }
  }

  if (const oSchematic* schematic = base->ToSchematic())
    ForEachListed(schematic->GetModules(), [&](oAny* object) {
      // A module's nets are judged against its own supplies, for the sheet numbers asked about are
      // those of the module.
      SheetSupplyList moduleSupplies(object->ToModule());
      CheckNets(object->ToModule(), moduleSupplies);
    });
}
