// AUTO on small boards with pours of signals: another signal's pour is a cost to a
// connection, not a keep-out, as the pour is poured again around the new copper once the
// job ends; copper polygons of no signal and of packages keep blocking; a signal reaches
// its own pour, on a routed layer and, by a via, on a layer the job does not route.
#include "autorouter/arparams.h"
#include "checks/designrules.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"

#include "ar_drc_findings.h"
#include "ar_run_board.h"
#include "message_answers.h"
#include "status_texts.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <map>
#include <vector>

using namespace ArRunBoard;

namespace {

// Top SMDs "T", bottom SMDs "B", through pads "P", and "K", a package of a copper polygon
// on the bottom alone, 4 mm wide and 28 mm high.
const char* const kYieldLibrary =
    "<libraries>\n<library name=\"lib\">\n<packages>\n"
    "<package name=\"T\">\n<smd name=\"1\" x=\"0\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n</package>\n"
    "<package name=\"B\">\n<smd name=\"1\" x=\"0\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"16\"/>\n</package>\n"
    "<package name=\"P\">\n<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.8\" diameter=\"1.6\"/>\n</package>\n"
    "<package name=\"K\">\n<polygon width=\"0.254\" layer=\"16\"><vertex x=\"-2\" y=\"-14\"/><vertex x=\"2\" y=\"-14\"/>"
    "<vertex x=\"2\" y=\"14\"/><vertex x=\"-2\" y=\"14\"/></polygon>\n</package>\n"
    "</packages>\n</library>\n</libraries>\n";

struct tYieldPart {
  const char* name;
  const char* package;
  double x, y;
};

// A polygon from (x1, y1) to (x2, y2) on the layer, of a signal or, in <plain>, of none.
QString YieldPolygonText(double x1, double y1, double x2, double y2, int layer)
{
  return QStringLiteral("<polygon width=\"0.254\" layer=\"%5\" isolate=\"0.3\"><vertex x=\"%1\" y=\"%2\"/>"
                        "<vertex x=\"%3\" y=\"%2\"/><vertex x=\"%3\" y=\"%4\"/><vertex x=\"%1\" y=\"%4\"/></polygon>\n")
      .arg(x1)
      .arg(y1)
      .arg(x2)
      .arg(y2)
      .arg(layer);
}

// A 40 x 30 mm board of the parts; each signal's contacts by part name, then its other
// objects (polygons) as text.
QString YieldBoardText(const std::vector<tYieldPart>& parts, const std::vector<std::pair<QStringList, QString>>& signalList,
                      const QString& plain, const char* layerSetup)
{
  QString text = BoardFileTest::BoardDocument([&](const QString& empty) {
    QString body = empty;
    QString outline = ArOutlinePlainText(40, 30);
    outline.replace(QLatin1String("</plain>\n"), plain + QStringLiteral("</plain>\n"));
    body.replace(QLatin1String("<plain>\n</plain>\n"), outline);
    body.replace(QLatin1String("<libraries>\n</libraries>\n"), QLatin1String(kYieldLibrary));
    QString elements = QStringLiteral("<elements>\n");
    for (const tYieldPart& part : parts)
      elements += QStringLiteral("<element name=\"%1\" library=\"lib\" package=\"%2\" value=\"\" x=\"%3\" y=\"%4\"/>\n")
                      .arg(QLatin1String(part.name), QLatin1String(part.package))
                      .arg(part.x)
                      .arg(part.y);
    body.replace(QLatin1String("<elements>\n</elements>\n"), elements + QStringLiteral("</elements>\n"));
    QString signalText = QStringLiteral("<signals>\n");
    for (const auto& [contacts, rest] : signalList) {
      signalText += QStringLiteral("<signal name=\"%1\">\n").arg(contacts.front());
      for (int i = 1; i < contacts.size(); ++i)
        signalText += QStringLiteral("<contactref element=\"%1\" pad=\"1\"/>\n").arg(contacts[i]);
      signalText += rest + QStringLiteral("</signal>\n");
    }
    body.replace(QLatin1String("<signals>\n</signals>\n"), signalText + QStringLiteral("</signals>\n"));
    return body;
  });
  text.replace(QRegularExpression(QStringLiteral("<param name=\"layerSetup\" value=\"[^\"]*\"/>")),
               QStringLiteral("<param name=\"layerSetup\" value=\"%1\"/>").arg(QLatin1String(layerSetup)));
  return text;
}

// What one signal holds after AUTO.
struct tYieldCopper {
  int wires = 0;
  double wireMm = 0;
  int vias = 0;
  int airwires = 0;
  // Wire ends and via centres, in mm.
  std::vector<std::pair<double, double>> points;
};

tYieldCopper YieldCopperOf(oBoard& board, const QString& name)
{
  tYieldCopper copper;
  const oSignal* signal = board.FindSignal(name);
  if (!signal)
    return copper;
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next()) {
    if (const oWire* wire = child->ToWire()) {
      if (wire->IsAirWire()) {
        ++copper.airwires;
      } else if (wire->GetLayer() >= 1 && wire->GetLayer() <= 16) {
        ++copper.wires;
        copper.wireMm += std::hypot(double(wire->x2) - wire->x1, double(wire->y2) - wire->y1) / 320000.0;
        copper.points.emplace_back(wire->x1 / 320000.0, wire->y1 / 320000.0);
        copper.points.emplace_back(wire->x2 / 320000.0, wire->y2 / 320000.0);
      }
    } else if (const oVia* via = child->ToVia()) {
      ++copper.vias;
      int32_t x = 0, y = 0;
      via->GetCenter(x, y);
      copper.points.emplace_back(x / 320000.0, y / 320000.0);
    }
  }
  return copper;
}

