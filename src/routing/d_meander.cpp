/*
 * Lengthens a straight wire, or a parallel pair of wires, by replacing it with a row of loops.
 * oMeander holds the geometry: Begin works out the number and height of the loops for one wire,
 * and Next hands out the pieces one by one in a single embedded wire. Drawing, bounding box,
 * status text, clearance test and placement run this same generator and share its state, so two
 * such runs must not be interleaved. cCmdMeander picks the wires, calls Init, and on placement
 * swaps the wires for copies of the pieces.
 */
#include "routing/d_meander.h"

#include "checks/designrules.h"
#include "cstools.h"
#include "editor/drawwindow.h"
#include "geometry/geomutils.h"
#include "geometry/gridsnap.h"
#include "geometry/units.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/dflayers.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"
#include "routing/violationdetector.h"
#include "settings.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Drops the fraction toward zero (3.9 gives 3, -3.9 gives -3) and clamps to the int32_t range.
// Converting a NaN or an out-of-range double directly would be undefined behaviour.
int32_t Truncate(double value)
{
  if (!(value == value))
    return 0;
  if (value >= 2147483647.0)
    return 2147483647;
  if (value <= -2147483648.0)
    return INT32_MIN;
  return int32_t(value);
}

int Sign(int64_t value)
{
  return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

// The signed area that tells on which side of the wire's line the point lies.
double Cross(const oWire& wire, tPoint p)
{
  // Dividing by the wire's length gives the signed distance from its line. For a wire from (0,0)
  // to (10,0) and the point (3,4) this is -40, hence -4. The differences are taken in 64 bits
  // because two int32_t coordinates can lie further apart than int32_t holds.
  return double(int64_t(wire.y2) - wire.y1) * (int64_t(p.x) - wire.x1) -
         double(int64_t(wire.x2) - wire.x1) * (int64_t(p.y) - wire.y1);
}

// The wire runs against the region when the sign of its larger coordinate step (x on a
// tie) differs from the region's in the same coordinate.
bool RunsAgainst(const oWire& wire, int32_t regionX, int32_t regionY)
{
  // A wire from (0,0) to (100,10) with region (-50,5) is compared in x only, and runs against it.
  const int64_t dx = int64_t(wire.x2) - wire.x1, dy = int64_t(wire.y2) - wire.y1;
  if (std::llabs(dx) >= std::llabs(dy))
    return Sign(dx) != Sign(regionX);
  return Sign(dy) != Sign(regionY);
}

const cDesignRules* RulesOf(const oAny* object)
{
  const oDrawing* drawing = object ? object->GetOwnerDrawing() : nullptr;
  return drawing ? drawing->GetDesignRules() : nullptr;
}

// A wire without a signal counts as net class 0.
int NetClassOf(const oWire* wire)
{
  const oSignal* signal = wire ? wire->GetSignal() : nullptr;
  return signal ? signal->netClass : 0;
}

} // namespace

// ---------------------------------------------------------------------------------
// oMeander

oMeander::oMeander(oAny* owner) : oWire(owner) {}

oMeander::~oMeander() = default;

// Works out how much each wire lacks. It reads w2 and both lengths, so Init sets those first. A
// target of 0 means matching the longer wire: lengths 900 and 1000 give target 1000, needs of 100
// and 0, needDifference -100 and extraLength 100. A single wire with target 0 needs nothing and
// stays straight.
void oMeander::SetTarget(int32_t t)
{
  ForgetClearance();
  target = t;
  noTarget = t == 0;
  if (t == 0)
    target = std::max(length1, length2);
  int64_t need1 = int64_t(target) - length1;
  // Without a partner both needs are equal, which keeps needDifference at 0.
  int64_t need2 = w2 ? int64_t(target) - length2 : need1;
  need1 = std::max<int64_t>(need1, 0);
  need2 = std::max<int64_t>(need2, 0);
  needDifference = int32_t(need2 - need1);
  extraLength = int32_t(std::max(need1, need2));
}

// Moves a point onto the wire or, for a pair, onto the middle between both wires. With init set it
// also fixes the signed pair distance; otherwise it derives amplitude and side from how far the
// point lies from the first wire.
tPoint oMeander::ProjectPoint(tPoint p, bool init)
{
  if (!w1)
    return p;
  tPoint q1 = w1->GetNearestPoint(p, false, 0);
  tPoint result = q1;
  if (w2) {
    const tPoint q2 = w2->GetNearestPoint(q1, false, 0);
    // Going back from the second wire to the first makes the two points face each other, even if
    // the first projection fell beyond the stretch where the wires overlap.
    q1 = w1->GetNearestPoint(q2, false, 0);
    if (init) {
      pairDist = Truncate(std::hypot(double(q2.x) - q1.x, double(q2.y) - q1.y));
      // The sign records on which side of the first wire the partner lies. Begin and Next use it
      // to choose the wires' offsets and the side of the loops.
      if (Cross(*w1, q2) < 0)
        pairDist = -pairDist;
    }
    result = tPoint(int32_t((int64_t(q1.x) + q2.x) / 2), int32_t((int64_t(q1.y) + q2.y) / 2));
  }
  if (!init) {
    const double length = w1->GetLength();
    // A wire without length has no side: its meander keeps amplitude 0.
    const double f = length > 0 ? Cross(*w1, p) / length : 0.0;
    amplitude = Truncate(std::fabs(f));
    if (oneSided) {
      // One-sided loops are shifted sideways by the amplitude and reach twice as far on their
      // side. With the mouse 600 away, an amplitude of 300 spans 0 to 600.
      amplitude /= 2;
      side = f > 0 ? 1 : (f < 0 ? -1 : 0);
    } else {
      side = 0;
    }
    maxAmplitude = amplitude;
  }
  return result;
}

