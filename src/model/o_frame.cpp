/*
 * Computes, draws, edits, picks and stores a rectangular frame whose border strips are divided
 * into numbered columns and lettered rows. The frame stores two corners, signed counts and border
 * flags; GetOutline derives the outer and inner rectangles from them, and Decompose turns those
 * into lines and labels for a device or for object lists. FindField repeats the same division to
 * tell which field holds a point. The flag bits 0xF0 choose the sides that a drag moves, and
 * GetOutline applies them alike while drawing and in the undoable change.
 */
#include "model/o_frame.h"

#include "UI/Inspector/PropertySet.h"
#include "geometry/decomposer.h"
#include "geometry/geomutils.h"
#include "model/o_drawin.h"
#include "model/o_smd.h"
#include "model/o_text.h"
#include "model/o_wire.h"
#include "model/parsexml.h"
#include "model/picklist.h"
#include "model/properties.h"
#include "output/anyplotdevice.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <utility>

void VisitGeneratedObjects(cDecomposer& visitor, cObjectList& wires, cObjectList& texts)
{
  if (visitor.IgnoresGeneratedObjects())
    return;
  // Wires are visited before texts; a visitor that ignores generated objects gets neither.
  for (cObjectList* list : {&wires, &texts})
    for (cObjectListIterator it(*list); oAny* object = it.Current(); it.Next())
      visitor.Visit(object, IdentityTransformation);
}

// Device and list are independent: either may be null, and with both given the line is drawn and
// also kept as a wire.
void DrawGeneratedLine(cObjectList* wires, AnyPlotDevice* device, oAny* owner, tPoint a, tPoint b, int32_t width,
                       int layer)
{
  if (device)
    device->Line(a.x, a.y, b.x, b.y, width, uint16_t(layer));
  if (wires) {
    auto* wire = new oWire(owner);
    wire->Set(a.x, a.y, b.x, b.y, width, layer, 0);
    wires->InsertBefore(wire, nullptr);
  }
}

void DrawGeneratedText(cObjectList* texts, AnyPlotDevice* device, oAny* owner, const QString& value,
                       const cTransformation& placement, int32_t size, int ratio, int layer, int alignment)
{
  // The last argument is one and a half times the size, 1500 for a size of 1000, multiplied in 64
  // bits against overflow.
  if (device)
    device->Text(size, uint8_t(ratio), tfProportional, placement, value, uint16_t(layer), alignment,
                 int32_t(int64_t(size) * 150 / 100));
  if (texts) {
    auto* text = new oText(owner);
    text->Set(placement.offsetX, placement.offsetY, size, ratio, tfProportional, placement.rotation, layer, value,
              alignment);
    texts->InsertBefore(text, nullptr);
  }
}

// Sorts the corners so that x1 <= x2 and y1 <= y2: (10, 2) and (4, 8) become (4, 2) and (10, 8).
// With flag 0x2000 set they are kept in the order given.
void oFrame::SetCorners(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2)
{
  if (!HasFlags(0x2000)) {
    if (ax1 > ax2)
      std::swap(ax1, ax2);
    if (ay1 > ay2)
      std::swap(ay1, ay2);
  }
  x1 = ax1, y1 = ay1, x2 = ax2, y2 = ay2;
}

void oFrame::Set(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int aLayer, int aColumns, int aRows, int borders)
{
  SetCorners(ax1, ay1, ax2, ay2);
  // Layer and counts are narrowed to 8 bits, so the caller must stay in range. The sign of a count
  // has a meaning: a negative one reverses the labelling.
  layer = uint8_t(aLayer);
  columns = int8_t(aColumns);
  rows = int8_t(aRows);
  SetBorderMask(borders);
}

int oFrame::GetBorderMask() const
{
  return (borderBottom ? BorderBottom : 0) | (borderRight ? BorderRight : 0) | (borderTop ? BorderTop : 0) |
         (borderLeft ? BorderLeft : 0);
}

void oFrame::SetBorderMask(int mask)
{
  borderBottom = mask & BorderBottom;
  borderRight = mask & BorderRight;
  borderTop = mask & BorderTop;
  borderLeft = mask & BorderLeft;
}

