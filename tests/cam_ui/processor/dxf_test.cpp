// The DXF output of a board: outline and cut-outs, drill circles per kind and span, the
// copper of the outer layers united per signal with its arcs recovered, the layer
// names, the output file and its failures, and the files as ezdxf reads them.
#include "analytics_recorder.h"
#include "cam_ui/processor/dxf.h"

#include "cam_ui/processor/dxffile.h"
#include "files.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "output/regionwork.h"
#include "qt_print.h"
#include "webapi/googleanalytics.h"

#include "../../model/board_file.h"
#include "drill_board.h"
#include "dxf_reader.h"
#include "message_answers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>

namespace DxfExportTest {

constexpr double Mm = 320000.0;

// Round and square through-hole pads, an SMD, a board hole.
const char* const Library = "<libraries>\n<library name=\"lib\">\n<packages>\n"
                            "<package name=\"TH\">\n"
                            "<pad name=\"1\" x=\"-2\" y=\"0\" drill=\"0.8\" diameter=\"1.6\" shape=\"round\"/>\n"
                            "<pad name=\"2\" x=\"2\" y=\"0\" drill=\"0.8\" diameter=\"1.6\" shape=\"round\"/>\n"
                            "</package>\n"
                            "<package name=\"SQ\">\n"
                            "<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.8\" diameter=\"1.6\" shape=\"square\"/>\n"
                            "</package>\n"
                            "<package name=\"RD\">\n"
                            "<pad name=\"1\" x=\"0\" y=\"0\" drill=\"1.2\" diameter=\"2.4\" shape=\"round\"/>\n"
                            "</package>\n"
                            "<package name=\"SMD\">\n"
                            "<smd name=\"1\" x=\"0\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n"
                            "</package>\n"
                            "<package name=\"HOLE\">\n"
                            "<hole x=\"0\" y=\"0\" drill=\"3\"/>\n"
                            "</package>\n"
                            "</packages>\n</library>\n</libraries>\n";

QString Element(const char* name, const char* package, double x, double y)
{
  return QStringLiteral("<element name=\"%1\" library=\"lib\" package=\"%2\" value=\"\" x=\"%3\" y=\"%4\"/>\n")
      .arg(QLatin1String(name), QLatin1String(package))
      .arg(x)
      .arg(y);
}

// extra goes in directly after the layer attribute, so it has to bring its own leading space, as
// the flat cap in the track test does.
QString Wire(double x1, double y1, double x2, double y2, double width, int layer, const char* extra = "")
{
  return QStringLiteral("<wire x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" width=\"%5\" layer=\"%6\"%7/>\n")
      .arg(x1)
      .arg(y1)
      .arg(x2)
      .arg(y2)
      .arg(width)
      .arg(layer)
      .arg(QLatin1String(extra));
}

QString Via(double x, double y, double drill, const char* extent = "1-16")
{
  return QStringLiteral("<via x=\"%1\" y=\"%2\" extent=\"%3\" drill=\"%4\" shape=\"round\"/>\n")
      .arg(x)
      .arg(y)
      .arg(QLatin1String(extent))
      .arg(drill);
}

// Four wires of width 0, each starting where the one before ends, so that they close to one
// contour. Layer 20 makes it the board outline; the tests pass 46 for cut-outs.
QString Rectangle(double x1, double y1, double x2, double y2, int layer = 20)
{
  return Wire(x1, y1, x2, y1, 0, layer) + Wire(x2, y1, x2, y2, 0, layer) + Wire(x2, y2, x1, y2, 0, layer) +
         Wire(x1, y2, x1, y1, 0, layer);
}

QString ContactRef(const char* element, const char* pad)
{
  return QStringLiteral("<contactref element=\"%1\" pad=\"%2\"/>\n").arg(QLatin1String(element), QLatin1String(pad));
}

// The name is escaped because it stands in an XML attribute, where an ampersand, an angle bracket
// or a quote would break the document.
QString Signal(const QString& name, const QString& contents)
{
  return QStringLiteral("<signal name=\"%1\">\n").arg(name.toHtmlEscaped()) + contents + QStringLiteral("</signal>\n");
}

using DrillBoardTest::Polygon;

// Fills the empty sections of the board document by replacing their exact text. replace() does
// nothing when the text is not found, so a change in how BoardDocument writes its empty sections
// would give boards without the elements, signals or wires a test asked for.
BoardFileTest::tLoadedBoard Board(const QString& elements, const QString& signalText, const QString& plain = QString())
{
  return BoardFileTest::LoadBoard(BoardFileTest::BoardDocument([&](const QString& empty) {
    QString body = empty;
    body.replace(QLatin1String("<plain>\n</plain>\n"), QStringLiteral("<plain>\n") + plain + QStringLiteral("</plain>\n"));
    body.replace(QLatin1String("<libraries>\n</libraries>\n"), QString::fromLatin1(Library));
    body.replace(QLatin1String("<elements>\n</elements>\n"),
                 QStringLiteral("<elements>\n") + elements + QStringLiteral("</elements>\n"));
    body.replace(QLatin1String("<signals>\n</signals>\n"),
                 QStringLiteral("<signals>\n") + signalText + QStringLiteral("</signals>\n"));
    return body;
  }));
}

// The options and the file object are made with new and handed on to the cDxf; the tests never
// delete them. The file is only named here, not opened. Unit 0 writes millimetres and unit 1
// inches.
cDxfOptions* Options(const QString& path, int32_t unit = 0, bool signalsOnIndividualLayers = false,
                     bool exportElements = false)
{
  auto* options = new cDxfOptions;
  options->unit = unit;
  options->signalsOnIndividualLayers = signalsOnIndividualLayers;
  options->exportElements = exportElements;
  options->device = new QFile(path);
  return options;
}

// The layer names of the polylines, in order.
QStringList PolylineLayers(const cDxf& exporter)
{
  QStringList names;
  for (const cDxfPolyline& polyline : exporter.GetDocument()->GetEntitiesSection()->GetPolylines())
    names << polyline.layerName.toString();
  return names;
}

QList<cDxfPolyline> PolylinesOn(const cDxf& exporter, const QString& layer)
{
  QList<cDxfPolyline> found;
  for (const cDxfPolyline& polyline : exporter.GetDocument()->GetEntitiesSection()->GetPolylines())
    if (polyline.layerName.toString() == layer)
      found << polyline;
  return found;
}

// Starts inverted, so the first point sets all four sides. lowest() is needed because min() of a
// double is the smallest positive number. bottom copies left and top copies right, so each must
// stay declared after the member it copies.
struct tBox {
  double left = std::numeric_limits<double>::max(), bottom = left;
  double right = std::numeric_limits<double>::lowest(), top = right;
};

// Looks at the vertices only. Where an arc swells beyond its end points this box is too small;
// ExtentOf covers that case.
tBox BoxOf(const cDxfPolyline& polyline)
{
  tBox box;
  for (const auto& p : polyline.points) {
    box.left = std::min(box.left, double(p.first));
    box.right = std::max(box.right, double(p.first));
    box.bottom = std::min(box.bottom, double(p.second));
    box.top = std::max(box.top, double(p.second));
  }
  return box;
}

// The box of what the polyline draws, its arcs included.
tBox ExtentOf(const cDxfPolyline& polyline)
{
  // Starts from the vertices and adds points along each arc. A polyline whose bulge list does not
  // match its points, such as an outline with no bulges, skips the loop and keeps the plain box.
  tBox box = BoxOf(polyline);
  const size_t n = polyline.points.size();
  for (size_t i = 0; i < n && polyline.bulges.size() == n; ++i) {
    const double bulge = polyline.bulges[i];
    if (std::fabs(bulge) <= 0.000001)
      continue;
    const double px = double(polyline.points[i].first), py = double(polyline.points[i].second);
    // The index wraps, as the last bulge belongs to the side that closes the polyline.
    const double qx = double(polyline.points[(i + 1) % n].first), qy = double(polyline.points[(i + 1) % n].second);
    // A DXF bulge is the tangent of a quarter of the arc's angle, positive when the arc runs
    // counter-clockwise. Bulge 1 gives 4 * atan(1), half a circle; with a chord of 2 the radius
    // below is then 2 / (2 * 1) = 1.
    const double sweep = 4 * std::atan(bulge);
    const double chord = std::hypot(qx - px, qy - py);
    const double radius = chord / (2 * std::sin(std::fabs(sweep) / 2));
    // The centre lies to the left of the chord for a counter-clockwise arc of less
    // than half a turn.
    const double toCentre = (chord / 2) / std::tan(sweep / 2);
    // The vector (-(qy - py), qx - px) / chord has length 1 and points to the left of the chord.
    // toCentre carries the sign: the tangent is negative for a clockwise arc or for one beyond
    // half a turn, and either of these alone moves the centre to the right.
    const double cx = (px + qx) / 2 - (qy - py) / chord * toCentre;
    const double cy = (py + qy) / 2 + (qx - px) / chord * toCentre;
    const double start = std::atan2(py - cy, px - cx);
    // These are 65 points with both ends included. For half a circle of radius 0.5 mm the samples
    // miss the true extreme by at most about 48 units, well inside the tolerance of 300 used for
    // the track's round ends.
    for (int k = 0; k <= 64; ++k) {
      const double a = start + sweep * k / 64;
      box.left = std::min(box.left, cx + radius * std::cos(a));
      box.right = std::max(box.right, cx + radius * std::cos(a));
      box.bottom = std::min(box.bottom, cy + radius * std::sin(a));
      box.top = std::max(box.top, cy + radius * std::sin(a));
    }
  }
  return box;
}

int NonZeroBulges(const cDxfPolyline& polyline)
{
  return int(std::count_if(polyline.bulges.begin(), polyline.bulges.end(),
                           [](double b) { return std::fabs(b) > 0.000001; }));
}

// Every test gets its own temporary folder, which QTemporaryDir removes along with the fixture, so
// the files of one test cannot meet those of another.
class DxfExport : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(folder.isValid()); }

  QString PathOf(const QString& name) const { return folder.filePath(name); }

  // An exporter for the loaded board writing to name in the test's folder.
  std::unique_ptr<cDxf> Exporter(const BoardFileTest::tLoadedBoard& loaded, const QString& name = QStringLiteral("b.dxf"),
                                 int32_t unit = 0, bool individual = false, bool elements = false)
  {
    // An EXPECT_ check, since the ASSERT_ macros return without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(loaded.drawing) << qPrintable(loaded.report);
    return std::make_unique<cDxf>(loaded.drawing.get(), Options(PathOf(name), unit, individual, elements));
  }

  // Checks the file with ezdxf against the exporter's records.
  void CompareWithEzdxf(const cDxf& exporter, const QString& path)
  {
    // Without ezdxf this check passes quietly and the tests rely on the exporter's own records;
    // only the demo board test at the end reports itself as skipped.
    if (!DxfReaderTest::EzdxfAvailable())
      return;
    QString error;
    const QJsonObject read = DxfReaderTest::ReadDxf(path, &error);
    ASSERT_FALSE(read.isEmpty()) << qPrintable(error);
    // Records are in board units, the file in its own unit: 320000 board units per millimetre, or
    // 25.4 * 320000 = 8128000 per inch. The DXF codes for $INSUNITS are 4 for millimetres and 1
    // for inches.
    const double scale = exporter.GetOptions()->unit == 0 ? Mm : 8128000.0;
    EXPECT_EQ(read["insunits"].toInt(), exporter.GetOptions()->unit == 0 ? 4 : 1);
    const cDxfEntitiesSection* entities = exporter.GetDocument()->GetEntitiesSection();
    const QJsonArray list = read["entities"].toArray();
    // The total is checked first, so an entity that is neither polyline nor circle shows as a
    // surplus, and the indices below stay in range.
    ASSERT_EQ(list.size(), entities->GetPolylines().size() + entities->GetCircles().size());
    // One index runs through both loops: the file has to list all polylines before the circles,
    // each kind in the order of the records.
    int index = 0;
    for (const cDxfPolyline& polyline : entities->GetPolylines()) {
      const QJsonObject e = list[index++].toObject();
      ASSERT_EQ(e["type"].toString(), QStringLiteral("POLYLINE"));
      EXPECT_EQ(e["layer"].toString(), polyline.layerName.toString());
      EXPECT_TRUE(e["closed"].toBool());
      const QJsonArray vertices = e["vertices"].toArray();
      ASSERT_EQ(vertices.size(), int(polyline.points.size()));
      const bool withBulges = polyline.bulges.size() == polyline.points.size();
      for (int i = 0; i < vertices.size(); ++i) {
        const QJsonArray v = vertices[i].toArray();
        EXPECT_NEAR(v[0].toDouble(), polyline.points[i].first / scale, 1e-9);
        EXPECT_NEAR(v[1].toDouble(), polyline.points[i].second / scale, 1e-9);
        // Bulges up to the limit are expected as 0 in the file, and so are those of a polyline
        // recorded without any.
        const double bulge = withBulges && std::fabs(polyline.bulges[i]) > 0.000001 ? polyline.bulges[i] : 0.0;
        EXPECT_NEAR(v[2].toDouble(), bulge, 1e-9);
      }
    }
    for (const cDxfCircle& circle : entities->GetCircles()) {
      const QJsonObject e = list[index++].toObject();
      ASSERT_EQ(e["type"].toString(), QStringLiteral("CIRCLE"));
      EXPECT_EQ(e["layer"].toString(), circle.layerName.toString());
      EXPECT_NEAR(e["center"].toArray()[0].toDouble(), circle.x / scale, 1e-9);
      EXPECT_NEAR(e["center"].toArray()[1].toDouble(), circle.y / scale, 1e-9);
      EXPECT_NEAR(e["radius"].toDouble(), circle.diameter / 2.0 / scale, 1e-9);
    }
  }

  QTemporaryDir folder;
};

