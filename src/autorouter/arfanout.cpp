/*
 * Puts a fixed via and a short wire beside SMDs that have a pad of the same size at each of their
 * eight neighbour positions, and later takes back the vias that no copper of the signal uses.
 * FanOutEnclosedSmds sorts the pads into fields of one layer and size, and hands the enclosed ones
 * to FanoutPad, which tries the four diagonal gaps. Each trial is measured against the layout by
 * cFanoutJudge, and accepted copper joins that layout, so later trials see it. PruneUnusedFanouts
 * belongs after routing: it finds each pair by its kObjFanout flags and shared end, and asks
 * cFanoutReach what touches it.
 */
#include "autorouter/arfanout.h"

#include "autorouter/armain.h"
#include "autorouter/arstat.h"
#include "autorouter/arstruct.h"
#include "checks/designrules.h"
#include "geometry/contour.h"
#include "geometry/shapes.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <tuple>
#include <vector>

namespace {

// The pads of one field may lie a little off their rows by rounding; their sizes never
// differ.
constexpr int32_t kFanoutPositionTolerance = 64;
// Kept beyond every distance the rules ask for, against the rounding of a position.
constexpr double kFanoutMargin = 2;
// Records of the outline of one pad, SMD or rectangle.
constexpr int32_t kFanoutShapeRecords = 1024;

// The codes that PadShapeOnLayer and ViaShapeOnLayer are compared with. A code without a constant
// here is measured as a round disc, and so is a long or offset pad whose elongation is 0.
constexpr int32_t kFanoutShapeSquare = 0;
constexpr int32_t kFanoutShapeOctagon = 2;
constexpr int32_t kFanoutShapeLong = 3;
constexpr int32_t kFanoutShapeOffset = 4;

// A straight piece of a centre line; a point when both ends are the same.
struct tFanoutLine {
  double x1, y1, x2, y2;
};

// A cheap first test before the exact distances. A box has to cover all the copper it stands for,
// because an object whose box is out of reach is accepted without being measured.
struct tFanoutBox {
  double left, bottom, right, top;
  bool Meets(const tFanoutBox& other, double reach) const
  {
    // Boxes exactly at the reach count as meeting, which leaves the borderline to the exact test.
    // With right at 100 and the other's left at 130, a reach of 30 meets and 29 does not.
    return left - reach <= other.right && other.left <= right + reach && bottom - reach <= other.top &&
           other.bottom <= top + reach;
  }
};

tFanoutBox FanoutBoxAround(double x, double y, double half)
{
  return {x - half, y - half, x + half, y + half};
}

tFanoutBox FanoutBoxOf(const tFanoutLine& line, double half)
{
  return {std::min(line.x1, line.x2) - half, std::min(line.y1, line.y2) - half, std::max(line.x1, line.x2) + half,
          std::max(line.y1, line.y2) + half};
}

double FanoutPointToLine(double px, double py, const tFanoutLine& l)
{
  const double dx = l.x2 - l.x1, dy = l.y2 - l.y1;
  const double length = dx * dx + dy * dy;
  // A piece of no length takes t = 0, so a point can be passed as a line without dividing by zero.
  // Otherwise t is clamped to stay on the piece: for (0,0)-(100,0) and the point (130,40), t = 1.3
  // becomes 1 and the distance is hypot(30,40) = 50.
  double t = length > 0 ? ((px - l.x1) * dx + (py - l.y1) * dy) / length : 0;
  t = std::max(0.0, std::min(1.0, t));
  return std::hypot(px - (l.x1 + t * dx), py - (l.y1 + t * dy));
}

// Twice the signed area of the triangle a, b, c: positive with c to the left of the direction a to
// b, negative to the right, 0 on the line through both. FanoutNearestAlong uses the ratio of two
// such values, not just their signs.
double FanoutTurn(double ax, double ay, double bx, double by, double cx, double cy)
{
  return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

double FanoutLineToLine(const tFanoutLine& p, const tFanoutLine& q)
{
  const double d1 = FanoutTurn(q.x1, q.y1, q.x2, q.y2, p.x1, p.y1);
  const double d2 = FanoutTurn(q.x1, q.y1, q.x2, q.y2, p.x2, p.y2);
  const double d3 = FanoutTurn(p.x1, p.y1, p.x2, p.y2, q.x1, q.y1);
  const double d4 = FanoutTurn(p.x1, p.y1, p.x2, p.y2, q.x2, q.y2);
  // Only a true crossing is answered here. Lines that touch or overlap give a turn of 0 and go on
  // to the end point distances, which are also right for lines that stay apart, as the nearest
  // points then include an end of one of them.
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
    return 0;
  return std::min({FanoutPointToLine(p.x1, p.y1, q), FanoutPointToLine(p.x2, p.y2, q),
                   FanoutPointToLine(q.x1, q.y1, p), FanoutPointToLine(q.x2, q.y2, p)});
}

// Inside the area of the list's contours, holes counted out.
bool FanoutInsideArea(const cContour* list, double x, double y)
{
  bool inside = false;
  for (const cContour* c = list; c && !c->IsTerminator(); c = c->Next()) {
    if (c->IsCircleShape() || c->IsLineShape())
      continue;
    const int32_t n = c->GetCount();
    for (int32_t i = 0; i < n; ++i) {
      // The modulo closes the contour. If the last point already repeats the first, the extra edge
      // has no length and changes nothing.
      const tPoint a = c->GetPoint(i), b = c->GetPoint((i + 1) % n);
      // An edge counts when exactly one of its ends lies above y. A corner at exactly y is
      // therefore not counted twice on a passing outline, and a horizontal edge is left out before
      // the division by its height. Each crossing flips the answer over all contours together,
      // which is how a hole turns inside back to outside.
      if ((a.y > y) != (b.y > y)) {
        const double at = a.x + (y - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y);
        if (x < at)
          inside = !inside;
      }
    }
  }
  return inside;
}

// From the line to the copper of the list's area whose edges are drawn with the half
// width; 0 where they meet.
double FanoutLineToArea(const cContour* list, const tFanoutLine& line, double halfWidth)
{
  // No contour means no copper, and the infinite distance satisfies every rule.
  if (!list || list->IsTerminator())
    return std::numeric_limits<double>::infinity();
  // Testing one end is enough: a line that starts outside and enters the area has to cross an
  // edge, and the edges measured below then give 0.
  if (FanoutInsideArea(list, line.x1, line.y1))
    return 0;
  double best = std::numeric_limits<double>::infinity();
  for (const cContour* c = list; c && !c->IsTerminator(); c = c->Next()) {
    if (c->IsCircleShape()) {
      const tPoint centre = c->GetPoint(0);
      // A circle record holds its centre in point 0 and its radius in the x of point 1. The result
      // is negative inside the disc; the last line of the function raises it to 0.
      best = std::min(best, FanoutPointToLine(centre.x, centre.y, line) - c->GetPoint(1).x);
      continue;
    }
    if (c->IsLineShape()) {
      const tPoint a = c->GetPoint(0), b = c->GetPoint(1);
      // A line record holds its two ends and, in the x of point 2, its full width.
      best = std::min(best, FanoutLineToLine(line, {double(a.x), double(a.y), double(b.x), double(b.y)}) -
                                c->GetPoint(2).x / 2.0);
      continue;
    }
    const int32_t n = c->GetCount();
    for (int32_t i = 0; i + 1 < n; ++i) {
      const tPoint a = c->GetPoint(i), b = c->GetPoint(i + 1);
      best = std::min(best, FanoutLineToLine(line, {double(a.x), double(a.y), double(b.x), double(b.y)}));
    }
  }
  return std::max(0.0, best - halfWidth);
}

double FanoutLineToDisc(const tFanoutLine& line, double x, double y, double radius)
{
  return std::max(0.0, FanoutPointToLine(x, y, line) - radius);
}

double FanoutLineToRing(const tFanoutLine& line, double x, double y, double inner, double outer)
{
  const double nearest = FanoutPointToLine(x, y, line);
  const double farthest = std::max(std::hypot(line.x1 - x, line.y1 - y), std::hypot(line.x2 - x, line.y2 - y));
  // The end farther from the centre is the farthest point of a straight piece, so when it is
  // inside the hole the whole line is. With an inner radius of 100 and ends 30 and 60 from the
  // centre, 40 is left. Any other line either touches the band, giving 0, or stays outside it.
  if (farthest < inner)
    return inner - farthest;
  return std::max(0.0, nearest - outer);
}

// ---- the copper of the layout's objects

// The outline of the round, square or octagonal shape of a pad or via, or its long
// pad, as the painter draws it.
double FanoutLineToPadShape(const cAutoMain& job, const tFanoutLine& line, cContour* store, int32_t x, int32_t y,
                            int32_t diameter, int32_t shape, const cRotation& rotation)
{
  if (shape == kFanoutShapeSquare) {
    store->SetTransformedShape(x, y, diameter, diameter, 0, 0, cTransformation(rotation, 0, 0), tmFine);
    return FanoutLineToArea(store, line, 0);
  }
  if (shape == kFanoutShapeOctagon) {
    store->SetPadShape(x, y, diameter, 0, rotation, tmFine, 0);
    return FanoutLineToArea(store, line, 0);
  }
  // The rules are asked for an elongation only for the long and the offset shape; 0 leads to the
  // plain disc at the end.
  const int32_t elongation = job.designRules && (shape == kFanoutShapeLong || shape == kFanoutShapeOffset)
                                 ? job.designRules->GetPadElongation(shape, diameter)
                                 : 0;
  if (elongation != 0) {
    // An elongated pad is an axis widened by half the diameter. The long shape reaches half the
    // elongation to both sides of the centre; the offset shape starts at the centre and goes the
    // whole way to one side. For an unturned elongation of 200 that is -100 to 100 against 0 to
    // 200.
    const tPoint reach = cTransformation(rotation, 0, 0).TransformPoint(tPoint(elongation / 2, 0));
    const tFanoutLine axis = shape == kFanoutShapeOffset
                                 ? tFanoutLine{double(x), double(y), double(x) + 2.0 * reach.x, double(y) + 2.0 * reach.y}
                                 : tFanoutLine{double(x) - reach.x, double(y) - reach.y, double(x) + reach.x,
                                               double(y) + reach.y};
    return std::max(0.0, FanoutLineToLine(line, axis) - diameter / 2.0);
  }
  return FanoutLineToDisc(line, x, y, diameter / 2.0);
}

// The arc's band as chords of a sixty-fourth of a turn at most, each widened by how far
// the arc bulges beyond it.
double FanoutLineToArcBand(const tFanoutLine& line, double cx, double cy, double radius, double start, double end,
                           double halfWidth)
{
  const double sweep = end - start;
  // At least one piece, so that an arc without sweep does not divide by zero. A half turn gives 32
  // pieces.
  const int pieces = std::max(1, int(std::ceil(std::fabs(sweep) / (M_PI / 32))));
  // The height of the arc above the middle of its chord. Taking it off each distance makes the
  // result err towards too near, not too far. With a radius of 10000 and pieces of a sixty-fourth
  // of a turn it is about 12.
  const double bulge = radius * (1 - std::cos(std::fabs(sweep) / pieces / 2));
  double best = std::numeric_limits<double>::infinity();
  for (int i = 0; i < pieces; ++i) {
    const double a0 = start + sweep * i / pieces, a1 = start + sweep * (i + 1) / pieces;
    const tFanoutLine chord{cx + radius * std::cos(a0), cy + radius * std::sin(a0), cx + radius * std::cos(a1),
                            cy + radius * std::sin(a1)};
    best = std::min(best, FanoutLineToLine(line, chord) - halfWidth - bulge);
  }
  return std::max(0.0, best);
}

// The rules' distances of the job's signal class to the objects of one list, as the
// painter keeps them.
struct tFanoutClearances {
  // The member wire is the distance from the trial's wire to a wire or other drawn copper, and
  // wireToVia the one from such copper to the trial's via or from a via to the trial's wire.
  double wireToPad, padToVia, viaToVia, wire, wireToVia;
};

tFanoutClearances FanoutClearancesFor(const cAutoMain& job, int kind, int otherClass, int ownClass)
{
  const cDesignRules& rules = *job.designRules;
  auto clearance = [&](int base) { return double(rules.GetNetClassClearance(base, otherClass, ownClass)); };
  tFanoutClearances c;
  c.wireToPad = clearance(rules.mdWirePad);
  c.padToVia = clearance(rules.mdPadVia);
  c.viaToVia = clearance(rules.mdViaVia);
  // Outlines and restricts have one distance for wire and via alike. The pad and via distances
  // above are filled in for every kind, since the judge looks for pads and vias in whichever list
  // it is given.
  if (kind == kSegOutline) {
    c.wire = c.wireToVia = clearance(rules.mdCopperDimension);
  } else if (kind == kSegRouteRestrict || kind == kSegViaRestrict) {
    c.wire = c.wireToVia = clearance(rules.mdRestrict);
  } else {
    c.wire = clearance(rules.mdWireWire);
    c.wireToVia = clearance(rules.mdWireVia);
  }
  return c;
}

// A via beside a pad and the wire between them, to be judged.
struct tFanoutTrial {
  // Compared by address to recognise the pad that the trial starts from, so it has to point at the
  // record in the layout, not at a copy.
  const tSmd* pad = nullptr;
  const tSignal* signal = nullptr;
  int padLayer = 0;
  int firstLayer = 0, lastLayer = 0;
  int32_t x = 0, y = 0;
  int32_t outerDiameter = 0, innerDiameter = 0, drill = 0, width = 0;
  tFanoutLine wire{};
  // Has to cover the via at its larger diameter as well as the wire; the judge leaves out whatever
  // is too far from this box.
  tFanoutBox box{};

  int32_t DiameterOn(const cAutoMain& job, int layer) const
  {
    const int board = job.LayerOrder()[layer & 15];
    // LayerOrder turns a router layer into a board layer. Board layers 1 and 16, the two outer
    // sides, take the outer diameter and the rest the inner one.
    return board == 1 || board == 16 ? outerDiameter : innerDiameter;
  }
  bool Spans(int layer) const { return layer >= firstLayer && layer <= lastLayer; }
};

// Whether one list of objects leaves room for the trial's via and wire.
class cFanoutJudge
{
public:
  // Keeps references to the job and the trial, so both have to outlive the judge. The job's design
  // rules must be present; FanOutEnclosedSmds returns early without them.
  cFanoutJudge(const cAutoMain& job, const tFanoutTrial& trial) : m_job(job), m_trial(trial)
  {
    const cDesignRules& rules = *job.designRules;
    m_sameSignalSmdVia = rules.mdSmdVia;
    m_sameSignalViaVia = rules.mdViaViaSameLayer;
    m_drillDistance = rules.mdDrill;
    // The via's centre as a line of no length, so that one distance function per object serves
    // both the via and the wire.
    m_point = {double(trial.x), double(trial.y), double(trial.x), double(trial.y)};
    m_halfVia = std::max(trial.outerDiameter, trial.innerDiameter) / 2.0;
  }

  bool Fits(const tSegment* list, int kind, const tSignal* owner)
  {
    // Without the store no outline can be built, so the trial is refused instead of being accepted
    // unmeasured.
    if (!m_store)
      return false;
    const int ownClass = m_trial.signal ? m_trial.signal->netClass : 0;
    m_rules = FanoutClearancesFor(m_job, kind, owner ? owner->netClass : 0, ownClass);
    m_kind = kind;
    // A list without an owner is never the same signal, even when the trial has none either.
    m_sameSignal = owner && owner == m_trial.signal;
    // The member next leads to the next part, and chain to the further pieces of the same part.
    for (const tSegment* part = list; part; part = part->next)
      for (const tSegment* piece = part; piece; piece = piece->chain)
        if (!SegmentFits(*piece))
          return false;
    return true;
  }

private:
  // Vias and wires flagged kObjRippedUp take no room and are passed over. The first object that is
  // too near ends the search.
  bool SegmentFits(const tSegment& s)
  {
    for (const tSmd* smd = s.smds; smd; smd = smd->next)
      if (!SmdFits(*smd))
        return false;
    for (const tPad* pad = s.pads; pad; pad = pad->next)
      if (!PadFits(*pad))
        return false;
    for (const tVia* via = s.vias; via; via = via->next)
      if (!(via->flags & kObjRippedUp) && !ViaFits(*via))
        return false;
    for (const tWire* wire = s.wires; wire; wire = wire->next)
      if (!(wire->flags & kObjRippedUp) && !WireFits(*wire))
        return false;
    for (const tArc* arc = s.arcs; arc; arc = arc->next)
      if (!ArcFits(*arc))
        return false;
    for (const tCircle* circle = s.circles; circle; circle = circle->next)
      if (!CircleFits(*circle))
        return false;
    for (const tRect* rect = s.rects; rect; rect = rect->next)
      if (!RectFits(*rect))
        return false;
    for (const tArPolygon* polygon = s.polygons; polygon; polygon = polygon->next)
      if (!PolygonFits(*polygon))
        return false;
    return true;
  }

  // A via restrict keeps vias out on every layer and lets wires pass.
  bool ViaChecked(int layer) const { return m_kind == kSegViaRestrict || m_trial.Spans(layer); }
  // The trial's wire lies on the pad's layer alone, so objects on other layers can only be in the
  // way of the via.
  bool WireChecked(int layer) const { return m_kind != kSegViaRestrict && layer == m_trial.padLayer; }
  double ViaRadiusOn(int layer) const
  {
    // A via restrict may lie on a layer outside the trial's span, so it is measured against the
    // larger of the via's two diameters.
    return m_kind == kSegViaRestrict ? m_halfVia : m_trial.DiameterOn(m_job, layer) / 2.0;
  }

  // The distance from the object's copper to the via and to the wire, each against the
  // rule's distance, for an object on one layer.
  template <class Distance>
  bool OnLayerFits(int layer, const tFanoutBox& box, double viaClearance, double wireClearance, Distance distance)
  {
    // The wider of the two needs, so that the box test cannot drop an object that either check
    // below would refuse. With distances of 100 for the via and 150 for the wire, half the via 300
    // and a wire width of 200, it is max(400, 250) + 2 = 402.
    const double need = std::max(viaClearance + m_halfVia, wireClearance + m_trial.width / 2.0) + kFanoutMargin;
    if (!box.Meets(m_trial.box, need))
      return true;
    // The distance runs to the via's centre, which is why the via's radius on this layer is added
    // to the rule's distance; the wire below adds half its width in the same way.
    if (ViaChecked(layer) &&
        distance(m_point) < viaClearance + ViaRadiusOn(layer) + kFanoutMargin)
      return false;
    if (WireChecked(layer) && distance(m_trial.wire) < wireClearance + m_trial.width / 2.0 + kFanoutMargin)
      return false;
    return true;
  }

  // The holes are compared from centre to centre, before any layer is looked at, so the rule also
  // holds between vias whose layer spans do not meet. For drills of 300 and 500 and a rule of 200
  // the centres need 400 + 200 + 2 = 602.
  bool DrillFits(int32_t x, int32_t y, int32_t drill) const
  {
    const double need = (m_trial.drill + drill) / 2.0 + m_drillDistance + kFanoutMargin;
    return std::hypot(double(x) - m_trial.x, double(y) - m_trial.y) >= need;
  }

  bool SmdFits(const tSmd& smd)
  {
    // Within one signal the class distance still holds, and the larger of it and the distance for
    // SMD to via of the same signal decides.
    double viaClearance = std::max(m_rules.padToVia, m_sameSignal ? double(m_sameSignalSmdVia) : 0.0);
    double wireClearance = m_rules.wireToPad;
    if (&smd == m_trial.pad) {
      // Its own wire starts on it; its own via keeps the distance within one signal.
      viaClearance = m_sameSignalSmdVia;
      // Minus infinity lets the wire test pass at any distance, and it also drops out of the
      // maximum that OnLayerFits takes for its box test.
      wireClearance = -std::numeric_limits<double>::infinity();
    }
    // Half the sum of the sides is at least half the diagonal, so the box covers the pad at every
    // angle. A pad of 400 by 300 gets 350, while its corners are 250 from the centre.
    const tFanoutBox box = FanoutBoxAround(smd.x, smd.y, (double(smd.dx) + smd.dy) / 2);
    const cTransformation turn(cRotation(uint16_t(smd.angle)), 0, 0);
    // The outline is built inside the distance function, so pads that fail the box test cost no
    // contour work.
    return OnLayerFits(smd.layer, box, viaClearance, wireClearance, [&](const tFanoutLine& line) {
      m_store->SetTransformedShape(smd.x, smd.y, smd.dx, smd.dy, 0, smd.roundness, turn, tmFine);
      return FanoutLineToArea(m_store.get(), line, 0);
    });
  }

  bool PadFits(const tPad& pad)
  {
    if (!DrillFits(pad.x, pad.y, pad.drill))
      return false;
    const cRotation rotation(uint16_t(pad.angle));
    const int32_t largest = std::max({pad.topDiameter, pad.innerDiameter, pad.bottomDiameter});
    // Two diameters to each side, four times the reach of a round pad, because elongated pads
    // extend beyond their diameter.
    const tFanoutBox box = FanoutBoxAround(pad.x, pad.y, 2.0 * largest);
    // A pad goes through the whole board, so it is measured on each router layer with the diameter
    // and shape it has there.
    for (int layer = 0; layer <= m_job.LastRouterLayer(); ++layer) {
      const int32_t d = PadDiameterOnLayer(m_job, pad, layer);
      const int32_t shape = PadShapeOnLayer(m_job, pad, layer);
      if (!OnLayerFits(layer, box, m_rules.padToVia, m_rules.wireToPad, [&](const tFanoutLine& line) {
            return FanoutLineToPadShape(m_job, line, m_store.get(), pad.x, pad.y, d, shape, rotation);
          }))
        return false;
    }
    return true;
  }

  bool ViaFits(const tVia& via)
  {
    if (!DrillFits(via.x, via.y, via.drill))
      return false;
    const double viaClearance = std::max(m_rules.viaToVia, m_sameSignal ? double(m_sameSignalViaVia) : 0.0);
    const tFanoutBox box = FanoutBoxAround(via.x, via.y, std::max(via.outerDiameter, via.innerDiameter) / 2.0);
    // Unlike a pad, a via is in the way only on the layers of its own span.
    for (int layer = via.firstLayer; layer <= via.lastLayer && layer < 16; ++layer) {
      const int32_t d = ViaDiameterOnLayer(m_job, via, layer);
      const int32_t shape = ViaShapeOnLayer(m_job, via, layer);
      if (!OnLayerFits(layer, box, viaClearance, m_rules.wireToVia, [&](const tFanoutLine& line) {
            return FanoutLineToPadShape(m_job, line, m_store.get(), via.x, via.y, d, shape, cRotation());
          }))
        return false;
    }
    return true;
  }

  // No exception is made for the trial's own signal: its wires have to keep the same distances, so
  // a trial can fail beside copper it would be joined to anyway.
  bool WireFits(const tWire& wire)
  {
    const tFanoutLine axis{double(wire.x1), double(wire.y1), double(wire.x2), double(wire.y2)};
    return OnLayerFits(wire.layer, FanoutBoxOf(axis, wire.width / 2.0), m_rules.wireToVia, m_rules.wire,
                       [&](const tFanoutLine& line) { return std::max(0.0, FanoutLineToLine(line, axis) - wire.width / 2.0); });
  }

  bool ArcFits(const tArc& arc)
  {
    const tFanoutBox box = FanoutBoxAround(arc.cx, arc.cy, double(arc.radius) + arc.halfWidth);
    return OnLayerFits(arc.layer, box, m_rules.wireToVia, m_rules.wire, [&](const tFanoutLine& line) {
      return FanoutLineToArcBand(line, arc.cx, arc.cy, arc.radius, arc.startAngle, arc.endAngle, arc.halfWidth);
    });
  }

  bool CircleFits(const tCircle& circle)
  {
    const double outer = circle.radius + circle.width / 2.0, inner = circle.radius - circle.width / 2.0;
    // A circle of width 0 is a filled disc, and so is one whose line is wide enough to close the
    // hole. A radius of 500 with a width of 200 is a ring from 400 to 600; with a width of 1000
    // the inner radius is 0 and it counts as a disc.
    const bool ring = circle.width > 0 && inner > 0;
    return OnLayerFits(circle.layer, FanoutBoxAround(circle.x, circle.y, outer), m_rules.wireToVia, m_rules.wire,
                       [&](const tFanoutLine& line) {
                         return ring ? FanoutLineToRing(line, circle.x, circle.y, inner, outer)
                                     : FanoutLineToDisc(line, circle.x, circle.y, outer);
                       });
  }

  bool RectFits(const tRect& rect)
  {
    const tFanoutBox box = FanoutBoxAround(rect.x, rect.y, (double(rect.width) + rect.height) / 2);
    const cTransformation turn(cRotation(uint16_t(rect.angle)), 0, 0);
    return OnLayerFits(rect.layer, box, m_rules.wireToVia, m_rules.wire, [&](const tFanoutLine& line) {
      m_store->SetTransformedShape(rect.x, rect.y, rect.width, rect.height, 0, 0, turn, tmFine);
      return FanoutLineToArea(m_store.get(), line, 0);
    });
  }

  bool PolygonFits(const tArPolygon& polygon)
  {
    // Another signal's pour is poured again around the via once the job ends; a plane
    // lies on a layer the matrix has none of, and its own signal's vias reach it.
    if ((polygon.pour & kArPourPlane) || ((polygon.pour & kArPourYields) && !m_sameSignal))
      return true;
    int32_t minX, minY, maxX, maxY;
    // A polygon without a contour or without bounds has no copper to keep away from.
    if (!polygon.contour || !polygon.contour->GetBounds(minX, minY, maxX, maxY, true))
      return true;
    const double half = polygon.halfWidth;
    const tFanoutBox box{minX - half, minY - half, maxX + half, maxY + half};
    // The polygon's own isolate distance can raise the rule's distances but not lower them.
    const double isolate = double(polygon.isolate);
    return OnLayerFits(polygon.layer, box, std::max(m_rules.wireToVia, isolate), std::max(m_rules.wire, isolate),
                       [&](const tFanoutLine& line) { return FanoutLineToArea(polygon.contour, line, half); });
  }

  const cAutoMain& m_job;
  const tFanoutTrial& m_trial;
  // One buffer for all outlines; the distance functions fill it and measure it at once, before the
  // next shape needs it.
  tContourList m_store{NewContour(kFanoutShapeRecords)};
  // Set by Fits for the list in hand, together with the kind and the same-signal flag below. The
  // tests of the single objects read them and have no meaning outside that call.
  tFanoutClearances m_rules{};
  int m_kind = kSegObstacle;
  bool m_sameSignal = false;
  double m_sameSignalSmdVia = 0, m_sameSignalViaVia = 0, m_drillDistance = 0;
  tFanoutLine m_point{};
  double m_halfVia = 0;
};

// Reads the layout's lists afresh for each trial, so the vias and wires added for earlier pads are
// kept clear of like any other copper.
bool FanoutTrialFits(const cAutoMain& job, const tFanoutTrial& trial)
{
  const tLayout& layout = *job.layout;
  cFanoutJudge judge(job, trial);
  const std::pair<const tSegment*, int> lists[] = {{layout.outlines, kSegOutline},
                                                   {layout.routeRestricts, kSegRouteRestrict},
                                                   {layout.viaRestricts, kSegViaRestrict},
                                                   {layout.obstacles, kSegObstacle}};
  for (const auto& [list, kind] : lists)
    if (!judge.Fits(list, kind, nullptr))
      return false;
  for (const tSignal* signal = layout.signalList; signal; signal = signal->next)
    if (!judge.Fits(signal->segments, kSegObstacle, signal))
      return false;
  return true;
}

// ---- the fields of pads

// Takes the record out of its list; the caller frees it.
template <class T> void FanoutUnlink(T*& list, const T* record)
{
  // Walks over the links, not the records, so the first record needs no case of its own. A record
  // that is not in the list leaves it unchanged.
  for (T** link = &list; *link; link = &(*link)->next)
    if (*link == record) {
      *link = record->next;
      return;
    }
}

struct tFanoutPad {
  // The sizes w and h run along x and y of the board, after the pad's turn, and are not the pad's
  // own dx and dy.
  int32_t x, y, w, h;
  int layer;
  tSignal* signal; // null for a pad of no signal
  // The part that holds the pad and nothing else, where a via may be added.
  tSegment* part;
  const tSmd* smd;
  // The distance to the nearest pad in the same row or column; 0 when there is none.
  int32_t pitchX = 0, pitchY = 0;
  bool enclosed = false;
};

// A part of one SMD alone, without copper of its own.
bool FanoutBarePart(const tSegment& part)
{
  return !part.chain && part.smds && !part.smds->next && !part.pads && !part.wires && !part.vias &&
         !part.arcs && !part.polygons && !part.circles && !part.rects;
}

void FanoutCollectPads(tSignal* signal, tSegment* list, std::vector<tFanoutPad>& pads)
{
  for (tSegment* part = list; part; part = part->next) {
    // Pads without a signal get no part. They still count as neighbours of other pads, but no via
    // is ever added for them.
    const bool bare = signal && FanoutBarePart(*part);
    for (tSegment* piece = part; piece; piece = piece->chain)
      for (const tSmd* smd = piece->smds; smd; smd = smd->next) {
        const int angle = smd->angle & cRotation::AngleMask;
        // A pad turned by anything but whole quarter turns does not line up with rows and columns.
        // It is left out entirely and so does not count as a neighbour either.
        if (angle % cRotation::QuarterTurn != 0)
          continue;
        // A quarter or three-quarter turn swaps the sides: a pad of 600 by 300 is then 300 wide
        // and 600 high.
        const bool turned = angle == cRotation::QuarterTurn || angle == 3 * cRotation::QuarterTurn;
        pads.push_back({smd->x, smd->y, turned ? smd->dy : smd->dx, turned ? smd->dx : smd->dy, smd->layer, signal,
                        bare ? part : nullptr, smd});
      }
  }
}

// The pads of one size on one layer, in rows and in columns, looked up by position.
class cFanoutField
{
public:
  // The members are indices into pads. The field keeps a reference to that vector, which therefore
  // has to be complete before the first field is made.
  cFanoutField(std::vector<tFanoutPad>& pads, std::vector<size_t> members) : m_pads(pads), m_rows(std::move(members))
  {
    std::sort(m_rows.begin(), m_rows.end(), [&](size_t a, size_t b) {
      return std::tie(pads[a].y, pads[a].x) < std::tie(pads[b].y, pads[b].x);
    });
    m_columns = m_rows;
    std::sort(m_columns.begin(), m_columns.end(), [&](size_t a, size_t b) {
      return std::tie(pads[a].x, pads[a].y) < std::tie(pads[b].x, pads[b].y);
    });
  }

  const std::vector<size_t>& Rows() const { return m_rows; }

  // The pad at the position, or -1.
  long Find(int64_t x, int64_t y) const
  {
    const int64_t t = kFanoutPositionTolerance;
    // Jumps to the first pad no more than the tolerance below y, then walks up to the same
    // tolerance above it. This relies on m_rows being sorted by y first. The first pad whose x
    // also fits is returned.
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), y - t,
                               [&](size_t i, int64_t low) { return m_pads[i].y < low; });
    for (; it != m_rows.end() && m_pads[*it].y <= y + t; ++it)
      if (std::llabs(m_pads[*it].x - x) <= t)
        return long(*it);
    return -1;
  }

