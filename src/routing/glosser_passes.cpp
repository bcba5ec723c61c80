// The five shape passes of the glossing engine. Each step works on a short run of the
// path and either replaces it by copies of its wires with moved ends, or deletes the
// copies and leaves the path as it was.
#include "routing/glosser.h"

#include "cstools.h"
#include "geometry/geomutils.h"
#include "kelvoassert.h"
#include "model/o_wire.h"
#include "routing/obstrutils.h"
#include "routing/routepath.h"
#include "routing/routetoolutils.h"

#include <QString>

#include <cmath>


namespace GlossingPassDetail {

// Shortest wire the acute-angle pass looks at.
constexpr double MinAcuteWireLength = 10;
// 0.254 mm: a short wire or a top hat side in route mode.
constexpr double RouteModeShortLength = 81280;
// 0.381 mm: a wire of a corner that route mode mitres.
constexpr double RouteModeMiterLength = 121920;
// 12.7 mm: a short wire in smooth mode.
constexpr double SmoothModeShortLength = 4064000;
// The acute limit is fixed at 45 degrees whatever the bend style.
constexpr double AcuteLimit = M_PI / 4;

GlossingEngine& Engine()
{
  return GlossingEngine::Instance();
}

bool IsRouteMode()
{
  // Mode 0 is what the passes treat as route mode. For any other value IsShortWire falls back to
  // the smooth-mode limit, and the route-mode length tests of the corner and hat passes are
  // skipped.
  return Engine().GetMode() == 0;
}

oWire* Copy(const oWire* wire)
{
  return static_cast<oWire*>(wire->Duplicate());
}

double Length(const oWire* wire)
{
  // Widening the first operand to double keeps the difference of two far-apart coordinates from
  // overflowing. The result is the straight distance between the ends, so a curved wire counts as
  // shorter than its track.
  return std::hypot(double(wire->x2) - wire->x1, double(wire->y2) - wire->y1);
}

bool IsOctilinearWire(const oWire* wire)
{
  const SegmentDirection direction = ObstrUtils::GetSegmentDirection(wire->OneEnd(), wire->OtherEnd());
  return direction >= 1 && direction <= 4;
}

bool SameWidthStraightPair(const oAny* a, const oAny* b)
{
  // The two type tests must come first: the && stops before ToWire() is followed on an object that
  // is not a straight wire.
  return IsStraightWire(a) && IsStraightWire(b) && a->ToWire()->width == b->ToWire()->width;
}

bool IsSameTurnTwice(const oWire* w0, const oWire* w1, const oWire* w2)
{
  const int first = GetTurn(w0->OneEnd(), w0->OtherEnd(), w1->OtherEnd());
  const int second = GetTurn(w1->OneEnd(), w1->OtherEnd(), w2->OtherEnd());
  // Two equal turns make a hat, which FlattenTopHat needs and GlossShortWire refuses, as a jog has
  // to turn one way and then the other. Two equal results of 2 do not count as a hat.
  return first == second && first != 2;
}

tPoint Minus(tPoint a, tPoint b)
{
  return tPoint(a.x - b.x, a.y - b.y);
}

tPoint Plus(tPoint a, tPoint b)
{
  return tPoint(a.x + b.x, a.y + b.y);
}

tPoint Scaled(double factor, tPoint v)
{
  // The coordinates are rounded one by one, so the scaled point may lie slightly beside the exact
  // line. A small factor on a short vector can round to (0, 0); the corner steps test for that, as
  // the corner would then not move at all.
  return tPoint(RoundToInt(factor * v.x), RoundToInt(factor * v.y));
}

bool Finish(cRoutePath& path, std::vector<oWire*>& added, const std::vector<oAny*>& old, bool accept)
{
  // The caller has worked out `accept` before this runs, so emptying `added` does not affect it.
  // Emptying it leaves the step without pointers to copies that a refused replacement deletes.
  const std::vector<oAny*> objects(added.begin(), added.end());
  added.clear();
  return ReplaceGlossedRun(path, objects, old, false, accept);
}

// The pair walk of the non-ortho, acute-angle and ortho-corner passes.
template <class Step>
bool WalkPairs(cRoutePath& path, Step step)
{
  bool changed = false;
  size_t a = 0;
  // The size is read again on each round because a step may change path.objects. Adding to `a`
  // instead of subtracting from the size keeps an empty path from wrapping round.
  while (a + 1 < path.size()) {
    if (step(path.objects[a], path.objects[a + 1])) {
      changed = true;
      // The new wires may form a workable pair with the wire before them, so the walk goes back
      // one place: after a success at 3 it goes on with the pair 2 and 3. It ends only because the
      // steps come to refuse at some point.
      if (a > 0)
        --a;
    } else {
      ++a;
    }
  }
  return changed;
}

} // namespace GlossingPassDetail