// ---- outline, drills, file

TEST_F(DxfExport, TheOutlineAndItsCutOutsArePolylinesWithoutBulges)
{
  const auto loaded = Board(QString(), QString(), Rectangle(0, 0, 100, 80) + Rectangle(40, 30, 60, 50, 46));
  auto exporter = Exporter(loaded);
  exporter->ExportOutline();
  EXPECT_EQ(PolylineLayers(*exporter), (QStringList{"outline", "holes"}));
  const cDxfPolyline outline = PolylinesOn(*exporter, QStringLiteral("outline")).value(0);
  const tBox box = BoxOf(outline);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.bottom, 0);
  EXPECT_EQ(box.right, 100 * Mm);
  EXPECT_EQ(box.top, 80 * Mm);
  EXPECT_TRUE(outline.bulges.empty());
  const tBox hole = BoxOf(PolylinesOn(*exporter, QStringLiteral("holes")).value(0));
  EXPECT_EQ(hole.left, 40 * Mm);
  EXPECT_EQ(hole.top, 50 * Mm);

  // Without an outline there are no cut-outs either.
  const auto open = Board(QString(), QString(), Wire(0, 0, 100, 0, 0, 20) + Rectangle(40, 30, 60, 50, 46));
  // A single wire on layer 20 does not close to a contour, so this board has no outline, though
  // the contour of its cut-out is complete.
  auto none = Exporter(open);
  none->ExportOutline();
  EXPECT_TRUE(PolylineLayers(*none).isEmpty()) << qPrintable(PolylineLayers(*none).join(' '));
}

