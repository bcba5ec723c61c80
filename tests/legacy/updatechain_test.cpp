/*
 * Checks the update of old drawings at three levels: which steps the whole chain runs for a
 * version, what status text appears when a file is read, and what single steps write into the
 * design rules. Test drawings are built as records, saved to the fixture's temporary directory and
 * loaded back, so the steps work on drawings that came through the loader. The step log and the
 * status text hook are set through free functions and outlive a drawing, so each pass that sets
 * them must also reset them.
 */
#include "legacy/autorouterpasses.h"
#include "legacy/legacyobjects.h"
#include "legacy/legacyreader.h"
#include "legacy/legacyrules.h"
#include "legacy/updatechain.h"
#include "legacy/updatereport.h"
#include "legacyfixtures.h"
#include "legacyloading.h"

#include "message_answers.h"
#include "messages.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Update60Functions {
namespace chaintests {
namespace {

using tSection = cLegacyFileWriter::tSection;

// A frame with the given layers and an empty board or schematic.
cLegacyFileWriter EmptyDrawing(int topType, std::uint16_t version, std::initializer_list<int> layers = {1, 16})
{
  cLegacyFileWriter w;
  tDrawingRec(w.Header()).SetVersion(version);
  w.AddFrame(layers);
  w.Add(topType);
  return w;
}

// A board whose signal S has one wire on each of the given layers.
cLegacyFileWriter WiredBoard(std::initializer_list<int> frameLayers, std::initializer_list<int> wired, bool polygon = false)
{
  cLegacyFileWriter w;
  tDrawingRec(w.Header()).SetVersion(0x0400);
  w.AddFrame(frameLayers);
  const std::size_t board = w.Add(BoardType);
  // Marked after the board and before the signal, so that the section counted at the end starts
  // with the signal record.
  const std::size_t signalRuns = w.Mark();
  const std::size_t signal = w.Add(SignalType);
  w.SetName(signal, tSignalRec::NameField(), "S");
  for (int layer : wired)
    tWireRec(w.Record(w.Add(WireType))).SetLayer(unsigned(layer));
  // The polygon's run is counted while its three wires are the last records added; the signal's
  // run is counted afterwards and takes in the polygon too.
  if (polygon) {
    const std::size_t p = w.Add(PolygonType);
    w.Add(WireType);
    w.Add(WireType);
    w.Add(WireType);
    w.CountRun(p);
  }
  w.CountRun(signal);
  w.CountSection(board, tSection::BoardSignals, signalRuns);
  return w;
}

class UpdateChainTest : public ::testing::Test {
protected:
  // Cases of one test may reuse a file name, since each case writes its file again before loading
  // it. The result is returned, not asserted, so callers must wrap the call in ASSERT_TRUE to stop
  // on a failed load.
  bool Load(DrawingObject& d, const cLegacyFileWriter& w, const char* name)
  {
    return LoadWrittenDrawing(d, w, dir.filePath(QString::fromLatin1(name)));
  }

