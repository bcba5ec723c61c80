#include "routing/obstrlayout.h"

#include "kelvoassert.h"
#include "model/o_drawin.h"
#include "model/o_wire.h"
#include "routing/glosser.h"
#include "routing/obstrlayer.h"
#include "routing/routepath.h"
#include "routing/routetoolutils.h"

#include <QString>

cObstructionLayout::cObstructionLayout() = default;

cObstructionLayout::~cObstructionLayout() = default;

bool cObstructionLayout::SetLayer(oSignal* signal, int32_t layerNumber, int32_t width)
{
  layer.reset();
  layer = std::make_unique<cObstructionLayer>(signal, layerNumber, width);
  layer->Build();
  return true;
}

bool cObstructionLayout::IsPointFree(tPoint point)
{
  return layer && layer->IsPointFree(point);
}

bool cObstructionLayout::IsPathClear(const cRoutePath& path)
{
  if (!layer)
    return true;
  tWireList wires;
  path.GetWires(wires);
  if (wires.empty())
    return true;
  if (!layer->IsBuilt() && !layer->Build())
    return false;
  return !layer->RunsThroughObstruction(MakeLineString(wires), false);
}

bool cObstructionLayout::WalkAroundPath(cRoutePath& path)
{
  if (!layer || path.HasArc() || path.HasVia())
    return true;
  tWireList wires, ToRemove, ToAdd;
  path.GetWires(wires);
  const bool found = layer->WalkAround(wires, ToRemove, ToAdd);
  if (found && !ToRemove.empty()) {
    const oDrawing* drawing = ToRemove.front()->GetOwnerDrawing();
    GLOSSER_ASSERT(drawing, "Drawing");
    cRoutePath removed(ToRemove);
    cRoutePath added(ToAdd);
    // The new wires are copies of the path's first wire and so of its signal; the
    // copies' own signal stands in when the path has none yet.
    if (!added.theSignal)
      added.theSignal = path.theSignal;
    path.ReplaceSubPath(added, removed, false);
    if (!ToAdd.empty()) {
      GlossingEngine& engine = GlossingEngine::Instance();
      engine.SetMode(1);
      engine.GlossPath(path, drawing && IsOrthogonalBendStyle(drawing), false);
    }
    return true;
  }
  std::vector<oAny*> unused(ToAdd.begin(), ToAdd.end());
  DeleteObjects(unused);
  return found;
}
