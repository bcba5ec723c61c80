#include "autorouter/arripup.h"

#include "autorouter/arbackup.h"
#include "autorouter/armain.h"
#include "autorouter/arpaint.h"
#include "autorouter/arrepaint.h"
#include "autorouter/arstat.h"
#include "autorouter/arstruct.h"
#include "autorouter/arwave.h"
#include "checks/designrules.h"

#include <QHash>
#include <QMutexLocker>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

int RepetitionScore(const cAutoMain& job, uint16_t signalNumber)
{
  // A count read from a damaged job file must not take the walk past the table.
  const int count = std::min<int>(job.ripupCount, kRipupHistorySize);
  const uint16_t* history = job.ripupHistory;
  int score = 0;
  for (int k = 0; k < count; ++k) {
    if (history[k] != signalNumber)
      continue;
    int run = 0;
    while (k - 1 - run >= 0 && history[k - 1 - run] == history[count - 1 - run])
      ++run;
    score = std::max(score, 1 + run);
  }
  return score;
}

void PushHistory(cAutoMain& job, uint16_t signalNumber)
{
  int count = std::min<int>(job.ripupCount, kRipupHistorySize);
  if (count == kRipupHistorySize) {
    std::memmove(job.ripupHistory, job.ripupHistory + 1, sizeof(job.ripupHistory[0]) * (kRipupHistorySize - 1));
    --count;
  }
  job.ripupHistory[count] = signalNumber;
  job.ripupCount = uint8_t(count + 1);
}

void ClearHistory(cAutoMain& job) { job.ripupCount = 0; }

void RipupSegment(cAutoMain& job, tSegment& segment)
{
  QMutexLocker lock(job.Mutex());
  for (tWire* wire = segment.wires; wire; wire = wire->next)
    if (!(wire->flags & kObjFixed)) {
      wire->flags |= kObjRippedUp;
      if (wire->flags & kObjNew)
        job.DrawLayoutWire(*wire, 0);
    }
  for (tVia* via = segment.vias; via; via = via->next)
    if (!(via->flags & kObjFixed)) {
      via->flags |= kObjRippedUp;
      if (via->flags & kObjNew)
        job.DrawLayoutVia(*via, 0);
    }
}

void UnripSegment(cAutoMain& job, tSegment& segment)
{
  QMutexLocker lock(job.Mutex());
  // The job's thread only marks what the canvas is to draw again.
  for (tWire* wire = segment.wires; wire; wire = wire->next)
    if (wire->flags & kObjRippedUp) {
      wire->flags &= uint8_t(~kObjRippedUp);
      if (wire->flags & kObjNew)
        job.DrawLayoutWire(*wire, 0);
    }
  for (tVia* via = segment.vias; via; via = via->next)
    if (via->flags & kObjRippedUp) {
      via->flags &= uint8_t(~kObjRippedUp);
      if (via->flags & kObjNew)
        job.DrawLayoutVia(*via, 0);
    }
}

namespace {

// Frees the records of the list that are not fixed; answers how many went.
template <class T>
int DropUnfixedRecords(T*& list)
{
  int dropped = 0;
  for (T** link = &list; *link;) {
    T* record = *link;
    if (record->flags & kObjFixed) {
      link = &record->next;
      continue;
    }
    *link = record->next;
    std::free(record);
    ++dropped;
  }
  return dropped;
}

} // namespace

bool DeleteRippedTracks(cAutoMain& job, tSegment& segment, int& removedVias)
{
  QMutexLocker lock(job.Mutex());
  const int wires = DropUnfixedRecords(segment.wires);
  removedVias = DropUnfixedRecords(segment.vias);
  return wires + removedVias > 0;
}

// ---- routing one connection

namespace {

double ArCellCentre(const cAutoMain& job, int index, int32_t origin)
{
  return std::trunc(index * job.WorkingRecord().RoutingGrid + 0.5) - origin;
}

// A statistics change of the rip-up figures, seen by the user interface at once.
template <class Change>
void ArRipupFigures(cAutoMain& job, Change change)
{
  QMutexLocker lock(job.Mutex());
  if (!job.statistics || !job.statistics->current)
    return;
  change(*job.statistics, *job.statistics->current);
  UpdateProgress(job);
}

int ArPendingRipups(const cAutoMain& job)
{
  return job.statistics ? job.statistics->pendingRipups : 0;
}

int ArSuccessfulRipups(const cAutoMain& job)
{
  return job.statistics ? job.statistics->ripupSuccesses : 0;
}

int ArPassRipups(const cAutoMain& job)
{
  return job.statistics && job.statistics->current ? job.statistics->current->ripups : 0;
}

bool ArHasSegment(const tSignal& signal, const tSegment* segment)
{
  for (const tSegment* s = signal.segments; s; s = s->next)
    if (s == segment)
      return true;
  return false;
}

void ArGrowBox(int64_t box[4], const tSegment& s)
{
  if (s.left > s.right)
    return;
  box[0] = std::min<int64_t>(box[0], s.left);
  box[1] = std::min<int64_t>(box[1], s.bottom);
  box[2] = std::max<int64_t>(box[2], s.right);
  box[3] = std::max<int64_t>(box[3], s.top);
}

double ArDistanceToSegment(double px, double py, double x1, double y1, double x2, double y2)
{
  const double dx = x2 - x1, dy = y2 - y1;
  const double length = dx * dx + dy * dy;
  double t = length > 0 ? ((px - x1) * dx + (py - y1) * dy) / length : 0.0;
  t = std::max(0.0, std::min(1.0, t));
  return std::hypot(px - (x1 + t * dx), py - (y1 + t * dy));
}

// Whether an axis-parallel box around the centre covers the point; a turned box counts
// with the square around its longer side.
bool ArBoxCovers(double px, double py, double cx, double cy, double width, double height, int angle,
                 double grow)
{
  if (angle != 0)
    width = height = std::max(width, height);
  return std::fabs(px - cx) <= width / 2 + grow && std::fabs(py - cy) <= height / 2 + grow;
}

bool ArArcCovers(double px, double py, const tArc& arc, double grow)
{
  const double reach = arc.halfWidth + grow;
  const double d = std::hypot(px - arc.cx, py - arc.cy);
  double a = std::atan2(py - arc.cy, px - arc.cx);
  const double turn = 2 * M_PI;
  while (a < arc.startAngle)
    a += turn;
  while (a >= arc.startAngle + turn)
    a -= turn;
  if (a <= arc.endAngle)
    return std::fabs(d - arc.radius) <= reach;
  return std::hypot(px - arc.x1, py - arc.y1) <= reach || std::hypot(px - arc.x2, py - arc.y2) <= reach;
}

// The clearances a signal's copper keeps to a new track: wire, wire to pad, wire to via.
struct tArClearance {
  int32_t wire = 0, wireToPad = 0, wireToVia = 0;
};

// What stands at the point on the layer in one piece of copper: 2 something that is never
// ripped up, 1 a track or via that may be, 0 nothing.
enum eArObjectKind { arkPad, arkSmd, arkRect, arkCircle, arkArc, arkVia, arkWire };

int ArObjectBlock(cAutoMain& job, int kind, const void* object, int layer, double px, double py, bool fixed,
                  const tArClearance& p)
{
  const double half = job.classWireWidth / 2.0;
  switch (kind) {
  case arkPad: {
    const tPad& pad = *static_cast<const tPad*>(object);
    const double d = PadDiameterOnLayer(job, pad, layer);
    return ArBoxCovers(px, py, pad.x, pad.y, d, d, 0, half + p.wireToPad) ? 2 : 0;
  }
  case arkSmd: {
    const tSmd& smd = *static_cast<const tSmd*>(object);
    return smd.layer == layer && ArBoxCovers(px, py, smd.x, smd.y, smd.dx, smd.dy, smd.angle, half + p.wireToPad)
               ? 2
               : 0;
  }
  case arkRect: {
    const tRect& rect = *static_cast<const tRect*>(object);
    return rect.layer == layer &&
                   ArBoxCovers(px, py, rect.x, rect.y, rect.width, rect.height, rect.angle, half + p.wire)
               ? 2
               : 0;
  }
  case arkCircle: {
    const tCircle& circle = *static_cast<const tCircle*>(object);
    if (circle.layer != layer)
      return 0;
    const double d = std::hypot(px - circle.x, py - circle.y);
    return (circle.width == 0 ? d <= circle.radius + half + p.wire
                              : std::fabs(d - circle.radius) <= circle.width / 2.0 + half + p.wire)
               ? 2
               : 0;
  }
  case arkArc: {
    const tArc& arc = *static_cast<const tArc*>(object);
    return arc.layer == layer && ArArcCovers(px, py, arc, half + p.wire) ? 2 : 0;
  }
  case arkVia: {
    const tVia& via = *static_cast<const tVia*>(object);
    if ((via.flags & kObjRippedUp) || layer < via.firstLayer || layer > via.lastLayer)
      return 0;
    if (std::hypot(px - via.x, py - via.y) > ViaDiameterOnLayer(job, via, layer) / 2.0 + half + p.wireToVia)
      return 0;
    return fixed || (via.flags & kObjFixed) ? 2 : 1;
  }
  case arkWire: {
    const tWire& wire = *static_cast<const tWire*>(object);
    if ((wire.flags & kObjRippedUp) || wire.layer != layer)
      return 0;
    if (ArDistanceToSegment(px, py, wire.x1, wire.y1, wire.x2, wire.y2) > wire.width / 2.0 + half + p.wire)
      return 0;
    return fixed || (wire.flags & kObjFixed) ? 2 : 1;
  }
  default:
    return 0;
  }
}

// Every object of the piece with its kind and its extent (x1, y1, x2, y2).
template <class Visit>
void ArForEachObject(const tSegment& piece, Visit visit)
{
  for (const tPad* o = piece.pads; o; o = o->next) {
    const double r = 1.5 * std::max({o->topDiameter, o->innerDiameter, o->bottomDiameter});
    visit(arkPad, o, o->x - r, o->y - r, o->x + r, o->y + r);
  }
  for (const tSmd* o = piece.smds; o; o = o->next) {
    const double r = std::max(o->dx, o->dy);
    visit(arkSmd, o, o->x - r, o->y - r, o->x + r, o->y + r);
  }
  for (const tRect* o = piece.rects; o; o = o->next) {
    const double r = std::max(o->width, o->height);
    visit(arkRect, o, o->x - r, o->y - r, o->x + r, o->y + r);
  }
  for (const tCircle* o = piece.circles; o; o = o->next) {
    const double r = double(o->radius) + o->width;
    visit(arkCircle, o, o->x - r, o->y - r, o->x + r, o->y + r);
  }
  for (const tArc* o = piece.arcs; o; o = o->next) {
    const double r = double(o->radius) + o->halfWidth;
    visit(arkArc, o, o->cx - r, o->cy - r, o->cx + r, o->cy + r);
  }
  for (const tVia* o = piece.vias; o; o = o->next) {
    const double r = std::max(o->outerDiameter, o->innerDiameter);
    visit(arkVia, o, o->x - r, o->y - r, o->x + r, o->y + r);
  }
  for (const tWire* o = piece.wires; o; o = o->next) {
    const double r = o->width / 2.0;
    visit(arkWire, o, std::min(o->x1, o->x2) - r, std::min(o->y1, o->y2) - r, std::max(o->x1, o->x2) + r,
          std::max(o->y1, o->y2) + r);
  }
}

// 2 when an object of the piece is never ripped up, else 1 when a track or via may be.
int ArPieceBlock(cAutoMain& job, const tSegment& piece, int layer, double px, double py, bool fixed,
                 const tArClearance& p)
{
  int found = 0;
  ArForEachObject(piece, [&](int kind, const void* object, double, double, double, double) {
    if (found != 2)
      found = std::max(found, ArObjectBlock(job, kind, object, layer, px, py, fixed, p));
  });
  return found;
}

// The steps of the codes as the rip-up reads them: back along the way the probe came.
void ArBlockerStep(int code, int& dx, int& dy, int& dl)
{
  static const int8_t steps[10][3] = {{0, 0, 1},  {0, 0, -1}, {0, 1, 0},  {0, -1, 0}, {1, 0, 0},
                                      {-1, 0, 0}, {1, 1, 0},  {-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}};
  const int i = std::max(0, std::min(9, code - 6));
  dx = steps[i][0];
  dy = steps[i][1];
  dl = steps[i][2];
}

} // namespace

