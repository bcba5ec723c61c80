/*
 * Pins down how a set of design rules turns raw settings into answers: diameters, shapes, mask
 * frames, clearances, board thickness and warnings about doubtful values. The tests mostly build
 * fresh rules, change a few public fields or net classes, then ask one query and compare whole
 * numbers, so the defaults are part of what is tested. Net classes live beside the plain rule
 * values and are shared, copied or left alone depending on the call used. Tests that expect a
 * message box first create a message recorder, which also supplies the answer to the question
 * asked. Layers 1 and 16 are the outer copper layers, with 29 and 30 as their stop masks.
 */
#include "checks/designrules.h"
#include "model/o_drawin.h"

#include "message_answers.h"

#include <gtest/gtest.h>

#include <functional>

namespace designrules_test {

// Lengths are whole numbers of 1/320000 mm, so 1 mil (0.0254 mm) is exactly 8128 and 0.15 mm is
// 48000.
constexpr int Mm = 320000;

TEST(DesignRules, NewRulesAreTheDefaultTwoLayerSet)
{
  oDrawing drawing;
  cDesignRules rules(&drawing);
  EXPECT_EQ(rules.GetName(), QStringLiteral("default"));
  EXPECT_EQ(rules.GetLayerSetup(), QStringLiteral("(1*16)"));
  EXPECT_TRUE(rules.GetDescription().startsWith(QStringLiteral("<language en>\n<b>Kelvo Design Rules</b>\n<p>\n")));
  EXPECT_TRUE(rules.GetDescription().endsWith(QStringLiteral("under a new name.\n</language en>")));
  EXPECT_FALSE(rules.IsLibraryMode());
  EXPECT_EQ(rules.GetOwner(), &drawing);
  EXPECT_EQ(rules.GetSetupLayers(), cLayerSet({1, 16, cLayerSet::BSEND}));
  EXPECT_EQ(rules.startCheck, 0x12345678u);
  EXPECT_EQ(rules.endCheck, 0xfedcba98u);
  // Entry k is the insulation below layer k + 1. The first two entries are both 48000 (0.15 mm),
  // and from there 64000 (0.2 mm) and 48000 take turns. The board thickness test depends on this
  // pattern.
  const int isolate[15] = {48000, 48000, 64000, 48000, 64000, 48000, 64000, 48000,
                           64000, 48000, 64000, 48000, 64000, 48000, 64000};
  for (int k = 0; k < 15; ++k)
    EXPECT_EQ(rules.mtIsolate[k], isolate[k]) << k;

  ASSERT_EQ(rules.GetNetClassCount(), 16);
  for (int i = 0; i < 16; ++i) {
    const cNetClass* netClass = rules.GetNetClassConst(i);
    EXPECT_EQ(netClass->GetNumber(), i);
    EXPECT_EQ(netClass->GetName(), i == 0 ? QStringLiteral("default") : QString()) << i;
    EXPECT_EQ(netClass->GetWidth(), 0);
    EXPECT_EQ(netClass->GetDrill(), 0);
    // A fresh class already holds 16 clearance entries, one for each class, rather than an empty
    // map. Clear() on a single class gives a different state: no entries at all.
    EXPECT_EQ(netClass->GetClearances().size(), 16u);
  }
}

// Each case changes one thing in a second set, then checks the comparison in both directions and
// the copy. Library mode and net classes do not count as a difference, yet CopyRulesOnly treats
// them differently: the mode is taken over while the classes stay behind.
TEST(DesignRules, DifferenceAndCopy)
{
  struct Case {
    const char* what;
    std::function<void(cDesignRules&)> change;
    bool differs;
  } cases[] = {
      {"nothing", [](cDesignRules&) {}, false},
      {"name", [](cDesignRules& r) { r.SetName(QStringLiteral("fab")); }, true},
      {"name case", [](cDesignRules& r) { r.SetName(QStringLiteral("Default")); }, true},
      {"description", [](cDesignRules& r) { r.SetDescription(QStringLiteral("x")); }, true},
      {"layer setup", [](cDesignRules& r) { r.SetLayerSetup(QStringLiteral("(1*2*15*16)")); }, true},
      {"a clearance", [](cDesignRules& r) { r.mdWireWire += 1; }, true},
      {"the restrict distance", [](cDesignRules& r) { r.mdRestrict = 1; }, true},
      {"a copper thickness", [](cDesignRules& r) { r.mtCopper[15] = 1; }, true},
      {"a ratio", [](cDesignRules& r) { r.dpGapFactor = 2.25; }, true},
      {"a check switch", [](cDesignRules& r) { r.checkPolygonWidth = true; }, true},
      {"a small integer", [](cDesignRules& r) { r.psElongationOffset = 99; }, true},
      {"library mode", [](cDesignRules& r) { r.SetLibraryMode(true); }, false},
      {"a net class", [](cDesignRules& r) { r.GetNetClass(3)->SetName(QStringLiteral("Power")); }, false},
  };
  // Two drawings are needed, since with a single one the check that the copy keeps its own owner
  // could not fail.
  oDrawing a, b;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cDesignRules mine(&a), other(&b);
    c.change(other);
    EXPECT_EQ(mine.Differs(other), c.differs);
    EXPECT_EQ(other.Differs(mine), c.differs);
    // The setup layers must follow the copied setup text, otherwise the target would describe one
    // stack and compute with another.
    mine.CopyRulesOnly(other);
    EXPECT_FALSE(mine.Differs(other));
    EXPECT_EQ(mine.IsLibraryMode(), other.IsLibraryMode());
    EXPECT_EQ(mine.GetSetupLayers(), other.GetSetupLayers());
    EXPECT_EQ(mine.GetOwner(), &a) << "the owner stays";
    EXPECT_TRUE(mine.GetNetClassConst(3)->GetName().isEmpty()) << "the net classes stay";
  }
  cDesignRules self(&a);
  // Copying a set onto itself must leave the values intact, so the copy may not clear its target
  // before reading the source.
  self.CopyRulesOnly(self);
  EXPECT_EQ(self.GetName(), QStringLiteral("default"));
}