// Corners run counter-clockwise from the lower left. With none or all of the four marks set, both
// stored corners take the whole transformation and are sorted again: (0, 0) and (10, 5) turned a
// quarter counter-clockwise about (0, 0) give left -5, right 0, bottom 0, top 10. A null inner
// asks for the outer rectangle alone.
void oFrame::GetOutline(tPoint outer[4], tPoint* inner, const cTransformation& transformation) const
{
  int32_t ax1 = x1, ay1 = y1, ax2 = x2, ay2 = y2;
  const uint32_t marks = GetFlags() & 0xF0;
  if (marks == 0 || marks == 0xF0) {
    transformation.TransformPoint(ax1, ay1);
    transformation.TransformPoint(ax2, ay2);
  } else {
    // A dragged edge or corner follows the translation alone.
    const tMarkedSides sides = DecodeCornerMarks(marks);
    ax1 += sides.x1 ? transformation.offsetX - transformation.originX : 0;
    ax2 += sides.x2 ? transformation.offsetX - transformation.originX : 0;
    ay1 += sides.y1 ? transformation.offsetY - transformation.originY : 0;
    ay2 += sides.y2 ? transformation.offsetY - transformation.originY : 0;
    // A side dragged exactly onto its opposite would leave no area, so the stored corners are used
    // instead.
    if (ax1 == ax2 || ay1 == ay2)
      ax1 = x1, ay1 = y1, ax2 = x2, ay2 = y2;
  }
  const int32_t left = std::min(ax1, ax2), right = std::max(ax1, ax2);
  const int32_t bottom = std::min(ay1, ay2), top = std::max(ay1, ay2);
  outer[0] = tPoint(left, bottom);
  outer[1] = tPoint(right, bottom);
  outer[2] = tPoint(right, top);
  outer[3] = tPoint(left, top);
  if (!inner)
    return;
  // A side without a border has no strip, and the inner rectangle touches the outer one there.
  const int32_t leftShift = borderLeft ? StripWidth : 0, rightShift = borderRight ? StripWidth : 0;
  const int32_t bottomShift = borderBottom ? StripWidth : 0, topShift = borderTop ? StripWidth : 0;
  inner[0] = tPoint(left + leftShift, bottom + bottomShift);
  inner[1] = tPoint(right - rightShift, bottom + bottomShift);
  inner[2] = tPoint(right - rightShift, top - topShift);
  inner[3] = tPoint(left + leftShift, top - topShift);
}

