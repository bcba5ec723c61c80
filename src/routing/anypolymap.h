// The process-wide cache of obstruction polygons, keyed by the serial number of the
// object they were made for. Each object may have one entry per combination of layer,
// outline kind and distance asked for. Entries are never replaced and never dropped one
// by one: an interactive routing command empties the whole map when it starts, and
// objects made since then have serials of their own. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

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

private:
  oAnyPolyMap() = default;

  // FNV-1a over the serial's four bytes.
  struct tSerialHash {
    size_t operator()(uint32_t serial) const;
  };
  // The multimap keeps no order among the entries of one serial; the running number
  // gives them the order in which they were stored.
  struct tEntry {
    uint64_t order;
    std::shared_ptr<cObstructionPolygon> polygon;
  };

  std::unordered_multimap<uint32_t, tEntry, tSerialHash> m_entries;
  uint64_t m_nextOrder = 0;
};