struct tYieldRun {
  QString finished;
  QStringList questions;
  std::map<int, int> findings;
  std::map<QString, tYieldCopper> copper;
  // The fills of the polygons of GND after the job: their contours.
  int groundContours = 0;
  bool groundCalculated = false;
  bool readsBack = false;
  // UNDO gives back the board as it was before AUTO, REDO the board after it, repair
  // rounds and all.
  bool undoGivesBack = false, redoGivesBack = false;
};

// AUTO with effort Low on the routed layers, the VorUdodad variant as given; every
// question answered Yes.
tYieldRun RunYieldBoard(const QString& text, std::initializer_list<int> routed, int vorUdodad,
                      const QStringList& names)
{
  tYieldRun run;
  tArRunBoard board(text, QStringLiteral("pours.brd"), 0);
  EXPECT_TRUE(board.board());
  if (!board.board())
    return run;
  tArPassList& passes = board.board()->GetAutorouterParams().Passes();
  EXPECT_FALSE(passes.empty());
  if (passes.empty())
    return run;
  passes.front().Efforts = 0;
  passes.front().VorUdodadVariant = vorUdodad;
  for (int layer = 1; layer <= 16; ++layer)
    passes.front().PrefDir[layer - 1] = ardNotRouted;
  for (int layer : routed)
    passes.front().PrefDir[layer - 1] = ardAny;
  cMessageAnswers answers;
  cStatusTexts status;
  const QString before = board.Text();
  board.Type(QStringLiteral("AUTO;"));
  const QString after = board.Text();
  const QStringList finished = status.texts.filter(QStringLiteral("% finished"));
  if (!finished.isEmpty())
    run.finished = finished.last();
  run.questions = answers.Texts();
  run.findings = ArDrcFindingsByKind(*board.drawing());
  for (const QString& name : names)
    run.copper[name] = YieldCopperOf(*board.board(), name);
  if (const oSignal* ground = board.board()->FindSignal(QStringLiteral("GND")))
    for (cObjectListIterator it(const_cast<cObjectList&>(ground->GetChildren())); oAny* child = it.Current();
         it.Next())
      if (const oPolygon* polygon = child->ToPolygon()) {
        run.groundCalculated = polygon->IsCalculated();
        for (const cContour* c = polygon->GetCalculatedData(); c && !c->IsTerminator(); c = c->Next())
          ++run.groundContours;
      }
  std::unique_ptr<oDrawing> back(LoadDrawingFromXml(board.path, board.Text(), nullptr));
  run.readsBack = back && back->GetBoard();
  board.Type(QStringLiteral("UNDO;"));
  run.undoGivesBack = board.Text() == before;
  board.Type(QStringLiteral("REDO;"));
  run.redoGivesBack = board.Text() == after;
  return run;
}

