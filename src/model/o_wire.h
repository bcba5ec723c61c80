// Wires: tracks, airwires, net and bus wires, polygon edges, drawing lines and arcs.
// An arc is a wire with a non-zero curve in millionths of a degree, positive
// counter-clockwise from the first end. The line styles cut a wire into dashes and
// dots; cWireStyleProcessor hands each piece, as a temporary wire, to its subclass.
#pragma once

#include "model/o_any.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class cXmlReadContext;

namespace WireKinds {
constexpr int UnroutedLayer = 19;
constexpr int NetsLayer = 91;
constexpr int BussesLayer = 92;
constexpr int CutoutStyle = 15; // the dotted edges of signal polygons
constexpr int32_t MaxWireWidth = 64000000;
} // namespace WireKinds

// The keywords of the cap and style fields, indexed by the stored value.
extern const char* const WireCapNames[];
extern const char* const WireStyleNames[];

class oWire : public oAny
{
public:
  explicit oWire(oAny* owner = nullptr) : oAny(owner) {}
  oWire(const oWire& other) = default;

  KELVO_OBJECT_CAST(Wire)

  // ---- setters without undo
  // Straight geometry with a round cap; extent and locked stay.
  void Set(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int32_t aWidth, int aLayer, int aStyle);
  void SetWithCurve(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int32_t aWidth, int aLayer,
                    int aStyle, double degrees, bool roundCap);
  // direction 0 clockwise, 1 counter-clockwise, 2 straight.
  void SetArcByCenter(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, double cx, double cy,
                      int32_t aWidth, int aLayer, int aStyle, int direction, bool roundCap);
  virtual void SetX1(int32_t value) { x1 = value; }
  virtual void SetY1(int32_t value) { y1 = value; }
  virtual void SetX2(int32_t value) { x2 = value; }
  virtual void SetY2(int32_t value) { y2 = value; }
  virtual void SetStart(tPoint p) { x1 = p.x, y1 = p.y; }
  virtual void SetEnd(tPoint p) { x2 = p.x, y2 = p.y; }
  virtual void SetEnds(tPoint a, tPoint b) { SetStart(a), SetEnd(b); }
  // Swaps the ends and negates the curve: the same points.
  virtual void Reverse();
  void MoveEnd(bool second, tPoint p, bool keepArc);
  void CopyFrom(const oWire& other);
  void SetRouteMark(uint8_t value);
  uint8_t GetRouteMark() const { return IsAirWire() ? 0 : routeMark; }

  // ---- plain getters
  tPoint OneEnd() const { return tPoint(x1, y1); }
  tPoint OtherEnd() const { return tPoint(x2, y2); }
  double GetCurve() const { return curve * 1e-6; }
  double GetCurveRadians() const { return curve * 1.7453292519943295e-8; }

  // ---- kinds
  bool IsAirWire() const;
  bool IsZeroLengthAirWire() const { return IsAirWire() && x1 == x2 && y1 == y2; }
  bool IsBusWire() const;
  bool IsNetWire() const;
  bool IsPolygonEdge() const;
  bool IsArc() const { return curve != 0; }
  bool IsCounterClockwise() const { return curve >= 0; }
  // The layer the wire takes through a mirroring transformation. An edge of a signal's
  // polygon keeps its layer unless the whole polygon is dragged: the polygon takes
  // the layer for all its edges.
  int GetMirroredLayer(const cDrawingSettings* settings) const;

