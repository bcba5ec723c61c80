/*
 * Converts between a closed chain of wires and a polygon, choosing the direction by the clicked
 * wire's parent: a polygon's edge goes to PolygonToWires, another wire to ChainToPolygon. Both
 * work on duplicates, insert them, and then remove the source if they are replacing, all in one
 * undo step. A false answer makes Click beep and flash the object.
 */
#include "commands/d_polygonize.h"

#include "editor/drawwindow.h"
#include "geometry/decomposer.h"
#include "geometry/primitiv.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/layerset.h"
#include "model/o_any.h"
#include "model/o_drawin.h"
#include "model/o_polygo.h"
#include "model/o_wire.h"
#include "settings.h"

#include <QString>

#include <memory>
#include <vector>

namespace PolygonizeCommand {

constexpr int kUnrouted = 19;
constexpr int kPickKind = 116;
// The edges of a polygon in a signal.
constexpr int kSignalEdgeStyle = 15;

} // namespace PolygonizeCommand

cCmdPolygonize::cCmdPolygonize(int mode) : m_mode(mode) {}

cCommand::eCommandState cCmdPolygonize::Click(int32_t x, int32_t y, uint32_t flags)
{
  oAny* picked = PickObject(x, y, cLayerSet(), cLayerSet(PolygonizeCommand::kUnrouted), 0, PolygonizeCommand::kPickKind, false);
  if (!picked)
    return csContinue;
  oWire* wire = picked->ToWire();
  if (!wire || wire->IsAirWire()) {
    Beep();
    return csContinue;
  }
  const bool copy = m_mode == 0 || (flags & pmAlt);
  oAny* owner = wire->Parent();
  const bool done = owner && owner->ToPolygon() ? PolygonToWires(wire, copy) : ChainToPolygon(wire, copy);
  if (!done) {
    Beep();
    FlashObject(picked);
  }
  return csContinue;
}

bool cCmdPolygonize::ChainToPolygon(oWire* wire, bool copy)
{
  oDrawing* drawing = wire->GetOwnerDrawing();
  oAny* container = wire->Parent();
  oAny* target = drawing ? drawing->GetCurrentObject() : nullptr;
  if (!target || !container)
    return false;
  // The wires are gathered from the whole current object, not just from the clicked wire's
  // container.
  cWiresCollector collector(wire->GetLayer());
  target->Accept(collector, IdentityTransformation);
  std::unique_ptr<cWireGraph> graph = collector.BuildGraph();
  cWireGraph* part = nullptr;
  for (const auto& component : graph->GetComponents())
    if (component->FindVertex(wire->OneEnd()))
      part = component.get();
  if (!part)
    return false;
  const QVector<cRing> loops = part->GetContours();
  // The chain must form a single loop. No contour, several contours or a contour of fewer than two
  // points is refused before anything in the drawing has changed.
  if (loops.size() != 1 || loops.front().size() < 2)
    return false;
  const cRing& loop = loops.front();

  const int sourceLayer = wire->GetLayer();
  int layer = sourceLayer;
  if (copy) {
    if (!ChooseLayer(layers, sourceLayer))
      return false;
    layer = drawing->GetSettings().GetCurrentLayer();
  }

  const cDrawingSettings& settings = drawing->GetSettings();
  auto* polygon = new oPolygon();
  polygon->SetProperties(wire->width, GetParameterListValue(settings.polygonSpacing, 0),
                         GetParameterListValue(settings.polygonIsolate, 0), sourceLayer, settings.polygonPour, 0,
                         settings.thermals, settings.polygonOrphans);
  const int style = container->ToSignal() ? PolygonizeCommand::kSignalEdgeStyle : 0;
  std::vector<oWire*> sources;
  // From the last point to the first, then round the loop; a loop of two points is
  // the one pair whose wires are all taken from it.
  const int count = loop.size();
  // With four points the pairs are 3-0, 0-1, 1-2 and 2-3. With two points 1-0 is the sole pair,
  // since 0-1 would find the same edge and duplicate its wires a second time.
  std::vector<std::pair<tPoint, tPoint>> pairs{{loop[count - 1], loop[0]}};
  for (int i = 0; count > 2 && i + 1 < count; ++i)
    pairs.push_back({loop[i], loop[i + 1]});
  for (const auto& [from, to] : pairs) {
    const cWireGraph::cEdge* edge = part->FindEdge(from, to);
    if (!edge || !edge->wires)
      continue;
    // Each wire of the edge is turned to run from the pair's first point, and every second one is
    // then turned back. Two arcs between A and B thus give A to B and B to A.
    for (int n = 0; n < edge->wires->size(); ++n) {
      oWire* source = edge->wires->at(n);
      auto* duplicate = static_cast<oWire*>(source->Duplicate());
      duplicate->ClearGroupRefs();
      if (duplicate->OneEnd() != from)
        duplicate->Reverse();
      // Two wires between the same points go out and back: a closed path.
      if (n % 2 == 1)
        duplicate->Reverse();
      duplicate->style = style;
      duplicate->layer = sourceLayer;
      polygon->Add(duplicate);
      sources.push_back(source);
    }
  }

  drawing->BeginUndoStep(GetCommandLine(QString()) + QLatin1Char(' '));
  // The polygon goes in before the wires leave, so that a container holding nothing
  // but the chain is never emptied and removed.
  container->Add(polygon);
  // A source leaves through its own parent, which need not be the container that received the
  // polygon.
  if (!copy)
    for (oWire* source : sources)
      if (oAny* owner = source->Parent())
        owner->RemoveChild(source);
  if (layer != sourceLayer)
    polygon->ChangeLayer(layer);
  drawing->EndUndoStep();
  polygon->Redraw(IdentityTransformation, drawWindow);
  FlashObject(polygon);
  return true;
}

bool cCmdPolygonize::PolygonToWires(oWire* edge, bool copy)
{
  // Click has already checked that the parent is a polygon, so neither step of this chain meets a
  // null pointer.
  oPolygon* polygon = edge->Parent()->ToPolygon();
  oAny* container = polygon->Parent();
  oDrawing* drawing = polygon->GetOwnerDrawing();
  if (!container || !drawing)
    return false;
  polygon->Redraw(IdentityTransformation, drawWindow);
  drawing->BeginUndoStep(GetCommandLine(QString()) + QLatin1Char(' '));
  for (oWire* outline : polygon->Wires()) {
    auto* wire = static_cast<oWire*>(outline->Duplicate());
    wire->ClearGroupRefs();
    // Outline edges in a signal carry style 15; as free wires they go back to style 0.
    wire->style = 0;
    container->Add(wire);
    wire->Redraw(IdentityTransformation, drawWindow);
  }
  // Flashed while the polygon is still in its container; a replace deletes it next, after the
  // wires have gone in.
  FlashObject(polygon);
  if (!copy)
    container->DeleteChild(polygon, 1, false);
  drawing->EndUndoStep();
  return true;
}