// The copy constructor and Assign take over the owner and point to the same net class objects.
// Renaming a class through one set therefore shows in the other, unlike with CopyRulesOnly, which
// touches neither owner nor classes.
TEST(DesignRules, CopiesShareTheirNetClasses)
{
  oDrawing drawing;
  cDesignRules rules(&drawing);
  rules.mdWireWire = 1;
  cDesignRules copy(rules);
  EXPECT_EQ(copy.GetOwner(), &drawing);
  EXPECT_EQ(copy.mdWireWire, 1);
  EXPECT_EQ(copy.GetNetClass(4), rules.GetNetClass(4));
  // This set starts without a drawing, so the owner found after Assign can only have come from the
  // source.
  cDesignRules assigned;
  assigned.Assign(rules);
  EXPECT_EQ(assigned.GetOwner(), &drawing);
  EXPECT_EQ(assigned.GetNetClassVector(), rules.GetNetClassVector());
  EXPECT_EQ(rules.GetNetClasses(), rules.GetNetClassVector());
  const QVector<cNetClass*> pointers = rules.GetNetClassPointers();
  ASSERT_EQ(pointers.size(), 16);
  EXPECT_EQ(pointers[15], rules.GetNetClass(15));
}

TEST(NetClasses, ComparisonClearAndClearances)
{
  // Class names compare without regard to case, whereas the name of a rule set does not: there
  // "Default" and "default" differ.
  cNetClass a(1, QStringLiteral("Power")), b(7, QStringLiteral("POWER"));
  b.SetClearance(3, 99);
  EXPECT_TRUE(a == b) << "number and clearances take no part";
  b.SetWidth(1);
  EXPECT_TRUE(a != b);
  // The width goes back to 0 so that the drill alone has to cause the next difference.
  b.SetWidth(0);
  b.SetDrill(1);
  EXPECT_TRUE(a != b);

  EXPECT_EQ(b.GetClearance(3), 99);
  // A missing entry reads as 0, and the lookup must not insert one, because the number of entries
  // would then depend on what had been asked before.
  EXPECT_EQ(b.GetClearance(40), 0);
  EXPECT_EQ(b.GetClearances().count(40), 0u) << "reading never adds an entry";
  // Clearing empties name, sizes and clearances but leaves the number, which identifies the class.
  b.Clear();
  EXPECT_TRUE(b.GetName().isEmpty());
  EXPECT_EQ(b.GetDrill(), 0);
  EXPECT_TRUE(b.GetClearances().empty());
  EXPECT_EQ(b.GetNumber(), 7);
}