  // ---- geometry
  void GetArcCenter(double& cx, double& cy, double* radius = nullptr) const;
  // start < end <= start + 2 pi, counter-clockwise; all 0 for a straight wire.
  void GetArcAngles(double& start, double& end, double* radius = nullptr) const;
  void GetArcAnglesDegrees(double& start, double& end) const;
  double GetDirection() const;
  double GetLength() const;
  int32_t GetDistanceTo(int32_t x, int32_t y) const;
  // The circle through the first end, the point and the second end: its centre and
  // radius, or radius 0 when the three lie on one line or the circle is too large to
  // draw (radius or centre beyond 640,000,000 units).
  double GetCircleThrough(tPoint through, double& cx, double& cy) const;
  tPoint GetEndPoint(bool second) const { return second ? tPoint(x2, y2) : tPoint(x1, y1); }
  std::vector<tPoint> GetEndPoints() const { return {OneEnd(), OtherEnd()}; }
  int GetEndAt(int32_t x, int32_t y) const;
  int GetEndAt(tPoint p) const { return GetEndAt(p.x, p.y); }
  bool IsNearerToSecondEnd(tPoint p) const;
  bool GetOtherEnd(tPoint p, tPoint& other) const;
  bool GetCommonEnd(const oWire* other, tPoint& common) const;
  tPoint GetEndTangent(int end) const;
  // 1 the first end, 2 the second, 3 the whole wire.
  int GetPickedEnds(int32_t x, int32_t y) const;
  // The point of the chord line nearest to the point, between the ends; with snap on
  // the grid where the line meets it.
  tPoint GetNearestPoint(tPoint point, bool snap, int gridFlags) const;
  // Crossings with another, straight wire; points appended when a list is given.
  bool Intersect(const oWire* other, std::vector<tPoint>* points = nullptr) const;
  std::vector<tPoint> GetArcPolyline(int segmentsPerCircle, const cTransformation* transformation = nullptr) const;
  // The ends, centre and radius while a MOVE drags the wire.
  void GetDrawGeometry(const cTransformation& transformation, int32_t& ax1, int32_t& ay1, int32_t& ax2,
                       int32_t& ay2, double& cx, double& cy, double& radius, bool& counterClockwise) const;
  // direction: 0 clockwise, 1 counter-clockwise, 2 straight (radius 0).
  void GetArcThroughPoint(int32_t x, int32_t y, double& cx, double& cy, double& radius, int& direction) const;
  // The arc's centre and radius carried over to new ends: the centre keeps its side of
  // the chord (the other one when mirrored) and both scale with the chord's length.
  void ScaleArcToEnds(tPoint newStart, tPoint newEnd, double& cx, double& cy, bool mirrored, double& radius) const;

  // ---- object interface
  int GetLayer() const override { return layer; }
  bool IsOnLayer(int aLayer) const override { return layer == aLayer; }
  bool IsIncludedInCopy(cGroupBuffer& buffer) const override;
  // Whether the wire may run within about a degree of an axis, as the room for a
  // signal name written along it asks; false settles that it does not.
  bool MayRunAlongAnAxis() const;
  bool IsLocked() const override;
  bool Empty() const override;
  bool Equals(const oAny* other) const override;
  oAny* Duplicate() const override { return new oWire(*this); }
  void Exchange(oAny* other) override;
  QString GetTypeName() const override { return QStringLiteral("Wire"); }
  cBox GetBoundingBox() const override;
  cBox GetExtent() const override;
  void GetCenter(int32_t& x, int32_t& y) const override;
  bool Transform(const cTransformation* transformation) override;
  bool ConnectsAt(int32_t x, int32_t y, int aLayer) const override;
  bool IsConnectedTo(const oAny* object) const override;
  bool GetThermalSpokePoint(int& state, int32_t& x, int32_t& y, int aLayer) const override;
  cLayerSet GetSupportedProperties() const override;
  cLayerSet GetContextCommands() const override;
  void WriteXml(cXmlWriter& writer) const override;
  static oWire* ReadXmlWire(cXmlReadContext& context, oAny* owner);

