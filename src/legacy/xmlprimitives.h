// The drawing primitives of an older drawing as XML elements, one writer per kind,
// and the placement arithmetic that puts texts of placed packages and symbols where
// the placed object shows them.
#pragma once

#include "legacy/recordlayouts.h"

#include <cstdint>

class QTextStream;

namespace Update60Functions {

class AnyObject;

// Every primitive the owner holds directly, kind by kind (wires, circles, pads, vias,
// smds, texts, rectangles, frames, pins, junctions, labels, holes, polygons), each
// kind in record order.
void WritePrimitives(QTextStream& stream, AnyObject& owner);

void WriteWire(QTextStream& stream, AnyObject& wire);
void WriteCircle(QTextStream& stream, AnyObject& circle);
void WritePad(QTextStream& stream, AnyObject& pad);
void WriteVia(QTextStream& stream, AnyObject& via);
void WriteSmd(QTextStream& stream, AnyObject& smd);
void WriteText(QTextStream& stream, AnyObject& text);
void WriteRectangle(QTextStream& stream, AnyObject& rectangle);
void WriteFrame(QTextStream& stream, AnyObject& frame);
void WritePin(QTextStream& stream, AnyObject& pin);
void WriteJunction(QTextStream& stream, AnyObject& junction);
void WriteLabel(QTextStream& stream, AnyObject& label);
void WriteHole(QTextStream& stream, AnyObject& hole);
void WritePolygon(QTextStream& stream, AnyObject& polygon);
void WriteVertex(QTextStream& stream, AnyObject& wire);

// The curve of a wire or polygon edge in degrees: positive counter-clockwise,
// negative clockwise, 0 for a straight one.
double WireCurve(const tWireRec& wire);

// Where a placed object (an element, a gate instance) sits and how it is turned.
struct Placement {
  Placement() = default;
  Placement(std::uint16_t rotation, std::int32_t x, std::int32_t y);

  // The point (px, py) of the placed object's own drawing, placed.
  void PlacePoint(std::int32_t px, std::int32_t py, std::int32_t& x, std::int32_t& y) const;

  std::uint16_t rotation = 0;
  std::int32_t ox = 0;
  std::int32_t oy = 0;
  // Only set for angles that are not a multiple of 90 degrees.
  double sine = 0;
  double cosine = 0;
};

// The rotation word that a text or pin with rotation r inside an object placed with
// rotation e has.
std::uint16_t CombineRotation(std::uint16_t r, std::uint16_t e);

} // namespace Update60Functions