namespace GPD = GlossingPassDetail;

// ---- non-octilinear wires

bool StraightenNonOrthoPair(cRoutePath& path, oWire* w1, oWire* w2)
{
  if (!GPD::SameWidthStraightPair(w1, w2) || (GPD::IsOctilinearWire(w1) && GPD::IsOctilinearWire(w2)))
    return false;
  const tPoint S = w1->OneEnd(), E = w2->OtherEnd(), J = w1->OtherEnd();
  tPoint X;
  // The turn from S over E to J decides the order of the arguments, and with it which corner
  // between S and E is asked for. If there is none, one copy of w1 runs straight from S to E and
  // w2 gets no successor; otherwise the copies meet at X.
  const bool bent = GetTurn(S, E, J) == 1 ? ObstrUtils::GetOtherOctilinearCorner(S, E, X) : ObstrUtils::GetOtherOctilinearCorner(E, S, X);
  std::vector<oWire*> added;
  if (!bent) {
    added.push_back(GPD::Copy(w1));
    added.back()->SetEnd(E);
  } else {
    added.push_back(GPD::Copy(w1));
    added.back()->SetEnd(X);
    added.push_back(GPD::Copy(w2));
    added.back()->SetStart(X);
  }
  return GPD::Finish(path, added, {w1, w2}, !GPD::Engine().HasViolations(added));
}

bool NonOrthoWireGlossingPass::Apply(cRoutePath& path)
{
  if (path.empty() || path.IsDiffPair())
    return false;
  return GPD::WalkPairs(path, [&path](oAny* a, oAny* b) {
    return IsStraightWire(a) && IsStraightWire(b) && StraightenNonOrthoPair(path, a->ToWire(), b->ToWire());
  });
}

// ---- acute corners

bool SquareAcuteCorner(cRoutePath& path, oWire* w1, oWire* w2)
{
  const tPoint J = w1->OtherEnd();
  const tPoint u = GPD::Minus(w1->OneEnd(), J);
  const tPoint v = GPD::Minus(w2->OtherEnd(), J);
  // f / vv scales v to the foot of the perpendicular from u. With u = (30, 30) and v = (100, 0), f
  // is 3000 and vv is 10000, so P is (30, 0), and the shorter wire then drops onto the longer one
  // at a right angle. Dividing by the larger square also avoids a zero divisor as long as one wire
  // has a length.
  const double f = double(u.x) * v.x + double(u.y) * v.y;
  const double uu = double(u.x) * u.x + double(u.y) * u.y;
  const double vv = double(v.x) * v.x + double(v.y) * v.y;
  oWire* c1 = nullptr;
  oWire* c2 = nullptr;
  oWire* miter = nullptr;
  // The foot of the perpendicular from the nearer far end onto the other wire's line.
  const tPoint P = uu < vv ? GPD::Scaled(f / vv, v) : GPD::Scaled(f / uu, u);
  // A foot on the joint itself would change nothing. No copies exist yet at this point, so there
  // is nothing to delete.
  if (P == tPoint(0, 0))
    return false;
  c1 = GPD::Copy(w1);
  c1->SetEnd(GPD::Plus(J, P));
  c2 = GPD::Copy(w2);
  c2->SetStart(GPD::Plus(J, P));
  // The shorter wire is the one that gets a new direction; the longer one keeps its line and just
  // starts or ends elsewhere.
  miter = uu < vv ? c1 : c2;
  std::vector<oWire*> added = {c1, c2};
  const bool accept = GPD::Engine().FitMiter(J, J, miter, added);
  return GPD::Finish(path, added, {w1, w2}, accept);
}

