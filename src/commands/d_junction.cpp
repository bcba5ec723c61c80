/*
 * Keeps one unplaced junction on the mouse and, at a click, first combines the nets found at that
 * point and then adds the junction to the result. The command owns the junction until AddObject
 * accepts it. After a placed one a new junction is made, while a click that was refused hangs the
 * same one up again.
 */
#include "commands/d_junction.h"

#include "commands/netstuff.h"
#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "model/o_junction.h"
#include "model/o_sheet.h"

#include <QString>

cCmdJunction::cCmdJunction() = default;

cCmdJunction::~cCmdJunction()
{
  if (attached == junction)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  delete junction;
}

cCommand::eCommandState cCmdJunction::Start()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->GetCurrentSheet())
    return Error(TR("The Junction command can only be used in a schematic!"));
  if (drawWindow)
    drawWindow->ShowLayers(cLayerSet(91));
  NewJunction(attachFlags);
  SetPrompt(TR("Left-click to place junction"));
  return csContinue;
}

cCommand::eCommandState cCmdJunction::PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation)
{
  oDrawing* drawing = GetDrawing();
  oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  if (!sheet || !junction)
    return csContinue;
  if (sheet->FindJunctionAt(x, y)) {
    Error(TR("Can't place junction on junction!"));
  } else {
    cNetEnd collector(sheet);
    collector.SetMarking(true);
    // Marks left by an earlier search would hide nets from the look-ups below, so they are cleared
    // before the first one.
    sheet->ClearFlagsRecursive(NetEndMark);
    drawing->BeginUndoStep(GetCommandLine(QString()));
    bool refused = false;
    // Where two nets cross, the first two passes take one net each and the third finds nothing and
    // ends the loop.
    for (;;) {
      // The collector marks what it took, so each look-up finds the next net there.
      cNetEnd hit(sheet, x, y);
      if (!hit.GetSegment() || hit.GetLayer() != 91)
        break;
      if (!collector.Combine(hit)) {
        refused = true;
        break;
      }
    }
    if (!refused) {
      if (collector.GetSegment()) {
        junction->Set(x, y, 91);
        if (!collector.AddObject(junction)) {
          // This early return has to close the undo step and clear the marks itself, as it skips
          // the common end.
          drawing->EndUndoStep();
          sheet->ClearFlagsRecursive(NetEndMark);
          return csError;
        }
        junction->Redraw(IdentityTransformation, nullptr);
        junction = nullptr;
      } else {
        Error(TR("No net selected!"));
      }
    }
    drawing->EndUndoStep();
    // A net that was found but not joined keeps no search mark for later look-ups.
    sheet->ClearFlagsRecursive(NetEndMark);
  }
  // A null pointer means that the junction was placed and now belongs to the net.
  if (!junction)
    NewJunction(flags);
  else
    SetCurrentObject(junction, 0, 0, DefaultRotation, false, flags, true);
  return csContinue;
}

void cCmdJunction::LayerChanged()
{
  if (junction)
    junction->Set(0, 0, 91);
}

bool cCmdJunction::IsEmptyHanded()
{
  return true;
}

cRotation cCmdJunction::GetAttachedRotation()
{
  return DefaultRotation;
}

void cCmdJunction::NewJunction(uint32_t flags)
{
  oDrawing* drawing = GetDrawing();
  if (!KELVO_ASSERT(drawing))
    return;
  junction = new oJunction(drawing->GetCurrentObject());
  junction->Set(0, 0, 91);
  SetCurrentObject(junction, 0, 0, DefaultRotation, false, flags, true);
}