// Only the end of the region follows the mouse; its start stays where Init put it. A cached
// clearance ceiling belongs to the old region and must go.
void oMeander::MoveTo(tPoint point)
{
  ForgetClearance();
  regionEnd = ProjectPoint(point, false);
}

// Prepares for a new wire or pair. The order matters: SetTarget needs the lengths and the partner,
// and halfPitch needs the pair distance that ProjectPoint finds. Start and end of the region
// coincide afterwards, so no loops appear until MoveTo.
void oMeander::Init(oWire* selected, oWire* partner, tPoint click, int32_t t, int32_t len1, int32_t len2)
{
  ForgetClearance();
  pairDist = 0;
  side = 0;
  w1 = selected;
  w2 = partner;
  length1 = len1;
  length2 = partner ? len2 : 0;
  // The length of the track outside this wire. StatusText adds the generated pieces to it to get
  // the new total.
  rest1 = selected ? Truncate(len1 - selected->GetLength()) : 0;
  rest2 = partner ? Truncate(len2 - partner->GetLength()) : 0;
  SetTarget(t);
  regionStart = regionEnd = ProjectPoint(click, true);
  const int32_t width = selected ? selected->width : 0;
  int64_t m = std::llabs(int64_t(pairDist));
  double gap = 0;
  if (const cDesignRules* rules = RulesOf(selected)) {
    if (m == 0) {
      const int cls = NetClassOf(selected);
      // For a single wire, the centre distance that the clearance rule demands takes the place of
      // the pair distance.
      m = int64_t(width) + rules->GetNetClassClearance(rules->mdWireWire, cls, cls);
    }
    gap = rules->dpGapFactor;
  } else if (m == 0) {
    m = width;
  }
  // Half the distance between neighbouring legs. With width 100, m 250 and a gap factor of 2, a
  // single wire gets (100 + 300) / 2 = 200 and a pair (100 + 250 + 300) / 2 = 325. Rounding up
  // keeps the legs from moving closer than asked.
  halfPitch = int32_t(std::ceil((double(width) + (partner ? double(m) : 0.0) + double(m - width) * gap) / 2));
}

