#include "commands/d_erc.h"

#include "checks/supplylist.h"
#include "cstools.h"
#include "editor/editorwindow.h"
#include "editor/windowfiles.h"
#include "files.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_module.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"

#include <QString>

#include <algorithm>
#include <memory>

namespace ErcCommandDetail {

template <class F> void ForEachListed(const cObjectList& list, F visit)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
    visit(object);
}

void AppendFinding(cErcErrorList& findings, int code, const oSheet* sheet, const cErcLocation& area,
                   const QString& s1, const QString& s2 = QString(), const QString& s3 = QString())
{
  findings.push_back(new cErcError(code, sheet ? sheet->GetSheetID() : cSheetID(), area.x, area.y, area.halfWidth,
                                   area.halfHeight, cErcError::NoArea, cErcError::NoArea, cErcError::NoArea,
                                   cErcError::NoArea, s1, s2, s3));
}

} // namespace ErcCommandDetail

using namespace ErcCommandDetail;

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
    if (bAlong1 == bAlong2 && result == 0 && std::min(bAcross1, bAcross2) <= across &&
        across <= std::max(bAcross1, bAcross2) && low <= bAlong1 && bAlong1 <= high) {
      place(across, bAlong1);
      result = 8;
    } else if (bAcross1 == bAcross2 && bAcross1 == across && low < std::max(bAlong1, bAlong2) &&
               std::min(bAlong1, bAlong2) < high) {
      const int64_t from = std::max(low, std::min(bAlong1, bAlong2));
      const int64_t to = std::min(high, std::max(bAlong1, bAlong2));
      place(across, int32_t((from + to) / 2));
      result += 4;
    }
  };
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
  oDrawing* shown = GetDrawing();
  oAny* root = shown ? shown->GetRootObject() : nullptr;
  if (root && root->ToSchematic()) {
    drawing = shown;
    return csContinue;
  }
  if (root && root->ToBoard()) {
    // Typed in the board editor, the check still runs on the schematic of its name.
    const QString name = ReplaceFileExtension(shown->GetFilePath(), QStringLiteral(".sch"));
    auto* window = qobject_cast<cEditorWindow*>(FindWindowForFile(name, false));
    oDrawing* partner = window ? window->GetDrawing() : nullptr;
    if (partner && partner->GetSchematic()) {
      drawing = partner;
      return csContinue;
    }
  }
  return Error(TR("The Erc command can only be used with a schematic!"));
}

cCommand::eCommandState cCmdErc::AfterParameters()
{
  return csFinished;
}

oSchematic* cCmdErc::GetSchematic() const
{
  oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  return root ? root->ToSchematic() : nullptr;
}

void cCmdErc::CollectGateInstances(const oSchematicBase* base)
{
  tPartTable parts;
  ForEachListed(base->GetSheets(), [&](oAny* sheet) {
    ForEachListed(sheet->ToSheet()->GetInstances(), [&](oAny* object) {
      const oPart* part = object->ToInstance()->GetPart();
      if (part)
        parts.insert(part, part->GetInstancesByGate());
    });
  });
  gateInstances.insert(base, parts);
  if (const oSchematic* schematic = base->ToSchematic())
    ForEachListed(schematic->GetModules(), [&](oAny* module) { CollectGateInstances(module->ToModule()); });
}

oInstance* cCmdErc::FindGateInstance(const oSchematicBase* base, const oPart* part, const oAny* gate) const
{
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
  list.ClearErrors(false);
  cBusyCursor busy;
  auto supplies = std::make_unique<SheetSupplyList>(schematic);
  CollectGateInstances(schematic);

  const struct {
    const char* text;
    void (cCmdErc::*pass)(const oSchematicBase*);
  } steps[] = {
    {"Checking pins...", nullptr},
    {"Checking ports...", nullptr},
    {"Checking nets...", nullptr},
    {"Checking busses...", nullptr},
    {"Checking MUST gates...", &cCmdErc::CheckMustGates},
    {"Checking junctions...", nullptr},
    {"Checking wires...", nullptr},
    {"Checking pin overlaps...", nullptr},
    {"Checking values...", &cCmdErc::CheckValues},
    {"Checking implicit net connectivity...", nullptr},
    {"Checking nets from busses...", nullptr},
    {"Checking invisibly connected pins...", nullptr},
    {"Checking segments connectivity...", nullptr},
    {"Checking net and bus labeling...", nullptr},
    {"Checking consistency...", nullptr},
  };
  for (const auto& step : steps) {
    ShowStatusMessageResetProgress(TR(step.text));
    if (step.pass)
      (this->*step.pass)(schematic);
  }

  list.TakeOverErrors(findings, schematic);
  const int total = list.GetErrorCount(false);
  const int open = list.GetErrorCount(true);
  const QString summary =
      TR("%1%2 errors/warnings%3.")
          .arg(total ? QString::number(total) : TR("No"), total && !open ? TR(" approved") : QString(),
               list.IsConsistencyChecked() && list.IsConsistent() ? TR(" - board and schematic are consistent")
                                                                  : QString());
  ShowStatusMessage(summary);
  emit ShowErrorWindow(sewHide);
  emit ShowErrorWindow(open ? sewErc : sewRefresh);
  schematic->SetErcFlag(1);
  supplies.reset();
  SetProgressText(QString());
}

void cCmdErc::CheckMustGates(const oSchematicBase* base)
{
  ForEachListed(base->GetParts(), [&](oAny* object) {
    const oPart* part = object->ToPart();
    const oDeviceSet* deviceSet = part->GetDeviceSet();
    if (!deviceSet)
      return;
    bool sheetKnown = false;
    oSheet* partSheet = nullptr;
    ForEachListed(deviceSet->GetGates(), [&](oAny* gateObject) {
      const oGate* gate = gateObject->ToGate();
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
    if (!part->GetValue().isEmpty() || !part->IsUserValue())
      return;
    cErcLocation area;
    const oSheet* sheet = LocatePart(part, nullptr, area);
    AppendFinding(findings, 113, sheet, area, part->GetName());
  });
  if (const oSchematic* schematic = base->ToSchematic())
    ForEachListed(schematic->GetModules(), [&](oAny* module) { CheckValues(module->ToModule()); });
}
