// The candidates of one pick: the objects near a point, nearest first by weighted
// distance, filtered by kind, property and visibility. Clicking again at the same
// place steps to the next candidate.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

class oAny;

// Filter bits that are options, not object kinds.
enum : uint32_t {
  pickDropDuplicates = 0x400,  // of several objects of one owner keep the nearest
  pickOnlyConnected = 0x800,   // ... but drop only those connected to it
  pickOptionBits = 0xC00,
};

constexpr int32_t kNoPickMinimum = 1280000000;

class cPickList {
public:
  using cCandidates = std::multimap<int32_t, oAny*>;

  // Collects the candidates of root's tree at (x, y); true when there is any. Objects
  // within near all stay; while there is none, only the nearest farther one up to
  // limit.
  bool Run(int32_t x, int32_t y, oAny* root, const uint8_t* layerTable, uint32_t filter, int kind, int32_t near,
           int32_t limit);
  // The test every CollectHits applies before it reports an object.
  bool Accepts(oAny* object) const;
  void Add(oAny* object, int32_t distance);
  // Whether the object's box meets the pick square: the capture distance, or the
  // nearest distance found so far while nothing lies within it.
  bool BoxHit(const oAny* object) const;
  void Next();
  // No candidates any more.
  void Clear();

  oAny* GetCurrent() const { return cursor == candidates.end() ? nullptr : cursor->second; }
  std::vector<oAny*> GetObjects() const;
  const cCandidates& GetCandidates() const { return candidates; }
  int32_t GetX() const { return x; }
  int32_t GetY() const { return y; }
  int32_t GetMinimum() const { return minimum; }
  // The property kind the pick is made for.
  int GetKind() const { return kind; }

private:
  void DropCoveredDuplicates();

  cCandidates candidates;
  int32_t x = 0;
  int32_t y = 0;
  int32_t near = 0;
  int32_t limit = 0;
  const uint8_t* layerTable = nullptr;
  uint32_t filter = 0;
  int kind = 0;
  int32_t minimum = kNoPickMinimum;
  cCandidates::iterator cursor = candidates.end();
};

// Weights a distance so that very near objects win: half the distance up to half the
// reference, the distance itself from the reference on, and a parabola between.
// A reference of 0 means 2.54 mm.
int32_t ScalePickDistance(int32_t distance, int32_t reference = 0);
