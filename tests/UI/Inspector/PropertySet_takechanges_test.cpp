// Taking a newer record's values: which kinds count as changed, the texts flag, the
// points turned into movements, and the sets of the newer record kept.
#include "UI/Inspector/PropertySet.h"
#include "model/properties.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Checks what a record holds after it takes the values of a newer one: the changed kinds, the
// movements of its points, and its kind sets and texts. The tests start from a record, copy it,
// alter the copy and pass that to TakeChanges on the first record. The changed kinds are then read
// back as a list of numbers, so that a failed comparison prints them.
std::vector<int> ChangedKinds(const PrimitiveAttributeValues& record)
{
  std::vector<int> kinds;
  const cLayerSet changed = record.GetChangedKinds();
  // Walks upwards, so the result is in ascending order; expected lists must name their kinds in
  // that order too, as vectors compare element by element.
  for (int n = 0; n < 256; ++n)
    if (changed.Contains(n))
      kinds.push_back(n);
  return kinds;
}

// The base that the cases alter. Its point coordinates are all different and not zero, so a
// mixed-up axis or point shows in the result.
PrimitiveAttributeValues Older()
{
  PrimitiveAttributeValues record;
  record.SetPoint(1, {100, 200, 0, 0});
  record.SetPoint(2, {300, 400, 0, 0});
  record.SetPoint(3, {500, 600, 0, 0});
  record.width = 5;
  record.description = QStringLiteral("old");
  return record;
}

using Change = std::function<void(PrimitiveAttributeValues&)>;

} // namespace

TEST(PropertySetTakeChanges, MarksEachDifferingFieldByItsKind)
{
  // NaN compares unequal to every value, itself included, so the curve case counts as a change.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* what;
    // Held as a std::function because the curve case captures the NaN value, which a plain
    // function pointer could not carry.
    Change change;
    bool includeTexts;
    // Moving one axis marks that axis and the point as a whole: x1 from 100 to 150 gives pkX and
    // pkPosition, but not the kind for y.
    std::vector<int> changed;
  } cases[] = {
    {"nothing", [](PrimitiveAttributeValues&) {}, true, {}},
    {"x1 alone", [](PrimitiveAttributeValues& r) { r.x1 = 150; }, false, {pkX, pkPosition}},
    {"y3 alone", [](PrimitiveAttributeValues& r) { r.y3 = 1; }, false, {pkY3, pkPosition3}},
    {"smd height alone", [](PrimitiveAttributeValues& r) { r.smdHeight = 9; }, false, {pkSmd}},
    {"dimension unit shown", [](PrimitiveAttributeValues& r) { r.dimensionVisible = true; }, false, {pkDunit}},
    {"dimension precision", [](PrimitiveAttributeValues& r) { r.dimensionPrecision = 2; }, false, {pkDunit}},
    {"a dimension line part", [](PrimitiveAttributeValues& r) { r.dimensionExtOffset = 3; }, false, {pkDline}},
    {"text size", [](PrimitiveAttributeValues& r) { r.textSize = 1; }, false, {pkSize}},
    {"via span", [](PrimitiveAttributeValues& r) { r.viaSpan = 0x21; }, false, {pkVia}},
    {"net class and lock", [](PrimitiveAttributeValues& r) { r.netClass = 2; r.locked = true; }, false,
     {pkClass, pkLocked}},
    {"annotation layer", [](PrimitiveAttributeValues& r) { r.groupLayer = 94; }, false, {pkGroupLayer}},
    {"module prefix", [](PrimitiveAttributeValues& r) { r.modulePrefix = QStringLiteral("P"); }, false, {pkModule}},
    {"group list", [](PrimitiveAttributeValues& r) { r.groups << QStringLiteral("G1"); }, false, {pkGroupRefs}},
    {"a name in other case", [](PrimitiveAttributeValues& r) { r.name = QStringLiteral("gnd"); }, false, {pkName}},
    {"description, texts off", [](PrimitiveAttributeValues& r) { r.description = QStringLiteral("new"); }, false, {}},
    {"description, texts on", [](PrimitiveAttributeValues& r) { r.description = QStringLiteral("new"); }, true,
     {pkDescription}},
    {"outer via diameter, texts on", [](PrimitiveAttributeValues& r) { r.viaOuterDiameter = QStringLiteral("0.6"); },
     true, {pkViaDiameters}},
    {"arc end angle, texts on", [](PrimitiveAttributeValues& r) { r.arcEndAngle = QStringLiteral("90"); }, true,
     {pkArc}},
    {"rectangle width text, texts on", [](PrimitiveAttributeValues& r) { r.rectWidth = QStringLiteral("2"); }, true,
     {pkWidthText}},
    {"hierarchy, texts on",
     [](PrimitiveAttributeValues& r) { r.SetHierarchy(QStringLiteral("R1"), QStringLiteral("M1")); }, true,
     {pkModuleLocation}},
    {"never compared: attribute, arc centre, 3D package texts",
     [](PrimitiveAttributeValues& r) {
       // Five fields differ at once and texts are on, yet no kind may be marked; starting to
       // compare any of them would fail this case.
       r.attributeName = QStringLiteral("A");
       r.attributeValue = QStringLiteral("V");
       r.arcCenterX = 7;
       r.libraryPackage3d = QStringLiteral("L");
       r.customPackage3d = QStringLiteral("C");
     },
     true, {}},
    {"a curve that is not a number", [nan](PrimitiveAttributeValues& r) { r.curve = nan; }, false, {pkCurve}},
  };
  for (const auto& c : cases) {
    PrimitiveAttributeValues record = Older();
    // Copied before the change, so the two records differ only in what the case sets.
    PrimitiveAttributeValues newer = record;
    c.change(newer);
    record.TakeChanges(newer, c.includeTexts);
    EXPECT_EQ(ChangedKinds(record), c.changed) << c.what;
  }
}

