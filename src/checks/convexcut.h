// The intersection of two convex outlines as the polygon engine gives it, worked out
// without the engine's sweep where the outlines lie in general position.
#pragma once

#include <clipper.hpp>

// The engine's intersection (non-zero filling) of the closed outlines a and b, point for
// point as the engine returns it, when both are convex, have no horizontal edge, and no
// point, crossing or edge of the one comes within two units of the other's edges across
// the heights where the engine's rounding could tell them apart otherwise. True when it
// decided: the solution then holds the one region or is empty. False leaves the question
// to the engine (and the solution undefined).
bool IntersectConvexOutlines(const ClipperLib::Path& a, const ClipperLib::Path& b, ClipperLib::Paths& solution);