tArWindow ConnectionWindow(const cAutoMain& job, const tSignal& signal, const tSegment& segment,
                           const tSegment* target, int window)
{
  tArWindow w;
  w.x2 = job.matrix.MaxX();
  w.y2 = job.matrix.MaxY();
  if (window != 2)
    return w;
  int64_t box[4] = {INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
  ArGrowBox(box, segment);
  if (target) {
    ArGrowBox(box, *target);
  } else {
    for (const tSegment* s = signal.segments; s; s = s->next)
      if (s != &segment && !(s->flags & kSegGivenUp))
        ArGrowBox(box, *s);
  }
  if (box[0] > box[2])
    return w;
  const int64_t margin = job.WorkingRecord().windowMargin;
  w.x1 = std::max(0, job.GridCellOf(box[0] - margin, job.GridOriginX()));
  w.y1 = std::max(0, job.GridCellOf(box[1] - margin, job.GridOriginY()));
  w.x2 = std::min(w.x2, job.GridCellOf(box[2] + margin, job.GridOriginX()));
  w.y2 = std::min(w.y2, job.GridCellOf(box[3] + margin, job.GridOriginY()));
  return w;
}

namespace {

// Whether the point lies within reach of the piece's box.
bool ArNearBox(const tSegment& piece, double px, double py, double reach)
{
  return piece.left <= piece.right && px >= piece.left - reach && px <= piece.right + reach &&
         py >= piece.bottom - reach && py <= piece.top + reach;
}

// The clearances of every class, then of the outline and of the restricts, against the
// class being routed: they change with that class only.
const std::vector<int32_t>& ArBlockerClearances(cAutoMain& job)
{
  if (job.blockerClearanceClass == job.CurrentNetClass() && !job.blockerClearances.empty())
    return job.blockerClearances;
  int classes = job.designRules ? job.designRules->GetNetClasses().size() : 0;
  if (job.layout)
    for (const tSignal* s = job.layout->signalList; s; s = s->next)
      classes = std::max(classes, int(s->netClass) + 1);
  classes = std::max(1, classes);
  tSegment plain{};
  tSignal probe{};
  probe.segments = &plain;
  std::vector<int32_t>& out = job.blockerClearances;
  out.clear();
  auto add = [&] {
    SetupClearances(job, probe);
    out.insert(out.end(), {job.paint.wire, job.paint.wireToPad, job.paint.wireToVia});
  };
  for (int c = 0; c < classes; ++c) {
    probe.netClass = uint8_t(c);
    add();
  }
  probe.netClass = 0;
  for (uint8_t kind : {kSegOutline, kSegRouteRestrict}) {
    plain.flags = kind;
    add();
  }
  job.blockerClearanceClass = job.CurrentNetClass();
  return out;
}

tArClearance ArClearanceAt(const std::vector<int32_t>& table, size_t index)
{
  tArClearance c;
  if (3 * index + 2 < table.size()) {
    c.wire = table[3 * index];
    c.wireToPad = table[3 * index + 1];
    c.wireToVia = table[3 * index + 2];
  }
  return c;
}

} // namespace

// The pieces of copper in buckets of board area, in layout order: first the copper of no
// signal (list 0 to 3), then the signals'.
struct tArBlockerIndex {
  struct tEntry {
    tSignal* signal; // null for copper of no signal
    tSegment* segment;
    const tSegment* piece;
    int list;
    int kind;
    const void* object;
    bool operator==(const tEntry& o) const
    {
      return signal == o.signal && segment == o.segment && piece == o.piece && list == o.list &&
             kind == o.kind && object == o.object;
    }
  };
  // An object as the buckets were filled from it: the buckets are a function of these
  // in their order, the reach and the bucket grid alone (the tests read the objects
  // themselves, so a flag such as a rip-up mark changes nothing here).
  struct tObject {
    tEntry entry;
    double left, bottom, right, top;
    bool operator==(const tObject& o) const
    {
      return entry == o.entry && left == o.left && bottom == o.bottom && right == o.right && top == o.top;
    }
  };
  double x0 = 0, y0 = 0, size = 1;
  int columns = 0, rows = 0;
  // The buckets that are filled; the others stay empty, and a point in one of them is
  // looked up the slow way.
  int heldC1 = 0, heldR1 = 0, heldC2 = -1, heldR2 = -1;
  double reach = 0;
  // The buckets hold what objects, reach and grid say.
  bool filled = false;
  int fills = 0, partFills = 0, reuses = 0;
  std::vector<std::vector<tEntry>> buckets;
  std::vector<tObject> objects;
  // After a reading: objects from the first difference on as they were before it, and
  // where that difference lay.
  std::vector<tObject> before;
  size_t firstDifference = 0;
  std::vector<uint8_t> dirty;

  // The bucket of the point; null outside the index's area.
  const std::vector<tEntry>* At(double px, double py, bool& held) const
  {
    const int c = int(std::floor((px - x0) / size)), r = int(std::floor((py - y0) / size));
    held = c >= heldC1 && c <= heldC2 && r >= heldR1 && r <= heldR2;
    if (c < 0 || r < 0 || c >= columns || r >= rows)
      return nullptr;
    return &buckets[size_t(r) * size_t(columns) + size_t(c)];
  }
  // The filled buckets the object is sorted into.
  void Range(const tObject& o, int& c1, int& r1, int& c2, int& r2) const
  {
    c1 = std::max(heldC1, int(std::floor((o.left - reach - x0) / size)));
    c2 = std::min(heldC2, int(std::floor((o.right + reach - x0) / size)));
    r1 = std::max(heldR1, int(std::floor((o.bottom - reach - y0) / size)));
    r2 = std::min(heldR2, int(std::floor((o.top + reach - y0) / size)));
  }
  void Add(const tObject& o)
  {
    int c1, r1, c2, r2;
    Range(o, c1, r1, c2, r2);
    for (int r = r1; r <= r2; ++r)
      for (int c = c1; c <= c2; ++c)
        buckets[size_t(r) * size_t(columns) + size_t(c)].push_back(o.entry);
  }
  bool SameGrid(const tArBlockerIndex& o) const
  {
    return x0 == o.x0 && y0 == o.y0 && size == o.size && columns == o.columns && rows == o.rows &&
           heldC1 == o.heldC1 && heldR1 == o.heldR1 && heldC2 == o.heldC2 && heldR2 == o.heldR2 && reach == o.reach;
  }
};

namespace {

// Every object of the layout in layout order, compared with the list the index was
// filled from; from the first difference on the list takes the layout's objects, and
// what it held there goes to before. Answers whether the list was the layout's already.
bool ArReadBlockerObjects(cAutoMain& job, tArBlockerIndex& index)
{
  std::vector<tArBlockerIndex::tObject>& objects = index.objects;
  size_t n = 0;
  bool same = true;
  auto addPiece = [&](tSignal* q, tSegment* s, const tSegment* piece, int list) {
    ArForEachObject(*piece, [&](int kind, const void* object, double x1, double y1, double x2, double y2) {
      const tArBlockerIndex::tObject o{{q, s, piece, list, kind, object}, x1, y1, x2, y2};
      if (same && n < objects.size() && objects[n] == o) {
        ++n;
        return;
      }
      if (same) {
        index.before.assign(objects.begin() + std::ptrdiff_t(n), objects.end());
        index.firstDifference = n;
        objects.resize(n);
        same = false;
      }
      objects.push_back(o);
      ++n;
    });
  };
  tSegment* lists[] = {job.layout->obstacles, job.layout->outlines, job.layout->routeRestricts,
                       job.layout->viaRestricts};
  for (int k = 0; k < 4; ++k)
    for (tSegment* s = lists[k]; s; s = s->next)
      for (const tSegment* piece = s; piece; piece = piece->chain)
        addPiece(nullptr, s, piece, k);
  for (tSignal* q = job.layout->signalList; q; q = q->next)
    for (tSegment* s = q->segments; s; s = s->next)
      for (const tSegment* piece = s; piece; piece = piece->chain)
        addPiece(q, s, piece, -1);
  if (same && n != objects.size()) {
    index.before.assign(objects.begin() + std::ptrdiff_t(n), objects.end());
    index.firstDifference = n;
    objects.resize(n);
    same = false;
  }
  return same;
}

// After a reading that found the objects changed on the same grid: the objects that
// differ lie between the first difference and the longest run both lists end with, so
// a bucket none of those old or new objects reaches holds what it held, and only the
// others are filled again from the whole list, in its order. false (nothing done) when
// they are most of the buckets.
bool ArRefillChangedBuckets(tArBlockerIndex& index)
{
  const std::vector<tArBlockerIndex::tObject>& now = index.objects;
  const std::vector<tArBlockerIndex::tObject>& before = index.before;
  const size_t first = index.firstDifference;
  size_t common = 0;
  while (common < before.size() && first + common < now.size() &&
         before[before.size() - 1 - common] == now[now.size() - 1 - common])
    ++common;
  const size_t count = size_t(index.columns) * size_t(index.rows);
  if (index.buckets.size() != count)
    return false;
  index.dirty.assign(count, 0);
  int dc1 = INT_MAX, dr1 = INT_MAX, dc2 = INT_MIN, dr2 = INT_MIN;
  size_t marked = 0;
  const auto mark = [&](const tArBlockerIndex::tObject& o) {
    int c1, r1, c2, r2;
    index.Range(o, c1, r1, c2, r2);
    if (c1 > c2 || r1 > r2)
      return;
    dc1 = std::min(dc1, c1);
    dr1 = std::min(dr1, r1);
    dc2 = std::max(dc2, c2);
    dr2 = std::max(dr2, r2);
    for (int r = r1; r <= r2; ++r)
      for (int c = c1; c <= c2; ++c) {
        uint8_t& d = index.dirty[size_t(r) * size_t(index.columns) + size_t(c)];
        marked += d == 0;
        d = 1;
      }
  };
  for (size_t i = 0; i + common < before.size(); ++i)
    mark(before[i]);
  for (size_t i = first; i + common < now.size(); ++i)
    mark(now[i]);
  if (2 * marked > count)
    return false;
  for (size_t b = 0; b < count; ++b)
    if (index.dirty[b])
      index.buckets[b].clear();
  for (const tArBlockerIndex::tObject& o : now) {
    int c1, r1, c2, r2;
    index.Range(o, c1, r1, c2, r2);
    c1 = std::max(c1, dc1);
    r1 = std::max(r1, dr1);
    c2 = std::min(c2, dc2);
    r2 = std::min(r2, dr2);
    for (int r = r1; r <= r2; ++r)
      for (int c = c1; c <= c2; ++c) {
        const size_t b = size_t(r) * size_t(index.columns) + size_t(c);
        if (index.dirty[b])
          index.buckets[b].push_back(o.entry);
      }
  }
  return true;
}

// Every piece of copper of the layout in buckets of 16 cells a side over the routing
// area; with a window, only the buckets that the window's cells and their neighbours
// reach are filled, each as the whole index would hold it. A rip-up search on a large
// board reads a small window, and filling every bucket cost more than the search. An
// index filled before is filled again only when the layout's objects, the reach or the
// grid differ from what it was filled from.
void ArBuildBlockerIndex(cAutoMain& job, tArBlockerIndex& index, double reach, const tArWindow* window)
{
  tArBlockerIndex grid;
  grid.reach = reach;
  grid.size = 16 * job.WorkingRecord().RoutingGrid;
  grid.x0 = ArCellCentre(job, 0, job.GridOriginX()) - grid.size;
  grid.y0 = ArCellCentre(job, 0, job.GridOriginY()) - grid.size;
  grid.columns = job.matrix.MaxX() / 16 + 3;
  grid.rows = job.matrix.MaxY() / 16 + 3;
  grid.heldC1 = 0;
  grid.heldR1 = 0;
  grid.heldC2 = grid.columns - 1;
  grid.heldR2 = grid.rows - 1;
  if (window) {
    // A blocker test reads the cell of a step, one cell beyond the window at most, and
    // a diagonal's corner, half a cell further: two cells of room hold them all.
    const auto bucketOf = [&](int x, int y, int& c, int& r) {
      c = int(std::floor((ArCellCentre(job, x, job.GridOriginX()) - grid.x0) / grid.size));
      r = int(std::floor((ArCellCentre(job, y, job.GridOriginY()) - grid.y0) / grid.size));
    };
    int c1, r1, c2, r2;
    bucketOf(window->x1 - 2, window->y1 - 2, c1, r1);
    bucketOf(window->x2 + 2, window->y2 + 2, c2, r2);
    grid.heldC1 = std::max(grid.heldC1, c1);
    grid.heldR1 = std::max(grid.heldR1, r1);
    grid.heldC2 = std::min(grid.heldC2, c2);
    grid.heldR2 = std::min(grid.heldR2, r2);
  }
  // Not filled until the buckets hold the objects read, should the filling fail.
  const bool wasFilled = index.filled;
  index.filled = false;
  const bool sameObjects = ArReadBlockerObjects(job, index);
  const bool sameGrid = index.SameGrid(grid);
  if (wasFilled && sameObjects && sameGrid) {
    index.filled = true;
    ++index.reuses;
    return;
  }
  if (wasFilled && sameGrid && ArRefillChangedBuckets(index)) {
    index.filled = true;
    ++index.partFills;
    return;
  }
  index.x0 = grid.x0;
  index.y0 = grid.y0;
  index.size = grid.size;
  index.columns = grid.columns;
  index.rows = grid.rows;
  index.heldC1 = grid.heldC1;
  index.heldR1 = grid.heldR1;
  index.heldC2 = grid.heldC2;
  index.heldR2 = grid.heldR2;
  index.reach = grid.reach;
  const size_t count = size_t(index.columns) * size_t(index.rows);
  if (index.buckets.size() == count) {
    // The buckets keep their room: the next filling needs about as much.
    for (std::vector<tArBlockerIndex::tEntry>& bucket : index.buckets)
      bucket.clear();
  } else {
    index.buckets.assign(count, {});
  }
  for (const tArBlockerIndex::tObject& o : index.objects)
    index.Add(o);
  index.filled = true;
  ++index.fills;
}

} // namespace

int TestCellBlocker(cAutoMain& job, int x, int y, int layer, const tSignal* exclude, bool diagonal,
                    tSignal*& signal, tSegment*& segment)
{
  signal = nullptr;
  segment = nullptr;
  const double shift = diagonal ? job.WorkingRecord().RoutingGrid / 2 : 0.0;
  const double px = ArCellCentre(job, x, job.GridOriginX()) + shift;
  const double py = ArCellCentre(job, y, job.GridOriginY()) + shift;
  if (!job.layout)
    return 0;
  // Only pieces whose box comes within reach are looked at closely; the boxes hold the
  // objects' own extent.
  const std::vector<int32_t>& table = ArBlockerClearances(job);
  const size_t classes = table.size() / 3 - 2;
  const int32_t largest = table.empty() ? 0 : *std::max_element(table.begin(), table.end());
  const double reach = job.classWireWidth / 2.0 + largest + 1;
  // One object, or without one the whole piece.
  auto test = [&](tSignal* q, tSegment* s, const tSegment& piece, int list, int kind, const void* object) -> bool {
    if (!object && !ArNearBox(piece, px, py, reach))
      return false;
    if (q == exclude && q)
      return false;
    // Copper of no signal is never ripped up.
    const bool fixed = !q || (piece.flags & kSegFixed) != 0;
    const tArClearance clearance =
        ArClearanceAt(table, q ? size_t(q->netClass) : list == 0 ? 0 : classes + (list == 1 ? 0 : 1));
    const int block = object ? ArObjectBlock(job, kind, object, layer, px, py, fixed, clearance)
                             : ArPieceBlock(job, piece, layer, px, py, fixed, clearance);
    if (!q)
      return block != 0;
    if (block == 2 || (block == 1 && signal && signal != q))
      return true;
    if (block == 1 && !signal) {
      signal = q;
      segment = s;
    }
    return false;
  };
  bool blocked = false;
  bool held = false;
  const std::vector<tArBlockerIndex::tEntry>* entries = job.blockerIndex ? job.blockerIndex->At(px, py, held) : nullptr;
  if (job.blockerIndex && (held || !entries)) {
    if (entries)
      for (const tArBlockerIndex::tEntry& e : *entries)
        if ((blocked = test(e.signal, e.segment, *e.piece, e.list, e.kind, e.object)))
          break;
  } else {
    tSegment* lists[] = {job.layout->obstacles, job.layout->outlines, job.layout->routeRestricts,
                         job.layout->viaRestricts};
    for (int k = 0; k < 4 && !blocked; ++k)
      for (tSegment* s = lists[k]; s && !blocked; s = s->next)
        for (const tSegment* piece = s; piece && !blocked; piece = piece->chain)
          blocked = test(nullptr, s, *piece, k, 0, nullptr);
    for (tSignal* q = job.layout->signalList; q && !blocked; q = q->next)
      for (tSegment* s = q->segments; s && !blocked; s = s->next)
        for (const tSegment* piece = s; piece && !blocked; piece = piece->chain)
          blocked = test(q, s, *piece, -1, 0, nullptr);
  }
  if (blocked) {
    signal = nullptr;
    segment = nullptr;
    return 2;
  }
  return signal ? 1 : 0;
}

bool TestBlocker(cAutoMain& job, int x, int y, int layer, int code, const tSignal& routed, tSignal*& signal,
                 tSegment*& segment)
{
  int dx, dy, dl;
  ArBlockerStep(code, dx, dy, dl);
  if (code >= 12) {
    // The cell whose diagonal count guards the corner the step crosses.
    const int cx = x + std::min(dx, 0), cy = y + std::min(dy, 0);
    const int count = (job.matrix.GetCellChecked(cx, cy, layer) >> 6) & 3;
    if (count >= 2)
      return false;
    if (count == 1)
      return TestCellBlocker(job, cx, cy, layer, &routed, true, signal, segment) == 1;
  }
  const int nx = x + dx, ny = y + dy, nl = layer + dl;
  if (!job.matrix.Contains(nx, ny, nl) || (job.matrix.GetCell(nx, ny, nl) & 0x0F) == kArTerminal)
    return false;
  return TestCellBlocker(job, nx, ny, nl, &routed, false, signal, segment) == 1;
}

bool FindBlockerAt(cAutoMain& job, int x, int y, int layer, int direction, const tSignal& routed,
                   tSignal*& signal, tSegment*& segment)
{
  job.matrix.ReadNeighbourhood(x, y, layer);
  const int e = direction & ~4;
  for (int base : {e, e | 12})
    for (int flip : {0, 2, 3, 1})
      if (TestBlocker(job, x, y, layer, base ^ flip, routed, signal, segment))
        return true;
  return false;
}

namespace {
int ArSearchBlocker(cAutoMain& job, const tArWindow& window, const tSignal& routed, cArRipupProbe& probe,
                    tSignal*& signal, tSegment*& segment);
} // namespace

int FindRipupCandidate(cAutoMain& job, const tArWindow& window, const tSignal& routed, tSignal*& signal,
                       tSegment*& segment, bool ownQueue)
{
  signal = nullptr;
  segment = nullptr;
  if (!job.layout)
    return 0;
  cArBlockerIndexScope index(job, &window);
  cArRipupProbe probe(job, ownQueue);
  return ArSearchBlocker(job, window, routed, probe, signal, segment);
}

namespace {

// First in, first out over one block that grows: a probe floods much of a board, and a
// list of small blocks took a block from the heap every few elements. What has been
// taken out is dropped once it is most of the block.
class cArProbeFifo {
public:
  bool empty() const { return m_head == m_elements.size(); }
  size_t size() const { return m_elements.size() - m_head; }
  const tArSearchElement& front() const { return m_elements[m_head]; }
  void pop_front()
  {
    if (++m_head == m_elements.size()) {
      m_elements.clear();
      m_head = 0;
    }
  }
  void push_back(const tArSearchElement& element)
  {
    if (m_head >= 4096 && m_head * 2 >= m_elements.size()) {
      m_elements.erase(m_elements.begin(), m_elements.begin() + std::ptrdiff_t(m_head));
      m_head = 0;
    }
    m_elements.push_back(element);
  }
  void swap(cArProbeFifo& other)
  {
    m_elements.swap(other.m_elements);
    std::swap(m_head, other.m_head);
  }
  tArSearchElement* begin() { return m_elements.data() + m_head; }
  tArSearchElement* end() { return m_elements.data() + m_elements.size(); }

private:
  std::vector<tArSearchElement> m_elements;
  size_t m_head = 0;
};

} // namespace

// The probe's elements: those taken over from the job's queue in its order, those
// queued with a step cost (rising, as the cheapest element is always the one expanded),
// the phase-two seeds and the meeting points.
struct tArProbeLists {
  explicit tArProbeLists(cAutoMain& j) : job(j) {}
  cAutoMain& job;
  cArProbeFifo seeds;
  cArProbeFifo steps;
  cArProbeFifo phaseTwo;
  cArProbeFifo met;
  size_t size = 0;
  size_t capacity = 0;
  // The cells the latest first-phase expansion wrote, with what they held before: the
  // neighbourhood buffer is left as that expansion loaded it (the second phase loads
  // none), and it is loaded for it only before a second-phase step or when a search
  // ends.
  struct tWrite {
    size_t address;
    uint8_t before;
  };
  tWrite writes[16];
  int writeCount = 0;
  bool bufferPending = false;
  int floodX = 0, floodY = 0, floodLayer = 0;
};

namespace {

// Step costs stay this far from the two special costs.
constexpr int32_t kArProbeCostBound = 1 << 29;

// File-local, so that the hot steps are called directly and may be inlined.
void ArProbeWrite(tArProbeLists& q, const uint8_t* cells, size_t address, uint8_t value)
{
  q.writes[q.writeCount++] = {address, cells[address]};
  q.job.matrix.SetCellAt(address, value);
}

void ArProbeLoadBuffer(tArProbeLists& q)
{
  cArMatrix& matrix = q.job.matrix;
  const uint8_t* cells = matrix.CellData();
  uint8_t after[16];
  for (int k = q.writeCount - 1; k >= 0; --k) {
    after[k] = cells[q.writes[k].address];
    matrix.SetCellAt(q.writes[k].address, q.writes[k].before);
  }
  matrix.ReadNeighbourhood(q.floodX, q.floodY, q.floodLayer);
  for (int k = 0; k < q.writeCount; ++k)
    matrix.SetCellAt(q.writes[k].address, after[k]);
  q.bufferPending = false;
}

bool ArProbePop(tArProbeLists& q, tArSearchElement& element)
{
  cArProbeFifo* from;
  if (!q.met.empty())
    from = &q.met;
  else if (!q.seeds.empty() && (q.steps.empty() || q.seeds.front().cost <= q.steps.front().cost))
    from = &q.seeds; // on equal costs first, as queued first
  else if (!q.steps.empty())
    from = &q.steps;
  else if (!q.phaseTwo.empty())
    from = &q.phaseTwo;
  else
    return false;
  element = from->front();
  from->pop_front();
  --q.size;
  return true;
}

bool ArProbePush(tArProbeLists& q, const tArSearchElement& element)
{
  if (element.layer >= 16 || !q.job.matrix.LayerFlag(element.layer))
    return true;
  ++q.job.searchBudget.count;
  if (q.capacity != 0 && q.size >= q.capacity)
    return false;
  try {
    (element.cost == INT_MIN ? q.met : element.cost == INT_MAX ? q.phaseTwo : q.steps).push_back(element);
  } catch (const std::bad_alloc&) {
    return false;
  }
  ++q.size;
  return true;
}

bool ArProbeFloodStep(tArProbeLists& q, const uint8_t* cells, int x, int y, int layer, int code, uint8_t state,
                      size_t address)
{
  if (state != 0) {
    if (state <= 3)
      q.job.search.hitFlag = 1;
    return true;
  }
  ArProbeWrite(q, cells, address, uint8_t((cells[address] & 0xF0) | code));
  tArSearchElement next = q.job.search.current;
  next.cost += 1;
  next.x = int16_t(x);
  next.y = int16_t(y);
  next.layer = uint8_t(layer);
  next.direction = uint8_t(code);
  return ArProbePush(q, next);
}

bool ArProbeFlood(tArProbeLists& q)
{
  cAutoMain& job = q.job;
  tArSearchState& s = job.search;
  cArMatrix& matrix = job.matrix;
  const tArSearchElement e = s.current;
  const int x = e.x, y = e.y, l = e.layer;
  s.hitFlag = 0;
  const uint8_t* cells = matrix.CellData();
  const size_t a = matrix.CellAddress(x, y, l);
  const ptrdiff_t c = matrix.ColumnStride(), r = matrix.RowStride();
  const uint8_t self = cells[a];
  // The order and the corner guards of the maze search's neighbours; expanded cells lie
  // inside the matrix, so every planar neighbour is a cell of it. A step marks only the
  // low nibble of its own cell, which no later test of this cell reads.
  if (!ArProbeFloodStep(q, cells, x - 1, y, l, 10, cells[a - c] & 0x0F, a - c) ||
      !ArProbeFloodStep(q, cells, x, y + 1, l, 9, cells[a + r] & 0x0F, a + r) ||
      !ArProbeFloodStep(q, cells, x + 1, y, l, 11, cells[a + c] & 0x0F, a + c) ||
      !ArProbeFloodStep(q, cells, x, y - 1, l, 8, cells[a - r] & 0x0F, a - r))
    return false;
  if (!(cells[a - c] & kArDiagonalCount) &&
      !ArProbeFloodStep(q, cells, x - 1, y + 1, l, 15, cells[a - c + r] & 0x0F, a - c + r))
    return false;
  if (!(cells[a - c - r] & kArDiagonalCount) &&
      !ArProbeFloodStep(q, cells, x - 1, y - 1, l, 12, cells[a - c - r] & 0x0F, a - c - r))
    return false;
  if (!(self & kArDiagonalCount) && !ArProbeFloodStep(q, cells, x + 1, y + 1, l, 13, cells[a + c + r] & 0x0F, a + c + r))
    return false;
  if (!(cells[a - r] & kArDiagonalCount) &&
      !ArProbeFloodStep(q, cells, x + 1, y - 1, l, 14, cells[a + c - r] & 0x0F, a + c - r))
    return false;
  if (s.hitFlag) {
    ArProbeWrite(q, cells, a, uint8_t((self & ~0x0B) | 0x04));
    tArSearchElement seed = e;
    seed.cost = INT_MAX;
    if (!ArProbePush(q, seed))
      return false;
  }
  if (self & kArViaCount)
    return true;
  const int highest = job.HighestLayer();
  if (l == 0 && l >= highest)
    return true;
  // What ViaPossible reads; the self cell's low nibble written above is read by neither.
  matrix.ReadCellLayerStates(x, y);
  const uint8_t* layers = matrix.Neighbourhood().layerStates;
  if (l > 0 && ViaPossible(job, l, l - 1) && !ArProbeFloodStep(q, cells, x, y, l - 1, 6, layers[l - 1] & 0x3F, a - 1))
    return false;
  if (l < highest && ViaPossible(job, l, l + 1) &&
      !ArProbeFloodStep(q, cells, x, y, l + 1, 7, layers[l + 1] & 0x3F, a + 1))
    return false;
  return true;
}

bool ArProbeThroughStep(tArProbeLists& q, const uint8_t* cells, int x, int y, int code, size_t address)
{
  const uint8_t state = cells[address] & 0x0F;
  if (state > 3 && state != kArTerminal)
    return true;
  q.job.matrix.SetCellAt(address, uint8_t((cells[address] & 0xF0) | code));
  tArSearchElement next = q.job.search.current;
  next.x = int16_t(x);
  next.y = int16_t(y);
  next.direction = uint8_t(code);
  next.cost = state == kArTerminal ? INT_MIN : next.cost + 1;
  return ArProbePush(q, next);
}

bool ArProbeThrough(tArProbeLists& q)
{
  cArMatrix& matrix = q.job.matrix;
  const tArSearchElement& e = q.job.search.current;
  const int x = e.x, y = e.y;
  const uint8_t* cells = matrix.CellData();
  const size_t a = matrix.CellAddress(x, y, e.layer);
  const ptrdiff_t c = matrix.ColumnStride(), r = matrix.RowStride();
  return ArProbeThroughStep(q, cells, x - 1, y, 10, a - c) && ArProbeThroughStep(q, cells, x, y + 1, 9, a + r) &&
         ArProbeThroughStep(q, cells, x + 1, y, 11, a + c) && ArProbeThroughStep(q, cells, x, y - 1, 8, a - r);
}

} // namespace

cArRipupProbe::cArRipupProbe(cAutoMain& job, bool ownLists) : m_job(job)
{
  tArSearchQueue* queue = job.SearchSet();
  const cArMatrix& m = job.matrix;
  // A compacting queue drops elements the lists would keep.
  if (!ownLists || !queue || !m.HasMatrix() || job.searchBudget.enabled ||
      int64_t(m.MaxX() + 1) * (m.MaxY() + 1) * m.Layers() >= kArProbeCostBound)
    return;
  std::unique_ptr<tArProbeLists> lists(new tArProbeLists(job));
  lists->capacity = queue->Capacity();
  bool fits = true;
  tArSearchElement e;
  while (queue->QueuePop(e)) {
    fits = fits && e.cost > -kArProbeCostBound && e.cost < kArProbeCostBound;
    lists->seeds.push_back(e);
  }
  lists->size = lists->seeds.size();
  if (!fits) {
    const int32_t count = job.searchBudget.count;
    for (const tArSearchElement& seed : lists->seeds)
      queue->QueuePush(seed);
    job.searchBudget.count = count;
    return;
  }
  m_lists = lists.release();
  m_active = true;
}

cArRipupProbe::~cArRipupProbe()
{
  if (!m_lists)
    return;
  if (tArSearchQueue* queue = m_job.SearchSet()) {
    const int32_t count = m_job.searchBudget.count;
    tArSearchElement e;
    while (ArProbePop(*m_lists, e))
      if (!queue->QueuePush(e))
        break;
    m_job.searchBudget.count = count;
  }
  delete m_lists;
}

int cArRipupProbe::Search(int x1, int y1, int x2, int y2, int& x, int& y, int& layer, int& direction, int phase)
{
  if (!m_active)
    return RipupProbeSearch(m_job, x1, y1, x2, y2, x, y, layer, direction, phase);
  cArMatrix& matrix = m_job.matrix;
  if (!m_job.SearchSet() || !matrix.HasMatrix())
    return 0;
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, matrix.MaxX());
  y2 = std::min(y2, matrix.MaxY());
  tArProbeLists& q = *m_lists;
  tArSearchElement& e = m_job.search.current;
  int result = 0;
  while (ArProbePop(q, e)) {
    if (e.cost == INT_MIN) {
      x = e.x;
      y = e.y;
      layer = e.layer;
      direction = e.direction;
      result = 1;
      break;
    }
    if (e.cost == INT_MAX) {
      // Nothing but the other phase-two seeds is left: they become one bucket of cost 0.
      for (tArSearchElement& seed : q.phaseTwo)
        seed.cost = 0;
      q.steps.swap(q.phaseTwo);
      phase = 1;
      e.cost = 0;
    }
    if (e.x > x1 && e.x < x2 && e.y > y1 && e.y < y2 && e.layer < matrix.Layers()) {
      bool expanded;
      if (phase) {
        if (q.bufferPending)
          ArProbeLoadBuffer(q);
        expanded = ArProbeThrough(q);
      } else {
        q.writeCount = 0;
        q.floodX = e.x;
        q.floodY = e.y;
        q.floodLayer = e.layer;
        q.bufferPending = true;
        expanded = ArProbeFlood(q);
      }
      if (!expanded) {
        result = -1;
        break;
      }
    }
  }
  if (q.bufferPending)
    ArProbeLoadBuffer(q);
  return result;
}