  // The pitch of each pad to its nearest neighbours in its row and its column.
  void MeasurePitches()
  {
    // Rows are measured along x in the order by y, columns along y in the order by x, so that
    // neighbours on one line stand next to each other in the list.
    Measure(m_rows, [](const tFanoutPad& p) { return p.y; }, [](const tFanoutPad& p) { return p.x; },
            [](tFanoutPad& p) -> int32_t& { return p.pitchX; });
    Measure(m_columns, [](const tFanoutPad& p) { return p.x; }, [](const tFanoutPad& p) { return p.y; },
            [](tFanoutPad& p) -> int32_t& { return p.pitchY; });
  }

  // A pad with a pad of the field at every one of its eight neighbour positions.
  bool Enclosed(const tFanoutPad& pad) const
  {
    // The pitch has to exceed the pad's size, or there is no gap between the pads. A pitch of 0,
    // meaning no neighbour, fails here too.
    if (pad.pitchX <= pad.w || pad.pitchY <= pad.h)
      return false;
    // The neighbours are looked for at the pad's own pitches, so pads on the rim of a field fail.
    // In a field of three by three only the middle pad passes.
    for (int i = -1; i <= 1; ++i)
      for (int j = -1; j <= 1; ++j)
        if ((i || j) && Find(int64_t(pad.x) + i * int64_t(pad.pitchX), int64_t(pad.y) + j * int64_t(pad.pitchY)) < 0)
          return false;
    return true;
  }

private:
  template <class Across, class Along, class Pitch>
  void Measure(const std::vector<size_t>& order, Across across, Along along, Pitch pitch)
  {
    for (size_t k = 0; k < order.size(); ++k) {
      tFanoutPad& pad = m_pads[order[k]];
      int64_t best = 0;
      // For the first pad k - 1 wraps round to the largest size_t, and the range check drops it
      // together with the entry beyond the end.
      for (size_t n : {k - 1, k + 1}) {
        if (n >= order.size())
          continue;
        const tFanoutPad& other = m_pads[order[n]];
        if (std::llabs(int64_t(across(other)) - across(pad)) > kFanoutPositionTolerance)
          continue;
        const int64_t d = std::llabs(int64_t(along(other)) - along(pad));
        // A pad within the tolerance lies at the same position and gives no pitch. Of the two
        // neighbours the nearer one counts: with pads at 0, 800, 1600 and 2600 in a row, the one
        // at 1600 gets 800.
        if (d > kFanoutPositionTolerance && (best == 0 || d < best))
          best = d;
      }
      pitch(pad) = int32_t(std::min<int64_t>(best, std::numeric_limits<int32_t>::max()));
    }
  }

