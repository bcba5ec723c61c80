// What the exchange exporter collects from boards built in code: the worker layers, the
// copper of contacts, wires, pours and vias per layer and signal with its arcs, the
// drills, the outline with its cut-outs and raw objects, and the same data whether the
// workers run at once or one after the other.
#include "analytics_recorder.h"
#include "cam_ui/processor/bxml.h"

#include "cam_ui/mfgpreviewcolors.h"
#include "cam_ui/processor/dxf.h"
#include "kelvorc.h"
#include "model/o_board.h"
#include "model/o_boardshape.h"
#include "model/o_drawin.h"
#include "webapi/googleanalytics.h"

#include "bxml_board.h"
#include "message_answers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace BxmlCollectTest {

using BxmlTest::Board;
using BxmlTest::ContactRef;
using BxmlTest::Element;
using BxmlTest::Exporter;
using BxmlTest::Signal;
using BxmlTest::UnitsPerMm;
using BxmlTest::Via;
using BxmlTest::Wire;

QStringList GroupNames(const cBxmlBoard& data)
{
  QStringList names;
  for (const QVariant& group : data.GetGroupNames())
    names << group.toString();
  return names;
}

const std::vector<tBxmlPolygon>& PolygonsOf(const cBxmlBoard& data, const QString& group)
{
  static const std::vector<tBxmlPolygon> none;
  const auto found = data.GetPolygonGroups().find(group);
  return found == data.GetPolygonGroups().end() ? none : found->second;
}

const std::vector<tBxmlCircle>& CirclesOf(const cBxmlBoard& data, const QString& group)
{
  static const std::vector<tBxmlCircle> none;
  const auto found = data.GetCircleGroups().find(group);
  return found == data.GetCircleGroups().end() ? none : found->second;
}

// Runs the copper passes of the exporter.
void CollectCopperOf(BxmlTest::tExport& run)
{
  cMessageAnswers answers;
  run.exporter->CollectCopper();
}

double AbsoluteArea(const ClipperLib::Paths& paths)
{
  double area = 0;
  for (const ClipperLib::Path& path : paths)
    area += ClipperLib::Area(path);
  return std::fabs(area);
}

// The area a polygon with bulges encloses: its straight polygon plus the circle
// segments its arcs add.
double AreaWithArcs(const tBxmlPolygon& polygon)
{
  const size_t n = polygon.vertices.size();
  double twice = 0, segments = 0;
  for (size_t i = 0; i < n; ++i) {
    const auto& p = polygon.vertices[i];
    const auto& q = polygon.vertices[(i + 1) % n];
    twice += double(p.X) * double(q.Y) - double(q.X) * double(p.Y);
    const double bulge = i < polygon.bulges.size() ? polygon.bulges[i] : 0;
    if (bulge == 0)
      continue;
    const double chord = std::hypot(double(q.X - p.X), double(q.Y - p.Y));
    const double sweep = 4 * std::atan(bulge);
    const double radius = chord / (2 * std::sin(std::fabs(sweep) / 2));
    segments += (sweep > 0 ? 1 : -1) * radius * radius / 2 * (std::fabs(sweep) - std::sin(std::fabs(sweep)));
  }
  return std::fabs(twice / 2 + segments);
}