QString YieldFindingsText(const tYieldRun& run)
{
  QStringList kinds;
  for (const auto& [kind, count] : run.findings)
    kinds << QStringLiteral("%1:%2").arg(kind).arg(count);
  return kinds.join(QLatin1Char(' '));
}

int YieldFindingCount(const tYieldRun& run)
{
  int count = 0;
  for (const auto& entry : run.findings)
    count += entry.second;
  return count;
}

} // namespace

// Each board in both the classic job and the one that runs the VorUdodad first.
TEST(ArPourYields, AnotherSignalsPourIsNoKeepOutAndOtherCopperPolygonsAre)
{
  const QString bottomPour = YieldPolygonText(1, 1, 39, 29, 16);
  struct tCase {
    const char* name;
    std::vector<tYieldPart> parts;
    std::vector<std::pair<QStringList, QString>> signalList;
    QString plain;
    std::initializer_list<int> layers;
    // S routed whole, and how many of its vias at least; S not routed at all.
    bool routed;
    int vias;
  };
  const tCase cases[] = {
      {"a via of S stands inside the GND pour that covers the bottom",
       {{"S1", "T", 8, 15}, {"S2", "B", 32, 15}, {"G1", "P", 20, 26}},
       {{{QStringLiteral("S"), QStringLiteral("S1"), QStringLiteral("S2")}, QString()},
        {{QStringLiteral("GND"), QStringLiteral("G1")}, bottomPour}},
       QString(),
       {1, 16},
       true,
       1},
      {"a track of S crosses the GND pour on the one routed layer",
       {{"S1", "B", 8, 15}, {"S2", "B", 32, 15}, {"G1", "P", 20, 26}},
       {{{QStringLiteral("S"), QStringLiteral("S1"), QStringLiteral("S2")}, QString()},
        {{QStringLiteral("GND"), QStringLiteral("G1")}, bottomPour}},
       QString(),
       {16},
       true,
       0},
      {"a copper polygon of no signal across the board still blocks",
       {{"S1", "B", 8, 15}, {"S2", "B", 32, 15}},
       {{{QStringLiteral("S"), QStringLiteral("S1"), QStringLiteral("S2")}, QString()}},
       YieldPolygonText(18, 1, 22, 29, 16),
       {16},
       false,
       0},
      {"a package's copper polygon across the board still blocks",
       {{"S1", "B", 8, 15}, {"S2", "B", 32, 15}, {"K1", "K", 20, 15}},
       {{{QStringLiteral("S"), QStringLiteral("S1"), QStringLiteral("S2")}, QString()}},
       QString(),
       {16},
       false,
       0},
      {"GND reaches its own pour from a top SMD",
       {{"S1", "T", 8, 5}, {"S2", "T", 32, 5}, {"G1", "T", 12, 20}, {"G2", "B", 30, 22}},
       {{{QStringLiteral("S"), QStringLiteral("S1"), QStringLiteral("S2")}, QString()},
        {{QStringLiteral("GND"), QStringLiteral("G1"), QStringLiteral("G2")}, bottomPour}},
       QString(),
       {1, 16},
       true,
       0},
  };
  for (const tCase& c : cases)
    for (int vorUdodad : {0, 1}) {
      SCOPED_TRACE(testing::Message() << c.name << (vorUdodad ? ", VorUdodad first" : ", classic job"));
      const QString text = YieldBoardText(c.parts, c.signalList, c.plain, "(1*16)");
      const tYieldRun run = RunYieldBoard(text, c.layers, vorUdodad, {QStringLiteral("S"), QStringLiteral("GND")});
      EXPECT_TRUE(run.readsBack);
      EXPECT_TRUE(run.undoGivesBack);
      EXPECT_TRUE(run.redoGivesBack);
      EXPECT_FALSE(run.finished.isEmpty());
      const tYieldCopper& s = run.copper.at(QStringLiteral("S"));
      if (c.routed) {
        EXPECT_EQ(s.airwires, 0) << run.finished.toStdString();
        EXPECT_GE(s.vias, c.vias);
        if (c.vias == 0 && c.layers.size() == 1) {
          EXPECT_EQ(s.vias, 0);
        }
        EXPECT_TRUE(run.finished.startsWith(QStringLiteral("100.0% finished"))) << run.finished.toStdString();
      } else {
        EXPECT_EQ(s.wires, 0) << "no track of S through the polygon";
        EXPECT_EQ(s.airwires, 1);
        for (const auto& [x, y] : s.points)
          EXPECT_TRUE(x < 18 || x > 22) << x << ", " << y;
      }
      // The pour is poured again around the new copper: it keeps its distance and stays
      // one piece joined to its pad. An S left open is an airwire the check finds.
      EXPECT_EQ(YieldFindingCount(run), c.routed ? 0 : 1) << YieldFindingsText(run).toStdString();
      if (!c.routed) {
        EXPECT_EQ(run.findings.count(dkAirwire), 1u) << YieldFindingsText(run).toStdString();
      }
      if (c.signalList.size() > 1) {
        EXPECT_TRUE(run.groundCalculated);
        EXPECT_EQ(run.copper.at(QStringLiteral("GND")).airwires, 0);
        EXPECT_FALSE(run.finished.contains(QStringLiteral("fallen apart"))) << run.finished.toStdString();
      }
    }
}