bool AcuteAngleGlossingPass::Apply(cRoutePath& path)
{
  if (!GLOSSER_ASSERT(!path.empty(), "! Path.empty()"))
    return false;
  return GPD::WalkPairs(path, [&path](oAny* a, oAny* b) {
    if (!IsStraightWire(a) || !IsStraightWire(b))
      return false;
    oWire* w1 = a->ToWire();
    oWire* w2 = b->ToWire();
    if (w1->GetLength() < GPD::MinAcuteWireLength || w2->GetLength() < GPD::MinAcuteWireLength)
      return false;
    double x = AngleBetween(w1->OtherEnd(), w1->OneEnd(), w2->OtherEnd());
    // An angle measured the long way round is folded back to the inner one: 5.5 becomes about
    // 0.783, which is just under the limit of about 0.785.
    if (x > M_PI)
      x = 2 * M_PI - x;
    return x <= GPD::AcuteLimit && SquareAcuteCorner(path, w1, w2);
  });
}

// ---- right-angled corners

bool MiterOrthoCorner(cRoutePath& path, oWire* w1, oWire* w2)
{
  const double g = GPD::Length(w1), h = GPD::Length(w2);
  const tPoint J = w1->OtherEnd();
  oWire* c1 = GPD::Copy(w1);
  oWire* c2 = GPD::Copy(w2);
  oWire* miter = nullptr;
  // The shorter length is laid off along the longer wire. With g = 30 and h = 100 the new joint
  // lies 30 from J on w2, and since the wires are perpendicular, c1 now runs there at 45 degrees.
  if (g < h) {
    const tPoint O = GPD::Scaled(g / h, GPD::Minus(w2->OtherEnd(), w2->OneEnd()));
    // Finish, which otherwise takes over the copies, is not reached from here, so both have to be
    // deleted by hand.
    if (O == tPoint(0, 0)) {
      delete c1;
      delete c2;
      return false;
    }
    c2->SetStart(GPD::Plus(w2->OneEnd(), O));
    c1->SetEnd(c2->OneEnd());
    miter = c1;
  } else {
    const tPoint O = GPD::Scaled(h / g, GPD::Minus(w1->OneEnd(), w1->OtherEnd()));
    if (O == tPoint(0, 0)) {
      delete c1;
      delete c2;
      return false;
    }
    c1->SetEnd(GPD::Plus(w1->OtherEnd(), O));
    c2->SetStart(c1->OtherEnd());
    miter = c2;
  }
  std::vector<oWire*> added = {c1, c2};
  const bool accept = GPD::Engine().FitMiter(J, J, miter, added);
  return GPD::Finish(path, added, {w1, w2}, accept);
}

bool OrthoCornerGlossingPass::Apply(cRoutePath& path)
{
  if (path.empty() || path.IsDiffPair())
    return false;
  return GPD::WalkPairs(path, [&path](oAny* a, oAny* b) {
    if (GPD::Engine().IsOrthoBendStyle() || !GPD::SameWidthStraightPair(a, b))
      return false;
    oWire* w1 = a->ToWire();
    oWire* w2 = b->ToWire();
    if (GPD::IsRouteMode() && GPD::Length(w1) > GPD::RouteModeMiterLength && GPD::Length(w2) > GPD::RouteModeMiterLength)
      return false;
    // The dot product is 0 for perpendicular wires: (100, 0) and (0, 50) give 0, while (100, 1)
    // and (0, 50) give 50. With whole coordinates the tolerance therefore admits nothing but true
    // right angles.
    const double d = (double(w1->x2) - w1->x1) * (double(w2->x2) - w2->x1) +
                     (double(w1->y2) - w1->y1) * (double(w2->y2) - w2->y1);
    return std::fabs(d) <= 1e-7 && MiterOrthoCorner(path, w1, w2);
  });
}

// ---- top hats

