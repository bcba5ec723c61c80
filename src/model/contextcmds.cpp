// The commands a context menu offers for a right-clicked object: the sets of its class
// and of its owners', corrected by what the object's state allows.
#include "model/o_any.h"

#include "commands/commands.h"
#include "model/o_basegroup.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_instan.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_wire.h"

namespace ContextCommands {

// A set's own code that stops the walk up the owner chain; no command has it.
constexpr int StopAtThisLevel = 163;

void Remove(cLayerSet& set, std::initializer_list<int> codes)
{
  for (int code : codes)
    set.Remove(code);
}

void Correct(cLayerSet& set, bool on, int code)
{
  if (on)
    set.Insert(code);
  else
    set.Remove(code);
}

void CorrectWire(cLayerSet& set, const oWire& wire)
{
  if (wire.IsAirWire()) {
    Remove(set, {cmdCopy, cmdMeander, cmdMiter, cmdMove, cmdSplit, cmdLock});
    set.Insert(cmdRoute);
    set.Insert(cmdFanout);
  } else if (wire.GetLayer() < 1 || wire.GetLayer() > 16) {
    Remove(set, {cmdFanout, cmdMeander, cmdRipup});
  }
  // Only tracks of a signal can be optimised.
  if (wire.Parent() && !wire.Parent()->ToSignal())
    set.Remove(cmdOptimize);
}

void CorrectInstance(cLayerSet& set, const oInstance& instance)
{
  const oPart* part = instance.GetPart();
  if (!part)
    return;
  if (part->GetSpicePinMapping()) {
    const QString prefix = part->GetSpicePrefix();
    Correct(set, prefix == QLatin1String("X") && part->IsDigitalSourceModel(), cmdDsourcesetup);
    Correct(set, prefix == QLatin1String("V") || prefix == QLatin1String("I"), cmdSourcesetup);
  } else {
    Remove(set, {cmdMaptomodel, cmdDsourcesetup, cmdSourcesetup});
  }
  set.Insert(cmdAddmodel);
  Correct(set, part->GetOwnSpicePinMapping() != nullptr, cmdRemovemodel);
}

// The schematic or module being edited, or the board, holds persistent groups.
bool HasGroups(const oAny& level)
{
  const oDrawing* drawing = level.GetOwnerDrawing();
  if (!drawing)
    return false;
  if (const oSchematicBase* schematic = drawing->GetCurrentSchematicBase())
    if (!schematic->GetGroups().IsEmpty())
      return true;
  const oAny* root = drawing->GetRootObject();
  return root && root->ToBoard() && !root->ToBoard()->GetGroups().IsEmpty();
}

} // namespace ContextCommands

cLayerSet GetContextCommandSet(const oAny* object)
{
  using namespace ContextCommands;
  cLayerSet result;
  for (const oAny* level = object; level; level = level->Parent()) {
    cLayerSet own = level->GetContextCommands();
    if (level != object)
      Remove(own, {cmdLock, cmdReposition});
    result |= own;
    if (const oWire* wire = level->ToWire())
      CorrectWire(result, *wire);
    else if (const oInstance* instance = level->ToInstance())
      CorrectInstance(result, *instance);
    else if (level->ToElement() && !const_cast<oAny*>(level)->GetPartnerDrawing(nullptr))
      Remove(result, {cmdPackage, cmdTechnology});
    if (level->IsGroupableType()) {
      result.Insert(cmdNewgroup);
      if (HasGroups(*level))
        result.Insert(cmdEditgroup);
    }
    if (const oBaseGroup* group = level->ToBaseGroup()) {
      if (!group->IsSelectable())
        Remove(result, {cmdCopy, cmdDelete, cmdMirror, cmdRotate, cmdShow});
      else if (group->GetMemberCount(true) == 0)
        Remove(result, {cmdCopy, cmdMirror, cmdRotate});
    }
    if (result.Contains(StopAtThisLevel)) {
      result.Remove(StopAtThisLevel);
      break;
    }
  }
  return result;
}
