/*
 * Builds, edits, copies, frees and stores the routers' picture of the board: a layout of signals
 * and their segments, whose objects hang on one linked list per type. The Add functions link an
 * object at the front of its list and widen the segment's box, which only grows until
 * RecalculateBox rebuilds it. A segment has two links: next leads to the following segment of the
 * list, chain to fixed copper joined with it. In the job file links become marks, from which the
 * readers rebuild the lists in the order the writers used.
 */
#include "autorouter/arstruct.h"

#include "autorouter/armain.h"
#include "autorouter/arstat.h"
#include "checks/calcrat.h"
#include "files.h"
#include "geometry/contour.h"
#include "geometry/geomutils.h"
#include "geometry/shapes.h"
#include "model/recordsize.h"

#include <QMutexLocker>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr int kBoardLayerTop = 1;
constexpr int kBoardLayerBottom = 16;
constexpr int32_t kPadShapeRound = 1;
constexpr int32_t kPadShapeLong = 3;
constexpr int32_t kPadShapeOffset = 4;

// Zeroed records; null when memory runs out.
template <class T>
T* NewRecord()
{
  // Fields that the Add functions do not set rely on these zeroes. The record has to go back
  // through free, not delete.
  T* record = static_cast<T*>(std::calloc(1, sizeof(T)));
  return record;
}

// The newest record comes first, so a list built this way runs against the order of the calls:
// after two NewSegment calls, GetSegment with 1 gives the second segment.
template <class T>
void PushFront(T*& list, T* record)
{
  record->next = list;
  list = record;
}

template <class T>
T* LastOf(T* list)
{
  while (list && list->next)
    list = list->next;
  return list;
}

// The records are moved, not copied. The former owner must give up its head afterwards, or both
// lists would free them.
template <class T>
void AppendList(T*& list, T* tail)
{
  if (!tail)
    return;
  if (T* last = LastOf(list))
    last->next = tail;
  else
    list = tail;
}

template <class T>
void FreeList(T*& list)
{
  while (T* record = list) {
    list = record->next;
    std::free(record);
  }
}

// An empty box is inverted, with left above right and bottom above top. The first GrowBox then
// takes its corners unchanged, and merging an empty box into another has no effect.
void ClearBox(tSegment& segment)
{
  segment.left = segment.bottom = INT32_MAX;
  segment.right = segment.top = INT32_MIN;
}

// The corners may come in either order. They arrive in 64 bits because half widths are added to
// coordinates near the end of the range: 2147483000 + 1000 is cut to 2147483647 instead of
// wrapping to a negative edge.
void GrowBox(tSegment& segment, int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
  auto clamp = [](int64_t v) { return int32_t(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v))); };
  segment.left = std::min(segment.left, clamp(std::min(x1, x2)));
  segment.bottom = std::min(segment.bottom, clamp(std::min(y1, y2)));
  segment.right = std::max(segment.right, clamp(std::max(x1, x2)));
  segment.top = std::max(segment.top, clamp(std::max(y1, y2)));
}

void GrowBoxSquare(tSegment& segment, int32_t x, int32_t y, int64_t side)
{
  const int64_t half = side / 2;
  GrowBox(segment, int64_t(x) - half, int64_t(y) - half, int64_t(x) + half, int64_t(y) + half);
}

// Squares at both ends suffice, as the box around them also covers the straight piece between. A
// wire from (0,0) to (100,0) with width 10 gives left -5, bottom -5, right 105 and top 5.
void GrowByWire(tSegment& s, const tWire& w)
{
  const int64_t h = w.width / 2;
  GrowBox(s, int64_t(w.x1) - h, int64_t(w.y1) - h, int64_t(w.x1) + h, int64_t(w.y1) + h);
  GrowBox(s, int64_t(w.x2) - h, int64_t(w.y2) - h, int64_t(w.x2) + h, int64_t(w.y2) + h);
}

void GrowByArc(tSegment& s, const tArc& a)
{
  // The end points do not show how far an arc bows out, so its band is built as a temporary
  // contour and the bounds of that are taken.
  tContourList band(NewContour(ArcScratchRecords));
  if (!band)
    return;
  BuildArcContour(band.get(), ArcScratchRecords, a.cx, a.cy, a.radius, a.halfWidth, 0, a.startAngle,
                  a.endAngle - a.startAngle, false, a.roundEnds != 0, 0, 0);
  int32_t x1, y1, x2, y2;
  if (band->GetBounds(x1, y1, x2, y2, true))
    GrowBox(s, x1, y1, x2, y2);
}

void GrowByVia(tSegment& s, const tVia& v) { GrowBoxSquare(s, v.x, v.y, std::max(v.outerDiameter, v.innerDiameter)); }

// Shape and angle play no part: the box reaches one and a half times the largest diameter from the
// centre, so a diameter of 60 gives 90 to each side.
void GrowByPad(tSegment& s, const tPad& p)
{
  GrowBoxSquare(s, p.x, p.y, 3 * int64_t(std::max({p.topDiameter, p.innerDiameter, p.bottomDiameter})));
}

// The factor 3/2 is a little more than the square root of 2, so the box holds the pad at any
// angle. A pad of 100 by 100 has a half diagonal of about 71, and the box reaches 75.
void GrowBySmd(tSegment& s, const tSmd& m) { GrowBoxSquare(s, m.x, m.y, int64_t(std::max(m.dx, m.dy)) * 3 / 2); }

void GrowByPolygon(tSegment& s, const tArPolygon& p)
{
  int32_t x1, y1, x2, y2;
  if (p.contour && p.contour->GetBounds(x1, y1, x2, y2, true))
    GrowBox(s, int64_t(x1) - p.halfWidth, int64_t(y1) - p.halfWidth, int64_t(x2) + p.halfWidth,
            int64_t(y2) + p.halfWidth);
}

// The line lies half inside and half outside the radius: radius 50 and width 10 make a side of
// 110, which reaches 55 from the centre.
void GrowByCircle(tSegment& s, const tCircle& c) { GrowBoxSquare(s, c.x, c.y, int64_t(c.width) + 2 * int64_t(c.radius)); }