// Starts the generator for one of the two wires and returns its first piece, or null for any other
// wire. Callers can therefore pass an absent partner without a test of their own.
oWire* oMeander::Begin(oWire* wire)
{
  if (!wire || (wire != w1 && wire != w2))
    return nullptr;
  // Before anything of this call is set up: the search generates the pieces itself.
  const int32_t ceiling = measuring ? trialCeiling : ClearCeiling();
  current = wire;
  piece.SetOwner(wire->Parent());
  lengthAdjust = 0;
  regionDirectionX = regionEnd.x - regionStart.x;
  regionDirectionY = regionEnd.y - regionStart.y;
  regionLength = Truncate(std::hypot(double(regionDirectionX), double(regionDirectionY)));
  // A region without length has no direction; the x axis stands in and avoids a division by zero.
  axisCos = regionLength ? double(regionDirectionX) / regionLength : 1.0;
  axisSin = regionLength ? double(regionDirectionY) / regionLength : 0.0;
  const int32_t h = pairDist / 2;
  const int32_t ah = std::abs(h);
  offset = h;
  const int32_t l = halfPitch;
  const bool needsSecond = needDifference > 0;
  // True if one wire needs all the extra length and the one-sided loops lie on the side where that
  // wire can loop on its own from the very start.
  const bool inner = side != 0 && std::abs(needDifference) == extraLength &&
                     ((needsSecond != (pairDist < 0)) == (side > 0));
  // The smallest height at which the arcs still fit. With a half pitch of 325 and a pair distance
  // of 250 this is 200 for inner loops, 325 for other one-sided ones and 650 for two-sided ones.
  minAmplitude = inner ? l - ah : (side != 0 ? l : 2 * l);
  maxAmplitude = std::max(maxAmplitude, minAmplitude);
  amplitude = std::max(amplitude, minAmplitude);
  // What the mouse asks for, held to what keeps clear of other copper.
  const int32_t allowed = std::min(maxAmplitude, ceiling);
  innerPeriods = 0;
  // A half pitch of 0 would ask for an unbounded number of loops: the wire stays. So it
  // does where even the smallest loops would come too near other copper.
  if (l <= 0 || regionLength < 4 * int64_t(l) || extraLength == 0 || allowed < minAmplitude) {
    periods = 0;
    pieceCount = 0;
    straightLength = 0;
  } else {
    // Two-sided loops begin and end with a leg of half height, so the legs of p periods add up to
    // 4p - 2 amplitudes; one-sided ones give 4p. For three periods that is 10 against 12.
    const int D2 = side != 0 ? 0 : 2;
    const bool onlyOne = std::abs(needDifference) == extraLength;
    // The number of periods depends on how many of them only one wire follows, and that number
    // depends on the amplitude found. The passes repeat until it settles, four times at most.
    for (int pass = 0; pass < 4; ++pass) {
      const int32_t previousInner = innerPeriods;
      amplitude = allowed;
      if (!onlyOne) {
        periods = Truncate((double(regionLength) + 4.0 * innerPeriods * ah) * 0.25 / l);
      } else {
        periods = l - ah > 0 ? Truncate((regionLength * 0.25 - (inner ? 0 : ah)) / double(l - ah)) : 0;
        innerPeriods = periods - (!inner && periods != 0 ? 1 : 0);
      }
      // The wire that needs less carries the difference as length to leave out. Next uses it up by
      // skipping loops and lowering crests.
      if ((needDifference > 0 ? w1 : w2) == current)
        lengthAdjust = std::abs(needDifference);
      // Starts with the most periods that fit and drops one while the amplitude needed is below
      // the minimum, since fewer periods need higher loops. If five periods ask for 500 where 650
      // is the least, four are tried.
      for (;;) {
        if (periods <= 0) {
          periods = 0;
          break;
        }
        if (onlyOne)
          innerPeriods = periods - (inner ? 0 : 1);
        const double divisor = 4.0 * periods - D2;
        const double G = divisor != 0
                             ? (extraLength - 2.0 * innerPeriods * ah * K2 + 4.0 * periods * l * K) / divisor
                             : double(allowed) + 1;
        // The loops cannot get high enough here: they take the allowed height and the wire stays
        // short of the target.
        if (G > allowed) {
          amplitude = allowed;
          break;
        }
        if (G >= minAmplitude) {
          amplitude = Truncate(G);
          break;
        }
        if (periods > 1) {
          --periods;
          continue;
        }
        // Even a single period at minimum height adds more than is needed; the excess is accepted.
        amplitude = minAmplitude;
        break;
      }
      // Four quarter arcs and four straight pieces make up a period.
      pieceCount = 8 * periods;
      if (onlyOne || periods == 0)
        break;
      const int32_t perLoop = Truncate((amplitude - (l - ah) * K) * 4);
      innerPeriods = perLoop > 0 ? std::abs(needDifference) / perLoop : 0;
      // At least one period remains that both wires follow.
      innerPeriods = std::min(innerPeriods, periods - 1);
      if (innerPeriods == previousInner)
        break;
    }
    // Spreads what the arcs leave of the region evenly over the flat parts. With region 3000, half
    // pitch 200 and three periods: (2600 / 2.5 - 800) / 2 = 120.
    if (periods > 0)
      straightLength = ((regionLength + 4.0 * innerPeriods * ah - 2.0 * l) / (periods - 0.5) - 4.0 * l) / 2;
    else {
      pieceCount = 0;
      straightLength = 0;
    }
  }
  w1Reversed = RunsAgainst(*w1, regionDirectionX, regionDirectionY);
  reversed = RunsAgainst(*current, regionDirectionX, regionDirectionY);
  // The wires lie half the pair distance on opposite sides of the centre line, so a distance of
  // 250 gives 125 and -125. If the first wire runs against the region, both signs swap.
  if (!w2)
    offset = 0;
  else if (w1Reversed != (current == w2))
    offset = -h;
  else
    offset = h;
  // Generation starts at the wire end from which the region leads away, so that each piece joins
  // the one before it.
  cursor = reversed ? tPoint(current->x2, current->y2) : tPoint(current->x1, current->y1);
  pieceIndex = -1;
  return Next();
}

