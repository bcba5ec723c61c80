// A pour is poured again once a job ends, around the copper the job laid for other
// signals; where that copper cuts through it, the pour falls into pieces that no longer
// reach each other, and the pads on a lost piece are left without their signal.
#pragma once

#include <cstdint>
#include <set>
#include <tuple>

class cAutoMain;
class oBoard;

// After the job's results are on the board and its pours are poured again, with the
// ratsnest calculated: the pieces of the pours of the signals the job routed that no
// longer hold together are joined by a job of their own on the board's copper as it
// stands (the Route pass of the job's parameters, without rip-ups and optimizing), and
// the pours poured again; at most two rounds. True when a round laid copper.
bool JoinFallenPours(cAutoMain& job, oBoard& board);

// After the rounds that join the pours' pieces: a hatched pour joins only the copper that
// crosses one of its lines, and a via or wire end of its signal that the router left in
// one of the openings, at the end of an airwire, is led to the nearest line by a short
// wire within the fill. The pours are poured again and the ratsnest calculated when a
// wire was laid; true when one was.
bool JoinHatchOpenings(const cAutoMain& job, oBoard& board);

// A wire by its ends and layer.
using tArWireKey = std::tuple<int32_t, int32_t, int32_t, int32_t, int>;
using tArWireKeys = std::set<tArWireKey>;

// The wires of the signals with pours that the job routes, before its results are written.
tArWireKeys PourSignalWires(const cAutoMain& job, oBoard& board);

// After the pours are poured again: a wire the job laid for a signal with a pour that
// ends on nothing (the fill drew back there from another signal's copper laid across the
// pour) is cut back to where it still lies on the signal's fill, or taken away where none
// of it does; a chain of such wires goes the same way. Wires the board held before the
// job (kept) stay as they are. The pours are poured again and the ratsnest calculated
// when a wire changed; true when one did.
bool CutBackPourStubs(const cAutoMain& job, oBoard& board, const tArWireKeys& kept);
