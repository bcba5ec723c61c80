// The drill data and statistics of a board: its holes as records and tool groups, the
// counts of the manufacturing preview, the drill table as CSV and JSON, and the
// outline and drill holes drawn into a preview.
#include "cam_ui/processor/drillcollector.h"

#include "checks/designrules.h"
#include "editor/displaydevice.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "qt_print.h"

#include "drill_board.h"
#include "message_answers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace DrillCollectorTest {
using namespace DrillBoardTest;

// Coordinates and drills are whole numbers of 1/320000 mm. The constant is an int32_t, so Mm * Mm
// alone would overflow; a product of two lengths has to start from a double, as the area checks
// below do with 5000.0 * Mm * Mm.
constexpr int32_t Mm = 320000;
constexpr int32_t Um = 320;

// "800V1-2" for a via of 0.8 mm over layers 1 to 2; groups apart by " | ".
QString Describe(const std::vector<tDrillGroup>& groups)
{
  // Each group becomes one part, with its drills in the order they are stored, so comparing the
  // text also checks sorting and grouping. The division drops fractions of a micrometre: 0.8 mm is
  // 256000 units, and 256000 / 320 gives 800.
  QStringList parts;
  for (const tDrillGroup& group : groups) {
    QStringList drills;
    // The type indexes the letters directly, so this relies on PTH, NPTH and VIA being 0, 1 and 2.
    // A larger value is cut to 3 and shows as a question mark; a negative one must not occur, as
    // it would index before the string.
    for (const tDrill& drill : group)
      drills << QStringLiteral("%1%2%3-%4")
                    .arg(drill.diameter / 320)
                    .arg(QLatin1Char("PNV?"[std::min(drill.type, 3)]))
                    .arg(drill.startLayer)
                    .arg(drill.endLayer);
    parts << drills.join(QLatin1Char(' '));
  }
  return parts.join(QStringLiteral(" | "));
}

// The board of the grouping cases: two 0.8 mm pads, 0.8 mm vias through and blind,
// and board holes of 1.0, 0.96 and 0.94 mm.
BoardFileTest::tLoadedBoard GroupingBoard()
{
  return Board(Element("E1", "TH", 10, 10), Signal("S1", Via(20, 20, 0.8) + Via(30, 20, 0.8, "1-2")),
               Hole(40, 10, 0.94) + Hole(50, 10, 1) + Hole(60, 10, 0.96));
}

// Records every line and dot with the marker mode it was drawn in.
class cRecordingDevice : public cDisplayDevice {
public:
  // One record for both kinds of call: a line fills both end points and keeps its width in size,
  // while a dot leaves x2 and y2 at 0 and keeps its diameter there.
  struct tItem {
    char kind;
    int32_t x1, y1, x2, y2, size;
    uint16_t layer;
    bool marker;
    bool operator==(const tItem& other) const
    {
      return kind == other.kind && x1 == other.x1 && y1 == other.y1 && x2 == other.x2 && y2 == other.y2 &&
             size == other.size && layer == other.layer && marker == other.marker;
    }
  };

  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, uint16_t layer,
            const QBrush&) override
  {
    // The marker mode is read at the moment of the call, since the drawing code may switch it off
    // right afterwards. The brush is not recorded.
    items.push_back({'L', x1, y1, x2, y2, width, layer, IsMarkerMode()});
  }
  void Dot(int x, int y, int diameter, uint16_t layer) override
  {
    items.push_back({'D', x, y, 0, 0, diameter, layer, IsMarkerMode()});
  }

  std::vector<tItem> items;
};

// GoogleTest finds this by argument-dependent lookup when it prints a failed comparison, so it has
// to stay in the namespace that encloses cRecordingDevice. Without it a mismatch would print as
// raw bytes.
void PrintTo(const cRecordingDevice::tItem& item, std::ostream* out)
{
  *out << item.kind << "(" << item.x1 << "," << item.y1 << "," << item.x2 << "," << item.y2 << " size "
       << item.size << " layer " << item.layer << (item.marker ? " marked" : "") << ")";
}

