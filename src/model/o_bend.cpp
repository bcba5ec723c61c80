/*
 * Splits the template wire into pieces, one at a time. FirstPiece lets UpdateStyle adjust the
 * style, works out the curve of a typed arc and has ComputeBend set the corner points; NextPiece
 * then steps through the pieces and lends out the single work wire. Drawing, measuring and
 * finishing a path all run this same walk, so they share its state and must not be nested. Typed
 * values wait in the pending fields until TakePending copies them, which the attach calls and
 * RestorePending do. Mode 0 bends by style, mode 1 makes one arc, mode 2 rounds the corner of two
 * wires.
 */
#include "model/o_bend.h"

#include "geometry/geomutils.h"
#include "geometry/gridsnap.h"
#include "geometry/units.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "settings.h"
#include "texttools.h"

#include <cmath>
#include <cstdlib>

namespace BendDetail {

// Zero must give 0: on an axis without direction the product in AttachCorner then passes, and a
// cursor on an axis does not count as having crossed it in UpdateStyle.
int Sgn(int64_t value)
{
  return value > 0 ? 1 : value < 0 ? -1 : 0;
}

} // namespace BendDetail

using BendDetail::Sgn;

// The active values and lastTangent stay as they are. The pending centre needs no reset, because
// it is read only while its sign is not 0.
void oBend::Clear()
{
  tangent = tPoint();
  tangentSearched = false;
  pendingCurve = 0;
  pendingRadius = 0;
  pendingCentreSign = 0;
  pendingMode = 0;
}

// Also restores the typed curve, since FirstPiece overwrites the active one when it derives it
// from a radius or centre.
void oBend::TakePending()
{
  mode = pendingMode;
  curve = pendingCurve;
  radius = pendingRadius;
  arcCentre = pendingCentre;
  centreSign = pendingCentreSign;
}

void oBend::TakeMiterSettings()
{
  const cDrawingSettings* settings = GetDrawingSettings();
  miterRadius = settings ? settings->miterRadius.GetCurrent() : 0;
  // A miter typed with a minus sign cuts the corner straight.
  straightMiter = settings && settings->miterSign;
}

void oBend::Attach(oWire* aTemplate, oWire* aFollowOn, int aStyle, bool reset)
{
  // With the same style and no reset, the tangent and the typed values survive, so the next
  // segment of a chain goes on with them.
  if (aStyle != style || reset)
    Clear();
  templateWire = aTemplate;
  followOn = aFollowOn;
  style = aStyle;
  TakeMiterSettings();
  TakePending();
}

void oBend::AttachArc(oWire* wire)
{
  Clear();
  templateWire = wire;
  followOn = nullptr;
  miterRadius = 0;
  style = 2;
  pendingMode = 1;
  // The wire holds its curve in millionths: 90000000 becomes 90.
  pendingCurve = wire ? wire->curve / 1000000.0 : 0;
  TakePending();
}

bool oBend::AttachCorner(oWire* a, oWire* b)
{
  Attach(a, b, 2, true);
  if (b && b->HasFlags(0x20))
    std::swap(templateWire, followOn);
  TakeMiterSettings();
  pendingMode = 2;
  TakePending();
  oWire* first = templateWire;
  oWire* second = followOn;
  // Without a follow-on the walk ends at p2, and neither NextPiece nor SetSecondPoint moves an end
  // of the second wire.
  followOn = nullptr;
  if (!first || !second)
    return false;
  // The two ends nearest to each other meet at the corner; the others are the far ends.
  const tPoint ends[2][2] = {{first->OneEnd(), first->OtherEnd()}, {second->OneEnd(), second->OtherEnd()}};
  int nearA = 0, nearB = 0;
  // A negative value means no pair has been measured yet. On equal distances the pair found first
  // stays.
  double best = -1;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      const double d = std::hypot(double(ends[0][i].x) - ends[1][j].x, double(ends[0][i].y) - ends[1][j].y);
      if (best < 0 || d < best)
        best = d, nearA = i, nearB = j;
    }
  p1 = ends[0][1 - nearA];
  p2 = ends[1][1 - nearB];
  const tPoint cornerA = ends[0][nearA], cornerB = ends[1][nearB];
  int classA = 0, classB = 0;
  tPoint meet;
  if (!IntersectLines(p1, cornerA, p2, cornerB, meet, classA, classB))
    return false;
  corner = meet;
  // The corner must lie at or beyond each wire's corner end, seen from its far end.
  const auto beyond = [](tPoint far, tPoint nearEnd, tPoint point) {
    // Each axis is tested by sign: with far end (0,0) and corner end (10,0), a meeting point at
    // (15,0) gives 5 and passes, one at (5,0) gives -5 and fails. The 64-bit differences cannot
    // overflow.
    return Sgn(int64_t(nearEnd.x) - far.x) * (int64_t(point.x) - nearEnd.x) >= 0 &&
           Sgn(int64_t(nearEnd.y) - far.y) * (int64_t(point.y) - nearEnd.y) >= 0;
  };
  return beyond(p1, cornerA, corner) && beyond(p2, cornerB, corner);
}