TEST(NetClasses, SettingKeepsTheClassObjects)
{
  cDesignRules rules;
  // The pointer is taken before any change. Code that holds such a pointer relies on the setters
  // writing into the existing object instead of replacing it.
  cNetClass* fifth = rules.GetNetClass(5);
  cNetClass source(9, QStringLiteral("Wide"));
  source.SetWidth(Mm);
  source.SetClearance(2, 1000);
  rules.SetNetClass(source, 5);
  EXPECT_EQ(rules.GetNetClass(5), fifth);
  EXPECT_EQ(fifth->GetName(), QStringLiteral("Wide"));
  EXPECT_EQ(fifth->GetNumber(), 9) << "the number comes with the rest";
  EXPECT_EQ(fifth->GetClearance(2), 1000);
  // Indexes outside 0 to 15 must change nothing. In particular they must not fall back to class 0
  // as the getters do, or a bad index would overwrite the default class.
  rules.SetNetClass(source, 16);
  rules.SetNetClass(source, -1);
  EXPECT_EQ(rules.GetNetClassConst(0)->GetName(), QStringLiteral("default"));

  // Classes given set the first ones; every other one becomes a fresh empty class.
  const cNetClass first(0, QStringLiteral("Signal")), second(1, QStringLiteral("Supply"));
  // Two classes are given, so classes 2 to 15 are reset. Class 5 had taken over number 9 from its
  // source and gets its own index back as number, along with 16 zero clearances, still in the same
  // object.
  rules.SetNetClasses({&first, &second});
  EXPECT_EQ(rules.GetNetClassConst(0)->GetName(), QStringLiteral("Signal"));
  EXPECT_EQ(rules.GetNetClassConst(1)->GetName(), QStringLiteral("Supply"));
  EXPECT_EQ(rules.GetNetClass(5), fifth);
  EXPECT_TRUE(fifth->GetName().isEmpty());
  EXPECT_EQ(fifth->GetNumber(), 5);
  EXPECT_EQ(fifth->GetWidth(), 0);
  EXPECT_EQ(fifth->GetClearance(2), 0);
  EXPECT_EQ(fifth->GetClearances().size(), 16u);

  // An empty list resets class 0 too, so even the name "default" is gone, but the count stays at
  // 16.
  rules.SetNetClasses({});
  for (int i = 0; i < 16; ++i)
    EXPECT_TRUE(rules.GetNetClassConst(i)->GetName().isEmpty()) << i;
  EXPECT_EQ(rules.GetNetClassCount(), 16);
}

// Callers get a usable object for a bad index instead of a null pointer, and the message is what
// tells them about the mistake.
TEST(NetClasses, AnIndexOutOfRangeIsReportedAndAnsweredByClassZero)
{
  cDesignRules rules;
  for (int index : {-1, 16, 1000}) {
    // The recorder is created anew for each index, so the count of two stands for exactly one
    // report from each of the two getters; the calls with index 0 report nothing.
    cMessageAnswers answers;
    EXPECT_EQ(rules.GetNetClass(index), rules.GetNetClass(0)) << index;
    EXPECT_EQ(rules.GetNetClassConst(index), rules.GetNetClassConst(0)) << index;
    ASSERT_EQ(answers.Texts().size(), 2) << index;
    const std::string shown = answers.Texts().at(0).toStdString();
    // The report names the source file where the range check failed.
    EXPECT_NE(shown.find("src/checks/designrules.cpp"), std::string::npos) << shown;
  }
}

// The stricter of class and rule wins. With a rule drill of 112000 (0.35 mm), a class drill of
// 50000 has no effect and one of 200000 replaces it; a class with width 0 leaves the rule in
// force.
TEST(NetClasses, MinimumWidthsAndDrills)
{
  cDesignRules rules;
  rules.GetNetClass(2)->SetWidth(100000);
  rules.GetNetClass(2)->SetDrill(50000);
  EXPECT_EQ(rules.GetMinWidth(2), 100000);
  EXPECT_EQ(rules.GetMinDrill(2), rules.msDrill);
  EXPECT_EQ(rules.GetMinWidth(0), rules.msWidth);
  rules.GetNetClass(2)->SetDrill(200000);
  EXPECT_EQ(rules.GetMinDrill(2), 200000);
}