void GrowByRect(tSegment& s, const tRect& r) { GrowBoxSquare(s, r.x, r.y, int64_t(std::max(r.width, r.height)) * 3 / 2); }

// A full turn is 4096 units, so a quarter is 1024 and the right angles are the values whose low
// ten bits are zero. Bits above the twelfth are ignored by both tests.
bool IsRightAngle(uint16_t rotation) { return (rotation & 0x03FF) == 0; }
bool IsQuarterOrThreeQuarters(uint16_t rotation)
{
  const int angle = rotation & 0x0FFF;
  return angle == 1024 || angle == 3072;
}

// Polygons cannot go through FreeList, because each one owns a contour that would be lost with it.
void FreePolygons(tArPolygon*& list)
{
  while (tArPolygon* record = list) {
    list = record->next;
    std::free(record->contour);
    std::free(record);
  }
}

// The order of the source is kept. On failure out holds the copies made so far, ending in a null
// link.
template <class T>
bool CopyList(const T* source, T*& out)
{
  out = nullptr;
  T** tail = &out;
  for (; source; source = source->next) {
    T* copy = NewRecord<T>();
    if (!copy)
      return false;
    std::memcpy(static_cast<void*>(copy), source, sizeof(T));
    copy->next = nullptr;
    *tail = copy;
    tail = &copy->next;
  }
  return true;
}

bool CopyPolygons(const tArPolygon* source, tArPolygon*& out)
{
  if (!CopyList(source, out))
    return false;
  for (tArPolygon* p = out; p; p = p->next, source = source->next) {
    p->contour = nullptr;
    if (source->contour && !(p->contour = CopyContourList(source->contour)))
      return false;
  }
  return true;
}

// A copy of one segment's records without its links to other segments.
tSegment* CopySegment(const tSegment& source)
{
  tSegment* copy = NewRecord<tSegment>();
  if (!copy)
    return nullptr;
  *copy = source;
  // The assignment also brought the list heads of the source. They are cleared before the first
  // list is copied, so that the clean-up after a failure does not start from the source's lists.
  copy->next = copy->chain = nullptr;
  copy->wires = nullptr;
  copy->vias = nullptr;
  copy->pads = nullptr;
  copy->smds = nullptr;
  copy->polygons = nullptr;
  copy->circles = nullptr;
  copy->rects = nullptr;
  copy->arcs = nullptr;
  const bool ok = CopyList(source.wires, copy->wires) && CopyList(source.vias, copy->vias) &&
                  CopyList(source.pads, copy->pads) && CopyList(source.smds, copy->smds) &&
                  CopyPolygons(source.polygons, copy->polygons) && CopyList(source.circles, copy->circles) &&
                  CopyList(source.rects, copy->rects) && CopyList(source.arcs, copy->arcs);
  if (!ok) {
    FreeSegmentObjects(*copy);
    std::free(copy);
    return nullptr;
  }
  return copy;
}

void FreeSegment(tSegment* segment)
{
  FreeSegmentObjects(*segment);
  std::free(segment);
}

// Frees a segment and every segment of its chain.
void FreeSegmentWithChain(tSegment* segment)
{
  while (segment) {
    tSegment* chained = segment->chain;
    FreeSegment(segment);
    segment = chained;
  }
}

// If joined has a chain of its own, that comes along behind it. Its next link must already be
// cleared, which UnlinkSegment does.
void AppendToChain(tSegment& head, tSegment* joined)
{
  tSegment* last = &head;
  while (last->chain)
    last = last->chain;
  last->chain = joined;
}

} // namespace

// ---------------------------------------------------------------------------------
// Start-up size checks

void CheckRecordSizes(const char* module, const tRecordSize* records, size_t count)
{
  cRecordSizeCheck check(module);
  for (size_t i = 0; i < count; ++i)
    check.Check(records[i].actual, records[i].expected, records[i].name);
  check.Finish();
}

// These records go to the job file as raw images, so their sizes are part of the format.
// tArStatistics, for example, takes 40 bytes up to layers, 52 for thirteen 32-bit numbers and 24
// for three times, 116 in all.
void CheckAutorouterRecordSizes()
{
  const tRecordSize layoutRecords[] = {
      {"tLayout", sizeof(tLayout), 40}, {"tSignal", sizeof(tSignal), 32},       {"tSegment", sizeof(tSegment), 104},
      {"tWire", sizeof(tWire), 32},     {"tVia", sizeof(tVia), 40},             {"tPad", sizeof(tPad), 48},
      {"tSmd", sizeof(tSmd), 32},       {"tArPolygon", sizeof(tArPolygon), 32}, {"tCircle", sizeof(tCircle), 32},
      {"tRect", sizeof(tRect), 32},     {"tArc", sizeof(tArc), 72},
  };
  CheckRecordSizes("arstruct", layoutRecords, sizeof(layoutRecords) / sizeof(layoutRecords[0]));
  const tRecordSize statisticsRecords[] = {
      {"tArStatistics", sizeof(tArStatistics), 116},
      {"tPassDataRec", sizeof(tPassDataRec), 40},
  };
  CheckRecordSizes("arstat", statisticsRecords, sizeof(statisticsRecords) / sizeof(statisticsRecords[0]));
}

// ---------------------------------------------------------------------------------
// Creation

tLayout* NewLayout(cAutoMain& job)
{
  QMutexLocker lock(job.Mutex());
  tLayout* layout = NewRecord<tLayout>();
  if (!layout)
    return nullptr;
  // Each of the four lists starts with one empty segment, so that there is a place to add objects
  // to. FreeLayout copes with lists that are still null and locks the mutex a second time.
  if (!NewSegment(job, layout->obstacles) || !NewSegment(job, layout->outlines) ||
      !NewSegment(job, layout->routeRestricts) || !NewSegment(job, layout->viaRestricts)) {
    FreeLayout(job, layout);
    return nullptr;
  }
  return layout;
}

// Takes no lock, so the caller must hold the job mutex; NewSegmentLocked is the variant for
// callers that do not.
tSegment* NewSegment(cAutoMain&, tSegment*& list)
{
  tSegment* segment = NewRecord<tSegment>();
  if (!segment)
    return nullptr;
  ClearBox(*segment);
  segment->flags = kSegPresent;
  PushFront(list, segment);
  return segment;
}

