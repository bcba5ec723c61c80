/*
 * Checks the router's in-memory layout: how its records are created, grown, flagged, merged,
 * queried, copied, freed and stored in a job file. FillLayout builds one sample layout, and
 * Describe turns a layout into text without its links, so the copy and file tests can compare
 * layouts that sit at different addresses. The remaining tests build small segment lists by hand
 * and compare results with tables of expected values. Many expectations depend on new signals,
 * segments and records going to the head of their list, so the order of creation is the reverse of
 * the order in which they are read back.
 */
#include "autorouter/armain.h"
#include "autorouter/arstruct.h"
#include "checks/calcrat.h"
#include "files.h"
#include "geometry/contour.h"
#include "message_answers.h"
#include "std_streams.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {


tContourList Square(int32_t x, int32_t y, int32_t side)
{
  tContourList list(NewContour(8));
  list->SetRectangle(x, y, x + side, y + side);
  return list;
}

// The member order matters, because BoxOf and the table of expected boxes fill it by position:
// left, bottom, right, top.
struct tBox {
  int32_t left, bottom, right, top;
};

tBox BoxOf(const tSegment& s) { return {s.left, s.bottom, s.right, s.top}; }

// A readable account of a segment list with every field that is no link, so that two
// layouts in different memory can be compared.
QString Describe(const tSegment* list);

// Each record list is walked in its stored order, so two segments with the same records in another
// order give different texts. Chained segments are not followed here; Describe does that for the
// head of each chain.
QString DescribeSegment(const tSegment& s)
{
  QStringList out;
  out << QStringLiteral("seg %1 %2 %3 %4 g%5 r%6 f%7")
             .arg(s.left)
             .arg(s.bottom)
             .arg(s.right)
             .arg(s.top)
             .arg(s.group)
             .arg(s.reroute)
             .arg(s.flags);
  for (const tWire* w = s.wires; w; w = w->next)
    out << QStringLiteral("wire %1 %2 %3 %4 %5 %6 w%7 f%8")
               .arg(w->layer)
               .arg(w->shape)
               .arg(w->x1)
               .arg(w->y1)
               .arg(w->x2)
               .arg(w->y2)
               .arg(w->width)
               .arg(w->flags);
  for (const tVia* v = s.vias; v; v = v->next)
    out << QStringLiteral("via %1 %2 %3-%4 %5/%6/%7 s%8 f%9")
               .arg(v->x)
               .arg(v->y)
               .arg(v->firstLayer)
               .arg(v->lastLayer)
               .arg(v->outerDiameter)
               .arg(v->innerDiameter)
               .arg(v->drill)
               .arg(v->shape)
               .arg(v->flags);
  for (const tPad* p = s.pads; p; p = p->next)
    out << QStringLiteral("pad %1 %2 %3/%4/%5 d%6 g%7 s%8/%9")
               .arg(p->x)
               .arg(p->y)
               .arg(p->topDiameter)
               .arg(p->innerDiameter)
               .arg(p->bottomDiameter)
               .arg(p->drill)
               .arg(p->routeGroup)
               .arg(p->topShape)
               .arg(p->bottomShape) +
               QStringLiteral(" a%1").arg(p->angle);
  for (const tSmd* m = s.smds; m; m = m->next)
    out << QStringLiteral("smd %1 %2 %3x%4 l%5 r%6 a%7 g%8")
               .arg(m->x)
               .arg(m->y)
               .arg(m->dx)
               .arg(m->dy)
               .arg(m->layer)
               .arg(m->roundness)
               .arg(m->angle)
               .arg(m->routeGroup);
  for (const tArPolygon* p = s.polygons; p; p = p->next) {
    // The contour is compared byte by byte through its hex dump. A null contour gives an empty
    // dump, so the polygon line then ends in a blank, which the round trip test searches for.
    const QByteArray data = p->contour ? QByteArray(reinterpret_cast<const char*>(p->contour),
                                                    int(GetContourListSize(p->contour)))
                                       : QByteArray();
    // What a pour is to the router, where it is one.
    const QString pour = p->pour || p->planeLayer ? QStringLiteral(" p%1 b%2").arg(p->pour).arg(p->planeLayer) : QString();
    // The pour part appears when either field is set, so an ordinary polygon has nothing between
    // its shape and the contour dump. The sample plane reads "h40 i12 l1 s0 p3 b2" before its
    // bytes.
    out << QStringLiteral("polygon h%1 i%2 l%3 s%4%5 %6")
               .arg(p->halfWidth)
               .arg(p->isolate)
               .arg(p->layer)
               .arg(p->shape)
               .arg(pour)
               .arg(QString::fromLatin1(data.toHex()));
  }
  for (const tCircle* c = s.circles; c; c = c->next)
    out << QStringLiteral("circle %1 %2 r%3 w%4 l%5").arg(c->x).arg(c->y).arg(c->radius).arg(c->width).arg(c->layer);
  for (const tRect* r = s.rects; r; r = r->next)
    out << QStringLiteral("rect %1 %2 %3x%4 a%5 l%6")
               .arg(r->x)
               .arg(r->y)
               .arg(r->width)
               .arg(r->height)
               .arg(r->angle)
               .arg(r->layer);
  for (const tArc* a = s.arcs; a; a = a->next)
    out << QStringLiteral("arc %1 %2 %3 %4 r%5 h%6 %7 %8 %9")
               .arg(a->cx)
               .arg(a->cy)
               .arg(a->startAngle)
               .arg(a->endAngle)
               .arg(a->radius)
               .arg(a->halfWidth)
               .arg(a->x1)
               .arg(a->y2)
               .arg(a->roundEnds) +
               QStringLiteral(" %1 %2").arg(a->shape).arg(a->layer);
  return out.join(QLatin1Char('\n'));
}