TEST_F(DxfExport, DrillsAreCirclesPerKindAndSpanLargestFirst)
{
  const auto loaded = Board(Element("H", "HOLE", 50, 50) + Element("A", "RD", 10, 10) + Element("B", "RD", 20, 10) +
                                Element("C", "TH", 30, 30),
                            Signal(QStringLiteral("S"), Via(70, 70, 0.5) + Via(75, 70, 0.4, "1-2")));
  auto exporter = Exporter(loaded);
  exporter->ExportDrills();
  QStringList described;
  for (const cDxfCircle& circle : exporter->GetDocument()->GetEntitiesSection()->GetCircles())
    described << QStringLiteral("%1 %2 %3,%4")
                     .arg(circle.layerName.toString())
                     .arg(circle.diameter / 320)
                     .arg(circle.x / 320000)
                     .arg(circle.y / 320000);
  // Kinds come as NPTH, PTH and via, and size orders the drills only within a kind. Equal drills
  // keep the order of the elements, so A precedes B. The pads of C lie 2 mm to either side of x
  // 30, at 28 and 32.
  const QStringList expected = {"drills_NPTH 3000 50,50", "drills_PTH 1200 10,10", "drills_PTH 1200 20,10",
                                "drills_PTH 800 28,30",   "drills_PTH 800 32,30",  "drills_via_1_16 500 70,70",
                                "drills_via_1_2 400 75,70"};
  EXPECT_EQ(described, expected);
}

