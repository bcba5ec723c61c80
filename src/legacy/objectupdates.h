// Object updates of the version updates: libraries, packages and attribute
// definitions deleted, board arcs moved into signals, placeholder texts of smashed
// instances made, and flags set on objects found by walking the record tree.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>

namespace Update60Functions {

class AnyObject;
class BoardObject;
class DrawingObject;
class PartObject;
class SignalObject;
struct tUpdateProgress;

void RemoveEmptyLibraries(tUpdateProgress& progress, DrawingObject& drawing);
// All three stages: the records, board arcs joined to signals, the cap rule.
void UnifyWiresAndArcs(tUpdateProgress& progress, DrawingObject& drawing);
void RemoveUnusedPackages(BoardObject& board);
void SmashPlaceholders(tUpdateProgress& progress, DrawingObject& drawing);
void SetViaExtents(tUpdateProgress& progress, DrawingObject& drawing);
void MarkSmashedObjects(tUpdateProgress& progress, DrawingObject& drawing);
void MarkPolygonWires(tUpdateProgress& progress, DrawingObject& drawing);
void RemoveEmptyAttributeDefinitions(tUpdateProgress& progress, DrawingObject& drawing);
void ReportPackagePolygons(tUpdateProgress& progress, DrawingObject& drawing);

// 0 when (x, y) is the wire's first end, 1 its second, -1 neither.
int WireEndAt(AnyObject& wire, std::int32_t x, std::int32_t y);
bool HasStraightWireAt(AnyObject& container, std::int32_t x, std::int32_t y, int layer, std::int32_t width);
bool HasViaAt(AnyObject& container, std::int32_t x, std::int32_t y);
bool FindSignalAtWireEnds(BoardObject& board, SignalObject& signal, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                          std::int32_t y2, int layer);
// "S$" and the smallest free number; "???" when none up to 64999 is free.
QString NewSignalName(BoardObject& board);
// Flat-ended arcs of owner whose both ends meet a wide enough straight wire or a via
// of container get round ends.
void ApplyArcCapRule(AnyObject& container, AnyObject& owner);
void ApplyArcCapRuleToLibrary(AnyObject& library);

// The first of '!', ' ', '~' and '=' in an attribute text; -1 when there is none.
int AttributeSeparatorAt(const QByteArray& text);

struct tSplitAttribute {
  QByteArray name;
  char op = ' ';
  QByteArray value;
  int position = 0;
};
// Split at the first of '!', ' ', '~' and '='; found nowhere or first: the whole text
// is the name, the operator a blank and position 0.
tSplitAttribute SplitAttributeTextAt(const QByteArray& text);
// Name -> value: the device's for the part's technology, then the schematic's "*"
// definitions, then those of the part's name; later ones win, names exact.
std::map<QByteArray, QByteArray> CollectAttributeValues(PartObject& part, bool withDevice);
// The instance's own part, gate, cross-reference and attribute texts, made from the
// placeholder texts of its symbol.
void SmashInstanceTexts(AnyObject& instance);

} // namespace Update60Functions
