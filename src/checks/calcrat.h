// The working record of an airwire calculation: the points of a signal's copper islands,
// one run of points per island, and the minimum spanning tree over the islands under a
// 16-bit distance of its own. Also used with other point sets, to find the two closest
// islands or the point of another island nearest to a position.
#pragma once

#include <cstdint>
#include <vector>

class cDrawWindow;
class cLayerSet;
class oBoard;
class oSignal;

// One island point.
struct tRatsnestPoint {
  enum : uint8_t { kContact = 1, kRepeated = 8 };
  uint16_t group = 0;
  uint8_t span = 0;  // via span byte of the layers the point lies on
  uint8_t flags = 0;
  int32_t x = 0;
  int32_t y = 0;
};

// One step is 8192 internal units; 32767 marks points never to be joined (same island).
// Points that coincide are ranked by the layer gap between them, 0 to 15, before any
// planar distance.
int16_t PointDistance(const tRatsnestPoint& p, const tRatsnestPoint& q);

class tRatsnestData
{
public:
  static constexpr int16_t kNeverJoined = 32767;
  static constexpr int kUnlimited = 2147483647;

  // Takes the point limit from the cached options.
  tRatsnestData();

  void SetUnlimited();
  void ClearPoints();
  // False only when memory runs out. Points of one group must come one after another.
  bool AddPoint(uint16_t group, int32_t x, int32_t y, bool isContact, uint8_t span);
  // 1 when ready, 0 without points, -1 when memory runs out. No points may follow.
  int PrepareDistances();
  // One tree edge per call, from the newly joined island (x1, y1) to the tree (x2, y2);
  // false when the tree is complete.
  bool NextAirwire(uint16_t& groupA, uint16_t& groupB, int16_t& distance, int32_t& x1, int32_t& y1, int32_t& x2,
                   int32_t& y2, uint8_t* span = nullptr);
  bool FindShortestPair(uint16_t& groupA, uint16_t& groupB, int16_t& distance) const;
  // The point of another group than the current one nearest to (x, y); with a radius and
  // without remember, a contact within the radius of that point is preferred.
  bool FindNearestPoint(int32_t x, int32_t y, int32_t& foundX, int32_t& foundY, int32_t radius, bool remember);
  void SelectNearestGroup(int32_t x, int32_t y);
  void RemoveRepeatedPoints();

  const std::vector<tRatsnestPoint>& Points() const { return m_points; }
  int Limit() const { return m_limit; }
  uint16_t CurrentGroup() const { return m_currentGroup; }
  void SetCurrentGroup(uint16_t group) { m_currentGroup = group; }

private:
  struct tGroupRecord {
    int first = 0;  // the group's run of points
    int count = 0;
    int point = 0;      // chosen island point
    int treePoint = 0;  // chosen tree point
    int16_t distance = kNeverJoined;
    bool unconnected = true;
  };

  int16_t Distance(int i, int j) const;
  void RemovePoint(int index);

  std::vector<tRatsnestPoint> m_points;
  int m_limit = kUnlimited;
  bool m_repeatCheck = true;
  uint16_t m_currentGroup = 0;
  std::vector<tGroupRecord> m_groups;
  int m_lastJoined = -1;
  std::vector<int16_t> m_matrix;
};

// Numbers the signal's islands of touching copper on the layers 1, 2, ... and adds their
// points: open wire ends, vias, and contacts (with the ends of their shape wires, which
// only mark the contact's point as repeated). False below two islands or when memory
// runs out.
bool CollectSignalPoints(tRatsnestData& record, oSignal* signal, const cLayerSet& layers);
// Joins the signal's islands by new airwires; the number made, islands - 1 when every
// island has a point.
int CalculateSignalAirwires(oSignal* signal);

// What CalculateRatsnest answers when the user cancelled.
constexpr uint32_t kRatsnestCancelled = 4294967295u;
// The airwires of one signal (its old ones replaced), or of every signal of the board,
// which then polls for cancel before each signal; the canvas, when given, hears when
// all old airwires are gone. The number of airwires made.
uint32_t CalculateRatsnest(oBoard* board, oSignal* signal, cDrawWindow* canvas);
