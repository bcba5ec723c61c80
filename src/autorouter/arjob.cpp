/*
 * Turns a board into the layout the autorouter works on, starts the run and writes the routed
 * copper back to the board. PrepareJob goes through the set-up in a fixed order: layers and via
 * spans first, then the grid, the pours and the routing area, and at last BuildLayout, which
 * relies on them. BuildLayout fills the layout from two sides: cAddNc records copper without a
 * signal, outlines and restricted areas, and AddSignalToLayout records the signals. Board layers
 * are numbered from 1 and router layers from 0, and the job's layer map and layer order translate
 * between the two. WriteResults finds a signal again by its position in the board's list, so that
 * list must keep its order between set-up and writing.
 */
#include "autorouter/arjob.h"

#include "autorouter/armain.h"
#include "autorouter/arstore.h"
#include "autorouter/arstruct.h"
#include "checks/designrules.h"
#include "checks/dfvias.h"
#include "cstools.h"
#include "editor/drawwindow.h"
#include "geometry/contour.h"
#include "geometry/geomutils.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_circle.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_hole.h"
#include "model/o_multip.h"
#include "model/o_pad.h"
#include "model/o_polygo.h"
#include "model/o_rectangle.h"
#include "model/o_signal.h"
#include "model/o_smd.h"
#include "model/o_spline.h"
#include "model/o_text.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "model/overlapislands.h"
#include "output/plotting.h"

#include <QHash>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Stands in the layer map for a board layer that the job does not route. It lies above the indexes
// 0 to 15 that a router layer can have.
constexpr uint8_t mbNotRouted = 255;

// The answer is null when the job has no window; callers test for it before they look up layers or
// names.
oDrawing* SetupDrawing(const cAutoMain& job)
{
  return job.boardWindow ? job.boardWindow->GetDrawing() : nullptr;
}

// Layers outside 1 to 16 have no entry in the map and are answered before it is read, so object
// layers such as 20 or 41 can be passed as well.
int RouterIndex(const cAutoMain& job, int layer)
{
  return layer >= 1 && layer <= 16 ? job.LayerMap()[layer] : mbNotRouted;
}

bool IsRoutedLayer(const cAutoMain& job, int layer)
{
  return RouterIndex(job, layer) != mbNotRouted;
}

// "%1 (%2)" with the layer's name, the name empty when the drawing has no such layer.
QString LayerWithName(const oDrawing* drawing, int layer)
{
  const QString name = drawing && drawing->FindLayer(layer) ? drawing->GetLayerName(layer) : QString();
  return QStringLiteral("%1 (%2)").arg(layer).arg(name);
}

bool IsIdentity(const cTransformation& t)
{
  return t.rotation.word == 0 && t.offsetX == 0 && t.offsetY == 0 && !t.hasOrigin;
}

// A wire as an arc or a straight wire of the segment.
void AddWireOrArc(cAutoMain& job, tSegment& segment, const oWire& wire, int index, bool shape)
{
  if (wire.IsArc()) {
    double cx = 0, cy = 0;
    wire.GetArcCenter(cx, cy);
    AddArc(job, segment, wire.x1, wire.y1, wire.x2, wire.y2, cx, cy, wire.width, index,
           wire.IsCounterClockwise(), wire.cap == 1, shape);
  } else {
    AddWire(job, segment, wire.x1, wire.y1, wire.x2, wire.y2, wire.width, index, shape);
  }
}

// The diameters are taken at layers 1, 2 and 16: the two outer sides and one inner layer that
// stands for the others between them. A routeGroup of 0 means that the pad belongs to no group.
void AddPadRecord(cAutoMain& job, tSegment& segment, const oPad& pad, int32_t routeGroup)
{
  int32_t x = 0, y = 0;
  pad.GetCenter(x, y);
  uint16_t rotation = pad.GetRotation().word;
  AddPad(job, segment, x, y, pad.GetDiameter(1), pad.GetDiameter(2), pad.GetDiameter(16), pad.GetDrill(),
         pad.GetShape(1), pad.GetShape(16), rotation, routeGroup);
}

// The smd's layer goes in as its router index, so a caller first makes sure with ClassifyLayer
// that the layer is routed; otherwise the record would carry the mark for a layer not routed.
void AddSmdRecord(cAutoMain& job, tSegment& segment, const oSmd& smd, int roundness, int32_t routeGroup)
{
  int32_t x = 0, y = 0;
  smd.GetCenter(x, y);
  uint16_t rotation = smd.GetRotation().word;
  AddSmd(job, segment, x, y, smd.GetDx(), smd.GetDy(), RouterIndex(job, smd.GetLayer()), roundness, rotation,
         routeGroup);
}

// The signal's number in the board's list, from 1; its board signal by number.
oSignal* BoardSignalAt(const oBoard& board, int number)
{
  int position = 0;
  oSignal* found = nullptr;
  // The position counts list entries before asking whether they are signals, just as BuildLayout
  // numbers them. If one of the two skipped entries that the other counts, results would go to the
  // wrong signal. A number past the end of the list gives null.
  ForEachObject(board.GetSignals(), [&](oAny* object) {
    if (++position == number)
      found = object->ToSignal();
  });
  return found;
}

// An arc's own point nearest to a point between its ends, and how far that point lies
// off the arc's line. The arc's end stands for its point when the two are no more than 4
// units apart, as the board splits no arc that close to an end.
struct tArcPoint {
  oWire* arc = nullptr;
  tPoint at;
  bool atEnd = false;
  double distance = 0;
  double radius = 0;
};

// A result with a null arc means that the arc has no point to offer: the wire is straight, p is
// one of its ends already, p is the centre, or p lies in a direction the arc does not cover.
tArcPoint NearestArcPoint(oWire& arc, tPoint p)
{
  tArcPoint found;
  if (!arc.IsArc() || arc.GetEndAt(p.x, p.y) >= 0)
    return found;
  double cx = 0, cy = 0, r = 0;
  arc.GetArcCenter(cx, cy, &r);
  double start = 0, end = 0;
  GetArcAngles(arc.x1, arc.y1, arc.x2, arc.y2, cx, cy, arc.IsCounterClockwise(), start, end, nullptr, false);
  const double dx = p.x - cx, dy = p.y - cy;
  const double d = std::hypot(dx, dy);
  // The angle is raised by a turn when it falls before the start, so that it compares with an end
  // beyond a full turn. For an arc from 350 to 370 degrees, a point at 5 degrees counts as 365 and
  // lies on the arc; one at 20 degrees counts as 380 and does not.
  double angle = AngleOfVector(dx, dy);
  if (angle < start)
    angle += 2 * M_PI;
  if (d == 0 || angle > end)
    return found;
  found.arc = &arc;
  found.distance = std::fabs(d - r);
  found.radius = r;
  // Moves p along its ray from the centre until it is at the radius. With the centre at 0,0, a
  // radius of 100 and p at 30,40, d is 50, the point found is 60,80 and the distance is 50.
  found.at = tPoint(RoundToInt(cx + dx * r / d), RoundToInt(cy + dy * r / d));
  for (const tPoint e : {arc.OneEnd(), arc.OtherEnd()})
    if (VectorLength(double(found.at.x) - e.x, double(found.at.y) - e.y) <= 4) {
      // The snap to an end changes the point but not the distance, which still tells how far p
      // itself was off the arc's line.
      found.at = e;
      found.atEnd = true;
    }
  return found;
}