tSegment* NewSegmentLocked(cAutoMain& job, tSegment*& list)
{
  QMutexLocker lock(job.Mutex());
  return NewSegment(job, list);
}

tSignal* NewSignal(cAutoMain& job, tLayout& layout, int number, int netClass, bool keep)
{
  QMutexLocker lock(job.Mutex());
  tSignal* signal = NewRecord<tSignal>();
  if (!signal)
    return nullptr;
  // The number is kept in 16 bits and the net class in 8, so they must lie within 0 to 65535 and 0
  // to 255. FindViaAt finds the signal by this number.
  signal->number = uint16_t(number);
  signal->netClass = uint8_t(netClass);
  signal->keep = keep ? 1 : 0;
  PushFront(layout.signalList, signal);
  return signal;
}

tWire* AddWire(cAutoMain& job, tSegment& segment, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
               int layer, bool shape)
{
  QMutexLocker lock(job.Mutex());
  tWire* wire = NewRecord<tWire>();
  if (!wire)
    return nullptr;
  // The wire takes over the segment's flags as they are now, without the kind bits. Later calls of
  // SetChainFlags change the segment alone, not its wires.
  wire->flags = uint8_t(segment.flags & ~kSegKindMask);
  wire->shape = shape ? 1 : 0;
  wire->layer = uint8_t(layer);
  wire->x1 = x1;
  wire->y1 = y1;
  wire->x2 = x2;
  wire->y2 = y2;
  wire->width = width;
  PushFront(segment.wires, wire);
  GrowByWire(segment, *wire);
  return wire;
}

tArc* AddArc(cAutoMain& job, tSegment& segment, int32_t x1, int32_t y1, int32_t x2, int32_t y2, double cx, double cy,
             int32_t width, int layer, bool direction, bool roundEnds, bool shape)
{
  QMutexLocker lock(job.Mutex());
  tArc* arc = NewRecord<tArc>();
  if (!arc)
    return nullptr;
  double radius = 0;
  // The angles and the radius follow from the end points and the centre. The radius is then
  // rounded to whole units, 99.6 to 100, while the exact end points stay in the record for
  // AddSegmentPoints.
  GetArcAngles(x1, y1, x2, y2, cx, cy, direction, arc->startAngle, arc->endAngle, &radius, false);
  arc->cx = cx;
  arc->cy = cy;
  arc->radius = int32_t(std::lround(radius));
  arc->halfWidth = width / 2;
  arc->x1 = x1;
  arc->y1 = y1;
  arc->x2 = x2;
  arc->y2 = y2;
  arc->roundEnds = roundEnds ? 1 : 0;
  arc->shape = shape ? 1 : 0;
  arc->layer = uint8_t(layer);
  PushFront(segment.arcs, arc);
  GrowByArc(segment, *arc);
  return arc;
}

tVia* AddVia(cAutoMain& job, tSegment& segment, int32_t x, int32_t y, int32_t outerDiameter, int32_t innerDiameter,
             int32_t drill, int firstLayer, int lastLayer, uint32_t shape)
{
  QMutexLocker lock(job.Mutex());
  tVia* via = NewRecord<tVia>();
  if (!via)
    return nullptr;
  via->flags = uint8_t(segment.flags & ~kSegKindMask);
  via->shape = shape;
  via->firstLayer = uint8_t(firstLayer);
  via->lastLayer = uint8_t(lastLayer);
  via->x = x;
  via->y = y;
  via->outerDiameter = outerDiameter;
  via->innerDiameter = innerDiameter;
  via->drill = drill;
  PushFront(segment.vias, via);
  GrowByVia(segment, *via);
  return via;
}

tPad* AddPad(cAutoMain& job, tSegment& segment, int32_t x, int32_t y, int32_t topDiameter, int32_t innerDiameter,
             int32_t bottomDiameter, int32_t drill, int32_t topShape, int32_t bottomShape, uint16_t& rotation,
             int32_t routeGroup)
{
  QMutexLocker lock(job.Mutex());
  tPad* pad = NewRecord<tPad>();
  if (!pad)
    return nullptr;
  // The angle is reduced for the caller too, as rotation is a reference. A round pad at 3072 and a
  // long pad at 2048 become 0; a long pad at 1024, an offset pad at 2048 and any pad at 512 keep
  // their angle.
  if (IsRightAngle(rotation)) {
    // A long pad turned by a quarter and an offset pad at any right angle look different
    // from the unrotated ones.
    const bool longTurned =
        (topShape == kPadShapeLong || bottomShape == kPadShapeLong) && IsQuarterOrThreeQuarters(rotation);
    const bool offset = topShape == kPadShapeOffset || bottomShape == kPadShapeOffset;
    if (!longTurned && !offset)
      rotation = 0;
  }
  pad->x = x;
  pad->y = y;
  pad->topDiameter = topDiameter;
  pad->innerDiameter = innerDiameter;
  pad->bottomDiameter = bottomDiameter;
  pad->drill = drill;
  pad->routeGroup = routeGroup;
  pad->topShape = topShape;
  pad->bottomShape = bottomShape;
  pad->angle = int16_t(rotation & 0x0FFF);
  PushFront(segment.pads, pad);
  GrowByPad(segment, *pad);
  return pad;
}

tSmd* AddSmd(cAutoMain& job, tSegment& segment, int32_t x, int32_t y, int32_t dx, int32_t dy, int layer, int roundness,
             uint16_t& rotation, int32_t routeGroup)
{
  QMutexLocker lock(job.Mutex());
  tSmd* smd = NewRecord<tSmd>();
  if (!smd)
    return nullptr;
  // A quarter turn is replaced by exchanged sides, so 100 by 40 at 1024 is stored as 40 by 100 at
  // 0. A half turn changes nothing but the angle. The caller sees the new rotation, but not the
  // exchanged sides.
  if (IsRightAngle(rotation)) {
    if (IsQuarterOrThreeQuarters(rotation))
      std::swap(dx, dy);
    rotation = 0;
  }
  smd->x = x;
  smd->y = y;
  smd->dx = dx;
  smd->dy = dy;
  smd->routeGroup = routeGroup;
  smd->layer = uint8_t(layer);
  smd->roundness = uint8_t(roundness);
  smd->angle = int16_t(rotation & 0x0FFF);
  PushFront(segment.smds, smd);
  GrowBySmd(segment, *smd);
  return smd;
}

