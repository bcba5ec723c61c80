// The design rule check of a board: the shapes of the board's objects layer by layer,
// the checks of single objects, the checks between two shapes of one layer group and
// between two drill holes, and the run that ties them together and fills the program's
// list of findings.
#pragma once

#include "checks/dfvias.h"
#include "checks/drcerrors.h"
#include "geometry/contour.h"
#include "geometry/decomposer.h"
#include "geometry/primitiv.h"
#include "model/layerset.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class cDesignRules;
class oAny;
class oBoard;
class oDrawing;
class oElement;
class oPolygon;
class oSignal;
class oText;
class oWire;
class cDrcObject;
class cDrcAirwireMemo;
class cDrcRun;

// The kinds of findings, as numbered in the list's kind names.
enum eDrcKind : int {
  dkDrillSize = 1,
  dkDrillDistance = 2,
  dkWidth = 3,
  dkDimension = 4,
  dkClearance = 5,
  dkRestrict = 6,
  dkKeepout = 7,
  dkAngle = 8,
  dkOffGrid = 9,
  dkWireStyle = 10,
  dkNoVectorFont = 11,
  dkNoRealVectorFont = 12,
  dkLayerAbuse = 13,
  dkLayerSetup = 14,
  dkBlindViaRatio = 15,
  dkMicroViaSize = 16,
  dkInvalidPolygon = 17,
  dkStopMask = 18,
  dkOverlap = 19,
  dkClearanceSameRank = 20,
  dkAirwire = 21,
  dkUnconnectedWires = 22,
  dkWireStub = 23,
};

// The classes a layer puts its shapes in; the pair checks combine them as bits.
enum : int {
  dlcNone = 0,
  dlcCopper = 1,
  dlcPad = 2,
  dlcSmd = 4,
  dlcVia = 8,
  dlcDimension = 16,
  dlcRestrict = 32,
  dlcKeepout = 64,
  dlcSilkAndStop = 128,
};

// The modes of a layer group: the copper word (its low byte is what the checks see),
// the keepout and the stop-mask groups.
enum : uint32_t { dgmCopper = 0x23F, dgmKeepout = 0x40, dgmStopMask = 0x80 };

// The layer class of a layer number; 0 outside the table.
int GetDrcLayerClass(int layer);
// Whether the check builds shapes on the layer; with the flag a copper layer counts only
// when the layer setup has it.
bool IsDrcLayer(int layer, const cLayerSet& setupLayers, bool flag);

// The layers whose shapes a layer's group compares, in their order, and the group mode.
struct cDrcLayerRelation {
  std::vector<int> layers;
  uint32_t flags = dgmCopper;
};
const cDrcLayerRelation& GetDrcLayerRelation(int layer);

// What the layer setup says to the checks: its copper layers and via spans.
struct cDrcLayerSetup {
  const cLayerSet& layers;
  const cViaSpanTable& viaSpans;
};

// A drilled hole of a pad, via or board hole.
struct cDrcDrill {
  int32_t x = 0;
  int32_t y = 0;
  int32_t radius = 0;
  cViaSpan span = ThroughViaSpan;
};

// What the required distance of a pair asks of each of its shapes, worked out once: a
// group's pairs ask it of the same shapes over and over.
struct cDrcShapeFacts {
  const oElement* element = nullptr;
  const oSignal* signal = nullptr;
  int netClass = 0;
  int layerClass = 0;
  int role = 0;
  bool signalPolygon = false;
  bool stopShape = false;
};

// The room a whole check cuts its objects, their shapes and outlines from, all given back
// together when the check ends: a check makes them by the hundred thousand, and giving
// them back one by one cost more than making them, the heap merging its many small free
// blocks at the next large request.
class cDrcBlocks {
public:
  cDrcBlocks() = default;
  ~cDrcBlocks() { Clear(); }
  cDrcBlocks(const cDrcBlocks&) = delete;
  cDrcBlocks& operator=(const cDrcBlocks&) = delete;

  // Room for the bytes, aligned for any record; null when there is no more memory.
  void* Take(size_t bytes);
  // Gives all the room back; nothing cut from it may be used afterwards. The chunks of
  // the common size are kept, up to a bound, for the next check's blocks: each check
  // cuts about as many again, and chunks new from the system come page by page.
  void Clear();

private:
  static constexpr size_t kChunk = size_t(256) * 1024;
  std::vector<std::unique_ptr<char[]>> m_chunks;
  // The records too large for a chunk, each in one of its own.
  std::vector<std::unique_ptr<char[]>> m_large;
  char* m_next = nullptr;
  size_t m_left = 0;
};

