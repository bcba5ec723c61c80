// A connected piece of a net or a bus: its wires (layer 91 or 92), junctions, labels,
// probes and its references to pins and ports.
#pragma once

#include "geometry/overlap.h"
#include "model/o_multip.h"

#include <bitset>
#include <memory>
#include <utility>
#include <vector>

class cPointTable;
class cXmlChildReaders;
class cXmlReadContext;

// The connection points of a segment as one walk of it finds them, in the order
// oSegment::AddConnectionPoints enters them: the objects in list order, an entry for
// each connection point (a wire's first end, then its second), and the distinct points
// numbered as first met. A delete walks and hashes a long segment once for the wire
// optimiser and the split both.
struct tSegmentPoints {
  // The walk writes every record it keeps: its arrays are sized without clearing them
  // first, which costs a segment of thousands of wires about a tenth of its walk.
  template <class T>
  struct tUnclearedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
      using other = tUnclearedAllocator<U>;
    };
    tUnclearedAllocator() = default;
    template <class U>
    tUnclearedAllocator(const tUnclearedAllocator<U>&) noexcept
    {
    }
    template <class U>
    void construct(U* place) noexcept
    {
      ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Arguments>
    void construct(U* place, Arguments&&... arguments)
    {
      ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
    }
  };
  template <class T>
  using tArray = std::vector<T, tUnclearedAllocator<T>>;
  struct tObject {
    oAny* object;
    // Its first entry; a wire's second end is the next one.
    uint32_t entry;
    bool wire;
  };
  struct tEntry {
    uint32_t object;
    uint32_t point;
    uint8_t layer;
    bool taken;
  };
  tArray<tObject> objects;
  tArray<tEntry> entries;
  std::vector<tPoint> points;
  // The first entry of each wire in list order (its second end is the next entry): the
  // optimiser reads the wires' ends from the entries and points.
  tArray<uint32_t> wireEntries;
  // The layers of the wires.
  std::bitset<256> wireLayers;
  // The entries at the points a caller named to the walk, in entry order; kept only
  // when it named a few (endsFound says so).
  std::vector<uint32_t> entriesAtEnds;
  bool endsFound = false;
  // A locked wire was met.
  bool lockedWire = false;
  // A wire without length (not a spline) was met.
  bool emptyWire = false;
  // A label was met.
  bool labels = false;
};

// The pieces a split makes of a segment: in the order of FindConnectedPieces, a piece
// that is a lone pin reference left empty (it stays behind), each weighed as its wires'
// longer extents in whole steps of 50 mil. The first of the heaviest stays where it is.
struct tSegmentPieces {
  std::vector<std::vector<oAny*>> pieces;
  std::vector<int32_t> weights;
  size_t staying = 0;
};

namespace SegmentDetail {
// True when the points' objects are certainly one piece, as FindConnectedPieces would
// find them (a cheap test of the common case: every point on one layer).
bool IsOnePiece(const tSegmentPoints& points);
// The weights and the staying piece of the pieces as FindConnectedPieces lists them.
tSegmentPieces WeighPieces(std::vector<std::vector<oAny*>> pieces);
// The same from the points of a walk of the segment that nothing has changed since.
// The staying piece's objects are not listed when every point lies on one layer: the
// pieces are then the classes of the wires' points, and only the pieces that move are
// walked for the order of their objects.
tSegmentPieces FindPiecesToSplit(tSegmentPoints points);
} // namespace SegmentDetail

// Whether a segment of the net or bus passes the test.
bool AnySegment(const oBounded* owner, bool (oSegment::*test)() const);

class oSegment : public oBounded
{
public:
  explicit oSegment(oAny* owner = nullptr) : oBounded(owner) {}
  oSegment(const oSegment& other) = default;

  KELVO_OBJECT_CAST(Segment)

  oBus* GetBus() const { return Parent() ? Parent()->ToBus() : nullptr; }
  // Null for a segment of a bus.
  oNet* GetNet() const { return Parent() ? Parent()->ToNet() : nullptr; }