tArPolygon* AddPolygon(cAutoMain& job, tSegment& segment, const cContour* contour, int32_t halfWidth,
                       uint32_t isolate, int layer, bool shape)
{
  // An empty contour gives null just as missing memory does; the caller cannot tell the two apart.
  if (!contour || contour->IsTerminator())
    return nullptr;
  QMutexLocker lock(job.Mutex());
  tArPolygon* polygon = NewRecord<tArPolygon>();
  if (!polygon)
    return nullptr;
  // The polygon owns a copy, so the caller keeps its contour and may free it.
  polygon->contour = CopyContourList(contour);
  if (!polygon->contour) {
    std::free(polygon);
    return nullptr;
  }
  polygon->halfWidth = halfWidth;
  polygon->isolate = isolate;
  polygon->layer = uint8_t(layer);
  polygon->shape = shape ? 1 : 0;
  PushFront(segment.polygons, polygon);
  GrowByPolygon(segment, *polygon);
  return polygon;
}

tCircle* AddCircle(cAutoMain& job, tSegment& segment, int32_t x, int32_t y, int32_t radius, int32_t width, int layer)
{
  QMutexLocker lock(job.Mutex());
  tCircle* circle = NewRecord<tCircle>();
  if (!circle)
    return nullptr;
  circle->x = x;
  circle->y = y;
  circle->radius = radius;
  circle->width = width;
  circle->layer = uint8_t(layer);
  PushFront(segment.circles, circle);
  GrowByCircle(segment, *circle);
  return circle;
}

tRect* AddRect(cAutoMain& job, tSegment& segment, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer,
               uint16_t& rotation)
{
  QMutexLocker lock(job.Mutex());
  tRect* rect = NewRecord<tRect>();
  if (!rect)
    return nullptr;
  // The corners may be given in any order, and the differences are formed in 64 bits. Halving
  // first makes the stored sides even: x from 0 to 101 gives a half width of 50, a width of 100
  // and a centre at 50.
  int32_t halfWidth = int32_t(std::llabs(int64_t(x2) - x1) / 2);
  int32_t halfHeight = int32_t(std::llabs(int64_t(y2) - y1) / 2);
  if (IsRightAngle(rotation)) {
    if (IsQuarterOrThreeQuarters(rotation))
      std::swap(halfWidth, halfHeight);
    rotation = 0;
  }
  rect->x = int32_t((int64_t(x1) + x2) / 2);
  rect->y = int32_t((int64_t(y1) + y2) / 2);
  rect->width = 2 * halfWidth;
  rect->height = 2 * halfHeight;
  rect->angle = int16_t(rotation & 0x0FFF);
  rect->layer = uint8_t(layer);
  PushFront(segment.rects, rect);
  GrowByRect(segment, *rect);
  return rect;
}

// ---------------------------------------------------------------------------------
// Combining and editing

tSegment* MergeSegments(cAutoMain& job, tSignal& signal, tSegment* a, tSegment* b)
{
  // The caller must go on with the returned segment, since either a or b may be the one that stays
  // in the signal's list. The other is then in its chain or freed.
  QMutexLocker lock(job.Mutex());
  // Existing copper stays a record of its own in the chain, so that writing the results
  // back can tell it from the new copper.
  if (a->flags & kSegFixed) {
    if (b->flags & kSegFixed) {
      UnlinkSegment(signal, b);
      AppendToChain(*a, b);
      return a;
    }
    UnlinkSegment(signal, a);
    AppendToChain(*b, a);
    return b;
  }
  if (b->flags & kSegFixed) {
    UnlinkSegment(signal, b);
    AppendToChain(*a, b);
    return a;
  }
  // Neither segment is fixed here, so b is dissolved: its objects move to a, whose box and flags
  // are widened to cover both.
  AppendList(a->wires, b->wires);
  AppendList(a->vias, b->vias);
  AppendList(a->pads, b->pads);
  AppendList(a->smds, b->smds);
  AppendList(a->polygons, b->polygons);
  AppendList(a->circles, b->circles);
  AppendList(a->rects, b->rects);
  AppendList(a->arcs, b->arcs);
  a->left = std::min(a->left, b->left);
  a->bottom = std::min(a->bottom, b->bottom);
  a->right = std::max(a->right, b->right);
  a->top = std::max(a->top, b->top);
  a->flags |= b->flags;
  // Fixed copper joined to b earlier hangs on its chain and has to move to a, or it would be lost
  // when b is freed.
  if (b->chain)
    AppendToChain(*a, b->chain);
  UnlinkSegment(signal, b);
  // Only the record itself is freed, because its lists now belong to a; FreeSegment would free
  // objects that a still uses.
  std::free(b);
  return a;
}

// Walking over the links rather than the segments makes the head of the list no special case. A
// segment that is not in the list leaves the list unchanged.
void UnlinkSegment(tSignal& signal, tSegment* segment)
{
  for (tSegment** link = &signal.segments; *link; link = &(*link)->next)
    if (*link == segment) {
      *link = segment->next;
      break;
    }
  // A segment put into a chain must not carry the rest of the signal's list with it.
  segment->next = nullptr;
}

void RotateWires(cAutoMain& job, tSegment& segment)
{
  QMutexLocker lock(job.Mutex());
  tWire* first = segment.wires;
  if (!first || !first->next)
    return;
  // The first wire goes to the end, so A, B, C becomes B, C, A. Repeated calls bring each wire to
  // the front in turn.
  segment.wires = first->next;
  first->next = nullptr;
  LastOf(segment.wires)->next = first;
}

void SetChainFlags(tSegment& segment, uint8_t mask, uint8_t value)
{
  for (tSegment* s = &segment; s; s = s->chain)
    s->flags = SetFlags(s->flags, mask, value);
}

