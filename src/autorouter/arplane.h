// Pours of a signal on copper layers the job does not route (the planes of a board routed
// on its outer layers only): the matrix holds no cell of them, so a connection of their
// own signal reaches one by a via, which it ends with on a routed layer where the via
// stands inside the plane's copper. To the other signals a plane is nothing: it is
// poured again around their vias once the job ends.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

class cAutoMain;
struct tArPolygon;
struct tSegment;

struct tArPlaneTargets {
  struct tEntry {
    // The cells whose via lies inside the plane's fill, for the via size it was found for:
    // a box of columns x rows from (x1, y1).
    int32_t viaSize = -1;
    int x1 = 0, y1 = 0, columns = 0, rows = 0;
    std::vector<uint8_t> inside;
    // The cells painted as the plane's via ends (column | row << 14 | layer << 28), in
    // rising order, and how many paintings they are in: a painting is taken back with
    // the cells it was made with, whatever the matrix around them holds by then.
    std::vector<uint32_t> cells;
    int painted = 0;
  };
  std::unordered_map<const tArPolygon*, tEntry> entries;
  // The planes of the signal being added, whose cells are found once all of its other
  // objects are painted.
  std::vector<const tArPolygon*> pending;
  std::vector<int> pendingModes;
  void Clear()
  {
    entries.clear();
    pending.clear();
    pendingModes.clear();
  }
};

// The router layers first..last of the via the design rules allow from router layer
// layer that passes the plane's board layer; false when there is none.
bool PlaneViaSpan(const cAutoMain& job, const tArPolygon& plane, int layer, int& first, int& last);
// Whether the job has a via to the plane's layer at all.
bool PlaneReachable(const cAutoMain& job, int boardLayer);
// The painter's step for a plane record in the current paint mode.
void PaintPlaneRecord(cAutoMain& job, const tArPolygon& plane);
// After the first pass over a signal that is added: the cells of its planes, where a via
// keeps clear of everything painted so far, become start or target cells.
void PaintPendingPlanes(cAutoMain& job);
// The end of a connection on the plane's cell (x, y) of the router layer: the path
// takes the via there, unless a via of its own there already passes the plane's layer.
void AddPlaneVia(cAutoMain& job, tSegment& path, int x, int y, int layer, const tArPolygon& plane);
// A painting of the whole matrix, or of a region, leaves no plane cell painted.
void ForgetPlanePaintings(cAutoMain& job);