  std::vector<tFanoutPad>& m_pads;
  std::vector<size_t> m_rows, m_columns;
};

size_t FanoutRoot(std::vector<size_t>& parent, size_t i)
{
  // Each step also hooks the entry to its grandparent, which keeps the paths short for later
  // calls.
  while (parent[i] != i)
    i = parent[i] = parent[parent[i]];
  return i;
}

// The centre of each pad's piece of the field (twice its coordinates), so that every
// pad can lean its via away from it and no two pads of a piece ask for the same gap.
std::vector<std::pair<int64_t, int64_t>> FanoutCentres(const cFanoutField& field, const std::vector<tFanoutPad>& pads)
{
  // Sized for all pads, not just the field's, so the pads' indices can be used directly; entries
  // outside the field stay untouched.
  std::vector<size_t> parent(pads.size());
  std::iota(parent.begin(), parent.end(), 0);
  for (size_t i : field.Rows()) {
    const tFanoutPad& pad = pads[i];
    // A pad without a pitch in one direction does not look for neighbours, but a neighbour that
    // finds it still joins it to its piece.
    if (!pad.pitchX || !pad.pitchY)
      continue;
    for (int a = -1; a <= 1; ++a)
      for (int b = -1; b <= 1; ++b) {
        const long n = field.Find(int64_t(pad.x) + a * int64_t(pad.pitchX), int64_t(pad.y) + b * int64_t(pad.pitchY));
        if (n >= 0)
          parent[FanoutRoot(parent, size_t(n))] = FanoutRoot(parent, i);
      }
  }
  // The limits start reversed, so that the first pad of a piece sets all four.
  std::vector<int64_t> left(pads.size(), std::numeric_limits<int64_t>::max()), bottom = left;
  std::vector<int64_t> right(pads.size(), std::numeric_limits<int64_t>::min()), top = right;
  for (size_t i : field.Rows()) {
    const size_t r = FanoutRoot(parent, i);
    left[r] = std::min<int64_t>(left[r], pads[i].x);
    right[r] = std::max<int64_t>(right[r], pads[i].x);
    bottom[r] = std::min<int64_t>(bottom[r], pads[i].y);
    top[r] = std::max<int64_t>(top[r], pads[i].y);
  }
  std::vector<std::pair<int64_t, int64_t>> centres(pads.size());
  for (size_t i : field.Rows()) {
    const size_t r = FanoutRoot(parent, i);
    // The sum of both limits is kept unhalved, which avoids rounding; FanoutPad compares it with
    // twice the pad's position.
    centres[i] = {left[r] + right[r], bottom[r] + top[r]};
  }
  return centres;
}

