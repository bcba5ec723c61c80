/*
 * Holds at most one obstruction layer and tests points, paths and line strings against it, or
 * bends a path round it. Setting a layer discards the previous one whole, and a change of the
 * pushing answer goes through the same replacement. The path and length tests build a layer that
 * isn't built yet. A bent path gets its wires swapped and is then glossed in place.
 */
#include "routing/obstrlayout.h"

#include "kelvoassert.h"
#include "model/o_drawin.h"
#include "model/o_wire.h"
#include "routing/glosser.h"
#include "routing/obstrlayer.h"
#include "routing/routepath.h"
#include "routing/routetoolutils.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

cObstructionLayout::cObstructionLayout() = default;

cObstructionLayout::~cObstructionLayout() = default;

bool cObstructionLayout::SetLayer(oSignal* signal, int32_t layerNumber, int32_t width, std::optional<bool> pushing)
{
  layer.reset();
  layer = std::make_unique<cObstructionLayer>(signal, layerNumber, width);
  // Set ahead of Build, so that the build already works with the caller's answer.
  if (pushing)
    layer->SetPushableWiresLeftOut(*pushing);
  layer->Build();
  return true;
}

void cObstructionLayout::FollowPushing(bool pushing)
{
  // The arguments are copied out of the old layer before SetLayer destroys it.
  if (layer && layer->ArePushableWiresLeftOut() != pushing)
    SetLayer(layer->GetRoutedSignal(), layer->GetLayer(), layer->GetWidth(), pushing);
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
  // A layer that can't be built counts as blocking the path, whereas GetClearLength then measures
  // the full length.
  if (!layer->IsBuilt() && !layer->Build())
    return false;
  return !layer->RunsThroughObstruction(MakeLineString(wires), false);
}

double cObstructionLayout::GetClearLength(const tLineString& lineString)
{
  double length = 0;
  const bool usable = layer && (layer->IsBuilt() || layer->Build());
  std::vector<PolyEntry> entries;
  for (size_t i = 0; i + 1 < lineString.size(); ++i) {
    const tDoublePoint& a = lineString[i];
    const tDoublePoint& b = lineString[i + 1];
    const double segment = std::hypot(b.x() - a.x(), b.y() - a.y());
    double clear = segment;
    if (usable && segment > 0) {
      entries.clear();
      layer->FindEntriesOnSegment(a, b, entries);
      for (const PolyEntry& entry : entries) {
        const tPolygon* outline = layer->FreshOutline(entry.second);
        if (!outline || !CrossesPolygon(a, b, outline->outer()))
          continue;
        // A segment that enters the outline by the test of its interior but not by the
        // measure along it goes no farther than its start.
        const double entered = DistanceToPolygon(a, b, outline->outer());
        // On a segment of 100, an entry at 30 leaves 30 clear, while a measure of 120 or one below
        // zero leaves 0.
        clear = std::min(clear, entered <= segment ? std::max(entered, 0.0) : 0.0);
      }
    }
    length += clear;
    // Nothing past the first entry counts, even where the line string is free again.
    if (clear < segment)
      break;
  }
  return length;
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
  // Reached when the walk failed or had nothing to replace: the new wires never joined the path,
  // so they are deleted here.
  std::vector<oAny*> unused(ToAdd.begin(), ToAdd.end());
  DeleteObjects(unused);
  return found;
}
