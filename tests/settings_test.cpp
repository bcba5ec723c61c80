/*
 * Checks the drawing settings of the editors: their parameter lists, their defaults per editor
 * mode, copying, and the setters that turn typed text into a value. Most tests walk a table of
 * cases, build fresh settings for a row, feed it a text and compare the return value, the
 * resulting parameter and the messages shown. Lengths are integers with 320000 units to the
 * millimetre, and a text without a unit is read in the display unit of the settings' grid, so the
 * tests set that grid before they parse. Messages are gathered by a local cMessageAnswers object,
 * which has to exist before the call that may complain. The bend style tests also depend on a
 * global option, which a scope object sets and restores.
 */
#include "settings.h"

#include "checks/designrules.h"
#include "geometry/units.h"
#include "model/o_grid.h"
#include "kelvorc.h"
#include "support/message_answers.h"

#include <gtest/gtest.h>

#include <functional>

namespace settings_test {

using Getter = std::function<int(const cDrawingSettings&)>;

// ---- parameter lists

TEST(ParameterList, WireWidthListInMil)
{
  // Messages raised during the test end up in this object. The checks compare its whole list of
  // texts, so a second, unexpected message fails a test just as a missing one does.
  cMessageAnswers answers;
  cDrawingSettings settings(emBoard);
  // The mil grid decides how stored lengths are written and how a bare number is read. One mil is
  // 8128 units, so the default width of 48768 appears as 6.
  settings.grid.Set(unitMil, unitMil, 50, unitMil, unitMil, 5);
  int current = -1;
  const QStringList texts = settings.wireWidth.GetTexts(&current);
  // Texts come out in ascending order of value, unlike the stored order, which has the newest
  // value in front. The odd entries are metric presets seen in mil: 48000 units are 0.15mm, and
  // 48000 / 8128 gives 5.90551.
  EXPECT_EQ(texts, QStringList({"3", "4", "5", "5.90551", "6", "7.87402", "8", "10", "12", "16",
                                "20", "24", "32", "40", "50", "100"}));
  // The index refers to the sorted texts. Counting from 0, entry 4 is "6", the default width.
  EXPECT_EQ(current, 4);
  EXPECT_EQ(settings.wireWidth.GetCount(), 16);

  // The limit is 200mm, or 64000000 units. 7874.1mil is about 64000685 units, a little over the
  // limit, so it has to be refused, and the message gives the range in the grid's unit.
  EXPECT_FALSE(settings.wireWidth.Parse(QStringLiteral("7874.1"), true));
  EXPECT_EQ(answers.Texts(), QStringList{"Invalid wire width: '7874.1'\n\n(valid range is 0..7874.01575mil)"});
  EXPECT_EQ(settings.wireWidth.GetCurrent(), 48768) << "a refused value changes nothing";

  answers.Clear();
  // A change of the display unit alone must alter the reading of bare numbers and the unit in the
  // message; the stored width is untouched by it.
  settings.grid.SetDisplayUnit(unitMm);
  // One unit is 0.000003125mm, so this text stands for 64000001, the smallest value above the
  // limit. Any rounding to fewer digits on the way would let it pass.
  EXPECT_FALSE(settings.wireWidth.Parse(QStringLiteral("200.000003125"), true));
  EXPECT_EQ(answers.Texts(), QStringList{"Invalid wire width: '200.000003125'\n\n(valid range is 0..200mm)"});
  answers.Clear();
  // The upper limit itself belongs to the range.
  EXPECT_TRUE(settings.wireWidth.Parse(QStringLiteral("200"), true));
  EXPECT_TRUE(answers.Texts().isEmpty());
  EXPECT_EQ(settings.wireWidth.GetCurrent(), 64000000);
}

TEST(ParameterList, ParseTexts)
{
  cGridSnap grid;
  grid.Set(unitMm, unitMm, 1, unitMm, unitMm, 1);
  // For a refused text the value column is not looked at; the test then expects the output
  // variable to be untouched.
  struct Case {
    const char* text;
    bool withAuto;
    bool ok;
    int value;
  };
  // The grid is in mm, so "1.5" becomes 1.5 * 320000 = 480000, while "10mil" brings its own unit
  // and becomes 81280. "10" meets the maximum of 3200000 exactly and "10.000003125" is one unit
  // beyond it. The word "auto" counts in any case of letters, but just for a list that was given
  // such a word, and an empty text is refused even there.
  const Case cases[] = {
    {"1.5", false, true, 480000},   {".5", false, true, 160000},    {"-0mm", false, true, 0},
    {"10mil", false, true, 81280},  {"auto", true, true, 0},        {"AUTO", true, true, 0},
    {"Auto", true, true, 0},        {"auto", false, false, 0},      {"mm5", false, false, 0},
    {"-1mm", false, false, 0},      {"3m", false, false, 0},        {"", true, false, 0},
    {"10", false, true, 3200000},   {"10.000003125", false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    cMessageAnswers answers;
    // The numbers are minimum, maximum and default. With no presets the list starts with one
    // entry, the default 32000, which makes an unwanted change easy to see.
    cParameterList list(&grid, "test value", 0, 3200000, 32000, nullptr, c.withAuto ? "auto" : nullptr);
    // A value outside the range 0..3200000, so that it cannot be the result of a successful parse.
    // If it is still there afterwards, the refused text wrote nothing.
    int out = -7;
    EXPECT_EQ(list.Parse(QString::fromLatin1(c.text), false, &out), c.ok);
    EXPECT_EQ(list.GetCount(), 1) << "parsing into a value leaves the list";
    EXPECT_EQ(list.GetCurrent(), 32000);
    if (c.ok) {
      EXPECT_EQ(out, c.value);
      EXPECT_TRUE(answers.Texts().isEmpty());
    } else {
      EXPECT_EQ(out, -7);
      // The message quotes the text as it was typed and gives the range in the grid's unit:
      // 3200000 units read as 10mm.
      EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Invalid test value: '%1'\n\n(valid range is 0..10mm)").arg(c.text)});
    }
  }
}

TEST(ParameterList, MoveToFrontAndFullLists)
{
  cMessageAnswers answers;
  cGridSnap grid;
  grid.Set(unitMm, unitMm, 1, unitMm, unitMm, 1);
  // Presets are an array that ends with -1. The 0 before it is the automatic value, which this
  // list shows as "auto".
  const int withZero[] = {0, -1};
  cParameterList list(&grid, "x", 0, 1000, 5, withZero, "auto");
  EXPECT_EQ(list.GetCount(), 2);
  // Two entries are there already, the default 5 and the 0, so these 14 values fill the list to
  // its limit of 16. Each new value goes to the front: the order is then 23, 22, down to 10, then
  // 5 and 0.
  for (int v = 10; v < 24; ++v)
    ASSERT_TRUE(list.Add(v, false));
  ASSERT_EQ(list.GetCount(), 16);
  EXPECT_EQ(GetParameterListValue(list, 15), 0);
  EXPECT_EQ(GetParameterListValue(list, 14), 5);
  // Adding a stored value moves it to the front and keeps the count.
  EXPECT_TRUE(list.Add(12, false));
  EXPECT_EQ(GetParameterListValue(list, 0), 12);
  // The former front entry has moved back by one. The entries behind the old place of 12 keep
  // their positions.
  EXPECT_EQ(GetParameterListValue(list, 1), 23);
  EXPECT_EQ(list.GetCount(), 16);
  // A 17th value drops the 15th entry and keeps the automatic 0 last.
  EXPECT_TRUE(list.Add(99, false));
  EXPECT_EQ(GetParameterListValue(list, 15), 0);
  // The 5 was at index 14 and had to go. The entries before it moved back by one, which brings the
  // 10 from index 13 to 14.
  EXPECT_EQ(GetParameterListValue(list, 14), 10);
  EXPECT_EQ(GetParameterListValue(list, 0), 99);
  // Index rules.
  EXPECT_EQ(GetParameterListValue(list, -3), 99);
  // The two ends are treated differently: a negative index yields the front entry, an index past
  // the end yields -1. A loop can therefore run upwards until it meets -1, but cannot use it to
  // stop on the way down.
  EXPECT_EQ(GetParameterListValue(list, 16), -1);

  // No presets here, so the list holds just the default 500 at first. Adding 1 to 16 makes 17
  // values, and the 500, which has moved to the end, falls out at the last step.
  cParameterList plain(&grid, "y", 0, 1000, 500);
  for (int v = 1; v <= 16; ++v)
    plain.Add(v, false);
  EXPECT_EQ(GetParameterListValue(plain, 15), 1) << "without a 0 at the end the last entry drops";
  EXPECT_EQ(GetParameterListValue(plain, 0), 16);

  EXPECT_FALSE(plain.Add(1001, false));
  // Add takes a number, not a text, so the message has to format it: 1001 / 320000 is 0.003128125
  // in mm. Unlike the message of Parse it carries no range.
  EXPECT_EQ(answers.Texts(), QStringList{"Invalid y: '0.003128125'"});
  EXPECT_EQ(GetParameterListValue(plain, 0), 16);

  int current = -1;
  const int extra = 7;
  // An extra value is shown among the texts without being stored: 16 entries and the 7 make 17
  // texts. The current index then follows the extra value, not the front entry 99.
  const QStringList texts = list.GetTexts(&current, &extra);
  EXPECT_EQ(texts.first(), "auto");
  EXPECT_EQ(texts.count(), 17);
  EXPECT_EQ(current, 1) << "auto, then the extra 7 (5 has dropped out)";
  const int stored = 12;
  list.GetTexts(&current, &stored);
  EXPECT_EQ(list.GetTexts(nullptr, &stored).count(), 16) << "an extra value equal to a stored one appears once";

  cParameterList copy(&grid, "x", 0, 1000, 5, withZero, "auto");
  // The copied content includes the order of use, not just the set of values, although GetTexts
  // shows it sorted; a later Reset brings back this list's own default and presets.
  copy.CopyFrom(list);
  EXPECT_EQ(copy.GetTexts(), list.GetTexts());
  copy.Reset(false);
  EXPECT_EQ(copy.GetCount(), 2);
  EXPECT_EQ(copy.GetCurrent(), 5);

  // The default 1 lies below the minimum 3. The list must not be empty or hold a value outside its
  // range, so it starts with the minimum as its single entry.
  cParameterList empty(&grid, "z", 3, 9, 1);
  EXPECT_EQ(empty.GetCount(), 1) << "a default out of range leaves the minimum";
  EXPECT_EQ(empty.GetCurrent(), 3);
}

TEST(ParameterPairList, ParseAddAndTexts)
{
  cMessageAnswers answers;
  cDrawingSettings settings(emBoard);
  settings.grid.Set(unitMm, unitMm, 1, unitMm, unitMm, 1);
  cParameterPairList& smd = settings.smdSize;
  EXPECT_EQ(smd.GetCount(), 16);
  // The same index rules as for single values: a negative index reads the front pair and 16, one
  // past the last, gives -1 for both halves.
  EXPECT_EQ(GetParameterPairFirst(smd, -2), 406400);
  EXPECT_EQ(GetParameterPairSecond(smd, 0), 203200);
  // The default is not among the presets, so the first preset dropped out.
  EXPECT_EQ(GetParameterPairFirst(smd, 15), 97536);
  // The pair at the end is 12 x 6 mil, as 97536 / 8128 is 12 and 48768 / 8128 is 6.
  EXPECT_EQ(GetParameterPairSecond(smd, 15), 48768);
  EXPECT_EQ(GetParameterPairFirst(smd, 16), -1);
  EXPECT_EQ(GetParameterPairSecond(smd, 16), -1);

  struct Case {
    const char* text;
    bool ok;
    int x, y;
  };
  // Blanks around the numbers are ignored, and a run of x in either case counts as one separator,
  // so " xX " is accepted. There must be exactly two numbers, each within 0..200mm: "1x2x3" has
  // one too many, "300x1" fails on its first half and "1x-1" on its second.
  const Case cases[] = {
    {"1.27x0.635", true, 406400, 203200},  {"1.27 x 0.635", true, 406400, 203200},
    {"1.27X0.635", true, 406400, 203200},  {"  1.27  xX 0.635 ", true, 406400, 203200},
    {"50milx25mil", true, 406400, 203200}, {"1x2x3", false, 0, 0},
    {"1", false, 0, 0},                    {"ax1", false, 0, 0},
    {"300x1", false, 0, 0},                {"1x-1", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    answers.Clear();
    // Negative values lie outside the range, so a pair that is still -5 after a refusal shows that
    // nothing was written.
    int pair[2] = {-5, -5};
    EXPECT_EQ(smd.Parse(QString::fromLatin1(c.text), false, pair), c.ok);
    if (c.ok) {
      EXPECT_EQ(pair[0], c.x);
      EXPECT_EQ(pair[1], c.y);
    } else {
      EXPECT_EQ(pair[0], -5);
      EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Invalid smd size: '%1'\n\n(valid range is 0..200mm)").arg(c.text)});
    }
  }

  answers.Clear();
  // Both halves are out of range here, yet there is one message and it names the first: 1000000000
  // / 320000 is 3125. The next call has a good first half, so its message names the second, where
  // -1 is one unit below zero.
  EXPECT_FALSE(smd.Add(1000000000, -1, false));
  EXPECT_FALSE(smd.Add(1, -1, false));
  EXPECT_EQ(answers.Texts(), QStringList({"Invalid smd size: '3125'", "Invalid smd size: '-0.000003125'"}));
  // The list is full, so storing this pair pushes out the last one, 12 x 6 mil. That is why the
  // smallest text further down is 0.4064 x 0.2032.
  EXPECT_TRUE(smd.Parse(QStringLiteral("2 x 1"), false));
  EXPECT_EQ(smd.GetCurrentX(), 640000);
  EXPECT_EQ(smd.GetCurrentY(), 320000);
  // The default pair sits at index 1 after the parse. Adding it again moves it forward and the 2 x
  // 1 pair back to index 1; the count stays 16 because nothing is stored twice.
  EXPECT_TRUE(smd.Add(406400, 203200, false));
  EXPECT_EQ(smd.GetCount(), 16);
  EXPECT_EQ(GetParameterPairFirst(smd, 1), 640000) << "a stored pair moves to the front";

  int current = -1;
  const QStringList texts = smd.GetTexts(&current);
  EXPECT_EQ(texts.at(current), "1.27 x 0.635");
  EXPECT_EQ(texts.first(), "0.4064 x 0.2032");
  EXPECT_EQ(texts.last(), "6.4516 x 3.2512");
  // The first half equals that of a stored pair and the second differs. Pairs are compared by both
  // halves, so this one gets a text of its own.
  const int extra[2] = {406400, 1};
  smd.GetTexts(&current, extra);
  // The index comes from the call before. It fits this second list because both calls use the same
  // extra pair and nothing changes the settings in between.
  EXPECT_EQ(smd.GetTexts(nullptr, extra).at(current), "1.27 x 0.000003125");
}

// ---- the settings block

TEST(DrawingSettings, DefaultsOfBoardsAndSchematics)
{
  // Each row reads one parameter through its getter and has one expected value per mode, so a
  // default that starts to depend on the mode just needs a change in its row.
  struct Case {
    const char* name;
    Getter get;
    int board;
    int schematic;
  };
  // The modes differ in two rows. Allowed bends are a mask with a bit for each style: a schematic
  // has 31, bits 0 to 4, while a board has 0, which sets no limit. The polygon rank is 1 in a
  // board and 0 in a schematic. Lengths are in units, so the via drill of 112000 is 0.35mm and the
  // text size of 568960 is 70mil.
  const Case cases[] = {
    {"current layer", [](const cDrawingSettings& s) { return s.currentLayer; }, 16, 16},
    {"wire width", [](const cDrawingSettings& s) { return s.wireWidth.GetCurrent(); }, 48768, 48768},
    {"wire style", [](const cDrawingSettings& s) { return s.wireStyle; }, 0, 0},
    {"wire cap", [](const cDrawingSettings& s) { return s.wireCap; }, 1, 1},
    {"wire bend", [](const cDrawingSettings& s) { return s.wireBend; }, 0, 0},
    {"allowed bends", [](const cDrawingSettings& s) { return s.allowedBends; }, 0, 31},
    {"bend scheme", [](const cDrawingSettings& s) { return s.bendScheme; }, 0, 0},
    {"arc direction", [](const cDrawingSettings& s) { return s.arcDirection; }, 0, 0},
    {"miter sign", [](const cDrawingSettings& s) { return int(s.miterSign); }, 1, 1},
    {"miter radius", [](const cDrawingSettings& s) { return s.miterRadius.GetCurrent(); }, 0, 0},
    {"route radius", [](const cDrawingSettings& s) { return s.routeRadius.GetCurrent(); }, 812800, 812800},
    {"pad shape", [](const cDrawingSettings& s) { return s.padShape; }, 0, 0},
    {"pad diameter", [](const cDrawingSettings& s) { return s.padDiameter.GetCurrent(); }, 0, 0},
    {"pad drill", [](const cDrawingSettings& s) { return s.padDrill.GetCurrent(); }, 192000, 192000},
    {"via shape", [](const cDrawingSettings& s) { return s.viaShape; }, 1, 1},
    {"via diameter", [](const cDrawingSettings& s) { return s.viaDiameter.GetCurrent(); }, 0, 0},
    {"via drill", [](const cDrawingSettings& s) { return s.viaDrill.GetCurrent(); }, 112000, 112000},
    {"via layers", [](const cDrawingSettings& s) { return int(s.viaLayers); }, 240, 240},
    {"via layer count", [](const cDrawingSettings& s) { return s.GetViaLayerCount(); }, 16, 16},
    {"hole drill", [](const cDrawingSettings& s) { return s.holeDrill.GetCurrent(); }, 112000, 112000},
    {"smd x", [](const cDrawingSettings& s) { return s.smdSize.GetCurrentX(); }, 406400, 406400},
    {"smd y", [](const cDrawingSettings& s) { return s.smdSize.GetCurrentY(); }, 203200, 203200},
    {"pad flags", [](const cDrawingSettings& s) { return s.GetPadFlags(); }, 0, 0},
    {"text size", [](const cDrawingSettings& s) { return s.textSize.GetCurrent(); }, 568960, 568960},
    {"text ratio", [](const cDrawingSettings& s) { return s.textRatio; }, 8, 8},
    {"line distance", [](const cDrawingSettings& s) { return s.lineDistance; }, 50, 50},
    {"text font", [](const cDrawingSettings& s) { return s.textFont; }, 1, 1},
    {"text align", [](const cDrawingSettings& s) { return s.textAlign; }, 0, 0},
    {"polygon spacing", [](const cDrawingSettings& s) { return s.polygonSpacing.GetCurrent(); }, 406400, 406400},
    {"polygon isolate", [](const cDrawingSettings& s) { return s.polygonIsolate.GetCurrent(); }, 0, 0},
    {"polygon pour", [](const cDrawingSettings& s) { return s.polygonPour; }, 0, 0},
    {"polygon rank", [](const cDrawingSettings& s) { return s.polygonRank; }, 1, 0},
    {"orphans", [](const cDrawingSettings& s) { return int(s.polygonOrphans); }, 0, 0},
    {"roundness", [](const cDrawingSettings& s) { return s.roundness; }, 0, 0},
    {"net class", [](const cDrawingSettings& s) { return s.netClass; }, 0, 0},
    {"attribute display", [](const cDrawingSettings& s) { return s.attributeDisplay; }, 1, 1},
    {"name/value display", [](const cDrawingSettings& s) { return s.nameValueDisplay; }, 0, 0},
    {"populate", [](const cDrawingSettings& s) { return int(s.populate); }, 1, 1},
    {"rotation", [](const cDrawingSettings& s) { return int(s.rotation.word); }, 0, 0},
    {"pin direction", [](const cDrawingSettings& s) { return s.pinDirection; }, 3, 3},
    {"pin function", [](const cDrawingSettings& s) { return s.pinFunction; }, 0, 0},
    {"pin length", [](const cDrawingSettings& s) { return s.pinLength; }, 2, 2},
    {"pin visible", [](const cDrawingSettings& s) { return s.pinVisible; }, 3, 3},
    {"swap level", [](const cDrawingSettings& s) { return s.swapLevel; }, 0, 0},
    {"add level", [](const cDrawingSettings& s) { return s.addLevel; }, 2, 2},
    {"replace mode", [](const cDrawingSettings& s) { return s.replaceMode; }, 0, 0},
    {"frame columns", [](const cDrawingSettings& s) { return s.frameColumns; }, 8, 8},
    {"frame rows", [](const cDrawingSettings& s) { return s.frameRows; }, 5, 5},
    {"frame border", [](const cDrawingSettings& s) { return s.frameBorder; }, 15, 15},
    {"xref", [](const cDrawingSettings& s) { return int(s.xref); }, 0, 0},
    {"dimension type", [](const cDrawingSettings& s) { return s.dimensionType; }, 0, 0},
    {"dimension line width", [](const cDrawingSettings& s) { return s.dimensionLineWidth.GetCurrent(); }, 41600, 41600},
    {"extension line width", [](const cDrawingSettings& s) { return s.extensionLineWidth.GetCurrent(); }, 0, 0},
    {"extension line length", [](const cDrawingSettings& s) { return s.extensionLineLength.GetCurrent(); }, 0, 0},
    {"extension line offset", [](const cDrawingSettings& s) { return s.extensionLineOffset.GetCurrent(); }, 0, 0},
    {"dimension unit", [](const cDrawingSettings& s) { return s.dimensionUnit; }, unitMm, unitMm},
    {"dimension unit shown", [](const cDrawingSettings& s) { return int(s.dimensionUnitShown); }, 0, 0},
    {"dimension precision", [](const cDrawingSettings& s) { return s.dimensionPrecision; }, 2, 2},
    {"xref cache", [](const cDrawingSettings& s) { return s.GetXrefCacheEntry(3); }, 1280000000, 1280000000},
  };
  // Const objects make sure that reading a parameter needs no change to the settings.
  const cDrawingSettings board(emBoard);
  const cDrawingSettings schematic(emSchematic);
  for (const Case& c : cases) {
    EXPECT_EQ(c.get(board), c.board) << c.name;
    EXPECT_EQ(c.get(schematic), c.schematic) << c.name;
  }
  // Lists that have a preset for their default hold all sixteen presets.
  for (const cParameterList* list : {&board.wireWidth, &board.padDiameter, &board.padDrill, &board.viaDrill, &board.textSize})
    EXPECT_EQ(list->GetCount(), 16) << list->GetName();
  // These lists are not filled up to 16: the miter radius has fewer presets, and the route radius
  // starts with its default alone.
  EXPECT_EQ(board.miterRadius.GetCount(), 12);
  EXPECT_EQ(board.routeRadius.GetCount(), 1);
  EXPECT_EQ(board.viaDiameter.GetCount(), 16);
  EXPECT_EQ(GetParameterListValue(board.viaDiameter, 15), 176000) << "the first preset made room for the default";
}

// Sets the legacy right-click option for the scope of a test.
struct LegacyBendScope {
  // The member initialiser runs before the constructor body, so it still sees the old option. The
  // option is global: without the restore in the destructor, a test that ran later would cycle
  // bends by the wrong rule.
  bool saved = CachedOptions.legacyRightClickWireBendStyle;
  explicit LegacyBendScope(bool on) { CachedOptions.legacyRightClickWireBendStyle = on; }
  ~LegacyBendScope() { CachedOptions.legacyRightClickWireBendStyle = saved; }
};

// Two movements are checked: the toggle inside a group of related styles, and the cycle through
// the styles of the current scheme. Plain click toggles and Ctrl cycles, Ctrl with Shift cycles
// backwards, and the legacy option swaps the roles of plain click and Ctrl.
TEST(DrawingSettingsBends, RightClickCycling)
{
  struct Case {
    const char* what;
    int mode;
    int scheme;
    bool legacy;
    int bend;
    int modifiers;
    int expected;
  };
  // The toggle swaps 5 with 6 and 1 with 3, takes 0 to 4, and leaves 2 alone as it has no partner.
  // The cycle depends on the scheme: from 2 it goes on to 8 in scheme 1. It also passes over
  // styles that the mask does not allow, so in a schematic 2 is followed by 0, where 5, 6 and 7
  // are ruled out by the mask 31.
  const Case cases[] = {
    {"board: plain click toggles in the group", emBoard, 0, false, 5, 0, 6},
    {"board: toggles back", emBoard, 0, false, 6, 0, 5},
    {"board: group of one keeps the style", emBoard, 0, false, 2, 0, 2},
    {"board: toggle 0 to 4", emBoard, 0, false, 0, 0, 4},
    {"board: Ctrl cycles from 5", emBoard, 0, false, 5, kmControl, 6},
    {"board: Ctrl cycles from 6", emBoard, 0, false, 6, kmControl, 7},
    {"board: Ctrl cycles from 7", emBoard, 0, false, 7, kmControl, 0},
    {"board: Ctrl cycles from 0", emBoard, 0, false, 0, kmControl, 1},
    {"board: Shift+Ctrl goes back", emBoard, 1, false, 0, kmControl | kmShift, 7},
    {"board: Shift+Ctrl from 8", emBoard, 1, false, 8, kmControl | kmShift, 2},
    {"board: route scheme cycles 2 to 8", emBoard, 1, false, 2, kmControl, 8},
    {"board: multi-route scheme from 3", emBoard, 2, false, 3, kmControl, 8},
    {"board: legacy option, plain click cycles", emBoard, 0, true, 5, 0, 6},
    {"board: legacy option, Ctrl toggles", emBoard, 0, true, 0, kmControl, 4},
    {"schematic: only bends 0 to 4", emSchematic, 0, false, 2, kmControl, 0},
    {"schematic: from 1 on to 2", emSchematic, 0, false, 1, kmControl, 2},
    {"schematic: back from 0 skips 7 and 6", emSchematic, 0, false, 0, kmControl | kmShift, 2},
    {"schematic: plain click toggles", emSchematic, 0, false, 1, 0, 3},
    {"schematic: legacy option, Ctrl toggles", emSchematic, 0, true, 3, kmControl, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Lives to the end of this round of the loop, so every row starts from the option as it was
    // before the test.
    LegacyBendScope legacy(c.legacy);
    // Settings made for the row's mode bring that mode's mask of allowed bends, on which the
    // results of the schematic rows depend.
    cDrawingSettings settings(c.mode);
    settings.SetBendScheme(c.scheme);
    settings.wireBend = c.bend;
    EXPECT_TRUE(settings.NextBendStyle(c.modifiers));
    EXPECT_EQ(settings.wireBend, c.expected);
  }
}

TEST(DrawingSettingsBends, NothingAllowedAndSchemes)
{
  // Set explicitly, because the meaning of Ctrl and of a plain click below depends on the option.
  LegacyBendScope legacy(false);
  cDrawingSettings settings(emBoard);
  settings.SetBendScheme(2);
  // Bit n of the mask stands for bend n, so this allows bend 5 alone. The cycle takes a style that
  // is both in the scheme and in the mask; here none is, so it reports false and leaves the bend
  // as it was.
  settings.allowedBends = 1 << 5;  // not in scheme 2
  settings.wireBend = 1;
  EXPECT_FALSE(settings.NextBendStyle(kmControl));
  EXPECT_EQ(settings.wireBend, 1);
  EXPECT_TRUE(settings.NextBendStyle(0)) << "the toggle ignores the allowed bends";
  // Styles 1 and 3 form a group.
  EXPECT_EQ(settings.wireBend, 3);
  // The reset goes to bend 0 without asking the mask, which still allows nothing but bend 5.
  settings.ResetBendStyle();
  EXPECT_EQ(settings.wireBend, 0);

  EXPECT_TRUE(IsBendStyleInScheme(0, 6));
  EXPECT_FALSE(IsBendStyleInScheme(0, 8));
  EXPECT_TRUE(IsBendStyleInScheme(1, 9));
  EXPECT_FALSE(IsBendStyleInScheme(2, 2));
  // A scheme number beyond the known ones contains no style.
  EXPECT_FALSE(IsBendStyleInScheme(3, 0));
}

TEST(DrawingSettings, ModesPrefixesCachesAndPadFlags)
{
  // Built without a mode, so the first SetMode still has the mode's defaults to apply.
  cDrawingSettings unknown;
  unknown.SetMode(emSchematic);
  EXPECT_EQ(unknown.allowedBends, 31);
  EXPECT_EQ(unknown.polygonRank, 0);
  unknown.SetMode(emBoard);
  EXPECT_EQ(unknown.allowedBends, 31) << "only the first mode sets the defaults";
  EXPECT_EQ(unknown.GetMode(), emBoard);

  cDrawingSettings board(emBoard);
  // The constructor was given a mode, and that counts as the first one. The board values, rank 1
  // and mask 0, survive the switch.
  board.SetMode(emSchematic);
  EXPECT_EQ(board.polygonRank, 1);
  EXPECT_EQ(board.allowedBends, 0);

  // Boards and schematics have prefixes of their own. The library modes share one, and so does a
  // mode of 0.
  const std::pair<int, const char*> prefixes[] = {
    {emBoard, "Brd."}, {emSchematic, "Sch."}, {emLibrary, "Lbr."}, {emSymbol, "Lbr."},
    {emFootprint, "Lbr."}, {emDeviceSet, "Lbr."}, {0, "Lbr."}};
  for (const auto& p : prefixes) {
    EXPECT_EQ(GetSettingsKeyPrefix(p.first), p.second);
    EXPECT_EQ(cDrawingSettings(p.first).GetSettingsKeyPrefix(), p.second);
  }

  // Writing entry 5 makes the cache grow to hold it. The entries 0 to 4 that come with it, and
  // indexes outside the cache, read as 1280000000, the mark for a value not computed yet. A caller
  // must not take that number for a result.
  board.SetXrefCacheEntry(5, 42);
  EXPECT_EQ(board.GetXrefCacheEntry(5), 42);
  EXPECT_EQ(board.GetXrefCacheEntry(2), 1280000000) << "grown entries are not computed yet";
  EXPECT_EQ(board.GetXrefCacheEntry(6), 1280000000);
  EXPECT_EQ(board.GetXrefCacheEntry(-1), 1280000000);
  board.lookupTables[2].insert(QStringLiteral("A"), 1);
  board.ClearCaches();
  EXPECT_EQ(board.GetXrefCacheEntry(5), 1280000000);
  EXPECT_TRUE(board.lookupTables[2].isEmpty());

  struct PadCase {
    bool forVias;
    bool thermalsBefore;
    int flags;
  };
  // Flag 1 stands for stop off and 4 for thermals off. The reset clears first and turns cream on
  // in every row. For pads it also turns thermals on again, so no flag is left. For vias it keeps
  // thermals as they were: off before gives 1 | 4, on before gives just 1.
  const PadCase pads[] = {{false, false, 0}, {true, false, 1 | 4}, {true, true, 1}};
  for (const PadCase& c : pads) {
    cDrawingSettings settings(emBoard);
    settings.first = true;
    settings.cream = false;
    // Off for vias, on for pads, which is why the flag 1 appears in the via rows and not in the
    // pad row.
    settings.stop = !c.forVias;
    settings.thermals = c.thermalsBefore;
    settings.ResetPadFlags(c.forVias);
    EXPECT_EQ(settings.GetPadFlags(), c.flags) << c.forVias << c.thermalsBefore;
  }
  cDrawingSettings flags(emBoard);
  flags.first = true;
  flags.cream = false;
  // Each flag marks a departure from the defaults. First being on and cream being off give these
  // two together, while stop and thermals are still on and add nothing.
  EXPECT_EQ(flags.GetPadFlags(), 8 | 2);
  // A span packs two layer indexes, counted from 0, into a byte: the low four bits hold the one
  // end, the high four bits the other. 0x31 runs from 1 to 3, which makes three layers, and 0xF0
  // from 0 to 15 makes sixteen.
  flags.viaLayers = 0x31;
  EXPECT_EQ(flags.GetViaLayerCount(), 3);
  // The value for no span must not be unpacked like the others; it counts as zero layers.
  flags.viaLayers = InvalidViaSpan;
  EXPECT_EQ(flags.GetViaLayerCount(), 0);
}

// A list is built with a pointer to a grid and uses it for reading and writing texts. Copying
// settings must therefore tie the lists to the grid of the new object. Lists left on the source's
// grid would ignore the copy's unit and would outlive their grid once the source is gone.
TEST(DrawingSettings, CopiesKeepTheirListsOnTheirOwnGrid)
{
  cMessageAnswers answers;
  cDrawingSettings source(emBoard);
  source.grid.Set(unitMm, unitMm, 1, unitMm, unitMm, 1);
  cDrawingSettings copy(source);
  // Starts as a schematic so that the assignment has to replace existing lists, where the copy
  // above builds new ones.
  cDrawingSettings assigned(emSchematic);
  assigned = source;
  for (cDrawingSettings* settings : {&copy, &assigned}) {
    // The copy now reads in mil and the source still in mm. The same text "10" gives 81280 here;
    // it would give 3200000 if the list still used the source's grid.
    settings->grid.SetDisplayUnit(unitMil);
    EXPECT_TRUE(settings->wireWidth.Parse(QStringLiteral("10"), false));
    EXPECT_EQ(settings->wireWidth.GetCurrent(), 81280) << "parsed in the copy's own unit";
    int current = 0;
    // The pair list has a grid pointer as well: 406400 x 203200 units are 50 x 25 mil.
    EXPECT_EQ(settings->smdSize.GetTexts(&current).at(current), "50 x 25");
  }
  // The other direction: the unit chosen for the copies must not have reached the source, where 10
  // is still 10mm.
  EXPECT_TRUE(source.wireWidth.Parse(QStringLiteral("10"), false));
  EXPECT_EQ(source.wireWidth.GetCurrent(), 3200000);
  EXPECT_EQ(copy.GetSelectionFilter(), source.GetSelectionFilter());

  // A swap goes through a temporary object that is destroyed at the end. A list that kept the
  // temporary's grid would be left with a dangling pointer, so the lists are used once more after
  // it.
  std::swap(copy, assigned);
  copy.grid.SetDisplayUnit(unitInch);
  EXPECT_TRUE(copy.wireWidth.Parse(QStringLiteral("1"), false));
  // One inch is 1000mil, 1000 * 8128 units.
  EXPECT_EQ(copy.wireWidth.GetCurrent(), 8128000);
}

// The copy takes over what the user edits with, such as wire width, text ratio and allowed bends,
// but leaves the things that belong to the target: layer, rotation, pad flags, dimension settings,
// via layers, mode and grid. The source gets values that differ from the board defaults, so both a
// missing and an unwanted copy show up.
TEST(DrawingSettings, CopyEditingParameters)
{
  cMessageAnswers answers;
  cDrawingSettings source(emSchematic);
  source.currentLayer = 91;
  source.rotation = cRotation(1024);
  source.first = true;
  source.textRatio = 20;
  source.pinDirection = 5;
  source.wireWidth.Add(99999, false);
  source.dimensionLineWidth.Add(1234, false);
  source.dimensionUnit = unitInch;
  source.viaLayers = 0x21;
  source.nameValueDisplay = 13;
  source.allowedBends = 7;
  source.grid.Set(unitMm, unitMm, 1, unitMm, unitMm, 1);
  cDrawingSettings target(emBoard);
  target.CopyEditingParameters(source);
  EXPECT_EQ(target.textRatio, 20);
  EXPECT_EQ(target.pinDirection, 5);
  // The mask travels although the mode does not: the target stays a board but now has the limit of
  // the source.
  EXPECT_EQ(target.allowedBends, 7);
  EXPECT_EQ(target.wireWidth.GetCurrent(), 99999);
  EXPECT_EQ(target.GetSelectionFilter(), source.GetSelectionFilter());
  // What stays the target's own.
  EXPECT_EQ(target.currentLayer, 16);
  EXPECT_EQ(target.rotation.word, 0);
  EXPECT_FALSE(target.first);
  EXPECT_EQ(target.dimensionLineWidth.GetCurrent(), 41600);
  EXPECT_EQ(target.dimensionUnit, unitMm);
  EXPECT_EQ(target.viaLayers, 0xF0);
  EXPECT_EQ(target.nameValueDisplay, 0);
  EXPECT_EQ(target.GetMode(), emBoard);
  // Nothing in this test sets the target's grid, so it still has the unit of the default grid; the
  // mm grid of the source has not been copied.
  EXPECT_EQ(target.grid.GetDisplayUnit(), DefaultGrid.GetUnit());
}

// ---- option setters

using Setter = std::function<bool(cDrawingSettings&, const QString&)>;

// One row of the setter tables: a setter, the text handed to it, and what must be true afterwards.
// A row checks a single parameter through its getter, so a setter that changes several of them has
// several rows.
struct SetterCase {
  const char* what;
  int mode;
  Setter set;
  const char* text;
  bool result;
  Getter get;
  int expected;      // the parameter afterwards
  const char* message;  // empty: none shown
};

// Takes a pointer range so that tables of any length can share it. No state passes from one row to
// the next, since settings and message collector are new each time.
void RunSetterCases(const SetterCase* begin, const SetterCase* end)
{
  for (const SetterCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(std::string(c->what) + " <" + c->text + ">");
    cMessageAnswers answers;
    cDrawingSettings settings(c->mode);
    // Has to come before the setter, because the rows give lengths without a unit and expect them
    // to be read as mm.
    settings.grid.Set(unitMm, unitMm, 1, unitMm, unitMm, 1);
    EXPECT_EQ(c->set(settings, QString::fromLatin1(c->text)), c->result);
    EXPECT_EQ(c->get(settings), c->expected);
    // An empty message is a check too: the setter must then have stayed silent. Some setters
    // refuse a text without a message, so the return value and the messages are checked apart.
    if (*c->message)
      EXPECT_EQ(answers.Texts(), QStringList{QString::fromLatin1(c->message)});
    else
      EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();
  }
}

// Pasted as text, so the argument can be a nested member or a call, such as rotation.word or
// GetPadFlags(). The conversion to int lets flags and words of different types share one getter
// type.
#define FIELD(name) [](const cDrawingSettings& s) { return int(s.name); }
// Reads the front entry of a parameter list, which is its current value.
#define LIST(name) [](const cDrawingSettings& s) { return s.name.GetCurrent(); }

// Fixes the third argument at false, for pads, so that the three-argument setter fits the
// two-argument Setter type.
bool SetPadShape(cDrawingSettings& settings, const QString& text)
{
  return SetShape(settings, text, false);
}

TEST(OptionSetters, KeywordsAndFlags)
{
  // Most keywords may be shortened and written in either case. Where a short form fits several
  // words, one is fixed: "d" gives dot (1), and it takes "dotc" to reach dotclk (3). Directions of
  // arcs and on/off need the whole word, so "cc" and "of" are refused. The name/value display is
  // compared letter by letter: any other text, such as "name", switches it to 0 and still
  // succeeds, while an empty text fails and keeps the old value.
  const SetterCase cases[] = {
    {"style by abbreviation", emBoard, SetWireStyle, "short", true, FIELD(wireStyle), 2, ""},
    {"style any case", emBoard, SetWireStyle, "DASHDOT", true, FIELD(wireStyle), 3, ""},
    {"style unknown", emBoard, SetWireStyle, "dotted", false, FIELD(wireStyle), 0, ""},
    {"cap", emBoard, SetWireCap, "f", true, FIELD(wireCap), 0, ""},
    {"arc direction whole word", emBoard, SetArcDirection, "ccw", true, FIELD(arcDirection), 1, ""},
    {"arc direction abbreviated", emBoard, SetArcDirection, "cc", false, FIELD(arcDirection), 0, ""},
    {"arc direction empty switches", emBoard, SetArcDirection, "", true, FIELD(arcDirection), 1, ""},
    {"pour", emBoard, SetPolygonPour, "cut", true, FIELD(polygonPour), 2, ""},
    {"font", emBoard, SetFont, "v", true, FIELD(textFont), 0, ""},
    {"pin direction i/o", emSymbol, SetPinDirection, "I/O", true, FIELD(pinDirection), 3, ""},
    {"pin direction p is pwr", emSymbol, SetPinDirection, "p", true, FIELD(pinDirection), 5, ""},
    {"pin direction unknown", emSymbol, SetPinDirection, "x", false, FIELD(pinDirection), 3, ""},
    {"pin function d is dot", emSymbol, SetPinFunction, "d", true, FIELD(pinFunction), 1, ""},
    {"pin function dotclk", emSymbol, SetPinFunction, "dotc", true, FIELD(pinFunction), 3, ""},
    {"pin length", emSymbol, SetPinLength, "Long", true, FIELD(pinLength), 3, ""},
    {"pin visible", emSymbol, SetPinVisible, "pad", true, FIELD(pinVisible), 1, ""},
    {"add level", emDeviceSet, SetAddLevel, "req", true, FIELD(addLevel), 3, ""},
    {"attribute display", emBoard, SetAttributeDisplay, "both", true, FIELD(attributeDisplay), 3, ""},
    {"dimension type", emBoard, SetDimensionType, "le", true, FIELD(dimensionType), 6, ""},
    {"replace mode", emBoard, SetReplaceMode, "coords", true, FIELD(replaceMode), 1, ""},
    {"replace mode unknown", emBoard, SetReplaceMode, "Values", false, FIELD(replaceMode), 0, "Invalid replace mode: 'Values'"},
    {"thermals off", emBoard, SetThermals, "OFF", true, FIELD(thermals), 0, ""},
    {"on/off whole words only", emBoard, SetThermals, "of", false, FIELD(thermals), 1, ""},
    {"orphans", emBoard, SetOrphans, "on", true, FIELD(polygonOrphans), 1, ""},
    {"cream", emBoard, SetCream, "off", true, FIELD(cream), 0, ""},
    {"stop", emBoard, SetStop, "off", true, FIELD(stop), 0, ""},
    {"first", emBoard, SetFirst, "on", true, FIELD(first), 1, ""},
    {"populate", emSchematic, SetPopulate, "off", true, FIELD(populate), 0, ""},
    {"xref", emSchematic, SetXref, "on", true, FIELD(xref), 1, ""},
    {"via stop", emBoard, [](cDrawingSettings& s, const QString& t) { s.stop = false; return SetViaStop(s, t); }, "st", true, FIELD(stop), 1, ""},
    {"via stop other word", emBoard, [](cDrawingSettings& s, const QString& t) { s.stop = false; return SetViaStop(s, t); }, "Stopper", false, FIELD(stop), 0, ""},
    {"name display", emSchematic, SetNameValueDisplay, "Name", true, FIELD(nameValueDisplay), 11, ""},
    {"value display", emSchematic, SetNameValueDisplay, "Value", true, FIELD(nameValueDisplay), 12, ""},
    {"name and value display", emSchematic, SetNameValueDisplay, "Name & Value", true, FIELD(nameValueDisplay), 13, ""},
    {"display compared exactly", emSchematic, SetNameValueDisplay, "name", true, FIELD(nameValueDisplay), 0, ""},
    {"display empty", emSchematic, [](cDrawingSettings& s, const QString& t) { s.nameValueDisplay = 12; return SetNameValueDisplay(s, t); }, "", false, FIELD(nameValueDisplay), 12, ""},
  };
  RunSetterCases(std::begin(cases), std::end(cases));
}

TEST(OptionSetters, IntegersAndTheirRangeMessages)
{
  // Rows sit on both sides of a limit: 250 and 251, 127 and 128, 9 and 10. The per cent sign is
  // optional and may follow a blank. A polygon rank exists in boards alone, so in a schematic even
  // a valid number is refused, without a message. Refused numbers keep the default, for example a
  // ratio of 8.
  const SetterCase cases[] = {
    {"ratio with per cent", emBoard, SetTextRatio, "12%", true, FIELD(textRatio), 12, ""},
    {"ratio with blank and per cent", emBoard, SetTextRatio, "12 %", true, FIELD(textRatio), 12, ""},
    {"ratio too large", emBoard, SetTextRatio, "32", false, FIELD(textRatio), 8, "Invalid text ratio: '32'\n\n(valid range is 0..31)"},
    {"ratio no number", emBoard, SetTextRatio, "%", false, FIELD(textRatio), 8, "Invalid text ratio: '%'\n\n(valid range is 0..31)"},
    {"line distance", emBoard, SetLineDistance, "250%", true, FIELD(lineDistance), 250, ""},
    {"line distance too large", emBoard, SetLineDistance, "251", false, FIELD(lineDistance), 50, "Invalid line distance: '251'\n\n(valid range is 0..250)"},
    {"roundness", emBoard, SetRoundness, "100 %", true, FIELD(roundness), 100, ""},
    {"roundness negative", emBoard, SetRoundness, "-1", false, FIELD(roundness), 0, "Invalid roundness: '-1'\n\n(valid is an integral value between 0 and 100)"},
    {"rank in a board", emBoard, SetPolygonRank, "6", true, FIELD(polygonRank), 6, ""},
    {"rank too large", emBoard, SetPolygonRank, "7", false, FIELD(polygonRank), 1, "Invalid rank: '7'\n\n(valid range is 1..6)"},
    {"rank in a schematic", emSchematic, SetPolygonRank, "2", false, FIELD(polygonRank), 0, ""},
    {"columns low end", emSchematic, SetFrameColumns, "-127", true, FIELD(frameColumns), -127, ""},
    {"columns high end", emSchematic, SetFrameColumns, "127", true, FIELD(frameColumns), 127, ""},
    {"columns too many", emSchematic, SetFrameColumns, "128", false, FIELD(frameColumns), 8, "Invalid columns: '128'\n\n(valid range is -127..127)"},
    {"rows", emSchematic, SetFrameRows, "-26", true, FIELD(frameRows), -26, ""},
    {"rows too many", emSchematic, SetFrameRows, "27", false, FIELD(frameRows), 5, "Invalid rows: '27'\n\n(valid range is -26..26)"},
    {"swap level", emDeviceSet, SetSwapLevel, "7", true, FIELD(swapLevel), 7, ""},
    {"swap level negative", emDeviceSet, SetSwapLevel, "-1", false, FIELD(swapLevel), 0, "Invalid swap level: '-1'"},
    {"align mode", emBoard, SetAlignMode, "9", true, FIELD(alignMode), 9, ""},
    {"align mode too large", emBoard, SetAlignMode, "10", false, FIELD(alignMode), 0, "Invalid ALIGN mode: '10'"},
  };
  RunSetterCases(std::begin(cases), std::end(cases));
}

TEST(OptionSetters, LengthsShapesAndPadOptions)
{
  // Diameter and drill set several lists at once, and each row can look at one of them. For a
  // miter a leading minus goes into the sign and the rest is the radius: "-1.5" gives sign 1 and
  // 480000, and for "-x" the message quotes just 'x'. The shape "long" exists for pads only, so
  // the via shape keeps its value. NoCream on a pad and First on an smd are known words in the
  // wrong place: they succeed but show a message and change nothing.
  const SetterCase cases[] = {
    {"wire width", emBoard, SetWireWidth, "0.5", true, LIST(wireWidth), 160000, ""},
    {"wire width too wide", emBoard, SetWireWidth, "201", false, LIST(wireWidth), 48768, "Invalid wire width: '201'\n\n(valid range is 0..200mm)"},
    {"diameter auto", emBoard, [](cDrawingSettings& s, const QString& t) { s.padDiameter.Add(320000, false); s.viaDiameter.Add(320000, false); return SetDiameter(s, t); }, "AUTO", true, LIST(viaDiameter), 0, ""},
    {"diameter goes to vias", emBoard, SetDiameter, "1.5", true, LIST(viaDiameter), 480000, ""},
    {"diameter too large", emBoard, SetDiameter, "300", false, LIST(padDiameter), 0, "Invalid pad diameter: '300'\n\n(valid range is 0..200mm)"},
    {"drill goes to vias", emBoard, SetDrill, "0.3", true, LIST(viaDrill), 96000, ""},
    {"drill goes to holes", emBoard, SetDrill, "0.3", true, LIST(holeDrill), 96000, ""},
    {"drill of 0", emBoard, SetDrill, "0", false, LIST(padDrill), 192000, "Invalid pad drill: '0'\n\n(valid range is 0.000003125..200mm)"},
    {"miter with sign", emBoard, SetMiter, "-1", true, FIELD(miterSign), 1, ""},
    {"miter without sign", emBoard, SetMiter, "2", true, FIELD(miterSign), 0, ""},
    {"miter radius", emBoard, SetMiter, "-1.5", true, LIST(miterRadius), 480000, ""},
    {"miter bad text", emBoard, SetMiter, "-x", false, FIELD(miterSign), 1, "Invalid miter radius: 'x'\n\n(valid range is 0..2000mm)"},
    {"smd size", emBoard, SetSmdSize, "2x1", true, [](const cDrawingSettings& s) { return s.smdSize.GetCurrentY(); }, 320000, ""},
    {"text size", emBoard, SetTextSize, "2", true, LIST(textSize), 640000, ""},
    {"polygon spacing", emBoard, SetPolygonSpacing, "1", true, LIST(polygonSpacing), 320000, ""},
    {"polygon isolate", emBoard, SetPolygonIsolate, "0.3", true, LIST(polygonIsolate), 96000, ""},
    {"shape octagon for pads", emBoard, SetPadShape, "oc", true, FIELD(viaShape), 2, ""},
    {"shape long keeps the via shape", emBoard, SetPadShape, "long", true, FIELD(viaShape), 1, ""},
    {"shape long sets the pad shape", emBoard, SetPadShape, "long", true, FIELD(padShape), 3, ""},
    {"shape long for vias", emBoard, [](cDrawingSettings& s, const QString& t) { return SetShape(s, t, true); }, "long", false, FIELD(padShape), 3, ""},
    {"shape unknown", emBoard, SetPadShape, "oval", false, FIELD(padShape), 0, ""},
    {"NoCream on a pad", emBoard, [](cDrawingSettings& s, const QString& t) { return SetPadOption(s, t, false); }, "NoCream", true, FIELD(cream), 1, "'NoCream' is only valid for smds"},
    {"NoCream on an smd", emBoard, [](cDrawingSettings& s, const QString& t) { return SetPadOption(s, t, true); }, "nocr", true, FIELD(cream), 0, ""},
    {"First on an smd", emBoard, [](cDrawingSettings& s, const QString& t) { return SetPadOption(s, t, true); }, "First", true, FIELD(first), 0, "'First' is only valid for pads"},
    {"First on a pad", emBoard, [](cDrawingSettings& s, const QString& t) { return SetPadOption(s, t, false); }, "f", true, FIELD(first), 1, ""},
    {"NoThermals", emBoard, [](cDrawingSettings& s, const QString& t) { return SetPadOption(s, t, false); }, "NoT", true, FIELD(thermals), 0, ""},
    {"NoStop", emBoard, [](cDrawingSettings& s, const QString& t) { return SetPadOption(s, t, true); }, "NoS", true, FIELD(stop), 0, ""},
    {"unknown pad option", emBoard, [](cDrawingSettings& s, const QString& t) { return SetPadOption(s, t, true); }, "Round", false, FIELD(GetPadFlags()), 0, ""},
  };
  RunSetterCases(std::begin(cases), std::end(cases));
}

TEST(OptionSetters, WordListsAlignmentBordersDimensionsViasRotations)
{
  // The alignment is 3 * row + column, with bottom, center, top as 0 to 2 and left, center, right
  // as 0 to 2: top-right is 3 * 2 + 2 = 8. Border words work from left to right, so "All None T"
  // goes 15, 0, 4. The dimension setters report what was given as a mask: 16, 32, 64 and 128 for
  // the four lengths, where "-" skips one. A bad word leaves everything unchanged, even if good
  // words came before it. A right angle is 1024 and the mirror bit 0x1000, hence MR90 is 0x1400.
  const SetterCase cases[] = {
    {"align top-right", emBoard, SetTextAlign, "top-right", true, FIELD(textAlign), 8, ""},
    {"align center", emBoard, SetTextAlign, "center", true, FIELD(textAlign), 4, ""},
    {"align left center", emBoard, SetTextAlign, "left center", true, FIELD(textAlign), 3, ""},
    {"align center left", emBoard, SetTextAlign, "center left", true, FIELD(textAlign), 3, ""},
    {"align bottom center", emBoard, SetTextAlign, "bottom-center", true, FIELD(textAlign), 1, ""},
    {"align top only", emBoard, SetTextAlign, "top", true, FIELD(textAlign), 6, ""},
    {"align bad word", emBoard, SetTextAlign, "top middle", false, FIELD(textAlign), 0, ""},
    {"border words", emSchematic, SetFrameBorder, "Bottom Left", true, FIELD(frameBorder), 9, ""},
    {"border none then top", emSchematic, SetFrameBorder, "All None T", true, FIELD(frameBorder), 4, ""},
    {"border empty", emSchematic, SetFrameBorder, "", true, FIELD(frameBorder), 0, ""},
    {"border bad word", emSchematic, SetFrameBorder, "Top Middle", false, FIELD(frameBorder), 15, ""},
    {"dimension unit words", emBoard, [](cDrawingSettings& s, const QString& t) { int m = 0; bool r = SetDimensionUnit(s, t, &m); return r && m == 7; }, "inch on 3", true, FIELD(dimensionPrecision), 3, ""},
    {"dimension unit shown", emBoard, [](cDrawingSettings& s, const QString& t) { return SetDimensionUnit(s, t, nullptr); }, "mil on", true, FIELD(dimensionUnitShown), 1, ""},
    {"dimension unit m is mic", emBoard, [](cDrawingSettings& s, const QString& t) { return SetDimensionUnit(s, t, nullptr); }, "m", true, FIELD(dimensionUnit), unitMic, ""},
    {"dimension unit bad word", emBoard, [](cDrawingSettings& s, const QString& t) { return SetDimensionUnit(s, t, nullptr); }, "inch 10", false, FIELD(dimensionUnit), unitMm, "Invalid Dunit value: '10'\n\n(valid values: see help)"},
    {"dimension lines skip with -", emBoard, [](cDrawingSettings& s, const QString& t) { int m = 0; return SetDimensionLines(s, t, &m, 0) && m == 32; }, "- 0.2mm", true, LIST(extensionLineWidth), 64000, ""},
    {"dimension lines keep the first", emBoard, [](cDrawingSettings& s, const QString& t) { return SetDimensionLines(s, t, nullptr, 0); }, "- 0.2mm", true, LIST(dimensionLineWidth), 41600, ""},
    {"dimension lines all four and more", emBoard, [](cDrawingSettings& s, const QString& t) { int m = 0; return SetDimensionLines(s, t, &m, 0) && m == 240; }, "0.1 0.2 0.3 0.4 0.5", true, LIST(extensionLineOffset), 128000, ""},
    {"dimension lines from the length", emBoard, [](cDrawingSettings& s, const QString& t) { int m = 0; return SetDimensionLines(s, t, &m, 2) && m == 64; }, "1mm", true, LIST(extensionLineLength), 320000, ""},
    {"dimension lines bad word changes nothing", emBoard, [](cDrawingSettings& s, const QString& t) { return SetDimensionLines(s, t, nullptr, 0); }, "0.5 x", false, LIST(dimensionLineWidth), 41600, "Invalid dimension extension line width: 'x'\n\n(valid range is 0..200mm)"},
    {"via layers on a fresh table", emBoard, SetViaLayers, "1-16", false, FIELD(viaLayers), 0xF0, "Invalid via layers: '1-16'"},
    {"rotation right angle in a schematic", emSchematic, ParseOrthogonalRotation, "MR90", true, FIELD(rotation.word), 0x1400, ""},
    {"rotation R45 in a schematic", emSchematic, ParseOrthogonalRotation, "R45", true, FIELD(rotation.word), 0, "Non orthogonal orientations can only be used in a board or footprint!"},
    {"rotation R45 in a footprint", emFootprint, ParseOrthogonalRotation, "R45", true, FIELD(rotation.word), 512, ""},
    {"rotation bad text", emBoard, ParseOrthogonalRotation, "45", false, FIELD(rotation.word), 0, ""},
  };
  RunSetterCases(std::begin(cases), std::end(cases));
}

TEST(OptionSetters, ViaLayersFollowTheLayerSetup)
{
  cMessageAnswers answers;
  cDrawingSettings settings(emBoard);
  // Layers are counted from 0 in the table. Every pair of different layers gets the through span
  // first, and the diagonal stays unset, so a layer paired with itself, as in "4-4", has no span.
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < 16; ++j)
      if (i != j)
        settings.viaSpans.spanLists[i][j][0] = ThroughViaSpan;
  // Entered in both orders, because the user may type either layer first.
  settings.viaSpans.spanLists[1][2][0] = settings.viaSpans.spanLists[2][1][0] = 0x21;
  // The layers are looked up in the table and the span found there is stored, which can reach
  // further than the typed layers. "3-2" finds the entry for 2 and 1 and gives 0x21; "1-2" finds
  // the through span and gives 0xF0.
  const std::pair<const char*, int> cases[] = {{"3-2", 0x21}, {"16-1", 0xF0}, {"1-2", 0xF0}};
  for (const auto& c : cases) {
    // Cleared before each case, since two of them expect the same span and an old value could hide
    // a setter that does nothing.
    settings.viaLayers = 0;
    EXPECT_TRUE(SetViaLayers(settings, QString::fromLatin1(c.first))) << c.first;
    EXPECT_EQ(settings.viaLayers, c.second) << c.first;
  }
  // The loop above ended with 0xF0, and a refused text must leave it there. One collector serves
  // the whole test, so the final check also covers the order of the messages and the silence of
  // the good cases.
  for (const char* bad : {"4-4", "0-2", "x"}) {
    EXPECT_FALSE(SetViaLayers(settings, QString::fromLatin1(bad)));
    EXPECT_EQ(settings.viaLayers, 0xF0);
  }
  EXPECT_EQ(answers.Texts(), QStringList({"Invalid via layers: '4-4'", "Invalid via layers: '0-2'", "Invalid via layers: 'x'"}));
}

TEST(OptionSetters, NetClassByNumberOrName)
{
  cDesignRules rules;
  // Classes count as existing once they have a name. Number 1 stays without one, so "1" is refused
  // below.
  rules.GetNetClass(2)->SetName(QStringLiteral("Power"));
  rules.GetNetClass(3)->SetName(QStringLiteral("Pwr 2"));
  struct Case {
    const char* text;
    bool ok;
    int expected;
  };
  // A number must belong to a named class. A name may be shortened and written in either case; "P"
  // fits both names and takes the lower number, 2. Number and name together must match exactly, so
  // "3 Pwr 2" is accepted and "3 pwr 2" is not.
  const Case cases[] = {
    {"2", true, 2},        {"po", true, 2},       {"P", true, 2},   {"3 Pwr 2", true, 3},
    {"pwr", true, 3},      {"1", false, 0},       {"4", false, 0},  {"-1", false, 0},
    {"Ground", false, 0},  {"3 pwr 2", false, 0}, {"16", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    cMessageAnswers answers;
    cDrawingSettings settings(emBoard);
    EXPECT_EQ(SetNetClass(settings, QString::fromLatin1(c.text), &rules), c.ok);
    EXPECT_EQ(settings.netClass, c.expected);
    if (c.ok)
      EXPECT_TRUE(answers.Texts().isEmpty());
    else
      EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Unknown net class: '%1'").arg(c.text)});
  }
  cMessageAnswers answers;
  cDrawingSettings settings(emBoard);
  // Without design rules there are no classes to look up, so even class 0 is refused.
  EXPECT_FALSE(SetNetClass(settings, QStringLiteral("0"), nullptr));
}

TEST(OptionSetters, CurrentNetClassOnlyForNamedClasses)
{
  cDesignRules rules;
  rules.GetNetClass(2)->SetName(QStringLiteral("Power"));
  // -1 and the class count are the first numbers outside the table on either side. Class 1 is
  // inside it but has no name. Class 0 is accepted although this test gives it none.
  const struct {
    int netClass;
    bool ok;
    int expected;
  } cases[] = {
    {2, true, 2}, {0, true, 0}, {1, false, 5}, {-1, false, 5}, {rules.GetNetClassCount(), false, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.netClass);
    cDrawingSettings settings(emSchematic);
    // Neither the default nor one of the accepted numbers, so a 5 afterwards proves that a refused
    // class has left the setting alone.
    settings.netClass = 5;
    EXPECT_EQ(SetCurrentNetClass(settings, c.netClass, &rules), c.ok);
    EXPECT_EQ(settings.netClass, c.expected);
  }
  cDrawingSettings settings(emSchematic);
  EXPECT_FALSE(SetCurrentNetClass(settings, 0, nullptr));
}

TEST(OptionSetters, IntegerWithSuffix)
{
  struct Case {
    const char* text;
    const char* suffix;
    bool ok;
    int value;
  };
  // The suffix is optional to pass, may follow blanks and is matched in either case, but text that
  // is left over without a matching suffix is refused: "12%" needs "%" as its suffix. Fractions
  // fail, and so does 99999999999, which is too large for a 32-bit int.
  const Case cases[] = {
    {"12", nullptr, true, 12}, {"12%", "%", true, 12}, {"12  %", "%", true, 12}, {"-7", "", true, -7},
    {"12%", nullptr, false, 0}, {"12mm", "MM", true, 12}, {"", nullptr, false, 0}, {"1.5", nullptr, false, 0},
    {"99999999999", nullptr, false, 0},
  };
  for (const Case& c : cases) {
    int value = 0;
    EXPECT_EQ(ParseIntegerWithSuffix(QString::fromLatin1(c.text), value, c.suffix), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

// SetParameter picks the setter by an option code, so one table can cover the widgets of a
// parameter bar. It does more than pass the text on: some codes reach several parameters, and some
// have rules that differ from the plain setters above.
TEST(ParameterBar, SetParameterByCode)
{
  struct Case {
    const char* what;
    int mode;
    int code;
    const char* text;
    bool result;
    Getter get;
    int expected;
    const char* message;
  };
  auto layer255 = [](cDrawingSettings& s) { s.currentLayer = 255; };
  // A layer is read from the number at the start of the text, so " 21 tPlace" gives 21 and "Top"
  // fails. The drill code sets pads, vias and holes, while the codes for one kind leave the others
  // alone. Class numbers are checked against 0..15 and not looked up in the design rules. A code
  // the bar does not handle returns true and changes nothing, so true does not prove that a
  // parameter was set.
  const Case cases[] = {
    {"layer number", emBoard, ocLayer, " 21 tPlace", true, FIELD(currentLayer), 21, ""},
    {"layer none", emBoard, ocLayer, "<NONE>", true, FIELD(currentLayer), 255, ""},
    {"layer out of range", emBoard, ocLayer, "256", false, FIELD(currentLayer), 16, ""},
    {"layer name", emBoard, ocLayer, "Top", false, FIELD(currentLayer), 16, ""},
    {"width", emBoard, ocWidth, "0.2", true, LIST(wireWidth), 64000, ""},
    {"diameter auto to both", emBoard, ocDiameter, "auto", true, LIST(viaDiameter), 0, ""},
    {"diameter to both", emBoard, ocDiameter, "1", true, LIST(padDiameter), 320000, ""},
    {"drill to all three", emBoard, ocDrill, "0.4", true, LIST(holeDrill), 128000, ""},
    {"pad drill alone", emBoard, ocPadDrill, "0.4", true, LIST(viaDrill), 112000, ""},
    {"via drill alone", emBoard, ocViaDrill, "0.4", true, LIST(viaDrill), 128000, ""},
    {"hole drill alone", emBoard, ocHoleDrill, "0.4", true, LIST(holeDrill), 128000, ""},
    {"miter radius", emBoard, ocMiterRadius, "1", true, LIST(miterRadius), 320000, ""},
    {"route radius", emBoard, ocRouteRadius, "1", true, LIST(routeRadius), 320000, ""},
    {"spacing", emBoard, ocSpacing, "1", true, LIST(polygonSpacing), 320000, ""},
    {"isolate", emBoard, ocIsolate, "1", true, LIST(polygonIsolate), 320000, ""},
    {"text size", emBoard, ocSize, "1", true, LIST(textSize), 320000, ""},
    {"smd", emBoard, ocSmd, "1 x 2", true, [](const cDrawingSettings& s) { return s.smdSize.GetCurrentX(); }, 320000, ""},
    {"class number without look-up", emBoard, ocClass, "15", true, FIELD(netClass), 15, ""},
    {"class out of range", emBoard, ocClass, "16", false, FIELD(netClass), 0, ""},
    {"extension length", emBoard, ocExtensionLineLength, "1mm", true, LIST(extensionLineLength), 320000, ""},
    {"extension length only", emBoard, ocExtensionLineLength, "1mm", true, LIST(extensionLineOffset), 0, ""},
    {"dimension line", emBoard, ocDimensionLineWidth, "0.2", true, LIST(dimensionLineWidth), 64000, ""},
    {"rotation angle keeps mirror", emFootprint, ocRotation, "90", true, FIELD(rotation.word), 0x1400, ""},
    {"rotation text", emBoard, ocRotation, "SR180", true, FIELD(rotation.word), 0x4800, ""},
    {"rotation bad", emBoard, ocRotation, "abc", false, FIELD(rotation.word), 0, "Invalid rotation: 'abc'"},
    {"rotation non-orthogonal in a schematic", emSchematic, ocRotation, "45", true, FIELD(rotation.word), 0, "Non orthogonal orientations can only be used in a board or footprint!"},
    {"replace mode", emBoard, ocReplaceMode, "Coords", true, FIELD(replaceMode), 1, ""},
    {"name/value display", emSchematic, ocNameValueDisplay, "Value", true, FIELD(nameValueDisplay), 12, ""},
    {"style", emBoard, ocStyle, "long", true, FIELD(wireStyle), 1, ""},
    {"cap", emBoard, ocCap, "flat", true, FIELD(wireCap), 0, ""},
    {"shape for pads", emBoard, ocShape, "offset", true, FIELD(padShape), 4, ""},
    {"pour", emBoard, ocPour, "hatch", true, FIELD(polygonPour), 1, ""},
    {"rank", emBoard, ocRank, "3", true, FIELD(polygonRank), 3, ""},
    {"thermals", emBoard, ocThermals, "off", true, FIELD(thermals), 0, ""},
    {"ratio", emBoard, ocRatio, "40", false, FIELD(textRatio), 8, "Invalid text ratio: '40'\n\n(valid range is 0..31)"},
    {"align", emBoard, ocAlign, "top", true, FIELD(textAlign), 6, ""},
    {"direction", emSymbol, ocDirection, "sup", true, FIELD(pinDirection), 8, ""},
    {"roundness", emBoard, ocRoundness, "50%", true, FIELD(roundness), 50, ""},
    {"columns", emSchematic, ocColumns, "3", true, FIELD(frameColumns), 3, ""},
    {"border", emSchematic, ocBorder, "Top", true, FIELD(frameBorder), 4, ""},
    {"dunit", emBoard, ocDunit, "mil", true, FIELD(dimensionUnit), unitMil, ""},
    {"line distance", emBoard, ocLineDistance, "80", true, FIELD(lineDistance), 80, ""},
    {"populate", emSchematic, ocPopulate, "off", true, FIELD(populate), 0, ""},
    {"display is not a bar code", emBoard, ocDisplay, "off", true, FIELD(attributeDisplay), 1, ""},
    {"unknown code", emBoard, 99, "whatever", true, FIELD(currentLayer), 16, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cMessageAnswers answers;
    cDrawingSettings settings(c.mode);
    settings.grid.Set(unitMm, unitMm, 1, unitMm, unitMm, 1);
    // Starts mirrored, to show that a bare angle replaces just the angle: 0x1000 and "90" give
    // 0x1400. A full rotation text such as "SR180" sets the flags as well: 0x4000 for S and 0x800
    // for 180 degrees.
    if (c.code == ocRotation && c.mode == emFootprint)
      settings.rotation = cRotation(0x1000);
    EXPECT_EQ(settings.SetParameter(c.code, QString::fromLatin1(c.text)), c.result);
    EXPECT_EQ(c.get(settings), c.expected);
    if (*c.message)
      EXPECT_EQ(answers.Texts(), QStringList{QString::fromLatin1(c.message)});
    else
      EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();
  }
  cDrawingSettings none(emBoard);
  layer255(none);
  // Here false means that nothing changed, not that the text was bad: the same text returns true
  // in the table, where the layer was 16 before.
  EXPECT_FALSE(none.SetParameter(ocLayer, QStringLiteral("<NONE>"))) << "the layer is none already";
  EXPECT_EQ(none.currentLayer, 255);
}

#undef FIELD
#undef LIST

}  // namespace settings_test
