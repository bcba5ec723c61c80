// The router's layout of one job: the board's signalList and obstacles as plain records in
// singly linked lists, which the engine changes while it routes and the job store
// writes into the job file exactly as they lie in memory. Coordinates are board units,
// layers are router layer indices. New records go to the head of their list.
#pragma once

#include <QtGlobal>

#include <cstddef>
#include <cstdint>

class cAutoMain;
class cContour;
class cFile;

// Segment flags: the kind for the engine in bits 0 to 2, then these.
enum : uint8_t {
  kSegKindMask = 0x07,
  kSegPresent = 0x08,
  kSegNewPath = 0x10,
  kSegGivenUp = 0x20,
  kSegFixed = 0x40,
  kSegMark = 0x80,
};
// Segment kinds.
enum : uint8_t {
  kSegNotPainted = 0,
  kSegObstacle = 1,
  kSegStart = 2,
  kSegTarget = 3,
  kSegOutline = 4,
  kSegRouteRestrict = 5,
  kSegViaRestrict = 6,
};
// Wire and via flags.
enum : uint8_t { kObjRippedUp = 0x04, kObjNew = 0x10, kObjFixed = 0x40, kObjMeetsExisting = 0x80 };
// Group and next-connection value of a segment that takes no part in the next connection.
constexpr int16_t kNoConnection = 32767;

struct tWire {
  tWire* next;
  uint8_t flags;
  uint8_t shape; // part of a pad's or SMD's own shape
  uint8_t layer;
  uint8_t zero;
  int32_t x1, y1, x2, y2;
  int32_t width;
};

struct tVia {
  tVia* next;
  uint8_t flags;
  uint8_t zero[3];
  uint32_t shape; // on the outer layers
  uint8_t firstLayer;
  uint8_t lastLayer;
  uint8_t zero2[2];
  int32_t x, y;
  int32_t outerDiameter;
  int32_t innerDiameter;
  int32_t drill;
};

struct tPad {
  tPad* next;
  int32_t x, y;
  int32_t topDiameter;
  int32_t innerDiameter;
  int32_t bottomDiameter;
  int32_t drill;
  int32_t routeGroup;
  int32_t topShape;
  int32_t bottomShape;
  int16_t angle; // low 12 bits of the rotation word
  uint8_t zero[2];
};

struct tSmd {
  tSmd* next;
  int32_t x, y; // centre
  int32_t dx, dy;
  int32_t routeGroup;
  uint8_t layer;
  uint8_t roundness;
  int16_t angle;
};

// What a polygon of a signal is to the router besides its copper (tArPolygon::pour).
enum : uint8_t {
  // Poured again once the job ends, so it yields to the copper of other signals: a cost
  // to them, not a keep-out.
  kArPourYields = 0x01,
  // Such a pour on a layer the job does not route (planeLayer): its own signal reaches
  // it by a via, the others not at all.
  kArPourPlane = 0x02,
};

struct tArPolygon {
  tArPolygon* next;
  cContour* contour; // owned, malloc'd
  int32_t halfWidth;
  uint32_t isolate; // passed through as the board gives it
  uint8_t layer;
  uint8_t shape;
  // Zero in job files written before the flags were known: such a polygon blocks.
  uint8_t pour;
  uint8_t planeLayer; // board layer
  // The hatch spacing of a hatched pour (its lines on multiples of it), 0 for solid
  // fill: only copper that crosses a hatch line joins such a pour.
  int32_t hatch;
};

struct tCircle {
  tCircle* next;
  int32_t x, y;
  int32_t radius;
  int32_t width;
  uint8_t layer;
  uint8_t zero[7];
};

struct tRect {
  tRect* next;
  int32_t x, y; // centre
  int32_t width, height;
  int16_t angle;
  uint8_t layer;
  uint8_t zero[5];
};

struct tArc {
  tArc* next;
  double cx, cy;
  double startAngle, endAngle; // radians; the end lies above the start
  int32_t radius;
  int32_t halfWidth;
  int32_t x1, y1, x2, y2;
  uint8_t roundEnds;
  uint8_t shape;
  uint8_t layer;
  uint8_t zero[5];
};

// One group of connected copper of a signal, or one obstacle collection. Segments joined
// to it while keeping their own records hang in its chain.
struct tSegment {
  tSegment* next;
  tSegment* chain;
  tWire* wires;
  tVia* vias;
  tPad* pads;
  tSmd* smds;
  tArPolygon* polygons;
  tCircle* circles;
  tRect* rects;
  tArc* arcs;
  int32_t left, bottom, right, top;
  int16_t group;
  int16_t reroute;
  uint8_t flags;
  uint8_t zero[3];
};

struct tSignal {
  tSignal* next;
  tSegment* segments;
  uint16_t number; // position in the board's signal list, from 1
  uint16_t zero;
  int16_t nextConnection;
  uint8_t netClass;
  uint8_t keep; // not routed in this job, still an obstacle
  uint8_t zero2[8];
};

struct tLayout {
  tSignal* signalList;
  tSegment* obstacles;
  tSegment* outlines;
  tSegment* routeRestricts;
  tSegment* viaRestricts;
};

