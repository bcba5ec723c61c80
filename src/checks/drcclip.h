// The intersection of two small outlines without the polygon engine's allocations, for
// the millions of pairs of a design rule check.
#pragma once

#include <clipper.hpp>

// The intersection (non-zero) of two closed outlines as ClipperLib's Clipper gives it:
// the same points in the same order from the same first point, as the findings'
// signatures depend on them. Each outline must rise from one lowest corner (or level
// edge) to one highest, as circles, round-ended lines and rectangles, whole or cut down
// to a window, do. False, with the solution undefined, wherever the engine's sweep would
// take a turn that this one does not follow: touching output edges it would join, a
// second output outline, coordinates beyond its small range. The caller asks the engine
// then.
bool IntersectMonotoneOutlines(const ClipperLib::Path& subject, const ClipperLib::Path& clip,
                               ClipperLib::Paths& solution);