// How far off an arc's line the end of a path that meets the arc can lie: the router
// follows an arc along chords of a 64th of a turn, their ends on whole units, so such an
// end lies up to a chord's sag inside the arc.
bool OnRouterViewOfArc(const tArcPoint& point)
{
  // A chord over a 64th of a turn sags by r * (1 - cos(pi/64)) at its middle, about 0.0012 of the
  // radius. For a radius of 10000 that is 12 units, and with 4 more for rounding a point up to 16
  // units off the line still counts.
  return point.arc && point.distance <= point.radius * (1 - std::cos(M_PI / 64)) + 4;
}

// Where a path ends on the router's view of an arc of its signal and on no other copper
// of the signal, the arc's own point there; else the end as it is.
tPoint OntoArcOfSignal(oSignal& signal, const cLayerSet& layers, tPoint p)
{
  // Keeps the nearest arc while the loop looks at the rest of the signal. It can't stop at the
  // first arc that fits, because a via, a straight wire or a wire's end found later at p means
  // that the path already meets copper there and p must stay.
  tArcPoint best;
  for (cObjectListIterator it(const_cast<cObjectList&>(signal.GetChildren())); oAny* child = it.Current();
       it.Next()) {
    if (oVia* via = child->ToVia()) {
      if (via->Location() == p)
        return p;
      continue;
    }
    oWire* wire = child->ToWire();
    if (!wire || !layers.Contains(wire->layer))
      continue;
    if (!wire->IsArc()) {
      if (wire->GetDistanceTo(p.x, p.y) == 0)
        return p;
      continue;
    }
    if (wire->GetEndAt(p.x, p.y) >= 0)
      return p;
    const tArcPoint found = NearestArcPoint(*wire, p);
    if (OnRouterViewOfArc(found) && (!best.arc || found.distance < best.distance))
      best = found;
  }
  return best.arc ? best.at : p;
}

// The arcs of the signal that pass the point within the rounding of their ends and not at
// an end are split there; the split of the board's wires at a point takes only the arcs
// that it finds on the point exactly.
void SplitArcsAt(oSignal& signal, const cLayerSet& layers, tPoint p)
{
  // The arcs are gathered before the first one is split, so that the signal's list is not changed
  // while the iterator walks it.
  std::vector<oWire*> arcs;
  for (cObjectListIterator it(const_cast<cObjectList&>(signal.GetChildren())); oAny* child = it.Current();
       it.Next())
    if (oWire* wire = child->ToWire())
      if (wire->IsArc() && layers.Contains(wire->layer))
        arcs.push_back(wire);
  for (oWire* arc : arcs) {
    const tArcPoint found = NearestArcPoint(*arc, p);
    // The limit is just the rounding of 4 units, not the chord's sag: AddRoutedObjects has already
    // moved the path's end onto the arc by the time its meeting gets here. A point that snapped to
    // an end needs no split.
    if (found.arc && !found.atEnd && found.distance <= 4)
      signal.SplitWireAt(arc, p);
  }
}

// The arcs that pass the point within rounding go first; the board's own split then handles the
// wires that lie on the point exactly.
void SplitAtMeeting(oSignal& signal, const cLayerSet& layers, tPoint p)
{
  SplitArcsAt(signal, layers, p);
  signal.SplitWiresAt(layers, p.x, p.y, 0);
}

// A pour of the signal is poured again once the job ends (a cut-out never holds copper,
// and is no pour): the copper the job lays for other signals is no fault in it.
void MarkYieldingPour(tArPolygon* record, const oPolygon& polygon)
{
  // The record may be null, and then there is nothing to mark. A hatched pour also hands over its
  // line spacing, but only a positive one.
  if (record && polygon.pour != ppCutout)
    record->pour |= kArPourYields;
  if (record && polygon.pour == ppHatch && polygon.spacing > 0)
    record->hatch = polygon.spacing;
}

// A pour of a signal on a copper layer the job does not route, with its fill, that a via
// the design rules allow reaches from a routed layer.
bool IsReachablePlane(const cAutoMain& job, const oPolygon& polygon)
{
  // A plane needs a calculated fill that is not empty, since that fill becomes its record.
  // LastRouterLayer is an index, so a value above 0 means at least two routed layers; with a
  // single one no via span is set up that could lead to a plane.
  const cContour* fill = polygon.GetCalculatedData();
  return polygon.pour != ppCutout && polygon.layer >= 1 && polygon.layer <= 16 && job.LastRouterLayer() > 0 &&
         fill && !fill->IsTerminator() && PlaneReachable(job, polygon.layer);
}

// The plane as its signal's copper that only the signal's vias reach: its router layer
// is a stand-in, its board layer tells the vias where to go.
void AddPlaneRecord(cAutoMain& job, tSegment& segment, const oPolygon& polygon, const cContour* fill)
{
  // The polygon's width is halved because the record takes the reach of the outline's line to one
  // side. The router layer passed is 0 whatever layer the plane is on, so planeLayer is what tells
  // where the copper really lies.
  if (tArPolygon* record =
          AddPolygon(job, segment, fill, polygon.width / 2, uint32_t(polygon.isolate), 0, false)) {
    record->pour = kArPourYields | kArPourPlane;
    record->planeLayer = uint8_t(polygon.layer);
  }
}

// The pieces of the polygon's fill that the group holds, as a list of their own in own;
// false when it holds none of them though other groups do (its copper lies there). own
// stays empty when the group holds every piece, or the pieces are not known.
bool PiecesInGroup(const oPolygon& polygon, const std::vector<tArGroupPieces>& pieces, size_t group,
                   tContourList& own)
{
  // Without a fill or without a list for this group nothing can be told apart, so the answer is
  // true with own empty, and the caller falls back on the polygon's whole fill.
  const cContour* fill = polygon.GetCalculatedData();
  if (!fill || fill->IsTerminator() || group >= pieces.size())
    return true;
  std::vector<const cContour*> held;
  // A group can name the same piece more than once; a piece counted twice would spoil the
  // comparison with the number of pieces below and be copied twice into own.
  for (const auto& [object, piece] : pieces[group])
    if (object == &polygon && std::find(held.begin(), held.end(), piece) == held.end())
      held.push_back(piece);
  // No piece in this group can mean two things. If another group names a piece of this polygon,
  // its copper belongs there and the answer is false; if no group does, the pieces are not known
  // and the polygon is taken whole.
  if (held.empty()) {
    for (const tArGroupPieces& other : pieces)
      for (const auto& entry : other)
        if (entry.first == &polygon)
          return false;
    return true;
  }
  // Counts the pieces of the complete fill. With three pieces of which the group holds two, own
  // gets copies of those two; with all three held, own stays empty and the fill is used as it is,
  // without copying.
  int all = 0;
  for (const cContour* piece = fill; piece && !piece->IsTerminator(); piece = FindNextPolygon(piece))
    ++all;
  if (int(held.size()) >= all)
    return true;
  std::vector<tContourList> copies;
  std::vector<const cContour*> lists;
  for (const cContour* piece : held) {
    // A copy that fails ends the work with own still empty, so the caller records the whole fill
    // instead of a part of the pieces.
    copies.emplace_back(CopyContourList(piece, true));
    if (!copies.back())
      return true;
    lists.push_back(copies.back().get());
  }
  own.reset(JoinContourLists(lists));
  return true;
}

