/*
 * Flips the visibility of the operating-point results layer, redraws the window and finishes at
 * once; if the drawing or that layer is missing, nothing is flipped, but the prompt still appears.
 */
#include "commands/d_simoptoggle.h"

#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "model/o_drawin.h"

namespace SimOpToggle {
// The layer on which the operating-point results are drawn.
constexpr int ResultsLayer = 88;
}  // namespace SimOpToggle

cCmdSimOpToggle::cCmdSimOpToggle() = default;

cCommand::eCommandState cCmdSimOpToggle::Start()
{
  oDrawing* drawing = GetDrawing();
  if (oLayer* layer = drawing ? drawing->FindLayerByNumber(SimOpToggle::ResultsLayer) : nullptr) {
    layer->SetVisible(!layer->IsLayerVisible());
    layer->UpdateTable();
  }
  if (cDrawWindow* canvas = GetDrawWindow())
    canvas->Redraw(false);
  SetPrompt(TR("Last O.P. sim results shown on schematic"));
  return csFinished;
}