void oFrame::Decompose(cObjectList* wires, cObjectList* texts, AnyPlotDevice* device,
                       const cTransformation& transformation) const
{
  const int drawnLayer = transformation.rotation.IsMirrored() ? GetMirroredLayer(this, layer) : layer;
  tPoint outer[4], inner[4];
  GetOutline(outer, inner, transformation);
  // In a frame no wider or higher than two strips the inner rectangle could collapse or turn
  // inside out, so only the outline is drawn.
  const bool strips = int64_t(outer[1].x) - outer[0].x > 2 * StripWidth &&
                      int64_t(outer[3].y) - outer[0].y > 2 * StripWidth;
  // A frame placed at a right angle keeps its labels upright: the counts turn with it.
  int c = columns, r = rows;
  bool upright = true;
  const bool identity = transformation.rotation.word == 0 && transformation.offsetX == transformation.originX &&
                        transformation.offsetY == transformation.originY;
  if (!identity && transformation.rotation.IsRightAngle()) {
    switch (transformation.rotation.GetAngle() / cRotation::QuarterTurn) {
    // The counts swap and one changes sign: 8 columns and 5 rows become c = 5 and r = -8. The left
    // and right strips then show eight numbers counted from the bottom, and because upright is
    // false the letters move to the bottom and top strips.
    case 1: std::tie(c, r) = std::make_pair(r, -c); break;
    case 2: c = -c, r = -r; break;
    case 3: std::tie(c, r) = std::make_pair(-r, c); break;
    default: break;
    }
    // Mirroring exchanges left and right, so it reverses the counting along x after the turn has
    // been applied.
    if (transformation.rotation.IsMirrored())
      c = -c;
    upright = transformation.rotation.GetAngle() % cRotation::HalfTurn == 0;
  }
  // 1 gives A and 26 gives Z.
  const auto letter = [](int k) { return QString(QChar(64 + k)); };
  // A label sent to a device takes the rotation of the transformation; one collected as a text
  // object is left unrotated.
  const auto label = [&](bool letters, int k, int32_t lx, int32_t ly) {
    DrawGeneratedText(texts, device, const_cast<oFrame*>(this), letters ? letter(k) : QString::number(k),
                      cTransformation(device ? transformation.rotation : cRotation(), lx, ly), LabelSize, 8,
                      drawnLayer, alCenter);
  };
  const auto line = [&](tPoint a, tPoint b, int32_t width) {
    DrawGeneratedLine(wires, device, const_cast<oFrame*>(this), a, b, width, drawnLayer);
  };
  // Left, bottom, right, top: each from one outer corner to the next.
  const int from[4] = {3, 0, 1, 2};
  const bool border[4] = {borderLeft, borderBottom, borderRight, borderTop};
  for (int side = 0; side < 4; ++side) {
    // Side 0 runs from the upper left corner 3 to the lower left corner 0. Even sides are
    // therefore the vertical ones, which carry the rows, and odd sides carry the columns.
    const int a = from[side], b = (a + 1) % 4;
    line(outer[a], outer[b], OutlineWidth);
    if (!strips || !border[side])
      continue;
    line(inner[a], inner[b], InnerLineWidth);
    if (side % 2 == 0) {
      const int n = std::abs(r);
      if (n == 0)
        continue;
      // Fields are measured from the top, and the remainder of the division stays at the bottom: a
      // height of 100 with 3 rows gives h = 33, dividers 33 and 66 below the top, and a last field
      // one unit higher.
      const int32_t innerTop = inner[2].y, h = (innerTop - inner[0].y) / n;
      const int32_t outerX = outer[a].x, innerX = inner[a].x;
      const int32_t xm = int32_t((int64_t(outerX) + innerX) / 2);
      for (int i = 1; i <= n; ++i) {
        const int32_t yi = innerTop - i * h;
        if (i < n)
          line(tPoint(outerX, yi), tPoint(innerX, yi), InnerLineWidth);
        // With r = -4 the top field gets 4 - 1 + 1 = 4 and the bottom one 1, so an upright frame
        // reads D, C, B, A downwards.
        label(upright, r > 0 ? i : n - i + 1, xm, yi + h / 2);
      }
    } else {
      const int n = std::abs(c);
      if (n == 0)
        continue;
      const int32_t innerLeft = inner[0].x, w = (inner[1].x - innerLeft) / n;
      const int32_t outerY = outer[a].y, innerY = inner[a].y;
      const int32_t ym = int32_t((int64_t(outerY) + innerY) / 2);
      for (int i = 1; i <= n; ++i) {
        // xi is the right end of field i, so its label sits half a width back. The last field
        // needs no divider, as i < n excludes it.
        const int32_t xi = innerLeft + i * w;
        if (i < n)
          line(tPoint(xi, outerY), tPoint(xi, innerY), InnerLineWidth);
        label(!upright, c > 0 ? i : n - i + 1, xi - w / 2, ym);
      }
    }
  }
}

const oFrame* oFrame::FindFirst(const cObjectList& list)
{
  // The iterator takes a non-const list, hence the cast; the list is not changed. Frames after the
  // first are ignored, and a list without one gives null.
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* child = it.Current(); it.Next())
    if (const oFrame* frame = child->ToFrame())
      return frame;
  return nullptr;
}

