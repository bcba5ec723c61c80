/*
 * Works as a cache filled on demand: while the shape is stale, a reader of contours or of the
 * spline table first runs the detection, which then leaves its results in the members. Detection
 * gathers the objects of the board and of its elements' packages, builds one end-point graph per
 * layer, and turns the closed chains of a graph into candidate paths and these into contours that
 * the polygon kernel accepts. One contour of layer 20 becomes the outline, and those inside it
 * join the milling contours and the drilled holes as inner contours. The milling contours stand
 * first in that list, and their stored count lets plated slots be told apart later. The graphs
 * point at wires owned beside them, so both last until the next invalidation.
 */
#include "model/o_boardshape.h"

#include "geometry/decomposer.h"
#include "geometry/polyengine.h"
#include "geometry/shapes.h"
#include "geometry/spline.h"
#include "kelvorc.h"
#include "legacyobserverhelper.h"
#include "model/o_board.h"
#include "model/o_circle.h"
#include "model/o_elemen.h"
#include "model/o_hole.h"
#include "model/o_macro.h"
#include "model/o_pad.h"
#include "model/o_spline.h"
#include "model/o_wire.h"

#include <QPainterPath>

#include <boost/geometry/algorithms/intersection.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/multi_point.hpp>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace BoardShapeDetection {

constexpr int ShapeOutlineLayer = 20;
constexpr int ShapeMillingLayer = 46;
// The most paths one closed chain may stand for before it is given up.
constexpr size_t CandidateLimit = 500;
// Arcs and splines are followed in steps of 5 degrees, 72 per full turn.
constexpr int CurveSteps = 72;

// A null contour gives a null list, so a caller can pass on a failed result unchecked.
tContourList CopyOf(const cContour* contour)
{
  return tContourList(contour ? CopyContourList(contour) : nullptr);
}

// Ownership moves from the list into a shared pointer that frees through the same contour
// allocator's deleter; the argument is empty afterwards.
oBoardShape::tContour Share(tContourList contour)
{
  return oBoardShape::tContour(contour.release(), cContourFree());
}

// The same wire whichever way round it was drawn.
auto GeometryKey(const oWire* wire)
{
  // Two wires with equal keys cover the same line. The wire from (5,0) to (0,0) with curve 90 has
  // its ends swapped and its curve negated, which gives (0,0,5,0,-90000000), the same key as the
  // wire from (0,0) to (5,0) with curve -90.
  tPoint a = wire->OneEnd(), b = wire->OtherEnd();
  // The curve is compared as an integer in millionths, so differences below that do not make two
  // wires distinct.
  int64_t curve = int64_t(wire->GetCurve() * 1e6);
  std::vector<std::pair<int32_t, int32_t>> controls;
  if (const oSpline* spline = wire->ToSpline())
    for (int i = 0; i < 4; ++i)
      controls.emplace_back(spline->GetControlPoint(i).x, spline->GetControlPoint(i).y);
  if (std::tie(b.x, b.y) < std::tie(a.x, a.y)) {
    std::swap(a, b);
    curve = -curve;
    // Control points follow the direction of drawing, so they have to turn round together with the
    // ends.
    std::reverse(controls.begin(), controls.end());
  }
  return std::make_tuple(a.x, a.y, b.x, b.y, curve, controls);
}

// Keeps the first of several wires with the same geometry, in list order. Without this, a wire
// drawn twice would double the number of candidate paths, and in a two-point chain it would run
// back over itself. The pointers are borrowed from the list's owner.
std::vector<const oWire*> Distinct(const cWireList& wires)
{
  std::vector<const oWire*> distinct;
  for (const oWire* wire : wires)
    if (std::none_of(distinct.begin(), distinct.end(),
                     [&](const oWire* kept) { return GeometryKey(kept) == GeometryKey(wire); }))
      distinct.push_back(wire);
  return distinct;
}