// Lets a container cut its room from a check's blocks, or from the heap without them; the
// blocks take nothing back.
template <class T> class tDrcBlockAllocator {
public:
  using value_type = T;
  explicit tDrcBlockAllocator(cDrcBlocks* blocks = nullptr) noexcept : m_blocks(blocks) {}
  template <class U> tDrcBlockAllocator(const tDrcBlockAllocator<U>& other) noexcept : m_blocks(other.GetBlocks()) {}

  T* allocate(size_t n)
  {
    if (!m_blocks)
      return std::allocator<T>().allocate(n);
    void* room = m_blocks->Take(n * sizeof(T));
    if (!room)
      throw std::bad_alloc();
    return static_cast<T*>(room);
  }
  void deallocate(T* room, size_t n) noexcept
  {
    if (!m_blocks)
      std::allocator<T>().deallocate(room, n);
  }
  cDrcBlocks* GetBlocks() const noexcept { return m_blocks; }
  template <class U> bool operator==(const tDrcBlockAllocator<U>& other) const noexcept
  {
    return m_blocks == other.GetBlocks();
  }
  template <class U> bool operator!=(const tDrcBlockAllocator<U>& other) const noexcept
  {
    return m_blocks != other.GetBlocks();
  }

private:
  cDrcBlocks* m_blocks;
};

// A shape's contour lists; those of a shape cut from a check's blocks are cut from them too.
using tDrcContourLists = std::vector<tContourList, tDrcBlockAllocator<tContourList>>;

// Findings of one object, filed under their layers.
using cDrcObjectFindings = std::map<int, std::vector<std::unique_ptr<cDrcPolygon>>>;
using cDrcFindingList = std::vector<std::unique_ptr<cDrcPolygon>>;

// One object on one layer: its outline as contour lists (circles and round-ended lines
// in their compact form) with the box around them.
class cDrcShape {
public:
  // With blocks, its lists are cut from them.
  cDrcShape(cDrcObject* object, int layer, cDrcBlocks* blocks = nullptr)
      : m_object(object), m_contours(tDrcBlockAllocator<tContourList>(blocks)), m_layer(uint8_t(layer))
  {
  }
  ~cDrcShape();
  cDrcShape(const cDrcShape&) = delete;
  cDrcShape& operator=(const cDrcShape&) = delete;

  cDrcObject* GetObject() const { return m_object; }
  int GetLayer() const { return m_layer; }
  const cBox& GetBox() const { return m_box; }
  const tDrcContourLists& GetContours() const { return m_contours; }
  bool IsEmpty() const { return m_contours.empty(); }
  // Takes the list (from the heap) over and widens the box; an empty list is dropped.
  void AddContours(cContour* list);
  // The same with a copy of the list.
  void AddContoursCopy(const cContour* list);

  // 1 copper, 2 pad, 4 smd, 8 via, 16 dimension, 32 restrict, 64 keepout, 128 silk and
  // stop; worked out once.
  int GetLayerClass() const;
  // 3 signal copper of a signal with contacts (or a contact of a signal), 4 copper of a
  // signal without contacts, 1 a contact of no signal, 0 anything else.
  int GetConnectionRole() const;

  // The distance the rules demand between this shape and the other one in a group of
  // that mode; check tells whether they are compared at all.
  int32_t GetRequiredDistance(const cDrcShape& other, const cDesignRules& rules, uint8_t mode, bool& check,
                              int& flags, int& netClass) const;
  // Once kept, the facts as they were then: a run keeps them while it collects the
  // object, whose records lie at hand just then, and its groups ask them again and
  // again; a record that may see its object change keeps none.
  cDrcShapeFacts GetFacts() const { return m_factsKept ? m_facts : AskFacts(); }
  void KeepFacts()
  {
    m_facts = AskFacts();
    m_factsKept = true;
  }
  // Marks the shape as named by the group of that serial; true when it already was.
  bool MarkGroup(uint32_t serial) const { return std::exchange(m_group, serial) == serial; }
  // Ends of two dimension wires that nearly meet.
  void CheckUnconnectedWireEnds(const cDrcShape& other, const cDesignRules& rules,
                                cDrcFindingList& findings) const;

private:
  void Add(cContour* list);
  cDrcShapeFacts AskFacts() const;

  cDrcObject* m_object;
  tDrcContourLists m_contours;
  uint8_t m_layer;
  bool m_factsKept = false;
  cBox m_box;
  mutable int m_layerClass = -1;
  mutable int m_role = -1;
  mutable uint32_t m_group = 0;
  cDrcShapeFacts m_facts;
};