void SetSignalFlags(tSignal& signal, uint8_t mask, uint8_t value)
{
  for (tSegment* s = signal.segments; s; s = s->next) {
    // Segments that were given up do not become targets again. The test looks at the head alone
    // and leaves out its whole chain with it; other flag values reach given-up segments as well.
    if (value == kSegTarget && (s->flags & kSegGivenUp))
      continue;
    SetChainFlags(*s, mask, value);
  }
}

// Needed after objects have been removed, because growing cannot take an edge back. The box covers
// the segment's own objects, not those of its chain.
void RecalculateBox(cAutoMain&, tSegment& segment)
{
  ClearBox(segment);
  for (const tWire* w = segment.wires; w; w = w->next)
    GrowByWire(segment, *w);
  for (const tVia* v = segment.vias; v; v = v->next)
    GrowByVia(segment, *v);
  for (const tPad* p = segment.pads; p; p = p->next)
    GrowByPad(segment, *p);
  for (const tSmd* m = segment.smds; m; m = m->next)
    GrowBySmd(segment, *m);
  for (const tArPolygon* p = segment.polygons; p; p = p->next)
    GrowByPolygon(segment, *p);
  for (const tCircle* c = segment.circles; c; c = c->next)
    GrowByCircle(segment, *c);
  for (const tRect* r = segment.rects; r; r = r->next)
    GrowByRect(segment, *r);
  for (const tArc* a = segment.arcs; a; a = a->next)
    GrowByArc(segment, *a);
}

bool CopySignalSegments(cAutoMain&, const tSignal& signal, tSegment*& out)
{
  out = nullptr;
  tSegment** tail = &out;
  for (const tSegment* s = signal.segments; s; s = s->next) {
    tSegment* copy = CopySegment(*s);
    if (!copy) {
      FreeSegments(out);
      return false;
    }
    *tail = copy;
    // The copy is linked before its chain is filled, so that FreeSegments can reach it if a
    // chained copy fails. On failure out is null again.
    tail = &copy->next;
    for (const tSegment* c = s->chain; c; c = c->chain) {
      tSegment* chained = CopySegment(*c);
      if (!chained) {
        FreeSegments(out);
        return false;
      }
      AppendToChain(*copy, chained);
    }
  }
  return true;
}

// Takes the pointer by reference and clears it, so a second call does nothing. The pointer is
// tested inside the lock, because another thread may be using the same layout.
void FreeLayout(cAutoMain& job, tLayout*& layout)
{
  QMutexLocker lock(job.Mutex());
  if (!layout)
    return;
  while (tSignal* signal = layout->signalList) {
    layout->signalList = signal->next;
    FreeSegments(signal->segments);
    std::free(signal);
  }
  FreeSegments(layout->obstacles);
  FreeSegments(layout->outlines);
  FreeSegments(layout->routeRestricts);
  FreeSegments(layout->viaRestricts);
  std::free(layout);
  layout = nullptr;
}

// Leaves the heads null, so the segment can be filled again or freed. The box, the flags and both
// links keep their values.
void FreeSegmentObjects(tSegment& segment)
{
  FreeList(segment.wires);
  FreeList(segment.vias);
  FreeList(segment.pads);
  FreeList(segment.smds);
  FreePolygons(segment.polygons);
  FreeList(segment.circles);
  FreeList(segment.rects);
  FreeList(segment.arcs);
}

void FreeSegments(tSegment*& list)
{
  while (tSegment* segment = list) {
    list = segment->next;
    FreeSegmentWithChain(segment);
  }
}

// ---------------------------------------------------------------------------------
// Queries

bool IsSegmentEmpty(const tSegment& s)
{
  // The chain is not looked at: a segment without objects counts as empty even when fixed copper
  // hangs on it.
  return !s.wires && !s.vias && !s.pads && !s.smds && !s.polygons && !s.circles && !s.rects && !s.arcs;
}

bool IsLoneContact(const tSegment& s)
{
  if (s.wires || s.vias)
    return false;
  const bool onePad = s.pads && !s.pads->next;
  const bool oneSmd = s.smds && !s.smds->next;
  return onePad != oneSmd;
}

// Counts from 1, as PickShortestConnection does when it numbers its groups. A number past the end
// gives null, and one below 1 gives the first segment.
tSegment* GetSegment(const tSignal& signal, int n)
{
  tSegment* segment = signal.segments;
  for (int i = 1; i < n && segment; ++i)
    segment = segment->next;
  return segment;
}

// On a hit, layer is changed to the far end of the via: a via from 1 to 4 entered with layer 4
// returns 1. Without a hit layer keeps its value.
tVia* FindViaAt(cAutoMain& job, int kind, int column, int row, int& layer)
{
  if (layer < 1 || layer > int(job.LastRouterLayer()) - 1 || !job.layout)
    return nullptr;
  const double grid = job.WorkingRecord().RoutingGrid;
  // The grid position is rounded to whole board units before the offset is taken off: column 12 on
  // a grid of 25.4 is 304.8 and becomes 305. The vias are compared for equality below, so a via
  // rounded otherwise would not be found.
  const int32_t x = int32_t(std::trunc(column * grid + 0.5)) - job.XOffset();
  const int32_t y = int32_t(std::trunc(row * grid + 0.5)) - job.YOffset();
  const tSignal* signal = job.layout->signalList;
  while (signal && signal->number != job.currentSignal)
    signal = signal->next;
  if (!signal)
    return nullptr;
  const tSegment* segment = signal->segments;
  // The search stops at the first present segment of this kind with a new path. Vias in later
  // segments or in its chain are not considered.
  while (segment && !((segment->flags & kSegKindMask) == kind && (segment->flags & kSegPresent) &&
                      (segment->flags & kSegNewPath)))
    segment = segment->next;
  if (!segment)
    return nullptr;
  for (tVia* via = segment->vias; via; via = via->next) {
    if (via->x != x || via->y != y)
      continue;
    if (via->firstLayer == layer) {
      layer = via->lastLayer;
      return via;
    }
    if (via->lastLayer == layer) {
      layer = via->firstLayer;
      return via;
    }
  }
  return nullptr;
}