// Two links are followed: next leads through the list, chain leads through the fixed segments
// hanging on one list entry. The prefix "chained " keeps a chained segment from looking like a
// list entry of its own.
QString Describe(const tSegment* list)
{
  QStringList out;
  for (; list; list = list->next) {
    out << DescribeSegment(*list);
    for (const tSegment* c = list->chain; c; c = c->chain)
      out << QStringLiteral("chained ") + DescribeSegment(*c);
  }
  return out.join(QLatin1Char('\n'));
}

// The four lists outside the signals each get a heading, so a segment that moved from one list to
// another changes the text even if its records are the same.
QString Describe(const tLayout& layout)
{
  QStringList out;
  for (const tSignal* s = layout.signalList; s; s = s->next)
    out << QStringLiteral("signal %1 c%2 k%3 n%4").arg(s->number).arg(s->netClass).arg(s->keep).arg(s->nextConnection)
        << Describe(s->segments);
  out << QStringLiteral("obstacles") << Describe(layout.obstacles) << QStringLiteral("outlines")
      << Describe(layout.outlines) << QStringLiteral("route restricts") << Describe(layout.routeRestricts)
      << QStringLiteral("via restricts") << Describe(layout.viaRestricts);
  return out.join(QLatin1Char('\n'));
}

// Follows next and not chain, so a segment that was merged into another one's chain no longer
// counts. A null list gives 0.
int CountSegments(const tSegment* list)
{
  int n = 0;
  for (; list; list = list->next)
    ++n;
  return n;
}

// A layout with every kind of record, chains and a polygon without contour data.
void FillLayout(cAutoMain& job)
{
  job.layout = NewLayout(job);
  tLayout& layout = *job.layout;
  tSignal* gnd = NewSignal(job, layout, 1, 2, false);
  // Created second, so this signal becomes the head of signalList and the first one is reached as
  // signalList->next. The copy test relies on that.
  tSignal* vcc = NewSignal(job, layout, 3, 0, true);
  tSegment* a = NewSegment(job, gnd->segments);
  // The Add functions take the rotation by reference and may change it, so it is a variable and is
  // set again before a call that needs another angle.
  uint16_t rotation = 1024;
  AddPad(job, *a, 1000, 2000, 500, 400, 600, 300, 1, 3, rotation, 7);
  AddWire(job, *a, 1000, 2000, 5000, 2000, 100, 0, false);
  AddWire(job, *a, 5000, 2000, 5000, 7000, 120, 1, true);
  AddVia(job, *a, 5000, 7000, 300, 250, 150, 0, 1, 2);
  tSegment* fixed = NewSegment(job, gnd->segments);
  // The flag has to be set before MergeSegments below, because it decides that this segment goes
  // into the chain of the other one instead of giving up its records.
  fixed->flags |= kSegFixed;
  rotation = 512;
  AddSmd(job, *fixed, 9000, 9000, 400, 200, 0, 25, rotation, 0);
  AddArc(job, *fixed, 10000, 9000, 9000, 10000, 9000, 9000, 80, 0, true, true, false);
  // The square ends with this function while the layout lives on, so each polygon has to hold its
  // own copy of the contour. The same square can therefore serve both polygons.
  tContourList square = Square(0, 0, 800);
  tArPolygon* plane = AddPolygon(job, *fixed, square.get(), 40, 12, 1, false);
  plane->pour = kArPourYields | kArPourPlane;
  plane->planeLayer = 2;
  tArPolygon* bare = AddPolygon(job, *fixed, square.get(), 10, 0, 0, true);
  // The polygon owns its contour as malloc memory, so it is released with std::free. The pointer
  // is then cleared so that neither the writer nor FreeLayout meets freed memory.
  std::free(bare->contour);
  bare->contour = nullptr;
  // Takes the fixed segment out of the signal's list and hangs it on the chain of the first one.
  // Without this step the sample would have no chain to copy or store.
  MergeSegments(job, *gnd, a, fixed);
  tSegment* v = NewSegment(job, vcc->segments);
  AddCircle(job, *v, 300, 400, 50, 10, 1);
  rotation = 0;
  AddRect(job, *v, 0, 0, 40, 20, 1, rotation);
  // A negative group and a set reroute flag differ from what a new segment holds, so a reader that
  // dropped either field would show up in the comparison.
  v->group = -3;
  v->reroute = 1;
  // An empty segment with no records at all, so that the copy and the file also have to carry
  // segments whose lists are all null.
  NewSegment(job, vcc->segments);
  // NewLayout gives each of the four lists outside the signals one segment to start with, so
  // obstacles and outlines can be dereferenced here without creating one.
  AddWire(job, *layout.obstacles, 1, 2, 3, 4, 5, 0, false);
  AddRect(job, *layout.outlines, 10, 10, 90, 50, 0, rotation);
}

// The file is closed and its result checked before the bytes are read back, because buffered data
// may reach the disk, or fail to, as late as the close.
QByteArray WriteToBytes(cAutoMain& job, const QString& path)
{
  {
    cFile file(path, "wb");
    EXPECT_TRUE(WriteLayout(job, file));
    EXPECT_EQ(file.Close(), feNone);
  }
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

// Replaces the whole content of the file. The QFile closes at the end of the function, so the
// bytes are written out before a caller opens the same path for reading. ASSERT_TRUE needs a
// function without a return value.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

} // namespace

TEST(ArLayout, NewRecordsStartAsTheJobFileExpects)
{
  cAutoMain job(0);
  tLayout* layout = NewLayout(job);
  ASSERT_TRUE(layout);
  // The four lists must each hold one present but empty segment. Its box has left greater than
  // right, so that the first record added sets all four sides instead of being joined with a box
  // at the origin.
  for (tSegment* list : {layout->obstacles, layout->outlines, layout->routeRestricts, layout->viaRestricts}) {
    ASSERT_TRUE(list);
    EXPECT_EQ(CountSegments(list), 1);
    EXPECT_EQ(list->flags, kSegPresent);
    EXPECT_EQ(list->group, 0);
    EXPECT_TRUE(IsSegmentEmpty(*list));
    EXPECT_GT(list->left, list->right) << "an empty box";
  }
  tSignal* first = NewSignal(job, *layout, 4, 2, true);
  tSignal* second = NewSignal(job, *layout, 5, 0, false);
  EXPECT_EQ(layout->signalList, second) << "new records go to the head";
  EXPECT_EQ(second->next, first);
  EXPECT_EQ(first->number, 4);
  EXPECT_EQ(first->netClass, 2);
  EXPECT_EQ(first->keep, 1);
  EXPECT_EQ(first->nextConnection, 0);
  // FreeLayout takes the pointer by reference and clears it, which leaves the caller without a
  // dangling layout.
  FreeLayout(job, layout);
  EXPECT_EQ(layout, nullptr);
}