// One collected object with its shapes and the facts the checks ask for, each worked out
// on first use.
class cDrcObject {
public:
  // The rules and the copper layers of the layer setup decide which vias are micro vias.
  // With blocks, its shapes are cut from them (the object itself may be too).
  cDrcObject(oAny* object, const cDesignRules* rules, std::shared_ptr<const cDesignRules> sharedRules,
             const cLayerSet* setupLayers, cDrcBlocks* blocks = nullptr);
  ~cDrcObject();
  cDrcObject(const cDrcObject&) = delete;
  cDrcObject& operator=(const cDrcObject&) = delete;

  oAny* GetObject() const { return m_object; }
  // The object as a polygon; null for any other object.
  const oPolygon* GetPolygon() const { return m_polygon; }
  // What the pair checks ask of the object itself, read when the record is made: the
  // pairs are compared on other threads, which leave the board's objects alone. A
  // changed object gets a new record.
  int GetPolygonPour() const { return m_pour; }
  int GetPolygonRank() const { return m_rank; }
  bool IsWire() const { return m_isWire; }
  // A wire's width and ends.
  int32_t GetWireWidth() const { return m_wireWidth; }
  const tPoint* GetWireEnds() const { return m_wireEnds; }
  const cDesignRules* GetRules() const { return m_rules; }
  // The rules the findings keep to name their net class.
  const std::shared_ptr<const cDesignRules>& GetSharedRules() const { return m_sharedRules; }
  const cLayerSet* GetSetupLayers() const { return m_setupLayers; }
  // The box of the shapes built.
  const cBox& GetBox() const { return m_box; }
  // The shape on the layer; null when there is none. Asked for every object and layer
  // of each group: here, not through the library's exports.
  cDrcShape* GetShape(int layer) const
  {
    if (layer < 0 || layer >= 64 || !(m_shapeLayers >> layer & 1))
      return nullptr;
    for (const auto& [shapeLayer, shape] : m_shapes)
      if (shapeLayer == layer)
        return shape.get();
    return nullptr;
  }
  // The shapes by ascending layer.
  using tShapeList = std::vector<std::pair<int, std::unique_ptr<cDrcShape>>,
                                 tDrcBlockAllocator<std::pair<int, std::unique_ptr<cDrcShape>>>>;
  const tShapeList& GetShapes() const { return m_shapes; }
  // Builds the shapes on the wanted check layers (a bit per layer number) the object lies
  // on; the area is the enlarged area of the check. While none of them gives the object
  // a shape, the other check layers are tried in turn until one does: whether an object
  // has shapes at all decides whether a check takes it, wherever they lie. Such a shape
  // holds only what shows that there is one (of a text, its first stroke), as nothing
  // reads it.
  void BuildShapes(const cBox& area, uint64_t wanted = ~uint64_t(0));
  bool HasShapes() const { return !m_shapes.empty(); }
  // A bit for each layer number the object has a shape on.
  uint64_t GetShapeLayers() const { return m_shapeLayers; }

  oElement* GetElement() const;
  oSignal* GetSignal() const;
  // The signal when it was looked up already; null otherwise. Safe for an object that
  // has left the drawing.
  oSignal* GetKnownSignal() const { return m_signalKnown ? m_signal : nullptr; }
  // After a contact reference changed, the signal is looked up again.
  void ForgetSignal() { m_signalKnown = false; }
  int GetNetClass() const;
  // Null for an object without a drill.
  const cDrcDrill* GetDrill() const;
  bool IsMicroVia(const cDesignRules& rules, const cLayerSet& setupLayers) const;
  bool HasStopMaskShape() const;

  // The checks of the object by itself.
  cDrcObjectFindings CheckObject(const cDesignRules& rules, const cDrcLayerSetup& setup, int fontMode,
                                 int stubFlag, cDrcAirwireMemo* airwires = nullptr) const;
  // The overlap of the two drill holes grown by the drill distance; null when they keep
  // it.
  cDrcPolygon* CheckDrillDistance(const cDrcObject& other, const cDesignRules& rules) const;

private:
  // The shape on one check layer the object lies on, when it has one there; a sketch of
  // it holds at least one of its contours.
  void BuildShape(int layer, bool sketch);
  void CheckWire(const oWire* wire, const cDesignRules& rules, int minWidth, int stubFlag,
                 cDrcObjectFindings& findings, cDrcAirwireMemo* airwires = nullptr) const;
  void CheckPolygon(const oPolygon* polygon, const cDesignRules& rules, int minWidth,
                    cDrcObjectFindings& findings) const;
  void CheckRectangle(const oAny* rectangle, int minWidth, cDrcObjectFindings& findings) const;
  void CheckCircle(const oAny* circle, int minWidth, cDrcObjectFindings& findings) const;
  void CheckText(const oText* text, const cDesignRules& rules, int fontMode, int minWidth,
                 cDrcObjectFindings& findings) const;
  void CheckVia(const cDesignRules& rules, const cDrcLayerSetup& setup, cDrcObjectFindings& findings) const;
  void CheckPad(const cDesignRules& rules, cDrcObjectFindings& findings) const;
  void CheckSmd(const cDesignRules& rules, cDrcObjectFindings& findings) const;
  void CheckHole(const cDesignRules& rules, cDrcObjectFindings& findings) const;

