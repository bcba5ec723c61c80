// The painter of the routing matrix: the objects of the job's layout, each grown by the
// clearance its signal keeps, become keep-out, start, target and cost cells.
#pragma once

#include <cstdint>

class cAutoMain;
struct tLayout;
struct tSegment;
struct tSignal;

// The clearances of the signal against the job's net class, the via size per router
// layer and the halo of the impact rings.
void SetupClearances(cAutoMain& job, const tSignal& signal);
bool AddSignalToMatrix(cAutoMain& job, tSignal& signal);
// False when a saturated count could not be taken back exactly.
bool RemoveSignalFromMatrix(cAutoMain& job, tSignal& signal);
// The whole matrix anew: outline, restricts, obstacles, then every signal.
void BuildMatrix(cAutoMain& job, tLayout& layout);
// Before a routing attempt: wave states reset, the start's cells made the search's
// seeds and the targets' cells next to their centres terminals. False when the
// engine refused a start.
bool PrepareConnection(cAutoMain& job, tSignal& signal);
// The segment whose pad, via or track covers the cell, and the board position of that
// object; differs tells whether the position is not the cell's own.
tSegment* FindTerminalHit(cAutoMain& job, tSignal& signal, int x, int y, int layer, int32_t& boardX,
                          int32_t& boardY, bool& differs);
void PaintSegment(cAutoMain& job, tSegment& segment);
// Cost rows and rings around a pad (direction 0) or an SMD.
void PaintImpact(cAutoMain& job, int32_t x, int32_t y, int32_t width, int32_t height, int direction,
                 bool diagonal);
// The cells along both sides of an obstacle wire get a bonus, so that new tracks run
// next to it.
void PaintHugging(cAutoMain& job, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer, int32_t half);