bool oBend::ParseCurveOption(const QString& text)
{
  QString rest = text;
  const bool isRadius = rest.startsWith(QLatin1Char('@'));
  if (isRadius)
    rest.remove(0, 1);
  // The sign is required. Text that fails here or in the number leaves the pending values
  // untouched, as Clear runs only after parsing has succeeded.
  if (!rest.startsWith(QLatin1Char('+')) && !rest.startsWith(QLatin1Char('-')))
    return false;
  bool ok = false;
  const double value = ParseDouble(rest, &ok);
  if (!ok)
    return false;
  Clear();
  pendingMode = 1;
  if (isRadius) {
    int unit = unitMm;
    if (const oDrawing* drawing = GetOwnerDrawing()) {
      cGridSnap grid;
      grid.SetFromGrid(drawing->GetGrid());
      unit = grid.GetDisplayUnit();
    }
    pendingRadius = value * UnitFactors[unit < unitCount ? unit : unitMm];
  } else {
    pendingCurve = value;
  }
  UpdateActiveWindow(ParameterDisplayAspect);
  return true;
}

oBend::tPending oBend::GetPending() const
{
  tPending pending;
  pending.mode = pendingMode;
  pending.curve = pendingCurve;
  pending.radius = pendingRadius;
  pending.centreSign = pendingCentreSign;
  pending.centre = pendingCentre;
  return pending;
}

void oBend::RestorePending(const tPending& pending)
{
  pendingMode = pending.mode;
  pendingCurve = pending.curve;
  pendingRadius = pending.radius;
  pendingCentreSign = pending.centreSign;
  pendingCentre = pending.centre;
  TakePending();
}

void oBend::SetCentre(int32_t x, int32_t y)
{
  // A centre outranks a pending radius or curve, both here and in FlipCurve, so those need not be
  // cleared.
  pendingCentre = tPoint(x, y);
  pendingCentreSign = 1;
  pendingMode = 1;
}

bool oBend::FlipCurve(int modifiers)
{
  if (((modifiers & 0x4000000) && !CachedOptions.legacyRightClickWireBendStyle) || pendingMode != 1)
    return false;
  // Tested in the order FirstPiece uses, centre, radius, curve, so that the value that decides the
  // arc is the one turned round. The active arc changes only with the next TakePending.
  if (pendingCentreSign != 0)
    pendingCentreSign = -pendingCentreSign;
  else if (pendingRadius != 0)
    pendingRadius = -pendingRadius;
  else if (pendingCurve != 0)
    pendingCurve = -pendingCurve;
  UpdateActiveWindow(ParameterDisplayAspect);
  return true;
}

// ---- the path ----

oWire* oBend::FirstPiece()
{
  UpdateStyle();
  pieceState = psFirst;
  if (!templateWire)
    return nullptr;
  const tPoint a = templateWire->OneEnd(), b = templateWire->OtherEnd();
  // A template without length has no pieces of its own. The walk goes straight to the follow-on,
  // whose first end NextPiece puts at p2, so that must be set here.
  if (a == b) {
    pieceState = psFollowOn;
    p2 = b;
    return NextPiece();
  }
  if (mode == 1) {
    const double chord = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
    // The curve is derived anew on each walk, because the chord changes with the cursor while the
    // centre stays. From (0,0) to (10,0) about (5,5) the half chord 5 over the distance 7.07 gives
    // 90 degrees; a negative sign takes the rest of the circle, -270; the centre (5,-5) on the
    // other side gives -90.
    if (centreSign != 0) {
      const double g = std::hypot(double(arcCentre.x) - a.x, double(arcCentre.y) - a.y);
      curve = chord / 2 <= g ? 114.59155902616465 * std::asin(chord / 2 / g) : 0;
      if (centreSign < 0)
        curve -= 360;
      const double cross = (double(b.x) - a.x) * (double(arcCentre.y) - a.y) -
                           (double(b.y) - a.y) * (double(arcCentre.x) - a.x);
      if (cross < 0)
        curve = -curve;
    } else if (radius != 0) {
      // The sign of the radius only sets the direction, and the arc is at most a half circle:
      // chord 10 with radius 5 gives 180, with -10 gives -60. A radius below half the chord cannot
      // span it and gives 0.
      curve = std::fabs(radius) >= chord / 2 ? 114.59155902616465 * std::asin(chord / 2 / std::fabs(radius)) : 0;
      if (radius < 0)
        curve = -curve;
    }
  }
  // Needed for a typed arc too: it sets p2, where the follow-on wire starts.
  ComputeBend(a, b);
  return NextPiece();
}

