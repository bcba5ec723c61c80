#include "routing/d_ripup.h"

#include "kelvoassert.h"
#include "messages.h"
#include "model/dflayers.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "settings.h"

#include <QString>

#include <vector>

int cCmdRipup::requestedMode = 0;

namespace {

// The children of every signal of the board, collected before anything changes: a
// rip-up replaces wires by airwires in the lists being walked.
std::vector<oAny*> SignalChildren(oBoard* board)
{
  std::vector<oAny*> children;
  for (cObjectListIterator all(const_cast<cObjectList&>(board->GetSignals())); oAny* signal = all.Current();
       all.Next())
    for (cObjectList* list : signal->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
        children.push_back(child);
  return children;
}

} // namespace

cCmdRipup::cCmdRipup()
{
}

cCommand::eCommandState cCmdRipup::Start()
{
  return NotAvailable();
}

bool cCmdRipup::RipupAllSignals()
{
  oDrawing* drawing = GetDrawing();
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  if (!board)
    return false;
  if (ShowMessage(mkWarning | mbYes | mbNo, TR("Ripup all signals?")) != mbYes)
    return false;
  bool changed = false;
  drawing->BeginUndoStep(GetCommandLine(QStringLiteral("All")));
  for (oAny* child : SignalChildren(board)) {
    if (oWire* wire = child->ToWire())
      changed |= wire->Ripup();
    else if (oVia* via = child->ToVia())
      changed |= via->Ripup();
  }
  drawing->EndUndoStep();
  RefreshEditorWindowCore(false);
  return changed;
}

bool cCmdRipup::RipupVisiblePolygons()
{
  oDrawing* drawing = GetDrawing();
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  if (!board)
    return false;
  const cLayerInfo& layers = drawing->GetSettings().GetLayerInfo();
  bool changed = false;
  for (oAny* child : SignalChildren(board))
    if (oPolygon* polygon = child->ToPolygon())
      if (layers.IsVisible(polygon->GetLayer()) && polygon->IsCalculated()) {
        polygon->SetCalculatedData(nullptr);
        changed = true;
      }
  RefreshEditorWindowCore(false);
  return changed;
}

void SetRipupModeFromLabel(const QString& label)
{
  static const char* const labels[] = {"Trace, via, or polygon", "Connected copper",
                                       "Connected copper On Same Layer", "Signal"};
  for (int mode = 0; mode < 4; ++mode)
    if (label == TR(labels[mode]))
      cCmdRipup::requestedMode = mode;
}