// Gathers what FindField needs for one placed frame, so the same layout can serve many points. It
// is a snapshot and has to be made again when the frame or its placement changes.
oFrame::FieldLayout oFrame::MakeFieldLayout(const oFrame& frame, const cTransformation& placement)
{
  FieldLayout layout;
  tPoint outer[4];
  frame.GetOutline(outer, layout.inner, IdentityTransformation);
  layout.columns = frame.columns;
  layout.rows = frame.rows;
  const int32_t innerWidth = layout.inner[1].x - layout.inner[0].x;
  const int32_t innerHeight = layout.inner[2].y - layout.inner[1].y;
  // A count of 0 gives a size of 0 instead of a division by zero, and FindField tests for that
  // size before it divides in turn.
  layout.columnWidth = frame.columns ? innerWidth / std::abs(int(frame.columns)) : 0;
  layout.rowHeight = frame.rows ? innerHeight / std::abs(int(frame.rows)) : 0;
  // The offsets are 0 because FindField subtracts the position itself before it turns the point
  // back into the frame's own coordinates.
  layout.inverse = cTransformation(cRotation::Combine(placement.rotation, cRotation()), 0, 0);
  layout.position = tPoint(placement.offsetX, placement.offsetY);
  return layout;
}

void oFrame::FindField(const FieldLayout& layout, int32_t px, int32_t py, int& column, int& row)
{
  const tPoint p = layout.inverse.TransformPoint(tPoint(px - layout.position.x, py - layout.position.y));
  const int n = std::abs(layout.columns), m = std::abs(layout.rows);
  const tPoint& low = layout.inner[0];
  const tPoint& high = layout.inner[2];
  // Points beside the inner rectangle go to the nearest outer column. Inside, a width of 32 with 3
  // columns gives fields of 10: a point 25 from the left is in 25 / 10 + 1 = 3, and one at 31
  // would give 4, which the minimum holds at 3.
  if (p.x < low.x)
    column = 1;
  else if (p.x > high.x)
    column = n;
  else
    column = layout.columnWidth ? std::min((p.x - low.x) / layout.columnWidth + 1, n) : 0;
  // Reversed counting: the leftmost of 3 columns becomes 3 - 1 + 1 = 3, as on the labels.
  if (layout.columns < 0)
    column = n - column + 1;
  // Rows count downwards like the labels, so a point above the rectangle is in the first row from
  // the top and one below it in the last.
  if (p.y < low.y)
    row = m;
  else if (p.y > high.y)
    row = 1;
  else
    row = layout.rowHeight ? std::min((high.y - p.y) / layout.rowHeight + 1, m) : 0;
  if (layout.rows < 0)
    row = m - row + 1;
}

// ---- properties and undoable changes ----

bool oFrame::CanChangeProperty(int kind) const
{
  switch (kind) {
  case pkLayer:
  case pkColumns:
  case pkRows:
  case pkBorder:
  case pkPosition:
  case pkPosition2:
  case pkGroupRefs:
    // A locked frame refuses all the kinds listed above.
    return !locked;
  default:
    return false;
  }
}

cLayerSet oFrame::GetSupportedProperties() const
{
  static const cLayerSet kinds{pkLayer, pkLocked, pkColumns, pkRows, pkBorder, pkPosition, pkPosition2,
                               cLayerSet::BSEND};
  return kinds;
}

cLayerSet oFrame::GetContextCommands() const
{
  // Copy, Delete, Lock, Move, Show.
  static const cLayerSet commands{46, 48, 74, 86, 134, cLayerSet::BSEND};
  return commands;
}

void oFrame::ChangeLayer(int aLayer)
{
  ChangeFieldUndoable(this, layer, aLayer);
}

void oFrame::ChangeColumns(int value)
{
  ChangeFieldUndoable(this, columns, value);
}

void oFrame::ChangeRows(int value)
{
  ChangeFieldUndoable(this, rows, value);
}

void oFrame::ChangeBorder(int value)
{
  // The four flags are compared as one mask, so an unchanged border makes no undoable change.
  if (value != GetBorderMask())
    ModifyObjectUndoable(this, [this, value] { SetBorderMask(value); });
}

bool oFrame::SetLocked(bool on)
{
  ChangeFieldUndoable(this, locked, on);
  return true;
}