// Stops at two, since the caller only needs to know whether the signal has more than one part to
// connect.
int FanoutPartCount(const tSignal& signal)
{
  int count = 0;
  for (const tSegment* s = signal.segments; s && count < 2; s = s->next)
    ++count;
  return count;
}

// The via and wire of the pad in the gap towards (sx, sy), when the rules leave room.
bool FanoutTryGap(cAutoMain& job, const tFanoutPad& pad, int sx, int sy, tFanoutTrial trial)
{
  // Half a pitch in each direction leads to the middle between four pads. From a pad at (1000,
  // 1000) with both pitches 800, the gap for sx = 1 and sy = -1 is at (1400, 600).
  trial.x = int32_t(pad.x + sx * (int64_t(pad.pitchX) / 2));
  trial.y = int32_t(pad.y + sy * (int64_t(pad.pitchY) / 2));
  trial.wire = {double(pad.x), double(pad.y), double(trial.x), double(trial.y)};
  const double half = std::max({trial.outerDiameter, trial.innerDiameter, trial.width}) / 2.0;
  trial.box = FanoutBoxOf(trial.wire, half);
  if (!FanoutTrialFits(job, trial))
    return false;
  tSegment& part = *pad.part;
  // The pad's part held nothing but the pad, so the via and its wire end up together in one piece,
  // which is where PruneUnusedFanouts looks for the pair.
  tVia* via = AddVia(job, part, trial.x, trial.y, trial.outerDiameter, trial.innerDiameter, trial.drill,
                     trial.firstLayer, trial.lastLayer, uint32_t(job.WorkingRecord().tpViaShape));
  if (!via)
    return false;
  // The wire runs from the pad to the via. This direction matters later: pruning takes the first
  // end for the pad and the second for the via.
  tWire* wire = AddWire(job, part, pad.x, pad.y, trial.x, trial.y, trial.width, pad.layer, false);
  QMutexLocker lock(job.Mutex());
  // A via without its wire would be unconnected, so it is taken out and freed again and the part's
  // box is brought back to what is left.
  if (!wire) {
    FanoutUnlink(part.vias, via);
    std::free(via);
    RecalculateBox(job, part);
    return false;
  }
  // The two marks are removed before the new ones are set; kObjFanout is what PruneUnusedFanouts
  // later recognises the pair by.
  const uint8_t clear = uint8_t(~(kObjRippedUp | kObjMeetsExisting));
  via->flags = uint8_t((via->flags & clear) | kObjNew | kObjFixed | kObjFanout);
  wire->flags = uint8_t((wire->flags & clear) | kObjNew | kObjFixed | kObjFanout);
  // Copper that the rip-up leaves, as the board's own.
  part.flags |= kSegFixed;
  return true;
}