  oAny* m_object;
  const oPolygon* m_polygon;
  int m_pour = -1;
  int m_rank = -1;
  bool m_isWire = false;
  int32_t m_wireWidth = 0;
  tPoint m_wireEnds[2] = {};
  const cDesignRules* m_rules;
  std::shared_ptr<const cDesignRules> m_sharedRules;
  const cLayerSet* m_setupLayers;
  // A handful at most: a short list in layer order costs less to fill, search and free
  // than a tree, with hundreds of thousands of objects in a check.
  tShapeList m_shapes;
  // A bit for each layer in m_shapes: most lookups ask for a layer the object is not on.
  uint64_t m_shapeLayers = 0;
  cBox m_box;
  mutable oElement* m_element = nullptr;
  mutable oSignal* m_signal = nullptr;
  mutable int m_netClass = 0;
  mutable cDrcDrill m_drill;
  mutable bool m_hasDrill = false;
  mutable bool m_microVia = false;
  mutable bool m_stopShape = false;
  mutable bool m_elementKnown = false;
  mutable bool m_signalKnown = false;
  mutable bool m_netClassKnown = false;
  mutable bool m_drillKnown = false;
  mutable bool m_microViaKnown = false;
  mutable bool m_stopShapeKnown = false;
};

// Which font findings texts get: 2 none (the drawing forces the vector font), 1 those of
// texts not really in the vector font (the canvas shows the vector font), else 0.
int GetDrcFontMode(const oDrawing* drawing);

// The kind of a distance finding from the group's error flags; asked for every finding
// of a check.
inline int GetDistanceErrorKind(int flags, bool overlap)
{
  switch (flags) {
  case dlcDimension:
    return dkDimension;
  case dlcRestrict:
    return dkRestrict;
  case dlcKeepout:
    return dkKeepout;
  case dlcSilkAndStop:
    return dkStopMask;
  default:
    return overlap ? dkOverlap : dkClearance;
  }
}

// Every region where the two contour lists come closer than the distance, as one
// finding; null when there is none. The overlap flag tells whether the lists touch.
cDrcPolygon* CheckContourDistance(const cContour* a, const cContour* b, int32_t distance,
                                  bool* overlap = nullptr);
// The same with the finding's kind.
cDrcPolygon* CheckContourDistance(const cContour* a, const cContour* b, int32_t distance, int kind,
                                  bool* overlap = nullptr);
