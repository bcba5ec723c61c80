// The spatial index of the objects that lie on one layer, keyed by the boxes under
// which they were entered.
#pragma once

#include "geometry/primitiv.h"

#include <cstdint>
#include <memory>
#include <vector>

class oAny;

class cLocator
{
public:
  cLocator();
  ~cLocator();
  cLocator(const cLocator&) = delete;
  cLocator& operator=(const cLocator&) = delete;

  // Enters the object under its present bounding box, which the object keeps so that
  // it can be taken out again after its geometry changed.
  void Insert(oAny* object);
  // The same with the object's present box worked out by the caller already.
  void Insert(oAny* object, const cBox& box);
  // Takes out the entry made under the box the object kept; false, with an assertion
  // report, when there is none.
  bool Remove(oAny* object);
  void Clear();
  // Appends every entered object whose box meets the area, edges included.
  void QueryBox(const cBox& area, std::vector<oAny*>& result) const;
  void QueryBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::vector<oAny*>& result) const;
  // Appends every entered object whose box the segment meets, touching included.
  void QuerySegment(const tPoint& from, const tPoint& to, std::vector<oAny*>& result) const;
  int Count() const;
  // How many entries every index of the program has taken or given up so far: while
  // the count stays, each query meets the same objects in the same order as before.
  static uint64_t Changes();

private:
  struct cTree;
  std::unique_ptr<cTree> m_tree;
};
