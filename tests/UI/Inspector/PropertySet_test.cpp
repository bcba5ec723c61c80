// Comparing a property record with a changed copy: the values taken over, the kinds
// that differ, and moved points turned into movements from where they were.
#include "UI/Inspector/PropertySet.h"
#include "model/properties.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

std::vector<int> Kinds(const cLayerSet& set)
{
  std::vector<int> kinds;
  for (int n = 0; n < 256; ++n)
    if (set.Contains(n))
      kinds.push_back(n);
  return kinds;
}

} // namespace

TEST(PropertySetCompare, RecordsTheKindsThatDifferAndMovesPoints)
{
  const struct {
    const char* what;
    std::function<void(PrimitiveAttributeValues&)> change;
    std::vector<int> changed;
  } cases[] = {
    {"nothing", [](PrimitiveAttributeValues&) {}, {}},
    {"x of the first point", [](PrimitiveAttributeValues& r) { r.x1 = 15; }, {pkX, pkPosition}},
    {"both coordinates of the second point", [](PrimitiveAttributeValues& r) { r.SetPoint(2, {1, 2, 0, 0}); },
     {pkX2, pkY2, pkPosition2}},
    {"the rotation", [](PrimitiveAttributeValues& r) { r.rotation = 0x400; }, {pkRotation}},
    {"width and layer", [](PrimitiveAttributeValues& r) { r.width = 7; r.layer = 16; }, {pkLayer, pkWidth}},
  };
  for (const auto& c : cases) {
    PrimitiveAttributeValues record;
    record.SetPoint(1, {10, 20, 0, 0});
    record.SetPoint(2, {30, 40, 0, 0});
    record.width = 5;
    record.layer = 1;
    for (int kind : {pkPosition, pkPosition2, pkRotation, pkWidth, pkLayer})
      record.Mark(kind);
    PrimitiveAttributeValues copy = record;
    c.change(copy);
    record.TakeChanges(copy, false);
    EXPECT_EQ(Kinds(record.toChange), c.changed) << c.what;
    // Points stay where they were and carry the way to the new place.
    EXPECT_EQ(record.x1, 10) << c.what;
    EXPECT_EQ(record.GetPoint(1).NewX(), copy.x1) << c.what;
    EXPECT_EQ(record.GetPoint(2).NewY(), copy.y2) << c.what;
    EXPECT_EQ(record.width, copy.width) << c.what;
    EXPECT_EQ(record.rotation, copy.rotation) << c.what;
  }
}