// Computes the next corner point and returns the piece from the cursor to it, or null at the end.
// The result is the embedded wire, which the following call overwrites; anyone keeping a piece
// must duplicate it.
oWire* oMeander::Next()
{
  if (!current)
    return nullptr;
  for (;;) {
    if (periods < 0)
      return nullptr;
    tPoint point;
    int32_t curve = 0;
    bool mirrored = false;
    int index = pieceIndex;
    if (periods == 0 || index > pieceCount - 2) {
      // The last piece leads from the end of the region to the wire's far end. The period count of
      // -1 then ends the run.
      point = reversed ? tPoint(current->x1, current->y1) : tPoint(current->x2, current->y2);
      periods = -1;
    } else {
      const double l = halfPitch, s = straightLength;
      double a = amplitude;
      const int k = innerPeriods;
      const bool needsSecond = needDifference > 0;
      mirrored = side != 0 ? side < 0 : (needsSecond != (pairDist < 0));
      if (w1Reversed)
        mirrored = !mirrored;
      const double o = mirrored ? -offset : offset;
      const double ao = std::fabs(o);
      const bool inner = side != 0 && k != 0 && ((needsSecond != (pairDist < 0)) == (side > 0));
      // The point is built in the region's own axes, e along it and r across it, and turned into
      // board coordinates further down.
      double e = 0, r = 0;
      bool straight = false;
      if (index == -1) {
        e = 0;
        r = o;
        straight = true;
      } else if (index == 0 && inner && lengthAdjust != 0) {
        // This wire takes no part in the inner loops. If there are no others, it crosses the whole
        // region in one straight piece.
        if (8 * k == pieceCount) {
          index = pieceCount - 1;
          e = regionLength;
          r = o;
        } else {
          // The point equals the cursor, so no piece is returned here and the loop goes on with
          // piece 7, past the first bend.
          index = 6;
          e = 0;
          r = o;
          lengthAdjust -= 4 * amplitude - Truncate(4 * (l - ao) * K);
        }
      } else if (index == 0) {
        // Both wires turn about the same centre, with the half pitch plus or minus the offset as
        // radius (450 and 200 for 325 and 125). This keeps their distance through the bend.
        e = l + o;
        r = -l;
      } else if (index + 4 > pieceCount) {
        if (index % 8 == 5) {
          e = regionLength - l - o;
          r = -l;
        } else {
          e = regionLength;
          r = o;
        }
      } else {
        if (lengthAdjust != 0 && index >= 3) {
          if (index + 4 < pieceCount && index % 8 == (o > 0 ? 7 : 3)) {
            const int32_t B = Truncate((amplitude - (l - ao) * K) * 4.0);
            const int F = inner ? 4 : 0;
            // Each jump of eight pieces leaves out one loop and lets the flat piece run on below
            // it. With 24 pieces and two inner periods, index 3 goes to 11 and then 19.
            while ((index + F) / 8 < k && index + 4 < pieceCount) {
              lengthAdjust -= B;
              index += 8;
            }
          } else if (index > 4 && index + 3 < pieceCount && ((((index - 1) / 4) & 1) == 0) == (o > 0)) {
            // Lowers a crest to shed what whole loops could not. With amplitude 1000 and 300 left
            // over, the height becomes 850, which shortens two legs by 150 each. The lower limit
            // is the height at which a leg shrinks to nothing.
            a = std::max<int32_t>(2 * halfPitch - amplitude, amplitude - lengthAdjust / 2);
            // A crest spans four pieces and ends at an index divisible by four. Booking the saving
            // only there gives all four the same height.
            if (index % 4 == 0)
              lengthAdjust += 2 * (int32_t(a) - amplitude);
          }
        }
        const int j = index % 8, n = index / 8;
        if (index > (inner ? 0 : 2) && index < (inner ? 0 : 3) + 8 * k) {
          // Inner loops are followed by one wire alone, so their arcs are tighter by the offset.
          const double L1 = l - ao;
          static const double tableE[8][2] = {{1, 0}, {1, 0}, {2, 0}, {2, 1}, {3, 1}, {3, 1}, {4, 1}, {4, 2}};
          e = tableE[j][0] * L1 + tableE[j][1] * s;
          switch (j) {
          case 0: r = a - L1; break;
          case 1: r = L1 - a; break;
          case 2: case 3: r = -a; break;
          case 4: r = L1 - a; break;
          case 5: r = a - L1; break;
          default: r = a; break;
          }
          if (!inner)
            e += 2 * ao;
          r += o;
        } else {
          switch (j) {
          case 0: e = l + o; r = a - l; break;
          case 1: e = l + o; r = l - a; break;
          case 2: e = 2 * l; r = o - a; break;
          case 3: e = 2 * l + s; r = o - a; break;
          case 4: e = 3 * l + s - o; r = l - a; break;
          case 5: e = 3 * l + s - o; r = a - l; break;
          case 6: e = 4 * l + s; r = a + o; break;
          default: e = 4 * l + 2 * s; r = a + o; break;
          }
        }
        if (side != 0)
          r -= amplitude;
        // Adds the length of the periods already passed; inner ones are shorter by four offsets.
        // With half pitch 325, flat part 100, offset 125 and one inner period, three periods take
        // 1000 + 1500 + 1500 = 4000.
        for (int i = n; i >= 1; --i)
          e += 2 * s + 4 * l - (i <= k ? 4 * ao : 0);
      }
      if (mirrored)
        r = -r;
      // Every point is computed from the region's start and not from the previous point, so
      // rounding errors do not add up.
      point.x = int32_t(std::lround(e * axisCos - r * axisSin)) + regionStart.x;
      point.y = int32_t(std::lround(r * axisCos + e * axisSin)) + regionStart.y;
      // Pieces with an even index are quarter arcs, given in millionths of a degree. They turn
      // twice one way and then twice the other; mirroring swaps the direction.
      if (!straight && index % 2 == 0 && index >= 0) {
        curve = ((index + 2) & 4) ? 90000000 : -90000000;
        if (mirrored)
          curve = -curve;
      }
      // Stores the index after any jump, so the following call continues behind the loops left
      // out.
      pieceIndex = index;
    }
    const tPoint from = cursor;
    piece.Set(from.x, from.y, point.x, point.y, current->width, current->layer, current->style);
    piece.curve = curve;
    cursor = point;
    ++pieceIndex;
    // Pieces that shrink to a point are passed over, so callers receive none without length.
    if (from.x != point.x || from.y != point.y)
      return &piece;
  }
}

