// The obstacle polygons of the topological router's layers: how outlines enter the two
// lists, how each list is merged into disjoint valid polygons, the index over them and
// the questions the later phases ask of it.
#pragma once

#include "autorouter/arvoronoi.h"

#include <QList>

#include <cstdint>
#include <vector>

struct tArPolygon;
struct tArc;
struct tCircle;
struct tRect;
struct tSignal;
struct tSmd;
struct tVia;
struct tWire;

// points: x, y pairs. Goes to list A or B (the job's switch) of every layer of the
// target table, last entry first; fewer than two points add nothing.
void AddObstaclePolygon(cAutoVoronoiMain& job, const std::vector<std::pair<int32_t, int32_t>>& points);
// False when a stop request ended it; the list is then as it was.
bool MergeObstacleList(cRouterLayer& layer, QList<tVorPolygon*>& list);
bool MergeLayerObstacles(cRouterLayer& layer);
// A group of at least this many meeting polygons is united in one sweep: pieces of pours
// and supply nets join into areas with thousands of holes, which pairwise unions take
// hours to build.
constexpr int kVorSweepGroupSize = 256;
// The union of outlines with whole-unit points and no holes, in one sweep, appended to
// out as disjoint polygons with their holes. Intersections of edges are rounded to whole
// units. False, out unchanged, when a point is not whole, a member has holes, or nothing
// with area came out.
bool UniteObstaclesBySweep(const std::vector<const tVorPolygon*>& members, std::vector<tVorPolygon*>& out);
void BuildObstacleIndex(cRouterLayer& layer);
bool TouchesListA(const cRouterLayer& layer, const tVorPolygon& polygon);
bool InListA(const cRouterLayer& layer, const tVorPolygon* polygon);
// Whether the octagon of that size around the vertex meets an obstacle of its layer. The
// outlines of large obstacles stay in the layer's outline cache, which the caller empties.
bool SpotBlocked(const cConnectivityVertex& vertex, int32_t size);
// The spot test's octagon of that size around x, y.
tVorPolygon SpotOctagon(double x, double y, int32_t size);
tVorBox SegmentBox(const tVorPoint& a, const tVorPoint& b);
// The polygons at a contact: the first signal to claim one keeps it.
void ClaimPolygonsAt(cAutoVoronoiMain& job, cRouterSignal* signal, int32_t x, int32_t y, cRouterLayer& layer);
std::vector<tVorIndexEntry> QueryPolygons(const cRouterLayer& layer, double xMin, double yMin, double xMax, double yMax);
void FreePolygonList(QList<tVorPolygon*>& list);
void FreeContactPoints(cRouterLayer& layer);

// ---- outlines of the job's objects
// Every group of the signal's chain in three passes, with the signal's clearances; the
// routing grid, when the job has one, takes the wires, pads and polygon areas as the
// painter enters them. Always true.
bool AddJobObstacles(cAutoVoronoiMain& job, tSignal& signal);
// A chain of no signal, with the clearances of class 0.
bool AddJobObstacles(cAutoVoronoiMain& job, tSegment* list);
// The grid's direction code of an SMD (8, 10, 12 or 14); -1 when its angle enters none.
int SmdGridDirection(const tSmd& smd);
void AddObstacleGroup(cAutoVoronoiMain& job, tSegment& group);
void AddPadObstacle(cAutoVoronoiMain& job, const tPad& pad);
void AddSmdObstacle(cAutoVoronoiMain& job, const tSmd& smd);
void AddRectangleObstacle(cAutoVoronoiMain& job, const tRect& rect);
void AddCircleObstacle(cAutoVoronoiMain& job, const tCircle& circle);
void AddViaObstacle(cAutoVoronoiMain& job, const tVia& via);
void AddWireObstacle(cAutoVoronoiMain& job, const tWire& wire);
void AddArcObstacle(cAutoVoronoiMain& job, const tArc& arc);
void AddPolygonObstacle(cAutoVoronoiMain& job, const tArPolygon& polygon);
// The pieces (start, sweep) an arc is cut into at the multiples of a quarter turn.
std::vector<std::pair<double, double>> ArcObstaclePieces(double start, double end);
