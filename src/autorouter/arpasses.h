// The classic router's passes: the buses, every connection of every signal, and the
// optimizing passes that rip each signal up and route it again. They keep their
// position in the job's Loops record, so a job read back from its file goes on there.
#pragma once

class cAutoMain;
struct tSegment;
struct tSignal;

// The buses from the one after position on; the corridor of each connection is made
// cheaper on the layers running in the bus's direction, one layer at a time.
bool RunBusPass(cAutoMain& job, int busCount, int position);
bool RunRoutePass(cAutoMain& job);
// The optimizing passes from pass position and signal position on, while they are
// active.
bool RunOptimizePasses(cAutoMain& job);
// One optimizing pass: every signal in class order ripped up and routed again; a
// signal that would be left with an open connection keeps its old wiring, unless
// keepNewWiring asks to keep the new one.
bool ClassicOptimizePass(cAutoMain& job, int position, bool keepNewWiring = false);

// One connection of the signal from the part with rip-up over the whole area. After a
// failure with rip-ups the best result comes back, and signal then points into it.
bool RouteNextConnection(cAutoMain& job, tSignal*& signal, tSegment* part);
// Every open connection of the signal inside the connection windows, without rip-up.
bool RouteSignalConnections(cAutoMain& job, tSignal& signal, bool poll);