namespace {

// The map leads from board layers to router layers, so which router layer counts as outer depends
// on the job and not on its number.
bool IsOuterRouterLayer(const cAutoMain& job, int layer, int boardLayer) { return job.LayerMap()[boardLayer] == layer; }

} // namespace

// The top is tested first, so it wins when both outer board layers map to the same router layer.
int32_t PadDiameterOnLayer(const cAutoMain& job, const tPad& pad, int layer)
{
  if (IsOuterRouterLayer(job, layer, kBoardLayerTop))
    return pad.topDiameter;
  if (IsOuterRouterLayer(job, layer, kBoardLayerBottom))
    return pad.bottomDiameter;
  return pad.innerDiameter;
}

// Pads have their own shape only on the two outer layers; on an inner one they count as round.
int32_t PadShapeOnLayer(const cAutoMain& job, const tPad& pad, int layer)
{
  if (IsOuterRouterLayer(job, layer, kBoardLayerTop))
    return pad.topShape;
  if (IsOuterRouterLayer(job, layer, kBoardLayerBottom))
    return pad.bottomShape;
  return kPadShapeRound;
}

// A via has one diameter for both outer layers and one for the layers between, unlike a pad with
// its three.
int32_t ViaDiameterOnLayer(const cAutoMain& job, const tVia& via, int layer)
{
  const bool outer = IsOuterRouterLayer(job, layer, kBoardLayerTop) || IsOuterRouterLayer(job, layer, kBoardLayerBottom);
  return outer ? via.outerDiameter : via.innerDiameter;
}

int32_t ViaShapeOnLayer(const cAutoMain& job, const tVia& via, int layer)
{
  const bool outer = IsOuterRouterLayer(job, layer, kBoardLayerTop) || IsOuterRouterLayer(job, layer, kBoardLayerBottom);
  return outer ? int32_t(via.shape) : kPadShapeRound;
}

namespace {

constexpr uint8_t kAllLayers = 255;

bool AddSegmentPoints(tRatsnestData& record, const tSegment& segment, uint16_t group)
{
  // The whole chain goes in under one group number, so fixed copper joined to a segment counts as
  // the same piece. Polygons, circles and rectangles contribute no points.
  for (const tSegment* s = &segment; s; s = s->chain) {
    for (const tWire* w = s->wires; w; w = w->next)
      if (!record.AddPoint(group, w->x1, w->y1, false, kAllLayers) ||
          !record.AddPoint(group, w->x2, w->y2, false, kAllLayers))
        return false;
    for (const tArc* a = s->arcs; a; a = a->next)
      if (!record.AddPoint(group, a->x1, a->y1, false, kAllLayers) ||
          !record.AddPoint(group, a->x2, a->y2, false, kAllLayers))
        return false;
    for (const tVia* v = s->vias; v; v = v->next)
      if (!record.AddPoint(group, v->x, v->y, true, kAllLayers))
        return false;
    for (const tPad* p = s->pads; p; p = p->next)
      if (!record.AddPoint(group, p->x, p->y, true, kAllLayers))
        return false;
    for (const tSmd* m = s->smds; m; m = m->next)
      if (!record.AddPoint(group, m->x, m->y, true, kAllLayers))
        return false;
  }
  return true;
}

// Looks only behind the given segment. The caller goes through the list from the front, so it
// meets the first piece of a group while its partners are still ahead.
bool HasLaterPiece(const tSegment* after, int16_t group)
{
  for (const tSegment* s = after; s; s = s->next)
    if (s->group == group && !(s->flags & kSegGivenUp))
      return true;
  return false;
}

} // namespace

// Leaves the next thing to join in nextConnection: the negative number of a ripped-up connection,
// a distance between two pieces, or kNoConnection if nothing was picked. False means that the
// points or the distances could not be prepared.
bool cAutoMain::PickShortestConnection(tSignal* signal)
{
  signal->nextConnection = kNoConnection;
  tRatsnestData record;
  int count = 0;
  int16_t smallestKept = 0;
  for (tSegment* s = signal->segments; s; s = s->next) {
    // Given-up segments are counted although they add no points, so that a group number is also
    // the position that GetSegment expects.
    ++count;
    if (!(s->flags & kSegGivenUp) && !AddSegmentPoints(record, *s, uint16_t(count)))
      return false;
    // A value of 0 or more is a distance from an earlier call and no longer holds.
    if (s->group >= 0) {
      s->group = kNoConnection;
    } else if (s->group < smallestKept) {
      // The pieces of a ripped-up connection are joined first, the oldest rip-up (the
      // most negative number) before the others.
      if (s->reroute || HasLaterPiece(s->next, s->group))
        smallestKept = s->group;
      else
        s->group = kNoConnection;
    }
  }
  if (smallestKept < 0) {
    signal->nextConnection = smallestKept;
    return true;
  }
  if (count <= 1)
    return true;
  const int prepared = record.PrepareDistances();
  // -1 is a failure. Any other value but 1 leaves no pair to choose, which still counts as
  // success.
  if (prepared == -1)
    return false;
  if (prepared != 1)
    return true;
  uint16_t groupA = 0, groupB = 0;
  int16_t distance = kNoConnection;
  // Both pieces and the signal get the same number, which ties the two segments to the connection
  // that was picked.
  if (record.FindShortestPair(groupA, groupB, distance)) {
    signal->nextConnection = distance;
    if (tSegment* a = GetSegment(*signal, groupA))
      a->group = distance;
    if (tSegment* b = GetSegment(*signal, groupB))
      b->group = distance;
  }
  return true;
}

// Stops at the first failure; the signals behind it keep the choice of the last run.
bool PickShortestConnections(cAutoMain& job, tLayout& layout)
{
  for (tSignal* signal = layout.signalList; signal; signal = signal->next)
    if (!job.PickShortestConnection(signal))
      return false;
  return true;
}

// ---------------------------------------------------------------------------------
// Job file