static_assert(sizeof(void*) == 8, "job-file records hold 8-byte links");
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "job-file records are little-endian as they lie in memory");
static_assert(offsetof(tSegment, left) == 80 && offsetof(tSegment, flags) == 100, "segment record layout");
static_assert(offsetof(tSignal, nextConnection) == 20 && offsetof(tSignal, keep) == 23, "signal record layout");
static_assert(offsetof(tVia, firstLayer) == 16 && offsetof(tVia, drill) == 36, "via record layout");
static_assert(offsetof(tArPolygon, pour) == 26 && sizeof(tArPolygon) == 32, "polygon record layout");
static_assert(offsetof(tArc, radius) == 40 && offsetof(tArc, layer) == 66, "arc record layout");

// One record of the start-up size check: its name, its size in this build, the size the
// job file expects.
struct tRecordSize {
  const char* name;
  size_t actual;
  size_t expected;
};
// Prints every record whose size differs and ends the program with exit code 1 then.
void CheckRecordSizes(const char* module, const tRecordSize* records, size_t count);
// The checks of the layout records ("arstruct") and of the statistics ("arstat").
void CheckAutorouterRecordSizes();

// ---- creation (under the job mutex unless stated)
tLayout* NewLayout(cAutoMain& job);
// Unlocked.
tSegment* NewSegment(cAutoMain& job, tSegment*& list);
tSegment* NewSegmentLocked(cAutoMain& job, tSegment*& list);
tSignal* NewSignal(cAutoMain& job, tLayout& layout, int number, int netClass, bool keep);
tWire* AddWire(cAutoMain& job, tSegment& segment, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
               int layer, bool shape);
// direction: the wire's curve is zero or positive.
tArc* AddArc(cAutoMain& job, tSegment& segment, int32_t x1, int32_t y1, int32_t x2, int32_t y2, double cx, double cy,
             int32_t width, int layer, bool direction, bool roundEnds, bool shape);
tVia* AddVia(cAutoMain& job, tSegment& segment, int32_t x, int32_t y, int32_t outerDiameter, int32_t innerDiameter,
             int32_t drill, int firstLayer, int lastLayer, uint32_t shape);
// The rotation words are changed in place: right angles that make no difference to the
// shape become 0.
tPad* AddPad(cAutoMain& job, tSegment& segment, int32_t x, int32_t y, int32_t topDiameter, int32_t innerDiameter,
             int32_t bottomDiameter, int32_t drill, int32_t topShape, int32_t bottomShape, uint16_t& rotation,
             int32_t routeGroup);
tSmd* AddSmd(cAutoMain& job, tSegment& segment, int32_t x, int32_t y, int32_t dx, int32_t dy, int layer, int roundness,
             uint16_t& rotation, int32_t routeGroup);
// Nothing for a missing or empty contour; the record keeps a copy.
tArPolygon* AddPolygon(cAutoMain& job, tSegment& segment, const cContour* contour, int32_t halfWidth,
                       uint32_t isolate, int layer, bool shape);
tCircle* AddCircle(cAutoMain& job, tSegment& segment, int32_t x, int32_t y, int32_t radius, int32_t width, int layer);
tRect* AddRect(cAutoMain& job, tSegment& segment, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer,
               uint16_t& rotation);

// ---- combining and editing
// Joins b to a; a fixed segment keeps its own records and goes into the other's chain.
// The segment that remains.
tSegment* MergeSegments(cAutoMain& job, tSignal& signal, tSegment* a, tSegment* b);
void UnlinkSegment(tSignal& signal, tSegment* segment);
// The first wire goes to the end of the wire list.
void RotateWires(cAutoMain& job, tSegment& segment);
inline uint8_t SetFlags(uint8_t flags, uint8_t mask, uint8_t value) { return uint8_t(value | (flags & ~mask)); }
void SetChainFlags(tSegment& segment, uint8_t mask, uint8_t value);
// A given-up segment is never made a target.
void SetSignalFlags(tSignal& signal, uint8_t mask, uint8_t value);
void RecalculateBox(cAutoMain& job, tSegment& segment);
// A deep copy of the signal's segments with their chains, records and contours; false
// (nothing in out) when memory runs out.
bool CopySignalSegments(cAutoMain& job, const tSignal& signal, tSegment*& out);
void FreeLayout(cAutoMain& job, tLayout*& layout);
void FreeSegmentObjects(tSegment& segment);
void FreeSegments(tSegment*& list);

// ---- queries
bool IsSegmentEmpty(const tSegment& segment);
bool IsLoneContact(const tSegment& segment);
// The n-th segment from 1 (0 gives the first too); null past the end.
tSegment* GetSegment(const tSignal& signal, int n);
// A via of the signal being routed at that grid point ending on layer; layer becomes
// the via's other end. Only inner router layers are searched.
tVia* FindViaAt(cAutoMain& job, int kind, int column, int row, int& layer);
int32_t PadDiameterOnLayer(const cAutoMain& job, const tPad& pad, int layer);
int32_t PadShapeOnLayer(const cAutoMain& job, const tPad& pad, int layer);
int32_t ViaDiameterOnLayer(const cAutoMain& job, const tVia& via, int layer);
int32_t ViaShapeOnLayer(const cAutoMain& job, const tVia& via, int layer);
bool PickShortestConnections(cAutoMain& job, tLayout& layout);

// ---- job file
bool WriteLayout(cAutoMain& job, cFile& file);
// Replaces the job's layout. On a failure the partly read layout stays with the job and
// can be freed.
bool ReadLayout(cAutoMain& job, cFile& file);
bool WriteSegments(const tSegment* list, cFile& file);
bool ReadSegments(tSegment*& list, cFile& file);