TEST(DrillCollector, CollectsOnTheFirstQueryAndKeepsTheRecordsUntilReset)
{
  cMessageAnswers answers;
  // One through via, one board hole, the hole of E2 and the two pads of E1 make five drills; the
  // board via added below is the sixth.
  auto loaded = Board(Element("E1", "TH", 10, 10) + Element("E2", "HOLE", 30, 30),
                      Signal("S1", Via(20, 20, 0.6)), Hole(40, 40, 2));
  ASSERT_TRUE(loaded.drawing) << qPrintable(loaded.report);
  oBoard* board = loaded.Board();
  // Files keep vias in signals only; the board's own come from programs.
  const auto addBoardVia = [board](int32_t position, int32_t drill) {
    auto* via = new oVia(board);
    via->Set(position, position, 0, drill, 0, ThroughViaSpan, false);
    board->Insert(via);
  };
  addBoardVia(5 * Mm, 400 * Um);
  cDrillCollector collector(loaded.drawing.get());

  // Tolerance -1 puts each drill into a group of its own, so flattening the groups gives the plain
  // list from the largest to the smallest.
  std::vector<tDrill> records;
  for (const auto& group : collector.GetDrillGroups(-1, {VIA}, 255, 255))
    records.insert(records.end(), group.begin(), group.end());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].owner, static_cast<oAny*>(board->FindSignal("S1")))
      << "the larger via of the signal first";
  EXPECT_EQ(records[0].x, 20 * Mm);
  EXPECT_EQ(records[0].y, 20 * Mm);
  EXPECT_EQ(records[1].owner, nullptr) << "the board's own via";
  EXPECT_TRUE(records[1].object && records[1].object->ToVia());
  const auto holes = collector.GetDrillGroups(-1, {NPTH}, 255, 255);
  ASSERT_EQ(holes.size(), 2u);
  EXPECT_EQ(holes[0].front().owner, static_cast<oAny*>(board->FindElement("E2")));
  EXPECT_EQ(holes[0].front().x, 30 * Mm) << "the placed package's hole, in board coordinates";
  EXPECT_EQ(holes[1].front().owner, nullptr);
  const auto pads = collector.GetDrillGroups(-1, {PTH}, 255, 255);
  ASSERT_EQ(pads.size(), 2u);
  EXPECT_EQ(pads[0].front().owner, static_cast<oAny*>(board->FindElement("E1")));
  EXPECT_EQ(pads[0].front().x, 8 * Mm) << "pad 1 at x -2 of the element at 10";
  EXPECT_EQ(pads[1].front().x, 12 * Mm);
  EXPECT_EQ(collector.GetDrillCount(), 6);
  EXPECT_EQ(collector.CountDrills(VIA), 2);
  EXPECT_EQ(collector.CountDrills(NPTH), 2);
  EXPECT_EQ(collector.CountDrills(PTH), 2);

  addBoardVia(1 * Mm, 1 * Mm);
  EXPECT_EQ(collector.GetDrillCount(), 6) << "an edit goes unseen until the flags are reset";
  EXPECT_EQ(Describe(collector.GetDrillGroups(0, {VIA}, 255, 255)), "600V1-16 | 400V1-16");
  collector.ResetFlags();
  EXPECT_EQ(collector.GetDrillCount(), 7);
  EXPECT_EQ(Describe(collector.GetDrillGroups(0, {VIA}, 255, 255)), "1000V1-16 | 600V1-16 | 400V1-16");

  // Without a board the earlier values stay.
  collector.SetDrawing(nullptr);
  EXPECT_EQ(collector.GetDrillCount(), 7);
  // A new drawing with a board but no holes, unlike the null drawing before it, makes the
  // collector start over: the count falls from 7 to 0 without a call to ResetFlags.
  oDrawing empty;
  empty.InitNewDrawing(QStringLiteral("e"), emBoard);
  collector.SetDrawing(&empty);
  EXPECT_EQ(collector.GetDrillCount(), 0);
}

