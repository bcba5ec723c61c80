// The board of a converted older drawing as XML: its primitives, package libraries,
// global attributes, net classes, design rules, autorouter setup, elements and
// signals, and for each supply layer a signal polygon that covers the board.
#pragma once

#include <QHash>
#include <QString>

#include <cstdint>

class QTextStream;

namespace Update60Functions {

class AnyObject;
class BoardObject;
struct Placement;

// Names by element number (from 1, in record order), built before the board is written:
// the elements' names, their packages' libraries and names, and the contacts' names by
// element number << 16 | contact number. An element whose package does not resolve
// has only its name.
struct BoardNameIndex {
  QHash<int, QString> elementNames;
  QHash<int, QString> libraryNames;
  QHash<int, QString> packageNames;
  QHash<std::uint32_t, QString> contactNames;
};

// The box in older units that the board's supply polygons cover; start values (an
// empty box the first point turns into one) until something widens it.
struct tBoardExtents {
  std::int32_t minX = 0x7FFFFF;
  std::int32_t minY = 0x7FFFFF;
  std::int32_t maxX = -0x800000;
  std::int32_t maxY = -0x800000;
};

tBoardExtents& BoardExtents();

void WriteBoard(QTextStream& stream, BoardObject& board);
BoardNameIndex BuildBoardNameIndex(BoardObject& board);
// The outline wires (layer 20) of the object, arcs with their extreme points, and for
// a package its pads.
void ExtendByOutline(AnyObject& object, const Placement& placement);
void ExtendExtents(std::int32_t x, std::int32_t y, const Placement& placement);
// An arc's start and end angle in radians, counter-clockwise from start to end, and
// its radius; 0, 0 for a straight wire.
struct tArcAngles {
  double start = 0;
  double end = 0;
  std::int32_t radius = 0;
};
tArcAngles ArcAngles(AnyObject& wire);
// Nothing for an element whose package does not resolve.
void WriteElement(QTextStream& stream, AnyObject& element);
void WriteSignal(QTextStream& stream, AnyObject& signal);
// Nothing unless both the element and its contact have a name.
void WriteContactRef(QTextStream& stream, AnyObject& connection);
// The supply polygon of the layer; object is the signal it goes into, or the board,
// which gets a new signal of the name.
void WriteSupplyPolygon(QTextStream& stream, const QString& name, int layer, AnyObject& object);

} // namespace Update60Functions