namespace {

// Links reach the file as marks (1: a record follows), never as addresses: a reader only
// tests them for zero, and the same state then always gives the same bytes.
template <class P>
void MarkLink(P*& link)
{
  if (link)
    link = reinterpret_cast<P*>(uintptr_t(1));
}

// Covers records whose one pointer is next. A record with further pointers needs an overload of
// its own, or their addresses would end up in the file.
template <class T>
void MarkLinks(T& record)
{
  MarkLink(record.next);
}

void MarkLinks(tArPolygon& record)
{
  MarkLink(record.next);
  MarkLink(record.contour);
}

void MarkLinks(tSegment& record)
{
  MarkLink(record.next);
  MarkLink(record.chain);
  MarkLink(record.wires);
  MarkLink(record.vias);
  MarkLink(record.pads);
  MarkLink(record.smds);
  MarkLink(record.polygons);
  MarkLink(record.circles);
  MarkLink(record.rects);
  MarkLink(record.arcs);
}

void MarkLinks(tSignal& record)
{
  MarkLink(record.next);
  MarkLink(record.segments);
}

void MarkLinks(tLayout& record)
{
  MarkLink(record.signalList);
  MarkLink(record.obstacles);
  MarkLink(record.outlines);
  MarkLink(record.routeRestricts);
  MarkLink(record.viaRestricts);
}

template <class T>
bool WriteRecord(const T* record, cFile& file)
{
  T marked;
  // The marks are set in a copy, as the live list still needs its links. memcpy takes the padding
  // bytes as they are in the record, where calloc has zeroed them.
  std::memcpy(static_cast<void*>(&marked), record, sizeof(T));
  MarkLinks(marked);
  return file.Write(&marked, sizeof(T), 1);
}

template <class T>
bool WriteList(const T* list, cFile& file)
{
  for (; list; list = list->next)
    if (!WriteRecord(list, file))
      return false;
  return true;
}

// Each record is followed by a 32-bit length and the contour bytes. A polygon without a contour
// still writes the length 0, and the reader goes by this length, not by the contour mark.
bool WritePolygons(const tArPolygon* list, cFile& file)
{
  for (; list; list = list->next) {
    const int32_t length = list->contour ? int32_t(GetContourListSize(list->contour)) : 0;
    if (!WriteRecord(list, file) || !file.Write(&length, sizeof(length), 1) ||
        (length > 0 && !file.Write(list->contour, 1, size_t(length))))
      return false;
  }
  return true;
}

// The list heads marked in the segment record tell the reader which lists follow. Their order must
// stay the same as in ReadSegmentRecord.
bool WriteSegment(const tSegment& segment, cFile& file)
{
  return WriteRecord(&segment, file) && WriteList(segment.wires, file) &&
         WriteList(segment.vias, file) && WriteList(segment.pads, file) && WriteList(segment.smds, file) &&
         WritePolygons(segment.polygons, file) && WriteList(segment.circles, file) &&
         WriteList(segment.rects, file) && WriteList(segment.arcs, file);
}

// Reads the records of a list whose head link was found set. A record's own link is only
// a mark that another record follows; it points to nothing read yet until that record
// is in, so a failure leaves a list that can be freed.
template <class T>
bool ReadList(T*& list, bool present, cFile& file)
{
  list = nullptr;
  T** tail = &list;
  while (present) {
    T* record = NewRecord<T>();
    if (!record)
      return false;
    if (!file.Read(record, sizeof(T), 1)) {
      std::free(record);
      return false;
    }
    present = record->next != nullptr;
    record->next = nullptr;
    *tail = record;
    tail = &record->next;
  }
  return true;
}

// The bytes left between the stream's position and its end; -1 when unknown.
long RemainingBytes(cFile& file)
{
  if (!file.stream)
    return -1;
  const long here = std::ftell(file.stream);
  // The end is found by moving there, so the old position must be restored before the next read.
  if (here < 0 || std::fseek(file.stream, 0, SEEK_END) != 0)
    return -1;
  const long end = std::ftell(file.stream);
  if (std::fseek(file.stream, here, SEEK_SET) != 0 || end < here)
    return -1;
  return end - here;
}

// Whether a block read from a file is a contour list that ends inside its length, so that
// walking it never leaves the block.
bool IsWholeContourList(const cContour* list, size_t length)
{
  // A contour is a record holding a count, followed by that many records; a count of 0 ends the
  // list. With five records and counts 3 at 0 and 0 at 4 the list is whole. With only four records
  // the walk ends at 4 without finding the 0, and the block is refused.
  const size_t records = length / sizeof(cContour);
  if (length % sizeof(cContour) != 0)
    return false;
  size_t at = 0;
  const int32_t* r = list->Records();
  while (at < records) {
    const int32_t count = r[2 * at];
    if (count == 0)
      return true;
    if (count < 0 || size_t(count) >= records - at)
      return false;
    at += size_t(count) + 1;
  }
  return false;
}

bool ReadPolygons(tArPolygon*& list, bool present, cFile& file)
{
  list = nullptr;
  tArPolygon** tail = &list;
  while (present) {
    tArPolygon* record = NewRecord<tArPolygon>();
    if (!record)
      return false;
    if (!file.Read(record, sizeof(tArPolygon), 1)) {
      std::free(record);
      return false;
    }
    present = record->next != nullptr;
    record->next = nullptr;
    // The mark read from the file is no address. It is cleared before the record is linked, as
    // FreePolygons would otherwise pass it to free if a later read fails.
    record->contour = nullptr;
    *tail = record;
    tail = &record->next;
    int32_t length = 0;
    if (!file.Read(&length, sizeof(length), 1))
      return false;
    if (length == 0)
      continue;
    // A length from the file is checked before anything is allocated for it.
    const long remaining = RemainingBytes(file);
    // If the remaining size is unknown, only the sign is tested here and a length that is too
    // large is left to the allocation or the read to refuse.
    if (length < 0 || (remaining >= 0 && length > remaining)) {
      file.SetError(feRead);
      return false;
    }
    cContour* contour = static_cast<cContour*>(std::malloc(size_t(length)));
    if (!contour) {
      file.SetError(feMemory);
      return false;
    }
    if (!file.Read(contour, 1, size_t(length))) {
      std::free(contour);
      return false;
    }
    // The counts inside the block come from the file as well, and later walks over the contour
    // follow them.
    if (!IsWholeContourList(contour, size_t(length))) {
      std::free(contour);
      file.SetError(feRead);
      return false;
    }
    record->contour = contour;
  }
  return true;
}

// One segment record with its object lists; the segment's own links to other segments
// are the caller's.
bool ReadSegmentRecord(tSegment& segment, cFile& file)
{
  // The marks are put aside and all heads cleared before the first list is read. A failure in any
  // list then leaves real lists or null behind, and the segment can be freed.
  tSegment links = segment;
  segment.wires = nullptr;
  segment.vias = nullptr;
  segment.pads = nullptr;
  segment.smds = nullptr;
  segment.polygons = nullptr;
  segment.circles = nullptr;
  segment.rects = nullptr;
  segment.arcs = nullptr;
  return ReadList(segment.wires, links.wires != nullptr, file) && ReadList(segment.vias, links.vias != nullptr, file) &&
         ReadList(segment.pads, links.pads != nullptr, file) && ReadList(segment.smds, links.smds != nullptr, file) &&
         ReadPolygons(segment.polygons, links.polygons != nullptr, file) &&
         ReadList(segment.circles, links.circles != nullptr, file) &&
         ReadList(segment.rects, links.rects != nullptr, file) && ReadList(segment.arcs, links.arcs != nullptr, file);
}

// Reads a segment with its own records, cleared links first.
tSegment* ReadOneSegment(cFile& file, bool& hasNext, bool& hasChain, bool& ok)
{
  ok = false;
  tSegment* segment = NewRecord<tSegment>();
  if (!segment)
    return nullptr;
  if (!file.Read(segment, sizeof(tSegment), 1)) {
    std::free(segment);
    return nullptr;
  }
  hasNext = segment->next != nullptr;
  hasChain = segment->chain != nullptr;
  // The object lists still hold marks at this point, so ReadSegmentRecord must run before the
  // segment is walked or freed.
  segment->next = segment->chain = nullptr;
  ok = true;
  return segment;
}

// The file holds a segment with its objects, then each member of its chain with its objects, then
// the next segment. The next mark of the head decides whether the loop goes on.
bool ReadSegmentsInto(tSegment*& list, bool present, cFile& file)
{
  list = nullptr;
  tSegment** tail = &list;
  while (present) {
    bool hasChain = false, ok = false;
    tSegment* segment = ReadOneSegment(file, present, hasChain, ok);
    if (!segment)
      return false;
    // The segment is linked before its records are read, so that whatever has been
    // read is reachable and freed with the list.
    *tail = segment;
    tail = &segment->next;
    if (!ReadSegmentRecord(*segment, file))
      return false;
    tSegment* last = segment;
    while (hasChain) {
      // A chained segment is in no list of its own, so its next mark is read and ignored.
      bool unusedNext = false;
      tSegment* chained = ReadOneSegment(file, unusedNext, hasChain, ok);
      if (!chained)
        return false;
      last->chain = chained;
      last = chained;
      if (!ReadSegmentRecord(*chained, file))
        return false;
    }
  }
  return true;
}

} // namespace