// Angles count 1024 to a quarter turn, so 4096 would be a full circle. An angle is dropped to 0
// when the shape looks the same without it, if need be after exchanging the sides; any other angle
// has to survive.
TEST(ArLayout, RightAnglesThatChangeNothingAreStoredUnrotated)
{
  cAutoMain job(0);
  tSegment* list = nullptr;
  tSegment* s = NewSegment(job, list);
  const struct {
    int32_t topShape, bottomShape;
    uint16_t rotation, stored;
  } pads[] = {
      {1, 3, 1024, 1024},   // a long bottom turned by a quarter
      {1, 3, 2048, 0},      // the same pad upside down looks unrotated
      {3, 1, 3072, 3072},   // long on top at 270
      {1, 1, 1024, 0},      // round pads never need the angle
      {4, 1, 2048, 2048},   // offset pads keep every angle
      {1, 1, 512, 512},     // 45 degrees stays
      {1, 1, 0x1400, 0},    // mirrored at 90, the word becomes 0 as a whole
  };
  for (const auto& c : pads) {
    SCOPED_TRACE(testing::Message() << "pad shapes " << c.topShape << "/" << c.bottomShape << " at " << c.rotation);
    uint16_t rotation = c.rotation;
    tPad* pad = AddPad(job, *s, 0, 0, 100, 100, 100, 50, c.topShape, c.bottomShape, rotation, 0);
    EXPECT_EQ(rotation, c.stored) << "the caller's word changes in place";
    // The pad keeps the low twelve bits, which hold the angle alone, while the caller's word may
    // carry the mirror bit above them. In the last row 0x1400 is that bit plus 1024, and the whole
    // word becomes 0.
    EXPECT_EQ(pad->angle, c.stored & 0x0FFF);
  }
  // A quarter turn either way exchanges the sides, so 40 x 20 at 1024 or 3072 is stored as 20 x 40
  // at 0. A half turn just loses its angle, and 512 keeps both sides and angle.
  const struct {
    uint16_t rotation;
    int32_t dx, dy;
    uint16_t stored;
  } smds[] = {{3072, 20, 40, 0}, {1024, 20, 40, 0}, {2048, 40, 20, 0}, {512, 40, 20, 512}};
  for (const auto& c : smds) {
    SCOPED_TRACE(testing::Message() << "SMD 40 x 20 at " << c.rotation);
    uint16_t rotation = c.rotation;
    tSmd* smd = AddSmd(job, *s, 0, 0, 40, 20, 0, 0, rotation, 0);
    EXPECT_EQ(smd->dx, c.dx);
    EXPECT_EQ(smd->dy, c.dy);
    EXPECT_EQ(rotation, c.stored);
    EXPECT_EQ(smd->angle, c.stored);
  }
  // Corners become a centre and a size, each from the halved difference cut to an integer. From
  // (0, 0)-(5, 3) the halves are 2 and 1, so the centre is (2, 1) and the size 4 x 2. The order of
  // the corners makes no difference, and a quarter turn exchanges width and height.
  const struct {
    int32_t x1, y1, x2, y2;
    uint16_t rotation;
    int32_t x, y, width, height;
    uint16_t stored;
  } rects[] = {{0, 0, 5, 3, 0, 2, 1, 4, 2, 0},
               {5, 3, 0, 0, 0, 2, 1, 4, 2, 0},
               {0, 0, 5, 3, 1024, 2, 1, 2, 4, 0},
               {0, 0, 5, 3, 256, 2, 1, 4, 2, 256},
               {-5, -3, 0, 0, 2048, -2, -1, 4, 2, 0}};
  for (const auto& c : rects) {
    SCOPED_TRACE(testing::Message() << "rectangle (" << c.x1 << ", " << c.y1 << ")-(" << c.x2 << ", " << c.y2
                                    << ") at " << c.rotation);
    uint16_t rotation = c.rotation;
    tRect* rect = AddRect(job, *s, c.x1, c.y1, c.x2, c.y2, 0, rotation);
    EXPECT_EQ(rect->x, c.x);
    EXPECT_EQ(rect->y, c.y);
    EXPECT_EQ(rect->width, c.width);
    EXPECT_EQ(rect->height, c.height);
    EXPECT_EQ(rect->angle, c.stored);
  }
  FreeSegments(list);
}