TEST(DrillCollector, GroupsByDiameterAgainstTheLargestAndBySpan)
{
  cMessageAnswers answers;
  auto loaded = GroupingBoard();
  ASSERT_TRUE(loaded.drawing) << qPrintable(loaded.report);
  // The tolerance is in board units, like the diameters. start and end select the layer span,
  // where 255 accepts any layer: with 255 and 2 only the end layer has to match.
  struct tCase {
    const char* name;
    int32_t tolerance;
    std::vector<int32_t> types;
    int32_t start, end;
    const char* groups;
  };
  // The tolerance of 16000 units is 50 micrometres. 960 is 40 below the largest, 1000, and joins
  // it; 940 is 60 below and opens a new group, though it is only 20 below its neighbour. 1000000
  // units are 3125 micrometres, more than any difference on this board, so only a change of span
  // can split those runs.
  const std::vector<tCase> cases = {
      {"pads and through vias of one size share a group", 0, {PTH, VIA}, 1, 16, "800P1-16 800P1-16 800V1-16"},
      {"the blind span comes first and apart",
       0,
       {PTH, VIA},
       255,
       255,
       "800V1-2 | 800P1-16 800P1-16 800V1-16"},
      {"types are taken in list order", 0, {VIA, PTH}, 255, 255, "800V1-2 | 800V1-16 800P1-16 800P1-16"},
      {"measured against the largest, not the neighbour",
       16000,
       {NPTH},
       255,
       255,
       "1000N1-16 960N1-16 | 940N1-16"},
      {"tolerance 0 groups equal sizes only", 0, {NPTH}, 255, 255, "1000N1-16 | 960N1-16 | 940N1-16"},
      {"tolerance -1 gives one group per drill",
       -1,
       {PTH, VIA},
       255,
       255,
       "800V1-2 | 800P1-16 | 800P1-16 | 800V1-16"},
      {"no types, no groups", 0, {}, 255, 255, ""},
      {"1 to 16 takes pads, holes and through vias",
       1000000,
       {PTH, NPTH, VIA},
       1,
       16,
       "1000N1-16 960N1-16 940N1-16 800P1-16 800P1-16 800V1-16"},
      {"255 to 255 takes every span; a span that differs splits the run",
       1000000,
       {PTH, NPTH, VIA},
       255,
       255,
       "1000N1-16 960N1-16 940N1-16 | 800V1-2 | 800P1-16 800P1-16 800V1-16"},
      {"only the end layer given", 0, {VIA}, 255, 2, "800V1-2"},
  };
  // One collector answers every case, so a query that sorted or filtered the collected records in
  // place could disturb the ones after it.
  cDrillCollector collector(loaded.drawing.get());
  for (const tCase& c : cases)
    EXPECT_EQ(Describe(collector.GetDrillGroups(c.tolerance, c.types, c.start, c.end)), c.groups) << c.name;

  const auto groups = collector.GetDrillGroups(0, {PTH, VIA}, 1, 16);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_TRUE(
      WriteDrillTableCsv(groups, QLatin1Char(',')).value(1).startsWith("true,false,true,3,1,16,0.800000,"))
      << qPrintable(WriteDrillTableCsv(groups, QLatin1Char(',')).value(1));

  EXPECT_EQ(collector.GetDrillRange({NPTH}), std::make_pair(940 * Um, 1 * Mm));
  EXPECT_EQ(collector.GetDrillRange({PTH, NPTH}), std::make_pair(800 * Um, 1 * Mm));
  EXPECT_EQ(collector.GetDrillRange({}), std::make_pair(0, 0));
  EXPECT_EQ(collector.GetDrillRange({7}), std::make_pair(0, 0)) << "a type that no drill has";

  const tDrillGroup empty;
  // An empty group answers 0 for its maximum and the largest int32_t for its minimum, so its
  // minimum is above its maximum. Code that shows these numbers has to leave out empty groups
  // first.
  EXPECT_EQ(empty.GetMaxDiameter(), 0);
  EXPECT_EQ(empty.GetMinDiameter(), 2147483647);
  EXPECT_FALSE(empty.HasDrillType(PTH));
  EXPECT_TRUE(groups[0].HasDrillType(VIA));
  EXPECT_FALSE(groups[0].HasDrillType(NPTH));

  // The fly-out keeps groups in item data.
  const QVariant stored = QVariant::fromValue(groups[0]);
  EXPECT_STREQ(stored.typeName(), "tDrillGroup");
  EXPECT_EQ(Describe({stored.value<tDrillGroup>()}), "800P1-16 800P1-16 800V1-16");
}