bool OnlyPolygons(const std::vector<oAny*>& group)
{
  return std::all_of(group.begin(), group.end(), [](oAny* object) { return object->ToPolygon() != nullptr; });
}

// What the question on layers not routed adds for the pours of signals on them, before
// it asks; nothing when there are none.
QString UnroutedPlanesNote(const cAutoMain& job, const oBoard& board)
{
  // Works on the layers that ClassifyLayer noted while the layout was built, so it has to be
  // called after that. One layer can end up in both sets when it holds several pours and only some
  // of them can be reached.
  cLayerSet reached, unreached;
  ForEachObject(board.GetSignals(), [&](oAny* object) {
    const oSignal* signal = object->ToSignal();
    if (!signal)
      return;
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
         it.Next()) {
      const oPolygon* polygon = child->ToPolygon();
      if (!polygon || polygon->pour == ppCutout || !job.unroutedLayers.Contains(polygon->layer))
        continue;
      if (IsReachablePlane(job, *polygon))
        reached.Insert(polygon->layer);
      else
        unreached.Insert(polygon->layer);
    }
  });
  // Besides the joined text it sets count, which picks the singular or the plural message; it must
  // therefore run before the message is chosen.
  const auto list = [](const cLayerSet& set, int& count) {
    QStringList layers;
    for (int layer = 1; layer <= 16; ++layer)
      if (set.Contains(layer))
        layers << QString::number(layer);
    count = int(layers.size());
    return layers.join(QStringLiteral(", "));
  };
  QString note;
  if (reached.IsEmpty() && unreached.IsEmpty())
    return note;
  int count = 0;
  if (!reached.IsEmpty()) {
    const QString layers = list(reached, count);
    note += (count == 1 ? TR("\n\nPours on layer %1 are reached by vias only: no track is routed there.")
                        : TR("\n\nPours on layers %1 are reached by vias only: no track is routed there."))
                .arg(layers);
  }
  if (!unreached.IsEmpty()) {
    const QString layers = list(unreached, count);
    note += (count == 1 ? TR("\n\nPours on layer %1 will not be reached: no via of the layer setup gets there.")
                        : TR("\n\nPours on layers %1 will not be reached: no via of the layer setup gets there."))
                .arg(layers);
  }
  note += TR("\n\nTo route on a layer, give it a direction other than N/A in the autorouter's setup "
             "(the layer must be in the layer setup of the design rules).");
  return note;
}

} // namespace

// ---- the steps of the set-up

bool PrepareParameters(cAutoMain& job)
{
  // Clears what an earlier job left in the general settings and the layer map before SetupLayers
  // fills them again. The layers come from the first pass, so a job without passes can't be set
  // up.
  job.ResetGeneral();
  job.ResetLayerMap();
  if (job.GetPasses().empty())
    return false;
  return job.SetupLayers(job.GetPasses().front());
}

// Goes through the routed layers and stops with a message at the first one that the layer setup
// lacks or that is switched off in the drawing. It reads the layer order, so PrepareParameters has
// to come before it.
bool CheckRoutingLayers(cAutoMain& job)
{
  oDrawing* drawing = SetupDrawing(job);
  if (!drawing || !job.designRules)
    return false;
  const cLayerSet& setup = job.designRules->GetSetupLayers();
  const uint8_t* flags = drawing->GetSettings().GetLayerInfo().flags;
  cLayerSet shown;
  for (int index = 0; index <= job.LastRouterLayer(); ++index) {
    const int layer = job.LayerOrder()[index];
    if (layer < 1 || layer > 16)
      continue;
    shown.Insert(layer);
    if (!setup.Contains(layer)) {
      cAutoMain::ReportJobError(TR("The layer '%1' is not available in the layer setup.\n"
                                   "You can either disable the layer here or enable it in the Design Rules.")
                                    .arg(LayerWithName(drawing, layer)));
      return false;
    }
    // Both low bits of the layer's flags must be set; a layer with just one of them is refused as
    // well.
    if ((flags[layer] & 0x03) != 0x03) {
      cAutoMain::ReportJobError(TR("Can't route a deactivated layer: %1").arg(LayerWithName(drawing, layer)));
      return false;
    }
  }
  // Reached only when the whole loop has passed, so a refused job leaves the window's layers as
  // they were. The window can't be null here, because the drawing came from it.
  job.boardWindow->ShowLayers(shown);
  return true;
}

bool BuildViaSpanTable(cAutoMain& job)
{
  cViaSpanTable& table = job.ViaSpanTable();
  // The router's table starts from defaults, and spans found for a pair of routed layers are then
  // entered over them. The second table, board, is in board layers and is filled by parsing the
  // layer setup; without design rules it stays as it was initialised.
  SetViaSpanDefaults(table);
  cViaSpanTable board;
  InitViaSpanTable(board);
  if (job.designRules) {
    cLayerStack stack(job.designRules->GetLayerSetup(), &board, nullptr);
    stack.ParseSetup();
  }
  const int last = job.LastRouterLayer();
  // Visits each pair of different routed layers once, with j below i. A job with one layer has no
  // pairs, and its table keeps the defaults.
  for (int i = 0; i <= last; ++i)
    for (int j = 0; j < i; ++j) {
      const int a = job.LayerOrder()[i], b = job.LayerOrder()[j];
      // A pair of layers can have several spans; they are read by entry number until the first
      // invalid one, which ends the list.
      for (int entry = 0;; ++entry) {
        const cViaSpan span = GetViaSpanEntry(board, a, b, entry);
        if (!IsValidViaSpan(span))
          break;
        // A span packs its first layer less one into the low four bits and its last layer less one
        // into the high four. 0xF0 thus gives layers 1 and 16; on a job that routes just these
        // two, the map turns them into router layers 0 and 1.
        const int first = RouterIndex(job, (span & 0x0F) + 1), lastIndex = RouterIndex(job, (span >> 4) + 1);
        const cViaSpan routerSpan = MakeViaSpan(first, lastIndex);
        // Entered for both orders of the pair, so that a lookup need not know which of the two
        // layers has the lower index.
        SetViaSpanEntry(table, i, j, routerSpan);
        SetViaSpanEntry(table, j, i, routerSpan);
      }
    }
  table.nonThrough = board.nonThrough;
  return true;
}