int cArRipupProbe::MeetableTargets(int x1, int y1, int x2, int y2) const
{
  const cArMatrix& m = m_job.matrix;
  if (!m_active || m_lists->capacity != 0 || !m.HasMatrix())
    return -1;
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, m.MaxX());
  y2 = std::min(y2, m.MaxY());
  const uint8_t* cells = m.CellData();
  // A seed is expanded whatever its cell holds; the rip-up step's seeds stand on cells
  // it made copper, and any other seed leaves the count unknown.
  for (const tArSearchElement& seed : m_lists->seeds)
    if (!m.Contains(seed.x, seed.y, seed.layer) || (cells[m.CellAddress(seed.x, seed.y, seed.layer)] & 0x0F) > 3)
      return -1;
  const ptrdiff_t c = m.ColumnStride(), r = m.RowStride();
  const auto expanded = [&](int x, int y, size_t address) {
    return x > x1 && x < x2 && y > y1 && y < y2 && (cells[address] & 0x0F) <= 3;
  };
  if (x1 > x2 || y1 > y2)
    return 0;
  // A row of the window is one run of bytes, each cell its states and then its costs.
  // Eight bytes are tested at a time for a state byte that holds a target, and only
  // such a byte is looked at on its own: most of a board holds none.
  const int layers = m.Layers();
  const size_t cellBytes = size_t(2 * layers);
  const size_t rowBytes = size_t(x2 - x1 + 1) * cellBytes;
  // 1 in every cost byte, which keeps it from passing for a target; eight more for a word
  // that reaches past the row.
  std::vector<uint8_t> costBytes(rowBytes + 8, 1);
  for (size_t k = 0; k < rowBytes; ++k)
    costBytes[k] = k % cellBytes >= size_t(layers) ? 1 : 0;
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  int count = 0;
  const auto test = [&](size_t rowStart, int y, size_t k) {
    const size_t a = rowStart + k;
    if (costBytes[k] || (cells[a] & 0x0F) != kArTerminal)
      return;
    const int x = x1 + int(k / cellBytes);
    if (expanded(x - 1, y, a - c) || expanded(x, y + 1, a + r) || expanded(x + 1, y, a + c) ||
        expanded(x, y - 1, a - r))
      ++count;
  };
  for (int y = y1; y <= y2; ++y) {
    const size_t rowStart = m.CellAddress(x1, y, 0);
    size_t k = 0;
    for (; k + 8 <= rowBytes; k += 8) {
      uint64_t word, mask;
      std::memcpy(&word, cells + rowStart + k, 8);
      std::memcpy(&mask, costBytes.data() + k, 8);
      // A byte of 0 where a state byte holds a target.
      const uint64_t v = ((word & (0x0F * kOnes)) ^ (kArTerminal * kOnes)) | mask;
      if (((v - kOnes) & ~v & (0x80 * kOnes)) == 0)
        continue;
      for (size_t j = k; j < k + 8; ++j)
        test(rowStart, y, j);
    }
    for (; k < rowBytes; ++k)
      test(rowStart, y, k);
  }
  return count;
}