void oBend::SearchTangent()
{
  // Set before the early returns, so that a fruitless search is not repeated on every walk until
  // Clear.
  tangentSearched = true;
  oAny* owner = Parent();
  if (!owner || !templateWire)
    return;
  const tPoint start = p1;
  const bool hasFollowEnd = followOn != nullptr;
  const tPoint followEnd = followOn ? followOn->OtherEnd() : tPoint();
  bool found = false;
  for (cObjectList* list : owner->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next()) {
      oWire* wire = child->ToWire();
      if (!wire || wire == templateWire || wire == followOn || wire->GetLayer() != templateWire->GetLayer())
        continue;
      // Only a wire with its end 0 or 1 on the start point counts, and not one that also touches
      // the far end of the follow-on.
      const int end = wire->GetEndAt(start);
      if (end < 0 || end > 1 || (hasFollowEnd && wire->GetEndAt(followEnd) >= 0))
        continue;
      if (found) {
        // Two wires leave the point: no direction to follow.
        tangent = tPoint();
        return;
      }
      // The direction out of the wire at that end: the path goes on the way the wire
      // arrives there, as after a path of our own.
      tangent = wire->GetEndTangent(end);
      found = true;
    }
}

void oBend::ComputeBend(tPoint a, tPoint b)
{
  // 2 stands for no arc; 0 and 1 are the two directions of one.
  turn = 2;
  int32_t f = miterRadius;
  if (mode != 2) {
    p1 = a;
    p2 = b;
    const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    const int s = (dx < 0) != (dy < 0) && dx != 0 && dy != 0 ? 1 : 0;
    // From (0,0) to (10,4), axisFirst is (6,0), straight and then diagonal, and diagonalFirst is
    // (4,4). On an axis or an exact diagonal both fall on an end of the path, and the piece
    // without length is skipped.
    const tPoint axisFirst = ady < adx ? tPoint(int32_t(b.x - ady * Sgn(dx)), a.y)
                                       : tPoint(a.x, int32_t(b.y - adx * Sgn(dy)));
    const tPoint diagonalFirst = ady < adx ? tPoint(int32_t(a.x + ady * Sgn(dx)), b.y)
                                           : tPoint(b.x, int32_t(a.y + adx * Sgn(dy)));
    switch (style) {
    case 0:
      corner = tPoint(b.x, a.y);
      break;
    case 1:
      corner = axisFirst;
      if (straightMiter)
        f = 0;
      break;
    case 3:
      corner = diagonalFirst;
      if (straightMiter)
        f = 0;
      break;
    case 4:
      corner = tPoint(a.x, b.y);
      break;
    case 5:
      corner = diagonalFirst;
      // The centre makes the arc run into the straight part without a kink: from (0,0) to (10,4)
      // it goes about (4,0) to the corner (4,4), then straight on. Style 6 mirrors this, with its
      // arc about (6,4) at the end.
      centre = ady < adx ? tPoint(int32_t(a.x + ady * Sgn(dx)), a.y) : tPoint(a.x, int32_t(a.y + adx * Sgn(dy)));
      turn = ady < adx ? s : 1 - s;
      f = 0;
      break;
    case 6:
      corner = axisFirst;
      centre = ady < adx ? tPoint(int32_t(b.x - ady * Sgn(dx)), b.y) : tPoint(b.x, int32_t(b.y - adx * Sgn(dy)));
      turn = ady < adx ? 1 - s : s;
      f = 0;
      break;
    case 7:
      corner = b;
      f = 0;
      // The end of the previous path wins over whatever was found for an earlier
      // segment, so that each segment of a path continues from the one before.
      if (lastTangent.x || lastTangent.y)
        tangent = lastTangent;
      else if (!tangent.x && !tangent.y && !tangentSearched)
        SearchTangent();
      tangentSearched = true;
      if (tangent.x || tangent.y) {
        // The centre lies on the normal at the start and on the chord's bisector.
        const tPoint normal(-tangent.y, tangent.x);
        const tPoint middle(int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2));
        const tPoint across(int32_t(-(int64_t(b.y) - a.y)), int32_t(int64_t(b.x) - a.x));
        int classA = 0, classB = 0;
        tPoint meet;
        // With tangent (1,0), from (0,0) to (10,10), the normal x = 0 meets the bisector at
        // (0,10), and the cross product 100 - 0 style sign is positive, so turn is 1. If the lines
        // do not meet, turn stays 2 and the piece is straight.
        if (IntersectLines(a, tPoint(a.x + normal.x, a.y + normal.y), middle,
                           tPoint(middle.x + across.x, middle.y + across.y), meet, classA, classB)) {
          centre = meet;
          const double cross = double(tangent.x) * double(dy) - double(tangent.y) * double(dx);
          turn = cross > 0 ? 1 : 0;
        }
      }
      break;
    default:
      corner = style <= 9 ? b : tPoint();
      f = 0;
      break;
    }
  }
  // With both points on the corner there is no middle piece; only a corner radius moves them
  // apart.
  t1 = t2 = corner;
  if (f != 0) {
    turn = ComputeCornerArc(corner, p1, p2, f, t1, t2, centre);
    // The points t1 and t2 stay where the arc would touch, so the middle piece becomes a straight
    // cut between them.
    if (straightMiter && turn != 2)
      turn = 2;
  }
}