// Whether the kernel takes the contour as a simple polygon.
bool IsValid(const cContour* contour)
{
  cPolygonEngine engine;
  engine.Create(contour, true, false);
  // The engine reports where the error lies through these two points; just the yes or no is used
  // here.
  tPoint first, second;
  return !engine.GetError(first, second);
}

// A closed contour of the points in normal orientation, or null when the points make
// none the kernel accepts.
tContourList ContourOf(const std::vector<tPoint>& points)
{
  // The buffer is sized from the points with a little room to spare, since closing the contour may
  // add a vertex.
  tContourList contour(NewContour(int32_t(points.size()) + 4));
  if (!contour)
    return nullptr;
  for (const tPoint& point : points)
    contour->AddPoint(point);
  contour->Close(-1);
  // The count is taken after closing. The kernel check comes last because it is the costly one,
  // and a rejected contour is freed by the list on return.
  if (contour->IsTerminator() || contour->GetCount() < 4 || !IsValid(contour.get()))
    return nullptr;
  // One common direction for all detected contours means that later steps need not ask how the
  // wires were drawn.
  if (!contour->IsClockwise())
    contour->Reverse();
  return contour;
}

// The points of a path of wires that follow each other, each without its end point.
// Each spline of the path is also noted with its points in its own direction, so that
// the points it gives the contour are exactly those.
std::vector<tPoint> PathPoints(const std::vector<const oWire*>& path,
                               std::vector<std::pair<std::vector<tPoint>, const oSpline*>>* splines = nullptr)
{
  // The work is done on duplicates because wires get reversed to follow each other, while the
  // originals are shared with the graph and with other candidate paths.
  std::vector<std::unique_ptr<oWire>> wires;
  std::vector<bool> reversed(path.size(), false);
  for (const oWire* wire : path)
    wires.emplace_back(static_cast<oWire*>(wire->Duplicate()));
  // The first wire has no predecessor to line up with, so its direction comes from the second one.
  // With (10,0) to (0,0) followed by (10,0) to (10,5), the end (0,0) touches neither end of the
  // second wire, so the first is reversed to end at (10,0).
  if (wires.size() >= 2) {
    const oWire* second = wires[1].get();
    const tPoint end = wires[0]->OtherEnd();
    if (end != second->OneEnd() && end != second->OtherEnd()) {
      wires[0]->Reverse();
      reversed[0] = true;
    }
  }
  // From here on a wire must start where the one before it ends. This relies on the earlier wires
  // having been turned already, so the loop has to run in path order.
  for (size_t i = 1; i < wires.size(); ++i)
    if (wires[i]->OneEnd() != wires[i - 1]->OtherEnd()) {
      wires[i]->Reverse();
      reversed[i] = true;
    }
  std::vector<tPoint> points;
  for (size_t i = 0; i < wires.size(); ++i) {
    const oWire* wire = wires[i].get();
    std::vector<tPoint> piece;
    // The spline is taken from the untouched original, not from the duplicate, so the points noted
    // for the table run from its first control point to its last. The contour's piece is then
    // reversed separately if the path follows the spline backwards.
    if (const oSpline* spline = path[i]->ToSpline()) {
      GetSplinePoints(spline->GetControlPoints(), CurveSteps, nullptr, piece);
      if (splines)
        splines->emplace_back(piece, spline);
      if (reversed[i])
        std::reverse(piece.begin(), piece.end());
    } else if (wire->IsArc()) {
      // The duplicate has already been turned, so the polyline comes out in path direction and
      // needs no reversing.
      piece = wire->GetArcPolyline(CurveSteps);
    } else {
      piece = {wire->OneEnd(), wire->OtherEnd()};
    }
    // The last point of a piece is the first point of the next one; keeping both would put double
    // vertices into the contour. The end of the last piece is the start of the path, which closing
    // the contour supplies.
    points.insert(points.end(), piece.begin(), piece.end() - 1);
  }
  return points;
}

// The table outlives the wires it was built from as far as its readers are concerned, so it holds
// its own copy of the spline.
std::shared_ptr<const oSpline> CopyOfSpline(const oSpline* spline)
{
  return std::shared_ptr<const oSpline>(static_cast<oSpline*>(spline->Duplicate()));
}