bool FanoutPad(cAutoMain& job, const tFanoutPad& pad, const std::pair<int64_t, int64_t>& centre)
{
  const cDesignRules& rules = *job.designRules;
  tFanoutTrial trial;
  trial.pad = pad.smd;
  trial.signal = pad.signal;
  trial.padLayer = pad.layer;
  const int last = job.LastRouterLayer();
  // The via heads for the far side of the board: from layer 0 to the last router layer, from any
  // other layer to layer 0.
  const int other = pad.layer == 0 ? last : 0;
  const cViaSpan span = job.ViaSpanTable().spanLists[pad.layer & 15][other & 15][0];
  // The low four bits of a span are its first layer and the bits above them its last: 0x30 reaches
  // from layer 0 to layer 3.
  trial.firstLayer = span & 0x0F;
  trial.lastLayer = span >> 4;
  // A span of a single layer leads nowhere, and one that misses the pad's layer could not be
  // joined to the pad by the wire.
  if (trial.lastLayer <= trial.firstLayer || !trial.Spans(pad.layer))
    return false;
  const int netClass = pad.signal->netClass;
  trial.drill = rules.GetMinDrill(netClass);
  trial.width = rules.GetMinWidth(netClass);
  trial.outerDiameter = rules.GetViaDiameter(1, trial.drill, 0, false);
  trial.innerDiameter = rules.GetViaDiameter(2, trial.drill, 0, false);
  // Away from the middle of the field: the pads of one field then never share a gap.
  const int sx = 2 * int64_t(pad.x) >= centre.first ? 1 : -1;
  const int sy = 2 * int64_t(pad.y) >= centre.second ? 1 : -1;
  // The outward gap comes first, then the two that differ from it in one direction, then the
  // inward one. The later ones may already be taken by another pad's via, which the trial then
  // finds in the layout.
  for (const auto& [a, b] : {std::pair<int, int>{sx, sy}, {sx, -sy}, {-sx, sy}, {-sx, -sy}})
    if (FanoutTryGap(job, pad, a, b, trial))
      return true;
  return false;
}

