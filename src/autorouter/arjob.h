// A job set up from the board an editor window shows: its parameters and routing
// layers, the via spans between router layers, the board placed on the routing grid
// and the router's layout built from the board's signals and other copper. After the
// run the new wires and vias go back onto the board.
#pragma once

#include "geometry/decomposer.h"
#include "model/layerset.h"

#include <cstdint>
#include <utility>
#include <vector>

class cAutoMain;
class cContour;
class cDrawWindow;
class oAny;
class oBoard;
class oElement;
class oSignal;
struct tLayout;
struct tSegment;
struct tSignal;

// The whole set-up; the first step that fails ends it with false.
bool PrepareJob(cAutoMain& job, cDrawWindow* window, bool removeAirwires, double gridOverride,
                bool skipPolygons);
// False when no layer is routed.
bool PrepareParameters(cAutoMain& job);
// Every routing layer must be in the layer setup and active; the layers are shown.
bool CheckRoutingLayers(cAutoMain& job);
// The via spans of the layer setup between every pair of router layers.
bool BuildViaSpanTable(cAutoMain& job);
// Places the board's lower left corner two or three cells inside the grid.
void SetRoutingArea(cAutoMain& job, const oBoard& board);
bool BuildLayout(cAutoMain& job, oBoard& board, tLayout*& layout);
// The signal's pieces of touching copper become its segments.
bool AddSignalToLayout(cAutoMain& job, oSignal* boardSignal, tSignal* routerSignal);
// pieces, when given, holds for each group the pieces of the polygons' fills that lie in
// it (the first contour of each piece, by polygon): a polygon adds only those to the
// group's segment, so that the pieces of a pour that fell apart are joined by the router.
using tArGroupPieces = std::vector<std::pair<const oAny*, const cContour*>>;
bool AddSignalGroups(cAutoMain& job, const std::vector<std::vector<oAny*>>& groups, tSignal* routerSignal,
                     const std::vector<tArGroupPieces>* pieces = nullptr);
// 1 routed, 0 left out, -1 a layer the drawing does not have.
int ClassifyLayer(cAutoMain& job, int layer);
// Moves the span's ends (board layers, in and out) onto routed layers; 0 when none is
// left between them.
int ClipViaSpan(cAutoMain& job, int& first, int& last);
// 1 finished, -2 stopped, -1 failed.
int RunJob(cAutoMain& job);
// The new wires and vias of every router signal onto its board signal. False, with
// nothing written, when a router signal has no board signal.
bool WriteResults(cAutoMain& job, tLayout& layout, oBoard& board);
// Where a new object meets another of its signal: the board's wires there are split
// once the signal's new objects are all on the board, so that a wire met that is itself
// new is split as well.
struct tArMeetingPoint {
  cLayerSet layers;
  int32_t x = 0, y = 0;
};
// The segment's new wires and vias onto the board signal; where they meet other objects
// of the signal is appended to the list, or split at once without one.
void AddRoutedObjects(cAutoMain& job, tSegment& segment, oSignal* boardSignal,
                      std::vector<tArMeetingPoint>* meetings = nullptr);

// Collects the copper that belongs to no signal and the keep-out objects of a board.
class cAddNc : public cDecomposer {
public:
  cAddNc(cAutoMain& job, tLayout& layout);
  ~cAddNc() override = default;
  bool Visit(oAny* object, const cTransformation& transformation) override;
  bool VisitHole(int32_t x, int32_t y, int32_t radius) override;
  bool IgnoresGeneratedObjects() const override { return true; }

  bool error = false;

private:
  // Adds a wire, polygon, circle or rectangle in board coordinates to its list.
  void AddPlain(oAny* object);
  void AddShape(oAny* object, tSegment& segment, int layer, bool contactShape);

  cAutoMain& m_job;
  tSegment* m_obstacles;
  tSegment* m_outlines;
  tSegment* m_routeRestricts;
  tSegment* m_viaRestricts;
  oElement* m_element = nullptr;
  bool m_inContactShape = false;
};