// Without flag 0x2000 a point left of x1 becomes x1 itself, and the next call would then start
// from the swapped corner. With the flag the first corner stays where it is.
int32_t oFrame::SetSecondPoint(int32_t px, int32_t py)
{
  SetCorners(x1, y1, px, py);
  return 0;
}

// Mark records which values have been filled in. The brief form makes no difference for a frame,
// and groups are given only when it has some.
void oFrame::GetProperties(PrimitiveAttributeValues& record, bool brief) const
{
  record.x1 = x1, record.y1 = y1;
  for (int kind : {pkPosition, pkX, pkY})
    record.Mark(kind);
  record.x2 = x2, record.y2 = y2;
  for (int kind : {pkPosition2, pkX2, pkY2})
    record.Mark(kind);
  record.locked = locked;
  record.Mark(pkLocked);
  record.layer = layer;
  record.Mark(pkLayer);
  record.columns = columns;
  record.Mark(pkColumns);
  record.rows = rows;
  record.Mark(pkRows);
  record.border = GetBorderMask();
  record.Mark(pkBorder);
  if (IsGroupableType() && HasGroupRefs()) {
    record.groups = GetGroupRefNames();
    record.Mark(pkGroupRefs);
  }
}

bool oFrame::ApplyPaintRoller(PrimitiveAttributeValues& record)
{
  if (record.Take(pkLayer))
    ChangeLayer(record.layer);
  if (record.Take(pkColumns))
    ChangeColumns(record.columns);
  if (record.Take(pkRows))
    ChangeRows(record.rows);
  if (record.Take(pkBorder))
    ChangeBorder(record.border);
  // Both marks are taken before the test, since || would skip the second Take whenever the first
  // succeeds.
  const bool first = record.Take(pkPosition);
  const bool second = record.Take(pkPosition2);
  if (first || second) {
    const cPropertyPoint a = record.GetPoint(1), b = record.GetPoint(2);
    // Both corners are set in one undoable change, so that SetCorners sorts the final pair and not
    // a mixture of old and new.
    ModifyObjectUndoable(this, [this, a, b] { SetCorners(a.NewX(), a.NewY(), b.NewX(), b.NewY()); });
  }
  if (record.Take(pkLocked))
    SetLocked(record.locked);
  if (record.Take(pkGroupRefs))
    ChangeGroupRefs(record.groups);
  return true;
}

// Placement, layer, counts and borders decide; the lock and the groups do not count. Null or
// another type is unequal.
bool oFrame::Equals(const oAny* other) const
{
  const oFrame* f = other ? other->ToFrame() : nullptr;
  return f && f->x1 == x1 && f->y1 == y1 && f->x2 == x2 && f->y2 == y2 && f->layer == layer &&
         f->columns == columns && f->rows == rows && f->GetBorderMask() == GetBorderMask();
}

void oFrame::Exchange(oAny* other)
{
  if (oFrame* f = other ? other->ToFrame() : nullptr)
    std::swap(*this, *f);
}

// ---- geometry ----

cBox oFrame::GetBoundingBox() const
{
  cBox box;
  box.Set(x1, y1, x2, y2);
  // The outline is drawn with a width and reaches past the corner lines, so the box is grown to
  // take it in.
  box.Inflate(OutlineWidth);
  return box;
}

void oFrame::GetCenter(int32_t& cx, int32_t& cy) const
{
  // On an axis with a marked side the centre is that side, x1 or y1 being tested first. Otherwise
  // it is the midpoint, added in 64 bits so that large coordinates cannot overflow.
  const tMarkedSides sides = DecodeCornerMarks(GetFlags());
  cx = sides.x1 ? x1 : sides.x2 ? x2 : int32_t((int64_t(x1) + x2) / 2);
  cy = sides.y1 ? y1 : sides.y2 ? y2 : int32_t((int64_t(y1) + y2) / 2);
}

// The corners are not sorted again here, so a turn may leave x1 greater than x2; GetOutline sorts
// them whenever it is asked. A null transformation changes nothing.
bool oFrame::Transform(const cTransformation* transformation)
{
  if (!transformation)
    return true;
  transformation->TransformPoint(x1, y1);
  transformation->TransformPoint(x2, y2);
  if (transformation->rotation.IsMirrored())
    layer = uint8_t(GetMirroredLayer(this, layer));
  return true;
}