cArBlockerIndexScope::cArBlockerIndexScope(cAutoMain& job, const tArWindow* window) : m_job(job)
{
  const std::vector<int32_t>& table = ArBlockerClearances(job);
  const int32_t largest = table.empty() ? 0 : *std::max_element(table.begin(), table.end());
  if (job.layout && job.matrix.HasMatrix()) {
    if (!job.keepBlockerIndex)
      m_index = std::make_shared<tArBlockerIndex>();
    else if (!(m_index = job.keptBlockerIndex))
      m_index = job.keptBlockerIndex = std::make_shared<tArBlockerIndex>();
    ArBuildBlockerIndex(job, *m_index, job.classWireWidth / 2.0 + largest + 1, window);
    job.blockerIndex = m_index.get();
  }
}

cArBlockerIndexScope::~cArBlockerIndexScope()
{
  if (m_index && m_job.blockerIndex == m_index.get())
    m_job.blockerIndex = nullptr;
}

void ArKeptBlockerIndexCounts(const cAutoMain& job, int& fills, int& partFills, int& reuses)
{
  fills = job.keptBlockerIndex ? job.keptBlockerIndex->fills : 0;
  partFills = job.keptBlockerIndex ? job.keptBlockerIndex->partFills : 0;
  reuses = job.keptBlockerIndex ? job.keptBlockerIndex->reuses : 0;
}