// Four copper layers, the job on 1 and 16 only: the GND plane on layer 2 is reached by a
// via beside each top SMD of GND, the question tells so. With a layer setup of blind vias
// 1-2 and 15-16 only, no via the rules allow reaches layer 2 from a routed layer: no via
// is placed and the question says the plane will not be reached.
TEST(ArPourYields, AConnectionEndsByAViaIntoItsPlaneOnALayerNotRouted)
{
  // The through pad G5 holds the plane: a pour that reaches no copper of its signal is not
  // poured.
  const std::vector<tYieldPart> parts = {{"G1", "T", 8, 8},    {"G2", "T", 32, 8},   {"G3", "T", 8, 22},
                                         {"G4", "T", 32, 22},  {"G5", "P", 20, 26},  {"S1", "T", 14, 15},
                                         {"S2", "T", 26, 15}};
  struct tCase {
    const char* name;
    const char* setup;
    bool reached;
    // The plane on layer 2, and one more of GND on layer 15.
    bool second;
  };
  const tCase cases[] = {{"through vias", "(1*2*15*16)", true, false},
                         {"blind vias 1-2 and 15-16 only", "(1*2)+(15*16)", false, false},
                         {"through vias, planes on layers 2 and 15", "(1*2*15*16)", true, true}};
  for (const tCase& c : cases)
    for (int vorUdodad : {0, 1}) {
      SCOPED_TRACE(testing::Message() << c.name << (vorUdodad ? ", VorUdodad first" : ", classic job"));
      const std::vector<std::pair<QStringList, QString>> signalList = {
          {{QStringLiteral("GND"), QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3"),
            QStringLiteral("G4"), QStringLiteral("G5")},
           YieldPolygonText(1, 1, 39, 29, 2) + (c.second ? YieldPolygonText(1, 1, 39, 29, 15) : QString())},
          {{QStringLiteral("S"), QStringLiteral("S1"), QStringLiteral("S2")}, QString()}};
      const tYieldRun run = RunYieldBoard(YieldBoardText(parts, signalList, QString(), c.setup), {1, 16}, vorUdodad,
                                        {QStringLiteral("GND"), QStringLiteral("S")});
      const QString layers = c.second ? QStringLiteral("layers 2, 15") : QStringLiteral("layer 2");
      EXPECT_TRUE(run.readsBack);
      EXPECT_TRUE(run.undoGivesBack);
      EXPECT_TRUE(run.redoGivesBack);
      ASSERT_EQ(run.questions.size(), 1) << run.questions.join(QLatin1Char('|')).toStdString() << " "
                                         << run.finished.toStdString();
      EXPECT_TRUE(run.questions[0].startsWith(c.second ? QStringLiteral("Layer 2 (Route2), 15 (Route15) used but not enabled!")
                                                       : QStringLiteral("Layer 2 (Route2) used but not enabled!")))
          << run.questions[0].toStdString();
      const tYieldCopper& ground = run.copper.at(QStringLiteral("GND"));
      EXPECT_EQ(run.copper.at(QStringLiteral("S")).airwires, 0);
      if (c.reached) {
        EXPECT_TRUE(run.questions[0].contains(QStringLiteral("Pours on %1 are reached by vias only").arg(layers)))
            << run.questions[0].toStdString();
        EXPECT_EQ(ground.vias, 4) << "one via into the plane for each SMD";
        EXPECT_LT(ground.wireMm, 4 * 2.0) << "short tracks to the vias";
        EXPECT_EQ(ground.airwires, 0);
        EXPECT_TRUE(run.finished.startsWith(QStringLiteral("100.0% finished"))) << run.finished.toStdString();
        EXPECT_EQ(YieldFindingCount(run), 0) << YieldFindingsText(run).toStdString();
      } else {
        EXPECT_TRUE(run.questions[0].contains(QStringLiteral("Pours on layer 2 will not be reached"))) << run.questions[0].toStdString();
        EXPECT_EQ(ground.vias + run.copper.at(QStringLiteral("S")).vias, 0) << "the rules allow no via here";
      }
      EXPECT_TRUE(run.questions[0].contains(QStringLiteral("give it a direction other than N/A")))
          << run.questions[0].toStdString();
      // What it says of the planes comes before it asks.
      EXPECT_TRUE(run.questions[0].endsWith(QStringLiteral(
          "by the autorouter.\n\nPours on %2 %1\n\nTo route on a layer, give it a direction other than N/A in "
          "the autorouter's setup (the layer must be in the layer setup of the design rules).\n\nDo you wish to run "
          "the autorouter anyway?")
                                                  .arg(c.reached ? QStringLiteral("are reached by vias only: no track is routed there.")
                                                                 : QStringLiteral("will not be reached: no via of the layer setup gets there."))
                                                  .arg(layers)))
          << run.questions[0].toStdString();
    }
}

