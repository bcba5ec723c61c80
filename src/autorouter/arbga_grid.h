// The pad-field grid of the BGA escape router: a point on every pad, halfway between
// neighbouring pads and in one ring outside the field, laid over every routing layer
// as its connectivity graph and between neighbouring layers as their via grid; and the
// router graph over the grids with its via vertices and the signals' terminals.
#pragma once

#include "autorouter/arbga.h"

#include <QList>

#include <cstdint>

class cTransformation;

// False when told to stop, or when the pads give no pitch in x or y (a single row or
// column, or a spacing below 2 units).
bool BuildBgaConnectivity(cAutoBGAMain& job, const cTransformation& transformation,
                          QList<cConnectivityVertex*>& exits);
// Sets the wire-fits flag and the via-site margins from the pitch and the pad size.
void CheckWireBetweenPads(cAutoBGAMain& job, int32_t pitch, int32_t padSize);
// The rectangle along the edge between its vertices, flat-ended, with corners cut to
// whole units; empty for an edge of length 0.
tVorPolygon BgaSegmentBand(const cConnectivityEdge& edge, int32_t halfWidth);
// Whether the corridor of half width clearance + width/2 along the edge meets an
// obstacle that the signal does not own; with no signal every obstacle blocks.
bool EdgeBlocked(const cRouterLayer& layer, const cRouterSignal* signal, const cConnectivityEdge& edge,
                 int32_t width, int32_t clearance);

// Always true.
bool BuildBgaRouterGraph(cAutoBGAMain& job, const QList<cRouterSignal*>& bgaSignals,
                         const QList<cConnectivityVertex*>& exits);
void AddBgaViaVertices(cAutoBGAMain& job);
// Whether a via vertex of the type was made at that grid position.
bool AddBgaViaSite(cAutoBGAMain& job, int32_t row, int32_t column, cBgaViaType& type);
