// Geometry that a user program's loops make on the fly: the strokes of a text, the edges
// and fill lines of a polygon and the dashes of a styled wire, each a temporary wire that
// lives for one run of the loop body. And the calculators that place the copies of a
// linear or circular pattern.
#pragma once

#include "geometry/scanfill.h"
#include "model/o_text.h"
#include "model/o_wire.h"

#include <QBrush>

#include <cstdint>

class cContour;
class cUlpObjectLoop;
class oPolygon;
struct cUlpObjectRef;

// Hands one made wire to the loop's body, registered as a temporary object while the body
// runs. The loop link is cleared when the body asks to stop; once cleared nothing is
// handed on any more.
void HandUlpProducedWire(cUlpObjectLoop*& loop, oWire& wire);

// The strokes of a text, each as a wire on the text's layer.
class cUlpTextDecomposer : public cTextDecomposer {
public:
  // boardText: the text lies on a board, in an element or in a package, where a spin
  // text keeps its direction instead of being turned to read upright.
  cUlpTextDecomposer(cUlpObjectLoop* loop, oText* text, bool boardText);

  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, uint16_t layer,
            const QBrush& brush = QBrush()) override;
  void Arc(double x, double y, double radius, int width, double start, double sweep, uint8_t cap,
           uint16_t layer, const QBrush& brush = QBrush()) override;

private:
  cUlpObjectLoop* loop;
  oText* text;
};

// The edges and fill lines of calculated polygon data, each as a wire of the polygon's
// width on its layer, owned by the polygon.
class cUlpPolygonDrawer : public cPolygonDrawer {
public:
  cUlpPolygonDrawer(cUlpObjectLoop* loop, const cContour* contours, oPolygon* polygon);

  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;

private:
  cUlpObjectLoop* loop;
  oPolygon* polygon;
  int32_t width;
  int layer;
};

// The pieces of a wire as its line style draws it.
class cUlpWireStyleProcessor : public cWireStyleProcessor {
public:
  cUlpWireStyleProcessor(cUlpObjectLoop* loop, const oWire* wire);

  void ProcessPiece(const oWire& piece) override;

private:
  cUlpObjectLoop* loop;
};

// The loop members that produce geometry, for the loop's dispatch. The record is the
// object expression's.
// "wires" of a text: its strokes in drawing coordinates.
void LoopUlpTextWires(cUlpObjectLoop& loop, const cUlpObjectRef* record);
// "contours" (or with fillings "fillings") of a polygon.
void LoopUlpPolygonGeometry(cUlpObjectLoop& loop, const cUlpObjectRef* record, bool fillings);
// "contours" of a design rule finding with an outline.
void LoopUlpErrorContours(cUlpObjectLoop& loop, const cUlpObjectRef* record);
// "pieces" of a wire; a wire that lies in no design is refused.
void LoopUlpWirePieces(cUlpObjectLoop& loop, const cUlpObjectRef* record);

// ---- Pattern calculators ----
// Where copy i of a pattern goes; copy 0 is the starting position. The base places every
// copy at the origin. A position beyond the coordinate range comes back as the nearest
// int bound, never wrapped around to the other side of the drawing, so that the caller's
// range check refuses it.

class cPatternCalculator {
public:
  virtual ~cPatternCalculator() = default;
  virtual int32_t GetX(int32_t copy) const;
  virtual int32_t GetY(int32_t copy) const;
};

class cLinearPatternCalculator : public cPatternCalculator {
public:
  cLinearPatternCalculator(int32_t x0 = 0, int32_t y0 = 0, int32_t dx = 0, int32_t dy = 0);

  int32_t GetX(int32_t copy) const override;
  int32_t GetY(int32_t copy) const override;
  virtual void SetX0(int32_t value) { x0 = value; }
  virtual void SetY0(int32_t value) { y0 = value; }
  virtual void SetDx(int32_t value) { dx = value; }
  virtual void SetDy(int32_t value) { dy = value; }
  void SetAll(int32_t x0, int32_t y0, int32_t dx, int32_t dy);

private:
  int32_t x0;
  int32_t y0;
  int32_t dx;
  int32_t dy;
};

// A positive step angle (radians) turns the copies clockwise about the centre, y up.
class cCircularPatternCalculator : public cPatternCalculator {
public:
  cCircularPatternCalculator(int32_t x0 = 0, int32_t y0 = 0, int32_t cx = 0, int32_t cy = 0,
                             double angle = 0);

  int32_t GetX(int32_t copy) const override;
  int32_t GetY(int32_t copy) const override;
  virtual void SetX0(int32_t value) { x0 = value; }
  virtual void SetY0(int32_t value) { y0 = value; }
  virtual void SetCx(int32_t value) { cx = value; }
  virtual void SetCy(int32_t value) { cy = value; }
  virtual void SetAngle(double radians) { angle = radians; }
  void SetAll(int32_t x0, int32_t y0, int32_t cx, int32_t cy, double angle);

private:
  int32_t x0;
  int32_t y0;
  int32_t cx;
  int32_t cy;
  double angle;
};
