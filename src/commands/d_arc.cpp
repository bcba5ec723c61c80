#include "commands/d_arc.h"

cArcDragState ArcDragState;

cCmdArc::cCmdArc() = default;