TEST_F(DxfExport, TheOutputListNamesTheFileOnlyOnceAsked)
{
  const auto loaded = Board(QString(), QString());
  auto exporter = Exporter(loaded, QStringLiteral("named.dxf"));
  // Before SetOutputFileName the list is not empty: it holds one empty string, which a caller must
  // not take for a path.
  EXPECT_EQ(exporter->GetOutputFiles(), QStringList{QString()});
  exporter->SetOutputFileName();
  EXPECT_EQ(exporter->GetOutputFiles(), QStringList{PathOf(QStringLiteral("named.dxf"))});
}

TEST_F(DxfExport, ExportWritesTheWholeDocumentIntoAMissingFolder)
{
  const auto loaded = Board(Element("A", "RD", 10, 10), QString(), Rectangle(0, 0, 100, 80));
  loaded.drawing->SetName(QStringLiteral("demo"));
  for (int32_t unit : {0, 1}) {
    // Neither folder exists on the first round, so Export has to create both levels; on the second
    // round it finds them in place.
    const QString name = QStringLiteral("deep/er/u%1.dxf").arg(unit);
    auto exporter = Exporter(loaded, name, unit);
    cMessageAnswers answers;
    exporter->Export();
    EXPECT_TRUE(answers.Texts().isEmpty()) << qPrintable(answers.Texts().join('|'));
    QFile file(PathOf(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(PathOf(name));
    const QString text = QString::fromUtf8(file.readAll());
    // A DXF file is made of pairs of lines, a group code and its value. The last pair is 0 and
    // EOF, here without a line break after it.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n0\nEOF")));
    EXPECT_TRUE(text.contains(QStringLiteral("\n9\n$PROJECTNAME\n1\ndemo\n")));
    EXPECT_TRUE(text.contains(unit == 0 ? QStringLiteral("$INSUNITS\n70\n4\n") : QStringLiteral("$INSUNITS\n70\n1\n")));
    // Outline, copper, then the drill.
    EXPECT_EQ(PolylineLayers(*exporter), (QStringList{"outline", "1_copper", "16_copper"}));
    EXPECT_EQ(exporter->GetDocument()->GetEntitiesSection()->GetCircles().size(), 1);
    CompareWithEzdxf(*exporter, PathOf(name));
  }
}

TEST_F(DxfExport, ExportSendsTheTwoUsageEvents)
{
  const auto loaded = Board(QString(), QString());
  // The recorder outlives this test, so the test remembers whether it was enabled, drops hits left
  // from before and puts the setting back at the end.
  tAnalyticsRecorder& analytics = AnalyticsRecorder();
  const bool wasEnabled = analytics.IsEnabled();
  analytics.SetEnabled(true);
  analytics.TakePendingHits();
  // Each temporary exporter is destroyed at the end of its statement. The first one has separate
  // signal layers and inches, which gives the event values 1 and 1; the second gives 0 and 0.
  Exporter(loaded, QStringLiteral("a.dxf"), 1, true)->Export();
  Exporter(loaded, QStringLiteral("b.dxf"), 0, false)->Export();
  const QStringList hits = analytics.TakePendingHits();
  analytics.SetEnabled(wasEnabled);
  EXPECT_EQ(hits, (QStringList{"t=event&ec=cam&ea=DXF&el=export_signalsOnIndividualLayers&ev=1",
                               "t=event&ec=cam&ea=DXF&el=export_unit&ev=1",
                               "t=event&ec=cam&ea=DXF&el=export_signalsOnIndividualLayers&ev=0",
                               "t=event&ec=cam&ea=DXF&el=export_unit&ev=0"}));
}

TEST_F(DxfExport, AnOutputThatCannotBeOpenedIsReportedAndTheProgramGoesOn)
{
  const auto loaded = Board(Element("A", "RD", 10, 10), QString());
  // A folder where the file should be, and a file where a folder should be.
  ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("taken.dxf")));
  // An empty regular file takes the name plain, so the folder needed for plain/x.dxf cannot be
  // made.
  QFile blocker(PathOf(QStringLiteral("plain")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  for (const QString& name : {QStringLiteral("taken.dxf"), QStringLiteral("plain/x.dxf")}) {
    auto exporter = Exporter(loaded, name);
    cMessageAnswers answers;
    exporter->Export();
    EXPECT_TRUE(answers.Texts().contains(QStringLiteral("Could not write to DXF output file.")))
        << qPrintable(answers.Texts().join('|'));
  }
  EXPECT_TRUE(QFileInfo(PathOf(QStringLiteral("taken.dxf"))).isDir());
  EXPECT_EQ(QFileInfo(PathOf(QStringLiteral("plain"))).size(), 0);
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
            (QStringList{"plain", "taken.dxf"}));
}

TEST_F(DxfExport, AFailedWriteKeepsTheEarlierFile)
{
  const auto loaded = Board(Element("A", "RD", 10, 10), QString());
  const QString path = PathOf(QStringLiteral("kept.dxf"));
  QFile earlier(path);
  ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
  earlier.write("earlier");
  earlier.close();
  // The hook marks the output file as failed, as a full disk might. It is set for the whole
  // program and not per exporter, so the previous one is put back right after the export, before
  // anything is checked.
  const cDxfWriteHook previous = SetDxfWriteHook([](cFile& output) { output.SetError(feWrite); });
  cMessageAnswers answers;
  Exporter(loaded, QStringLiteral("kept.dxf"))->Export();
  SetDxfWriteHook(previous);
  EXPECT_TRUE(answers.Texts().contains(QStringLiteral("Could not write to DXF output file.")))
      << qPrintable(answers.Texts().join('|'));
  ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
  EXPECT_EQ(earlier.readAll(), QByteArray("earlier"));
  earlier.close();
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"kept.dxf"})
      << "no temporary file is left";
  // Without the failure the file is replaced.
  answers.Clear();
  Exporter(loaded, QStringLiteral("kept.dxf"))->Export();
  EXPECT_TRUE(answers.Texts().isEmpty()) << qPrintable(answers.Texts().join('|'));
  ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
  EXPECT_TRUE(earlier.readAll().endsWith("\n0\nEOF"));
}