namespace {

int ArSearchBlocker(cAutoMain& job, const tArWindow& window, const tSignal& routed, cArRipupProbe& probe,
                    tSignal*& signal, tSegment*& segment)
{
  // On a board with large pours the probe's second phase goes on through all of their
  // copper after the last target it could meet; the search that would run it empty can
  // only answer that nothing more was met.
  const int meetable = probe.MeetableTargets(window.x1, window.y1, window.x2, window.y2);
  int met = 0;
  int searches = 0;
  int bestScore = INT_MAX;
  for (;;) {
    int x = 0, y = 0, layer = 0, direction = 0;
    const int found =
        probe.Search(window.x1, window.y1, window.x2, window.y2, x, y, layer, direction, searches ? 1 : 0);
    ++searches;
    if (found < 0)
      return -1;
    if (found == 0)
      break;
    tSignal* s = nullptr;
    tSegment* g = nullptr;
    if (FindBlockerAt(job, x, y, layer, direction, routed, s, g)) {
      const int score = RepetitionScore(job, s->number);
      if (score < bestScore) {
        bestScore = score;
        signal = s;
        segment = g;
      }
    }
    if (searches % 32 == 0 && !job.PollStop())
      return -1;
    if (signal && (bestScore == 0 || bestScore < searches / 16))
      break;
    if (++met == meetable)
      break;
  }
  return signal ? 1 : 0;
}

} // namespace

