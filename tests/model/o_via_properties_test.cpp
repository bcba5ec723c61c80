/*
 * Moves via properties through a record in both directions. A via fills a record with its values
 * and marks the kinds it holds, and a record applied to a via changes it and loses the kinds that
 * were taken. The static setters fill the same record without a via. Each test, and each row of a
 * table, starts from a fresh board, so no change to one via reaches the next case.
 */
#include "UI/Inspector/PropertySet.h"
#include "autorouter/shapestack.h"
#include "geometry/gridsnap.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "model/o_via.h"
#include "model/properties.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <vector>

namespace o_via_properties_test {

// Both objects are created by the member initialisers, so the box must stay declared before the
// via that takes it as owner. The constructor then hangs the box under the drawing and the via in
// the box's child list; nothing here deletes either pointer.
struct tViaBoard {
  oDrawing drawing;
  TestObjects::tBox* box = new TestObjects::tBox;
  oVia* via = new oVia(box);
  tViaBoard()
  {
    drawing.InstallRootObject(box);
    box->children.InsertBefore(via, nullptr);
    via->Set(1000, 2000, 640000, 320000, psRound, ThroughViaSpan, false);
  }
};

// Probes kinds 0 to 255 in rising order, so an expected list must name its kinds in the order of
// their numbers, not in the order they were set.
std::vector<int> RecordKinds(const PrimitiveAttributeValues& record)
{
  std::vector<int> kinds;
  for (int n = 0; n < 256; ++n)
    if (record.Has(n))
      kinds.push_back(n);
  return kinds;
}

} // namespace o_via_properties_test

using o_via_properties_test::tViaBoard;

TEST(ViaProperties, FillTheRecordAndTheRuleDiameters)
{
  tViaBoard b;
  PrimitiveAttributeValues record;
  b.via->GetProperties(record);
  EXPECT_EQ(o_via_properties_test::RecordKinds(record),
            (std::vector<int>{pkDiameter, pkDrill, pkShape, pkStop, pkVia, pkLocked, pkX, pkY, pkPosition,
                              pkViaDiameters}));
  EXPECT_EQ(record.x1, 1000);
  EXPECT_EQ(record.y1, 2000);
  EXPECT_EQ(record.diameter, 640000);
  EXPECT_EQ(record.drill, 320000);
  EXPECT_EQ(record.shape, psRound);
  EXPECT_FALSE(record.stop);
  EXPECT_EQ(record.viaSpan, ThroughViaSpan);
  // The own diameter counts on the outer layers only.
  cGridSnap snap;
  snap.SetFromGrid(b.drawing.GetGrid());
  EXPECT_EQ(record.viaOuterDiameter, snap.FormatUnitValue(int32_t(640000)));
  // The drill of 320000 carries a quarter of itself on each side: 320000 + 2 x 80000 = 480000. The
  // own 640000 is larger and wins outside.
  EXPECT_EQ(record.viaInnerDiameter, snap.FormatUnitValue(int32_t(480000)));
  EXPECT_NE(record.viaOuterDiameter, record.viaInnerDiameter);
  EXPECT_TRUE(record.name.isEmpty()) << "the name field holds names only";

  PrimitiveAttributeValues quiet;
  b.via->GetProperties(quiet, true);
  EXPECT_FALSE(quiet.Has(pkViaDiameters));
  EXPECT_TRUE(quiet.Has(pkVia));
}

TEST(ViaProperties, PaintRollerAppliesAndTakesEachKind)
{
  struct Case {
    const char* what;
    int kind;
    void (*fill)(PrimitiveAttributeValues&);
    bool (*check)(const oVia&);
  };
  const Case cases[] = {
      {"diameter", pkDiameter, [](PrimitiveAttributeValues& r) { r.diameter = 800000; },
       [](const oVia& v) { return v.GetNominalDiameter() == 800000; }},
      {"drill", pkDrill, [](PrimitiveAttributeValues& r) { r.drill = 400000; }, [](const oVia& v) { return v.GetDrill() == 400000; }},
      {"shape", pkShape, [](PrimitiveAttributeValues& r) { r.shape = psOctagon; },
       [](const oVia& v) { return v.GetNominalShape() == psOctagon; }},
      {"stop", pkStop, [](PrimitiveAttributeValues& r) { r.stop = true; }, [](const oVia& v) { return v.GetAlwaysStop(); }},
      {"span", pkVia, [](PrimitiveAttributeValues& r) { r.viaSpan = MakeViaSpan(0, 1); },
       [](const oVia& v) { return v.GetSpan() == MakeViaSpan(0, 1); }},
      {"position moves without turning", pkPosition, [](PrimitiveAttributeValues& r) { r.SetPoint(1, {1000, 2000, 300, -500}); },
       [](const oVia& v) {
         // The second pair of the point acts as an offset from the first: 1000 + 300 and 2000 -
         // 500.
         int32_t x, y;
         v.GetCenter(x, y);
         return x == 1300 && y == 1500;
       }},
  };
  const Case locking{"locked", pkLocked, [](PrimitiveAttributeValues& r) { r.locked = true; },
                     [](const oVia& v) { return v.IsLocked(); }};
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.push_back(locking);
  for (const Case& c : all) {
    SCOPED_TRACE(c.what);
    cMessageAnswers answers;
    tViaBoard b;
    PrimitiveAttributeValues record;
    // The fill writes only the value, so the kind is marked by hand; once the roller has run, the
    // mark must be gone.
    record.Mark(c.kind);
    c.fill(record);
    EXPECT_TRUE(b.via->ApplyPaintRoller(record));
    EXPECT_TRUE(c.check(*b.via));
    EXPECT_FALSE(record.Has(c.kind));
    EXPECT_TRUE(answers.Texts().isEmpty());
  }
}

TEST(ViaProperties, RecordSettersStoreTheValueAndItsKind)
{
  PrimitiveAttributeValues record;
  oVia::RecordDiameter(record, 700000);
  oVia::RecordDrill(record, 300000);
  oVia::RecordShape(record, psOctagon);
  oVia::RecordSpan(record, MakeViaSpan(0, 1));
  EXPECT_EQ(o_via_properties_test::RecordKinds(record), (std::vector<int>{pkDiameter, pkDrill, pkShape, pkVia}));
  // The record paints a via as VIA would build it.
  tViaBoard b;
  // All four values differ from the board's 640000, 320000, round and through, so a setter that
  // did not mark its kind would show here.
  EXPECT_TRUE(b.via->ApplyPaintRoller(record));
  EXPECT_EQ(b.via->GetNominalDiameter(), 700000);
  EXPECT_EQ(b.via->GetDrill(), 300000);
  EXPECT_EQ(b.via->GetNominalShape(), psOctagon);
  EXPECT_EQ(b.via->GetSpan(), MakeViaSpan(0, 1));
  EXPECT_EQ(o_via_properties_test::RecordKinds(record), std::vector<int>{});
}