// Findings of circles, round-ended lines and small convex polygons whose grown outlines
// surely overlap keep the pairs and make their regions when first asked for (their box, outline, signature
// or drawing), the same regions as at once; off, every region is made at once, for the
// reference they are tested against. Both the cutting and the reuse of grown outlines
// must be on too.
void SetDrcDeferredRegions(bool on);
// The findings deferred since the program started, and how many of them made their
// regions since.
int64_t GetDrcDeferredRegions();
int64_t GetDrcDeferredRegionsMade();
// The pair checks cut each grown circle and line outline down to the stretch near the
// other outline before the Boolean test (fewer points, the same regions); off for the
// reference it is measured and tested against.
void SetDrcOutlineTrimming(bool on);
// The pair checks keep the grown outlines they made for the next pairs, a circle's or
// line's laid out from its centre or first end so that copies elsewhere share it; off,
// every pair grows its outlines afresh, for the reference they are tested against.
void SetDrcOutlineReuse(bool on);
// The pair checks skip the exact gap of two contours whose boxes, or for two round-ended
// lines the sides they lie on, already put them further apart than the distance; off,
// every pair is measured, for the reference it is tested against.
void SetDrcSegmentPairFilter(bool on);
// The search of close pairs finds the small partners of a long line in the cells of a
// grid along the line's course; off, in the line's whole box, for the reference it is
// measured and tested against. Both find the same pairs.
void SetDrcLineGrid(bool on);
// A check of the whole board builds the shapes of its objects only on the layers its
// groups compare, and on others only for an object with no shape there; off, on every
// check layer, for the reference it is tested against. The shapes no group reads give no
// finding; beyond whether it is empty, the box of an object's shapes counts only in a
// check of an area, which builds them all.
void SetDrcReadLayersOnly(bool on);
// Whether two contours come close enough for the Boolean test of the pair checks, with
// their exact gap when they do (negative or 0 when they touch).
bool MeasureContourGap(const cContour* a, const cContour* b, int32_t distance, int64_t& gap);
// What the sweep over a group's boxes knows of a shape to set a close pair aside before
// comparing it: the box all its contours lie in and, for a shape that is one
// round-ended line, that line. A long track's box holds many shapes that lie nowhere
// near its course.
struct cDrcPairFilter {
  // The box by its centre and half sides; no box (negative sides) never sets a pair
  // aside, as for polygon objects, whose comparison grows whole areas.
  double centreX = 0, centreY = 0, halfWidth = -1, halfHeight = -1;
  // The line from (x1, y1) along the unit (dx, dy) for its length, and half its width.
  bool line = false;
  double x1 = 0, y1 = 0, dx = 0, dy = 0, length = 0, lineHalf = 0;
  // Two dimension shapes are always compared: their wire ends are checked too.
  bool dimension = false;
};
// Of a shape's contour lists on its layer; a polygon object's gets no box.
cDrcPairFilter GetDrcPairFilter(const std::vector<tContourList>& contours, bool polygon, int layer);
cDrcPairFilter GetDrcPairFilter(const tDrcContourLists& contours, bool polygon, int layer);
// Whether every contour of one shape lies further than the reach (the largest distance
// the rules demand) from the other's line: such a pair yields no finding. False leaves
// the pair to the comparison.
bool ShapesSurelyApart(const cDrcPairFilter& a, const cDrcPairFilter& b, int64_t reach);
// The close pairs of a group: those whose boxes meet, the one of each grown by the reach
// on its right and top, each once with its smaller index first and in no set order.
// Given filters (one a box), the pairs ShapesSurelyApart sets aside are left out, and
// those of them whose boxes were seen to meet are counted in setAside: the pairs of a
// long line with the small shapes in cells far from its course are passed over unseen.
// Given names (one a box), two boxes of the same name are not paired.
void FindDrcClosePairs(const std::vector<cBox>& boxes, const std::vector<cDrcPairFilter>* filters,
                       const std::vector<uint32_t>* names, int64_t reach,
                       std::vector<std::pair<uint32_t, uint32_t>>& pairs, int64_t& setAside);
// The same search cut into pieces that may be run in any order and on any threads: the
// pairs of all its pieces together are those of the whole search, each once, and so are
// the pairs set aside. The largest group of a board holds most of its pairs, and its
// search alone would keep one thread busy while the others wait for its pairs.
class cDrcPairSearch {
public:
  // Each of the search's sweeps is cut into about that many pieces of about the same
  // work; the vectors must outlive the search.
  cDrcPairSearch(const std::vector<cBox>& boxes, const std::vector<cDrcPairFilter>* filters,
                 const std::vector<uint32_t>* names, int64_t reach, size_t pieces);
  ~cDrcPairSearch();
  cDrcPairSearch(const cDrcPairSearch&) = delete;
  cDrcPairSearch& operator=(const cDrcPairSearch&) = delete;

  size_t GetPieceCount() const;
  // Appends the pairs of the piece, each with its smaller index first, and counts those
  // it sets aside; reads nothing but the search.
  void FindPiece(size_t piece, std::vector<std::pair<uint32_t, uint32_t>>& pairs, int64_t& setAside) const;

  struct tState;
  const tState& GetState() const { return *m_state; }

private:
  std::unique_ptr<tState> m_state;
};
// Times each intersection of two grown outlines for the run's statistics; off, only
// their number is counted.
void SetDrcBooleanTiming(bool on);
// Two convex outlines in general position are intersected without the polygon engine,
// with the same points; off, the engine takes every pair.
void SetDrcConvexIntersections(bool on);
// The region a finding of two tracks whose straight sides cross is worked out from the
// sides, with the same points; off (or with the quick intersections off), such findings
// take the way of every other.
void SetDrcCrossingTracks(bool on);
// The regions worked out so since the program started.
int64_t GetDrcCrossingTracks();
// The intersections made so since the program started.
int64_t GetDrcConvexIntersections();
// The points the cutting has left out since the program started.
int64_t GetDrcTrimmedPoints();
// The required distance of two shapes from their facts, as GetRequiredDistance.
// The distance compared is a little below the rules' own, so that rounding does not
// turn a gap of exactly the rule into a finding; required, when given, gets the rules'
// own, which findings tell the user.
int32_t GetRequiredDistance(const cDrcShapeFacts& a, const cDrcShapeFacts& b, const cDesignRules& rules, uint8_t mode,
                            bool& check, int& flags, int& netClass, int32_t* required = nullptr);