oWire* oBend::MakePiece(tPoint a, tPoint b, bool arc)
{
  const int32_t w = templateWire ? templateWire->width : 0;
  const int l = templateWire ? templateWire->GetLayer() : 0;
  const int s = templateWire ? templateWire->style : 0;
  if (arc)
    work.SetArcByCenter(a.x, a.y, b.x, b.y, centre.x, centre.y, w, l, s, turn, true);
  else
    work.Set(a.x, a.y, b.x, b.y, w, l, s);
  return &work;
}

oWire* oBend::NextPiece()
{
  switch (pieceState) {
  case psFirst:
    if (mode == 1 && templateWire) {
      pieceState = psFollowOn;
      const cDrawingSettings* settings = GetDrawingSettings();
      const tPoint a = templateWire->OneEnd(), b = templateWire->OtherEnd();
      work.SetWithCurve(a.x, a.y, b.x, b.y, templateWire->width, templateWire->GetLayer(), templateWire->style,
                        curve, !(settings && settings->wireCap == 0));
      return &work;
    }
    // The state moves on before the piece is tested, so the call below for a piece without length
    // goes to the next one and cannot loop.
    pieceState = psSecond;
    if (t1 != p1)
      return MakePiece(p1, t1, (style == 5 || style == 7) && curve == 0 && turn != 2);
    return NextPiece();
  case psSecond:
    pieceState = psThird;
    if (t2 != t1)
      return MakePiece(t1, t2, turn != 2);
    return NextPiece();
  case psThird:
    pieceState = psFollowOn;
    if (p2 != t2)
      return MakePiece(t2, p2, style == 6 && turn != 2);
    return NextPiece();
  case psFollowOn:
    pieceState = psDone;
    if (followOn) {
      // This changes the caller's own wire, not a copy: its first end is moved to where the path
      // ends.
      followOn->SetX1(p2.x);
      followOn->SetY1(p2.y);
    }
    return followOn;
  default:
    return nullptr;
  }
}

int oBend::FinishPath(bool apply)
{
  if (!apply) {
    lastTangent = tPoint();
    return 0;
  }
  oWire last;
  bool any = false;
  for (oWire* piece = FirstPiece(); piece; piece = NextPiece()) {
    // Copied because the next call overwrites the work wire. A follow-on wire comes last in the
    // walk, so its end then gives the direction.
    last.CopyFrom(*piece);
    any = true;
  }
  if (!any)
    return 0;
  lastTangent = last.GetEndTangent(1);
  lastLayer = last.GetLayer();
  return lastLayer;
}

int32_t oBend::SetSecondPoint(int32_t x, int32_t y)
{
  // For a corner the cursor sets the radius, and the wires stay put. Otherwise the template's end
  // and the follow-on's start move together, so that they keep meeting at the cursor.
  if (mode == 2) {
    miterRadius = ComputeBendRadius(corner, p1, p2, tPoint(x, y), true);
    return miterRadius;
  }
  if (templateWire) {
    templateWire->SetX2(x);
    templateWire->SetY2(y);
  }
  if (followOn) {
    followOn->SetX1(x);
    followOn->SetY1(y);
  }
  return 0;
}

