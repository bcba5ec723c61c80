// Flattening of cubic Bezier splines, their outlines, and the bridges between contour
// lists and the two polygon libraries (Clipper integer paths, Boost.Geometry polygons).
#pragma once

#include "geometry/contour.h"

#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <clipper.hpp>

#include <cstdint>
#include <vector>

class oAny;
class oWire;

using tBgPoint = boost::geometry::model::d2::point_xy<double>;
using tBgPolygon = boost::geometry::model::polygon<tBgPoint>;
using tBgMultiPolygon = boost::geometry::model::multi_polygon<tBgPolygon>;

// The curve point at t (de Casteljau in doubles, rounded at the end).
tPoint BezierPoint(const tPoint controls[4], double t);
// Straight pieces for a spline drawn with the width: 128 at most.
int GetSplineSegmentCount(const tPoint controls[4], int32_t width);
// p0, the inner curve points and p3 (count + 1 points), through the transformation
// when one is given; empty for a count below 1.
void GetSplinePoints(const tPoint controls[4], int count, const cTransformation* transformation,
                     std::vector<tPoint>& points);
// Temporary straight wires along the flattened spline (pieces whose ends coincide are
// left out), with the width on the layer; the list is emptied first and the caller
// deletes the wires.
void MakeSplineWires(const tPoint controls[4], int32_t width, int layer, std::vector<oWire*>& wires);
// The closed outline of the spline drawn with width + 2 * clearance (at least 1 mil).
bool GetSplineOutline(const tPoint controls[4], int32_t width, int32_t clearance,
                      std::vector<tPoint>& points, const cTransformation* transformation);
// The same as a new counter-clockwise contour with flags 3; null when there is none.
bool GetSplineOutlineContour(const tPoint controls[4], int32_t width, int32_t clearance,
                             tContourList& contour, const cTransformation* transformation);

// The outline of a set of wires and other objects with an outline: an arc wire gives
// its band, any other object its polygon contribution on its own layer, each grown by
// its entry of `extensions` when given (a list of another length gives no outline).
// The union's largest contour, or with `largest` clear its second largest, is appended
// counter-clockwise and closed. False when there is none.
bool MakeWireOutline(const std::vector<const oAny*>& objects, bool largest, std::vector<tPoint>& points,
                     const std::vector<int32_t>* extensions = nullptr);
// The outline of a set of filled outlines: each contour of each list counts as filled;
// the union's largest contour, or with `largest` clear its second largest (the inner
// boundary of a ring), counter-clockwise and closed. False when there is none.
bool MakeContourOutline(const std::vector<const cContour*>& outlines, bool largest,
                        std::vector<tPoint>& points);
// The non-zero union of the contours of the lists: one closed contour per resulting
// path, in one new list. Compact circle and line shapes are not read.
tContourList UniteContours(const std::vector<const cContour*>& lists);
// The non-zero union of the areas' contours less that of the cuts' contours, in one new
// list: each outer contour clockwise and beginning a polygon, followed by its holes
// counter-clockwise. Compact circle and line shapes are not read.
tContourList SubtractContours(const std::vector<const cContour*>& areas,
                              const std::vector<const cContour*>& cuts);
// A new contour following the first contour at the distance: the outer boundary of the
// band that a round pen of twice the distance draws along it.
tContourList OffsetContour(const cContour* contour, int32_t distance);
// The area less two bars crossing at (x, y): one `length` long and `width` wide along
// the x axis, one along the y axis, both turned by the rotation.
tContourList CutCross(const cContour* area, int32_t x, int32_t y, int32_t width, int32_t length,
                      cRotation rotation);
// The first contour's points (without the closing point) with positive area.
void ContourToPath(const cContour* contour, ClipperLib::Path& path);
// The union of every contour of the list (holes count as filled areas).
tBgMultiPolygon* ContoursToMultiPolygon(const cContour* list, bool expandShapes);