void SetRoutingArea(cAutoMain& job, const oBoard& board)
{
  const cBox box = board.GetBoundingBox();
  const double grid = job.WorkingRecord().RoutingGrid;
  const double half = job.HalfGrid();
  // The quotient in 32 bits: a board far from the origin keeps its objects on the grid.
  auto offset = [&](int32_t low) {
    // The offset is a number of whole grid steps that brings the low edge a little above zero,
    // leaving a margin. With a grid of 50, a half grid of 25 and an edge at 1000, -19.5 becomes
    // -19 steps, the offset is -850 and the edge comes to 150; an edge at -1000 gives 20 steps, an
    // offset of 1100 and 100.
    const int32_t steps = int32_t(std::trunc((half - low) / grid));
    return int32_t(std::trunc((double(steps) + 2) * grid));
  };
  job.SetGridOffsets(offset(box.left), offset(box.bottom));
  job.SetArea(box.left, box.bottom, box.right, box.top);
  job.boardBox[0] = box.left;
  job.boardBox[1] = box.bottom;
  job.boardBox[2] = box.right;
  job.boardBox[3] = box.top;
}

// Answers 1 for a layer the job routes, 0 for one it does not and -1 for one the drawing lacks, on
// which callers give up the set-up. A 0 also notes the layer in unroutedLayers, from which
// BuildLayout later makes its question to the user.
int ClassifyLayer(cAutoMain& job, int layer)
{
  if (IsRoutedLayer(job, layer))
    return 1;
  // With a single routed layer the others are left out without a note, so the question about
  // layers not enabled does not come up for them.
  if (job.LastRouterLayer() == 0)
    return 0;
  oDrawing* drawing = SetupDrawing(job);
  if (!drawing || !drawing->FindLayer(layer))
    return -1;
  job.unroutedLayers.Insert(layer);
  return 0;
}

// Narrows a via's span to its outermost routed layers and answers 1, or answers 0 when it touches
// none. A via from 1 to 16 on a job that routes 2, 3 and 15 becomes 2 to 15. The ends are changed
// in place, so callers must read them after the call.
int ClipViaSpan(cAutoMain& job, int& first, int& last)
{
  if (job.LastRouterLayer() == 0) {
    // A one-layer job sees the via as copper on that layer alone, provided the span passes through
    // it.
    const int routed = job.LayerOrder()[0];
    if (first <= routed && routed <= last) {
      first = last = routed;
      return 1;
    }
    return 0;
  }
  // The loop moves first, so the given value is kept to note the complete span when no layer of it
  // is routed.
  const int given = first;
  while (first <= last && !IsRoutedLayer(job, first))
    ++first;
  if (first > last) {
    for (int layer = given; layer <= last; ++layer)
      job.unroutedLayers.Insert(layer);
    return 0;
  }
  while (last > first && !IsRoutedLayer(job, last))
    --last;
  return 1;
}

// ---- the layout

bool AddSignalToLayout(cAutoMain& job, oSignal* boardSignal, tSignal* routerSignal)
{
  // Sorts the signal's copper on layers 1 to 16 into islands of objects that touch. Groups and
  // pieces are filled side by side, as AddSignalGroups uses one index for both. A signal without
  // islands is no failure; it just has no segments.
  cLayerSet layers;
  layers.InsertRange(1, 16);
  const cBoardOverlapListPtr list = BuildOverlapList(boardSignal, layers);
  std::vector<std::vector<oAny*>> groups;
  std::vector<tArGroupPieces> pieces;
  for (tOverlapIsland& island : GetOverlapIslandsWithPieces(list.get())) {
    groups.push_back(std::move(island.members));
    pieces.push_back(std::move(island.pieces));
  }
  if (groups.empty())
    return true;
  return AddSignalGroups(job, groups, routerSignal, &pieces);
}