TEST_F(DxfExport, PoursThatCannotBeCalculatedWriteNothing)
{
  // The corners are listed so that two sides cross at (85, 15): the first runs from (80, 10) to
  // (90, 20), the third from (90, 10) to (80, 20).
  const QString bowTie = QStringLiteral(
      "<polygon width=\"0.254\" layer=\"1\">\n<vertex x=\"80\" y=\"10\"/>\n<vertex x=\"90\" y=\"20\"/>\n"
      "<vertex x=\"90\" y=\"10\"/>\n<vertex x=\"80\" y=\"20\"/>\n</polygon>\n");
  const auto loaded = Board(Element("A", "RD", 10, 10), Signal(QStringLiteral("S"), bowTie), Rectangle(0, 0, 100, 80));
  auto exporter = Exporter(loaded);
  cMessageAnswers answers;
  answers.Answer(mbCancel);
  exporter->Export();
  EXPECT_EQ(answers.Texts(), QStringList{"Layer 'Top' contains an invalid polygon."});
  EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
  // The board has an outline and a drilled pad that do not depend on the pour, yet neither is in
  // the document: after a cancel it has to hold nothing at all.
  const cDxfEntitiesSection* entities = exporter->GetDocument()->GetEntitiesSection();
  EXPECT_TRUE(entities->GetPolylines().isEmpty());
  EXPECT_TRUE(entities->GetCircles().isEmpty());
}

// ---- copper