// ---- what the routed copper of a signal reaches

// The parameter along the line (0 at its start, 1 at its end) of its point nearest to
// the other line.
double FanoutNearestAlong(const tFanoutLine& line, const tFanoutLine& other)
{
  const double dx = line.x2 - line.x1, dy = line.y2 - line.y1;
  const double length = dx * dx + dy * dy;
  if (length <= 0)
    return 0;
  auto along = [&](double x, double y) {
    return std::max(0.0, std::min(1.0, ((x - line.x1) * dx + (y - line.y1) * dy) / length));
  };
  // Where the other line crosses this one, when it does.
  const double d1 = FanoutTurn(other.x1, other.y1, other.x2, other.y2, line.x1, line.y1);
  const double d2 = FanoutTurn(other.x1, other.y1, other.x2, other.y2, line.x2, line.y2);
  // The two turns grow with the distances of the line's ends from the other line, so their ratio
  // gives the crossing: 30 and -10 give 30 / 40 = 0.75. Equal turns, from a parallel line or a
  // point, give no crossing and use 0.
  const double crossing = d1 != d2 ? std::max(0.0, std::min(1.0, d1 / (d1 - d2))) : 0.0;
  double best = 0, bestDistance = std::numeric_limits<double>::infinity();
  // The nearest point is at a crossing or at an end of one of the two lines, so these five
  // candidates suffice. The crossing is with the endless other line and is merely one more
  // candidate, since every distance is measured to the real piece.
  for (double t : {crossing, 0.0, 1.0, along(other.x1, other.y1), along(other.x2, other.y2)}) {
    const double d = FanoutPointToLine(line.x1 + t * dx, line.y1 + t * dy, other);
    if (d < bestDistance) {
      bestDistance = d;
      best = t;
    }
  }
  return best;
}