bool AddSignalGroups(cAutoMain& job, const std::vector<std::vector<oAny*>>& groups, tSignal* routerSignal,
                     const std::vector<tArGroupPieces>* pieces)
{
  oDrawing* drawing = SetupDrawing(job);
  const cDesignRules* rules = job.designRules;
  int32_t routeGroups = 0;
  tSegment* segment = nullptr;
  tSegment* firstSegment = nullptr;
  // Starts as true so that the first group gets a segment. A later group gets a new one only if
  // the current one was used; a group whose objects were all left out hands its empty segment on
  // to the next.
  bool segmentUsed = true;
  for (size_t groupIndex = 0; groupIndex < groups.size(); ++groupIndex) {
    const std::vector<oAny*>& group = groups[groupIndex];
    if (segmentUsed) {
      segment = NewSegmentLocked(job, routerSignal->segments);
      if (!segment)
        return false;
      if (!firstSegment)
        firstSegment = segment;
    }
    segmentUsed = false;
    // Tags are gathered per group while routeGroups counts on over the signal, so the same tag in
    // two groups gets two numbers. Tags a, a, b in the first group give 1, 1, 2, and a in the
    // second gives 3. A contact without a tag keeps 0.
    QHash<QString, int32_t> tags;
    // Marks a segment that holds copper laid on the board already. The target can be the signal's
    // first segment instead of the current one, and then the current one stays unused and free for
    // the next group.
    auto fixed = [&](tSegment& target) {
      target.flags |= kSegFixed;
      if (&target == segment)
        segmentUsed = true;
    };
    for (oAny* object : group) {
      // Asked before each object so that the user can stop the set-up of a large signal; false
      // ends the whole build.
      if (!job.PollStop())
        return false;
      if (oWire* wire = object->ToWire()) {
        const int kind = ClassifyLayer(job, wire->layer);
        if (kind < 0)
          return false;
        if (kind == 0)
          continue;
        fixed(*segment);
        AddWireOrArc(job, *segment, *wire, RouterIndex(job, wire->layer), false);
      } else if (oContactRef* reference = object->ToContactRef()) {
        oContact* contact = reference->GetContact();
        if (!contact)
          continue;
        int32_t routeGroup = 0;
        const QString tag = reference->GetRouteTag();
        if (!tag.isEmpty()) {
          if (!tags.contains(tag))
            tags.insert(tag, ++routeGroups);
          routeGroup = tags.value(tag);
        }
        if (oPad* pad = contact->ToPad()) {
          // A pad or smd uses the segment without marking it fixed, unlike a wire, via or polygon.
          // A group made only of contacts therefore stays without that flag.
          segmentUsed = true;
          AddPadRecord(job, *segment, *pad, routeGroup);
        } else if (oSmd* smd = contact->ToSmd()) {
          const int layer = smd->GetLayer();
          if (layer == 1 || layer == 16) {
            const int kind = ClassifyLayer(job, layer);
            if (kind < 0)
              return false;
            if (kind == 1) {
              segmentUsed = true;
              // The design rules decide the roundness when there are any, so that the router sees
              // the smd's corners as the rules shape them.
              const int roundness =
                  rules ? rules->GetSmdRoundness(smd->GetDx(), smd->GetDy(), smd->GetRoundness())
                        : smd->GetRoundness();
              AddSmdRecord(job, *segment, *smd, roundness, routeGroup);
            } else if (drawing && drawing->FindLayer(layer) &&
                       cAutoMain::AskJobQuestion(mkWarning | mbYes | mbNo,
                                                 TR("Unreachable smd-pad in layer %1.\n\nContinue?")
                                                     .arg(LayerWithName(drawing, layer))) != mbYes) {
              return false;
            }
          }
        }
        // Wires and polygons that shape the contact go into the same segment as the contact,
        // flagged as part of its shape. Those on layers not routed are left out.
        if (const oContainer* shape = contact->GetAttachedWires()) {
          for (oAny* item : shape->GetItems()) {
            if (!item)
              continue;
            if (oWire* wire = item->ToWire()) {
              const int kind = ClassifyLayer(job, wire->layer);
              if (kind < 0)
                return false;
              if (kind == 1) {
                fixed(*segment);
                AddWireOrArc(job, *segment, *wire, RouterIndex(job, wire->layer), true);
              }
            } else if (oPolygon* polygon = item->ToPolygon()) {
              const int kind = ClassifyLayer(job, polygon->layer);
              if (kind < 0)
                return false;
              if (kind == 1) {
                fixed(*segment);
                // The contour belongs to this local list and must stay alive until AddPolygon has
                // read it.
                tContourList contour = polygon->GetContour(nullptr);
                AddPolygon(job, *segment, contour.get(), polygon->width / 2, uint32_t(polygon->isolate),
                           RouterIndex(job, polygon->layer), true);
              }
            }
          }
        }
      } else if (oVia* via = object->ToVia()) {
        const cViaSpan span = via->GetSpan();
        int first = (span & 0x0F) + 1, last = (span >> 4) + 1;
        if (!ClipViaSpan(job, first, last))
          continue;
        fixed(*segment);
        const int32_t drill = via->GetDrill();
        // Whether the via counts as a micro via goes into both diameters, so it is settled first.
        // The sizes then come from the rules and the via's nominal diameter; the via's own
        // diameters serve only without rules.
        const bool micro = rules && rules->IsMicroViaSpan(span, rules->GetSetupLayers(), drill);
        const int32_t outer =
            rules ? rules->GetViaDiameter(1, drill, via->GetNominalDiameter(), micro) : via->GetDiameter(1);
        const int32_t inner =
            rules ? rules->GetViaDiameter(2, drill, via->GetNominalDiameter(), micro) : via->GetDiameter(2);
        const int shape = rules ? rules->GetViaShape(1, via->GetNominalShape()) : via->GetShape(1);
        int32_t x = 0, y = 0;
        via->GetCenter(x, y);
        AddVia(job, *segment, x, y, outer, inner, drill, RouterIndex(job, first), RouterIndex(job, last),
               uint32_t(shape));
      } else if (oPolygon* polygon = object->ToPolygon()) {
        const int kind = ClassifyLayer(job, polygon->layer);
        if (kind < 0)
          return false;
        // A pour on a layer not routed is still worth recording if a via can get to it; other
        // pours on such layers are left out.
        const bool plane = kind == 0 && IsReachablePlane(job, *polygon);
        if (kind == 0 && !plane)
          continue;
        // Must live as long as fill below, which points into it when the group holds only part of
        // the pour.
        tContourList own;
        if (pieces && !PiecesInGroup(*polygon, *pieces, groupIndex, own))
          continue;
        // Pieces of a pour that hold nothing else of the signal are left for what they
        // are to the ratsnest: copper of the signal that nothing needs to reach.
        if (own && OnlyPolygons(group))
          continue;
        const cContour* fill = own ? own.get() : polygon->GetCalculatedData();
        // The pour stays with its group if something of the group is recorded already or its fill
        // carries the outer flag. Otherwise it joins the signal's first segment, and no segment is
        // spent on it. In the first group both are the same segment.
        const bool ownPiece = segmentUsed || (fill && (fill->GetFlags() & cContour::EngineOuter));
        tSegment* target = ownPiece ? segment : firstSegment;
        fixed(*target);
        if (plane)
          AddPlaneRecord(job, *target, *polygon, fill);
        else
          MarkYieldingPour(AddPolygon(job, *target, fill, polygon->width / 2, uint32_t(polygon->isolate),
                                      RouterIndex(job, polygon->layer), false),
                           *polygon);
      }
    }
  }
  return true;
}

