/*
 * Checks how an SMD pad trades its values with a property record: the record is filled from the
 * pad, and marked kinds are written back through ApplyPaintRoller, which clears the marks it has
 * dealt with. Most tests build tSmdPackage, a drawing with a package box and one pad of known
 * values, and compare pad and record afterwards. Collected message answers tell a silent skip from
 * a refusal with a message. The other tests cover which kinds may change under a locked element,
 * the fixed sets and texts, and an undoable mirroring.
 */
#include "UI/Inspector/PropertySet.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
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
  // Compares the exact spelling and ignores the object, so "Taken" or "A1" would be accepted.
  bool AcceptsChild(const oAny*, const QString& name) const override { return name != QLatin1String("taken"); }
};

// Builds the tree from the root down: the package becomes the root of the drawing first, then the
// pad is put into its children. The pointers stay valid as long as the fixture lives and are not
// deleted by it.
struct tSmdPackage {
  oDrawing drawing;
  tPackage* package = new tPackage;
  oSmd* smd = new oSmd(package);
  tSmdPackage()
  {
    drawing.InstallRootObject(package);
    package->children.InsertBefore(smd, nullptr);
    // Centre (1000, 2000), size 400 by 200, layer 1, roundness 25 and a quarter turn (1024 of 4096
    // steps), then stop on, thermals off, cream on. The tests below expect exactly these values.
    smd->Set(1000, 2000, 400, 200, 1, 25, cRotation(1024), QStringLiteral("A1"), true, false, true);
  }
};

} // namespace o_smd_properties_test

using o_smd_properties_test::tSmdPackage;