// What the other copper of the signal makes of a via and its wire: the via is needed
// when copper reaches it; the wire is needed up to the farthest wire end that lies on it
// outside its pad. Copper that meets the wire otherwise leaves both as they are.
class cFanoutReach
{
public:
  // padHalf: half the smaller side of the pad the wire leaves from.
  cFanoutReach(const cAutoMain& job, const tVia& via, const tWire& wire, double padHalf)
    : m_job(job), m_via(via), m_wire(wire), m_padHalf(padHalf)
  {
    // Runs from the pad to the via, the direction in which FanoutTryGap adds the wire; the
    // parameters 0 and 1 depend on it.
    m_line = {double(wire.x1), double(wire.y1), double(wire.x2), double(wire.y2)};
    m_point = {double(via.x), double(via.y), double(via.x), double(via.y)};
    m_viaHalf = std::max(via.outerDiameter, via.innerDiameter) / 2.0;
    m_length = std::hypot(m_line.x2 - m_line.x1, m_line.y2 - m_line.y1);
  }

  void Look(const tSignal& signal)
  {
    for (const tSegment* part = signal.segments; part; part = part->next)
      for (const tSegment* piece = part; piece; piece = piece->chain)
        LookAt(*piece);
  }

  // Nothing may change: the via is used, or other copper meets the wire where it could
  // not be cut back to.
  bool keep = false;
  // The farthest point along the wire (0 at its pad, 1 at the via) where a wire end lies
  // on it, and that end; below 0 for none.
  double wireNeeded = -1;
  int32_t endX = 0, endY = 0;

private:
  bool OnVia(int layer) const { return layer >= m_via.firstLayer && layer <= m_via.lastLayer; }

  // Along the wire, within its pad with all its width.
  bool WithinPad(double t) const { return t * m_length + m_wire.width / 2.0 <= m_padHalf; }

  // Keeps the end of the route itself, not its projection on the wire, so that the shortened wire
  // meets the route at exactly the same point.
  void NoteEnd(double x, double y)
  {
    const double t = FanoutNearestAlong(m_line, {x, y, x, y});
    if (t > wireNeeded) {
      wireNeeded = t;
      endX = int32_t(std::lround(x));
      endY = int32_t(std::lround(y));
    }
  }

  void NoteWire(const tFanoutLine& line, int layer, double half)
  {
    // Another wire that touches the via on one of its layers settles the matter at once: the via
    // stays, and with it the whole wire.
    if (OnVia(layer) &&
        FanoutPointToLine(m_via.x, m_via.y, line) <= half + ViaDiameterOnLayer(m_job, m_via, layer) / 2.0 + kFanoutMargin) {
      keep = true;
      return;
    }
    if (layer != m_wire.layer || FanoutLineToLine(line, m_line) > half + m_wire.width / 2.0 + kFanoutMargin)
      return;
    // A contact inside the pad is a connection to the pad and needs no wire. With a wire 565 long
    // and 100 wide and half a pad of 250, a contact at t = 0.35 lies at about 198 + 50 and still
    // counts as inside.
    if (WithinPad(FanoutNearestAlong(m_line, line)))
      return;
    // A route that meets the wire ends on it.
    bool ends = false;
    for (const auto& [x, y] : {std::make_pair(line.x1, line.y1), std::make_pair(line.x2, line.y2)})
      if (FanoutPointToLine(x, y, m_line) <= kFanoutMargin) {
        NoteEnd(x, y);
        ends = true;
      }
    // The route touches the wire without ending on it, so there is no end to cut back to and both
    // pieces stay.
    if (!ends)
      keep = true;
  }

  // Copper other than wires and vias that meets the via or its wire holds both.
  template <class Distance> void NoteShape(int layer, Distance distance)
  {
    if ((layer == m_wire.layer && distance(m_line) <= m_wire.width / 2.0 + kFanoutMargin) ||
        (OnVia(layer) && distance(m_point) <= ViaDiameterOnLayer(m_job, m_via, layer) / 2.0 + kFanoutMargin))
      keep = true;
  }