bool BuildLayout(cAutoMain& job, oBoard& board, tLayout*& layout)
{
  // Has to be emptied before the visitor and the signals run, as both add to it through
  // ClassifyLayer; layers left from an earlier job would otherwise turn up in the question below.
  job.unroutedLayers.Clear();
  FreeLayout(job, layout);
  layout = NewLayout(job);
  if (!layout)
    return false;
  bool anySignal = false;
  // A board without signals gives the router nothing to connect, so the build ends before the walk
  // over the board.
  ForEachObject(board.GetSignals(), [&](oAny* object) { anySignal = anySignal || object->ToSignal(); });
  if (!anySignal)
    return false;
  {
    // The flags are changed under the job's lock. Only the kind bits are replaced; the other flags
    // of the four segments stay as NewLayout set them.
    QMutexLocker lock(job.Mutex());
    layout->obstacles->flags = uint8_t((layout->obstacles->flags & ~kSegKindMask) | kSegObstacle | kSegFixed);
    layout->outlines->flags = uint8_t((layout->outlines->flags & ~kSegKindMask) | kSegOutline);
    layout->routeRestricts->flags =
        uint8_t((layout->routeRestricts->flags & ~kSegKindMask) | kSegRouteRestrict);
    layout->viaRestricts->flags = uint8_t((layout->viaRestricts->flags & ~kSegKindMask) | kSegViaRestrict);
  }
  // Records what belongs to no signal. The walk can't report a failure by itself, so the visitor
  // keeps it in error, which is looked at once the walk is over.
  cAddNc visitor(job, *layout);
  board.Accept(visitor, IdentityTransformation);
  if (visitor.error)
    return false;
  QStringList pairs;
  int number = 0;
  bool ok = true;
  ForEachObject(board.GetSignals(), [&](oAny* object) {
    oSignal* signal = object->ToSignal();
    // Counted before the early return so that entries which are no signals take a number too, as
    // BoardSignalAt expects. After a failure the loop still runs on, and ok turns the remaining
    // calls into no work.
    ++number;
    if (!ok || !signal)
      return;
    // Signals not marked for routing are recorded as well, since their copper is in the way of the
    // others; NewSignal is told that they are not to be routed.
    const bool selected = (signal->GetFlags() & kArRoutingMark) != 0;
    tSignal* routerSignal = NewSignal(job, *layout, number, signal->GetNetClass(), !selected);
    if (!routerSignal || !AddSignalToLayout(job, signal, routerSignal)) {
      ok = false;
      return;
    }
    // A second segment means that the signal is in at least two parts and has something left to
    // connect. A pair that is routed completely thus raises no question.
    if (selected && signal->GetDiffPairPartner() && routerSignal->segments && routerSignal->segments->next)
      pairs << signal->GetName();
  });
  if (!ok)
    return false;
  oDrawing* drawing = SetupDrawing(job);
  QStringList unrouted;
  for (int layer = 1; layer <= 16; ++layer)
    if (job.unroutedLayers.Contains(layer))
      unrouted << (drawing && drawing->FindLayer(layer)
                       ? QStringLiteral("%1 (%2)").arg(layer).arg(drawing->GetLayerName(layer))
                       : QString::number(layer));
  // Asked only now, when the walk and the signals have noted their layers. An answer other than
  // Yes ends the build, and No is the default.
  if (!unrouted.isEmpty() &&
      cAutoMain::AskJobQuestion(
          mkWarning | mbYes | mbNo | mkSecondIsDefault,
          TR("Layer %1 used but not enabled!\n\nObjects therein may collide with vias placed "
             "by the autorouter.")
                  .arg(unrouted.join(QStringLiteral(", "))) +
              UnroutedPlanesNote(job, board) + TR("\n\nDo you wish to run the autorouter anyway?")) != mbYes)
    return false;
  if (!pairs.isEmpty()) {
    // Duplicates go before the list is cut, so that the four names shown are different ones. Six
    // signals give four names and three dots.
    pairs.removeDuplicates();
    if (pairs.size() > 4) {
      pairs = pairs.mid(0, 4);
      pairs << QStringLiteral("...");
    }
    if (cAutoMain::AskJobQuestion(
            mkWarning | mbYes | mbNo | mkSecondIsDefault,
            TR("You are about to auto-route the differential pair signals\n %1\nDifferential "
               "pairs should always be routed manually.\n\nDo you wish to continue?")
                .arg(pairs.join(QStringLiteral(", ")))) != mbYes)
      return false;
  }
  return true;
}

// ---- the board's other copper

namespace {

// A milled contour that lies in a pad of its own part is the pad's slot: the plated
// copper around it is what a route goes to, not an edge to keep clear of.
bool IsPlatedSlot(const oAny* object)
{
  // The contour's parent is the package and the package's parent is the element; an object that is
  // not nested so, such as one drawn on the board itself, is no slot.
  const oAny* package = object->Parent();
  const oAny* owner = package ? package->Parent() : nullptr;
  const oElement* element = owner ? owner->ToElement() : nullptr;
  if (!element)
    return false;
  const cBox slot = object->GetBoundingBox();
  for (oAny* contact : element->GetContacts()) {
    // Contacts that are no pads leave the box empty and are passed over. The test compares
    // bounding boxes, and a slot that just touches the pad's edge from inside still counts as
    // lying in it.
    const cBox pad = contact->ToPad() ? contact->GetExtent() : cBox();
    if (!pad.IsEmpty() && pad.left <= slot.left && slot.right <= pad.right && pad.bottom <= slot.bottom &&
        slot.top <= pad.top)
      return true;
  }
  return false;
}

} // namespace

cAddNc::cAddNc(cAutoMain& job, tLayout& layout)
    : m_job(job), m_obstacles(layout.obstacles), m_outlines(layout.outlines),
      m_routeRestricts(layout.routeRestricts), m_viaRestricts(layout.viaRestricts)
{
}

// The answer steers the walk: true lets it go on into the object's parts, false keeps it out,
// because the object is recorded here or is none of this visitor's concern.
bool cAddNc::Visit(oAny* object, const cTransformation& transformation)
{
  if (object->GetFlags() & 0x10000)
    return false;
  // The hole itself comes, placed on the board, to VisitHole.
  if (object->ToHole())
    return true;
  if (oContact* contact = object->ToContact()) {
    // A contact with a signal is recorded by AddSignalGroups; as an obstacle too, it would block
    // the routes that have to reach it.
    if (contact->Signal())
      return false;
    if (oPad* pad = contact->ToPad()) {
      AddPadRecord(m_job, *m_obstacles, *pad, 0);
    } else if (oSmd* smd = contact->ToSmd()) {
      const int layer = smd->GetLayer();
      if (layer == 1 || layer == 16) {
        const int kind = ClassifyLayer(m_job, layer);
        if (kind < 0)
          error = true;
        else if (kind == 1)
          AddSmdRecord(m_job, *m_obstacles, *smd, smd->GetEffectiveRoundness(), 0);
      }
    }
    if (const oContainer* shape = contact->GetAttachedWires()) {
      // Visit calls itself for the shape's items, and AddPlain hands the member on to the records
      // as the mark of a contact's shape. It has to be reset afterwards, or the next polygon of
      // the board would be marked so as well.
      m_inContactShape = true;
      for (oAny* item : shape->GetItems())
        if (item)
          Visit(item, transformation);
      m_inContactShape = false;
    }
    return false;
  }
  // Everything else in board coordinates for the time of the call.
  std::unique_ptr<oAny> copy;
  if (!IsIdentity(transformation) && object->Transform(nullptr)) {
    // The copy lives until the end of this call, so its geometry has to go into the records before
    // the return. If no copy comes back, the object is used as it is.
    copy.reset(object->CopyTo(transformation));
    if (copy)
      object = copy.get();
  }
  if (oVia* via = object->ToVia()) {
    const cViaSpan span = via->GetSpan();
    int first = (span & 0x0F) + 1, last = (span >> 4) + 1;
    if (ClipViaSpan(m_job, first, last) == 1) {
      int32_t x = 0, y = 0;
      via->GetCenter(x, y);
      AddVia(m_job, *m_obstacles, x, y, via->GetDiameter(1), via->GetDiameter(2), via->GetDrill(),
             RouterIndex(m_job, first), RouterIndex(m_job, last), uint32_t(via->GetShape(1)));
    }
    return false;
  }
  if (object->ToWire() || object->ToPolygon() || object->ToCircle() || object->ToRectangle()) {
    AddPlain(object);
    return false;
  }
  if (oText* text = object->ToText()) {
    const int layer = text->GetLayer();
    int32_t left, bottom, right, top;
    if (layer >= 1 && layer <= 16 && text->ComputeExtentBox(left, bottom, right, top)) {
      int32_t x = 0, y = 0;
      text->GetCenter(x, y);
      // Offset of the box's centre from the text's own point, which is turned with the text and
      // used to shift the box. With the point at 0,0, a box of 100 by 20 has its centre at 50,10;
      // a quarter turn counter-clockwise takes it to -10,50, so the box moves by -60,40 and goes
      // to AddRect together with the rotation. The sums are made in 64 bits because two large
      // coordinates can exceed 32.
      const int32_t cx = int32_t((int64_t(left) + right) / 2) - x,
                    cy = int32_t((int64_t(bottom) + top) / 2) - y;
      int32_t rx = cx, ry = cy;
      cTransformation(text->GetRotation(), 0, 0).TransformPoint(rx, ry);
      const int kind = ClassifyLayer(m_job, layer);
      if (kind < 0)
        error = true;
      else if (kind == 1) {
        uint16_t rotation = text->GetRotation().word;
        AddRect(m_job, *m_obstacles, left + rx - cx, bottom + ry - cy, right + rx - cx, top + ry - cy,
                RouterIndex(m_job, layer), rotation);
      }
    }
    return false;
  }
  if (oElement* element = object->ToElement()) {
    m_element = element;
    return true;
  }
  // Signals are kept out of this walk, as BuildLayout records them one by one afterwards with
  // their own segments.
  if (object->ToSignal())
    return false;
  return true;
}