// Every path a closed chain of end points stands for: one wire per step, chosen among
// the distinct wires between the step's points; none when there are too many.
std::vector<std::vector<const oWire*>> CandidatePaths(cWireGraph& graph, const cRing& chain)
{
  std::vector<std::vector<const oWire*>> steps;
  if (chain.size() == 2) {
    // Two points: the wires between them close on each other (two arcs of a circle).
    const cWireGraph::cEdge* edge = graph.FindEdge(chain[0], chain[1]);
    if (!edge || !edge->wires)
      return {};
    // All distinct wires between the two points form a single path here instead of being
    // alternatives. If fewer than two are left, the caller skips the path.
    return {Distinct(*edge->wires)};
  }
  for (int i = 0; i < chain.size(); ++i) {
    // The modulo closes the chain: with four points the last step runs from point 3 back to point
    // 0.
    const cWireGraph::cEdge* edge = graph.FindEdge(chain[i], chain[(i + 1) % chain.size()]);
    if (!edge || !edge->wires || edge->wires->isEmpty())
      return {};
    steps.push_back(Distinct(*edge->wires));
  }
  // The number of paths is the product of the alternatives per step, so it is checked before any
  // path is built. Eight steps with two alternatives give 256 paths and pass; nine give 512, which
  // is over the limit, and the chain yields none. Stopping at once also keeps the product from
  // overflowing.
  size_t count = 1;
  for (const auto& alternatives : steps) {
    count *= alternatives.size();
    if (count > CandidateLimit)
      return {};
  }
  // Starts from one empty path and extends it step by step with every alternative. Steps with 1,
  // 2, 1 and 3 wires thus grow from 1 path to 1, 2, 2 and finally 6.
  std::vector<std::vector<const oWire*>> paths(1);
  for (const auto& alternatives : steps) {
    std::vector<std::vector<const oWire*>> longer;
    for (const auto& path : paths)
      for (const oWire* wire : alternatives) {
        longer.push_back(path);
        longer.back().push_back(wire);
      }
    paths.swap(longer);
  }
  return paths;
}

// Gives null for a diameter of zero or less, so a circle without radius or a hole without drill
// adds no contour. The result has the same direction as the contours made from points.
tContourList CircleContour(int32_t x, int32_t y, int32_t diameter)
{
  tContourList contour(NewContour(600));
  if (!contour || diameter <= 0)
    return nullptr;
  contour->SetCircle(x, y, diameter, tmFine);
  if (contour->IsTerminator())
    return nullptr;
  if (!contour->IsClockwise())
    contour->Reverse();
  return contour;
}

// Whether a vertex of one contour lies inside or on the other, their boxes overlapping.
bool Linked(const cContour* a, const cContour* b)
{
  // Both directions are asked because a small cut-out has its vertices inside the outline while no
  // vertex of the outline lies in the cut-out.
  return a->Overlaps(b, 0) || b->Overlaps(a, 0);
}

bool StrictlyEncloses(const cBox& outer, const cBox& inner)
{
  // All four sides must lie further out. Boxes that share a side or are equal do not enclose each
  // other, so a candidate with the same extent does not displace the current one.
  return outer.left < inner.left && outer.bottom < inner.bottom && outer.right > inner.right && outer.top > inner.top;
}

// Vertices on the outer contour count as outside: the outline itself is never inside.
bool AllVerticesInside(const cContour* inner, const cContour* outer)
{
  return inner->GetCount() > 0 && outer->ContainsContour(inner, false);
}

using tBgLine = boost::geometry::model::linestring<tBgPoint>;

// Repeats the first point at the end, because a linestring does not close itself and the last edge
// would be missing from the intersection.
tBgLine LineOf(const std::vector<tPoint>& points)
{
  tBgLine line;
  for (const tPoint& p : points)
    line.push_back(tBgPoint(p.x, p.y));
  if (!points.empty())
    line.push_back(tBgPoint(points.front().x, points.front().y));
  return line;
}