bool FlattenTopHat(cRoutePath& window, cRoutePath& path)
{
  if (!GLOSSER_ASSERT(window.size() == 3, "SubPath.size() == 3"))
    return false;
  for (oAny* object : window.objects)
    if (!object->ToWire())
      return false;
  if (window.HasArc() || window.HasVia())
    return false;
  oWire* w0 = window.objects[0]->ToWire();
  oWire* w1 = window.objects[1]->ToWire();
  oWire* w2 = window.objects[2]->ToWire();
  if (w0->width != w1->width || w1->width != w2->width)
    return false;
  if (GPD::IsRouteMode() && GPD::Length(w0) > GPD::RouteModeShortLength &&
      GPD::Length(w1) > GPD::RouteModeShortLength && GPD::Length(w2) > GPD::RouteModeShortLength)
    return false;
  // A hat is three wires end to end; the path keeps its wires that way.
  if (w0->OtherEnd() != w1->OneEnd() || w1->OtherEnd() != w2->OneEnd())
    return false;
  if (!GPD::IsSameTurnTwice(w0, w1, w2))
    return false;
  // A hat is flattened from its longer side. From the far end the run is read the other
  // way round, in its points alone: turning the drawing's wires round and back cost
  // six recorded changes for every hat tried, each seen by every observer at the step's
  // end.
  const bool reversed = GPD::Length(w2) < GPD::Length(w0);
  const oWire* first = reversed ? w2 : w0;
  const oWire* last = reversed ? w0 : w2;
  const auto from = [reversed](const oWire* wire) { return reversed ? wire->OtherEnd() : wire->OneEnd(); };
  const auto to = [reversed](const oWire* wire) { return reversed ? wire->OneEnd() : wire->OtherEnd(); };
  const tPoint a = from(w1), b = to(w1);
  // The hat's top gives the direction of the shortcut. For wires (0,0)-(0,10), (0,10)-(50,10) and
  // (50,10)-(50,-20), the ray from (0,0) along (1,0) meets the last wire at (50,0); the result is
  // (0,0)-(50,0) and (50,0)-(50,-20).
  const tDirection step = GetCompassStep(tDirection{b.x - a.x, b.y - a.y});
  tPoint X;
  // (0, 0) is a board coordinate like any other: whether the ray met the long side is
  // what the intersection's answer says.
  if (!IntersectRaySegment(tPoint(step.dx, step.dy), from(last), to(last), from(first), X))
    return false;
  std::vector<oWire*> added;
  added.push_back(GPD::Copy(last));
  added.back()->SetEnds(from(first), X);
  // When the ray meets the far end itself, as with two sides of equal length, a second wire would
  // have no length and is left out.
  if (X != to(last)) {
    added.push_back(GPD::Copy(last));
    added.back()->SetEnds(X, to(last));
  }
  oWire* miter = added.front();
  const bool accept = GPD::Engine().FitMiter(a, b, miter, added);
  // The copies were built in reading order from the far end, so they are turned round to fit the
  // path. For a refused step the order no longer matters.
  if (accept && reversed) {
    cRoutePath run;
    run.objects.assign(added.begin(), added.end());
    run.Reverse();
    added.clear();
    for (oAny* object : run.objects)
      added.push_back(object->ToWire());
  }
  return GPD::Finish(path, added, {w0, w1, w2}, accept);
}

bool TopHatGlossingPass::Apply(cRoutePath& path)
{
  if (path.size() < 3 || path.IsDiffPair())
    return false;
  bool changed = false;
  size_t i = 0;
  while (i + 2 < path.size()) {
    // The window shares the path's objects, so that arcs and vias can be asked about for these
    // three alone; the replacement itself is made in `path`.
    cRoutePath window;
    window.objects = {path.objects[i], path.objects[i + 1], path.objects[i + 2]};
    window.theSignal = path.theSignal;
    window.startPoint = GetFirstEnd(window.objects.front());
    window.endPoint = GetSecondEnd(window.objects.back());
    if (FlattenTopHat(window, path)) {
      changed = true;
      if (i > 0)
        --i;
    } else {
      ++i;
    }
  }
  return changed;
}

// ---- short jogs