bool TakeSignalOut(cAutoMain& job, tSignal& signal)
{
  if (RemoveSignalFromMatrix(job, signal))
    return true;
  if (++job.matrix.inexactRemovals < 3)
    return true;
  if (!job.layout)
    return false;
  // Saturated counts cannot be taken back: the matrix anew, the signal left out.
  for (tSegment* s = signal.segments; s; s = s->next)
    SetChainFlags(*s, kSegPresent, 0);
  RepaintMatrix(job, *job.layout);
  for (tSegment* s = signal.segments; s; s = s->next)
    SetChainFlags(*s, kSegPresent, kSegPresent);
  return true;
}

void MarkSignalParts(tSignal& signal)
{
  for (tSegment* s = signal.segments; s; s = s->next)
    SetChainFlags(*s, kSegKindMask, kSegObstacle);
}

namespace {

void ArPaintKinds(tSignal& signal, tSegment& segment, tSegment* target)
{
  if (target) {
    SetSignalFlags(signal, kSegKindMask, kSegObstacle);
    SetChainFlags(*target, kSegKindMask, kSegTarget);
  } else {
    SetSignalFlags(signal, kSegKindMask, kSegTarget);
  }
  SetChainFlags(segment, kSegKindMask, kSegStart);
}

} // namespace