TEST(DrillCollector, CountsComponentsAndSmdPadsPerSide)
{
  // Components are counted by the side of their element, SMD pads by the side each one ends up on,
  // so a single element can add to the pads of both sides.
  struct tCase {
    const char* name;
    QString elements;
    uint32_t top, bottom, smdTop, smdBottom, thtTop, thtBottom, padsTop, padsBottom;
  };
  // In the last case A and C stand on top, B and D at the bottom. A gives two SMD pads on top, B
  // one on each side and C one on top, which makes 2 + 1 + 1 = 4 on top and 1 at the bottom; D has
  // none.
  const std::vector<tCase> cases = {
      {"an SMD package on top", Element("E", "SMD2", 10, 10), 1, 0, 1, 0, 0, 0, 2, 0},
      {"a mirrored SMD element is all bottom", Element("E", "SMD2", 10, 10, "MR0"), 0, 1, 0, 1, 0, 0, 0, 2},
      {"an SMD on layer 16 of a mirrored element lies on top", Element("E", "SMD16", 10, 10, "MR0"), 0, 1, 0,
       1, 0, 0, 1, 1},
      {"an SMD on layer 16 of an unmirrored element lies at the bottom", Element("E", "SMD16", 10, 10), 1, 0,
       1, 0, 0, 0, 1, 1},
      {"a mixed package counts as through-hole only", Element("E", "MIX", 10, 10), 1, 0, 0, 0, 1, 0, 1, 0},
      {"a mirrored through-hole element", Element("E", "TH", 10, 10, "MR90"), 0, 1, 0, 0, 0, 1, 0, 0},
      {"a package without contacts counts for its side only", Element("E", "HOLE", 10, 10), 1, 0, 0, 0, 0, 0,
       0, 0},
      {"several elements add up",
       Element("A", "SMD2", 10, 10) + Element("B", "SMD16", 20, 10, "MR0") + Element("C", "MIX", 30, 10) +
           Element("D", "TH", 40, 10, "MR0"),
       2, 2, 1, 1, 1, 1, 4, 1},
  };
  for (const tCase& c : cases) {
    cMessageAnswers answers;
    auto loaded = Board(c.elements, QString());
    ASSERT_TRUE(loaded.drawing) << c.name << qPrintable(loaded.report);
    cDrillCollector collector(loaded.drawing.get());
    EXPECT_EQ(collector.GetTopComponentCount(), c.top) << c.name;
    EXPECT_EQ(collector.GetBottomComponentCount(), c.bottom) << c.name;
    EXPECT_EQ(collector.GetTopSmdComponentCount(), c.smdTop) << c.name;
    EXPECT_EQ(collector.GetBottomSmdComponentCount(), c.smdBottom) << c.name;
    EXPECT_EQ(collector.GetTopThtComponentCount(), c.thtTop) << c.name;
    EXPECT_EQ(collector.GetBottomThtComponentCount(), c.thtBottom) << c.name;
    EXPECT_EQ(collector.GetTopSmdPadCount(), c.padsTop) << c.name;
    EXPECT_EQ(collector.GetBottomSmdPadCount(), c.padsBottom) << c.name;
  }
}