// The layer decides what the shape means to the router: copper goes to the obstacles, board edges
// to the outlines on each routed layer, and layers 41 to 43 to the restricted areas. Other layers
// leave no record. Cut-out polygons are dropped first, since they hold no copper.
void cAddNc::AddPlain(oAny* object)
{
  if (IsCutoutPolygon(object))
    return;
  const int layer = object->GetLayer();
  if (layer >= 1 && layer <= 16) {
    const int kind = ClassifyLayer(m_job, layer);
    if (kind < 0)
      error = true;
    else if (kind == 1)
      AddShape(object, *m_obstacles, RouterIndex(m_job, layer), m_inContactShape);
  } else if (layer == 20 || (layer == 46 && !IsPlatedSlot(object))) {
    // A milled contour cuts the board as the dimension does.
    for (int index = 0; index <= m_job.LastRouterLayer(); ++index)
      AddShape(object, *m_outlines, index, false);
  } else if (layer == 41 || layer == 42) {
    // Layer 41 restricts routes on board layer 1 and layer 42 on 16. If the job does not route
    // that layer, the restriction has nothing to act on and is left out.
    const int board = layer == 41 ? 1 : 16;
    const int kind = ClassifyLayer(m_job, board);
    if (kind < 0)
      error = true;
    else if (kind == 1)
      AddShape(object, *m_routeRestricts, RouterIndex(m_job, board), false);
  } else if (layer == 43) {
    // Recorded once with router layer 0, not once per layer as the outlines are.
    AddShape(object, *m_viaRestricts, 0, false);
  }
}

// A hole cuts the board as its outline does: copper keeps the distance to the dimension
// from its edge on every layer. A via keeps the drill distance from it as well, which the
// circle takes up where that is the larger of the two.
bool cAddNc::VisitHole(int32_t x, int32_t y, int32_t radius)
{
  const cDesignRules* rules = m_job.designRules;
  // With a drill distance of 200 and a copper distance to the dimension of 150, the circle grows
  // by 50, and the 150 kept from it adds up to the 200. With a drill distance of 100 the
  // difference is negative and counts as 0.
  const int32_t drillReach = rules ? std::max(0, rules->mdDrill - rules->mdCopperDimension) : 0;
  for (int index = 0; index <= m_job.LastRouterLayer(); ++index)
    AddCircle(m_job, *m_outlines, x, y, radius + drillReach, 0, index);
  return true;
}

void cAddNc::AddShape(oAny* object, tSegment& segment, int layer, bool contactShape)
{
  // Asked before the wire, so that a spline goes in as its pieces. The pieces belong to this loop,
  // which deletes each one once its record is made.
  if (const oSpline* spline = object->ToSpline()) {
    // The router knows straight pieces only; they go into the records at once.
    for (oWire* piece : spline->ToWalkPieces()) {
      AddWireOrArc(m_job, segment, *piece, layer, false);
      delete piece;
    }
  } else if (oWire* wire = object->ToWire()) {
    AddWireOrArc(m_job, segment, *wire, layer, false);
  } else if (oPolygon* polygon = object->ToPolygon()) {
    // An object without a calculated fill goes in by its outline, which the local list keeps alive
    // until the polygon is recorded.
    const cContour* fill = polygon->GetCalculatedData();
    tContourList outline;
    if (!fill) {
      outline = polygon->GetContour(nullptr);
      fill = outline.get();
    }
    AddPolygon(m_job, segment, fill, polygon->width / 2, uint32_t(polygon->isolate), layer, contactShape);
  } else if (oCircle* circle = object->ToCircle()) {
    AddCircle(m_job, segment, circle->GetX(), circle->GetY(), circle->GetRadius(), circle->GetWidth(), layer);
  } else if (oRectangle* rect = object->ToRectangle()) {
    uint16_t rotation = rect->GetRotation().word;
    AddRect(m_job, segment, rect->GetX1(), rect->GetY1(), rect->GetX2(), rect->GetY2(), layer, rotation);
  }
}

// ---- the whole set-up, the run and the results

bool PrepareJob(cAutoMain& job, cDrawWindow* window, bool removeAirwires, double gridOverride,
                bool skipPolygons)
{
  oDrawing* drawing = window ? window->GetDrawing() : nullptr;
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  if (!board)
    return false;
  // The window and the design rules have to be in the job before the steps below, which take the
  // drawing and the rules from it.
  job.boardWindow = window;
  job.newViaDiameter = 0;
  job.designRules = drawing->GetDesignRules();
  // The order matters: PrepareParameters sets the layer order that the layer check and the via
  // table read.
  if (!PrepareParameters(job) || !CheckRoutingLayers(job) || !BuildViaSpanTable(job))
    return false;
  if (!job.PreparePass(gridOverride == 0.0 ? 3 : 1, true, gridOverride))
    return false;
  // The pours are calculated before BuildLayout, because it reads their fills and leaves out a
  // plane that has none. With skipPolygons the fills already on the board are used.
  if (!skipPolygons && !board->CalculatePolygons(true, kArRoutingMark, true, IdentityTransformation))
    return false;
  if (removeAirwires)
    board->RemoveAirwires(kArRoutingMark);
  if (!skipPolygons)
    window->InvalidateAll(false);
  // Needs the grid that PreparePass has set, and comes before the layout is built in the area.
  SetRoutingArea(job, *board);
  return BuildLayout(job, *board, job.layout);
}

// Answers 1 when the run went to its end, -2 when it was stopped and -1 when routing or saving
// failed. A stopped run saves its state too, so a failure to save hides the stop.
int RunJob(cAutoMain& job)
{
  if (!JobLoop(job))
    return -1;
  bool stopped;
  {
    QMutexLocker lock(job.Mutex());
    stopped = job.StopRequested();
  }
  if (!SaveJobState(job, false))
    return -1;
  return stopped ? -2 : 1;
}