// Works through GetOutline, so the marks decide whether the whole frame or just the grabbed sides
// move, and the result agrees with what Draw shows during the drag. Corners 0 and 2 are the lower
// left and upper right.
void oFrame::TransformUndoable(const cTransformation& transformation, bool)
{
  ModifyObjectUndoable(this, [this, transformation] {
    tPoint outer[4];
    GetOutline(outer, nullptr, transformation);
    SetCorners(outer[0].x, outer[0].y, outer[2].x, outer[2].y);
  });
}

// ---- drawing ----

bool oFrame::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  // A visitor that declines the frame is not offered its lines and labels either.
  if (!visitor.Visit(this, transformation))
    return true;
  cObjectList wires, texts;
  Decompose(&wires, &texts, nullptr, IdentityTransformation);
  VisitGeneratedObjects(visitor, wires, texts);
  return true;
}

void oFrame::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& dragged)
{
  const cTransformation& transformation = DragTransformationOf(locked, dragged);
  // A negative result means the layer is not shown, and then nothing is drawn.
  if (GetShownDrawLayer(settings, layer, transformation) >= 0)
    Decompose(nullptr, nullptr, &device, transformation);
}

bool oFrame::IsHidden(AnyPlotDevice& device) const
{
  // A layer outside the device's range hides the frame at once; the base class is asked only for
  // one inside it.
  return IsInFilteredLayerRange(device, layer) ? oAny::IsHidden(device) : true;
}

// ---- picking and marking ----

bool oFrame::MarkAtPoint(int32_t px, int32_t py, const cLayerSet&, bool selectedOnly, int options, uint8_t& outFlag)
{
  // ofMarkedInside lets this branch run once per marking, so a later call with another point does
  // not add further side marks.
  if (HasFlags(ofMarked) && !HasFlags(ofMarkedInside)) {
    SetFlags(ofMarkedInside);
    if (options & 0x4000000) {
      // Grabbed in an outer third, that edge follows; in a corner both of them.
      const uint32_t bits = CornerMarksAt(px, py, (int64_t(x1) + x2) / 2, (int64_t(y1) + y2) / 2,
                                          int64_t(x2) - x1, int64_t(y2) - y1);
      SetFlags(bits);
      if (!bits)
        return false;
      outFlag = 1;
    } else {
      SetFlags(ofPointMarks);
    }
  } else if (!HasFlags(ofMarked) && selectedOnly && HasFlags(ofSelectionTest)) {
    // 0x2F0 contains all four side marks, which GetOutline takes as moving the whole frame.
    SetFlags(0x2F0);
  }
  // True when one of the bits 0x10 to 0x80 is set, the same side marks GetOutline reads.
  return (GetFlags() & 0xFF) > 15;
}

// The distance to the nearest of the four outer edges is what counts, so a point in the middle of
// a large frame is far from it, and the inner lines and labels play no part.
void oFrame::CollectHits(int32_t px, int32_t py, cPickList& picks)
{
  if (!picks.Accepts(this))
    return;
  tPoint outer[4];
  GetOutline(outer, nullptr, IdentityTransformation);
  int32_t best = INT32_MAX;
  for (int i = 0; i < 4; ++i)
    best = std::min(best, DistancePointSegment(outer[i].x, outer[i].y, outer[(i + 1) % 4].x, outer[(i + 1) % 4].y,
                                               px, py));
  picks.Add(this, best);
}

uint32_t oFrame::SelectInPolygon(int32_t ax1, int32_t ax2, int32_t ay1, int32_t ay2, const cContour* polygon,
                                 const uint8_t* layerFlags, bool keep)
{
  tPoint outer[4];
  GetOutline(outer, nullptr, IdentityTransformation);
  // The selection works on the four outer corners, not on the strips or labels.
  return SelectPointsInPolygon(this, outer, 4, ax1, ax2, ay1, ay2, polygon, layerFlags, keep);
}

// ---- XML ----

