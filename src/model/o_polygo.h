// Polygons: an outline of wires on one layer. In a signal the polygon is copper that
// the calculation pours; elsewhere it is a plain filled shape or, on a signal layer, a
// cutout that only removes copper from the signal polygons around it.
#pragma once

#include "geometry/contour.h"
#include "model/o_multip.h"

#include <memory>

class cXmlReadContext;

// The pour kinds of a polygon, indexed as their keywords.
enum ePolygonPour : int {
  ppSolid = 0,
  ppHatch = 1,
  ppCutout = 2,
};
extern const char* const PolygonPourNames[];

class oPolygon : public oStructured
{
public:
  explicit oPolygon(oAny* owner = nullptr) : oStructured(owner) {}
  // Shares the outline with the source.
  oPolygon(const oPolygon& other) = default;

  KELVO_OBJECT_CAST(Polygon)

  QString GetTypeName() const override { return QStringLiteral("Polygon"); }
  oAny* Duplicate() const override { return new oPolygon(*this); }
  // Membership is held by the outline wires, so they are what the groups must let go.
  void RegisterInGroups() override;
  void SetOwner(oAny* owner) override;
  bool IsIncludedInCopy(cGroupBuffer& buffer) const override;
  bool CanChangeProperty(int kind) const override;
  // Wherever a wire of the polygon's width may go.
  cLayerSet GetAllowedLayers() const override;
  void ChangeIsolate(int value) override;
  void ChangeLayer(int newLayer) override;
  void ChangeOrphans(bool on) override;
  bool ApplyPaintRoller(PrimitiveAttributeValues& record) override;
  void ChangePour(int value) override;
  void ChangeRank(int value) override;
  void ChangeSpacing(int value) override;
  void ChangeThermals(bool on) override;
  void ChangeWidth(int value) override;
  oAny* CopyTo(const cTransformation& transformation) const override;
  // The visitor sees the polygon, then each outline wire.
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override;
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation) override;
  // Whether the polygon encloses no area (the degenerate test).
  bool Empty() const override;
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  void GetProperties(PrimitiveAttributeValues& record, bool brief = false) const override;
  bool IsLocked() const override { return locked; }
  int GetLayer() const override { return layer; }
  bool IsOnLayer(int aLayer) const override { return layer == aLayer; }
  // Undoable; answers true.
  bool SetLocked(bool on) override;
  void TransformUndoable(const cTransformation& transformation, bool keep) override;
  // When a wire goes, the wire before it takes its second point: the ring stays closed.
  void BeforeChildRemoved(oAny* child) override;
  // Removes a degenerate polygon, else merges straight edges that continue each other.
  void Optimize(const cLayerSet& layers) override;
  bool IsHidden(AnyPlotDevice& device) const override;
  // An outline wire moved to another layer takes the polygon with it.
  void MatchLayerOf(oAny* object) override;
  cLayerSet GetSupportedProperties() const override;
  cLayerSet GetContextCommands() const override;
  bool MarkAtPoint(int32_t x, int32_t y, const cLayerSet& layers, bool selectedOnly, int options,
                   uint8_t& outFlag) override;
  int DeleteChild(oAny* child, int single = 1, bool wholePart = false) override
  {
    return DeleteChild(child, nullptr, false);
  }
  uint32_t GetPickMask() const override { return 256; }
  // Only the layer follows a mirroring transformation.
  bool Transform(const cTransformation* transformation) override;
  void WriteXml(cXmlWriter& writer) const override;

  // Removes an outline wire, or with a point the corner nearest to it; with whole set
  // the polygon itself. 1 when done, -1 for an unmarked wire without a point.
  int DeleteChild(oAny* child, const tPoint* point, bool whole);
  // The values and the shared outline of the other polygon; the fill is dropped.
  void CopyValues(const oPolygon& other);
  // All fields at once, without undo, for a polygon being built.
  void SetProperties(int32_t aWidth, int32_t aSpacing, int32_t aIsolate, int aLayer, int aPour, int aRank,
                     bool aThermals, bool aOrphans);
  // Whether every outline wire has none or all of the bits (0x30 for the mask 0xF0,
  // 0x03 for 0x0F) and all agree.
  bool AreWireMarksUniform(uint32_t mask) const;
  // Whether every outline wire carries the bits of the mask (0x30 for 0xF0, 0x03 for 0x0F).
  bool AreAllWiresMarked(uint32_t mask) const;
  // Whether every edge carries all bits of the mask (0xF0: the whole polygon is dragged).
  bool AreAllEdgesMarked(uint32_t mask) const;
  // Sets the drag marks of the whole outline: 0xF0 on splines, 0x30 on wires.
  void SelectWires();
  bool BelongsToSignal() const;
  // The outline wires in ring order.
  std::vector<oWire*> Wires() const;
  // The outline as one closed contour of class 0, arcs and splines flattened, mapped
  // through the transformation when one is given; a set without contour when the
  // polygon is degenerate or its outline folds to two points or fewer.
  tContourList GetContour(const cTransformation* transformation) const;

  // ---- The calculated fill ----
  // A contour set, and a copy of it that the caller owns where one had to be made.
  struct tFill {
    const cContour* contours = nullptr;
    tContourList owned;
  };
  // With recalculate: pours a signal polygon and answers its stored fill, null for a
  // cutout, a polygon outside a signal and a calculation that failed or was stopped.
  // Without: the stored fill, transformed unless the transformation is the identity,
  // or, without fill, the transformed outline.
  tFill Calculate(const cTransformation& transformation, bool recalculate);
  // Pours again with the identity; false when no fill results.
  bool Recalculate();
  // Takes the set over (null drops the fill); a borrowed fill is only let go.
  void SetCalculatedData(cContour* contours);
  // Shows the fill of another polygon as its own, without owning it.
  void BorrowCalculatedData(const oPolygon* other);
  const cContour* GetCalculatedData() const { return m_fill.get(); }
  bool IsCalculated() const { return m_fill != nullptr; }

  int32_t width = 0;
  int32_t isolate = 0;
  int32_t spacing = 406400;
  int layer = 0;
  int rank = 0;
  int pour = ppSolid;
  bool orphans = false;
  bool thermals = true;
  bool locked = false;
  // Cleared while the containers replace or remove the outline's wires.
  bool edgeBookkeeping = true;

private:
  // Sets one field undoably; a fill calculated before must be calculated again.
  template <class Field, class Value>
  void ChangeProperty(Field& field, const Value& value);
  // A fill that was there before a change is made again at once.
  void RecalculateIf(bool hadFill);
  // Shared with the undo copies, which are snapshots of the same state.
  std::shared_ptr<cContour> m_fill;
  bool m_borrowed = false;
};

// The flags bit of a polygon whose fill is being calculated.
constexpr uint32_t ofCalculatingFill = 0x2000;

// A cutout only takes copper away from the pours around it: it is no copper itself and
// nothing a route has to keep clear of.
inline bool IsCutoutPolygon(const oAny* object)
{
  const oPolygon* polygon = object ? object->ToPolygon() : nullptr;
  return polygon && polygon->pour == ppCutout;
}

// Reads one <polygon> into the owner; errors are raised on the reader.
oPolygon* ReadXmlPolygon(cXmlReadContext& reader, oAny* owner);