TEST(NetClasses, ClearanceBetweenClasses)
{
  struct Case {
    const char* what;
    // These are the entries of class 2 for itself, class 5 for itself, and class 5 for class 2. A
    // pair entry of 0 counts as not given, so the own entries decide.
    int own2, own5, pair;
    // The base is the clearance from the plain rules, and a and b are the two classes in the order
    // of the call.
    int base, a, b;
    // The decider is the number of the class whose entry set the result, or -1 when the base did.
    int clearance, decider;
  };
  // Without a pair entry the larger own entry competes with the base, and a tie goes to the base:
  // 96000 against 96000 gives -1. A pair entry replaces both own entries even when smaller, so
  // 32000 wins over 64000 and 96000. With no entries and a base of -1000 the result is the entry's
  // 0, credited to class 3. A negative class number gives 0 whatever the base is.
  const Case cases[] = {
      {"own entries decide", Mm / 5, 3 * Mm / 10, 0, 0, 2, 5, 3 * Mm / 10, 5},
      {"the same the other way round", Mm / 5, 3 * Mm / 10, 0, 0, 5, 2, 3 * Mm / 10, 5},
      {"the base wins a tie", Mm / 5, 3 * Mm / 10, 0, 3 * Mm / 10, 2, 5, 3 * Mm / 10, -1},
      {"a larger base", Mm / 5, 3 * Mm / 10, 0, Mm, 2, 5, Mm, -1},
      {"equal own entries go to the second class", Mm / 5, Mm / 5, 0, 0, 5, 2, Mm / 5, 2},
      {"a pair entry decides", Mm / 5, 3 * Mm / 10, 2 * Mm / 5, 0, 2, 5, 2 * Mm / 5, 5},
      {"... either way round", Mm / 5, 3 * Mm / 10, 2 * Mm / 5, 0, 5, 2, 2 * Mm / 5, 5},
      {"... also when smaller than the own ones", Mm / 5, 3 * Mm / 10, Mm / 10, 0, 2, 5, Mm / 10, 5},
      {"one class alone", Mm / 5, 3 * Mm / 10, 0, 0, 2, 2, Mm / 5, 2},
      {"one class alone below the base", Mm / 5, 3 * Mm / 10, 0, Mm, 5, 5, Mm, -1},
      {"one class without entries", Mm / 5, 3 * Mm / 10, 0, 1000, 3, 3, 1000, -1},
      {"... and a base below zero", Mm / 5, 3 * Mm / 10, 0, -1000, 3, 3, 0, 3},
      {"no class", Mm / 5, 3 * Mm / 10, 0, 1000, -1, 5, 0, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cDesignRules rules;
    rules.GetNetClass(2)->SetClearance(2, c.own2);
    rules.GetNetClass(5)->SetClearance(5, c.own5);
    // A pair is stored once, in the row of the higher class under the number of the lower one. The
    // lookup sorts the two numbers first, which is why both orders of the arguments find it.
    rules.GetNetClass(5)->SetClearance(2, c.pair);
    // The start value 77 is no class number, so finding it again in the last case proves that the
    // decider is left unwritten there.
    int decider = 77;
    EXPECT_EQ(rules.GetClassClearance(c.base, c.a, c.b, decider), c.clearance);
    EXPECT_EQ(decider, c.decider);
    EXPECT_EQ(rules.GetNetClassClearance(c.base, c.a, c.b), c.clearance);
  }
  // A pair entry in the row of the lower class means nothing.
  cDesignRules rules;
  // Class 2 asks for 1 mm towards class 5, but only row 5 is searched for this pair, so the
  // clearance stays 0.
  rules.GetNetClass(2)->SetClearance(5, Mm);
  EXPECT_EQ(rules.GetNetClassClearance(0, 2, 5), 0);
}

// The steps build on each other: every value that should count is larger than the maximum so far,
// so a change in the result can be traced to the line just before it.
TEST(DesignRules, LargestClearance)
{
  cDesignRules rules;
  // With fresh rules no distance exceeds the one to the board dimension, and the class entries are
  // all 0.
  EXPECT_EQ(rules.GetMaxClearance(), rules.mdCopperDimension);
  rules.GetNetClass(3)->SetClearance(4, 2 * Mm);
  EXPECT_EQ(rules.GetMaxClearance(), rules.mdCopperDimension) << "an entry above the class's own number";
  rules.GetNetClass(3)->SetClearance(-1, 2 * Mm);
  EXPECT_EQ(rules.GetMaxClearance(), rules.mdCopperDimension) << "an entry below class 0";
  // An entry counts when its class number lies between 0 and the number of the row, both included;
  // this is the upper end of that range.
  rules.GetNetClass(3)->SetClearance(3, rules.mdCopperDimension + 1);
  EXPECT_EQ(rules.GetMaxClearance(), rules.mdCopperDimension + 1) << "the class's entry for itself";
  rules.GetNetClass(3)->SetClearance(1, 2 * Mm);
  EXPECT_EQ(rules.GetMaxClearance(), 2 * Mm);
  rules.mdSmdStop = 3 * Mm;
  EXPECT_EQ(rules.GetMaxClearance(), 3 * Mm);
  rules.mdExtra = 4 * Mm;
  EXPECT_EQ(rules.GetMaxClearance(), 4 * Mm);
  // The value is larger than every distance set so far, so it would show at once if this field
  // were searched as well.
  rules.mnLayersViaInSmd = 9 * Mm;
  EXPECT_EQ(rules.GetMaxClearance(), 4 * Mm) << "a count, not a length";
}

TEST(DesignRules, PadAndViaDiameters)
{
  // A drill of 0.8 mm gets a ring of 0.254 mm (25 % is below the minimum).
  const int drill = 256000;
  // A quarter of the drill is 64000, below the minimum ring of 81280 (10 mil), so the result is
  // 256000 + 2 x 81280 = 418560.
  const int ruled = 418560;
  struct Case {
    const char* what;
    bool library;
    int layer, own;
    int diameter;
  };
  // On the outer copper and stop mask layers the larger of own and computed diameter counts.
  // Library mode returns an own diameter unchanged, even 100000, which is smaller than the drill;
  // an own diameter of 0 means there is none, and the rule applies again.
  const Case cases[] = {
      {"top", false, 1, 0, ruled},
      {"top with a larger own diameter", false, 1, 480000, 480000},
      {"top stop mask", false, 29, 480000, 480000},
      {"inner: the own diameter does not count", false, 2, 480000, ruled},
      {"bottom", false, 16, 480000, 480000},
      {"bottom stop mask", false, 30, 480000, 480000},
      {"library mode keeps the own one", true, 2, 100000, 100000},
      {"library mode without one", true, 2, 0, ruled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cDesignRules rules;
    rules.SetLibraryMode(c.library);
    EXPECT_EQ(rules.GetPadDiameter(c.layer, drill, c.own), c.diameter);
  }

  cDesignRules rules;
  // 0.3 mm: 25 % is 0.075 mm, the minimum ring 0.2032 mm; 0.7064 mm in all.
  for (int layer : {5, 200, 1, 29, 16})
    EXPECT_EQ(rules.GetViaDiameter(layer, 96000, 0, false), 226048) << layer;
  // Whether a via's own diameter counts depends on a switch for each kind of layer: 300000 is
  // ignored on layer 5 but beats the computed 226048 on layer 1.
  EXPECT_EQ(rules.GetViaDiameter(5, 96000, 300000, false), 226048) << "bit 16 is clear by default";
  EXPECT_EQ(rules.GetViaDiameter(1, 96000, 300000, false), 300000) << "bit 8 is set by default";
  // A ratio of 1 makes the ring as wide as the drill, 96000 on each side. The upper limit has to
  // be raised as well, or it could cut the ring before the ratio shows.
  rules.rvViaInner = 1.0;
  rules.rlMaxViaInner = 1000000;
  EXPECT_EQ(rules.GetViaDiameter(200, 96000, 0, false), 3 * 96000) << "any other layer is inner";
  EXPECT_EQ(rules.GetViaDiameter(29, 96000, 0, false), 226048) << "a stop mask layer is outer";
  // Micro vias have rings of their own.
  EXPECT_EQ(rules.GetViaDiameter(1, 64000, 0, true), 64000 + 2 * 32512);
  // The minimum ring was 32512 (4 mil) and only the one for inner layers changes, so the via on
  // layer 2 grows to 64000 + 80000 = 144000.
  rules.rlMinMicroViaInner = 40000;
  EXPECT_EQ(rules.GetViaDiameter(2, 64000, 0, true), 64000 + 2 * 40000);
  // For a pad, library mode would return the own diameter of 100; a via still gets the computed
  // 226048.
  rules.SetLibraryMode(true);
  EXPECT_EQ(rules.GetViaDiameter(1, 96000, 100, false), 226048) << "library mode plays no part for vias";
}

TEST(DesignRules, PadShapesAndElongation)
{
  cDesignRules rules;
  // The two outer sides get different values so that a mix-up of top and bottom would show.
  rules.psTop = 2;
  rules.psBottom = 0;
  // Inner layers give shape 1 whatever the rules, the pad's own shape or the flag for the first
  // pad say.
  EXPECT_EQ(rules.GetPadShape(2, 3, false), 1);
  EXPECT_EQ(rules.GetPadShape(15, 3, true), 1);
  EXPECT_EQ(rules.GetPadShape(1, 3, false), 2);
  EXPECT_EQ(rules.GetPadShape(29, 3, false), 2);
  EXPECT_EQ(rules.GetPadShape(30, 3, false), 0);
  // The shape for the first pad goes before the one for the top, but only when the last argument
  // is true.
  rules.psFirst = 0;
  EXPECT_EQ(rules.GetPadShape(1, 3, true), 0) << "the first pad is square on top";
  // A value of -1 means that the pad keeps its own shape. Both fields need it here, because either
  // could otherwise supply a shape.
  rules.psTop = -1;
  rules.psFirst = -1;
  EXPECT_EQ(rules.GetPadShape(1, 4, true), 4) << "as in the library";
  rules.psTop = 2;
  // In library mode the own shape is returned even on layer 5, where shape 1 was forced before.
  rules.SetLibraryMode(true);
  EXPECT_EQ(rules.GetPadShape(1, 3, false), 3);
  EXPECT_EQ(rules.GetPadShape(5, 3, false), 3);

  cDesignRules stretch;
  // Shape 3 takes its percentage from the first field and shape 4 from the second; other shapes
  // are not stretched. Half of 1001 is 500.5, which is cut to 500.
  stretch.psElongationLong = 0;
  stretch.psElongationOffset = 50;
  EXPECT_EQ(stretch.GetPadElongation(3, 1001), 0);
  EXPECT_EQ(stretch.GetPadElongation(4, 1001), 500);
  EXPECT_EQ(stretch.GetPadElongation(2, 1001), 0);
  stretch.psElongationLong = 50;
  EXPECT_EQ(stretch.GetPadElongation(3, 1001), 500);
  // The product 10000000 x 255 is 2550000000, more than a 32-bit int holds, so it has to be formed
  // in a wider type before the division by 100.
  stretch.psElongationLong = 255;
  EXPECT_EQ(stretch.GetPadElongation(3, 10000000), 25500000) << "no overflow on the way";
}

TEST(DesignRules, SmdRoundnessAndMasks)
{
  cDesignRules rules;
  EXPECT_EQ(rules.GetSmdRoundness(100000, 50000, 20), 20) << "no rule: the own roundness";
  rules.srRoundness = 0.5;
  // The upper limit of the radius is moved out of the way so that the ratio alone determines the
  // result.
  rules.srMaxRoundness = 1000000;
  // Radius 50000 x 0.5 x 0.5 = 12500 of a half side of 25000: 50 %.
  EXPECT_EQ(rules.GetSmdRoundness(100000, 50000, 20), 50);
  // The rule can only raise the roundness: 70 stays because it is above the computed 50.
  EXPECT_EQ(rules.GetSmdRoundness(100000, 50000, 70), 70);
  // With a side of 0 there is no half side to relate a radius to, so the own roundness is returned
  // without dividing.
  EXPECT_EQ(rules.GetSmdRoundness(0, 50000, 30), 30);
  rules.srRoundness = 0;
  // Here the minimum radius takes effect although the ratio is 0. It is far beyond the half side
  // of 25000, so the percentage has to be capped.
  rules.srMinRoundness = 1000000;
  EXPECT_EQ(rules.GetSmdRoundness(100000, 50000, 100), 100);
  EXPECT_EQ(rules.GetSmdRoundness(100000, 50000, 10), 100) << "at most 100 %";

  rules.mvCreamFrame = 0.1;
  rules.mlMinCreamFrame = 0;
  rules.mlMaxCreamFrame = 100000;
  // A tenth of 100000 is 10000, taken off on both sides for the cream mask, which leaves 80000.
  // The stop mask grows by its frame instead.
  EXPECT_EQ(rules.GetCreamMaskFrame(100000), 10000);
  EXPECT_EQ(rules.GetCreamMaskSize(100000), 80000);
  // Defaults: the stop frame is held at 4 mil.
  EXPECT_EQ(rules.GetStopMaskDiameter(100000), 100000 + 2 * 32512);
}

TEST(DesignRules, MicroViaSpans)
{
  // The minimum drill is 112000; micro vias have no drill of their own by default.
  struct Case {
    const char* what;
    uint8_t span;
    cLayerSet layers;
    int drill;
    int microViaDrill;
    bool micro;
  };
  // Adding layer 3 to the set turns the same span 0x20 from a micro via into an ordinary one. The
  // full span is refused even when the set has just two copper layers. The drill must be strictly
  // below the minimum, so 112000 itself fails, and a drill of 0 is replaced by the micro via drill
  // before that comparison.
  const Case cases[] = {
      {"one layer of the set", 0x10, {1, 16, cLayerSet::BSEND}, 96000, 3196800, true},
      {"two layers of the set", 0x20, {1, 2, 16, cLayerSet::BSEND}, 96000, 3196800, true},
      {"three layers of the set", 0x20, {1, 2, 3, 16, cLayerSet::BSEND}, 96000, 3196800, false},
      {"the full span", 0xF0, {1, 16, cLayerSet::BSEND}, 96000, 3196800, false},
      {"drill at the minimum", 0x10, {1, 16, cLayerSet::BSEND}, 112000, 3196800, false},
      {"drill 0 takes the micro-via drill", 0x10, {1, 16, cLayerSet::BSEND}, 0, 3196800, false},
      {"... which may be below the minimum", 0x10, {1, 16, cLayerSet::BSEND}, 0, 100000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cDesignRules rules;
    rules.msMicroVia = c.microViaDrill;
    EXPECT_EQ(rules.IsMicroViaSpan(c.span, c.layers, c.drill), c.micro);
  }
}

TEST(DesignRules, ViaShapesAndStopFrames)
{
  cDesignRules rules;
  // A via keeps its given shape on the outer copper and stop mask layers; the layers in the second
  // loop give shape 1 instead.
  for (int layer : {1, 16, 29, 30})
    EXPECT_EQ(rules.GetViaShape(layer, 2), 2) << layer;
  for (int layer : {2, 15, 18, 20})
    EXPECT_EQ(rules.GetViaShape(layer, 0), 1) << layer;

  // A tenth of 50000 is 5000 and is raised to 10000, while a tenth of 900000 is 90000 and is cut
  // to 50000. In between the result is rounded: 20000.5 becomes 20001 and 20000.4 becomes 20000.
  rules.mvStopFrame = 0.1;
  rules.mlMinStopFrame = 10000;
  rules.mlMaxStopFrame = 50000;
  struct Frame {
    int size, frame;
  };
  for (const Frame& f : {Frame{50000, 10000}, Frame{200005, 20001}, Frame{200004, 20000}, Frame{900000, 50000}})
    EXPECT_EQ(rules.GetStopMaskFrame(f.size), f.frame) << f.size;
  // A lower limit above the upper one gives the upper one.
  rules.mlMinStopFrame = 60000;
  EXPECT_EQ(rules.GetStopMaskFrame(50000), 50000);
}

TEST(DesignRules, TheSetupLayersFollowTheSetupText)
{
  cDesignRules rules;
  rules.SetLayerSetup(QStringLiteral("(1*2*15*16)"));
  EXPECT_EQ(rules.GetSetupLayers(), cLayerSet({1, 2, 15, 16, cLayerSet::BSEND}));
  // There is no layer 17, so the text cannot be used. The set becomes empty instead of keeping the
  // layers of the previous text, and a copy has to show the same state.
  rules.SetLayerSetup(QStringLiteral("(1*2*15*17)"));
  EXPECT_TRUE(rules.GetSetupLayers().IsEmpty());
  const cDesignRules copy(rules);
  EXPECT_TRUE(copy.GetSetupLayers().IsEmpty());
}

TEST(DesignRules, BoardThickness)
{
  struct Case {
    const char* setup;
    int thickness;
  };
  // Copper 11200; insulation 48000 below layers 1, 2, 4 ..., 64000 below 3, 5 ...
  const Case cases[] = {
      {"(1*16)", 11200 + 48000 + 11200},
      {"1+2*15+16", 4 * 11200 + 48000 + 48000 + 64000},
      {"[2:(1+(2*3)+(14*15)+16):15]", 6 * 11200 + 48000 + 48000 + 64000 + 48000 + 64000},
      {"1", 11200 + 48000},
  };
  cDesignRules rules;
  for (const Case& c : cases) {
    cLayerStack stack(QString::fromLatin1(c.setup));
    // The stack knows its layers only after parsing, so a setup that fails here must end the test
    // before the thickness is asked for.
    ASSERT_TRUE(stack.ParseSetup()) << c.setup;
    EXPECT_EQ(rules.GetBoardThickness(stack), c.thickness) << c.setup;
  }
}

}  // namespace designrules_test

TEST(DesignRulesPlausibility, ListsTheDoubtfulValuesInTableOrder)
{
  // The expected items are literal message texts including their list tag, so rewording a warning
  // means changing it here too.
  const QString sameSignals =
    QStringLiteral("<li>Some of the Clearance parameters for same signals are larger than those for different signals");
  const QString differentZero = QStringLiteral("<li>Some of the Clearance parameters for different signals are zero");
  const QString topRing = QStringLiteral("<li>The Annular Ring parameters for pads on the Top layer are zero");
  const QString drillZero = QStringLiteral("<li>The Distance parameter for drills/holes is zero");
  const QString microZero = QStringLiteral("<li>The Size parameter for minimum micro via is zero");
  const QString viaInnerMax = QStringLiteral(
    "<li>The minimum Annular Ring parameter for vias on the inner layers is larger than the maximum");
  const QString microInnerMax = QStringLiteral(
    "<li>The minimum Annular Ring parameter for micro vias on the inner layers is larger than the maximum");
  struct Case {
    const char* name;
    std::function<void(cDesignRules&)> change;
    QStringList items;
  };
  // Zero switches off a check for the same signal and is accepted, while zero between different
  // signals is doubtful. A ring ratio of 0 is harmless as long as the minimum ring is above 0. In
  // the last case two distances between different signals are 0 but give a single item, and the
  // items come in a fixed order, not in the order the fields were changed.
  const Case cases[] = {
    {"defaults", [](cDesignRules&) {}, {}},
    {"smd to pad above pad to pad", [](cDesignRules& r) { r.mdSmdPad = r.mdPadPad + 1; }, {sameSignals}},
    {"smd to via above pad to via", [](cDesignRules& r) { r.mdSmdVia = r.mdPadVia + 1; }, {sameSignals}},
    {"same-signal checks switched off", [](cDesignRules& r) { r.mdSmdPad = r.mdSmdVia = r.mdSmdSmd = 0; }, {}},
    {"top ratio zero only", [](cDesignRules& r) { r.rvPadTop = 0.0; }, {}},
    {"top ratio and minimum zero", [](cDesignRules& r) { r.rvPadTop = 0.0; r.rlMinPadTop = 0; }, {topRing}},
    {"inner ring limits reversed", [](cDesignRules& r) { r.rlMinPadInner = r.rlMaxPadInner + 1; },
     {QStringLiteral("<li>The minimum Annular Ring parameter for pads on the inner layers is larger than the maximum")}},
    {"several, given in reverse",
     [](cDesignRules& r) {
       r.rlMinMicroViaInner = r.rlMaxMicroViaInner + 1;
       r.rlMinViaInner = r.rlMaxViaInner + 1;
       r.msMicroVia = 0;
       r.mdDrill = 0;
       r.rvPadTop = 0.0;
       r.rlMinPadTop = 0;
       r.mdSmdSmd = r.mdPadPad + 1;
       r.mdViaVia = 0;
       r.mdWireWire = 0;
     },
     {differentZero, sameSignals, drillZero, microZero, topRing, viaInnerMax, microInnerMax}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cDesignRules rules;
    c.change(rules);
    cMessageAnswers answers;
    // The answer has to be ready before the check runs, because the question is asked inside that
    // call.
    answers.Answer(mbYes);
    EXPECT_TRUE(rules.CheckPlausibility());
    // Without warnings there must be no question at all, and the check still returns true.
    if (c.items.isEmpty()) {
      EXPECT_TRUE(answers.Messages().isEmpty());
      continue;
    }
    // All warnings are gathered in one question, however many there are.
    ASSERT_EQ(answers.Messages().size(), 1);
    EXPECT_EQ(answers.Messages()[0].flags & (mkWarning | mbYes | mbNo), mkWarning | mbYes | mbNo);
    EXPECT_EQ(answers.Texts()[0], QStringLiteral("<html>The plausibility check of the Design Rules resulted in the "
                                                 "following warnings:<ul>%1</ul>Use these settings anyway?</html>")
                                    .arg(c.items.join(QString())));
  }
}

// A refusal only returns false. The doubtful width of 0 stays in the rules for the caller to deal
// with.
TEST(DesignRulesPlausibility, AnsweringNoGoesBack)
{
  cDesignRules rules;
  rules.msWidth = 0;
  // This copy is taken before the check, so the comparison at the end covers every plain rule
  // value.
  const cDesignRules before = rules;
  cMessageAnswers answers;
  answers.Answer(mbNo);
  EXPECT_FALSE(rules.CheckPlausibility());
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_TRUE(answers.Contains(QStringLiteral("<li>The Size parameter for minimum width is zero")));
  EXPECT_FALSE(rules.Differs(before));
}
