#include "UI/Inspector/PropertySet.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "model/o_smd.h"
#include "model/properties.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <vector>

namespace o_smd_properties_test {

// A package stand-in that already holds a pad called "taken".
class tPackage : public TestObjects::tBox
{
public:
  bool AcceptsChild(const oAny*, const QString& name) const override { return name != QLatin1String("taken"); }
};

struct tSmdPackage {
  oDrawing drawing;
  tPackage* package = new tPackage;
  oSmd* smd = new oSmd(package);
  tSmdPackage()
  {
    drawing.InstallRootObject(package);
    package->children.InsertBefore(smd, nullptr);
    smd->Set(1000, 2000, 400, 200, 1, 25, cRotation(1024), QStringLiteral("A1"), true, false, true);
  }
};

} // namespace o_smd_properties_test

using o_smd_properties_test::tSmdPackage;

TEST(SmdProperties, FillTheRecordWithEveryKind)
{
  tSmdPackage p;
  cPropertySet record;
  p.smd->GetProperties(record);
  std::vector<int> kinds;
  for (int n = 0; n < 256; ++n)
    if (record.Has(n))
      kinds.push_back(n);
  EXPECT_EQ(kinds, (std::vector<int>{pkLayer, pkSmd, pkThermals, pkCream, pkStop, pkRoundness, pkName, pkRotation,
                                     pkLocked, pkX, pkY, pkPosition}));
  EXPECT_EQ(record.GetName(), QStringLiteral("A1"));
  EXPECT_EQ(record.position.x, 1000);
  EXPECT_EQ(record.position.y, 2000);
  EXPECT_EQ(record.layer, 1);
  EXPECT_EQ(record.rotation, 1024);
  EXPECT_EQ(record.roundness, 25);
  EXPECT_EQ(record.smdDx, 400);
  EXPECT_EQ(record.smdDy, 200);
  EXPECT_TRUE(record.cream);
  EXPECT_TRUE(record.stop);
  EXPECT_FALSE(record.thermals);
  EXPECT_FALSE(record.locked);
}

TEST(SmdProperties, PaintRollerAppliesAndTakesEachKind)
{
  struct Case {
    const char* what;
    int kind;
    void (*fill)(cPropertySet&);
    bool (*check)(const oSmd&);
  };
  const Case cases[] = {
      {"cream", pkCream, [](cPropertySet& r) { r.cream = false; }, [](const oSmd& s) { return !s.GetCream(); }},
      {"stop", pkStop, [](cPropertySet& r) { r.stop = false; }, [](const oSmd& s) { return !s.GetStop(); }},
      {"thermals", pkThermals, [](cPropertySet& r) { r.thermals = true; }, [](const oSmd& s) { return s.GetThermals(); }},
      {"layer", pkLayer, [](cPropertySet& r) { r.layer = 16; }, [](const oSmd& s) { return s.GetLayer() == 16; }},
      {"layer outside copper", pkLayer, [](cPropertySet& r) { r.layer = 21; }, [](const oSmd& s) { return s.GetLayer() == 1; }},
      {"roundness", pkRoundness, [](cPropertySet& r) { r.roundness = 60; }, [](const oSmd& s) { return s.GetRoundness() == 60; }},
      {"size", pkSmd, [](cPropertySet& r) { r.smdDx = 500, r.smdDy = 700; },
       [](const oSmd& s) { return s.GetDx() == 500 && s.GetDy() == 700; }},
      {"name", pkName, [](cPropertySet& r) { r.name = QStringLiteral("B2"); },
       [](const oSmd& s) { return s.GetName() == QLatin1String("B2"); }},
      {"locked only in libraries", pkLocked, [](cPropertySet& r) { r.locked = true; },
       [](const oSmd& s) { return !s.GetLockedFlag(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cMessageAnswers answers;
    tSmdPackage p;
    cPropertySet record;
    record.Mark(c.kind);
    c.fill(record);
    EXPECT_TRUE(p.smd->ApplyPaintRoller(record));
    EXPECT_TRUE(c.check(*p.smd));
    EXPECT_FALSE(record.Has(c.kind));
    EXPECT_TRUE(answers.Texts().isEmpty());
  }
}

TEST(SmdProperties, TakenNameIsRefusedButTheRestApplies)
{
  cMessageAnswers answers;
  tSmdPackage p;
  cPropertySet record;
  record.Mark(pkName);
  record.name = QStringLiteral("taken");
  record.Mark(pkSmd);
  record.smdDx = 900, record.smdDy = 300;
  EXPECT_FALSE(p.smd->ApplyPaintRoller(record));
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Pad name 'taken' already exists!")});
  EXPECT_EQ(p.smd->GetName(), QStringLiteral("A1"));
  EXPECT_EQ(p.smd->GetDx(), 900);
  EXPECT_FALSE(record.Has(pkName));
}

TEST(SmdProperties, RotationAndPositionPlaceThePad)
{
  struct Case {
    const char* what;
    bool turn, move;
    uint16_t rotation;
    int32_t x, y;
  };
  const Case cases[] = {
      {"move only keeps the rotation", false, true, 1024, 1500, 1700},
      {"turn only keeps the centre", true, false, 2048, 1000, 2000},
      {"both", true, true, 3072, 1500, 1700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cMessageAnswers answers;
    tSmdPackage p;
    cPropertySet record;
    if (c.turn) {
      record.Mark(pkRotation);
      record.rotation = c.rotation;
    }
    if (c.move) {
      record.Mark(pkPosition);
      record.position = {1000, 2000, 500, -300};
    }
    EXPECT_TRUE(p.smd->ApplyPaintRoller(record));
    int32_t x, y;
    p.smd->GetCenter(x, y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(p.smd->GetRotation().word, c.rotation);
    EXPECT_FALSE(record.Has(pkRotation));
    EXPECT_FALSE(record.Has(pkPosition));
  }
}