  // Lookups over the children in list order; null when there is none.
  oPinRef* FindPinRef(const oInstance* instance, const oAny* pin) const;
  oPortRef* FindPortRef(const oModInst* modInst, const oPort* port) const;
  oPinRef* FindPinRefAt(int32_t x, int32_t y) const;
  oPortRef* FindPortRefAt(int32_t x, int32_t y) const;
  int CountPinRefsAt(int32_t x, int32_t y) const;
  // A wire through the point (an arc as the line between its ends) or a junction
  // exactly at it.
  oAny* FindObjectAt(int32_t x, int32_t y) const;
  oLabel* FindFirstLabel() const;
  oLabel* FindSimulationLabel() const;
  oAny* FindProbe() const;
  bool HasLabel() const { return FindFirstLabel() != nullptr; }
  bool HasProbe() const { return FindProbe() != nullptr; }
  // Whether a pin reference refers to a supply pin.
  bool HasSupplyPin() const;
  void CollectProbes(std::vector<oAny*>& probes) const;
  // The nearest point of the wiring (wires, pin references, junctions); the point
  // itself when the segment has none.
  tPoint GetNearestWirePoint(tPoint point) const;
  // Removes the simulation-value labels; a segment left empty goes with them.
  void RemoveSimulationLabels();
  // Enters every connection point: wire ends and junctions on their layer, pin
  // references on the Nets layer, port references on the layer of the segment's kind.
  void AddConnectionPoints(cPointTable& table) const;
  // The connected pieces of the segment, each a list of its objects, exactly as the
  // chains of an overlap list (cOverlapList::BuildChains) of these connection points
  // give them: the pieces in the order of the group list, the objects of each in the
  // order of its items. The points are hashed once, so that a segment of thousands of
  // wires is walked in a few passes over arrays.
  std::vector<std::vector<oAny*>> FindConnectedPieces() const;
  // The same from the points of a walk of the segment that nothing has changed since.
  static std::vector<std::vector<oAny*>> FindConnectedPieces(tSegmentPoints points);
  // With ends, also the entries at those points, when they are a few.
  tSegmentPoints CollectConnectionPoints(const std::vector<tPoint>* ends = nullptr) const;
  // Decides whether a junction dot belongs at the point from the wire ends and
  // reference points meeting there: mode 0 removes superfluous dots, 1 adds a missing
  // one where three connections meet, 2 does both (these follow Option.AutoJunction),
  // 3 adds one where fewer than two meet, whatever the setting. Answers the count of
  // connections (at most 3) plus 1 when a dot is there afterwards.
  int UpdateJunctionAt(int32_t x, int32_t y, int mode, bool keepOwner);

  // ---- oAny ----
  // The net's or bus's name.
  QString GetName() const override;
  // Whether the point is where a pin or port of the segment connects.
  bool HasConnectionAt(int32_t x, int32_t y, int layer, int flag) const override;
  bool CanChangeProperty(int kind) const override;
  void ChangeName(const QString& name) override;
  bool ApplyPaintRoller(PrimitiveAttributeValues& record) override;
  oAny* Duplicate() const override { return new oSegment(*this); }
  // Not strict: a segment holding nothing but labels and at most one reference has
  // nothing left to connect.
  bool Empty() const override { return IsEmpty(false); }
  bool IsEmpty(bool strict) const;
  // A segment without wires is as large as its first pin's pick circle.
  cBox GetBoundingBox() const override;
  void GetProperties(PrimitiveAttributeValues& record, bool brief = false) const override;
  // A reference counts only while something else of the segment connects at its point.
  bool ContainsObject(const oAny* object, bool direct) const override;
  void AfterChildInserted(oAny* child) override;
  void BeforeChildRemoved(oAny* child) override;
  bool MarkAtPoint(int32_t x, int32_t y, const cLayerSet& layers, bool selectedOnly, int options,
                   uint8_t& outFlag) override;
  // Removes the child and tidies up: references and dots that lost their meaning go,
  // wires in line are joined, a segment that fell apart is split by its sheet, labels
  // and probes of a segment without wires go and an emptied segment leaves its owner.
  // With wholePart the segment itself goes. Always 1.
  int DeleteChild(oAny* child, int single = 1, bool wholePart = false) override;
  // DeleteChild for several wires of the segment at once: all go before the segment
  // tidies up once. Always 1.
  int DeleteWires(const std::vector<oWire*>& wires);
  void DrawWithSettings(AnyPlotDevice& device, const cTransformation& transformation) override;
  QString GetTypeName() const override { return QStringLiteral("Segment"); }
  // Simulation-value labels are never written.
  void WriteXml(cXmlWriter& writer) const override;
  // Junctions and reference points keep collinear wires apart.
  void CollectOptimizeEnds(cPointTable& table, const cLayerSet& layers) override;
  // Optimize for a caller that walked the segment and numbered its points already, and
  // changed nothing since. Does what Optimize does; true when that left the children as
  // they were.
  bool OptimizeWalked(const cLayerSet& layers, const tSegmentPoints& points);

  // The readers of the children of <segment> by tag.
  static cXmlChildReaders& ChildReaders();

private:
  void DropLooseReferencesAt(tPoint point, bool& supply);
  // DropLooseReferencesAt for each end in turn and then, in a net, UpdateJunctionAt in
  // mode 0 for each end (the owner stays), from the points of a walk of the segment
  // that nothing has changed since. True when it took anything away.
  bool DropLooseEndsAt(const std::vector<tPoint>& ends, const tSegmentPoints& walked, bool& supply);
  // Labels and probes of a segment without wires go, and an emptied segment leaves
  // its owner. Always 1.
  int TidyAfterDeletion();
};

// How the connected groups of the overlap code see the objects of a net or bus segment:
// wires, junctions, pin and port references.
class cSegmentConnectionModel : public cConnectionModel
{
public:
  eKind GetKind(const oAny* object) const override;
  int GetLayer(const oAny* object) const override { return object->GetLayer(); }
  void GetWireEnds(const oAny* wire, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const override;
  void FillSegmentPoints(oAny* segment, cPointTable& table) override;
  void RemoveFromOwner(oAny*) override {}
  void DeleteCopy(oAny*) override {}
};

// Reads <segment> into the net or bus.
void ReadXmlSegment(cXmlReadContext& reader, oAny* owner);