  // ---- drawing and picking
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation) override;
  bool IsHidden(AnyPlotDevice& device) const override;
  bool AddToPolygonCalculator(cContour& calculator, int extension, int aLayer, int options) const override;
  uint32_t GetPickMask() const override { return IsLocked() || IsAirWire() ? 8578 : 41346; }
  uint32_t SelectInPolygon(int32_t ax1, int32_t ax2, int32_t ay1, int32_t ay2, const cContour* polygon,
                           const uint8_t* layerFlags, bool keep) override;
  void CollectHits(int32_t x, int32_t y, cPickList& picks) override;
  bool MarkAtPoint(int32_t x, int32_t y, const cLayerSet& layers, bool selectedOnly, int options,
                   uint8_t& outFlag) override;
  // A straight wire's second end follows the cursor; an arc follows the ARC command's
  // step: in step 2 the cursor is the far end of a diameter, in step 3 the end moves
  // along the circle towards the cursor.
  void DragTo(int32_t x, int32_t y, int gridFlags) override;
  // Whether this is an airwire of a signal that hides its airwires.
  bool IsHiddenAirwire() const;

  // ---- editing with undo
  bool CanChangeProperty(int kind) const override;
  cLayerSet GetAllowedLayers() const override;
  // GetAllowedLayers().Contains(layer) without building the set, which reading a file
  // would otherwise do for every wire.
  bool AllowsLayer(int layer) const;
  void ChangeWidth(int value) override;
  void ChangeStyle(int value) override;
  void ChangeCap(int value) override;
  void ChangeLayer(int newLayer) override;
  bool SetLocked(bool on) override;
  // Applies the kinds the record holds, taking each out; false when the new ends
  // would be identical.
  bool ApplyPaintRoller(PrimitiveAttributeValues& record) override;
  // Leaves every group whose name is not listed; never joins one.
  void ChangeGroupRefs(const QStringList& names) override { LeaveGroupsNotNamed(names); }
  // The full form adds an arc's centre and angles and a straight wire's direction.
  void GetProperties(PrimitiveAttributeValues& record, bool brief = false) const override;
  void TransformUndoable(const cTransformation& transformation, bool keep) override;
  int MakeAirwire(const tPoint* newStart = nullptr, const tPoint* newEnd = nullptr, const int32_t* newCurve = nullptr);
  bool Ripup();
  // The callback gets the wire, the new piece or null, and the point where the piece
  // ends at the gap.
  using SplitCallback = std::function<void(oWire* wire, oWire* piece, tPoint gapEnd)>;
  bool SplitAt(int32_t x, int32_t y, int32_t gap, std::vector<oWire*>* pieces = nullptr,
               const SplitCallback& callback = SplitCallback());
  bool SplitAlong(const std::vector<tPoint>& points, int32_t gap, const SplitCallback& callback = SplitCallback());

  // A board holds thousands of wires, each its own heap block: the byte fields lie in the
  // room the base object leaves at its end and beside the layer, which keeps a wire at
  // 88 bytes (a 96-byte block instead of 112).
  uint8_t extent = 1; // airwire layer span; 1 is none
  bool locked = false;
  uint8_t routeMark = 0;
  int32_t curve = 0; // millionths of a degree, 0 for a straight wire
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int32_t width = 0;
  uint8_t cap = 1;   // 0 flat, 1 round
  uint8_t style = 0; // an index into WireStyleNames
  int layer = 0;
};

// Whether the object is an air wire; false for none.
inline bool IsAirWireObject(const oAny* object)
{
  const oWire* wire = object ? object->ToWire() : nullptr;
  return wire && wire->IsAirWire();
}

// The centre of an arc of the angle between the two points; false for 0 or a whole
// turn and more.
bool ComputeArcCenter(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double degrees, int32_t& cx,
                      int32_t& cy, bool& counterClockwise);

// Where an end is parked while both ends of a wire move: the first point stepping away
// from the start that no object occupies, after at most FreeWirePointSteps steps.
constexpr int FreeWirePointSteps = 2000;
tPoint FindFreeWirePoint(tPoint start, const std::function<bool(tPoint)>& occupied);

class cWireStyleProcessor
{
public:
  cWireStyleProcessor(const oWire* aWire, AnyPlotDevice* aDevice) : wire(aWire), device(aDevice) {}
  virtual void ProcessPiece(const oWire& piece) = 0;
  virtual ~cWireStyleProcessor() = default;

  void Run();
  // The piece between two fractions of the wire.
  void EmitPiece(double from, double to);

protected:
  const oWire* wire;
  double centerX = 0, centerY = 0;
  double radius = 0;
  double startAngle = 0;
  double sweep = 0;
  AnyPlotDevice* device;
};

class cWireStyleDrawer : public cWireStyleProcessor
{
public:
  using cWireStyleProcessor::cWireStyleProcessor;
  void ProcessPiece(const oWire& piece) override;
};