TEST_F(DxfExport, SignalNamesAreCleanedForLayerNames)
{
  // Cleaning drops characters and puts nothing in their place, so a name may become empty.
  // Underscore, hyphen, space, square brackets and the accented letter stay; the dash U+2014 goes
  // while U+2013 stays.
  const struct {
    QString name, cleaned;
  } cases[] = {
      {"VCC+5V", "VCC5V"},
      {"N$1", "N1"},
      {"A/B", "AB"},
      {"GND_2-A", "GND_2-A"},
      {QString::fromUtf16(u"`~!@#$%^&*()\u2014+=|:;<>\u00AB\u00BB,.?/{}'\"\\"), ""},
      {QString::fromUtf16(u"a b\u00E9\u2013[x]"), QString::fromUtf16(u"a b\u00E9\u2013[x]")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CleanDxfLayerName(c.name), c.cleaned) << qPrintable(c.name);

  QString signalText;
  int i = 0;
  // Each signal gets an SMD of its own, because a layer name appears only where the signal has
  // copper. The SMDs are on layer 1, so no names for layer 16 come out.
  for (const char* name : {"VCC+5V", "N$1", "A/B", "GND_2-A"}) {
    const QString element = QStringLiteral("E%1").arg(i);
    signalText += Signal(QString::fromLatin1(name), ContactRef(qPrintable(element), "1"));
    ++i;
  }
  const auto loaded = Board(Element("E0", "SMD", 10, 10) + Element("E1", "SMD", 20, 10) + Element("E2", "SMD", 30, 10) +
                                Element("E3", "SMD", 40, 10),
                            signalText);
  auto exporter = Exporter(loaded, QStringLiteral("b.dxf"), 0, true);
  exporter->ExportCopper();
  EXPECT_EQ(PolylineLayers(*exporter),
            (QStringList{"1_copper_VCC5V", "1_copper_N1", "1_copper_AB", "1_copper_GND_2-A"}));

  // Names that agree once cleaned share the layer name; their outlines stay apart.
  const auto agreeing = Board(Element("E0", "SMD", 10, 10) + Element("E1", "SMD", 20, 10),
                              Signal(QStringLiteral("A/B"), ContactRef("E0", "1")) +
                                  Signal(QStringLiteral("A.B"), ContactRef("E1", "1")));
  auto shared = Exporter(agreeing, QStringLiteral("b.dxf"), 0, true);
  shared->ExportCopper();
  EXPECT_EQ(PolylineLayers(*shared), (QStringList{"1_copper_AB", "1_copper_AB"}));
}

TEST_F(DxfExport, ContactsWithoutSignalGoToTheLayerCopper)
{
  const auto loaded = Board(Element("A", "TH", 10, 10) + Element("B", "SMD", 30, 10) + Element("C", "SQ", 50, 10),
                            QString());
  for (bool individual : {false, true}) {
    auto exporter = Exporter(loaded, QStringLiteral("b.dxf"), 0, individual);
    exporter->ExportCopper();
    // Two round pads and the square one on both sides, the SMD on top only.
    EXPECT_EQ(PolylineLayers(*exporter), (QStringList{"1_copper", "1_copper", "1_copper", "1_copper", "16_copper",
                                                      "16_copper", "16_copper"}));
  }
  // With elements exported the pads are found under the two element names: two of A and one each
  // of B and C make 4 on top, and the same without the SMD of B makes 3 at the bottom.
  auto exporter = Exporter(loaded, QStringLiteral("b.dxf"), 0, false, true);
  exporter->ExportCopper();
  EXPECT_EQ(PolylineLayers(*exporter).count(QStringLiteral("top_elements")), 4);
  EXPECT_EQ(PolylineLayers(*exporter).count(QStringLiteral("bottom_elements")), 3);
}

TEST_F(DxfExport, ARoundPadComesBackAsArcsASquarePadStaysStraight)
{
  const auto loaded = Board(Element("A", "RD", 10, 10) + Element("C", "SQ", 50, 10), QString());
  auto exporter = Exporter(loaded);
  exporter->ExportCopper();
  const QList<cDxfPolyline> top = PolylinesOn(*exporter, QStringLiteral("1_copper"));
  ASSERT_EQ(top.size(), 2);
  // The two pads are told apart by position and not by order: the round one at x 10 ends at 11.2
  // mm, the square one at x 50 starts at 49.2 mm.
  for (const cDxfPolyline& polyline : top) {
    ASSERT_EQ(polyline.bulges.size(), polyline.points.size());
    const tBox box = BoxOf(polyline);
    const bool round = box.right < 30 * Mm;
    if (round) {
      EXPECT_GT(NonZeroBulges(polyline), 0);
      EXPECT_LE(polyline.points.size(), 8u) << "the rim is a few arcs, not its polygon";
      // With only a few vertices on the rim the plain box could fall short of the circle, so the
      // arcs have to be followed. The pad of 2.4 mm at 10 reaches from 8.8 to 11.2; the tolerance
      // of 8000 units is 0.025 mm.
      const tBox extent = ExtentOf(polyline);
      EXPECT_NEAR(extent.left, 8.8 * Mm, 8000);
      EXPECT_NEAR(extent.right, 11.2 * Mm, 8000);
      EXPECT_NEAR(extent.bottom, 8.8 * Mm, 8000);
      EXPECT_NEAR(extent.top, 11.2 * Mm, 8000);
      // The arcs' ends lie on the pad's rim.
      for (const auto& p : polyline.points)
        EXPECT_NEAR(std::hypot(p.first - 10 * Mm, p.second - 10 * Mm), 1.2 * Mm, 8000);
    } else {
      EXPECT_EQ(NonZeroBulges(polyline), 0);
      EXPECT_EQ(polyline.points.size(), 4u);
      EXPECT_NEAR(box.right - box.left, 1.6 * Mm, 2);
    }
  }
}

TEST_F(DxfExport, ATrackJoinsThePadsOfItsSignal)
{
  const auto loaded = Board(Element("A", "TH", 10, 10),
                            Signal(QStringLiteral("S"), ContactRef("A", "1") + ContactRef("A", "2") +
                                                            Wire(8, 10, 12, 10, 0.4, 1, " cap=\"flat\"")));
  auto exporter = Exporter(loaded, QStringLiteral("b.dxf"), 0, true);
  exporter->ExportCopper();
  const QList<cDxfPolyline> top = PolylinesOn(*exporter, QStringLiteral("1_copper_S"));
  // One polyline means that pads and track were united. Their common extent comes from the pads: 8
  // - 0.8 = 7.2 on the left, 12 + 0.8 = 12.8 on the right and 10 + 0.8 = 10.8 at the top.
  ASSERT_EQ(top.size(), 1);
  const tBox box = ExtentOf(top[0]);
  EXPECT_NEAR(box.left, 7.2 * Mm, 8000);
  EXPECT_NEAR(box.right, 12.8 * Mm, 8000);
  EXPECT_NEAR(box.top, 10.8 * Mm, 8000);
  EXPECT_GT(NonZeroBulges(top[0]), 1) << "the pads' rims";
  // On the bottom only the pads, apart.
  EXPECT_EQ(PolylinesOn(*exporter, QStringLiteral("16_copper_S")).size(), 2);

  // The track's own round ends, without pads, as arcs; a flat cap is not consulted.
  const auto bare = Board(QString(), Signal(QStringLiteral("S"), Wire(10, 10, 20, 10, 1, 1, " cap=\"flat\"")));
  auto track = Exporter(bare);
  track->ExportCopper();
  const QList<cDxfPolyline> stroke = PolylinesOn(*track, QStringLiteral("1_copper"));
  ASSERT_EQ(stroke.size(), 1);
  const tBox extent = ExtentOf(stroke[0]);
  // The wire runs from x 10 to 20 with width 1. Ends cut flat would stop at 10 and 20; the round
  // ones add half the width and reach 9.5 and 20.5.
  EXPECT_NEAR(extent.left, 9.5 * Mm, 300);
  EXPECT_NEAR(extent.right, 20.5 * Mm, 300);
  EXPECT_NEAR(extent.top, 10.5 * Mm, 300);
  EXPECT_NEAR(extent.bottom, 9.5 * Mm, 300);
  EXPECT_GE(NonZeroBulges(stroke[0]), 2) << "arcs at both ends";
  for (double b : stroke[0].bulges)
    EXPECT_GE(b, 0) << "an outer boundary turns left only";
}

TEST_F(DxfExport, AZeroWidthWireAddsNoCopper)
{
  const auto loaded = Board(QString(), Signal(QStringLiteral("S"), Wire(10, 10, 20, 10, 0, 1)));
  auto exporter = Exporter(loaded);
  exporter->ExportCopper();
  EXPECT_TRUE(PolylineLayers(*exporter).isEmpty()) << qPrintable(PolylineLayers(*exporter).join(' '));
}

TEST_F(DxfExport, APourOfWidthZeroIsStrokedJustBelowAMicrometre)
{
  // Unlike the wire of width 0 above, a pour of width 0 still gives copper, since its fill has an
  // area of its own.
  const auto loaded = Board(QString(), Signal(QStringLiteral("S"), Polygon(10, 10, 20, 15, 0, 1)),
                            Rectangle(0, 0, 100, 80));
  auto exporter = Exporter(loaded);
  exporter->ExportCopper();
  const QList<cDxfPolyline> pour = PolylinesOn(*exporter, QStringLiteral("1_copper"));
  ASSERT_EQ(pour.size(), 1);
  const tBox box = BoxOf(pour[0]);
  // The fill is the rectangle itself; the pen of 319 adds half its width around it.
  EXPECT_NEAR(box.left, 10 * Mm - 159.5, 2);
  EXPECT_NEAR(box.right, 20 * Mm + 159.5, 2);
  EXPECT_NEAR(box.top, 15 * Mm + 159.5, 2);
}

TEST_F(DxfExport, ViasOnlyOnPresentActiveOuterLayers)
{
  // The wire on layer 2 gives the board inner copper, and the via spans that layer too; neither
  // may produce a polyline for it.
  const auto loaded = Board(QString(), Signal(QStringLiteral("S"), Via(10, 10, 0.4) + Wire(30, 10, 40, 10, 0.5, 2)));
  auto exporter = Exporter(loaded);
  exporter->ExportCopper();
  EXPECT_EQ(PolylineLayers(*exporter), (QStringList{"1_copper", "16_copper"})) << "inner copper is never written";
  EXPECT_GT(NonZeroBulges(PolylinesOn(*exporter, QStringLiteral("16_copper"))[0]), 0);

  // This changes the loaded drawing itself, so the case with both layers has to be done before it,
  // and a new exporter with an empty document collects the copper again.
  loaded.drawing->FindLayer(16)->SetActive(false);
  auto inactive = Exporter(loaded);
  inactive->ExportCopper();
  EXPECT_EQ(PolylineLayers(*inactive), QStringList{"1_copper"});
}

// A run of several outputs begins the copper that needs no pours before they are
// calculated, its unions on background helpers: the file's copper is the same as that
// of an export made at once, on one thread and on several, with every option.
TEST_F(DxfExport, CopperBegunBeforeThePoursIsTheCopperOfAnExportMadeAtOnce)
{
  // GND and VCC pour on one layer each and have tracks on the other; S has none.
  const auto loaded = Board(
      Element("A", "TH", 20, 20) + Element("B", "SMD", 40, 20) + Element("C", "SQ", 60, 20) +
          Element("D", "RD", 85, 15) + Element("H", "HOLE", 90, 70),
      Signal(QStringLiteral("VCC"), ContactRef("A", "1") + ContactRef("B", "1") +
                                        Wire(18, 20, 40, 20, 0.3, 1) + Via(30, 30, 0.4) +
                                        Wire(30, 30, 40, 20, 0.3, 16) + Polygon(25, 28, 45, 45, 0.254, 16)) +
          Signal(QStringLiteral("GND"),
                 ContactRef("C", "1") + Wire(60, 20, 60, 35, 0.4, 16) + Polygon(50, 40, 80, 60, 0.254, 1)) +
          Signal(QStringLiteral("S"), ContactRef("A", "2") + Wire(22, 20, 22, 10, 0.3, 16)),
      Rectangle(0, 0, 100, 80));
  for (const int threads : {1, 4})
    for (const bool individual : {false, true})
      for (const bool elements : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << threads << " threads, individual " << individual << ", elements " << elements);
        SetCamWorkerThreads(threads);
        cMessageAnswers answers;
        // This export calculates the pours of the shared board, so the board has to be put back to
        // uncalculated pours before the second exporter starts.
        auto atOnce = Exporter(loaded, QStringLiteral("a.dxf"), 0, individual, elements);
        atOnce->Export();
        auto begun = Exporter(loaded, QStringLiteral("b.dxf"), 0, individual, elements);
        // As a run finds the board: its pours not calculated.
        ASSERT_TRUE(loaded.drawing->GetBoard()->CalculatePolygons(false, 0, false, IdentityTransformation));
        {
          const cKeptPoursScope keptPours;
          // The early start has to come while the pours are still uncalculated, and inside the
          // same scope as the Export that finishes the work.
          begun->BeginBeforePours();
          begun->Export();
        }
        SetCamWorkerThreads(0);
        EXPECT_TRUE(answers.Texts().isEmpty()) << qPrintable(answers.Texts().join('|'));
        cDxfEntitiesSection* made = atOnce->GetDocument()->GetEntitiesSection();
        cDxfEntitiesSection* early = begun->GetDocument()->GetEntitiesSection();
        // The text of the whole entity section is compared, so order and coordinates have to
        // agree, not only the number of polylines.
        EXPECT_EQ(early->ToString(), made->ToString());
        EXPECT_EQ(PolylineLayers(*begun), PolylineLayers(*atOnce));
        // Both pours are there, each in the union of its signal's layer.
        int pours = 0;
        for (const cDxfPolyline& polyline : made->GetPolylines()) {
          const tBox box = BoxOf(polyline);
          pours +=
              (box.left <= 26 * Mm && box.right >= 44 * Mm && box.bottom <= 29 * Mm && box.top >= 44 * Mm) ||
              (box.left <= 51 * Mm && box.right >= 79 * Mm && box.bottom <= 41 * Mm && box.top >= 59 * Mm);
        }
        EXPECT_EQ(pours, 2);
      }
}

