// Record rewrites of the version updates: fields of older records moved, widened or
// re-encoded in place, record by record, without changing the record tree.
#pragma once

#include "legacy/memorymanager.h"

#include <cstdint>

namespace Update60Functions {

class DrawingObject;
struct tUpdateProgress;

struct tArcCentre {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// The centre of an arc record of the form before 3.02, and of the 3.02 form, by kind.
tArcCentre OldArcCentre(const tPrimitive& record);
tArcCentre ArcCentre302(const tPrimitive& record);
// The four coordinates of an arc record as the 3.02 form stores them.
void ArcCoordinates302(const tPrimitive& record, std::int32_t& x1, std::int32_t& y1, std::int32_t& x2, std::int32_t& y2);
// Coordinates, kind and flags of a 3.02 arc record; with detect the kind names the
// quarter or half arc the ends and the centre describe.
void EncodeArc302(tPrimitive& record, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                  std::int32_t cx, std::int32_t cy, std::uint8_t flags, bool detect);
// Coordinates, kind and direction bit of a wire record with a curve (a direction of 2
// or more: a straight wire).
void EncodeWireArc(tPrimitive& record, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                   std::int32_t cx, std::int32_t cy, int direction, bool detect);

void WidenSectionCounts(tUpdateProgress& progress, DrawingObject& drawing);
void ReencodeArcs(tUpdateProgress& progress, DrawingObject& drawing);
void ShiftEmptyNameRecords(tUpdateProgress& progress, DrawingObject& drawing);
void SwapLayerFillAndColour(tUpdateProgress& progress, DrawingObject& drawing);
void ClearPointPinVisibility(tUpdateProgress& progress, DrawingObject& drawing);
void PairLayers51And52(tUpdateProgress& progress, DrawingObject& drawing);
void MoveSchematicCounts(tUpdateProgress& progress, DrawingObject& drawing);
void ConvertInstancePlacement(tUpdateProgress& progress, DrawingObject& drawing);
void SetDefaultTechnology(tUpdateProgress& progress, DrawingObject& drawing);
void ConvertGridRecord(tUpdateProgress& progress, DrawingObject& drawing);
void ConvertOffsetPads(tUpdateProgress& progress, DrawingObject& drawing);
// Wires re-laid and arcs turned into wires with a curve (the record stage).
void UnifyWireAndArcRecords(tUpdateProgress& progress, DrawingObject& drawing);

} // namespace Update60Functions