TEST(DrillCollector, OutlineSignalsAndDensities)
{
  cMessageAnswers answers;
  // Several wires compete for the smallest width. Those of 0.05 mm on layer 19 and 0.01 mm on
  // layer 21 are the thinnest but do not count; of the copper ones, 0.2, 0.3 and 0.15 mm, the
  // board's own wire on layer 2 wins.
  auto loaded = Board(Element("A", "SMD2", 10, 10) + Element("B", "SMD2", 20, 10, "MR0"),
                      Signal("S1", Wire(0, 0, 10, 0, 0.2, 1) + Wire(10, 0, 10, 10, 0.05, 19)) +
                          Signal("S2", Wire(0, 5, 10, 5, 0.3, 16)),
                      Outline(0, 0, 100, 50) + Wire(0, 0, 5, 5, 0.01, 21) + Wire(0, 0, 5, 5, 0.15, 2));
  ASSERT_TRUE(loaded.drawing) << qPrintable(loaded.report);
  cDrillCollector collector(loaded.drawing.get());
  EXPECT_TRUE(collector.HasBoardOutline());
  EXPECT_EQ(collector.GetBoundingBox(), cBox(0, 0, 100 * Mm, 50 * Mm));
  // 5000.0 stands first so that the product is computed in double: Mm * Mm is about 1.02e11, far
  // beyond int32_t. The outline is a plain rectangle, so board area and box area agree.
  EXPECT_DOUBLE_EQ(collector.GetBoardArea(), 5000.0 * Mm * Mm);
  EXPECT_DOUBLE_EQ(collector.GetBoundingBoxArea(), 5000.0 * Mm * Mm);
  // 50 square centimetres.
  EXPECT_NEAR(collector.GetTopSmdPadDensity(), 2 / 50.0, 1e-12);
  // Densities are per square centimetre. B is mirrored and brings its two pads to the bottom,
  // which gives 2 / 50 = 0.04; one component on each side gives 0.02.
  EXPECT_NEAR(collector.GetBottomSmdPadDensity(), 2 / 50.0, 1e-12);
  EXPECT_NEAR(collector.GetTopComponentDensity(), 1 / 50.0, 1e-12);
  EXPECT_NEAR(collector.GetBottomComponentDensity(), 1 / 50.0, 1e-12);
  EXPECT_EQ(collector.GetSignalCount(), 2);
  EXPECT_EQ(collector.GetMinTraceWidth(), 150 * Um) << "copper wires only, of signals and the board";

  cMessageAnswers bareAnswers;
  auto bare = Board(QString(), QString());
  ASSERT_TRUE(bare.drawing) << qPrintable(bare.report);
  cDrillCollector bareCollector(bare.drawing.get());
  EXPECT_FALSE(bareCollector.HasBoardOutline());
  EXPECT_EQ(bareCollector.GetBoardArea(), 0);
  EXPECT_TRUE(bareCollector.GetBoundingBox().IsEmpty());
  // The empty box is inverted, from +2000 mm down to -2000 mm, so uniting it with a first point
  // replaces all four sides. Its width and height are both negative and their product would be
  // positive, so the area of 0 needs a case of its own.
  EXPECT_EQ(bareCollector.GetBoundingBox(), cBox(640000000, 640000000, -640000000, -640000000));
  EXPECT_EQ(bareCollector.GetBoundingBoxArea(), 0);
  EXPECT_EQ(bareCollector.GetSignalCount(), 0);
  EXPECT_EQ(bareCollector.GetMinTraceWidth(), 2147483647);
}

