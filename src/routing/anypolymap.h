// The process-wide cache of obstruction polygons, keyed by the serial number of the
// object they were made for. Each object may have one entry per combination of layer,
// outline kind and distance asked for. Entries are never replaced and never dropped one
// by one: an interactive routing command empties the whole map when it starts, and
// objects made since then have serials of their own. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class cObstructionPolygon;
class oAny;

class IoAnyPolyMap {
public:
  virtual ~IoAnyPolyMap() = default;
  // The first polygon stored for the object with this distance, layer and outline
  // kind; null when there is none.
  virtual std::shared_ptr<cObstructionPolygon> Find(const oAny* object, uint8_t layer, int32_t kind,
                                                    int32_t distance) const = 0;
  // Stores the polygon after the object's earlier entries.
  virtual void Add(const oAny* object, const std::shared_ptr<cObstructionPolygon>& polygon) = 0;
  // Drops every entry; the polygons live on with their other holders.
  virtual void Clear() = 0;
};

class oAnyPolyMap : public IoAnyPolyMap {
public:
  // The one map, made empty on first use and kept until the program ends.
  static oAnyPolyMap& Instance();

  std::shared_ptr<cObstructionPolygon> Find(const oAny* object, uint8_t layer, int32_t kind,
                                            int32_t distance) const override;
  void Add(const oAny* object, const std::shared_ptr<cObstructionPolygon>& polygon) override;
  void Clear() override;

  size_t Size() const { return m_entries.size(); }
  // Counts the times the map was emptied: what was worked out from its polygons holds
  // while the count stays.
  uint64_t ClearCount() const { return m_clearCount; }

private:
  oAnyPolyMap() = default;

  // What Find asks for, with the first polygon stored under it: one probe a search,
  // where the entries of an object would have to be walked, and the router asks for
  // thousands of shapes on every step.
  struct tKey {
    uint32_t serial;
    int32_t layer, kind, distance;
    bool operator==(const tKey& other) const
    {
      return serial == other.serial && layer == other.layer && kind == other.kind && distance == other.distance;
    }
  };
  struct tKeyHash {
    size_t operator()(const tKey& key) const;
  };

  // One key with its first polygon; a slot without a polygon is free.
  struct tSlot {
    tKey key{};
    std::shared_ptr<cObstructionPolygon> polygon;
  };
  // The slot of the key, or the free slot where it would go.
  size_t SlotOf(const tKey& key) const;
  void Grow();

  // Every polygon stored, in the order stored; a later one under a key already taken
  // lives here only.
  std::vector<std::shared_ptr<cObstructionPolygon>> m_entries;
  // The first polygon of each key, in open addressing with linear probing over a
  // power-of-two table at most half full: a search reads one slot or a few neighbouring
  // ones, where a map of nodes reads a bucket and then a node elsewhere in memory, and
  // on a large board nearly every one of those reads misses the cache.
  std::vector<tSlot> m_slots;
  size_t m_used = 0;
  uint64_t m_clearCount = 0;
};