// An empty list writes nothing at all, so the reader must learn from a marked head whether there
// is something to read.
bool WriteSegments(const tSegment* list, cFile& file)
{
  for (; list; list = list->next)
    for (const tSegment* s = list; s; s = s->chain)
      if (!WriteSegment(*s, file))
        return false;
  return true;
}

// Expects at least one segment at the current position; the caller must know that the list was not
// empty when it was written.
bool ReadSegments(tSegment*& list, cFile& file) { return ReadSegmentsInto(list, true, file); }

// Takes no lock of its own; WriteJobState holds the job mutex around it. A job without a layout
// cannot be stored and gives false.
bool WriteLayout(cAutoMain& job, cFile& file)
{
  const tLayout* layout = job.layout;
  if (!layout)
    return false;
  if (!WriteRecord(layout, file))
    return false;
  for (const tSignal* signal = layout->signalList; signal; signal = signal->next)
    if (!WriteRecord(signal, file) || !WriteSegments(signal->segments, file))
      return false;
  return WriteSegments(layout->obstacles, file) && WriteSegments(layout->outlines, file) &&
         WriteSegments(layout->routeRestricts, file) && WriteSegments(layout->viaRestricts, file);
}

// The old layout is gone before the first byte is read. A failure later on leaves the job with the
// part read so far, which FreeLayout can release.
bool ReadLayout(cAutoMain& job, cFile& file)
{
  FreeLayout(job, job.layout);
  tLayout* layout = NewRecord<tLayout>();
  if (!layout)
    return false;
  if (!file.Read(layout, sizeof(tLayout), 1)) {
    std::free(layout);
    return false;
  }
  // The marks are copied and the layout cleared before the job gets it, so that other users of
  // job.layout find null or real lists, never a mark.
  const tLayout present = *layout;
  *layout = tLayout();
  {
    QMutexLocker lock(job.Mutex());
    job.layout = layout;
  }
  tSignal** tail = &layout->signalList;
  bool more = present.signalList != nullptr;
  while (more) {
    tSignal* signal = NewRecord<tSignal>();
    if (!signal)
      return false;
    if (!file.Read(signal, sizeof(tSignal), 1)) {
      std::free(signal);
      return false;
    }
    more = signal->next != nullptr;
    const bool segments = signal->segments != nullptr;
    signal->next = nullptr;
    signal->segments = nullptr;
    *tail = signal;
    tail = &signal->next;
    if (!ReadSegmentsInto(signal->segments, segments, file))
      return false;
  }
  // The four lists follow in the order of WriteLayout. Nothing in the file names them, so a
  // changed order would put obstacles into the wrong list unnoticed.
  return ReadSegmentsInto(layout->obstacles, present.obstacles != nullptr, file) &&
         ReadSegmentsInto(layout->outlines, present.outlines != nullptr, file) &&
         ReadSegmentsInto(layout->routeRestricts, present.routeRestricts != nullptr, file) &&
         ReadSegmentsInto(layout->viaRestricts, present.viaRestricts != nullptr, file);
}