int RouteWithRipup(cAutoMain& job, tSignal& signal, tSegment& segment, const tArWindow& window, int level,
                   bool allowRipup, int& x, int& y, int& layer, int& direction)
{
  const int found = MazeSearch(job, window.x1, window.y1, window.x2, window.y2, x, y, layer, direction);
  if (found != 0 || !allowRipup)
    return found;
  const tArPassParams& w = job.WorkingRecord();
  if (uint32_t(level) >= w.mnRipupLevel || uint32_t(ArPendingRipups(job)) >= w.mnRipupTotal ||
      uint32_t(ArSuccessfulRipups(job)) >= w.mnRipupSteps)
    return 0;
  if (ArPendingRipups(job) == 0 && !SaveBestData(job))
    return -1;
  ReportRipup(job, level, 0, 0, 0, 0);
  tSignal* candidate = nullptr;
  tSegment* blocker = nullptr;
  int searched = -1;
  {
    cArTimedShare timed(job, tArTimeShares::probe);
    if (!job.matrix.SaveMatrix())
      return -1;
    // The probe marks the cells it queues; compaction would take them for expanded ones.
    job.searchBudget.enabled = 0;
    job.NewSearchSet();
    searched = PrepareConnection(job, signal) ? FindRipupCandidate(job, window, signal, candidate, blocker) : -1;
    job.searchBudget.enabled = 1;
    if (!job.matrix.RestoreMatrix())
      return -1;
    job.matrix.ClearWaveStates(window.x1, window.y1, window.x2, window.y2);
  }
  if (searched != 1)
    return searched;

  ReportRipup(job, level, 1, 0, 0, 0);
  const bool exact = RemoveSignalFromMatrix(job, *candidate);
  if (!exact)
    ++job.matrix.inexactRemovals;
  if (job.matrix.inexactRemovals >= 3) {
    RipupSegment(job, *blocker);
    RepaintMatrix(job, *job.layout);
    job.NewSearchSet();
    RemoveSignalFromMatrix(job, signal);
    ArPaintKinds(signal, segment, nullptr);
  } else {
    RipupSegment(job, *blocker);
    if (!AddSignalToMatrix(job, *candidate))
      return -1;
    job.NewSearchSet();
    RemoveSignalFromMatrix(job, signal);
  }
  if (!AddSignalToMatrix(job, signal))
    return -1;

  const int result = RouteWithRipup(job, signal, segment, window, level + 1, true, x, y, layer, direction);
  if (result < 0) {
    UnripSegment(job, *blocker);
    return result;
  }
  if (result == 0) {
    job.matrix.ClearWaveStates(window.x1, window.y1, window.x2, window.y2);
    RemoveSignalFromMatrix(job, *candidate);
    UnripSegment(job, *blocker);
    if (!AddSignalToMatrix(job, *candidate))
      return -1;
    ReportRipup(job, level, -1, 0, 0, 0);
    return 0;
  }
  PushHistory(job, candidate->number);
  ArRipupFigures(job, [](tArStatistics& s, tPassDataRec&) { ++s.ripupSuccesses; });
  blocker->reroute = 1;
  if (blocker->flags & kSegGivenUp) {
    blocker->flags &= uint8_t(~kSegGivenUp);
    UncountGivenUp(job);
  }
  if (blocker->group >= 0) {
    blocker->group = int16_t(std::max(-32768, -level - ArPassRipups(job)));
    candidate->nextConnection = blocker->group;
  }
  return result;
}

void RenumberGroup(tSignal& signal, int16_t from, int16_t to)
{
  for (tSegment* s = signal.segments; s; s = s->next)
    if (s->group == from)
      s->group = to;
}

void ReassembleSegment(cAutoMain& job, tSignal& signal, tSegment& segment, int& pieces)
{
  QMutexLocker lock(job.Mutex());
  QHash<int32_t, tSegment*> byRouteGroup;
  std::vector<tSegment*> changed{&segment};
  const uint8_t kind = segment.flags & kSegKindMask;
  auto pieceFor = [&](int32_t routeGroup, bool last) -> tSegment* {
    if (routeGroup != 0 && byRouteGroup.contains(routeGroup))
      return byRouteGroup.value(routeGroup);
    if (routeGroup == 0 && last)
      return &segment;
    tSegment* piece = NewSegment(job, signal.segments);
    if (!piece)
      return &segment;
    piece->flags = uint8_t(kSegPresent | kind);
    piece->group = segment.group;
    ++pieces;
    changed.push_back(piece);
    if (routeGroup != 0)
      byRouteGroup.insert(routeGroup, piece);
    return piece;
  };
  tPad* pads = segment.pads;
  segment.pads = nullptr;
  while (tPad* pad = pads) {
    pads = pad->next;
    pad->next = nullptr;
    tSegment* to = pieceFor(pad->routeGroup, pads == nullptr);
    tPad** tail = &to->pads;
    while (*tail)
      tail = &(*tail)->next;
    *tail = pad;
  }
  tSmd* smds = segment.smds;
  segment.smds = nullptr;
  while (tSmd* smd = smds) {
    smds = smd->next;
    smd->next = nullptr;
    tSegment* to = pieceFor(smd->routeGroup, smds == nullptr && segment.pads == nullptr);
    tSmd** tail = &to->smds;
    while (*tail)
      tail = &(*tail)->next;
    *tail = smd;
  }
  if (IsSegmentEmpty(segment) && signal.segments && signal.segments != &segment) {
    // The first segment's content moves into the emptied record, which keeps its place.
    tSegment* first = signal.segments;
    tSegment* next = segment.next;
    tSegment* chain = segment.chain;
    const int16_t group = segment.group;
    const int16_t reroute = segment.reroute;
    UnlinkSegment(signal, first);
    segment = *first;
    segment.next = next;
    segment.chain = chain;
    if (first->chain) {
      tSegment** tail = &segment.chain;
      while (*tail)
        tail = &(*tail)->chain;
      *tail = first->chain;
    }
    segment.group = group;
    segment.reroute = reroute;
    std::free(first);
    changed.erase(std::remove(changed.begin(), changed.end(), first), changed.end());
    --pieces;
  }
  for (tSegment* s : changed)
    RecalculateBox(job, *s);
}

bool SplitRippedSegment(cAutoMain& job, tSignal& signal, tSegment* segment, int& removedVias, int& pieces)
{
  QMutexLocker lock(job.Mutex());
  removedVias = 0;
  pieces = 0;
  std::vector<tSegment*> todo;
  if (segment)
    todo.push_back(segment);
  else
    for (tSegment* s = signal.segments; s; s = s->next)
      todo.push_back(s);
  for (tSegment* s : todo) {
    if (!(s->flags & kSegFixed)) {
      int vias = 0;
      if (DeleteRippedTracks(job, *s, vias)) {
        removedVias += vias;
        ReassembleSegment(job, signal, *s, pieces);
      }
    }
    // What was joined to the segment keeping its own record stands alone again.
    while (tSegment* chained = s->chain) {
      s->chain = chained->chain;
      chained->chain = nullptr;
      chained->next = s->next;
      s->next = chained;
      chained->group = s->group;
      ++pieces;
    }
    if (IsSegmentEmpty(*s)) {
      UnlinkSegment(signal, s);
      std::free(s);
      --pieces;
    } else {
      RecalculateBox(job, *s);
    }
  }
  return removedVias > 0 || pieces > 0;
}

namespace {

// The path's wire on the layer that ends at the cell and runs there over the point the
// connection meets. A meeting wire back along it would leave the stretch beyond the point
// doubled, and once the two copies are merged, a stub whose free end stops on the copper.
tWire* ArWireRunningOverMeetPoint(tSegment& path, int layer, int32_t cx, int32_t cy, int32_t tx, int32_t ty)
{
  for (tWire* wire = path.wires; wire; wire = wire->next) {
    if (wire->layer != layer)
      continue;
    int64_t ox = 0, oy = 0;
    if (wire->x2 == cx && wire->y2 == cy) {
      ox = wire->x1;
      oy = wire->y1;
    } else if (wire->x1 == cx && wire->y1 == cy) {
      ox = wire->x2;
      oy = wire->y2;
    } else {
      continue;
    }
    const int64_t ax = cx - ox, ay = cy - oy, bx = tx - ox, by = ty - oy;
    const int64_t along = ax * bx + ay * by;
    if (ax * by - ay * bx == 0 && along > 0 && along < ax * ax + ay * ay)
      return wire;
  }
  return nullptr;
}

// Ends the wire at the meeting point instead of the cell.
void ArShortenWireToMeetPoint(tWire& wire, int32_t cx, int32_t cy, int32_t tx, int32_t ty)
{
  if (wire.x2 == cx && wire.y2 == cy) {
    wire.x2 = tx;
    wire.y2 = ty;
  } else {
    wire.x1 = tx;
    wire.y1 = ty;
  }
}

} // namespace

tSegment* ConnectAtTerminal(cAutoMain& job, tSignal& signal, tSegment& path, int x, int y, int layer)
{
  int32_t boardX = 0, boardY = 0;
  bool differs = false;
  tSegment* hit = FindTerminalHit(job, signal, x, y, layer, boardX, boardY, differs);
  if (!hit)
    return hit;
  const int32_t cx = int32_t(ArCellCentre(job, x, job.GridOriginX()));
  const int32_t cy = int32_t(ArCellCentre(job, y, job.GridOriginY()));
  if (differs) {
    if (tWire* wire = ArWireRunningOverMeetPoint(path, layer, cx, cy, boardX, boardY)) {
      QMutexLocker lock(job.Mutex());
      ArShortenWireToMeetPoint(*wire, cx, cy, boardX, boardY);
      wire->flags |= kObjMeetsExisting;
      job.DrawLayoutWire(*wire, 0);
    } else if (tWire* wire = AddWire(job, path, cx, cy, boardX, boardY, job.classWireWidth, layer, false)) {
      QMutexLocker lock(job.Mutex());
      wire->flags |= kObjMeetsExisting;
      job.DrawLayoutWire(*wire, 0);
    }
    return hit;
  }
  // The end cell lies on the object reached, the middle of a wire along a grid line as
  // often as not: the path's own wire or via that ends there meets it, and the board's
  // wires must be split there too, or the two only touch and stay apart.
  QMutexLocker lock(job.Mutex());
  for (tWire* wire = path.wires; wire; wire = wire->next)
    if (wire->layer == layer && ((wire->x1 == cx && wire->y1 == cy) || (wire->x2 == cx && wire->y2 == cy)))
      wire->flags |= kObjMeetsExisting;
  for (tVia* via = path.vias; via; via = via->next)
    if (via->x == cx && via->y == cy)
      via->flags |= kObjMeetsExisting;
  if (const tArPolygon* plane = job.paint.hitPlane)
    AddPlaneVia(job, path, x, y, layer, *plane);
  return hit;
}

