/*
 * Keeps one unplaced oHole on the mouse and, at each click, adds it to the drawing's current
 * object and hangs up a new one. The command owns the hole until the container takes it; the
 * pointer is then replaced, so the destructor deletes only a hole that was never placed. The drill
 * comes from the drawing's settings and is read again at the click, so a size typed between two
 * clicks applies to the next hole.
 */
#include "commands/d_hole.h"

#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "model/o_hole.h"
#include "settings.h"

#include <QString>

cCmdHole::cCmdHole() = default;

cCmdHole::~cCmdHole()
{
  // The hole leaves the mouse before it is deleted, so that the base class keeps no pointer to a
  // dead object.
  if (attached == hole)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  delete hole;
}

cCommand::eCommandState cCmdHole::Start()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !(drawing->GetCurrentPackage() || drawing->GetBoard()))
    return Error(TR("The Hole command can only be used in a board or package!"));
  if (drawWindow)
    drawWindow->ShowLayers(cLayerSet{20, 45});
  NewHole(attachFlags);
  SetPrompt(TR("Left-click to place hole"));
  return csContinue;
}

cCommand::eCommandState cCmdHole::WordParameter(const QString& word)
{
  // A refused drill is the parser's message alone: the command line goes on.
  if (oDrawing* drawing = GetDrawing())
    drawing->GetSettings().holeDrill.Parse(word, true);
  LayerChanged();
  return csContinue;
}

cCommand::eCommandState cCmdHole::PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation)
{
  oDrawing* drawing = GetDrawing();
  oAny* container = drawing ? drawing->GetCurrentObject() : nullptr;
  if (!container || !hole)
    return csContinue;
  hole->Set(x, y, drawing->GetSettings().holeDrill.GetCurrent());
  drawing->BeginUndoStep(GetCommandLine(QString()));
  container->Add(hole);
  hole->Redraw(IdentityTransformation, nullptr);
  hole = nullptr;
  NewHole(flags);
  drawing->EndUndoStep();
  return csContinue;
}

cCommand::eCommandState cCmdHole::RightClick(int32_t, int32_t, uint32_t)
{
  return csContinue;
}

void cCmdHole::LayerChanged()
{
  // LayerChanged can come while no hole exists, for instance before Start has made the first one.
  if (hole)
    if (oDrawing* drawing = GetDrawing())
      hole->Set(0, 0, drawing->GetSettings().holeDrill.GetCurrent());
}

bool cCmdHole::IsEmptyHanded()
{
  return true;
}

cRotation cCmdHole::GetAttachedRotation()
{
  return DefaultRotation;
}

void cCmdHole::NewHole(uint32_t flags)
{
  oDrawing* drawing = GetDrawing();
  if (!KELVO_ASSERT(drawing))
    return;
  hole = new oHole(drawing->GetCurrentObject());
  hole->Set(0, 0, drawing->GetSettings().holeDrill.GetCurrent());
  SetCurrentObject(hole, 0, 0, DefaultRotation, false, flags, true);
}
