#include "UI/Inspector/PropertySet.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "model/o_text.h"
#include "model/properties.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <vector>

namespace o_text_properties_test {

struct tTextSheet {
  oDrawing drawing;
  TestObjects::tBox* box = new TestObjects::tBox;
  oText* text = new oText(box);
  tTextSheet()
  {
    drawing.InstallRootObject(box);
    box->children.InsertBefore(text, nullptr);
    text->Set(1000, 2000, 50000, 10, tfVector, cRotation(1024), 21, QStringLiteral("hello"), 3);
    text->SetLineDistance(40);
  }
};

} // namespace o_text_properties_test

using o_text_properties_test::tTextSheet;

TEST(TextProperties, FillTheRecordWithEveryKind)
{
  tTextSheet t;
  cPropertySet record;
  t.text->GetProperties(record);
  std::vector<int> kinds;
  for (int n = 0; n < 256; ++n)
    if (record.Has(n))
      kinds.push_back(n);
  EXPECT_EQ(kinds, (std::vector<int>{pkLayer, pkSize, pkRatio, pkFont, pkAlign, pkLineDistance, pkValue, pkRotation,
                                     pkLocked, pkX, pkY, pkPosition}));
  EXPECT_EQ(record.text, QStringLiteral("hello"));
  EXPECT_EQ(record.position.x, 1000);
  EXPECT_EQ(record.position.y, 2000);
  EXPECT_EQ(record.size, 50000);
  EXPECT_EQ(record.ratio, 10);
  EXPECT_EQ(record.font, tfVector);
  EXPECT_EQ(record.align, 3);
  EXPECT_EQ(record.lineDistance, 40);
  EXPECT_EQ(record.rotation, 1024);
  EXPECT_EQ(record.layer, 21);
  EXPECT_FALSE(record.locked);
}

TEST(TextProperties, PaintRollerAppliesAndTakesEachKind)
{
  struct Case {
    const char* what;
    std::vector<int> kinds;
    void (*fill)(cPropertySet&);
    bool (*check)(const oText&);
  };
  const Case cases[] = {
      {"align", {pkAlign}, [](cPropertySet& r) { r.align = 5; }, [](const oText& t) { return t.GetAlignment() == 5; }},
      {"font", {pkFont}, [](cPropertySet& r) { r.font = tfFixed; }, [](const oText& t) { return t.GetFont() == tfFixed; }},
      {"layer", {pkLayer}, [](cPropertySet& r) { r.layer = 25; }, [](const oText& t) { return t.GetLayer() == 25; }},
      {"line distance", {pkLineDistance}, [](cPropertySet& r) { r.lineDistance = 80; },
       [](const oText& t) { return t.GetLineDistance() == 80; }},
      {"ratio", {pkRatio}, [](cPropertySet& r) { r.ratio = 15; }, [](const oText& t) { return t.GetRatio() == 15; }},
      {"size", {pkSize}, [](cPropertySet& r) { r.size = 70000; }, [](const oText& t) { return t.GetSize() == 70000; }},
      {"string", {pkValue}, [](cPropertySet& r) { r.text = QStringLiteral("world"); },
       [](const oText& t) { return t.GetText() == QLatin1String("world"); }},
      {"locked", {pkLocked}, [](cPropertySet& r) { r.locked = true; }, [](const oText& t) { return t.IsLocked(); }},
      {"turn keeps the origin", {pkRotation}, [](cPropertySet& r) { r.rotation = 2048; },
       [](const oText& t) {
         int32_t x, y;
         t.GetCenter(x, y);
         return t.GetRotation().word == 2048 && x == 1000 && y == 2000;
       }},
      {"move keeps the rotation", {pkPosition}, [](cPropertySet& r) { r.position = {1000, 2000, 100, 200}; },
       [](const oText& t) {
         int32_t x, y;
         t.GetCenter(x, y);
         return t.GetRotation().word == 1024 && x == 1100 && y == 2200;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cMessageAnswers answers;
    tTextSheet t;
    cPropertySet record;
    for (int kind : c.kinds)
      record.Mark(kind);
    c.fill(record);
    EXPECT_TRUE(t.text->ApplyPaintRoller(record));
    EXPECT_TRUE(c.check(*t.text));
    for (int kind : c.kinds)
      EXPECT_FALSE(record.Has(kind));
    EXPECT_TRUE(answers.Texts().isEmpty());
  }
}