// A pour in pieces leaves its pads without their signal. Whether an existing track of S
// cuts the GND pour in two before the job or the job's own track of S does, the job ends
// with the pieces joined and says nothing of polygons fallen apart.
TEST(ArPourYields, APourInPiecesIsJoinedByTheJobOrAfterIt)
{
  // S between two bottom SMDs outside the pour, straight across it: a track of S there
  // leaves GND's through pads G1 and G2 on pieces of their own.
  const QString pour = YieldPolygonText(4, 1, 36, 29, 16);
  struct tCase {
    const char* name;
    QString existing;
  };
  const tCase cases[] = {
      {"the job's track of S cuts the pour", QString()},
      {"S's track cut the pour before the job", ArWireText(2, 15, 38, 15, 16, 0.4)},
  };
  for (const tCase& c : cases)
    for (int vorUdodad : {0, 1}) {
      SCOPED_TRACE(testing::Message() << c.name << (vorUdodad ? ", VorUdodad first" : ", classic job"));
      const std::vector<tYieldPart> parts = {
          {"S1", "B", 2, 15}, {"S2", "B", 38, 15}, {"G1", "P", 20, 25}, {"G2", "P", 20, 5}};
      const std::vector<std::pair<QStringList, QString>> signalList = {
          {{QStringLiteral("S"), QStringLiteral("S1"), QStringLiteral("S2")}, c.existing},
          {{QStringLiteral("GND"), QStringLiteral("G1"), QStringLiteral("G2")}, pour}};
      const tYieldRun run = RunYieldBoard(YieldBoardText(parts, signalList, QString(), "(1*16)"), {1, 16}, vorUdodad,
                                          {QStringLiteral("S"), QStringLiteral("GND")});
      EXPECT_TRUE(run.readsBack);
      EXPECT_TRUE(run.undoGivesBack);
      EXPECT_TRUE(run.redoGivesBack);
      EXPECT_EQ(run.copper.at(QStringLiteral("S")).airwires, 0);
      EXPECT_EQ(run.copper.at(QStringLiteral("GND")).airwires, 0) << run.finished.toStdString();
      EXPECT_TRUE(run.finished.startsWith(QStringLiteral("100.0% finished"))) << run.finished.toStdString();
      EXPECT_EQ(YieldFindingCount(run), 0) << YieldFindingsText(run).toStdString();
    }
}
