// The spline: a cubic Bezier curve of four control points with a width. As a wire from
// its first to its last control point it joins everything that handles wires; on its
// own it lies on Dimension (a curved piece of a board outline), as a polygon edge on the
// polygon's layer. Its handles are P0, B(1/3), B(2/3) and P3; the marks 0x10, 0x20, 0x40,
// 0x80 of an edit say which of them move.
#pragma once

#include "model/o_wire.h"

#include <vector>

class cXmlReadContext;

class oSpline : public oWire
{
public:
  explicit oSpline(oAny* owner = nullptr) : oWire(owner) {}
  oSpline(const oSpline& other) = default;
  oSpline& operator=(const oSpline& other) = default;

  KELVO_OBJECT_CAST(Spline)

  // ---- control points; the wire's ends follow P0 and P3 ----
  void SetControlPoint(tPoint point, int index);
  // (2147483647, 2147483647) for an index above 3.
  tPoint GetControlPoint(int index) const;
  const tPoint* GetControlPoints() const { return controls; }
  // The curve passes through the points (n from 1 to 4; beyond 4 the first four count).
  void FitThroughPoints(const tPoint* points, int count);
  // The SPLINE command fixes its count-th click at (x, y).
  void SetThroughPoints(int32_t x, int32_t y, int count, int32_t aWidth, int aLayer);
  bool GetThroughPoint(int index, tPoint& point) const;
  int GetThroughCount() const { return throughCount; }
  // While the command draws: the next point follows the cursor; a snap flag that is
  // not negative snaps the fixed points to the grid.
  void SetSecondPoint(int32_t px, int32_t py, int snap);
  bool IsDegenerate() const;
  // The handle (1 to 4) nearest to the point, with the handles and the point on the grid.
  int FindNearestHandle(int32_t px, int32_t py) const;
  // The curve as straight wires of its width and layer; the caller owns them.
  std::vector<oWire*> ToWires() const;
  // The pieces a walk that does not take curves is shown: as ToWires, but never
  // thinner than 0.0254 mm, each owned by the spline's walk; the caller deletes them.
  std::vector<oWire*> ToWalkPieces() const;
  // The curve point at t.
  tPoint PointAt(double t) const;

  // ---- wire ----
  void SetX1(int32_t value) override;
  void SetY1(int32_t value) override;
  void SetX2(int32_t value) override;
  void SetY2(int32_t value) override;
  void SetStart(tPoint p) override;
  void SetEnd(tPoint p) override;
  void SetEnds(tPoint a, tPoint b) override;
  void Reverse() override;

  // ---- oAny ----
  bool CanChangeProperty(int kind) const override;
  cLayerSet GetAllowedLayers() const override;
  void ChangeLayer(int newLayer) override;
  bool ApplyPaintRoller(PrimitiveAttributeValues& record) override;
  void ChangeWidth(int value) override;
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override;
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation) override;
  oAny* Duplicate() const override { return new oSpline(*this); }
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  cBox GetBoundingBox() const override;
  cBox GetExtent() const override { return GetBoundingBox(); }
  void GetProperties(PrimitiveAttributeValues& record, bool brief = false) const override;
  int32_t SetSecondPoint(int32_t px, int32_t py) override;
  // The cursor of the command that draws the spline gives its next point; an unsnapped
  // carry (a negative mode) leaves the fixed points where they are.
  void DragTo(int32_t px, int32_t py, int mode) override { SetSecondPoint(px, py, mode); }
  void TransformUndoable(const cTransformation& transformation, bool keep) override;
  QString GetTypeName() const override { return QStringLiteral("Spline"); }
  // The point given in the outputs becomes the handle nearest to it.
  void GetCenter(int32_t& x, int32_t& y) const override;
  bool IsHidden(AnyPlotDevice& device) const override;
  cLayerSet GetSupportedProperties() const override;
  cLayerSet GetContextCommands() const override;
  bool MarkAtPoint(int32_t px, int32_t py, const cLayerSet& layers, bool selectedOnly, int options,
                   uint8_t& outFlag) override;
  void CollectHits(int32_t px, int32_t py, cPickList& picks) override;
  uint32_t GetPickMask() const override { return 386; }
  bool AddToPolygonCalculator(cContour& calculator, int extension, int aLayer, int options) const override;
  bool Transform(const cTransformation* transformation) override;
  void WriteXml(cXmlWriter& writer) const override;

private:
  bool InPolygon() const;
  // The four handles: P0, B(1/3), B(2/3), P3.
  void GetHandles(tPoint handles[4]) const;
  // Whether the owner holds the end at the point (a pin, port or contact connected there).
  bool IsEndHeld(tPoint end) const;
  // Passes the mark on to what lies at the end.
  void MarkOwnerAt(tPoint end, int options, uint8_t& outFlag);

  tPoint controls[4];
  tPoint through[4];
  int throughCount = 0;
};

// Reads one <spline> element into the owner; with fewer than four vertices it is dropped.
void ReadXmlSpline(cXmlReadContext& reader, oAny* owner);