// Each case adds one record to a new segment and compares the box. For example a wire of width 21
// grows its ends by 21 / 2 = 10, and a pad with largest diameter 30 reaches 3 * 30 / 2 = 45 to
// each side. The 40 x 20 rectangle has its centre at (20, 10) and reaches 1.5 * 40 / 2 = 30, which
// gives -10..50 by -20..40.
TEST(ArLayout, EachRecordGrowsTheSegmentBoxByItsRule)
{
  cAutoMain job(0);
  tContourList square = Square(100, 200, 300);
  const struct {
    const char* record;
    std::function<void(tSegment&)> add;
    tBox box;
  } cases[] = {
      {"wire ends grown by half the width", [&](tSegment& s) { AddWire(job, s, 0, 0, 100, 50, 21, 0, false); },
       {-10, -10, 110, 60}},
      {"via by the larger diameter", [&](tSegment& s) { AddVia(job, s, 1000, 1000, 40, 60, 20, 0, 1, 1); },
       {970, 970, 1030, 1030}},
      {"pad by three times its largest diameter",
       [&](tSegment& s) {
         uint16_t r = 0;
         AddPad(job, s, 0, 0, 10, 30, 20, 5, 1, 1, r, 0);
       },
       {-45, -45, 45, 45}},
      {"SMD by one and a half times its larger side, after the exchange",
       [&](tSegment& s) {
         uint16_t r = 1024;
         AddSmd(job, s, 0, 0, 40, 20, 0, 0, r, 0);
       },
       {-30, -30, 30, 30}},
      {"polygon contour grown by the half width",
       [&](tSegment& s) { AddPolygon(job, s, square.get(), 7, 0, 0, false); }, {93, 193, 407, 507}},
      {"circle by width and diameter", [&](tSegment& s) { AddCircle(job, s, 0, 0, 10, 4, 0); }, {-12, -12, 12, 12}},
      {"rectangle by one and a half times its larger side",
       [&](tSegment& s) {
         uint16_t r = 0;
         AddRect(job, s, 0, 0, 40, 20, 0, r);
       },
       {-10, -20, 50, 40}},
      {"half circle arc band with round ends",
       [&](tSegment& s) { AddArc(job, s, 1000000, 0, -1000000, 0, 0, 0, 200000, 0, true, true, false); },
       {-1100000, -100000, 1100000, 1100000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    tSegment* list = nullptr;
    tSegment* s = NewSegment(job, list);
    c.add(*s);
    const tBox box = BoxOf(*s);
    const tBox& want = c.box;
    // The arc case is recognised by the first eleven characters of its name, so renaming that case
    // would send it to the exact comparison below.
    if (std::strncmp(c.record, "half circle", 11) == 0) {
      // The band is polygonised outside the true curve: a little beyond, never inside.
      const int32_t slack = 70000;
      // The expected box is the true one: radius 1000000 plus half the width of 200000 gives
      // 1100000, and the round ends reach 100000 below the centre. The box may go up to the slack
      // beyond that but must never cut into it.
      EXPECT_LE(box.left, want.left);
      EXPECT_GE(box.left, want.left - slack);
      EXPECT_LE(box.bottom, want.bottom);
      EXPECT_GE(box.bottom, want.bottom - slack);
      EXPECT_GE(box.right, want.right);
      EXPECT_LE(box.right, want.right + slack);
      EXPECT_GE(box.top, want.top);
      EXPECT_LE(box.top, want.top + slack);
    } else {
      EXPECT_EQ(box.left, want.left);
      EXPECT_EQ(box.bottom, want.bottom);
      EXPECT_EQ(box.right, want.right);
      EXPECT_EQ(box.top, want.top);
    }
    const tBox before = box;
    // The box is spoiled on purpose. RecalculateBox has to begin from an empty box and not from
    // the zeros: for the via at 970..1030, growing from zero would leave left at 0.
    s->left = s->bottom = s->right = s->top = 0;
    RecalculateBox(job, *s);
    EXPECT_EQ(s->left, before.left);
    EXPECT_EQ(s->bottom, before.bottom);
    EXPECT_EQ(s->right, before.right);
    EXPECT_EQ(s->top, before.top);
    FreeSegments(list);
  }
}

TEST(ArLayout, ArcsTakeTheirAnglesFromTheDirection)
{
  cAutoMain job(0);
  tSegment* list = nullptr;
  tSegment* s = NewSegment(job, list);
  // Runs from (1000, 0) to (0, 1000) in the positive direction, so the angles are 0 and a quarter
  // circle. The width of 100 is stored as its half, 50.
  tArc* positive = AddArc(job, *s, 1000, 0, 0, 1000, 0, 0, 100, 2, true, false, true);
  EXPECT_DOUBLE_EQ(positive->startAngle, 0.0);
  EXPECT_DOUBLE_EQ(positive->endAngle, M_PI / 2);
  EXPECT_EQ(positive->radius, 1000);
  EXPECT_EQ(positive->halfWidth, 50);
  EXPECT_EQ(positive->roundEnds, 0);
  EXPECT_EQ(positive->shape, 1);
  EXPECT_EQ(positive->layer, 2);
  // The same points in the negative direction: the two angles change places, giving a start of pi
  // / 2 and an end of 0, to which a full turn is added so that the end stays above the start.
  tArc* negative = AddArc(job, *s, 1000, 0, 0, 1000, 0, 0, 100, 2, false, true, false);
  EXPECT_DOUBLE_EQ(negative->startAngle, M_PI / 2);
  EXPECT_DOUBLE_EQ(negative->endAngle, 2 * M_PI) << "the end is raised above the start";
  tArc* rounded = AddArc(job, *s, 3, 0, -2, 0, 0.5, 0, 10, 0, true, true, false);
  EXPECT_EQ(rounded->radius, 3) << "a radius of 2.5 rounds away from zero";
  FreeSegments(list);
}

TEST(ArLayout, WiresAndViasTakeTheSegmentFlagsWithoutTheKind)
{
  cAutoMain job(0);
  tSegment* list = nullptr;
  tSegment* s = NewSegment(job, list);
  s->flags = kSegPresent | kSegNewPath | kSegTarget;
  // The kind bit kSegTarget stays behind, as it says what role the segment plays in a search; the
  // other two bits pass to the new record.
  EXPECT_EQ(AddWire(job, *s, 0, 0, 1, 1, 1, 0, false)->flags, kSegPresent | kSegNewPath);
  EXPECT_EQ(AddVia(job, *s, 0, 0, 1, 1, 1, 0, 1, 1)->flags, kSegPresent | kSegNewPath);
  AddWire(job, *s, 2, 0, 3, 1, 1, 0, false);
  AddWire(job, *s, 4, 0, 5, 1, 1, 0, false);
  // New wires go to the head, so the list starts as 4, 2, 0 by their x1. Moving the head to the
  // end gives 2, 0, 4.
  RotateWires(job, *s);
  ASSERT_EQ(s->wires->x1, 2) << "the head moved to the end";
  EXPECT_EQ(s->wires->next->x1, 0);
  EXPECT_EQ(s->wires->next->next->x1, 4);
  EXPECT_EQ(s->wires->next->next->next, nullptr);
  FreeSegments(list);
}

TEST(ArLayout, MergingKeepsFixedCopperAsARecordOfItsOwn)
{
  cAutoMain job(0);
  tLayout* layout = NewLayout(job);
  tSignal* signal = NewSignal(job, *layout, 1, 0, false);
  // The x position also serves as a name for the segment: the checks below tell from the via's x
  // which segment a record or chain entry came from.
  auto segmentWithVia = [&](bool fixed, int32_t x) {
    tSegment* s = NewSegment(job, signal->segments);
    if (fixed)
      s->flags |= kSegFixed;
    AddVia(job, *s, x, 0, 10, 10, 5, 0, 1, 1);
    return s;
  };

  // Into a segment without copper.
  tSegment* empty = NewSegment(job, signal->segments);
  tSegment* fixed = segmentWithVia(true, 100);
  // The fixed segment is passed first and still the other one is returned, so callers have to go
  // on with the result and not with their first argument.
  tSegment* result = MergeSegments(job, *signal, fixed, empty);
  EXPECT_EQ(result, empty) << "the non-fixed one remains";
  EXPECT_EQ(empty->chain, fixed);
  EXPECT_EQ(CountSegments(signal->segments), 1);
  EXPECT_EQ(signal->segments, empty);
  ASSERT_TRUE(fixed->vias);
  EXPECT_EQ(fixed->vias->x, 100) << "the fixed record keeps its own via";
  EXPECT_EQ(empty->vias, nullptr);

  // A second fixed segment joins the end of the chain, a fixed b into a fixed a too.
  tSegment* fixed2 = segmentWithVia(true, 200);
  EXPECT_EQ(MergeSegments(job, *signal, empty, fixed2), empty);
  EXPECT_EQ(fixed->chain, fixed2);
  tSegment* fixed3 = segmentWithVia(true, 300);
  tSegment* fixed4 = segmentWithVia(true, 400);
  EXPECT_EQ(MergeSegments(job, *signal, fixed3, fixed4), fixed3);
  EXPECT_EQ(fixed3->chain, fixed4);

  // Two plain segments become one: records, box, flags and chains are joined.
  tSegment* plain = segmentWithVia(false, 500);
  plain->flags |= kSegNewPath;
  AddWire(job, *plain, 500, 0, 600, 0, 10, 0, false);
  // Here the first argument is fixed and brings a chain of its own. It is appended together with
  // that chain, which makes the order 100, 200, 300, 400.
  EXPECT_EQ(MergeSegments(job, *signal, fixed3, empty), empty);
  EXPECT_EQ(MergeSegments(job, *signal, empty, plain), empty);
  EXPECT_EQ(CountSegments(signal->segments), 1);
  ASSERT_TRUE(empty->vias);
  EXPECT_EQ(empty->vias->x, 500);
  ASSERT_TRUE(empty->wires);
  // The wire ends at 600 and is 10 wide, so the joined box reaches 605. The remaining segment had
  // an empty box before, so this value comes from the merged one.
  EXPECT_EQ(empty->right, 605);
  EXPECT_TRUE(empty->flags & kSegNewPath);
  QList<int32_t> chainVias;
  // Each chained segment was made with exactly one via, so vias can be dereferenced without a
  // check.
  for (const tSegment* c = empty->chain; c; c = c->chain)
    chainVias << c->vias->x;
  EXPECT_EQ(chainVias, (QList<int32_t>{100, 200, 300, 400}));
  FreeLayout(job, layout);
}

TEST(ArLayout, SignalFlagsNeverMakeAGivenUpSegmentATarget)
{
  cAutoMain job(0);
  tLayout* layout = NewLayout(job);
  tSignal* signal = NewSignal(job, *layout, 1, 0, false);
  tSegment* given = NewSegment(job, signal->segments);
  given->flags |= kSegGivenUp;
  tSegment* open = NewSegment(job, signal->segments);
  tSegment* chained = nullptr;
  NewSegment(job, chained);
  open->chain = chained;
  SetSignalFlags(*signal, kSegKindMask, kSegTarget);
  // The old kind is cleared even though the new one is refused, so a given-up segment ends up with
  // no kind at all. As the next call shows, kSegObstacle is not refused.
  EXPECT_EQ(given->flags & kSegKindMask, 0);
  EXPECT_EQ(open->flags & kSegKindMask, kSegTarget);
  EXPECT_EQ(chained->flags & kSegKindMask, kSegTarget) << "the chain follows its head";
  SetSignalFlags(*signal, kSegKindMask, kSegObstacle);
  EXPECT_EQ(given->flags & kSegKindMask, kSegObstacle);
  // The bits under the mask are replaced and the rest kept: 0xF5 without 0x07 is 0xF0, and with
  // 0x02 added it is 0xF2.
  EXPECT_EQ(SetFlags(0xF5, 0x07, 0x02), 0xF2);
  FreeLayout(job, layout);
}

TEST(ArLayout, QueriesOnSegments)
{
  cAutoMain job(0);
  tSegment* list = nullptr;
  tSegment* third = NewSegment(job, list);
  tSegment* second = NewSegment(job, list);
  tSegment* first = NewSegment(job, list);
  // The signal only borrows the list so that GetSegment has something to search. The segments are
  // released through the list pointer at the end.
  tSignal signal{};
  signal.segments = list;
  EXPECT_EQ(GetSegment(signal, 0), first);
  // Segments count from 1, and 0 means the first one as well. A number beyond the end gives null.
  EXPECT_EQ(GetSegment(signal, 1), first);
  EXPECT_EQ(GetSegment(signal, 2), second);
  EXPECT_EQ(GetSegment(signal, 3), third);
  EXPECT_EQ(GetSegment(signal, 4), nullptr);

  uint16_t r = 0;
  AddPad(job, *first, 0, 0, 1, 1, 1, 1, 1, 1, r, 0);
  // A lone contact is exactly one pad or one SMD with no wire. An empty segment is none either,
  // which the third segment shows further down.
  EXPECT_TRUE(IsLoneContact(*first));
  AddSmd(job, *first, 0, 0, 1, 1, 0, 0, r, 0);
  EXPECT_FALSE(IsLoneContact(*first)) << "a pad and an SMD are two contacts";
  AddSmd(job, *second, 0, 0, 1, 1, 0, 0, r, 0);
  EXPECT_TRUE(IsLoneContact(*second));
  AddWire(job, *second, 0, 0, 1, 1, 1, 0, false);
  EXPECT_FALSE(IsLoneContact(*second));
  EXPECT_FALSE(IsLoneContact(*third));
  EXPECT_TRUE(IsSegmentEmpty(*third));
  AddCircle(job, *third, 0, 0, 1, 1, 0);
  EXPECT_FALSE(IsSegmentEmpty(*third));
  FreeSegments(list);
}

TEST(ArLayout, PadsAndViasShowTheirOuterValuesOnlyOnTheOuterBoardLayers)
{
  cAutoMain job(0);
  tArPassParams record = job.WorkingRecord();
  // PrefDir is indexed from 0, so the entries 0, 1 and 15 switch on board layers 1, 2 and 16. The
  // router numbers the layers in use without gaps, which makes its layer 2 the bottom of the
  // board.
  for (int l = 0; l < 16; ++l)
    record.PrefDir[l] = (l == 0 || l == 1 || l == 15) ? ardAutomatic : ardNotRouted;
  ASSERT_TRUE(job.SetupLayers(record)); // router layers 0, 1, 2 are board layers 1, 2, 16
  tPad pad{};
  pad.topDiameter = 10;
  pad.innerDiameter = 20;
  pad.bottomDiameter = 30;
  pad.topShape = 2;
  pad.bottomShape = 3;
  tVia via{};
  via.outerDiameter = 50;
  via.innerDiameter = 40;
  via.shape = 2;
  const int diameters[] = {10, 20, 30};
  // The middle entry is 1 although the pad names 2 and 3: on an inner layer the shape falls back
  // to 1 and the diameter to the inner one.
  const int shapes[] = {2, 1, 3};
  for (int layer = 0; layer < 3; ++layer) {
    EXPECT_EQ(PadDiameterOnLayer(job, pad, layer), diameters[layer]);
    EXPECT_EQ(PadShapeOnLayer(job, pad, layer), shapes[layer]);
    EXPECT_EQ(ViaDiameterOnLayer(job, via, layer), layer == 1 ? 40 : 50);
    EXPECT_EQ(ViaShapeOnLayer(job, via, layer), layer == 1 ? 1 : 2);
  }
}

TEST(ArLayout, ViasAreFoundOnlyOnInnerLayersOfTheRoutedSignal)
{
  cAutoMain job(0);
  job.layout = NewLayout(job);
  job.SetGridOffsets(1000, 2000);
  const double grid = job.WorkingRecord().RoutingGrid;
  // The grid offset is subtracted from the grid position, so column 3 lies at 3 * grid - 1000 in
  // board coordinates. Adding 0.5 before the cast rounds to the nearest unit.
  const int32_t x = int32_t(3 * grid + 0.5) - 1000;
  const int32_t y = int32_t(4 * grid + 0.5) - 2000;
  tSignal* other = NewSignal(job, *job.layout, 2, 0, false);
  tSegment* elsewhere = NewSegment(job, other->segments);
  elsewhere->flags = kSegPresent | kSegNewPath | kSegStart;
  // Sits on the same spot as the routed signal's vias and ends on layer 5, so the case for layer 5
  // fails if the search looks beyond the routed signal.
  AddVia(job, *elsewhere, x, y, 10, 10, 5, 3, 5, 1);
  tSignal* routed = NewSignal(job, *job.layout, 1, 0, false);
  tSegment* path = NewSegment(job, routed->segments);
  path->flags = kSegPresent | kSegNewPath | kSegStart;
  // The through via spans layers 0 to 15, the blind one 4 to 7. A via is found from one of its end
  // layers, and since the search refuses 0 and 15, the through via is never the answer here.
  tVia* via = AddVia(job, *path, x, y, 10, 10, 5, 0, 15, 1);
  tVia* blind = AddVia(job, *path, x, y, 10, 10, 5, 4, 7, 1);
  job.currentSignal = 1;
  ASSERT_EQ(job.LastRouterLayer(), 15);

  const struct {
    int kind, column, row, layer;
    tVia* found;
    int otherEnd;
  } cases[] = {
      {kSegStart, 3, 4, 0, nullptr, 0},    // router layer 0 is refused
      {kSegStart, 3, 4, 15, nullptr, 15},  // so is the last one
      {kSegStart, 3, 4, 4, blind, 7},      {kSegStart, 3, 4, 7, blind, 4},
      {kSegStart, 3, 4, 5, nullptr, 5},    // the other signal's via
      {kSegStart, 4, 4, 4, nullptr, 4},    {kSegTarget, 3, 4, 4, nullptr, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " at " << c.column << "/" << c.row << " layer "
                                    << c.layer);
    // The layer goes in as the start and comes back as the other end of the via found: 4 becomes 7
    // and 7 becomes 4. Without a match it keeps its value.
    int layer = c.layer;
    EXPECT_EQ(FindViaAt(job, c.kind, c.column, c.row, layer), c.found);
    EXPECT_EQ(layer, c.otherEnd);
  }
  (void)via;
  path->flags &= uint8_t(~kSegNewPath);
  int layer = 4;
  EXPECT_EQ(FindViaAt(job, kSegStart, 3, 4, layer), nullptr) << "only a new path is searched";
}

TEST(ArLayout, ShortestConnectionJoinsTheClosestSegments)
{
  cAutoMain job(0);
  job.layout = NewLayout(job);
  tSignal* signal = NewSignal(job, *job.layout, 1, 0, false);
  uint16_t r = 0;
  // In list order: far, near1, near2 (new segments go to the head).
  tSegment* near2 = NewSegment(job, signal->segments);
  AddPad(job, *near2, 100000, 0, 10, 10, 10, 5, 1, 1, r, 0);
  tSegment* near1 = NewSegment(job, signal->segments);
  // The wire ends at 60000, so the gap to the pad at 100000 is 40000, far less than the distance
  // to the SMD. This pair has to be the one chosen.
  AddWire(job, *near1, 0, 0, 60000, 0, 10, 0, false);
  tSegment* far = NewSegment(job, signal->segments);
  AddSmd(job, *far, 0, 9000000, 10, 10, 0, 0, r, 0);
  far->group = 12;
  ASSERT_TRUE(job.PickShortestConnection(signal));
  EXPECT_NE(signal->nextConnection, kNoConnection);
  EXPECT_GT(signal->nextConnection, 0);
  EXPECT_EQ(near1->group, signal->nextConnection);
  EXPECT_EQ(near2->group, signal->nextConnection);
  EXPECT_EQ(far->group, kNoConnection) << "groups of zero or more are cleared";

  // A given-up segment adds no points: the far one is left out.
  near2->flags |= kSegGivenUp;
  // The groups are set back to 0 so that the values checked next must come from the second call
  // and not be left over from the first.
  near2->group = 0;
  near1->group = 0;
  ASSERT_TRUE(job.PickShortestConnection(signal));
  EXPECT_EQ(near1->group, signal->nextConnection);
  EXPECT_EQ(far->group, signal->nextConnection);
  EXPECT_EQ(near2->group, kNoConnection);

  tSignal* lone = NewSignal(job, *job.layout, 2, 0, false);
  NewSegment(job, lone->segments);
  // This runs over all signals of the layout, the one above included. Finding no connection for a
  // signal is not a failure: the call still returns true.
  ASSERT_TRUE(PickShortestConnections(job, *job.layout));
  EXPECT_EQ(lone->nextConnection, kNoConnection) << "one segment has nothing to connect";
}

TEST(ArLayout, PiecesOfARippedUpConnectionAreJoinedFirst)
{
  // Stands for the length value of the airwire between the first two pads.
  constexpr int16_t A = -32768;
  // Two contact points in different groups, 24000 apart, give the length value the router should
  // store. The pads below are placed at the same distance, so the number need not be written into
  // the table.
  tRatsnestPoint p, q;
  p.group = 1;
  q.group = 2;
  p.span = q.span = 255;
  p.flags = q.flags = tRatsnestPoint::kContact;
  q.x = 24000;
  const int16_t airwire = PointDistance(p, q);
  ASSERT_GT(airwire, 0);
  const struct {
    const char* name;
    // Group number, reroute flag, given up, per segment in list order.
    std::vector<std::array<int, 3>> segments;
    int16_t next;
    std::vector<int16_t> groups;
  } cases[] = {
      {"two pieces of one rip-up", {{-2, 0, 0}, {-2, 0, 0}, {0, 0, 0}}, -2, {-2, -2, kNoConnection}},
      {"a lone piece needs its reroute flag", {{-2, 0, 0}, {0, 0, 0}}, A, {A, A}},
      {"a lone piece with the flag", {{-2, 1, 0}, {0, 0, 0}}, -2, {-2, kNoConnection}},
      {"the later piece is given up, the other has nobody to join", {{-2, 0, 0}, {-2, 0, 1}}, kNoConnection,
       {kNoConnection, kNoConnection}},
      {"the oldest rip-up wins", {{-1, 1, 0}, {-4, 1, 0}, {-1, 0, 0}}, -4, {-1, -4, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cAutoMain job(0);
    job.layout = NewLayout(job);
    tSignal* signal = NewSignal(job, *job.layout, 1, 0, false);
    uint16_t r = 0;
    // New segments go to the head, so building from the last row entry backwards leaves the list
    // in table order. The decrement inside the condition lets the unsigned index stop at 0.
    for (size_t i = c.segments.size(); i-- > 0;) {
      tSegment* s = NewSegment(job, signal->segments);
      AddPad(job, *s, int32_t(i) * 24000, 0, 10, 10, 10, 5, 1, 1, r, 0);
      s->group = int16_t(c.segments[i][0]);
      s->reroute = int16_t(c.segments[i][1]);
      if (c.segments[i][2])
        s->flags |= kSegGivenUp;
    }
    ASSERT_TRUE(job.PickShortestConnection(signal));
    // Replaces the placeholder by the computed airwire length; group numbers and kNoConnection
    // pass through unchanged.
    auto value = [&](int16_t v) { return v == A ? airwire : v; };
    EXPECT_EQ(signal->nextConnection, value(c.next));
    std::vector<int16_t> groups, expected;
    for (const tSegment* s = signal->segments; s; s = s->next)
      groups.push_back(s->group);
    for (int16_t g : c.groups)
      expected.push_back(value(g));
    EXPECT_EQ(groups, expected);
  }
}

TEST(ArLayout, CopiedSegmentsAreIndependent)
{
  cAutoMain job(0);
  FillLayout(job);
  // The second signal in the list is the first one created, and it is the one that has the chain
  // and the polygons.
  tSignal* gnd = job.layout->signalList->next;
  ASSERT_EQ(gnd->number, 1);
  tSegment* copy = nullptr;
  ASSERT_TRUE(CopySignalSegments(job, *gnd, copy));
  EXPECT_EQ(Describe(copy), Describe(gnd->segments));
  ASSERT_TRUE(copy->chain);
  ASSERT_TRUE(copy->chain->polygons);
  EXPECT_NE(copy->chain->polygons, gnd->segments->chain->polygons);
  // The head polygon has no contour, so both pointers would be null there. The next one is the
  // plane, whose contour must have been copied and not shared.
  EXPECT_NE(copy->chain->polygons->next->contour, gnd->segments->chain->polygons->next->contour);
  FreeSegments(copy);
  // Walks the original again after the copy is freed, which would read released memory if the two
  // shared a record.
  EXPECT_FALSE(Describe(gnd->segments).isEmpty());
  FreeLayout(job, job.layout);
}

TEST(ArLayout, AWrittenLayoutReadsBackTheSame)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("layout.job"));
  cAutoMain job(0);
  FillLayout(job);
  const QString before = Describe(*job.layout);
  // These three checks make sure the sample really has a chain, a polygon without a contour and a
  // plane, as the comparison would prove little about them otherwise.
  ASSERT_TRUE(before.contains(QLatin1String("chained")));
  ASSERT_TRUE(before.contains(QLatin1String("polygon h10 i0 l0 s1 \n"))) << "a polygon without contour data";
  ASSERT_TRUE(before.contains(QLatin1String("polygon h40 i12 l1 s0 p3 b2 "))) << "a plane of board layer 2";
  WriteToBytes(job, path);

  cAutoMain reader(1);
  cFile file(path, "rb");
  ASSERT_TRUE(ReadLayout(reader, file));
  ASSERT_TRUE(reader.layout);
  EXPECT_EQ(Describe(*reader.layout), before);
  // One more byte is asked for and must not be there, so the reader has consumed exactly what the
  // writer produced.
  uint8_t extra = 0;
  EXPECT_FALSE(file.Read(&extra, 1, 1)) << "the whole file was read, nothing more";
}

TEST(ArLayout, ABrokenJobFileFailsCleanlyWhereverItEnds)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("layout.job"));
  cAutoMain job(0);
  FillLayout(job);
  const QByteArray whole = WriteToBytes(job, path);
  ASSERT_GT(whole.size(), 400);
  const QString cut = folder.filePath(QStringLiteral("cut.job"));
  cMessageAnswers answers;
  // Cuts the file after 0, 7, 14 and so on bytes, so the end falls inside different fields and
  // records. With more than 400 bytes that makes at least 58 cuts, each of which has to fail.
  for (int length = 0; length < whole.size(); length += 7) {
    SCOPED_TRACE(length);
    WriteBytes(cut, whole.left(length));
    cAutoMain reader(1);
    cFile file(cut, "rb");
    EXPECT_FALSE(ReadLayout(reader, file));
    // A failed read may leave a partly built layout with the job. It has to be in a state that
    // FreeLayout can take apart, whatever the point at which reading stopped.
    FreeLayout(reader, reader.layout);
    EXPECT_EQ(reader.layout, nullptr);
  }
}

