// Values of the drawing and of the copper that the route commands, the routing engine
// and the checks share. The functions keep no state of their own.
#pragma once

class oDrawing;

// The drawing's wire bend style is one of the two that bend at a right angle (0 and 4).
bool IsOrthogonalBendStyle(const oDrawing* Drawing);