// What the rules demand of a pair of shapes, with the same values GetRequiredDistance gives.
struct cDrcPairRule {
  int32_t distance = 0;
  int flags = 0;
  int netClass = -1;
  // The rules' distance that the compared one stands for.
  int32_t required = 0;
  bool check = false;
};
cDrcPairRule GetDrcPairRule(const cDrcShapeFacts& a, const cDrcShapeFacts& b, const cDesignRules& rules, uint8_t mode);
// The rules of the pairs of a group's shapes, given by their facts. The answer depends on
// nothing but each shape's layer class, role, net class and polygon and stop-mask flags,
// whether it has an element and a signal, and whether the two shapes share them; a group
// holds tens of thousands of shapes of a few dozen such kinds, so each pair of kinds is
// worked out once. Too many kinds, or values that do not fit the kinds' keys, and every
// pair is worked out afresh.
class cDrcPairRules {
public:
  // The facts must stay as they are while the table is used.
  cDrcPairRules(const std::vector<cDrcShapeFacts>& facts, const cDesignRules& rules, uint8_t mode);
  // The rule of the shapes at the two places of the facts, in that order. Asked for every
  // pair a group compares: here, not through the library's exports.
  const cDrcPairRule& Get(size_t a, size_t b)
  {
    if (m_kinds.empty())
      return Fill(a, b, m_single);
    const cDrcShapeFacts& factsA = m_facts[a];
    const cDrcShapeFacts& factsB = m_facts[b];
    tEntry& entry = m_entries[(m_kinds[a] * m_kindCount + m_kinds[b]) * 4 +
                              size_t(factsA.element == factsB.element) * 2 + size_t(factsA.signal == factsB.signal)];
    if (!entry.known) {
      Fill(a, b, entry.rule);
      entry.known = true;
    }
    return entry.rule;
  }
  // Whether the pairs go through the table of kinds.
  bool HasKinds() const { return !m_kinds.empty(); }

private:
  struct tEntry {
    cDrcPairRule rule;
    bool known = false;
  };
  const cDrcPairRule& Fill(size_t a, size_t b, cDrcPairRule& rule) const;

  const std::vector<cDrcShapeFacts>& m_facts;
  const cDesignRules& m_rules;
  uint8_t m_mode;
  std::vector<uint32_t> m_kinds;
  size_t m_kindCount = 0;
  std::vector<tEntry> m_entries;
  cDrcPairRule m_single;
};
// The clearance, overlap, dimension, restrict, keepout and stop-mask findings of a pair
// of shapes of one group.
void CheckShapePair(const cDrcShape& a, const cDrcShape& b, const cDesignRules& rules, uint8_t mode,
                    cDrcFindingList& findings);
// The same with the pair's rule worked out before; the findings keep the given rules
// to name their net class, or without them those of the first shape's object.
void CheckShapePair(const cDrcShape& a, const cDrcShape& b, const cDrcPairRule& rule, uint8_t mode,
                    cDrcFindingList& findings, const std::shared_ptr<const cDesignRules>* findingRules = nullptr);
// Whether signals have airwires, each asked once by a check of many wires while the
// drawing stays as it is: the answer walks all of a signal's children, and a step or a
// board check asks it for every wire of the signal.
class cDrcAirwireMemo {
public:
  bool SignalHasAirwires(const oSignal* signal);

private:
  std::unordered_map<const oSignal*, bool> m_known;
};
// Whether the wire ends nowhere: one end connects to something, the other to nothing and
// lies in none of the signal's polygons.
bool IsWireStub(const oWire* wire, cDrcAirwireMemo* airwires = nullptr);
// A finding with the object's outline on the layer, as the polygon calculator gets it
// with the options; null when it has none there.
cDrcPolygon* MakeObjectError(const oAny* object, int layer, int kind, int options = 0);

// Nested progress ranges of a run: each range spans its parent's current step.
class cDrcProgress {
public:
  // Links itself in as the run's innermost range.
  cDrcProgress(cDrcProgress** innermost, int steps);
  ~cDrcProgress();
  cDrcProgress(const cDrcProgress&) = delete;
  cDrcProgress& operator=(const cDrcProgress&) = delete;

  // Step k; the step's sub-range reaches to the end step, or to the range's end for 0.
  void SetStep(int step, int endStep = 0);
  double GetPosition() const { return m_position; }

private:
  double m_start = 0;
  double m_end = 1;
  double m_step = 1;
  double m_position = 0;
  double m_subRange = 1;
  int m_shown = -1;
  cDrcProgress* m_parent;
  cDrcProgress** m_innermost;
};