TEST(ArLayout, ACorruptContourLengthFailsTheReadInsteadOfAllocatingIt)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("layout.job"));
  cAutoMain job(0);
  FillLayout(job);
  const QByteArray whole = WriteToBytes(job, path);
  // The same square as in FillLayout, so its bytes can be searched for in the file. The length of
  // the block is stored in the four bytes before it.
  tContourList square = Square(0, 0, 800);
  const int size = int(GetContourListSize(square.get()));
  const QByteArray block(reinterpret_cast<const char*>(square.get()), size);
  const int at = whole.indexOf(block);
  ASSERT_GT(at, 4);
  int32_t stored = 0;
  // Copied with memcpy because the length can start at any byte offset in the array, where reading
  // it through an int32_t pointer would not be allowed.
  std::memcpy(&stored, whole.constData() + at - 4, 4);
  ASSERT_EQ(stored, size);

  cMessageAnswers answers;
  const struct {
    const char* what;
    int32_t length;
    QByteArray replacement;
  } cases[] = {
      {"negative", -16, {}},
      {"beyond the file", 0x7FFFFFF0, {}},
      {"not whole records", size - 4, {}},
      {"no end record inside the block", size, QByteArray(size, '\x01')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QByteArray bytes = whole;
    std::memcpy(bytes.data() + at - 4, &c.length, 4);
    if (!c.replacement.isEmpty())
      bytes.replace(at, c.replacement.size(), c.replacement);
    WriteBytes(path, bytes);
    cAutoMain reader(1);
    cFile file(path, "rb");
    EXPECT_FALSE(ReadLayout(reader, file));
    // Having read the length, the reader stands at the start of the block. A negative or oversized
    // length must be refused right there, before any allocation or read. The other two cases may
    // have read on, so their position is not checked.
    if (c.replacement.isEmpty() && c.length != size - 4)
      EXPECT_EQ(std::ftell(file.stream), long(at)) << "nothing is read for a length the file cannot hold";
    ASSERT_TRUE(reader.layout) << "what was read stays with the job";
    EXPECT_TRUE(reader.layout->signalList) << "the signalList read before the polygon are kept";
    FreeLayout(reader, reader.layout);
  }
}

TEST(ArLayoutDeathTest, AChangedRecordSizeStopsTheProgramAtStartUp)
{
  // Each entry gives a name, the actual size and the size expected. The first one agrees and must
  // stay silent; the second is made 8 bytes too large, so 112 is reported against 104.
  const tRecordSize changed[] = {{"tLayout", sizeof(tLayout), 40}, {"tSegment", sizeof(tSegment) + 8, 104}};
  // The check ends the process, so EXPECT_EXIT runs it in a child process and compares the exit
  // code and the text on stderr. The text is a regular expression, hence the escaped brackets.
  EXPECT_EXIT(CheckRecordSizes("arstruct", changed, 2), ::testing::ExitedWithCode(1),
              "ERROR: arstruct sizeof\\(tSegment\\) = 112 \\(should be 104\\)\n");
}

TEST(ArLayout, TheRecordsOfThisBuildPassTheStartUpCheck)
{
  // The capture has to start before the check so that a message would be caught. A wrong size
  // would also end the program, so coming back with nothing printed means that all sizes agree.
  cStderrCapture captured;
  CheckAutorouterRecordSizes();
  EXPECT_EQ(captured.Text(), QByteArray());
}