void oBend::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation)
{
  bool any = false;
  for (oWire* piece = FirstPiece(); piece; piece = NextPiece()) {
    piece->Draw(device, settings, transformation);
    any = true;
  }
  if (!any && templateWire) {
    // Nothing to go yet: a dot where the path starts.
    oWire dot;
    const tPoint start = templateWire->OneEnd();
    dot.Set(start.x, start.y, start.x, start.y, templateWire->width, templateWire->GetLayer(), templateWire->style);
    dot.Draw(device, settings, transformation);
  }
}

cBox oBend::GetBoundingBox() const
{
  // The walk changes the object although the method is const: it resets the piece state, moves the
  // follow-on's first end and, in an auto bend, may switch the style and write it to the settings.
  // Called within another walk, it would end that one.
  oBend* self = const_cast<oBend*>(this);
  cBox box;
  bool any = false;
  for (oWire* piece = self->FirstPiece(); piece; piece = self->NextPiece()) {
    box.Unite(piece->GetBoundingBox());
    any = true;
  }
  if (!any && templateWire) {
    oWire dot;
    const tPoint start = templateWire->OneEnd();
    dot.Set(start.x, start.y, start.x, start.y, templateWire->width, templateWire->GetLayer(), 0);
    box = dot.GetBoundingBox();
  }
  return box;
}

// ---- the auto bend ----

void oAutoBend::SetStyle(int aStyle, int32_t dx, int32_t dy, int sector)
{
  if (aStyle != style) {
    style = aStyle;
    if (cDrawingSettings* settings = GetDrawingSettings())
      settings->wireBend = aStyle;
  }
  // Remembered even when the style stays, because UpdateStyle measures the next crossing from
  // here.
  previousDx = dx;
  previousDy = dy;
  previousSector = sector;
}

void oAutoBend::ToggleStyle()
{
  const int toggled = style == 0 ? 4 : style == 4 ? 0 : style == 1 ? 3 : style == 3 ? 1 : style;
  // The remembered place is passed on unchanged, so the toggle itself does not look like a
  // crossing to the next UpdateStyle.
  SetStyle(toggled, previousDx, previousDy, previousSector);
}

void oAutoBend::UpdateStyle()
{
  oWire* wire = GetTemplate();
  if (!wire)
    return;
  const tPoint a = wire->OneEnd(), b = wire->OtherEnd();
  if (a == b)
    return;
  const int32_t dx = b.x - a.x, dy = b.y - a.y;
  const int64_t adx = std::llabs(int64_t(dx)), ady = std::llabs(int64_t(dy));
  // The sectors are the quarters between the diagonals: (10,4) lies in 4, (4,10) in 1, and (5,5),
  // on a diagonal, gives 0.
  const int sector = dy > adx ? 1 : dx < -ady ? 2 : dy < -adx ? 3 : dx > ady ? 4 : 0;
  // A zero has no side to compare with, so the present place fills it and no crossing is seen.
  if (previousSector == 0)
    previousSector = sector;
  if (previousDx == 0)
    previousDx = dx;
  if (previousDy == 0)
    previousDy = dy;
  const bool onAxis = dx == 0 || dy == 0;
  const bool xFlipped = Sgn(dx) * Sgn(previousDx) < 0, yFlipped = Sgn(dy) * Sgn(previousDy) < 0;
  if (style == 0 || style == 4) {
    // The path leaves along the axis just crossed: going from (10,4) to (10,-2) flips only y and
    // gives style 0, horizontal first. A place on an axis is not remembered, so a cursor that
    // stops at (10,0) on the way still counts as crossing.
    if (yFlipped && !xFlipped)
      SetStyle(0, dx, dy, sector);
    else if (xFlipped && !yFlipped)
      SetStyle(4, dx, dy, sector);
    else if (!onAxis)
      SetStyle(style, dx, dy, sector);
  } else if (style == 1 || style == 3) {
    const bool onDiagonal = sector == 0;
    // From (10,4) to (10,-2) the sector stays 4 while y flips, so the path starts along the axis.
    // From (4,10) back to (10,4) a diagonal is crossed without a flip, so it starts diagonally.
    // Places on an axis or diagonal are not remembered, which keeps the last clear side for
    // comparison.
    if ((xFlipped || yFlipped) && sector == previousSector)
      SetStyle(1, dx, dy, sector);
    else if (!xFlipped && !yFlipped && sector != previousSector && !onDiagonal)
      SetStyle(3, dx, dy, sector);
    else if (!onAxis && !onDiagonal)
      SetStyle(style, dx, dy, sector);
  }
}