// Finds the largest amplitude at which the pieces keep clear, by generating them on trial. The
// result is kept until ForgetClearance. While measuring is set, Begin uses the trial ceiling and
// does not call back into this method.
int32_t oMeander::ClearCeiling()
{
  if (clearKnown)
    return clearCeiling;
  clearKnown = true;
  clearCeiling = INT32_MAX;
  if (!w1)
    return clearCeiling;
  // Begin raises these for the amplitude it works out; every trial starts from the
  // mouse's.
  const int32_t askedAmplitude = amplitude, askedMaximum = maxAmplitude;
  measuring = true;
  const auto keepsClear = [&](int32_t ceiling) {
    trialCeiling = ceiling;
    amplitude = askedAmplitude;
    maxAmplitude = askedMaximum;
    return PiecesKeepClear();
  };
  if (!keepsClear(INT32_MAX)) {
    // The trial set the smallest amplitude and raised the asked one to it.
    const int32_t smallest = minAmplitude;
    // If even the smallest loops violate, the ceiling stays one below the minimum, and Begin then
    // leaves the wire straight.
    int32_t clear = smallest - 1, violating = std::max(maxAmplitude, smallest);
    if (keepsClear(smallest)) {
      clear = smallest;
      // To a micrometre: finer steps change nothing a user could see.
      while (int64_t(violating) - clear > 320) {
        // Clear is an amplitude that passed and violating one that did not; each step halves their
        // distance. From 650 and 3210 it takes three trials to come down to 320.
        const int32_t middle = int32_t((int64_t(clear) + violating) / 2);
        (keepsClear(middle) ? clear : violating) = middle;
      }
    }
    clearCeiling = clear;
  }
  measuring = false;
  amplitude = askedAmplitude;
  maxAmplitude = askedMaximum;
  // The trials leave the generator somewhere within a run. Without a current wire Next returns
  // null until Begin has set one.
  current = nullptr;
  return clearCeiling;
}

bool oMeander::PiecesKeepClear()
{
  oWire* wires[2] = {w1, w2};
  for (oWire* wire : wires)
    for (oWire* p = Begin(wire); p; p = Next())
      if (PieceViolates(*p))
        return false;
  return true;
}

bool oMeander::PieceViolates(const oWire& candidate) const
{
  oAny* signal = current ? current->Parent() : nullptr;
  if (!signal)
    return false;
  // A straight piece along the wire it replaces is copper that is there already.
  if (candidate.curve == 0) {
    const auto onWire = [this](int32_t x, int32_t y) {
      const tPoint near = current->GetNearestPoint(tPoint(x, y), false, 0);
      // The generated points are rounded to whole units, so a point up to one unit off still
      // counts as on the wire.
      return std::hypot(double(near.x) - x, double(near.y) - y) <= 1.0;
    };
    if (onWire(candidate.x1, candidate.y1) && onWire(candidate.x2, candidate.y2))
      return false;
  }
  // The detector tests straight wires: an arc goes as eight chords, each widened by
  // the arc's sagitta over it so that no part of the arc is left out.
  std::vector<tPoint> points{tPoint(candidate.x1, candidate.y1)};
  int32_t width = candidate.width;
  if (candidate.curve != 0) {
    double cx = 0, cy = 0, radius = 0;
    candidate.GetArcCenter(cx, cy, &radius);
    constexpr int Chords = 8;
    const double sweep = candidate.curve * 1e-6 * M_PI / 180.0;
    const double start = std::atan2(candidate.y1 - cy, candidate.x1 - cx);
    const double end = std::atan2(candidate.y2 - cy, candidate.x2 - cx);
    // The sweep's sign as the arc runs from its first end to its second.
    const double along = std::remainder(start + sweep - end, 2 * M_PI);
    const double signedSweep = std::fabs(along) < 1e-6 ? sweep : -sweep;
    for (int i = 1; i < Chords; ++i) {
      const double angle = start + signedSweep * i / Chords;
      points.push_back(tPoint(int32_t(std::lround(cx + radius * std::cos(angle))),
                              int32_t(std::lround(cy + radius * std::sin(angle)))));
    }
    // A quarter arc of radius 10000 deviates from its chords by about 48.2. Rounded up to 49 this
    // adds 2 * 49 + 2 = 100 to the width.
    width += 2 * int32_t(std::ceil(radius * (1 - std::cos(std::fabs(sweep) / (2 * Chords))))) + 2;
  }
  points.push_back(tPoint(candidate.x2, candidate.y2));
  // Placement replaces both wires, so the pieces need not keep clear of them.
  std::vector<const oAny*> replaced{w1};
  if (w2)
    replaced.push_back(w2);
  std::sort(replaced.begin(), replaced.end());
  oWire probe;
  // Owned by the signal so that its own copper does not count, but none of its wires.
  probe.SetOwner(signal);
  bool violates = false;
  for (size_t i = 0; i + 1 < points.size() && !violates; ++i) {
    // On a small arc neighbouring points can round to the same place; such a chord has no length
    // to test.
    if (points[i] == points[i + 1])
      continue;
    probe.Set(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, width, candidate.layer, 0);
    tKnownNeighbours known;
    known.clear = replaced;
    violates = HasViolation(&probe, known);
  }
  probe.SetOwner(nullptr);
  return violates;
}

