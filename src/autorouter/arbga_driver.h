// The run of a BGA escape job: its obstacles and signals as the topological router makes
// them, the element's pads found on their layer, then the phases from the pad-field grid
// to the stored result.
#pragma once

#include "autorouter/arbga.h"

#include <QList>

class cTransformation;

// Appends the record of the contact's pad when a polygon of a router layer of that index,
// not a fixed one, lies at the pad's centre on the board.
void FindBgaPads(cAutoBGAMain& job, const oAny* contact, int layerIndex,
                 const cTransformation& transformation);
// The job's signals that pass the element's net filter and have a part with its pads,
// each with the layers the element's settings let it use.
void MakeBgaSignals(cAutoBGAMain& job, QList<cRouterSignal*>& signalList);