namespace GlossingPassDetail {

bool IsShortWire(const oWire* wire)
{
  return GPD::Length(wire) <= (IsRouteMode() ? RouteModeShortLength : SmoothModeShortLength);
}

bool IsParallelAt(const cRoutePath& path, int t, const oWire* s)
{
  if (!GLOSSER_ASSERT(t >= -1 && t <= int(path.size()),
                        "(TargetIndex >= -1) && (TargetIndex <= static_cast<int>(Path.size()))"))
    return false;
  const oAny* target = t == -1 ? path.GetWireBeforeStart()
                       : t == int(path.size()) ? path.GetWireAfterEnd()
                                                : path.objects[size_t(t)];
  if (!target)
    return false;
  Engine().NoteTouched(target);
  const oWire* wire = target->ToWire();
  if (!GLOSSER_ASSERT(wire, "TargetWire"))
    return false;
  if (wire->curve != 0)
    return false;
  const double a = AngleOfVectorDeg(double(s->x2) - s->x1, double(s->y2) - s->y1);
  const double b = AngleOfVectorDeg(double(wire->x2) - wire->x1, double(wire->y2) - wire->y1);
  // The angles have a sense: a wire running back the other way, 180 degrees against 0, does not
  // count as parallel.
  return std::fabs(a - b) <= 1e-7;
}

bool MoveShortWireBack(cRoutePath& path, oWire* s)
{
  const auto position = std::find(path.objects.begin(), path.objects.end(), s);
  if (!GLOSSER_ASSERT(position != path.objects.begin(), "ShortWirePos != Path.begin()") ||
      position == path.objects.end())
    return false;
  oAny* before = *(position - 1);
  if (!IsStraightWire(before) || before->ToWire()->width != s->width)
    return false;
  const oWire* r = before->ToWire();
  oWire* c1 = Copy(s);
  // The two wires swap places as sides of a parallelogram. With r (0,0)-(100,0) and s
  // (100,0)-(110,10), c1 becomes (0,0)-(10,10) and c2 (10,10)-(110,10), so both outer ends stay
  // where they were.
  c1->SetEnds(r->OneEnd(), Plus(r->OneEnd(), Minus(s->OtherEnd(), r->OtherEnd())));
  oWire* c2 = Copy(r);
  c2->SetEnds(c1->OtherEnd(), s->OtherEnd());
  std::vector<oWire*> added = {c1, c2};
  return Finish(path, added, {before, s}, !Engine().HasViolations(added));
}

bool MoveShortWireForward(cRoutePath& path, oWire* s)
{
  const auto position = std::find(path.objects.begin(), path.objects.end(), s);
  if (!GLOSSER_ASSERT(position != path.objects.end(), "ShortWirePos != Path.end()"))
    return false;
  if (!GLOSSER_ASSERT(position + 1 != path.objects.end(), "NextWirePos != Path.end()"))
    return false;
  oAny* next = *(position + 1);
  if (!IsStraightWire(next) || next->ToWire()->width != s->width)
    return false;
  const oWire* q = next->ToWire();
  oWire* c2 = Copy(s);
  // The mirror image of the backward move: s (0,0)-(10,10) and q (10,10)-(110,10) become c1
  // (0,0)-(100,0) and c2 (100,0)-(110,10).
  c2->SetEnds(Plus(s->OneEnd(), Minus(q->OtherEnd(), q->OneEnd())), q->OtherEnd());
  oWire* c1 = Copy(q);
  c1->SetEnds(s->OneEnd(), c2->OneEnd());
  std::vector<oWire*> added = {c1, c2};
  return Finish(path, added, {s, next}, !Engine().HasViolations(added));
}

} // namespace GlossingPassDetail

bool GlossShortWire(cRoutePath& path, oWire* s, int i, bool& forwardMove)
{
  forwardMove = false;
  const int length = int(path.size());
  if (i - 1 < 0 || i + 1 >= length)
    return false;
  const oAny* before = path.objects[size_t(i - 1)];
  const oAny* after = path.objects[size_t(i + 1)];
  if (!IsStraightWire(before) || !IsStraightWire(s) || !IsStraightWire(after) ||
      GPD::IsSameTurnTwice(before->ToWire(), s, after->ToWire()))
    return false;
  // The bounds check above keeps both targets within what IsParallelAt accepts: for i = 1 in a
  // path of three they are -1 and 3, the wires just outside the path. A refused backward move
  // still leaves the forward one to be tried.
  if (i > 0 && GPD::IsParallelAt(path, i - 2, s) && GPD::MoveShortWireBack(path, s))
    return true;
  if (i < length - 1 && GPD::IsParallelAt(path, i + 2, s)) {
    forwardMove = true;
    return GPD::MoveShortWireForward(path, s);
  }
  return false;
}

bool ShortWireGlossingPass::Apply(cRoutePath& path)
{
  if (path.size() < 2 || path.IsDiffPair())
    return false;
  bool changed = false;
  size_t i = 1;
  while (i + 1 < path.size()) {
    oAny* object = path.objects[i];
    bool forward = false;
    if (IsStraightWire(object) && GPD::IsShortWire(object->ToWire()) &&
        GlossShortWire(path, object->ToWire(), int(i), forward) && forward) {
      changed = true;
      // After a forward move the short wire sits at i + 1. Going on at i + 2 keeps the same jog
      // from being taken up again at once.
      i += 2;
    } else {
      ++i;
    }
  }
  return changed;
}