// Runs the generator for both wires to get their new lengths, then reports the target and each
// track's percentage of it. The target is bold if it was set and plain if it comes from the longer
// wire.
QString oMeander::StatusText()
{
  int32_t sums[2] = {0, 0};
  oWire* wires[2] = {w1, w2};
  for (int i = 0; i < 2; ++i)
    for (oWire* p = Begin(wires[i]); p; p = Next())
      sums[i] = Truncate(sums[i] + p->GetLength());
  const oDrawing* drawing = GetOwnerDrawing();
  if (!drawing && w1)
    drawing = w1->GetOwnerDrawing();
  const cGridSnap fallback;
  const cGridSnap& grid = drawing ? drawing->GetSettings().GetGridSnap() : fallback;
  QString text = (noTarget ? QStringLiteral("%1%2") : QStringLiteral("<b>%1%2</b>"))
                     .arg(grid.FormatUnitValue(target), QString::fromLatin1(grid.GetUnitName()));
  // The deviation from the target: a rest of 5000 plus 3200 of pieces against 8000 is 200 too
  // long, shown as 102.5%.
  const int64_t c1 = int64_t(rest1) - target + sums[0];
  const int64_t c2 = sums[1] != 0 ? int64_t(rest2) - target + sums[1] : 0;
  const cDesignRules* rules = RulesOf(drawing ? static_cast<const oAny*>(drawing->GetRootObject()) : w1);
  const int64_t tolerance = rules ? rules->dpMaxLengthDifference : 0;
  const int64_t c[2] = {c1, c2};
  const int32_t rests[2] = {rest1, rest2};
  for (int i = 0; i < 2; ++i) {
    if (i == 1 && sums[1] == 0)
      break;
    // Both tracks are good if their deviations together stay within the tolerance; otherwise each
    // is judged against half of it. With tolerance 300, deviations of 200 and 120 make the first
    // red and the second green.
    const bool good = std::llabs(c1) + std::llabs(c2) <= tolerance || 2 * std::llabs(c[i]) < tolerance;
    const double percent = target != 0 ? (double(sums[i]) + rests[i]) * 100.0 / target : 0.0;
    text += QStringLiteral("<br><font color=%1>%2%</font>")
                .arg(good ? QStringLiteral("green") : QStringLiteral("red"))
                .arg(percent, 4, 'f', 1);
  }
  return text;
}

void oMeander::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation)
{
  oWire* wires[2] = {w1, w2};
  for (oWire* wire : wires)
    for (oWire* p = Begin(wire); p; p = Next())
      p->Draw(device, settings, transformation);
  if (cDrawWindow* window = dynamic_cast<cDrawWindow*>(&device)) {
    // Remembered so that Reset can clear the text again.
    infoWindow = window;
    window->SetInfoText(StatusText());
  }
}

// Although const, this restarts the generator. Called inside another Begin/Next loop, it would end
// that loop early.
cBox oMeander::GetBoundingBox() const
{
  // The pieces exist only while they are generated, into the embedded wire.
  oMeander* self = const_cast<oMeander*>(this);
  cBox box;
  oWire* wires[2] = {w1, w2};
  for (oWire* wire : wires)
    for (oWire* p = self->Begin(wire); p; p = self->Next())
      box.Unite(p->GetBoundingBox());
  return box;
}

// Forgets the wires without touching them. Begin then returns null for every wire, so the object
// draws nothing until the next Init.
void oMeander::Reset()
{
  if (infoWindow)
    infoWindow->SetInfoText(QString());
  w1 = nullptr;
  w2 = nullptr;
  current = nullptr;
}

// ---------------------------------------------------------------------------------
// cCmdMeander

namespace MeanderCommand {

constexpr uint32_t SelectedMark = ofMarked;
// Pick class of wires.
constexpr uint32_t WirePickClass = 0x2;
constexpr int PickKind = 116;
// Parallel or antiparallel within a thousandth of a degree, in half turns.
constexpr double ParallelLimit = 5.555555555555556e-6;

void Repaint(cDrawWindow* window, const oAny* object)
{
  if (window && object)
    RepaintWindowArea(window, object->GetBoundingBox());
}

double DistanceTo(const oWire& wire, tPoint p)
{
  const tPoint q = wire.GetNearestPoint(p, false, 0);
  return std::hypot(double(q.x) - p.x, double(q.y) - p.y);
}

double AngleOf(const oWire& wire)
{
  return std::atan2(double(wire.y2) - wire.y1, double(wire.x2) - wire.x1);
}

} // namespace MeanderCommand

cCmdMeander::cCmdMeander()
{
}

// The meander is detached as the current object before it is deleted, and its Reset clears the
// info text.
cCmdMeander::~cCmdMeander()
{
  SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  if (pickedObject) {
    // The wire is not left highlighted once the command is gone.
    SetMarks(false);
    MeanderCommand::Repaint(drawWindow, pickedObject);
  }
  if (meander)
    meander->Reset();
  delete meander;
}

void cCmdMeander::SelectingPrompt()
{
  SetPrompt(TR("Left-click to select wire to meander"));
}

cCommand::eCommandState cCmdMeander::Start()
{
  pickedObject = nullptr;
  target = 0;
  if (drawWindow)
    drawWindow->SetInfoText(QString());
  oDrawing* drawing = GetDrawing();
  oAny* edited = drawing ? drawing->GetCurrentObject() : nullptr;
  if (!edited || !edited->ToBoard())
    return Error(TR("The Meander command can only be used in a board!"));
  SelectingPrompt();
  return csContinue;
}

