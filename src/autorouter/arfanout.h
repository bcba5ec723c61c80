// The escape of the pads that a field of small SMDs closes in on every side (a ball
// grid, whether one element holds it or each ball is an element of its own): before
// the connections are routed, such a pad gets a via in one of the gaps between it and
// its diagonal neighbours, joined to it by a short wire. The rules often leave room for
// a via at a gap's centre only, which the routing grid rarely meets, so the maze would
// find no way out of the field for the inner pads.
#pragma once

#include <cstdint>

class cAutoMain;

// Wire and via flag of such a via and its wire. A wire or via takes its segment's flags
// without the kind bits, so this bit is never set otherwise.
constexpr uint8_t kObjFanout = 0x01;

// Places a via for each pad of the job's layout that needs one and has a gap where the
// design rules allow it and its wire; answers how many were placed. The routing matrix
// is left as it was: the caller paints it again when the answer is not 0.
int FanOutEnclosedSmds(cAutoMain& job);

// Takes away the vias placed so, with their wires, that no other copper of their signal
// reaches; answers how many went.
int PruneUnusedFanouts(cAutoMain& job);