// Counters of a run, for speed records.
struct cDrcStatistics {
  int64_t shapes = 0;
  // The pairs compared: those whose boxes come within the reach, less those set aside.
  int64_t closePairs = 0;
  // Pairs whose boxes were seen to meet that the search set aside, a shape's line passing
  // far from the other's box; the small shapes in cells far from a long line's course
  // are passed over without being counted.
  int64_t pairsSetAside = 0;
  int64_t drillPairs = 0;
  // Points of grown outlines the pair checks cut away before the Boolean tests.
  int64_t trimmedPoints = 0;
  // Pairs whose outlines were cut again, keeping the points at the heights of their
  // common box.
  int64_t secondCuts = 0;
  // Intersections of two grown outlines by the polygon engine, and their nanoseconds
  // while their timing is on.
  int64_t booleanTests = 0;
  int64_t booleanNs = 0;
  // Findings whose regions were left to be made when first asked for.
  int64_t deferredRegions = 0;
  // Nanoseconds of each stage of a whole run: collecting the shapes, putting them in
  // their groups, the drill distances, the checks of single objects, the keepout and
  // stop-mask groups, the copper groups, and the end (matching the approved findings,
  // the report, dropping the records).
  int64_t collectNs = 0;
  int64_t groupingNs = 0;
  int64_t drillNs = 0;
  int64_t objectsNs = 0;
  int64_t maskGroupsNs = 0;
  int64_t copperGroupsNs = 0;
  int64_t endNs = 0;
  // Nanoseconds this thread spent asking the groups' facts, within groupWorkNs.
  int64_t factsNs = 0;
  // Nanoseconds of the groups' searches of close pairs, with putting them in order,
  // summed over the threads.
  int64_t pairSearchNs = 0;
  // Nanoseconds of a whole run's comparing of the groups' pairs before the groups give
  // their findings to the list (which the two group stages above time): preparing the
  // groups and waiting for the threads after the drill distances and the single objects,
  // which this thread checks meanwhile. And the threads it ran on.
  int64_t groupWorkNs = 0;
  int groupThreads = 0;
};

// One check of a board, or of a selected area of it.
class cDrcRun {
public:
  // The full integer range as the area checks the whole board.
  cDrcRun(const cDesignRules* rules, oDrawing* drawing, const uint8_t* layerFlags, int32_t left,
          int32_t bottom, int32_t right, int32_t top);
  ~cDrcRun();
  cDrcRun(const cDrcRun&) = delete;
  cDrcRun& operator=(const cDrcRun&) = delete;

  // True when the whole check ran; false without a board, after the user stopped it or
  // when memory ran out, which it reports; the list keeps what the check had filed.
  bool Run();
  // The pair checks of one layer group; false when the user asked to stop.
  bool CheckLayerGroup(int layer, uint8_t mode, const std::vector<cDrcShape*>& shapes);
  void CheckDrillDistances();
  void CheckObjects();

  // Close pairs found through boxes sorted by their left side and drills sorted by x, or
  // with this off by trying every pair; both give the same pairs in the same order.
  void SetUseIndex(bool on) { m_useIndex = on; }
  // A whole run compares the pairs of its groups (found through the boxes) on up to this
  // many threads, the calling one among them; 0 for as many as the processors the
  // program may run on. The findings come in the order one thread gives.
  void SetThreads(int threads) { m_threads = threads; }
  const cDrcStatistics& GetStatistics() const { return m_statistics; }

  // Called by the collecting visitor.
  void Collect(oAny* object);
  // The layers (a bit per layer number) whose shapes the groups of this check compare.
  uint64_t GetGroupReadLayers() const;

private:
  struct tGroupWork;

  bool RunStages();