// Takes a typed length as the target. A word that is no length is reported, but the command goes
// on with its old target. The value is kept for later wires and also applied to a meander in
// progress.
cCommand::eCommandState cCmdMeander::WordParameter(const QString& word)
{
  const oDrawing* drawing = GetDrawing();
  const int length = drawing && IsNumericText(word) ? drawing->GetSettings().GetGridSnap().ParseLength(word)
                                                    : InvalidLength;
  if (length == InvalidLength) {
    Error(TR("Invalid option: %1").arg(word));
    return csContinue;
  }
  target = length;
  if (meander) {
    meander->SetTarget(target);
    if (pickedObject)
      SelectObject(meander, true);
  }
  return csContinue;
}

// Picks a wire on the visible layers 1 to 16 and either measures its track or starts a meander on
// it. Each rejected pick clears pickedObject again, because the other handlers take a set one as a
// selection in progress.
cCommand::eCommandState cCmdMeander::Click(int32_t x, int32_t y, uint32_t flags)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return csContinue;
  const cLayerInfo& layers = drawing->GetSettings().GetLayerInfo();
  cLayerSet routeLayers;
  for (int layer = 1; layer <= 16; ++layer)
    if (layers.IsVisible(layer))
      routeLayers.Insert(layer);
  cLayerSet others;
  others.InsertRange(0, 255);
  others.RemoveAll(routeLayers);
  pickedObject = PickObject(x, y, routeLayers, others, MeanderCommand::WirePickClass, MeanderCommand::PickKind, false);
  if (!pickedObject)
    return csContinue;
  oWire* wire = pickedObject->ToWire();
  // A polygon's edge lies in the signal too, but is no wire of its track.
  oSignal* signal = wire && wire->Parent() ? wire->Parent()->ToSignal() : nullptr;
  if (pickedObject->IsLocked()) {
    pickedObject = nullptr;
    Beep();
    return csContinue;
  }
  if (!signal) {
    pickedObject = nullptr;
    return csContinue;
  }
  // With Control the click only measures and takes the track's length as target, so that a plain
  // click on another track can then match it. Arcs are refused only after this, and can therefore
  // be measured.
  if (flags & pmControl) {
    const cGridSnap& grid = drawing->GetSettings().GetGridSnap();
    const QString unit = QString::fromLatin1(grid.GetUnitName());
    const double measured = signal->MeasureSegment(wire);
    // A length beyond the int32_t range is held at the maximum for the target, while the text
    // shows the measured value.
    const bool overflow = measured > 2147483647.0;
    const int32_t length = overflow ? 2147483647 : int32_t(std::lround(measured));
    // With Shift the target only grows, so that several paths give the longest.
    if (!(flags & pmShift) || measured >= target)
      target = length;
    QString text = QStringLiteral("<b>%1%2%3</b>")
                       .arg(grid.FormatUnitValue(target), unit,
                            overflow ? TR(" <font color=red>overflow of: %1%2</font>").arg(grid.FormatUnitValue(measured), unit)
                                     : QString());
    if (flags & pmShift)
      text += QStringLiteral("<br>%1%2").arg(grid.FormatUnitValue(measured), unit);
    if (drawWindow)
      drawWindow->SetInfoText(text);
    pickedObject = nullptr;
    return csContinue;
  }
  if (wire->IsArc()) {
    pickedObject = nullptr;
    return csContinue;
  }
  SetupMeander(tPoint(x, y), flags);
  SetPrompt(TR("Left-click to place meander"));
  return csContinue;
}

// Looks for the matching wire in the signal's differential partner, measures both tracks and hands
// them to the meander, which is created once and reused for later wires.
void cCmdMeander::SetupMeander(tPoint point, uint32_t)
{
  selectedWire = pickedObject ? pickedObject->ToWire() : nullptr;
  oSignal* signal = selectedWire ? selectedWire->GetSignal() : nullptr;
  oDrawing* drawing = GetDrawing();
  if (!signal || !drawing)
    return;
  MeanderCommand::Repaint(drawWindow, selectedWire);
  partnerWire = nullptr;
  int32_t length1 = 0, length2 = 0;
  length1 = Truncate(signal->MeasureSegment(selectedWire));
  if (oSignal* partner = signal->GetDiffPairPartner()) {
    const tPoint mid(int32_t((int64_t(selectedWire->x1) + selectedWire->x2) / 2),
                     int32_t((int64_t(selectedWire->y1) + selectedWire->y2) / 2));
    const double angle1 = MeanderCommand::AngleOf(*selectedWire);
    const cDesignRules* rules = drawing->GetDesignRules();
    const int64_t clearance =
        rules ? rules->GetNetClassClearance(rules->mdWireWire, signal->netClass, partner->netClass) : 0;
    // A partner wire must lie within one and a half times the regular centre distance: 375 for
    // clearance 150 and width 100. Each match lowers the limit to its own distance, so the nearest
    // one wins.
    int64_t limit = (clearance + selectedWire->width) * 3 / 2;
    for (cObjectListIterator it(const_cast<cObjectList&>(partner->GetChildren())); oAny* child = it.Current(); it.Next()) {
      oWire* other = child->ToWire();
      if (!other || other->IsArc() || other->layer != selectedWire->layer)
        continue;
      const int64_t d = Truncate(MeanderCommand::DistanceTo(*other, mid));
      double delta = std::fabs(angle1 - MeanderCommand::AngleOf(*other)) / M_PI;
      // Folds the difference so that opposite directions count as parallel: 0 and 180 degrees
      // differ by 1 half turn, which becomes 0.
      while (delta > 0.5)
        delta -= 1;
      if (d < limit && std::fabs(delta) < MeanderCommand::ParallelLimit) {
        partnerWire = other;
        limit = d;
      }
    }
    if (partnerWire) {
      length2 = Truncate(partner->MeasureSegment(partnerWire));
      MeanderCommand::Repaint(drawWindow, partnerWire);
    }
  }
  if (!meander)
    meander = new oMeander(drawing->GetCurrentObject());
  meander->Init(selectedWire, partnerWire, point, target, length1, length2);
  MarkSelected();
  SelectObject(meander, true);
}

