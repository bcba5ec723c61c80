// The copper of pads, SMDs, wires and vias as integer paths for the mechanical outputs
// (DXF and the board exchange document), and the circles their outlines follow.
#pragma once

#include "geometry/contour.h"
#include "geometry/polywrapper.h"

#include <clipper.hpp>

#include <cstdint>
#include <vector>

class cDesignRules;
class oAny;
class oPad;

// Internal units (about 0.8 micrometres): fine enough for the arc recovery to find
// the rim of every circle again.
constexpr double CopperArcTolerance = 250;
// Just below one micrometre: a pour stroked with less would lose its area.
constexpr int32_t MinimumPourWidth = 319;

// The object's outline on the layer as a new contour list; null when it has none.
tContourList CopperOutlineOf(const oAny& object, int layer, int options);
// Every ring of the list as a positively oriented path. A circle or a round-ended
// line stored in its compact form comes as its polygon.
void AppendCopperRings(ClipperLib::Paths& paths, const cContour* list);
// The circles a pad's outline follows: one for a round pad, the two end circles of a
// long or offset pad; the shape is taken on one layer, the diameter on the other.
void AddPadArcCircles(std::vector<ArcCircle>& circles, const oPad& pad, int shapeLayer, int diameterLayer,
                      const cDesignRules* rules);
// A round-ended stroke of the straight line; nothing for a width of 0 or 1.
ClipperLib::Paths StrokeStraightLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width);

// The contour lists of a pad or SMD on the layer: with a custom shape the union of
// contact and shape (split into triangles when that works), else the contact's own
// outline; then the blocking outline of every wire of the shape.
std::vector<tContourList> GetContactContours(const oAny* contact, int layer);
// The same as positively oriented paths.
ClipperLib::Paths GetContactPaths(const oAny* contact, int layer);