TEST_F(DxfExport, ADemoBoardAsEzdxfReadsIt)
{
  if (!DxfReaderTest::EzdxfAvailable())
    GTEST_SKIP() << DxfReaderTest::MissingEzdxf;
  const auto loaded =
      Board(Element("A", "TH", 20, 20) + Element("B", "SMD", 40, 20) + Element("C", "SQ", 60, 20) +
                Element("H", "HOLE", 90, 70),
            Signal(QStringLiteral("VCC+5V"), ContactRef("A", "1") + ContactRef("B", "1") + Wire(18, 20, 40, 20, 0.3, 1) +
                                                 Via(30, 30, 0.4) + Wire(30, 30, 40, 20, 0.3, 16)) +
                Signal(QStringLiteral("GND"), ContactRef("C", "1") + Polygon(50, 40, 80, 60, 0.254, 1)),
            Rectangle(0, 0, 100, 80) + Rectangle(45, 5, 55, 10, 46));
  for (bool individual : {false, true}) {
    auto exporter = Exporter(loaded, QStringLiteral("demo.dxf"), 0, individual);
    cMessageAnswers answers;
    exporter->Export();
    EXPECT_TRUE(answers.Texts().isEmpty()) << qPrintable(answers.Texts().join('|'));
    const QString path = PathOf(QStringLiteral("demo.dxf"));
    // This holds the file against the exporter's records, so an error present in both would pass.
    // The file is therefore read again below and measured against the numbers the board was built
    // from.
    CompareWithEzdxf(*exporter, path);
    QString error;
    const QJsonObject read = DxfReaderTest::ReadDxf(path, &error);
    double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9;
    int circles = 0;
    for (const QJsonValue value : read["entities"].toArray()) {
      const QJsonObject e = value.toObject();
      if (e["type"].toString() == QStringLiteral("CIRCLE"))
        ++circles;
      // Circles are counted before this filter, since they lie on the drill layers. The cut-out
      // drawn on layer 46 comes out on the layer holes and so stays out of the box.
      if (e["layer"].toString() != QStringLiteral("outline"))
        continue;
      for (const QJsonValue v : e["vertices"].toArray()) {
        left = std::min(left, v.toArray()[0].toDouble());
        right = std::max(right, v.toArray()[0].toDouble());
        bottom = std::min(bottom, v.toArray()[1].toDouble());
        top = std::max(top, v.toArray()[1].toDouble());
      }
    }
    EXPECT_NEAR(right - left, 100, 1e-9);
    EXPECT_NEAR(top - bottom, 80, 1e-9);
    // Two pads of A, the square pad, the hole and the via.
    EXPECT_EQ(circles, 5);
  }
}

}  // namespace DxfExportTest