// Whether an inner contour meets the outline in more than one point.
bool CrossesOutline(const cContour* outline, const std::vector<oBoardShape::tContour>& inner)
{
  ClipperLib::Paths paths;
  for (const auto& contour : inner) {
    ClipperLib::Path path;
    // Stops one vertex short of the count, since the path is added to Clipper as closed.
    for (int32_t i = 0; i + 1 < contour->GetCount(); ++i)
      path.push_back(ClipperLib::IntPoint(contour->GetPoint(i).x, contour->GetPoint(i).y));
    paths.push_back(path);
  }
  ClipperLib::Clipper clipper;
  clipper.AddPaths(paths, ClipperLib::ptSubject, true);
  ClipperLib::Paths united;
  // Uniting first makes the test see the outer border of touching cut-outs rather than their
  // shared edges. Under even-odd filling the direction of the contours plays no part, and an area
  // covered by two of them counts as outside.
  clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  std::vector<tPoint> outer;
  for (int32_t i = 0; i + 1 < outline->GetCount(); ++i)
    outer.push_back(outline->GetPoint(i));
  const tBgLine outlineLine = LineOf(outer);
  for (const ClipperLib::Path& path : united) {
    std::vector<tPoint> points;
    for (const ClipperLib::IntPoint& p : path)
      points.push_back(tPoint(int32_t(p.X), int32_t(p.Y)));
    boost::geometry::model::multi_point<tBgPoint> turns;
    // Each united path is judged on its own, so several cut-outs may touch the outline at one
    // point each. Points are compared with the first one found, and a difference of up to half a
    // unit counts as the same point.
    boost::geometry::intersection(outlineLine, LineOf(points), turns);
    // A vertex on the outline is met by both of its edges: one turn still.
    for (size_t i = 1; i < turns.size(); ++i)
      if (std::fabs(turns[i].x() - turns[0].x()) > 0.5 || std::fabs(turns[i].y() - turns[0].y()) > 0.5)
        return true;
  }
  return false;
}

} // namespace BoardShapeDetection

bool cPointListLess::operator()(const std::vector<tPoint>& a, const std::vector<tPoint>& b) const
{
  // The spline table is a map keyed by point lists, so this has to stay a strict ordering. A
  // lookup succeeds just for exactly the same points in the same direction.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](const tPoint& p, const tPoint& q) {
    return p.x != q.x ? p.x < q.x : p.y < q.y;
  });
}

// These are defined here because the header only declares the wire and graph classes, and
// destroying the unique pointers needs the full types. The graph is declared after the wires and
// is therefore destroyed before them, while the wires it points at still exist.
oBoardShape::cLayerWires::cLayerWires() = default;
oBoardShape::cLayerWires::cLayerWires(cLayerWires&&) noexcept = default;
oBoardShape::cLayerWires::~cLayerWires() = default;

oBoardShape::oBoardShape(oAny* owner) : oAnyPseudo(owner)
{
  Invalidate();
}

oBoardShape::~oBoardShape() = default;

oAny* oBoardShape::Duplicate() const
{
  return new oBoardShape(Parent());
}

// Contours already handed out survive through their shared pointers. A reference to the spline
// table sees it emptied, and a graph pointer obtained earlier is dangling after this.
void oBoardShape::Invalidate()
{
  m_current = false;
  m_outline.reset();
  m_innerContours.clear();
  m_millingContours = 0;
  m_splineTable.clear();
  m_wireGraphs.clear();
}

oBoardShape::tContour oBoardShape::GetOutline()
{
  // A null outline is a valid result: the flag, not the pointer, tells whether detection has run,
  // so a board without outline is not detected again on each read.
  if (!m_current)
    DetectBoardShape();
  return m_outline;
}

std::vector<oBoardShape::tContour> oBoardShape::GetInnerContours()
{
  if (!m_current)
    DetectBoardShape();
  return m_innerContours;
}

