/*
 * Turns copper objects into outlines, first as contour lists and then as integer paths for the
 * polygon library. A contact's contours come from the union with its attached wires or, failing
 * that, from its own outline, and each list is then flattened ring by ring into paths. Separate
 * helpers give the circles behind a pad's rounded ends and the stroke of a straight line. Nothing
 * is kept between calls, and missing copper shows as a null list or an empty result.
 */
#include "cam_ui/processor/coppershapes.h"

#include "autorouter/shapestack.h"
#include "checks/designrules.h"
#include "geometry/convexsplit.h"
#include "geometry/shapes.h"
#include "model/o_contac.h"
#include "model/o_macro.h"
#include "model/o_pad.h"
#include "model/o_wire.h"

#include <algorithm>
#include <utility>

namespace CopperShapes {

// Room for the finest rounded outline a single object gives.
constexpr int32_t OutlineRecords = 16384;

} // namespace CopperShapes

using CopperShapes::OutlineRecords;

tContourList CopperOutlineOf(const oAny& object, int layer, int options)
{
  // The object writes into a new block of fixed room. If the block can't be had or the object adds
  // nothing, null is returned, so callers need only one test.
  tContourList block(NewContour(OutlineRecords));
  if (!block || !object.AddToPolygonCalculator(*block, 0, layer, options))
    return nullptr;
  return block;
}

void AppendCopperRings(ClipperLib::Paths& paths, const cContour* list)
{
  if (!list)
    return;
  for (const cContour* ring = list; !ring->IsTerminator(); ring = ring->Next()) {
    tContourList expanded;
    const cContour* source = ring;
    // Only the first ring of a list is looked at for the compact form. A line keeps its two ends
    // in points 0 and 1 and its width in the x of point 2; a circle keeps its centre in point 0
    // and half the size handed to SetCircle in the x of point 1.
    if (ring == list && (ring->IsCircleShape() || ring->IsLineShape())) {
      expanded.reset(NewContour(OutlineRecords));
      if (!expanded)
        continue;
      if (ring->IsLineShape()) {
        const tPoint a = ring->GetPoint(0), b = ring->GetPoint(1);
        expanded->SetRoundedLine(a.x, a.y, b.x, b.y, ring->GetPoint(2).x, tmFine);
      } else {
        const tPoint centre = ring->GetPoint(0);
        expanded->SetCircle(centre.x, centre.y, 2 * ring->GetPoint(1).x, tmFine);
      }
      source = expanded.get();
    }
    ClipperLib::Path path;
    path.reserve(size_t(source->GetCount()));
    for (int32_t i = 0; i < source->GetCount(); ++i) {
      const tPoint p = source->GetPoint(i);
      path.emplace_back(ClipperLib::cInt(p.x), ClipperLib::cInt(p.y));
    }
    // Stored rings repeat their first point at the end.
    if (path.size() > 1 && path.front() == path.back())
      path.pop_back();
    // The square (0,0), (0,10), (10,10), (10,0) has area -100 and is turned round. Inner rings are
    // turned as well, so direction no longer tells a hole from an outline.
    if (ClipperLib::Area(path) < 0)
      std::reverse(path.begin(), path.end());
    paths.push_back(std::move(path));
  }
}

void AddPadArcCircles(std::vector<ArcCircle>& hints, const oPad& pad, int shapeLayer, int diameterLayer,
                      const cDesignRules* rules)
{
  const int shape = pad.GetShape(shapeLayer);
  const int32_t diameter = pad.GetDiameter(diameterLayer);
  int32_t x, y;
  pad.GetCenter(x, y);
  if (shape == psRound) {
    hints.push_back({x, y, diameter});
  } else if (shape == psLong || shape == psOffset) {
    const int elongation = rules ? rules->GetPadElongation(shape, diameter) : 0;
    int32_t dx = 0, dy = 0;
    if (elongation != 0) {
      cTransformation turn;
      // Only the angle bits are taken over. The word is set directly, so sine and cosine have to
      // be refreshed before the point is turned.
      turn.rotation.word = uint16_t(pad.GetRotation().GetEffectiveAngle() & cRotation::AngleMask);
      turn.UpdateSinCos();
      turn.TransformPoint(elongation / 2, 0, dx, dy);
    }
    // A long pad reaches equally to both sides of its centre, an offset pad starts at the centre
    // and reaches one way. With an elongation of 1000 along x and the centre at 0, the circles lie
    // at -500 and 500, or at 0 and 1000. Without rules both fall on the centre.
    const int64_t firstX = shape == psLong ? int64_t(x) - dx : x;
    const int64_t firstY = shape == psLong ? int64_t(y) - dy : y;
    hints.push_back({firstX, firstY, diameter});
    hints.push_back({firstX + 2 * int64_t(dx), firstY + 2 * int64_t(dy), diameter});
  }
}

ClipperLib::Paths StrokeStraightLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width)
{
  ClipperLib::ClipperOffset offset(2, CopperArcTolerance);
  // Taken as a closed line, the two points run there and back, so both ends are joins and get
  // rounded.
  offset.AddPath({{x1, y1}, {x2, y2}}, ClipperLib::jtRound, ClipperLib::etClosedLine);
  ClipperLib::Paths stroke;
  offset.Execute(stroke, double(width / 2));
  return stroke;
}

std::vector<tContourList> GetContactContours(const oAny* object, int layer)
{
  std::vector<tContourList> result;
  const oContact* contact = object ? object->ToContact() : nullptr;
  if (!contact)
    return result;
  const oContainer* container = contact->GetAttachedWires();
  if (container) {
    tContourList united = UnitePolygonOutlines(contact, 0, layer, 0, container, IdentityTransformation);
    // The triangles replace the union only if splitting worked; otherwise the united outline stays
    // as it is.
    if (united)
      if (cContour* pieces = TriangulateContours(united.get(), true))
        united.reset(pieces);
    if (united)
      result.push_back(std::move(united));
  }
  if (result.empty())
    if (tContourList own = CopperOutlineOf(*object, layer, 1))
      result.push_back(std::move(own));
  // The wires' blocking outlines are added as lists of their own and may overlap the contact. They
  // come only on top of a contact outline, never alone, and a blocking layer of 0 leaves the wire
  // out.
  if (!result.empty() && container)
    for (const oAny* item : container->GetItems())
      if (const oWire* wire = item->ToWire()) {
        const int blocking = wire->GetPolygonBlockingLayer(layer);
        if (blocking != 0)
          if (tContourList outline = CopperOutlineOf(*wire, blocking, 0))
            result.push_back(std::move(outline));
      }
  return result;
}

ClipperLib::Paths GetContactPaths(const oAny* object, int layer)
{
  ClipperLib::Paths paths;
  for (const tContourList& list : GetContactContours(object, layer))
    AppendCopperRings(paths, list.get());
  return paths;
}