// The copy holds the same NaN, yet the curve is still marked: a record with such a curve reports a
// change even when nobody touched it.
TEST(PropertySetTakeChanges, TwoCurvesThatAreNotNumbersStillDiffer)
{
  PrimitiveAttributeValues record;
  record.curve = std::nan("");
  PrimitiveAttributeValues newer = record;
  record.TakeChanges(newer, false);
  EXPECT_EQ(ChangedKinds(record), std::vector<int>{pkCurve});
}

TEST(PropertySetTakeChanges, PointsStayAndCarryTheMovement)
{
  PrimitiveAttributeValues record = Older();
  PrimitiveAttributeValues newer = record;
  newer.x1 = 150;
  newer.y2 = 350;
  newer.x3 = -500;
  newer.width = 8;
  // Each movement is the new coordinate minus the old one: 150 - 100 = 50 for x1, 350 - 400 = -50
  // for y2 and -500 - 500 = -1000 for x3. Axes left alone get 0.
  record.TakeChanges(newer, false);
  EXPECT_EQ(record.x1, 100);
  EXPECT_EQ(record.dx1, 50);
  EXPECT_EQ(record.dy1, 0);
  EXPECT_EQ(record.y2, 400);
  EXPECT_EQ(record.dy2, -50);
  EXPECT_EQ(record.dx2, 0);
  EXPECT_EQ(record.x3, 500);
  EXPECT_EQ(record.dx3, -1000);
  EXPECT_EQ(record.dy3, 0);
  EXPECT_EQ(record.width, 8) << "other values are the newer ones";
  EXPECT_EQ(ChangedKinds(record), (std::vector<int>{pkWidth, pkX, pkPosition, pkY2, pkPosition2, pkX3, pkPosition3}));
}

TEST(PropertySetTakeChanges, KeepsTheNewerSetsAndItsTexts)
{
  PrimitiveAttributeValues record = Older();
  record.Mark(pkWidth);
  record.changeable.Insert(pkWidth);
  // Set before the copy is made, so both records carry pkLayer as changed; the empty result below
  // shows that neither old set survives.
  record.SetChangedKinds(cLayerSet{pkLayer, cLayerSet::BSEND});
  PrimitiveAttributeValues newer = record;
  newer.SetPresentKinds(cLayerSet{pkName, pkValue, cLayerSet::BSEND});
  newer.changeable = cLayerSet{pkValue, cLayerSet::BSEND};
  newer.description = QStringLiteral("new");
  // With texts off the flag only keeps the description from being marked as changed; its value is
  // taken over all the same.
  record.TakeChanges(newer, false);
  EXPECT_TRUE(record.present == newer.present);
  EXPECT_TRUE(record.changeable == newer.changeable);
  EXPECT_TRUE(ChangedKinds(record).empty()) << "the old set to change is emptied first";
  EXPECT_EQ(record.description, QStringLiteral("new")) << "an uncompared text is still taken";
}

TEST(PropertyRecord, SetHierarchyAndTheKindSets)
{
  PrimitiveAttributeValues record;
  record.SetHierarchy(QStringLiteral("R7"), QStringLiteral("AMP:1"));
  EXPECT_EQ(record.partnerPart, QStringLiteral("R7"));
  EXPECT_EQ(record.partnerLocation, QStringLiteral("AMP:1"));
  EXPECT_TRUE(record.Has(pkModuleLocation));
  const cLayerSet kinds{pkWidth, pkLayer, cLayerSet::BSEND};
  record.SetChangedKinds(kinds);
  EXPECT_TRUE(record.GetChangedKinds() == kinds);
  // Replaces the present kinds instead of adding to them, so the pkModuleLocation mark left by
  // SetHierarchy is gone afterwards.
  record.SetPresentKinds(kinds);
  EXPECT_TRUE(record.present == kinds);
  EXPECT_FALSE(record.Has(pkModuleLocation));
}