TEST(DrillCollector, LayerStackGivesCopperLayersSpansAndThickness)
{
  struct tCase {
    const char* setup;
    std::vector<uint32_t> layers;
    std::vector<std::pair<int32_t, int32_t>> spans;
  };
  // Spans come in ascending order of start layer and then end layer. In the second setup the inner
  // brackets give 1-2 and 15-16, and the whole stack adds 1-16.
  const std::vector<tCase> cases = {
      {"(1*16)", {1, 16}, {{1, 16}}},
      {"((1*2)+(15*16))", {1, 2, 15, 16}, {{1, 2}, {1, 16}, {15, 16}}},
  };
  for (const tCase& c : cases) {
    cMessageAnswers answers;
    auto loaded = Board(QString(), QString());
    ASSERT_TRUE(loaded.drawing) << qPrintable(loaded.report);
    cDesignRules& rules = *loaded.drawing->GetDesignRules();
    rules.SetLayerSetup(QString::fromLatin1(c.setup));
    loaded.drawing->ApplyLayerStack();
    // The expected thickness is the copper of each used layer plus the isolation below each one
    // but the last. For layers 1, 2, 15 and 16 that reads copper entries 0, 1, 14 and 15 and
    // isolation entries 0, 1 and 14; the gap between 2 and 15 is entry 1.
    int32_t thickness = 0;
    for (size_t i = 0; i < c.layers.size(); ++i)
      thickness +=
          rules.mtCopper[c.layers[i] - 1] + (i + 1 < c.layers.size() ? rules.mtIsolate[c.layers[i] - 1] : 0);
    cDrillCollector collector(loaded.drawing.get());
    EXPECT_EQ(collector.GetCopperLayers(), c.layers) << c.setup;
    EXPECT_EQ(collector.GetCopperLayerCount(), int32_t(c.layers.size())) << c.setup;
    EXPECT_EQ(collector.GetLayerSpans(), c.spans) << c.setup;
    EXPECT_EQ(collector.GetBoardThickness(), thickness) << c.setup;
  }
}

TEST(DrillCollector, DrillTableAsCsvAndJson)
{
  cMessageAnswers answers;
  auto bare = Board(QString(), QString());
  ASSERT_TRUE(bare.drawing) << qPrintable(bare.report);
  cDrillCollector bareCollector(bare.drawing.get());
  const auto none = bareCollector.GetDrillGroups(0, {PTH, NPTH, VIA}, 255, 255);
  const QString header =
      QStringLiteral("via,NPTH,PTH,count,start_layer,end_layer,metric_min_mm,metric_max_mm,"
                     "imperial_min_in,imperial_max_in,positions_mm,positions_in");
  EXPECT_EQ(WriteDrillTableCsv(none, QLatin1Char(',')), QStringList(header));
  EXPECT_EQ(DrillGroupsToJson(none).toObject(), (QJsonObject{{"drill_groups", QJsonArray()}, {"count", 0}}));

  auto loaded = Board(Element("E1", "TH", 10, 10), Signal("S1", Via(20, 20, 0.8, "1-2")));
  ASSERT_TRUE(loaded.drawing) << qPrintable(loaded.report);
  cDrillCollector collector(loaded.drawing.get());
  std::vector<tDrillGroup> groups = collector.GetDrillGroups(0, {PTH, VIA}, 255, 255);
  groups.insert(groups.begin(), tDrillGroup());
  // The blind via comes before the pads of equal size, and the empty group gets no row. Inches are
  // millimetres divided by 25.4: 20 / 25.4 = 0.787402. A space parts the coordinates of a position
  // and positions follow each other without the separator, so a row keeps its twelve columns
  // however many drills it has.
  EXPECT_EQ(WriteDrillTableCsv(groups, QLatin1Char(';')),
            QStringList({QString(header).replace(QLatin1Char(','), QLatin1Char(';')),
                         "true;false;false;1;1;2;0.800000;0.800000;0.031496;0.031496;(20.000000 20.000000);"
                         "(0.787402 0.787402)",
                         "false;false;true;2;1;16;0.800000;0.800000;0.031496;0.031496;(8.000000 10.000000)"
                         "(12.000000 10.000000);(0.314961 0.393701)(0.472441 0.393701)"}));

  const QJsonObject json = DrillGroupsToJson(groups).toObject();
  EXPECT_EQ(json.value("count").toInt(), 3) << "the empty group counts, though it is not listed";
  const QJsonArray listed = json.value("drill_groups").toArray();
  ASSERT_EQ(listed.size(), 2);
  const QJsonObject via = listed[0].toObject();
  // A QJsonValue compares its kind too: counts and layers must be numbers, while lengths must be
  // text with six decimals. A mil is 0.0254 mm, so 0.8 mm is 31.496063.
  EXPECT_EQ(via.value("count"), QJsonValue(1));
  EXPECT_EQ(via.value("max_diameter_mm"), QJsonValue("0.800000"));
  EXPECT_EQ(via.value("min_diameter_mm"), QJsonValue("0.800000"));
  EXPECT_EQ(via.value("max_diameter_mil"), QJsonValue("31.496063"));
  EXPECT_EQ(via.value("min_diameter_mil"), QJsonValue("31.496063"));
  EXPECT_EQ(via.value("drills").toArray().first().toObject(), (QJsonObject{{"start_layer", 1},
                                                                           {"end_layer", 2},
                                                                           {"diameter_mm", "0.800000"},
                                                                           {"diameter_mil", "31.496063"},
                                                                           {"drill_type", "VIA"},
                                                                           {"x_mm", "20.000000"},
                                                                           {"y_mm", "20.000000"},
                                                                           {"x_mil", "787.401575"},
                                                                           {"y_mil", "787.401575"}}));
  const QJsonArray pads = listed[1].toObject().value("drills").toArray();
  ASSERT_EQ(pads.size(), 2);
  EXPECT_EQ(pads[0].toObject().value("drill_type"), QJsonValue("PTH"));
  EXPECT_EQ(pads[1].toObject().value("x_mm"), QJsonValue("12.000000"));
  tDrill odd;
  odd.type = 9;
  EXPECT_FALSE(DrillToJson(odd).contains("drill_type")) << "an unknown kind is not named";
  odd.type = NPTH;
  EXPECT_EQ(DrillToJson(odd).value("drill_type"), QJsonValue("NPTH"));
}