  QTemporaryDir dir;
};

TEST_F(UpdateChainTest, EachStepRunsOnceUnderItsGuardInTheChainsOrder)
{
  const QStringList block362{"CheckRecordTree", "ReloadRulesForOldDrawing", "ReplaceBadPadsAndVias",
                             "RemoveEmptyLibraries"};
  const QStringList block410Board{"ConvertGridRecord", "UnifyWiresAndArcs", "RemoveUnusedPackages", "ConvertOffsetPads",
                                  "SetElongations", "BuildLayerSetup", "SmashPlaceholders", "SetViaExtents"};
  // The schematic list is the board list without RemoveUnusedPackages, so a step added to the
  // board block is expected for schematics as well.
  QStringList block410Schematic = block410Board;
  block410Schematic.removeAll("RemoveUnusedPackages");
  const QStringList tail{"FixPackageIndices", "MarkSmashedObjects", "ConvertNameSyntax", "MarkPolygonWires"};
  struct tCase {
    const char* what;
    int top;
    std::uint16_t version;
    QStringList steps;
  };
  // Versions hold the major number in the high byte and the minor in the low one: 0x043A is 4.58
  // and 0x0363 is 3.99. The neighbours 3.99 and 4.01 pin down one guard, as CheckAnnularRing is
  // expected for 4.01 but not for 3.99.
  const tCase cases[] = {
      {"4.58 board", BoardType, 0x043A,
       {"ConvertInstancePlacement", "RemoveEmptyAttributeDefinitions", "ReportPackagePolygons"}},
      {"4.58 schematic: new layers too", SchematicType, 0x043A,
       {"ConvertInstancePlacement", "RemoveEmptyAttributeDefinitions", "AddNewLayers", "ReportPackagePolygons"}},
      {"5.04 board", BoardType, 0x0504, {"ReportPackagePolygons"}},
      {"5.50 board", BoardType, 0x0532, {}},
      {"3.40 schematic", SchematicType, 0x0328,
       QStringList{"PairLayers51And52", "MoveSchematicCounts", "ConvertInstancePlacement"} + block362 +
           QStringList{"SetDefaultTechnology", "SetCheckOptions"} + block410Schematic + tail +
           QStringList{"RemoveEmptyAttributeDefinitions", "AddNewLayers", "ReportPackagePolygons"}},
      {"4.01 board", BoardType, 0x0401,
       QStringList{"MoveSchematicCounts", "ConvertInstancePlacement", "SetCheckOptions", "CheckAnnularRing"} +
           block410Board + tail + QStringList{"RemoveEmptyAttributeDefinitions", "ReportPackagePolygons"}},
      {"3.99 board", BoardType, 0x0363,
       QStringList{"MoveSchematicCounts", "ConvertInstancePlacement", "SetCheckOptions"} + block410Board + tail +
           QStringList{"RemoveEmptyAttributeDefinitions", "ReportPackagePolygons"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    DrawingObject drawing;
    ASSERT_TRUE(Load(drawing, EmptyDrawing(c.top, c.version), c.top == BoardType ? "chain.brd" : "chain.sch"));
    cMessageAnswers messages;
    QStringList statusTexts;
    // The hook captures a local list by reference, so it has to be put back before this pass ends.
    // Only EXPECT checks stand between setting and resetting: a failing ASSERT there would return
    // early and leave the hook pointing at a dead list.
    const cStatusTextHook previous = SetStatusTextHook([&](const QString& text) { statusTexts << text; });
    QStringList log;
    {
      cUpdateReport report;
      tUpdateProgress progress;
      // The log is a pointer to a local too, and is cleared as soon as the chain returns.
      SetUpdateStepLog(&log);
      EXPECT_TRUE(UpdateLegacyDrawing(progress, drawing));
      SetUpdateStepLog(nullptr);
      // The bound is strict, so the 5.04 board runs its one step unannounced. It fits this table,
      // which has no version between 4.58 and 5.04; the 4.60 library in the next test shows no
      // text.
      EXPECT_EQ(progress.announced, c.version < 0x0504);
    }
    SetStatusTextHook(previous);
    EXPECT_EQ(log, c.steps);
    // The text is shown by the first guard that holds, and only then.
    EXPECT_EQ(statusTexts, c.version < 0x0504 ? QStringList{"Updating from older version..."} : QStringList{});
  }
}

TEST_F(UpdateChainTest, TheReaderShowsTheUpdateOnce)
{
  struct tCase {
    const char* what;
    std::uint16_t version;
    bool read;
    QStringList statusTexts;
  };
  // The expected lists are compared whole, so a text shown twice fails just as a missing one does.
  const tCase cases[] = {
      {"4.58", 0x043A, true, {"Updating from older version..."}},
      {"4.55", 0x0437, true, {"Updating from older version..."}},
      {"4.54", 0x0436, true, {"Updating from older version..."}},
      // Only the last two steps apply, and they compare the version themselves.
      {"4.60", 0x043C, true, {}},
      {"5.50", 0x0532, true, {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Goes through ReadLegacyFile instead of calling the chain, so these cases cover the status
    // text as a user of the reader would get it.
    cLegacyFileWriter w = legacyfixtures::LibraryFile();
    tDrawingRec(w.Header()).SetVersion(c.version);
    const QString path = dir.filePath(QStringLiteral("chain.lbr"));
    ASSERT_TRUE(w.Write(path));
    cMessageAnswers messages;
    QStringList statusTexts;
    const cStatusTextHook previous = SetStatusTextHook([&](const QString& text) { statusTexts << text; });
    DrawingObject drawing;
    bool read = false;
    {
      // The report lives only in this block and is destroyed while the hook is still in place, so
      // a text shown at that point would be caught as well.
      cUpdateReport report;
      read = ReadLegacyFile(drawing, path, false);
    }
    SetStatusTextHook(previous);
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(statusTexts, c.statusTexts);
    if (!c.read)
      EXPECT_TRUE(messages.Contains("can't read yet"));
    else
      EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Texts().join("\n").toStdString();
  }
}

TEST_F(UpdateChainTest, TheLayerSetupFollowsTheCopperLayersInUse)
{
  struct tCase {
    const char* what;
    std::initializer_list<int> frame;
    std::initializer_list<int> wired;
    const char* setup;
    std::int32_t isolation;
  };
  // Only layers that are both wired and in the frame count: 15 is left out when unwired, and 5
  // when the frame lacks it. With no usable copper wire the setup falls back to "(1*16)". The
  // four-layer case lists its wires backwards to show that their order does not matter. Isolation
  // shrinks with the gaps, from 15000 for one to 7500 for two and 5000 for three; four gaps expect
  // 3500, not the even share of 3750.
  const tCase cases[] = {
      {"no signal wires", {1, 2, 16}, {}, "(1*16)", 15000},
      {"layers 1, 2 and 16", {1, 2, 15, 16}, {1, 2, 16}, "(1+2*16)", 7500},
      {"four layers", {1, 2, 15, 16}, {16, 15, 2, 1}, "(1*2+15*16)", 5000},
      {"five layers", {1, 2, 3, 15, 16}, {1, 2, 3, 15, 16}, "(1+2*3+15*16)", 3500},
      {"one layer", {1, 16}, {1}, "1", 15000},
      {"a wire on a layer the drawing lacks", {1, 16}, {1, 5}, "1", 15000},
      {"a wire outside the copper", {1, 16, 21}, {21}, "(1*16)", 15000},
  };
  // The pass list is not part of a drawing, so entries from another test could otherwise still be
  // there.
  ClearPassList();
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    DrawingObject drawing;
    ASSERT_TRUE(Load(drawing, WiredBoard(c.frame, c.wired), "setup.brd"));
    // Set to a known value before the step, so that the check after the loop shows the copper
    // thickness is left alone.
    drawing.DesignRules().SetInt(tDesignRules::mtCopper, 350);
    tUpdateProgress progress;
    BuildLayerSetup(progress, drawing);
    EXPECT_EQ(drawing.DesignRules().layerSetup, QString::fromLatin1(c.setup));
    // Gaps count from 1, and all of them get the same value, even those the setup does not use:
    // the one-layer case expects 15000 throughout.
    for (int gap = 1; gap <= tDesignRules::IsolateLayers; ++gap)
      EXPECT_EQ(drawing.DesignRules().Isolate(gap), c.isolation) << gap;
    EXPECT_EQ(drawing.DesignRules().Copper(1), 350);
  }
  // A schematic keeps its setup.
  DrawingObject schematic;
  ASSERT_TRUE(Load(schematic, EmptyDrawing(SchematicType, 0x0400), "setup.sch"));
  // Differs from the "(1*16)" that a board without wires would get, so an overwrite would show.
  schematic.DesignRules().layerSetup = QStringLiteral("(1*2)");
  tUpdateProgress progress;
  BuildLayerSetup(progress, schematic);
  EXPECT_EQ(schematic.DesignRules().layerSetup, "(1*2)");
}

TEST_F(UpdateChainTest, TheRuleStepsSetWhatTheirVersionsIntroduced)
{
  struct tCase {
    const char* what;
    bool forOutput;
    bool polygon;
  };
  const tCase cases[] = {{"for editing", false, false}, {"for output", true, false}, {"a signal polygon", false, true}};
  // The steps are called directly, so the chain's version guards play no part: the board is saved
  // as 4.00, while the chain test expects ReloadRulesForOldDrawing for the 3.40 file but not for
  // 3.99 or 4.01.
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    DrawingObject drawing;
    ASSERT_TRUE(Load(drawing, WiredBoard({1, 16}, {1}, c.polygon), "rules.brd"));
    tDesignRules& rules = drawing.DesignRules();
    rules.SetByte(tDesignRules::useDiameter, 0x40);
    rules.netClasses[2].name = QStringLiteral("power");
    tUpdateProgress progress;
    progress.forOutput = c.forOutput;
    ReloadRulesForOldDrawing(progress, drawing);
    // The reload takes default.dru where there is one; what the step adds holds either way.
    EXPECT_EQ(rules.Byte(tDesignRules::useDiameter) & 0x12u, 0x12u);
    // For output, both the relative and the minimum values for pads and outer vias must be zero.
    // For editing, the exact number may come from default.dru, so it is only checked to be other
    // than zero.
    if (c.forOutput) {
      EXPECT_EQ(rules.Real(tDesignRules::rvPadTop), 0.0);
      EXPECT_EQ(rules.Real(tDesignRules::rvPadBottom), 0.0);
      EXPECT_EQ(rules.Real(tDesignRules::rvViaOuter), 0.0);
      EXPECT_EQ(rules.Int(tDesignRules::rlMinPadTop), 0);
      EXPECT_EQ(rules.Int(tDesignRules::rlMinPadBottom), 0);
      EXPECT_EQ(rules.Int(tDesignRules::rlMinViaOuter), 0);
    } else {
      EXPECT_NE(rules.Real(tDesignRules::rvPadTop), 0.0);
    }
    // Compares two truth values, so one line checks both directions: zero with a signal polygon,
    // and not zero without one.
    EXPECT_EQ(rules.Real(tDesignRules::mdCopperDimension) == 0.0, c.polygon);

    // The reload may have changed these bytes, so they get known values again. 0x40 must come out
    // as 0x4D, which shows that the step adds the bits of 0x0D and keeps the one already set.
    rules.SetByte(tDesignRules::useDiameter, 0x40);
    rules.SetByte(tDesignRules::checkFont, 0);
    rules.SetByte(tDesignRules::checkRestrict, 0);
    SetCheckOptions(progress, drawing);
    EXPECT_EQ(rules.Byte(tDesignRules::useDiameter), 0x4Du);
    EXPECT_EQ(rules.Byte(tDesignRules::checkFont), 1u);
    EXPECT_EQ(rules.Byte(tDesignRules::checkRestrict), 1u);
    SetElongations(progress, drawing);
    EXPECT_EQ(rules.Byte(tDesignRules::psElongationLong), 100u);
    EXPECT_EQ(rules.Byte(tDesignRules::psElongationOffset), 100u);
  }
}

} // namespace
} // namespace chaintests
} // namespace Update60Functions