std::vector<oBoardShape::tContour> oBoardShape::GetPlatedSlots()
{
  if (!m_current)
    DetectBoardShape();
  std::vector<tContour> platedSlots;
  const oBoard* board = Parent() ? Parent()->ToBoard() : nullptr;
  // Without milling contours there can be no plated slot, so the walk over all pads is spared.
  if (!board || m_millingContours == 0)
    return platedSlots;
  std::vector<const oPad*> pads;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetElements())); oAny* entry = it.Current(); it.Next())
    if (const oElement* element = entry->ToElement())
      for (oAny* contact : element->GetContacts())
        if (const oPad* pad = contact ? contact->ToPad() : nullptr)
          if (pad->GetDrill() > 0)
            pads.push_back(pad);
  // The copper of a pad on one outer layer; made only for the pads a contour may lie in.
  const auto withinCopper = [](const oPad* pad, int layer, const cContour* contour) {
    // If the copper cannot be made, or ends as a terminator, the pad does not count as covering
    // the contour.
    tContourList copper(NewContour(4096));
    return copper && pad->AddToPolygonCalculator(*copper, 0, layer, 0) && !copper->IsTerminator() &&
           copper->ContainsContour(contour, true);
  };
  // Relies on the milling contours being the first entries of the list; cut-outs from layer 20 and
  // drilled holes follow them and are not looked at.
  for (size_t i = 0; i < m_millingContours && i < m_innerContours.size(); ++i) {
    const tContour& contour = m_innerContours[i];
    if (!contour || contour->GetCount() < 3)
      continue;
    const cBox box = contour->GetBoundingBox();
    const bool plated = std::any_of(pads.begin(), pads.end(), [&](const oPad* pad) {
      const cBox reach = pad->GetExtent();
      // A cheap test on the boxes: a contour that reaches beyond the pad's extent cannot lie
      // within its copper, so no polygon is made for that pad.
      if (box.left < reach.left || box.right > reach.right || box.bottom < reach.bottom || box.top > reach.top)
        return false;
      int32_t x = 0, y = 0;
      pad->GetCenter(x, y);
      // The pad's centre must lie inside the contour, which sets a slot around the drill apart
      // from a cut that merely lies in the copper. The copper of layers 1 and 16 is calculated
      // after that, and the second only if the first one fits.
      return contour->ContainsPoint(x, y, 0, false) && withinCopper(pad, 1, contour.get()) &&
             withinCopper(pad, 16, contour.get());
    });
    if (plated)
      platedSlots.push_back(contour);
  }
  return platedSlots;
}

std::vector<tPoint> oBoardShape::GetOutlinePoints()
{
  std::vector<tPoint> points;
  if (const tContour outline = GetOutline())
    for (int32_t i = 0; i < outline->GetCount(); ++i)
      points.push_back(outline->GetPoint(i));
  return points;
}

namespace BoardShapeDetection {

void AddSubpath(QPainterPath& path, const cContour* contour)
{
  if (!contour || contour->GetCount() == 0)
    return;
  // Each contour becomes a closed subpath of its own, so nothing connects it to what the path held
  // before.
  path.moveTo(contour->GetPoint(0).x, contour->GetPoint(0).y);
  for (int32_t i = 0; i < contour->GetCount(); ++i)
    path.lineTo(contour->GetPoint(i).x, contour->GetPoint(i).y);
  path.closeSubpath();
}

} // namespace BoardShapeDetection

// Outline and cut-outs run in the same direction, so the cut-outs stay open only under the
// odd-even fill rule, which is Qt's default; a winding fill would cover them.
void oBoardShape::AddToPainterPath(QPainterPath& path)
{
  if (const tContour outline = GetOutline())
    BoardShapeDetection::AddSubpath(path, outline.get());
  AddInnerContoursToPainterPath(path);
}

void oBoardShape::AddInnerContoursToPainterPath(QPainterPath& path)
{
  for (const tContour& contour : GetInnerContours())
    BoardShapeDetection::AddSubpath(path, contour.get());
}

const oBoardShape::tSplineTable& oBoardShape::GetSplineTable()
{
  if (!m_current)
    DetectBoardShape();
  return m_splineTable;
}