namespace {

// The target whose box lies nearest to the cell, when the end of a path met no object.
tSegment* NearestTarget(const cAutoMain& job, tSignal& signal, const tSegment& start, int x, int y)
{
  const double px = ArCellCentre(job, x, job.GridOriginX()), py = ArCellCentre(job, y, job.GridOriginY());
  tSegment* best = nullptr;
  double bestDistance = 0;
  for (tSegment* s = signal.segments; s; s = s->next) {
    if (s == &start || (s->flags & kSegKindMask) != kSegTarget)
      continue;
    const double dx = std::max({0.0, s->left - px, px - s->right});
    const double dy = std::max({0.0, s->bottom - py, py - s->top});
    const double d = std::hypot(dx, dy);
    if (!best || d < bestDistance) {
      best = s;
      bestDistance = d;
    }
  }
  return best;
}

} // namespace

namespace {

// A path that ends on the cell standing for an off-grid terminal goes on to the
// terminal's centre, or its last wire would stop beside the copper it was meant for.
void ArJoinOffGridTerminal(cAutoMain& job, tSegment& path, int column, int row, int layer)
{
  for (const tArOffGridTerminal& terminal : job.offGridTerminals) {
    if (terminal.column != column || terminal.row != row || (terminal.layer >= 0 && terminal.layer != layer))
      continue;
    const int32_t x = int32_t(ArCellCentre(job, column, job.GridOriginX()));
    const int32_t y = int32_t(ArCellCentre(job, row, job.GridOriginY()));
    if (x == terminal.x && y == terminal.y)
      return;
    if (tWire* wire = ArWireRunningOverMeetPoint(path, layer, x, y, terminal.x, terminal.y)) {
      QMutexLocker lock(job.Mutex());
      ArShortenWireToMeetPoint(*wire, x, y, terminal.x, terminal.y);
      job.DrawLayoutWire(*wire, 0);
    } else if (tWire* wire = AddWire(job, path, x, y, terminal.x, terminal.y, job.classWireWidth, layer, false)) {
      job.DrawLayoutWire(*wire, 0);
    }
    return;
  }
}

} // namespace

int RouteConnection(cAutoMain& job, tSignal& signal, tSegment*& segment, tSegment* target, int window,
                    bool allowRipup)
{
  if (ArPendingRipups(job) == 0) {
    ArRipupFigures(job, [](tArStatistics& s, tPassDataRec&) { s.ripupSuccesses = 0; });
    ClearHistory(job);
  }
  if (!target && segment->group < 0) {
    // A piece of a ripped-up connection: its tracks go and its contacts become pieces.
    const int16_t group = segment->group;
    std::vector<tSegment*> marked;
    for (tSegment* s = signal.segments; s; s = s->next)
      if (s->reroute)
        marked.push_back(s);
    for (tSegment* s : marked) {
      s->reroute = 0;
      int vias = 0, pieces = 0;
      SplitRippedSegment(job, signal, s, vias, pieces);
      ArRipupFigures(job, [&](tArStatistics& st, tPassDataRec& pass) {
        st.pendingRipups += pieces - 1;
        pass.ripups = uint16_t(std::min(0xFFFF, pass.ripups + 1));
        pass.vias = uint16_t(std::max(0, pass.vias - vias));
        // The connections the tracks made are open again.
        pass.routed = uint16_t(std::max(0, pass.routed - std::max(0, pieces)));
        pass.maxTotal = uint16_t(std::max<int>(pass.maxTotal, std::min(0xFFFF, st.pendingRipups)));
      });
    }
    if (!ArHasSegment(signal, segment)) {
      segment = nullptr;
      for (tSegment* s = signal.segments; s && !segment; s = s->next)
        if (s->group == group && !(s->flags & kSegGivenUp))
          segment = s;
      if (!segment)
        return 0;
    }
  }
  tSegment& start = *segment;
  ArPaintKinds(signal, start, target);

  const tArWindow area = ConnectionWindow(job, signal, start, target, window);
  job.NewSearchSet();
  job.offGridTerminals.clear();
  AddSignalToMatrix(job, signal);
  if (!job.paint.startPainted || !job.paint.targetPainted) {
    RemoveSignalFromMatrix(job, signal);
    job.FreeSearchSet();
    return 0;
  }
  int x = 0, y = 0, layer = 0, direction = 0;
  int found = RouteWithRipup(job, signal, start, area, 1, allowRipup && window == 1, x, y, layer, direction);
  tSegment* path = nullptr;
  tSegment* pathList = nullptr;
  const int endX = x, endY = y, endLayer = layer;
  bool traced = false;
  if (found == 1) {
    path = NewSegment(job, pathList);
    if (!path) {
      job.matrix.ClearWaveStates(area.x1, area.y1, area.x2, area.y2);
      RemoveSignalFromMatrix(job, signal);
      job.FreeSearchSet();
      return -1;
    }
    // Kept apart from the signal until the signal is out of the matrix.
    path->flags = uint8_t(kSegPresent | kSegNewPath | kSegTarget);
    tArPathItem first, last;
    traced = TraceBackPath(job, x, y, layer, direction, *path, first, last);
    if (traced) {
      ArJoinOffGridTerminal(job, *path, endX, endY, endLayer);
      ArJoinOffGridTerminal(job, *path, x, y, layer);
    }
  }
  job.matrix.ClearWaveStates(area.x1, area.y1, area.x2, area.y2);
  RemoveSignalFromMatrix(job, signal);
  job.FreeSearchSet();
  if (found < 0)
    return -1;

  if (found == 1 && !traced) {
    // A via the span table has no span for: the path cannot be built.
    FreeSegments(pathList);
    found = 0;
  }
  if (found == 1) {
    // Each end meets what it may meet: the source at the start, a target at the end.
    // The pieces in a segment's chain are painted, and so hit, for themselves: a segment
    // left out goes out with its whole chain, or the end of a path that lies on copper
    // of its own start (a pour over a target pad, say) would count as the start reached.
    auto onlyPresent = [&](auto keep, auto test) {
      std::vector<std::pair<tSegment*, uint8_t>> saved;
      for (tSegment* s = signal.segments; s; s = s->next)
        if (!keep(s))
          for (tSegment* piece = s; piece; piece = piece->chain) {
            saved.emplace_back(piece, uint8_t(piece->flags & kSegPresent));
            piece->flags &= uint8_t(~kSegPresent);
          }
      tSegment* hit = test();
      for (auto& entry : saved)
        entry.first->flags |= entry.second;
      return hit;
    };
    tSegment* reached = onlyPresent(
        [&](tSegment* s) {
          return target ? s == target : s != &start && (s->flags & kSegKindMask) == kSegTarget;
        },
        [&] { return ConnectAtTerminal(job, signal, *path, endX, endY, endLayer); });
    tSegment* source = onlyPresent([&](tSegment* s) { return s == &start; },
                                   [&] { return ConnectAtTerminal(job, signal, *path, x, y, layer); });
    if (!source)
      source = &start;
    if (!reached)
      reached = target ? target : NearestTarget(job, signal, start, endX, endY);
    if (reached == source) {
      // A path back to its own copper joins nothing: counted routed, it would be routed
      // again and again while its signal stays in as many pieces.
      FreeSegments(pathList);
      if (start.group < 0)
        start.group = 0;
      return 0;
    }
    {
      QMutexLocker lock(job.Mutex());
      path->next = signal.segments;
      signal.segments = path;
    }
    const int16_t sourceGroup = source->group;
    const int16_t reachedGroup = reached ? reached->group : sourceGroup;
    tSegment* joined = MergeSegments(job, signal, source, path);
    if (reached && reached != source)
      joined = MergeSegments(job, signal, joined, reached);
    if (sourceGroup < 0 && reachedGroup < 0 && reachedGroup != sourceGroup)
      RenumberGroup(signal, reachedGroup, sourceGroup);
    joined->group = sourceGroup < 0 ? sourceGroup : reachedGroup;
    joined->flags &= uint8_t(~kSegGivenUp);
    segment = joined;
    // Only a join of two ripped pieces repairs a rip-up: a piece that reaches a part of
    // its signal that was never ripped takes that part into its group, and as many pieces
    // as before stay to be joined.
    if (sourceGroup < 0 && reachedGroup < 0)
      ArRipupFigures(job, [](tArStatistics& st, tPassDataRec&) {
        if (st.pendingRipups > 0)
          --st.pendingRipups;
      });
    return 1;
  }
  if (start.group < 0)
    start.group = 0;
  return ArSuccessfulRipups(job) != 0 ? 100 : 0;
}