TEST(SmdProperties, FillTheRecordWithEveryKind)
{
  tSmdPackage p;
  PrimitiveAttributeValues record;
  p.smd->GetProperties(record);
  std::vector<int> kinds;
  // The scan runs upwards, so the expected list has to name the kinds in ascending order of their
  // numbers, not in the order GetProperties marks them.
  for (int n = 0; n < 256; ++n)
    if (record.Has(n))
      kinds.push_back(n);
  EXPECT_EQ(kinds, (std::vector<int>{pkLayer, pkSmd, pkThermals, pkCream, pkStop, pkRoundness, pkName, pkRotation,
                                     pkLocked, pkX, pkY, pkPosition}));
  EXPECT_EQ(record.GetName(), QStringLiteral("A1"));
  EXPECT_EQ(record.x1, 1000);
  EXPECT_EQ(record.y1, 2000);
  EXPECT_EQ(record.layer, 1);
  EXPECT_EQ(record.rotation, 1024);
  EXPECT_EQ(record.roundness, 25);
  EXPECT_EQ(record.smdWidth, 400);
  EXPECT_EQ(record.smdHeight, 200);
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
    void (*fill)(PrimitiveAttributeValues&);
    bool (*check)(const oSmd&);
  };
  // Apart from the two rows whose value must not be taken, each row sets a value that differs from
  // the fixture's, so a kind that was skipped would fail its check.
  const Case cases[] = {
      {"cream", pkCream, [](PrimitiveAttributeValues& r) { r.cream = false; }, [](const oSmd& s) { return !s.GetCream(); }},
      {"stop", pkStop, [](PrimitiveAttributeValues& r) { r.stop = false; }, [](const oSmd& s) { return !s.GetStop(); }},
      {"thermals", pkThermals, [](PrimitiveAttributeValues& r) { r.thermals = true; }, [](const oSmd& s) { return s.GetThermals(); }},
      {"layer", pkLayer, [](PrimitiveAttributeValues& r) { r.layer = 16; }, [](const oSmd& s) { return s.GetLayer() == 16; }},
      {"layer outside copper", pkLayer, [](PrimitiveAttributeValues& r) { r.layer = 21; }, [](const oSmd& s) { return s.GetLayer() == 1; }},
      {"roundness", pkRoundness, [](PrimitiveAttributeValues& r) { r.roundness = 60; }, [](const oSmd& s) { return s.GetRoundness() == 60; }},
      {"size", pkSmd, [](PrimitiveAttributeValues& r) { r.smdWidth = 500, r.smdHeight = 700; },
       [](const oSmd& s) { return s.GetDx() == 500 && s.GetDy() == 700; }},
      {"name", pkName, [](PrimitiveAttributeValues& r) { r.name = QStringLiteral("B2"); },
       [](const oSmd& s) { return s.GetName() == QLatin1String("B2"); }},
      {"locked only in libraries", pkLocked, [](PrimitiveAttributeValues& r) { r.locked = true; },
       [](const oSmd& s) { return !s.GetLockedFlag(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cMessageAnswers answers;
    // A fresh pad per case keeps one case's change from hiding the failure of the next.
    tSmdPackage p;
    PrimitiveAttributeValues record;
    record.Mark(c.kind);
    c.fill(record);
    // True does not mean that the value was used: layer 21 leaves the pad on layer 1 and the
    // locked flag stays off, yet the call succeeds, clears the mark and shows no message.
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
  PrimitiveAttributeValues record;
  record.Mark(pkName);
  record.name = QStringLiteral("taken");
  record.Mark(pkSmd);
  record.smdWidth = 900, record.smdHeight = 300;
  // A refused name makes the whole call return false, but it does not stop the other kinds: the
  // width still becomes 900. The name's mark is cleared as well, so the record does not offer it
  // again.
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
    PrimitiveAttributeValues record;
    if (c.turn) {
      record.Mark(pkRotation);
      record.rotation = c.rotation;
    }
    if (c.move) {
      record.Mark(pkPosition);
      // The point carries a position and an offset: 1000 + 500 gives x 1500 and 2000 - 300 gives y
      // 1700, which the moving cases expect.
      record.SetPoint(1, cPropertyPoint{1000, 2000, 500, -300});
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

TEST(SmdProperties, PlacementChangesOnlyWhileTheElementIsUnlocked)
{
  oElement element;
  TestObjects::tBox package(QString(), &element);
  oSmd smd(&package);
  const int always[] = {pkSmd, pkThermals, pkCream, pkStop, pkRoundness, pkName};
  const int placement[] = {pkLayer, pkRotation, pkPosition};
  // pkLocked and 51 are refused here although GetSupportedProperties lists them, so a supported
  // kind is not necessarily one that can be changed.
  const int never[] = {pkLocked, 51, pkX, pkY, pkSelf};
  for (bool locked : {false, true}) {
    SCOPED_TRACE(locked);
    // The lock sits on the element, two levels above the pad, and the pad has to look it up
    // through its package.
    element.SetLocked(locked);
    for (int kind : always)
      EXPECT_TRUE(smd.CanChangeProperty(kind)) << kind;
    for (int kind : placement)
      EXPECT_EQ(smd.CanChangeProperty(kind), !locked) << kind;
    for (int kind : never)
      EXPECT_FALSE(smd.CanChangeProperty(kind)) << kind;
  }
}

TEST(SmdProperties, FixedKindsCommandsAndTexts)
{
  oSmd smd;
  smd.SetName(QStringLiteral("A7"));
  const cLayerSet supported = smd.GetSupportedProperties();
  const cLayerSet commands = smd.GetContextCommands();
  std::vector<int> kinds, codes;
  for (int n = 0; n < 256; ++n) {
    if (supported.Contains(n))
      kinds.push_back(n);
    if (commands.Contains(n))
      codes.push_back(n);
  }
  EXPECT_EQ(kinds, (std::vector<int>{pkLayer, pkSmd, pkThermals, pkCream, pkStop, pkRoundness, pkName, pkRotation, 51,
                                     pkLocked, pkPosition}));
  EXPECT_EQ(codes, (std::vector<int>{46, 48, 74, 83, 86, 87, 127, 134}));
  EXPECT_EQ(smd.GetInfoText(), QStringLiteral("Smd: A7"));
  EXPECT_EQ(smd.GetTypeName(), QStringLiteral("Smd"));
  EXPECT_EQ(smd.oContact::GetTypeName(), QStringLiteral("Contact"));
  const cLayerSet layers = smd.GetAllowedLayers();
  for (int n = 0; n < 256; ++n)
    EXPECT_EQ(layers.Contains(n), n == 1 || n == 16) << n;
}

TEST(SmdProperties, UndoableTransformationSwitchesSidesAndUndoes)
{
  cMessageAnswers answers;
  tSmdPackage p;
  cDrawWindow window;
  // The undo handler belongs to the window, so the drawing must be attached before the step begins
  // for Undo to have something to take back.
  window.SetDrawing(&p.drawing);
  p.drawing.BeginUndoStep(QStringLiteral("mirror"));
  p.smd->TransformUndoable(cTransformation(cRotation(cRotation::MirrorBit), 0, 0), false);
  p.drawing.EndUndoStep();
  int32_t x, y;
  p.smd->GetCenter(x, y);
  EXPECT_EQ(x, -1000);
  EXPECT_EQ(p.smd->GetLayer(), 16);
  // Mirroring turns the angle into 2048 - 1024 = 1024, so a quarter turn keeps its value; only the
  // centre and the layer show that the pad has changed sides.
  EXPECT_EQ(p.smd->GetRotation().word, 1024);
  window.GetUndoHandler().Undo(false);
  p.smd->GetCenter(x, y);
  EXPECT_EQ(x, 1000);
  EXPECT_EQ(p.smd->GetLayer(), 1);
  window.SetDrawing(nullptr);
}