TEST(DrillCollector, PreviewsDrawTheOutlineAndTheDrillsInMarkerMode)
{
  cMessageAnswers answers;
  auto loaded = Board(Element("E1", "TH", 10, 10), Signal("S1", Via(20, 20, 0.6)),
                      Outline(0, 0, 40, 30) + Outline(30, 5, 35, 10));
  ASSERT_TRUE(loaded.drawing) << qPrintable(loaded.report);
  // The element only leads the drawing functions to their board: the dots expected below include
  // the via of S1, which is no part of E1.
  const oAny* element = loaded.Board()->FindElement("E1");
  using tItem = cRecordingDevice::tItem;

  cRecordingDevice outline;
  DrawBoardOutline(element, outline);
  ASSERT_EQ(outline.items.size(), 4u) << "four sides, no line back from the closing point";
  std::vector<tPoint> corners;
  for (const tItem& item : outline.items) {
    EXPECT_EQ(item.kind, 'L');
    EXPECT_EQ(item.size, 81280);
    EXPECT_EQ(item.layer, 20);
    EXPECT_FALSE(item.marker);
    corners.push_back(tPoint(item.x1, item.y1));
  }
  for (size_t i = 0; i < 4; ++i)
    EXPECT_TRUE(tPoint(outline.items[i].x2, outline.items[i].y2) == corners[(i + 1) % 4])
        << "joined at " << i;
  cBox box;
  for (const tPoint& p : corners)
    box.Unite(cBox(p.x, p.y, p.x, p.y));
  EXPECT_EQ(box, cBox(0, 0, 40 * Mm, 30 * Mm));

  cRecordingDevice cutouts;
  DrawBoardCutouts(loaded.drawing->GetBoard(), cutouts);
  ASSERT_EQ(cutouts.items.size(), 4u);
  cBox cutoutBox;
  for (const tItem& item : cutouts.items) {
    EXPECT_EQ(item.size, 81280);
    EXPECT_EQ(item.layer, 20);
    cutoutBox.Unite(cBox(item.x1, item.y1, item.x1, item.y1));
  }
  EXPECT_EQ(cutoutBox, cBox(30 * Mm, 5 * Mm, 35 * Mm, 10 * Mm));

  cRecordingDevice holes;
  DrawDrillHoles(element, holes, {PTH, NPTH, VIA}, 255, 255);
  // Dots come largest first, the two 0.8 mm pads before the 0.6 mm via. The board has no NPTH
  // drill, so listing that type adds nothing.
  const std::vector<tItem> expected = {
      {'D', 8 * Mm, 10 * Mm, 0, 0, 800 * Um, 2, true},
      {'D', 12 * Mm, 10 * Mm, 0, 0, 800 * Um, 2, true},
      {'D', 20 * Mm, 20 * Mm, 0, 0, 600 * Um, 2, true},
  };
  EXPECT_EQ(holes.items, expected);
  EXPECT_FALSE(holes.IsMarkerMode()) << "switched off after each dot";

  cRecordingDevice vias;
  DrawDrillHoles(element, vias, {VIA}, 1, 16);
  EXPECT_EQ(vias.items.size(), 1u);
}

} // namespace DrillCollectorTest

