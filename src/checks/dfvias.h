// Layer spans of vias and drills: one byte with the first copper layer index (layer
// minus 1) in the low nibble and the last in the high nibble, and the table of the
// spans that a layer setup defines.
#pragma once

#include "model/layerset.h"

#include <QString>

#include <cstdint>

using cViaSpan = uint8_t;

// What every operation gives when there is no span: first index 1, last index 0.
constexpr cViaSpan InvalidViaSpan = 1;
// Layers 1 to 16.
constexpr cViaSpan ThroughViaSpan = 0xF0;

// The number of layers two spans share; 0 when they are disjoint or either is invalid.
int ViaSpanOverlap(cViaSpan a, cViaSpan b);
// The layer numbers the span covers; empty for an invalid span.
cLayerSet Bitset(cViaSpan span);
// Whether the span covers a layer of the set; never for an invalid span.
bool ViaSpanIntersects(cViaSpan span, const cLayerSet& layers);
// Whether the outer span covers every layer of the inner one (equal spans contain
// each other).
bool ViaSpanContains(cViaSpan outer, cViaSpan inner);
// The span a via crosses to change from one span to the other: from the nearer end of
// the one to the nearer end of the other, or across their first layers where they
// overlap. Where they touch it covers one layer.
cViaSpan ViaSpanBetween(cViaSpan from, cViaSpan to);
// The span of the layer indices first..last (0..15), or the invalid span.
cViaSpan MakeViaSpan(int first, int last);
// "%d-%d" with two layer numbers 1..16 in either order; the invalid span otherwise.
cViaSpan ParseViaSpan(const QString& text);
// "1-16"; "invalid" for an invalid span.
QString FormatViaSpan(cViaSpan span);
// The span covers at least one layer.
inline bool IsValidViaSpan(cViaSpan span)
{
  return (span >> 4) >= (span & 0x0F);
}

// For every pair of copper layer indices, the spans that connect them, each list
// ended by its first invalid entry; filled by the layer setup of the design rules.
struct cViaSpanTable {
  cViaSpan spanLists[16][16][16];
  uint8_t blindFlags[16][16];
  uint8_t nonThrough;
};
// Embedded and copied as plain bytes by its owners.
static_assert(sizeof(cViaSpanTable) == 4353, "the via span table is a plain block of 4353 bytes");

// Every entry the invalid span, no blind flags.
void InitViaSpanTable(cViaSpanTable& table);
void SetViaSpanDefaults(cViaSpanTable& table);
// Records a via type of the layer setup: its blind flag, and the span in the list of
// every pair of its layers. False, with no change, for an invalid span.
bool AddViaSpan(cViaSpanTable& table, cViaSpan span, bool blind);
// Puts the span into the list of the layer indices i and j (0..15), which keeps only
// the smallest spans that join the pair: a larger entry gives way to it, a smaller one
// keeps it out. False for indices outside the table or an invalid span.
bool InsertViaSpan(cViaSpanTable& table, int i, int j, cViaSpan span);
// Whether the layer setup added the span as a blind one.
bool IsBlindViaSpan(const cViaSpanTable& table, cViaSpan span);
// The index-th span connecting the layers (numbers 1..16); invalid outside the table.
cViaSpan GetViaSpanEntry(const cViaSpanTable& table, int layer1, int layer2, int index);
// Appends the span to the list of the layer indices a and b (0..15) as it is, for
// tables whose indices are not layer numbers (the router's layers). False for indices
// outside the table, an invalid span or a full list.
bool SetViaSpanEntry(cViaSpanTable& table, int a, int b, cViaSpan span);
// The span the layer setup offers for a requested span: the first one that connects
// its end layers; invalid when there is none.
cViaSpan FindViaSpan(const cViaSpanTable& table, cViaSpan span);
// Whether the span is one of the via types added to the table.
bool IsDefinedViaSpan(const cViaSpanTable& table, cViaSpan span);
// Steps the span to the next via type of the table, ordered by first and then by last
// layer; an invalid span starts at the first. False, with the span invalid, when none
// is left.
bool NextViaType(const cViaSpanTable& table, cViaSpan& span);
