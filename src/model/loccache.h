// Positions of the pins, ports and contacts of one segment or signal, kept while a
// group marks the objects at a point, so that the wire ends of the group ask the
// segment's lists only once.
#pragma once

#include "geometry/hashtable.h"
#include "geometry/primitiv.h"

#include <cstdint>
#include <functional>
#include <vector>

class oAny;

constexpr int kCacheNetsLayer = 91;

class cLocation : public cHashItem {
public:
  cLocation(int32_t x, int32_t y, int layer) : x(x), y(y), layer(uint8_t(layer)) {}

  uint16_t GetHash() const override { return uint16_t(uint32_t(x) + uint32_t(y)); }
  // The same point on the same layer: two entries that differ only in layer are both
  // kept, so that each is found by every look-up it matches.
  bool IsEqual(const cHashItem& other) const override;
  // The look-up: the same point on the same layer, or either on the unrouted layer,
  // or one on the pads layer and the other on a copper layer.
  bool Matches(const cLocation& other) const;

  int32_t x;
  int32_t y;
  uint8_t layer;
};

class cLocationCache {
public:
  // A cache over a board or a sheet becomes the current one.
  explicit cLocationCache(oAny* object);
  ~cLocationCache();
  cLocationCache(const cLocationCache&) = delete;
  cLocationCache& operator=(const cLocationCache&) = delete;

  // True when the cache holds the positions of this object; otherwise it is emptied
  // and keyed to the object.
  bool IsFor(const oAny* object);
  void AddLocation(int32_t x, int32_t y, int layer);
  bool HasLocation(int32_t x, int32_t y, int layer) const;
  int Count() const;

  static cLocationCache* Current();

private:
  cHashTable table{100};
  const oAny* key = nullptr;
};

// The pin test of a net segment (its HasConnectionAt): whether a pin or port
// reference of the segment lies at (x, y). positions gives the centres of its pin and
// port references in list order. With a current cache the first test of a segment
// enters every position on the nets layer and later tests of the same segment are
// answered from the cache; without one the positions are compared until the first
// match. Either way the answer goes by the point, whatever the layer asked.
bool SegmentHasConnectionAt(const oAny* segment, int32_t x, int32_t y, int layer, int flag,
                            const std::function<std::vector<tPoint>()>& positions);