void cCmdMeander::SetMarks(bool on)
{
  for (oAny* object : {pickedObject, static_cast<oAny*>(partnerWire)}) {
    if (!object)
      continue;
    if (on)
      object->SetFlags(MeanderCommand::SelectedMark);
    else
      object->ClearFlags(MeanderCommand::SelectedMark);
  }
}

void cCmdMeander::MarkSelected()
{
  if (pickedObject)
    SetMarks(true);
}

// Replaces each wire with copies of its pieces, all in one undo step. The clearance ceiling is
// already cached before the first change, so both wires get loops of the same height although the
// board changes in between.
cCommand::eCommandState cCmdMeander::PlaceAttached(int32_t, int32_t, uint32_t, cRotation)
{
  if (!meander || !pickedObject || !selectedWire)
    return csContinue;
  RepaintWindowArea(drawWindow, meander->GetBoundingBox());
  oDrawing* drawing = GetDrawing();
  if (drawing && !selectedWire->Empty()) {
    drawing->BeginUndoStep(GetCommandLine(QString()));
    for (oWire* wire : {selectedWire, partnerWire}) {
      oSignal* signal = wire && wire->Parent() ? wire->Parent()->ToSignal() : nullptr;
      if (!signal)
        continue;
      // The pieces go in before the wire is taken out, because the generator reads the wire's
      // ends, width and layer throughout. Begin also reads the first wire's ends while it works on
      // the partner.
      for (oWire* piece = meander->Begin(wire); piece; piece = meander->Next())
        signal->Add(piece->Duplicate(), wire);
      const int layer = wire->layer;
      signal->RemoveChild(wire, false);
      signal->Optimize(cLayerSet{layer});
    }
    drawing->EndUndoStep();
  }
  meander->Reset();
  pickedObject = nullptr;
  selectedWire = nullptr;
  partnerWire = nullptr;
  SelectingPrompt();
  return csContinue;
}

// Switches between loops on one side and on both. In ProjectPoint the new setting affects side and
// amplitude when MoveTo next runs.
cCommand::eCommandState cCmdMeander::RightClick(int32_t, int32_t, uint32_t)
{
  if (!meander)
    return csContinue;
  meander->oneSided = !meander->oneSided;
  if (pickedObject)
    SelectObject(meander, true);
  return csContinue;
}

void cCmdMeander::Suspend(bool takesCanvas)
{
  // Read before the base class is called, which counts the suspension; afterwards the first one
  // could not be told from a nested one.
  const bool first = GetSuspendCount() == 0;
  cCommand::Suspend(takesCanvas);
  // A deeper nested command that takes the canvas drops the meander as well.
  if (first || takesCanvas) {
    // Resume needs to know whether the wires were let go. Once a nested command has taken the
    // canvas this stays true, even if the first suspension did not take it.
    suspendedKeepingDisplay = first ? takesCanvas : true;
    SuspendChanged(true, takesCanvas);
  }
}

void cCmdMeander::Resume()
{
  // A count of 1 before the call means that this ends the outermost suspension.
  const bool last = GetSuspendCount() == 1;
  cCommand::Resume();
  if (last)
    SuspendChanged(false, suspendedKeepingDisplay);
}

void cCmdMeander::SuspendChanged(bool suspended, bool keepDisplay)
{
  if (drawWindow)
    drawWindow->SetInfoText(QString());
  if (suspended) {
    if (pickedObject) {
      // The marks go first, since SetMarks finds the wire through pickedObject, which may be
      // cleared below.
      SetMarks(false);
      MeanderCommand::Repaint(drawWindow, pickedObject);
      MeanderCommand::Repaint(drawWindow, partnerWire);
    }
    if (keepDisplay) {
      // The nested command may change the wires: the meander lets go of them.
      pickedObject = nullptr;
      if (meander)
        meander->Reset();
      SelectingPrompt();
    }
    return;
  }
  if (keepDisplay) {
    pickedObject = nullptr;
  } else if (pickedObject) {
    // The wires were kept during the suspension, so only their marks have to come back.
    SetMarks(true);
    MeanderCommand::Repaint(drawWindow, pickedObject);
    MeanderCommand::Repaint(drawWindow, partnerWire);
  }
}

void cCmdMeander::LayerChanged()
{
  MarkSelected();
}