bool WriteResults(cAutoMain& job, tLayout& layout, oBoard& board)
{
  // Every number first: a result is written whole or not at all.
  for (const tSignal* signal = layout.signalList; signal; signal = signal->next)
    if (!BoardSignalAt(board, signal->number))
      return false;
  cLayerSet all;
  all.InsertRange(1, 255);
  for (tSignal* signal = layout.signalList; signal; signal = signal->next) {
    oSignal* boardSignal = BoardSignalAt(board, signal->number);
    // The points where new copper meets old are only gathered while the signal's segments and
    // their chained pieces are written. The splits follow when all of them are on the board, so
    // that they also take wires added by a later piece.
    std::vector<tArMeetingPoint> meetings;
    for (tSegment* segment = signal->segments; segment; segment = segment->next)
      for (tSegment* piece = segment; piece; piece = piece->chain)
        AddRoutedObjects(job, *piece, boardSignal, &meetings);
    for (const tArMeetingPoint& meeting : meetings)
      SplitAtMeeting(*boardSignal, meeting.layers, tPoint(meeting.x, meeting.y));
    // Runs after the splits: they need the wires as laid, and it then sees the signal in its final
    // parts.
    boardSignal->Optimize(all);
  }
  return true;
}

void AddRoutedObjects(cAutoMain& job, tSegment& segment, oSignal* boardSignal,
                      std::vector<tArMeetingPoint>* meetings)
{
  // Turns router layers back into board layers. A wire's index of 16 or more gives layer 0, and a
  // via's gives the outer layer on that side, 1 or 16. The span counts from 0, hence the 1 taken
  // off both ends: layers 1 and 16 become 0 and 15.
  const auto boardLayer = [&](const tWire& wire) { return wire.layer < 16 ? job.LayerOrder()[wire.layer] : 0; };
  const auto viaSpan = [&](const tVia& via) {
    const int first = via.firstLayer < 16 ? job.LayerOrder()[via.firstLayer] : 1;
    const int last = via.lastLayer < 16 ? job.LayerOrder()[via.lastLayer] : 16;
    return MakeViaSpan(first - 1, last - 1);
  };
  // Copper that was on the board before and new copper that was ripped up again are both left out
  // of the result.
  const auto isNew = [](uint8_t flags) { return (flags & (kObjNew | kObjRippedUp)) == kObjNew; };
  // The path's own objects at a point, a via counting twice: at a count of 1 the point is
  // a free end of the path, at more the path goes on from there.
  const auto sharedBy = [&](int32_t x, int32_t y) {
    // A wire's lone end counts 1 and two wires that meet count 2. A wire's end on a via counts 3,
    // so the loop over the wires leaves that point to the loop over the vias.
    int count = 0;
    for (const tWire* wire = segment.wires; wire; wire = wire->next)
      if (isNew(wire->flags))
        count += (wire->x1 == x && wire->y1 == y) + (wire->x2 == x && wire->y2 == y);
    for (const tVia* via = segment.vias; via; via = via->next)
      if (isNew(via->flags) && via->x == x && via->y == y)
        count += 2;
    return count;
  };
  // A free end or a via of the path that meets an arc of the signal on the router's view
  // of it moves onto the arc, and so does every end of the path's wires there; the arc is
  // split at the new point with the other meetings.
  std::vector<std::pair<tPoint, tPoint>> moved;
  // Keeps old and new position as a pair, one for each point, so a point that a wire has already
  // moved is not worked out a second time for a via.
  const auto moveOntoArc = [&](const cLayerSet& layers, int32_t x, int32_t y) {
    const tPoint p(x, y);
    for (const auto& m : moved)
      if (m.first == p)
        return;
    const tPoint on = OntoArcOfSignal(*boardSignal, layers, p);
    if (on != p)
      moved.emplace_back(p, on);
  };
  for (const tWire* wire = segment.wires; wire; wire = wire->next) {
    if (!isNew(wire->flags) || !(wire->flags & kObjMeetsExisting))
      continue;
    cLayerSet layers;
    layers.Insert(boardLayer(*wire));
    if (sharedBy(wire->x1, wire->y1) == 1)
      moveOntoArc(layers, wire->x1, wire->y1);
    if (sharedBy(wire->x2, wire->y2) == 1)
      moveOntoArc(layers, wire->x2, wire->y2);
  }
  for (const tVia* via = segment.vias; via; via = via->next)
    if (isNew(via->flags) && (via->flags & kObjMeetsExisting))
      moveOntoArc(GetLayerSpanSet(viaSpan(*via)), via->x, via->y);
  // Looks points up by the router's coordinates. The list must be complete before the first wire
  // is written, or wires sharing a point could end at different places and the path would come
  // apart.
  const auto place = [&](int32_t x, int32_t y) {
    const tPoint p(x, y);
    for (const auto& m : moved)
      if (m.first == p)
        return m.second;
    return p;
  };

  // With a list the split is left to the caller; without one it is done at once, on the copper
  // that the signal holds at that moment.
  const auto meet = [&](const cLayerSet& layers, tPoint p) {
    if (meetings)
      meetings->push_back({layers, p.x, p.y});
    else
      SplitAtMeeting(*boardSignal, layers, p);
  };
  for (const tWire* wire = segment.wires; wire; wire = wire->next) {
    if (!isNew(wire->flags))
      continue;
    if (wire->x1 == wire->x2 && wire->y1 == wire->y2)
      continue;
    const int layer = boardLayer(*wire);
    const tPoint a = place(wire->x1, wire->y1), b = place(wire->x2, wire->y2);
    // A short wire can shrink to nothing when its ends move onto the same point of an arc, so the
    // test is made again after the move.
    if (a == b)
      continue;
    auto* board = new oWire(boardSignal);
    board->Set(a.x, a.y, b.x, b.y, wire->width, layer, 0);
    if (wire->flags & kObjMeetsExisting) {
      cLayerSet layers;
      layers.Insert(layer);
      meet(layers, a);
      meet(layers, b);
    }
    boardSignal->Add(board);
    board->Redraw(IdentityTransformation, nullptr);
  }
  for (const tVia* via = segment.vias; via; via = via->next) {
    if (!isNew(via->flags))
      continue;
    const cViaSpan span = viaSpan(*via);
    const tPoint at = place(via->x, via->y);
    auto* board = new oVia(boardSignal);
    // The diameter is the job's newViaDiameter, which PrepareJob sets to 0, while the drill, the
    // shape and the span come from the router's via.
    board->Set(at.x, at.y, job.newViaDiameter, via->drill, int(via->shape), span, false);
    if (via->flags & kObjMeetsExisting)
      meet(GetLayerSpanSet(span), at);
    boardSignal->Add(board);
    board->Redraw(IdentityTransformation, nullptr);
  }
}