// While the scope lives the holes collected first for a board serve every collector of
// that board, so an edit then goes unseen; another board is collected by itself, and
// once the outermost scope ends every collector walks its board again.
TEST(DrillCollector, KeptHolesServeOnlyTheirOwnBoardAndOnlyWhileTheScopeLives)
{
  using namespace DrillCollectorTest;
  cMessageAnswers answers;
  auto first = Board(Element("E1", "TH", 10, 10), Signal("S1", Via(20, 20, 0.6)), Hole(40, 40, 2));
  auto second = Board(Element("E1", "HOLE", 30, 30), Signal("S1", Via(20, 20, 0.8) + Via(25, 20, 0.8)), QString());
  ASSERT_TRUE(first.drawing) << qPrintable(first.report);
  ASSERT_TRUE(second.drawing) << qPrintable(second.report);
  // Each call builds a collector that is gone when the statement ends, so holes that a later call
  // finds unchanged after an edit cannot come from the collector itself; the scope has kept them.
  const auto describe = [](oDrawing* drawing) {
    return Describe(cDrillCollector(drawing).GetDrillGroups(-1, {VIA, NPTH, PTH}, 255, 255));
  };
  const QString firstAlone = describe(first.drawing.get());
  const QString secondAlone = describe(second.drawing.get());
  // Holes of all three kinds on the first, and none alike on the second.
  for (const char* kind : {"V1-16", "N1-16", "P1-16"})
    EXPECT_TRUE(firstAlone.contains(QLatin1String(kind))) << qPrintable(firstAlone);
  // If the two boards gave the same text, the check of the second board inside the scope could not
  // notice that it was served the holes of the first.
  ASSERT_NE(firstAlone, secondAlone);
  const auto addVia = [](oBoard* board) {
    auto* via = new oVia(board);
    via->Set(5 * Mm, 5 * Mm, 0, 400 * Um, 0, ThroughViaSpan, false);
    board->Insert(via);
  };
  {
    const cKeptDrillsScope outer;
    EXPECT_EQ(describe(first.drawing.get()), firstAlone);
    addVia(first.Board());
    {
      const cKeptDrillsScope inner;
      EXPECT_EQ(describe(first.drawing.get()), firstAlone) << "kept from the first collection";
      EXPECT_EQ(describe(second.drawing.get()), secondAlone) << "another board is collected by itself";
    }
    // The inner scope has ended here; if its end dropped the kept holes, the via added above would
    // show.
    EXPECT_EQ(describe(first.drawing.get()), firstAlone) << "kept until the outermost scope ends";
  }
  // The smallest via comes last.
  EXPECT_EQ(describe(first.drawing.get()), firstAlone + " | 400V1-16");
  EXPECT_EQ(describe(second.drawing.get()), secondAlone);
}