  void LookAt(const tSegment& s)
  {
    for (const tWire* w = s.wires; w; w = w->next)
      if (w != &m_wire && !(w->flags & kObjRippedUp))
        NoteWire({double(w->x1), double(w->y1), double(w->x2), double(w->y2)}, w->layer, w->width / 2.0);
    for (const tVia* v = s.vias; v; v = v->next) {
      if (v == &m_via || (v->flags & kObjRippedUp))
        continue;
      // Another via that touches this via or its wire holds both, because it offers no wire end to
      // shorten to.
      const double half = std::max(v->outerDiameter, v->innerDiameter) / 2.0;
      if ((v->lastLayer >= m_via.firstLayer && v->firstLayer <= m_via.lastLayer &&
           std::hypot(double(v->x) - m_via.x, double(v->y) - m_via.y) <= half + m_viaHalf + kFanoutMargin) ||
          (v->firstLayer <= m_wire.layer && m_wire.layer <= v->lastLayer &&
           FanoutPointToLine(v->x, v->y, m_line) <= half + m_wire.width / 2.0 + kFanoutMargin))
        keep = true;
    }
    for (const tSmd* smd = s.smds; smd && m_store; smd = smd->next) {
      // The pad the wire leaves from.
      if (smd->x == m_wire.x1 && smd->y == m_wire.y1 && smd->layer == m_wire.layer)
        continue;
      const cTransformation turn(cRotation(uint16_t(smd->angle)), 0, 0);
      NoteShape(smd->layer, [&](const tFanoutLine& line) {
        m_store->SetTransformedShape(smd->x, smd->y, smd->dx, smd->dy, 0, smd->roundness, turn, tmFine);
        return FanoutLineToArea(m_store.get(), line, 0);
      });
    }
    for (const tPad* pad = s.pads; pad && m_store; pad = pad->next)
      for (int layer = 0; layer <= m_job.LastRouterLayer(); ++layer)
        NoteShape(layer, [&](const tFanoutLine& line) {
          return FanoutLineToPadShape(m_job, line, m_store.get(), pad->x, pad->y, PadDiameterOnLayer(m_job, *pad, layer),
                                      PadShapeOnLayer(m_job, *pad, layer), cRotation(uint16_t(pad->angle)));
        });
    for (const tArc* arc = s.arcs; arc; arc = arc->next)
      NoteShape(arc->layer, [&](const tFanoutLine& line) {
        return FanoutLineToArcBand(line, arc->cx, arc->cy, arc->radius, arc->startAngle, arc->endAngle, arc->halfWidth);
      });
    for (const tCircle* circle = s.circles; circle; circle = circle->next) {
      const double outer = circle->radius + circle->width / 2.0, inner = circle->radius - circle->width / 2.0;
      NoteShape(circle->layer, [&](const tFanoutLine& line) {
        return circle->width > 0 && inner > 0 ? FanoutLineToRing(line, circle->x, circle->y, inner, outer)
                                              : FanoutLineToDisc(line, circle->x, circle->y, outer);
      });
    }
    for (const tRect* rect = s.rects; rect && m_store; rect = rect->next) {
      const cTransformation turn(cRotation(uint16_t(rect->angle)), 0, 0);
      NoteShape(rect->layer, [&](const tFanoutLine& line) {
        m_store->SetTransformedShape(rect->x, rect->y, rect->width, rect->height, 0, 0, turn, tmFine);
        return FanoutLineToArea(m_store.get(), line, 0);
      });
    }
    for (const tArPolygon* polygon = s.polygons; polygon; polygon = polygon->next)
      NoteShape(polygon->layer,
                [&](const tFanoutLine& line) { return FanoutLineToArea(polygon->contour, line, polygon->halfWidth); });
  }

  const cAutoMain& m_job;
  const tVia& m_via;
  const tWire& m_wire;
  double m_padHalf;
  tFanoutLine m_line{}, m_point{};
  double m_viaHalf = 0, m_length = 0;
  tContourList m_store{NewContour(kFanoutShapeRecords)};
};

} // namespace

int FanOutEnclosedSmds(cAutoMain& job)
{
  // A via needs at least two router layers to join. Without a layout or rules nothing can be
  // measured.
  if (!job.layout || !job.designRules || job.LastRouterLayer() < 1 || job.WorkingRecord().mnVias <= 0)
    return 0;
  std::vector<tFanoutPad> pads;
  // All pads are collected before any field is built, since the fields refer to this vector. The
  // obstacles' pads come in without a signal.
  for (tSignal* signal = job.layout->signalList; signal; signal = signal->next)
    FanoutCollectPads(signal, signal->segments, pads);
  FanoutCollectPads(nullptr, job.layout->obstacles, pads);
  // The fields: pads of one size on one layer.
  std::vector<size_t> order(pads.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return std::tie(pads[a].layer, pads[a].w, pads[a].h) < std::tie(pads[b].layer, pads[b].w, pads[b].h);
  });
  int placed = 0;
  for (size_t begin = 0; begin < order.size();) {
    size_t end = begin + 1;
    const tFanoutPad& first = pads[order[begin]];
    // Equal layers and sizes stand next to each other after the sort, so each field is one run
    // from begin to end.
    while (end < order.size() && pads[order[end]].layer == first.layer && pads[order[end]].w == first.w &&
           pads[order[end]].h == first.h)
      ++end;
    // The smallest field with an enclosed pad has nine: the pad and its eight neighbours.
    if (end - begin >= 9) {
      cFanoutField field(pads, std::vector<size_t>(order.begin() + long(begin), order.begin() + long(end)));
      field.MeasurePitches();
      bool any = false;
      for (size_t i : field.Rows()) {
        tFanoutPad& pad = pads[i];
        // Marked for the whole field before the first via is added. A via goes only to a pad that
        // is alone in its part, in a signal that is not marked keep and still has another part to
        // connect to.
        pad.enclosed = pad.signal && !pad.signal->keep && pad.part && FanoutPartCount(*pad.signal) > 1 &&
                       field.Enclosed(pad);
        any = any || pad.enclosed;
      }
      if (any) {
        const std::vector<std::pair<int64_t, int64_t>> centres = FanoutCentres(field, pads);
        for (size_t i : field.Rows())
          if (pads[i].enclosed && FanoutPad(job, pads[i], centres[i])) {
            ViaPlaced(job);
            ++placed;
          }
      }
    }
    begin = end;
  }
  return placed;
}

int PruneUnusedFanouts(cAutoMain& job)
{
  if (!job.layout)
    return 0;
  int removed = 0;
  for (tSignal* signal = job.layout->signalList; signal; signal = signal->next)
    for (tSegment* part = signal->segments; part; part = part->next)
      for (tSegment* piece = part; piece; piece = piece->chain)
        for (tVia* via = piece->vias; via;) {
          // Taken before the via may be freed below.
          tVia* next = via->next;
          tWire* wire = piece->wires;
          // The via's own wire is the fanout wire whose second end lies on the via's centre. A
          // wire shortened by an earlier run no longer matches.
          while (wire && !((wire->flags & kObjFanout) && wire->x2 == via->x && wire->y2 == via->y))
            wire = wire->next;
          if (!(via->flags & kObjFanout) || !wire) {
            via = next;
            continue;
          }
          // Stays 0 when no pad lies at the wire's start; a contact on a wire of any width then
          // cannot count as inside the pad.
          double padHalf = 0;
          for (const tSmd* smd = piece->smds; smd; smd = smd->next)
            if (smd->x == wire->x1 && smd->y == wire->y1 && smd->layer == wire->layer)
              padHalf = std::min(smd->dx, smd->dy) / 2.0;
          // A new object for each via, so that its findings start empty.
          cFanoutReach reach(job, *via, *wire, padHalf);
          reach.Look(*signal);
          if (!reach.keep) {
            // The measuring is done without the lock; only the change to the lists is made under
            // it.
            QMutexLocker lock(job.Mutex());
            FanoutUnlink(piece->vias, via);
            std::free(via);
            // No route ends on the wire, so it goes with its via and the pad is bare again.
            if (reach.wireNeeded < 0) {
              FanoutUnlink(piece->wires, wire);
              std::free(wire);
            } else {
              // The wire ends where the last route ends on it, with no loose end beyond.
              wire->x2 = reach.endX;
              wire->y2 = reach.endY;
            }
            // The piece has lost copper, so its box is worked out again while the lock is still
            // held.
            RecalculateBox(job, *piece);
            // The via no longer counts in the current statistics; the check keeps the number from
            // going below 0.
            if (job.statistics && job.statistics->current && job.statistics->current->vias > 0)
              --job.statistics->current->vias;
            ++removed;
          }
          via = next;
        }
  return removed;
}