TEST(BxmlCollect, TheWorkerLayersAreTheFixedSixThenTheActiveInnerOnes)
{
  const struct {
    QList<int> inner;
    std::vector<int> layers;
  } cases[] = {
      {{}, {1, 16, 17, 18, 29, 30}},
      {{5, 2}, {1, 16, 17, 18, 29, 30, 2, 5}},
      {{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
       {1, 16, 17, 18, 29, 30, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
  };
  for (const auto& c : cases) {
    const auto loaded = Board(QString(), QString(), QString(), c.inner);
    ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
    EXPECT_EQ(Exporter(loaded)->exporter->GetCopperLayers(), c.layers);
  }
}

TEST(BxmlCollect, ARoundSmdWithoutSignalIsACircleAndWithOneItsArcsComeBack)
{
  const auto plain = Board(Element("S1", "SQ", 10, 10), QString());
  auto free = Exporter(plain);
  CollectCopperOf(*free);
  const std::vector<tBxmlCircle>& circles = CirclesOf(free->Data(), QStringLiteral("1_copper"));
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_EQ(circles[0].diameter, int32_t(2 * UnitsPerMm));
  EXPECT_EQ(circles[0].x, int32_t(10 * UnitsPerMm));
  EXPECT_TRUE(PolygonsOf(free->Data(), QStringLiteral("1_copper")).empty());
  // Its stop mask gives layer 29 its own circle, of the mask's size.
  ASSERT_EQ(CirclesOf(free->Data(), QStringLiteral("29_copper")).size(), 1u);
  EXPECT_GT(CirclesOf(free->Data(), QStringLiteral("29_copper"))[0].diameter, 0);

  // A rectangular SMD with rounded corners, connected: its contour's corners are arcs.
  const char* const roundedLibrary =
      "<libraries>\n<library name=\"lib\">\n<packages>\n<package name=\"RR\">\n"
      "<smd name=\"1\" x=\"0\" y=\"0\" dx=\"4\" dy=\"2\" layer=\"1\" roundness=\"50\"/>\n"
      "</package>\n<package name=\"SQ\">\n<smd name=\"1\" x=\"0\" y=\"0\" dx=\"2\" dy=\"2\" layer=\"1\" roundness=\"100\"/>\n"
      "</package>\n</packages>\n</library>\n</libraries>\n";
  for (const char* package : {"SQ", "RR"}) {
    SCOPED_TRACE(package);
    const auto connected = Board(Element("S1", package, 10, 10), Signal(QStringLiteral("N"), ContactRef("S1", "1")),
                                 QString(), {}, QString::fromLatin1(roundedLibrary));
    auto run = Exporter(connected);
    CollectCopperOf(*run);
    EXPECT_TRUE(CirclesOf(run->Data(), QStringLiteral("1_copper")).empty());
    const std::vector<tBxmlPolygon>& polygons = PolygonsOf(run->Data(), QStringLiteral("1_copper"));
    ASSERT_EQ(polygons.size(), 1u);
    const tBxmlPolygon& polygon = polygons[0];
    ASSERT_EQ(polygon.bulges.size(), polygon.vertices.size());
    std::vector<double> arcs;
    for (const double bulge : polygon.bulges)
      if (bulge != 0)
        arcs.push_back(4 * std::atan(bulge));
    // Every rounded corner comes back as one quarter circle: the round square as four
    // of them, the rectangle as four between its straight sides.
    ASSERT_EQ(arcs.size(), 4u);
    for (const double angle : arcs)
      EXPECT_NEAR(std::fabs(std::tan(angle / 4)), 0.414214, 1e-3) << angle;
    if (std::string(package) == "SQ") {
      EXPECT_EQ(polygon.vertices.size(), 4u);
      for (const auto& p : polygon.vertices)
        EXPECT_NEAR(std::hypot(double(p.X) - 10 * UnitsPerMm, double(p.Y) - 10 * UnitsPerMm), UnitsPerMm, 8000);
    }
    // The arcs enclose what the union does, within the recovery's tolerance along the rim.
    const double exact = std::string(package) == "SQ" ? M_PI * UnitsPerMm * UnitsPerMm
                                                      : (8 - (4 - M_PI) * 0.5 * 0.5) * UnitsPerMm * UnitsPerMm;
    EXPECT_NEAR(AreaWithArcs(polygon), exact, 8000.0 * 2 * M_PI * UnitsPerMm);
  }
}

TEST(BxmlCollect, PadsCountOnlyOnTheirLayersAndLayer18TakesVias)
{
  const auto loaded = Board(Element("P", "TH", 10, 10) + Element("S", "SMD", 30, 10),
                            Signal(QStringLiteral("V"), Via(50, 10, 0.6, "1-16")), QString(), {2});
  auto run = Exporter(loaded);
  CollectCopperOf(*run);
  const cBxmlBoard& data = run->Data();
  // Two unconnected pads on the outer and pad layers, the SMD on its side only.
  EXPECT_EQ(PolygonsOf(data, QStringLiteral("1_copper")).size(), 3u + 1u);
  EXPECT_EQ(PolygonsOf(data, QStringLiteral("16_copper")).size(), 2u + 1u);
  EXPECT_EQ(PolygonsOf(data, QStringLiteral("17_copper")).size(), 2u);
  // Inner layers and the via layer get no pad copper, only the via.
  EXPECT_EQ(PolygonsOf(data, QStringLiteral("2_copper")).size(), 1u);
  EXPECT_EQ(PolygonsOf(data, QStringLiteral("18_copper")).size(), 1u);
  // The stop masks: both pads and the SMD on the top side, both pads on the bottom.
  EXPECT_GE(PolygonsOf(data, QStringLiteral("29_copper")).size(), 3u);
  EXPECT_GE(PolygonsOf(data, QStringLiteral("30_copper")).size(), 2u);
  // The via's ring on layer 18 is its layer 1 shape, its arcs restored.
  for (const tBxmlPolygon& polygon : PolygonsOf(data, QStringLiteral("18_copper")))
    EXPECT_GE(std::count_if(polygon.bulges.begin(), polygon.bulges.end(), [](double b) { return b != 0; }), 2);

  // An SMD without stop mask adds to its copper layer and nothing to the mask layer.
  const auto bare = Board(Element("P", "TH", 10, 10) + Element("S", "SMD", 30, 10) + Element("N", "NOSTOP", 40, 10),
                          Signal(QStringLiteral("V"), Via(50, 10, 0.6, "1-16")), QString(), {2});
  auto more = Exporter(bare);
  CollectCopperOf(*more);
  EXPECT_EQ(PolygonsOf(more->Data(), QStringLiteral("1_copper")).size(), 5u);
  EXPECT_EQ(PolygonsOf(more->Data(), QStringLiteral("29_copper")).size(), PolygonsOf(data, QStringLiteral("29_copper")).size());
}

TEST(BxmlCollect, APadWithACustomShapeExportsItsUnionOnItsPadLayers)
{
  const auto loaded = Board(Element("C", "POUR", 10, 10), QString());
  auto run = Exporter(loaded);
  CollectCopperOf(*run);
  // The package polygon of 4 by 2 mm (drawn with 0.2 mm) around the pad of 2.4 mm, which
  // reaches its outline: their area on layer 1 and, through the pad layer, on 17; on 16
  // only the pad's circle.
  const double square = UnitsPerMm * UnitsPerMm;
  const struct {
    const char* group;
    double least, most;
  } cases[] = {{"1_copper", 9.0, 9.6}, {"17_copper", 9.0, 9.6}, {"16_copper", 4.45, 4.55}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group);
    const std::vector<tBxmlPolygon>& polygons = PolygonsOf(run->Data(), QString::fromLatin1(c.group));
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_GE(AreaWithArcs(polygons[0]) / square, c.least);
    EXPECT_LE(AreaWithArcs(polygons[0]) / square, c.most);
  }
}

TEST(BxmlCollect, ViasReachOnlyActiveLayersOfTheirSpan)
{
  const struct {
    const char* extent;
    QList<int> active;
    bool onThree;
    bool onEighteen;
  } cases[] = {{"1-2", {2, 3}, false, true},
               {"1-16", {2}, false, true},
               {"1-16", {2, 3}, true, true},
               // Layer 18 shows a via's layer 1 shape, which a buried via has not.
               {"3-16", {3}, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extent);
    const auto loaded = Board(QString(), Signal(QStringLiteral("V"), Via(5, 5, 0.4, c.extent)), QString(), c.active);
    auto run = Exporter(loaded);
    CollectCopperOf(*run);
    EXPECT_EQ(!PolygonsOf(run->Data(), QStringLiteral("3_copper")).empty(), c.onThree);
    EXPECT_EQ(!PolygonsOf(run->Data(), QStringLiteral("18_copper")).empty(), c.onEighteen);
  }
}

TEST(BxmlCollect, SignalGroupsAreNamedByOptionPolygonAndCleanedName)
{
  const QString routed = Wire(0, 0, 10, 0, 0.4, 1);
  const struct {
    const char* name;
    QString signal;
    bool individual;
    const char* group;
  } cases[] = {
      {"GND/1 on its own", Signal(QStringLiteral("GND/1"), routed), true, "1_copper_GND1"},
      {"nothing left of the name", Signal(QStringLiteral("/()"), routed), true, "1_copper_"},
      {"brackets and dashes stay", Signal(QStringLiteral("D[0]-A_\u00c9"), routed), true, "1_copper_D[0]-A_\u00c9"},
      {"a pour", Signal(QStringLiteral("GND"), BxmlTest::Polygon(0, 0, 20, 20, 0.4, 1)), false, "1_copper_polygon"},
      {"plain tracks", Signal(QStringLiteral("GND"), routed), false, "1_copper"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto loaded = Board(QString(), c.signal, BxmlTest::Rectangle(-5, -5, 30, 30));
    ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
    auto run = Exporter(loaded, c.individual);
    CollectCopperOf(*run);
    EXPECT_EQ(GroupNames(run->Data()), QStringList{QString::fromUtf8(c.group)});
  }
  // Cleaned names that differ only in case land in one group.
  const auto twins = Board(QString(), Signal(QStringLiteral("Gnd"), routed) + Signal(QStringLiteral("GND!"), Wire(0, 5, 10, 5, 0.4, 1)));
  auto run = Exporter(twins, true);
  CollectCopperOf(*run);
  // Filed under the spelling of the signal the worker met first.
  const QString first = twins.Board()->GetSignals().First()->GetName();
  EXPECT_EQ(GroupNames(run->Data()), QStringList{QStringLiteral("1_copper_") + CleanDxfLayerName(first)});
  EXPECT_EQ(PolygonsOf(run->Data(), QStringLiteral("1_COPPER_GND")).size(), 2u);
}

TEST(BxmlCollect, UnionsMatchAClipperReferenceWithinTheArcTolerance)
{
  // Two tracks crossing and a round pad on one of them.
  const auto loaded = Board(Element("P", "TH", 20, 0),
                            Signal(QStringLiteral("N"), Wire(0, 0, 22, 0, 0.5, 1) + Wire(10, -10, 10, 10, 0.3, 1) +
                                                              ContactRef("P", "2")));
  auto run = Exporter(loaded);
  CollectCopperOf(*run);
  const std::vector<tBxmlPolygon>& polygons = PolygonsOf(run->Data(), QStringLiteral("1_copper"));

  // The reference: the same shapes offset and united by Clipper directly.
  ClipperLib::Clipper reference;
  const auto stroke = [&](double x1, double y1, double x2, double y2, double width) {
    ClipperLib::ClipperOffset offset(2, CopperArcTolerance);
    offset.AddPath({{ClipperLib::cInt(x1 * UnitsPerMm), ClipperLib::cInt(y1 * UnitsPerMm)},
                    {ClipperLib::cInt(x2 * UnitsPerMm), ClipperLib::cInt(y2 * UnitsPerMm)}},
                   ClipperLib::jtRound, ClipperLib::etClosedLine);
    ClipperLib::Paths paths;
    offset.Execute(paths, width * UnitsPerMm / 2);
    reference.AddPaths(paths, ClipperLib::ptSubject, true);
  };
  stroke(0, 0, 22, 0, 0.5);
  stroke(10, -10, 10, 10, 0.3);
  // The connected pad as a round dot of its diameter.
  stroke(22, 0, 22, 0, 1.6);
  ClipperLib::Paths united;
  reference.Execute(ClipperLib::ctUnion, united, ClipperLib::pftPositive, ClipperLib::pftPositive);
  // The other pad is united in the first pass, on its own.
  ClipperLib::Clipper alone;
  ClipperLib::ClipperOffset dot(2, CopperArcTolerance);
  dot.AddPath({{ClipperLib::cInt(18 * UnitsPerMm), 0}, {ClipperLib::cInt(18 * UnitsPerMm), 0}}, ClipperLib::jtRound,
              ClipperLib::etClosedLine);
  ClipperLib::Paths pad;
  dot.Execute(pad, 0.8 * UnitsPerMm);
  united.insert(united.end(), pad.begin(), pad.end());
  double collected = 0;
  for (const tBxmlPolygon& polygon : polygons)
    collected += AreaWithArcs(polygon);
  const double expected = AbsoluteArea(united);
  ASSERT_GT(expected, 0);
  // Within the area a band of the arc tolerance around the outline would hold.
  double perimeter = 0;
  for (const ClipperLib::Path& path : united)
    for (size_t i = 0; i < path.size(); ++i)
      perimeter += std::hypot(double(path[(i + 1) % path.size()].X - path[i].X), double(path[(i + 1) % path.size()].Y - path[i].Y));
  EXPECT_NEAR(collected, expected, perimeter * CopperArcTolerance);
  // The unconnected pad is in the same group, from the first pass.
  EXPECT_EQ(polygons.size(), 2u);
}

TEST(BxmlCollect, AStraightWireOfWidthZeroGivesNoCopper)
{
  const auto loaded = Board(QString(), Signal(QStringLiteral("N"), Wire(0, 0, 10, 0, 0, 1)));
  auto run = Exporter(loaded);
  CollectCopperOf(*run);
  EXPECT_TRUE(run->Data().GetGroupNames().empty());
}

TEST(BxmlCollect, ElementGroupsTakeConnectedPadsButNotConnectedSmds)
{
  const auto loaded = Board(Element("P", "TH", 10, 10) + Element("S", "SMD", 30, 10) + Element("T", "SMD", 40, 10),
                            Signal(QStringLiteral("N"), ContactRef("P", "1") + ContactRef("S", "1")));
  auto run = Exporter(loaded, false, true);
  CollectCopperOf(*run);
  // Both pads and the free SMD T; not the connected SMD S.
  EXPECT_EQ(PolygonsOf(run->Data(), QStringLiteral("top_elements")).size(), 3u);
  EXPECT_EQ(PolygonsOf(run->Data(), QStringLiteral("bottom_elements")).size(), 2u);
  for (const QString& name : GroupNames(run->Data()))
    EXPECT_FALSE(name.endsWith(QLatin1String("elements")) && name != QLatin1String("top_elements") &&
                 name != QLatin1String("bottom_elements"));
  auto without = Exporter(loaded);
  CollectCopperOf(*without);
  EXPECT_FALSE(GroupNames(without->Data()).contains(QStringLiteral("top_elements")));
}

TEST(BxmlCollect, DrillsAreOneCirclePerHoleNamedByKindAndSpan)
{
  const auto loaded = Board(Element("H", "HOLE", 50, 50) + Element("C", "TH", 30, 30),
                            Signal(QStringLiteral("S"), Via(70, 70, 0.5) + Via(75, 70, 0.4, "1-2")),
                            BxmlTest::Hole(5, 5, 1) + BxmlTest::Hole(5, 5, 1), {2});
  auto run = Exporter(loaded);
  run->exporter->CollectDrills();
  const cBxmlBoard& data = run->Data();
  EXPECT_EQ(GroupNames(data), (QStringList{"drills_NPTH", "drills_PTH", "drills_via_1_16", "drills_via_1_2"}));
  EXPECT_EQ(CirclesOf(data, QStringLiteral("drills_NPTH")).size(), 3u);
  EXPECT_EQ(CirclesOf(data, QStringLiteral("drills_PTH")).size(), 2u);
  ASSERT_EQ(CirclesOf(data, QStringLiteral("drills_via_1_2")).size(), 1u);
  EXPECT_EQ(CirclesOf(data, QStringLiteral("drills_via_1_2"))[0].diameter, int32_t(0.4 * UnitsPerMm));
  // The two equal board holes stay two.
  int atFive = 0;
  for (const tBxmlCircle& circle : CirclesOf(data, QStringLiteral("drills_NPTH")))
    atFive += circle.x == int32_t(5 * UnitsPerMm) ? 1 : 0;
  EXPECT_EQ(atFive, 2);
}

TEST(BxmlCollect, ARootThatIsNoBoardGivesNothingButTheInitialColours)
{
  oDrawing library;
  library.InitNewDrawing(QStringLiteral("l"), emLibrary);
  tBxmlConfig config;
  cBxml exporter(&library, &config, QString());
  QByteArray document;
  exporter.BuildDocument(document);
  const cBxmlBoard& data = *exporter.GetBoard();
  EXPECT_TRUE(data.GetGroupNames().empty());
  EXPECT_TRUE(data.GetPackageGroups().empty());
  EXPECT_EQ(data.GetColors()[0], QColor(0, 128, 0, 200));
  EXPECT_EQ(data.GetColors()[4], QColor(120, 110, 70, 255));
  EXPECT_FALSE(data.IsOutlineDetected());
  QString error;
  BxmlTest::ParseDocument(document, &error);
  EXPECT_EQ(error, QString());

  // A board's colours replace them.
  const auto loaded = Board(QString(), QString());
  loaded.Board()->GetPreviewColors()->SetCopperColor(QColor(1, 2, 3, 4));
  auto run = Exporter(loaded);
  run->exporter->CollectColors();
  EXPECT_EQ(run->Data().GetColors()[3], QColor(1, 2, 3, 4));
}

// ---- outline

TEST(BxmlCollect, OutlinesBecomeCirclesWhereTheyFollowACandidateElsePolygons)
{
  QString sixteen, six;
  for (int i = 0; i < 16; ++i) {
    const double a = 2 * M_PI * i / 16, b = 2 * M_PI * (i + 1) / 16;
    sixteen += Wire(50 + 20 * std::cos(a), 50 + 20 * std::sin(a), 50 + 20 * std::cos(b), 50 + 20 * std::sin(b), 0, 20);
  }
  for (int i = 0; i < 6; ++i) {
    const double a = 2 * M_PI * i / 6, b = 2 * M_PI * (i + 1) / 6;
    six += Wire(50 + 20 * std::cos(a), 50 + 20 * std::sin(a), 50 + 20 * std::cos(b), 50 + 20 * std::sin(b), 0, 20);
  }
  // An arc of the radius elsewhere on the board offers the circle.
  const QString offer = Wire(30, 50, 70, 50, 0, 21) + BxmlTest::Circle(50, 50, 20, 21);
  // An arc of the circle's radius and centre on the Dimension layer, away from the
  // polygon's corners so that it joins no outline.
  const QString arc = Wire(50 + 20 * std::cos(0.2), 50 + 20 * std::sin(0.2), 50 + 20 * std::cos(0.2 + M_PI / 2),
                           50 + 20 * std::sin(0.2 + M_PI / 2), 0, 20, 90);
  const struct {
    const char* name;
    QString plain;
    int circles;
    int polygons;
  } cases[] = {
      {"a circle on the Dimension layer", BxmlTest::Circle(50, 50, 20, 20), 1, 0},
      {"a 16-gon on an arc's radius", sixteen + arc, 1, 0},
      {"a hexagon on an arc's radius", six + arc, 0, 1},
      {"a 16-gon without candidate", sixteen + offer, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto loaded = Board(QString(), QString(), c.plain);
    auto run = Exporter(loaded);
    run->exporter->CollectOutline();
    const cBxmlBoard& data = run->Data();
    EXPECT_TRUE(data.IsOutlineDetected());
    EXPECT_EQ(int(CirclesOf(data, QStringLiteral("outline")).size()), c.circles);
    EXPECT_EQ(int(PolygonsOf(data, QStringLiteral("outline")).size()), c.polygons);
    if (c.circles == 1) {
      // The candidate's own circle, as far as its arc's rounded ends give it.
      EXPECT_NEAR(CirclesOf(data, QStringLiteral("outline"))[0].diameter, 40 * UnitsPerMm, 64);
      EXPECT_NEAR(CirclesOf(data, QStringLiteral("outline"))[0].x, 50 * UnitsPerMm, 64);
    }
  }
}

TEST(BxmlCollect, PackageOutlinesFollowEachElementsPlacement)
{
  const auto loaded =
      Board(Element("A", "HOLE", 20, 20) + Element("B", "HOLE", 60, 20, "R90") + Element("M", "ARC", 40, 60, "MR0"),
            QString(), BxmlTest::Rectangle(0, 0, 100, 100));
  auto run = Exporter(loaded);
  run->exporter->CollectOutline();
  const cBxmlBoard& data = run->Data();
  ASSERT_TRUE(data.IsOutlineDetected());
  // The package's hole at (3, 0) lands at (23, 20) and, turned, at (60, 23); each cut-out
  // is recognised as a circle through the candidate moved with its element.
  std::vector<std::pair<int32_t, int32_t>> holes;
  for (const tBxmlOutlineHole& hole : data.GetOutlineHoles())
    holes.emplace_back(hole.x, hole.y);
  const std::vector<std::pair<int32_t, int32_t>> placed = {{int32_t(23 * UnitsPerMm), int32_t(20 * UnitsPerMm)},
                                                           {int32_t(60 * UnitsPerMm), int32_t(23 * UnitsPerMm)}};
  EXPECT_EQ(holes, placed);
  std::vector<std::pair<int32_t, int32_t>> circles;
  for (const tBxmlCircle& circle : CirclesOf(data, QStringLiteral("holes")))
    circles.emplace_back(circle.x, circle.y);
  EXPECT_EQ(circles, placed);
  EXPECT_TRUE(PolygonsOf(data, QStringLiteral("holes")).empty());
  // The mirrored element's arc: ends mirrored, curve negated. The board's own four
  // straight outline wires come first.
  ASSERT_EQ(data.GetOutlineWires().size(), 5u);
  const tBxmlOutlineWire& wire = data.GetOutlineWires().back();
  EXPECT_EQ(wire.curve, -90.0);
  EXPECT_EQ(wire.x2, int32_t(30 * UnitsPerMm));
  EXPECT_EQ(data.GetOutlineWires().front().curve, 0.0);
}

TEST(BxmlCollect, RawOutlineObjectsAreGatheredAndDetectionCanBeSwitchedOff)
{
  const QString plain = BxmlTest::Rectangle(0, 0, 100, 100) + Wire(10, 10, 20, 10, 0, 46) +
                        BxmlTest::Circle(50, 50, 5, 46) + BxmlTest::Circle(70, 70, 3, 21) + BxmlTest::Hole(80, 80, 2) +
                        QStringLiteral("<spline width=\"0\" layer=\"21\">\n<vertex x=\"0\" y=\"0\"/>\n"
                                       "<vertex x=\"1\" y=\"1\"/>\n<vertex x=\"2\" y=\"1\"/>\n<vertex x=\"3\" y=\"0\"/>\n"
                                       "</spline>\n");
  const int before = KelvoRc.GetInt(QStringLiteral("Brd.DetectBoardShape"), 1);
  for (const bool detect : {true, false}) {
    SCOPED_TRACE(detect);
    KelvoRc.Set(QStringLiteral("Brd.DetectBoardShape"), detect ? QStringLiteral("1") : QStringLiteral("0"), false, false);
    const auto loaded = Board(QString(), QString(), plain);
    loaded.Board()->GetBoardShape()->Invalidate();
    auto run = Exporter(loaded);
    run->exporter->CollectOutline();
    const cBxmlBoard& data = run->Data();
    EXPECT_EQ(data.IsOutlineDetected(), detect);
    EXPECT_EQ(GroupNames(data).contains(QStringLiteral("outline")), detect);
    // Milling wires are no outline; the circle on 46 is, the one on 21 not.
    EXPECT_EQ(data.GetOutlineWires().size(), 4u);
    ASSERT_EQ(data.GetOutlineCircles().size(), 1u);
    EXPECT_EQ(data.GetOutlineCircles()[0].diameter, int32_t(10 * UnitsPerMm));
    EXPECT_EQ(data.GetOutlineHoles().size(), 1u);
    ASSERT_EQ(data.GetOutlineSplines().size(), 1u);
    EXPECT_EQ(data.GetOutlineSplines()[0].points[3].x, int32_t(3 * UnitsPerMm));
  }
  KelvoRc.Set(QStringLiteral("Brd.DetectBoardShape"), QString::number(before), false, false);
}

TEST(BxmlCollect, AnOutlineSideDrawnAsSplineComesBackAsOneCubicSegment)
{
  // A square whose right side is a spline from (40,0) to (40,30) bulging outwards,
  // drawn either way round.
  const QString left = BxmlTest::Wire(40, 30, 0, 30, 0, 20) + BxmlTest::Wire(0, 30, 0, 0, 0, 20) +
                       BxmlTest::Wire(0, 0, 40, 0, 0, 20);
  const QString up = QStringLiteral("<spline width=\"0\" layer=\"20\">\n<vertex x=\"40\" y=\"0\"/>\n"
                                    "<vertex x=\"50\" y=\"10\"/>\n<vertex x=\"50\" y=\"20\"/>\n"
                                    "<vertex x=\"40\" y=\"30\"/>\n</spline>\n");
  QString down = up;
  down.replace(QLatin1String("x=\"40\" y=\"0\""), QLatin1String("x=\"T\""))
      .replace(QLatin1String("x=\"40\" y=\"30\""), QLatin1String("x=\"40\" y=\"0\""))
      .replace(QLatin1String("x=\"T\""), QLatin1String("x=\"40\" y=\"30\""))
      .replace(QLatin1String("x=\"50\" y=\"10\""), QLatin1String("x=\"U\""))
      .replace(QLatin1String("x=\"50\" y=\"20\""), QLatin1String("x=\"50\" y=\"10\""))
      .replace(QLatin1String("x=\"U\""), QLatin1String("x=\"50\" y=\"20\""));
  for (const QString& spline : {up, down}) {
    const auto loaded = Board(QString(), QString(), left + spline);
    auto run = Exporter(loaded);
    run->exporter->CollectOutline();
    cBxmlBoard& data = run->Data();
    ASSERT_TRUE(data.IsOutlineDetected());
    EXPECT_EQ(data.GetSplineTable().size(), 1u);
    ASSERT_EQ(PolygonsOf(data, QStringLiteral("outline")).size(), 1u);
    const QString path = data.WriteOutlinePaths(QStringLiteral("outline"));
    // The contour runs clockwise: the spline's control points as one cubic run ending
    // where the contour closes, the flattened points gone.
    const QString d = path.mid(11, path.indexOf(QLatin1String("\" id=")) - 11);
    EXPECT_EQ(d.toStdString(), "0 0 0 0 30 0 40 30 0 C 50 20 0 50 10 0 40 0 0 M");
    // The raw spline is there as well, for a board whose outline the receiver rebuilds.
    ASSERT_EQ(data.GetOutlineSplines().size(), 1u);
  }
}

// ---- threads

TEST(BxmlCollect, WorkersAtOnceCollectWhatTheyCollectOneAfterTheOther)
{
  QString elements, signalText;
  for (int i = 0; i < 12; ++i) {
    const QByteArray name = QByteArray("E") + QByteArray::number(i);
    elements += Element(name.constData(), i % 4 == 0 ? "TH" : i % 4 == 1 ? "SMD" : i % 4 == 2 ? "SQ" : "POUR", 10 + 8 * i,
                        20 + (i % 2) * 10);
  }
  for (int i = 0; i + 1 < 12; i += 2)
    signalText += Signal(QStringLiteral("N%1").arg(i), Wire(10 + 8 * i, 20, 18 + 8 * i, 30, 0.3, 1 + (i % 2) * 15) +
                                                            Via(14 + 8 * i, 25, 0.4, i % 4 == 0 ? "1-16" : "1-3"));
  signalText += Signal(QStringLiteral("GND"), BxmlTest::Polygon(0, 0, 120, 10, 0.4, 1) + BxmlTest::Polygon(0, 0, 120, 10, 0.4, 2));
  const QList<int> four = {2, 3}, sixteen = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  for (const QList<int>& inner : {four, sixteen}) {
    SCOPED_TRACE(inner.size());
    QString described[2];
    for (const bool serial : {false, true}) {
      const auto loaded = Board(elements, signalText, BxmlTest::Rectangle(0, 0, 130, 50), inner);
      auto run = Exporter(loaded, true);
      cBxml::SetSerialCopperWorkers(serial);
      CollectCopperOf(*run);
      cBxml::SetSerialCopperWorkers(false);
      described[serial ? 1 : 0] = BxmlTest::DescribeCollected(run->Data());
    }
    EXPECT_FALSE(described[0].isEmpty());
    EXPECT_EQ(described[0], described[1]);
  }
}

// ---- the whole run

TEST(BxmlCollect, BuildDocumentRunsEveryStepAndTellsTheUsageStatistics)
{
  // A self-crossing pour the polygon check may complain about; the export goes on.
  const QString crossed = QStringLiteral("<polygon width=\"0.4\" layer=\"16\">\n<vertex x=\"0\" y=\"0\"/>\n"
                                         "<vertex x=\"10\" y=\"10\"/>\n<vertex x=\"10\" y=\"0\"/>\n"
                                         "<vertex x=\"0\" y=\"10\"/>\n</polygon>\n");
  const auto loaded = Board(Element("P", "TH", 10, 10), Signal(QStringLiteral("N"), Wire(0, 0, 10, 0, 0.4, 1) + crossed) +
                                                            Signal(QStringLiteral("V"), Via(20, 20, 0.4)),
                            BxmlTest::Rectangle(-5, -5, 40, 40));
  ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
  tAnalyticsRecorder& analytics = AnalyticsRecorder();
  const bool wasEnabled = analytics.IsEnabled();
  analytics.SetEnabled(true);
  analytics.TakePendingHits();
  QByteArray documents[2];
  for (const bool individual : {true, false}) {
    auto run = Exporter(loaded, individual, false, QStringLiteral("r1"));
    run->config.unit = individual ? 1 : 0;
    cMessageAnswers answers;
    run->exporter->BuildDocument(documents[individual ? 0 : 1]);
    // Nothing to write, one unnamed output.
    run->exporter->Export();
    EXPECT_EQ(run->exporter->GetOutputFiles(), QStringList{QString()});
  }
  const QStringList hits = analytics.TakePendingHits();
  analytics.SetEnabled(wasEnabled);
  EXPECT_EQ(hits, (QStringList{"t=event&ec=cam&ea=BXML&el=export_signalsOnIndividualLayers&ev=1",
                               "t=event&ec=cam&ea=BXML&el=export_unit&ev=1",
                               "t=event&ec=cam&ea=BXML&el=export_signalsOnIndividualLayers&ev=0",
                               "t=event&ec=cam&ea=BXML&el=export_unit&ev=0"}));
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  for (const QByteArray& document : documents) {
    EXPECT_EQ(BxmlTest::LintDocument(folder, document, QStringLiteral("run%1.pcbxml").arg(&document - documents)), QString());
    QString error;
    QStringList groups;
    for (const BxmlTest::tXmlElement& element : BxmlTest::ParseDocument(document, &error))
      if (element.depth == 2 && element.attributes.contains(QStringLiteral("id")))
        groups << element.attributes.value(QStringLiteral("id"));
    EXPECT_EQ(error, QString());
    EXPECT_TRUE(groups.contains(QStringLiteral("outline")));
    EXPECT_TRUE(groups.contains(QStringLiteral("drills_via_1_16")));
    EXPECT_TRUE(groups.contains(QStringLiteral("drills_PTH")));
    EXPECT_TRUE(document.contains("<g library=\"lib\""));
    EXPECT_TRUE(document.contains("latestrevisionid=\"r1\""));
    // Millimetres whatever the unit says.
    EXPECT_TRUE(document.contains("unit=\"mm\""));
  }
  EXPECT_TRUE(documents[0].contains("<g id=\"1_copper_N\">"));
  EXPECT_FALSE(documents[1].contains("1_copper_N"));
}

} // namespace BxmlCollectTest