  bool ComparePair(int layer, uint8_t mode, const cDrcShape& a, const cDrcShape& b, const cDrcPairRule& rule);
  // The close pairs of a group in the order of the plain loop, each compared.
  void CheckGroupPairs(int layer, uint8_t mode, const std::vector<cDrcShape*>& shapes);
  // What a group's comparison asks of the shapes and their objects, asked on this
  // thread; the rest of its work reads nothing but the shapes and those answers.
  // With facts off, the facts are left for AskFacts: the search reads none of them.
  std::unique_ptr<tGroupWork> PrepareGroup(int layer, uint8_t mode, const std::vector<cDrcShape*>& shapes,
                                           bool facts = true);
  void AskFacts(tGroupWork& group);
  // The close pairs of the groups found and compared, on the threads; each group keeps
  // its findings for the list. While the other threads begin their searches, this
  // thread asks the groups' facts, which their comparisons wait for, and then does the
  // work alongside; these two alone may ask the objects and the list. The groups come
  // in the order the list takes their findings.
  void CompareGroups(const std::vector<tGroupWork*>& groups, int threads, const std::function<void()>& alongside);
  // Gives the findings of a compared group to the list in their order.
  void AddGroupFindings(tGroupWork& group);
  // The close pairs of a prepared group, found and put in the order of the plain loop,
  // and its stretches of first shapes; on any thread.
  static void SearchGroup(tGroupWork& group, int64_t reach);
  // The same in steps: the group's search made, its sweeps cut into about that many
  // pieces each; each of its pieces, on any threads at once; and once all are done,
  // their pairs put in order and the stretches made.
  static void BeginSearch(tGroupWork& group, int64_t reach, size_t pieces);
  static void SearchPiece(tGroupWork& group, size_t piece);
  static void EndSearch(tGroupWork& group);
  // What the list is sure to hold, or to have been offered, before a stretch's first
  // finding: once that fills the list (see the bound of cDrcErrorHandler), the
  // stretch counts its findings as left out instead of keeping them for the list.
  struct tListedBefore {
    int64_t count = 0;
    int64_t bytes = 0;
  };
  // The pairs of one stretch of a searched group compared; on any thread.
  static void CompareStretch(tGroupWork& group, size_t stretch, const cDesignRules& rules,
                             const cDrcErrorHandler& list, tListedBefore before);
  int GetFontMode() const;
  // Ends the collected objects and gives their room back.
  void DropObjects();
  // Lets go of all a run holds: its objects, compared groups and serials, and the
  // outlines kept for it.
  void DropRunState();

  const cDesignRules* m_rules;
  std::shared_ptr<const cDesignRules> m_sharedRules;
  oDrawing* m_drawing;
  oBoard* m_board = nullptr;
  const uint8_t* m_layerFlags;
  // The groups a whole run checks, each layer's shapes gathered as its objects are
  // collected: the objects' records are at hand then, and walking all of them again for
  // each group cost a good part of the collecting.
  struct tGroupLayers {
    int layer;
    // The partner layers in their order, and a bit for each.
    std::vector<int> partners;
    uint64_t mask;
    std::vector<cDrcShape*> shapes;
  };
  std::vector<tGroupLayers> m_groupLayers;
  // The serials of the collected objects; the set of them is brought up to date only
  // when a polygon without shapes asks, which most checks never do.
  std::vector<int32_t> m_serials;
  std::unordered_set<int32_t> m_serialSet;
  size_t m_serialsInSet = 0;
  // The room the collected objects are cut from, and the objects in the order they were
  // collected, for the passes.
  cDrcBlocks m_blocks;
  std::vector<cDrcObject*> m_order;
  // The layers the collected objects get their shapes on.
  uint64_t m_shapeBuildLayers = ~uint64_t(0);
  bool m_areaRun = false;
  bool m_useIndex = true;
  int m_threads = 0;
  // The groups of a whole run compared before their turn comes, by layer.
  std::map<int, std::unique_ptr<tGroupWork>> m_comparedGroups;
  // The serial of the group checked last, which its shapes are marked with.
  uint32_t m_groupSerial = 0;
  cDrcProgress* m_progress = nullptr;
  cDrcStatistics m_statistics;
  cDrcFindingList m_pairFindings;
  // The program's one list, which each pair with findings adds to.
  cDrcErrorHandler* m_list;
};

// Walks a board as a check collects it: every object a check takes is handed on.
class cDrcCollectingWalk : public cDecomposer {
public:
  bool Visit(oAny* object, const cTransformation& transformation) override;
  bool IgnoresGeneratedObjects() const override { return true; }

protected:
  virtual void Take(oAny* object) = 0;
};

// Collects the objects of a board into a run.
class cDrcDecomposer : public cDrcCollectingWalk {
public:
  explicit cDrcDecomposer(cDrcRun& run) : m_run(run) {}

private:
  void Take(oAny* object) override;

  cDrcRun& m_run;
};

// Gathers the stroke outlines of a vector-font text on one layer; with firstOnly only the
// first stroke that has one.
class cTextPolygonDecomposer : public cDecomposer {
public:
  cTextPolygonDecomposer(int layer, std::vector<tContourList>& contours, bool firstOnly = false)
      : m_layer(layer), m_contours(contours), m_firstOnly(firstOnly)
  {
  }
  bool Visit(oAny* object, const cTransformation& transformation) override;
  bool IgnoresGeneratedObjects() const override { return true; }

private:
  int m_layer;
  std::vector<tContourList>& m_contours;
  bool m_firstOnly;
};

// Whether a text's stroke wires are being taken apart right now.
bool IsDecomposingText();