void oFrame::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  // The last arguments, 0 for the lock and 1 for the borders, equal the values ReadXmlFrame starts
  // with, so an attribute missing from the file reads back the same. Keep the two in step.
  writer << "<frame" << m2s("x1", x1) << m2s("y1", y1) << m2s("x2", x2) << m2s("y2", y2)
         << XmlBoolAttribute("locked", locked, 0) << XmlIntAttribute("columns", columns)
         << XmlIntAttribute("rows", rows) << XmlIntAttribute("layer", layer)
         << XmlBoolAttribute("border-left", borderLeft, 1) << XmlBoolAttribute("border-top", borderTop, 1)
         << XmlBoolAttribute("border-right", borderRight, 1) << XmlBoolAttribute("border-bottom", borderBottom, 1);
  if (HasGroupRefs() && !writer.Omits(xoPersistentGroups)) {
    writer << XmlGroupRefsAttribute("grouprefs", QStringLiteral(" "), this);
    // Notes that the output really contains group references.
    writer.SetUsed(xuPersistentGroups);
  }
  writer << "/>\n";
}

// Collects the attributes in local variables and sets the frame once they are all read, because
// Set sorts the corners and needs both of them. Attributes that are absent leave 0, unlocked and
// four borders.
void ReadXmlFrame(cXmlReadContext& reader, oAny* owner)
{
  auto* frame = new oFrame(owner);
  int32_t corners[4] = {0, 0, 0, 0};
  int layer = 0, columns = 0, rows = 0;
  bool locked = false;
  bool borders[4] = {true, true, true, true};
  QString groupRefs;
  static const char* const cornerNames[] = {"x1", "y1", "x2", "y2"};
  static const char* const borderNames[] = {"border-bottom", "border-right", "border-top", "border-left"};
  ReadXmlAttributes(reader, [&](const QString& key, const QString& value, bool& valid) {
    for (int i = 0; i < 4; ++i) {
      if (key == QLatin1String(cornerNames[i])) {
        valid = ParseXmlPosition(value, corners[i]);
        return true;
      }
      if (key == QLatin1String(borderNames[i])) {
        valid = ParseXmlBoolKeeping(value, borders[i]);
        return true;
      }
    }
    int number = 0;
    if (key == QLatin1String("locked")) {
      valid = ParseXmlBoolKeeping(value, locked);
    } else if (key == QLatin1String("columns")) {
      // The bounds keep the count within the 8 signed bits in which Set stores it.
      valid = ParseXmlInt(value, number) && number >= -127 && number <= 127;
      if (valid)
        columns = number;
    } else if (key == QLatin1String("rows")) {
      // Rows are lettered, and 26 is the last count that still has a letter.
      valid = ParseXmlInt(value, number) && number >= -26 && number <= 26;
      if (valid)
        rows = number;
    } else if (key == QLatin1String("layer")) {
      // The layer is parsed for this frame, so the object has to exist before the attributes are
      // read.
      valid = ParseXmlLayerOf(frame, value, layer);
    } else if (key == QLatin1String("grouprefs")) {
      valid = ParseXmlString(value, groupRefs);
    } else {
      // Reports a name that is none of the frame's; a known name with a bad value goes through
      // valid instead.
      return false;
    }
    return true;
  });
  reader.SkipXmlElement();
  int mask = 0;
  // Bit i belongs to borderNames[i], so the order bottom, right, top, left must match the Border
  // constants that SetBorderMask tests. With only the right border off the mask is 1 + 4 + 8 = 13.
  for (int i = 0; i < 4; ++i)
    mask |= borders[i] ? 1 << i : 0;
  frame->Set(corners[0], corners[1], corners[2], corners[3], layer, columns, rows, mask);
  frame->SetLockedFlag(locked);
  // The frame is handed over last, when its corners, layer and lock are final.
  InsertXmlLayerObject(reader, owner, frame, groupRefs);
}

bool oFrame::IsIncludedInCopy(cGroupBuffer& buffer) const
{
  // The layer alone decides; the marks are not looked at here.
  return IsIncludedOnLayer(buffer, GetLayer());
}