// Does not detect, unlike the other readers, so a stale shape gives null. The graph belongs to the
// shape and is gone after the next invalidation.
const cWireGraph* oBoardShape::GetWireGraph(int layer) const
{
  const auto found = m_wireGraphs.find(layer);
  return found == m_wireGraphs.end() ? nullptr : found->second.graph.get();
}

void oBoardShape::DetectBoardShape()
{
  using namespace BoardShapeDetection;
  Invalidate();
  // Set before the work starts, so that the early returns below leave a current but empty shape,
  // and a reader called meanwhile does not start a second detection.
  m_current = true;
  if (KelvoRc.GetInt(QStringLiteral("Brd.DetectBoardShape"), 1) == 0)
    return;
  const oBoard* board = Parent() ? Parent()->ToBoard() : nullptr;
  if (!board)
    return;

  // What the board and the packages of its elements draw, in board coordinates.
  struct cPlaced {
    oAny* object;
    cTransformation transformation;
    // True for objects from a package, whose coordinates still have to go through the element's
    // transformation.
    bool placed;
  };
  std::vector<cPlaced> objects;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetChildren())); oAny* child = it.Current(); it.Next())
    objects.push_back({child, IdentityTransformation, false});
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetElements())); oAny* entry = it.Current(); it.Next()) {
    const oElement* element = entry->ToElement();
    const oPackage* package = element ? element->GetPackage() : nullptr;
    if (!package)
      continue;
    cTransformation transformation;
    element->GetTransformation(transformation);
    for (cObjectListIterator pit(const_cast<cObjectList&>(package->GetChildren())); oAny* child = pit.Current();
         pit.Next())
      objects.push_back({child, transformation, true});
  }

  std::map<int, std::vector<tContourList>> contours;
  for (const int layer : {ShapeOutlineLayer, ShapeMillingLayer}) {
    // Each layer gets its own graph, so a chain cannot be closed by a wire of the other layer.
    cLayerWires& layerWires = m_wireGraphs[layer];
    layerWires.graph = std::make_unique<cWireGraph>();
    cWireGraph& graph = *layerWires.graph;
    for (const cPlaced& entry : objects) {
      const oWire* source = entry.object->ToWire();
      if (!source || source->GetLayer() != layer || source->IsAirWire())
        continue;
      // A copy is transformed, because the package's own wire may serve several elements and has
      // to keep its place in the package.
      std::unique_ptr<oWire> wire(static_cast<oWire*>(source->Duplicate()));
      if (entry.placed)
        wire->Transform(&entry.transformation);
      const tPoint a = wire->OneEnd(), b = wire->OtherEnd();
      graph.AddVertex(a);
      graph.AddVertex(b);
      // Wires between the same two points share one edge and become alternatives for that step of
      // a chain.
      if (cWireGraph::cEdge* edge = graph.FindEdge(a, b))
        edge->wires->append(wire.get());
      else
        graph.AddEdge(a, b, 0, std::make_shared<cWireList>(cWireList{wire.get()}));
      // The edge's list keeps a plain pointer; moving the unique pointer does not move the wire,
      // so that pointer stays valid as long as this vector owns it.
      layerWires.wires.push_back(std::move(wire));
    }
    std::vector<tContourList>& found = contours[layer];
    for (const cRing& chain : graph.GetContours())
      for (const std::vector<const oWire*>& path : CandidatePaths(graph, chain))
        if (path.size() >= 2) {
          std::vector<std::pair<std::vector<tPoint>, const oSpline*>> splines;
          // Splines enter the table only when their contour was accepted. If the same points are
          // already there, the first copy is kept.
          if (tContourList contour = ContourOf(PathPoints(path, &splines))) {
            found.push_back(std::move(contour));
            for (const auto& entry : splines)
              m_splineTable.emplace(entry.first, CopyOfSpline(entry.second));
          }
        }
    for (const cPlaced& entry : objects) {
      // Circles and self-closing splines are taken from the board alone; from packages, wires take
      // part in the graph above and holes are added further down.
      if (entry.placed)
        continue;
      if (const oCircle* circle = entry.object->ToCircle()) {
        if (circle->GetLayer() == layer)
          if (tContourList contour = CircleContour(circle->GetX(), circle->GetY(), 2 * circle->GetRadius()))
            found.push_back(std::move(contour));
      } else if (const oSpline* spline = entry.object->ToSpline()) {
        // An open spline can close just together with other wires, which is the graph's task; this
        // branch handles one that ends where it starts.
        if (spline->GetLayer() != layer || spline->OneEnd() != spline->OtherEnd())
          continue;
        std::vector<tPoint> points;
        GetSplinePoints(spline->GetControlPoints(), GetSplineSegmentCount(spline->GetControlPoints(), spline->width),
                        nullptr, points);
        if (tContourList contour = ContourOf(points)) {
          found.push_back(std::move(contour));
          // The key is the list as the spline gave it, even if the contour made from it was turned
          // round.
          m_splineTable.emplace(points, CopyOfSpline(spline));
        }
      }
    }
  }

  // The outline: the one group of linked dimension contours, taken by its outermost.
  const std::vector<tContourList>& dimension = contours[ShapeOutlineLayer];
  const cContour* outline = nullptr;
  if (!dimension.empty()) {
    std::vector<size_t> group(dimension.size());
    for (size_t i = 0; i < group.size(); ++i)
      group[i] = i;
    // Follows the links up to the contour that stands for its group, the one linked to itself.
    const auto root = [&](size_t i) {
      while (group[i] != i)
        i = group[i];
      return i;
    };
    // Joins the groups of linked contours. With 0 linked to 1 and 1 to 2, contours 1 and 2 both
    // end up under 0 and form one group; if 2 lies apart, it keeps its own root and the board gets
    // no outline.
    for (size_t i = 0; i < dimension.size(); ++i)
      for (size_t j = i + 1; j < dimension.size(); ++j)
        if (root(i) != root(j) && Linked(dimension[i].get(), dimension[j].get()))
          group[root(j)] = root(i);
    bool single = true;
    for (size_t i = 1; i < dimension.size(); ++i)
      single = single && root(i) == root(0);
    if (single) {
      // Points into the local contour map, which is freed on return, so the member later receives
      // a copy.
      outline = dimension[0].get();
      for (const tContourList& contour : dimension)
        if (StrictlyEncloses(contour->GetBoundingBox(), outline->GetBoundingBox()))
          outline = contour.get();
    }
  }

  std::vector<tContour> inner;
  for (tContourList& contour : contours[ShapeMillingLayer])
    inner.push_back(Share(std::move(contour)));
  // Must be read before anything else is appended, as it marks where the milling contours end.
  const size_t millingContours = inner.size();
  if (outline)
    for (const tContourList& contour : dimension)
      if (contour.get() != outline && AllVerticesInside(contour.get(), outline))
        inner.push_back(Share(CopyOf(contour.get())));
  for (const cPlaced& entry : objects)
    if (const oHole* hole = entry.object->ToHole()) {
      int32_t x, y;
      hole->GetCenter(x, y);
      // A package's hole lies in package coordinates, so its centre is moved in place before the
      // circle is made; the drill is used as the diameter.
      if (entry.placed)
        entry.transformation.TransformPoint(x, y);
      if (tContourList contour = CircleContour(x, y, hole->GetDrill()))
        inner.push_back(Share(std::move(contour)));
    }

  // If a cut-out crosses the outline, the board has no outline, but the inner contours are still
  // kept. The check reads the list, so it has to come before the move below.
  if (outline && !CrossesOutline(outline, inner))
    m_outline = Share(CopyOf(outline));
  m_innerContours = std::move(inner);
  m_millingContours = millingContours;
  // Sent last, when the members are filled and the shape counts as current, so an observer that
  // reads it gets these results without another detection.
  emit GetSettingsObserver()->BoardShapeChanged(this);
}
