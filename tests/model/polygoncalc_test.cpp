#include "Document/Observer.h"
#include "checks/designrules.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "messages.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_hole.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "model/polygoncalc.h"
#include "output/camjob.h"
#include "editor/editorwindow.h"
#include "commands/commands.h"

#include "message_answers.h"
#include "pour_board.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

using namespace PourTest;

namespace PourCaseTest {

// Clearances of 0.2 mm, 0.3 mm to the dimension, a thermal gap of 0.25 mm.
void SetRules(cDesignRules& rules)
{
  rules.mdWireWire = rules.mdWirePad = rules.mdWireVia = Mm / 5;
  rules.mdCopperDimension = 3 * Mm / 10;
  rules.slThermalIsolate = Mm / 4;
  rules.slThermalsForVias = false;
  rules.mdRestrict = 0;
}

struct tPourCase {
  const char* name;
  QString plain;
  QString elements;
  // The signals besides GND, and GND's own objects besides its polygon.
  QString others;
  QString ground;
  // The attributes and layer of GND's square polygon from (0, 0) to (20, 20).
  QString attributes;
  int layer;
  std::function<void(cDesignRules&)> rules;
  std::function<void(const tPourBoard&, const oPolygon*)> check;
};

const int32_t H = 40639; // the half width of a 0.254 mm polygon, less one

QString Split(int layer)
{
  return QStringLiteral("<signal name=\"S1\">\n<wire x1=\"10\" y1=\"-1\" x2=\"10\" y2=\"21\" width=\"0.5\" "
                        "layer=\"%1\"/>\n</signal>\n")
    .arg(layer);
}

oContact* ContactOf(const tPourBoard& board, const QString& signal)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(board.Signal(signal)->GetChildren())); oAny* child = it.Current(); it.Next())
    if (oContactRef* reference = child->ToContactRef())
      return reference->GetContact();
  return nullptr;
}

template <class T, class Owner>
T* FirstOf(Owner* owner, T* (oAny::*cast)())
{
  for (cObjectListIterator it(const_cast<cObjectList&>(owner->GetChildren())); oAny* child = it.Current(); it.Next())
    if (T* found = (child->*cast)())
      return found;
  return nullptr;
}

std::vector<tPourCase> Cases()
{
  std::vector<tPourCase> cases;
  const auto none = [](cDesignRules&) {};
  cases.push_back(
    {"ForeignPadAndHole", "<hole x=\"15\" y=\"15\" drill=\"1\"/>\n", Element("E1", "TH", 5, 5),
     "<signal name=\"S1\">\n<contactref element=\"E1\" pad=\"1\"/>\n</signal>\n", "", "", 1, none,
     [](const tPourBoard& board, const oPolygon* polygon) {
       oContact* pad = ContactOf(board, "S1");
       oHole* hole = FirstOf<oHole>(board.Board(), &oAny::ToHole);
       ASSERT_TRUE(pad && hole);
       ExpectKeepsAway(polygon, pad, 1, Mm / 5 + H);
       ExpectKeepsAway(polygon, hole, 20, 3 * Mm / 10 + H);
       const double reference = ClipperReferenceArea(polygon, {{pad, Mm / 5 + H}, {hole, 3 * Mm / 10 + H}}, 1);
       const double hole20 = ClipperReferenceArea(polygon, {{hole, 3 * Mm / 10 + H}}, 20);
       const double area = FillArea(polygon->GetCalculatedData());
       // The pad's cut on layer 1 and the hole's on layer 20 together.
       const double expected = reference - (ClipperReferenceArea(polygon, {}, 1) - hole20);
       EXPECT_NEAR(area / expected, 1.0, 0.002);
     }});
  cases.push_back({"OwnPadThermals", "", Element("E1", "TH", 10, 10), "",
                   "<contactref element=\"E1\" pad=\"1\"/>\n", "", 1, none,
                   [](const tPourBoard&, const oPolygon* polygon) {
                     const cContour* fill = polygon->GetCalculatedData();
                     // The spokes run along the axes through the gap around the pad.
                     EXPECT_TRUE(FillContains(fill, 10.95, 10));
                     EXPECT_TRUE(FillContains(fill, 10, 9.05));
                     EXPECT_TRUE(FillContains(fill, 10.5, 10));
                     EXPECT_FALSE(FillContains(fill, 10.67, 10.67));
                     EXPECT_FALSE(FillContains(fill, 10.3, 10.3));
                     EXPECT_FALSE(FillContains(fill, 10, 10));
                   }});
  cases.push_back({"ThermalsOff", "", Element("E1", "TH", 10, 10), "", "<contactref element=\"E1\" pad=\"1\"/>\n",
                   "thermals=\"no\"", 1, none, [](const tPourBoard&, const oPolygon* polygon) {
                     const cContour* fill = polygon->GetCalculatedData();
                     EXPECT_TRUE(FillContains(fill, 10.67, 10.67));
                     EXPECT_TRUE(FillContains(fill, 10, 10));
                     EXPECT_EQ(CountContours(fill, 0), 0);
                   }});
  for (const auto& [other, taken] : std::vector<std::pair<QString, bool>>{
         {"rank=\"1\"", true}, {"rank=\"2\"", false}, {"rank=\"3\"", false}, {"rank=\"3\" pour=\"cutout\"", true}})
    cases.push_back({"Rank2Against", "", "", QStringLiteral("<signal name=\"S2\">\n") +
                                                 SquarePolygon(10, -5, 30, 25, 1, other) + "</signal>\n",
                     "", "rank=\"2\"", 1, none, [taken = taken, other = other](const tPourBoard&, const oPolygon* p) {
                       EXPECT_EQ(FillContains(p->GetCalculatedData(), 15, 10), !taken) << other.toStdString();
                       EXPECT_TRUE(FillContains(p->GetCalculatedData(), 5, 10));
                     }});
  cases.push_back({"OwnCutout", "", "", "",
                   SquarePolygon(10, -5, 30, 25, 1, "pour=\"cutout\""), "", 1, none,
                   [](const tPourBoard&, const oPolygon* polygon) {
                     EXPECT_FALSE(FillContains(polygon->GetCalculatedData(), 15, 10));
                   }});
  for (bool viaThermals : {false, true})
    cases.push_back(
      {"OwnVia", "", "", "", "<via x=\"10\" y=\"10\" extent=\"1-16\" drill=\"1\" diameter=\"1.6\"/>\n", "", 1,
       [viaThermals](cDesignRules& rules) { rules.slThermalsForVias = viaThermals; },
       [viaThermals](const tPourBoard&, const oPolygon* polygon) {
         const cContour* fill = polygon->GetCalculatedData();
         EXPECT_EQ(FillContains(fill, 10.67, 10.67), !viaThermals) << viaThermals;
         EXPECT_TRUE(FillContains(fill, 10.95, 10));
         // The thermal's gaps, joined by the square at the centre, are a hole.
         EXPECT_EQ(CountContours(fill, 0) > 0, viaThermals);
       }});
  for (int dimension : {0, 3 * Mm / 10})
    cases.push_back({"CopperDimension",
                     "<wire x1=\"10\" y1=\"-1\" x2=\"10\" y2=\"21\" width=\"0.1\" layer=\"20\"/>\n"
                     "<hole x=\"5\" y=\"5\" drill=\"1\"/>\n",
                     "", "", "", "", 1, [dimension](cDesignRules& rules) { rules.mdCopperDimension = dimension; },
                     [dimension](const tPourBoard& board, const oPolygon* polygon) {
                       EXPECT_EQ(FillContains(polygon->GetCalculatedData(), 10, 10), dimension == 0);
                       oHole* hole = FirstOf<oHole>(board.Board(), &oAny::ToHole);
                       ASSERT_TRUE(hole);
                       ExpectKeepsAway(polygon, hole, 20, dimension + H);
                     }});
  for (int restrict : {41, 42})
    for (int layer : {1, 16})
      cases.push_back({"Restrict",
                       QStringLiteral("<wire x1=\"10\" y1=\"-1\" x2=\"10\" y2=\"21\" width=\"0.5\" layer=\"%1\"/>\n")
                         .arg(restrict),
                       "", "", "", "", layer, none, [restrict, layer](const tPourBoard&, const oPolygon* polygon) {
                         const bool reduced = (restrict == 41 && layer == 1) || (restrict == 42 && layer == 16);
                         EXPECT_EQ(FillContains(polygon->GetCalculatedData(), 10, 10), !reduced)
                           << restrict << " " << layer;
                         EXPECT_EQ(FillContains(polygon->GetCalculatedData(), 10.3, 10), !reduced);
                         EXPECT_TRUE(FillContains(polygon->GetCalculatedData(), 10.5, 10));
                       }});
  for (bool orphans : {false, true})
    cases.push_back({"Orphans", "", Element("E1", "TH", 5, 10), Split(1), "<contactref element=\"E1\" pad=\"1\"/>\n",
                     orphans ? "orphans=\"yes\"" : "", 1, none, [orphans](const tPourBoard&, const oPolygon* polygon) {
                       const cContour* fill = polygon->GetCalculatedData();
                       EXPECT_TRUE(FillContains(fill, 3, 15));
                       EXPECT_EQ(FillContains(fill, 15, 10), orphans);
                       EXPECT_EQ(CountContours(fill, 1), orphans ? 1 : 0);
                       EXPECT_EQ(CountContours(fill, 3), 1);
                     }});
  cases.push_back({"LonePolygonKeepsEveryIsland", "", "", Split(1), "", "", 1, none,
                   [](const tPourBoard&, const oPolygon* polygon) {
                     const cContour* fill = polygon->GetCalculatedData();
                     EXPECT_TRUE(FillContains(fill, 3, 15));
                     EXPECT_TRUE(FillContains(fill, 15, 10));
                     EXPECT_EQ(CountContours(fill, 3), 2);
                     EXPECT_EQ(CountContours(fill, 1), 0);
                   }});
  cases.push_back({"RemovedEntirelyIsEmptyNotNull", "", "",
                   QStringLiteral("<signal name=\"S2\">\n") + SquarePolygon(-5, -5, 25, 25, 1, "") + "</signal>\n",
                   "", "rank=\"2\"", 1, none, [](const tPourBoard&, const oPolygon* polygon) {
                     ASSERT_NE(polygon->GetCalculatedData(), nullptr);
                     EXPECT_TRUE(polygon->GetCalculatedData()->IsTerminator());
                   }});
  return cases;
}

class PolygonPour : public ::testing::TestWithParam<size_t>
{
};

TEST_P(PolygonPour, FillsAsTheObjectsDemand)
{
  const tPourCase c = Cases()[GetParam()];
  SCOPED_TRACE(c.name);
  cMessageAnswers answers;
  const QString ground = QStringLiteral("<signal name=\"GND\">\n") + SquarePolygon(0, 0, 20, 20, c.layer, c.attributes) +
                         c.ground + "</signal>\n";
  tPourBoard board = LoadPourBoard(c.plain, c.elements, ground + c.others);
  ASSERT_NE(board.Board(), nullptr) << board.report.toStdString();
  SetRules(board.Rules());
  c.rules(board.Rules());
  oPolygon* polygon = board.Polygon("GND");
  ASSERT_NE(polygon, nullptr);
  ASSERT_TRUE(polygon->Recalculate());
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join("|").toStdString();
  ExpectSoundFill(polygon);
  c.check(board, polygon);
}

INSTANTIATE_TEST_SUITE_P(Cases, PolygonPour, ::testing::Range(size_t(0), Cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return std::string(Cases()[info.param].name) + "_" + std::to_string(info.param);
                         });

// A square from (x0, y0) to (x1, y1) in the hatch or solid pour, alone in its signal.
struct tHatchCase {
  double x0, y0, x1, y1;
  bool hatch;
  bool kept;
};

TEST(PolygonPourHatch, IslandsBetweenHatchLinesGo)
{
  for (const tHatchCase& c : {tHatchCase{0.3, 0.3, 0.6, 0.6, true, false}, tHatchCase{0.3, 0.3, 0.6, 0.6, false, true},
                              tHatchCase{0.3, 0.3, 1.5, 0.6, true, true}, tHatchCase{1.3, 1.3, 1.6, 1.6, true, false}}) {
    SCOPED_TRACE(testing::Message() << c.x0 << " " << c.x1 << " " << c.hatch);
    const QString attributes = c.hatch ? QStringLiteral("pour=\"hatch\" spacing=\"1.27\"") : QString();
    tPourBoard board = LoadPourBoard(
      "", "", "<signal name=\"GND\">\n" + SquarePolygon(c.x0, c.y0, c.x1, c.y1, 1, attributes) + "</signal>\n");
    oPolygon* polygon = board.Polygon("GND");
    ASSERT_NE(polygon, nullptr);
    ASSERT_TRUE(polygon->Recalculate());
    EXPECT_EQ(CountContours(polygon->GetCalculatedData(), 3), c.kept ? 1 : 0);
  }
}

// The half width: (width / 2) - 1, at least 5; a foreign via's cut grows by it, and an
// own via's spokes are 2 h wide (no wider than the drill allows).
TEST(PolygonPourWidth, HalfWidthSetsClearanceAndSpokes)
{
  struct tWidthCase {
    const char* width;
    int32_t h;
  };
  for (const tWidthCase& c : {tWidthCase{"0.000040625", 5}, tWidthCase{"1.27", 203199}}) {
    SCOPED_TRACE(c.width);
    QString polygon = SquarePolygon(0, 0, 20, 20, 1, "");
    polygon.replace(QLatin1String("width=\"0.254\""), QStringLiteral("width=\"%1\"").arg(QLatin1String(c.width)));
    tPourBoard board =
      LoadPourBoard("", "",
                    "<signal name=\"GND\">\n" + polygon + "</signal>\n<signal name=\"S1\">\n<via x=\"10\" y=\"10\" "
                                                          "extent=\"1-16\" drill=\"1\" diameter=\"1.6\"/>\n</signal>\n");
    SetRules(board.Rules());
    oPolygon* pour = board.Polygon("GND");
    ASSERT_TRUE(pour->Recalculate());
    ExpectSoundFill(pour);
    oVia* via = FirstOf<oVia>(board.Signal("S1"), &oAny::ToVia);
    ASSERT_NE(via, nullptr);
    ExpectKeepsAway(pour, via, 1, Mm / 5 + c.h);
  }
}

TEST(PolygonPourWidth, ViaSpokesFollowThePourWidth)
{
  struct tSpokeCase {
    const char* width;
    // Half the spoke width: the smaller of 2 h and half the drill less 2 h, halved.
    int32_t halfSpoke;
  };
  for (const tSpokeCase& c : {tSpokeCase{"0.1", 31998 / 2}, tSpokeCase{"0.254", 78722 / 2}}) {
    SCOPED_TRACE(c.width);
    QString polygon = SquarePolygon(0, 0, 20, 20, 1, "");
    polygon.replace(QLatin1String("width=\"0.254\""), QStringLiteral("width=\"%1\"").arg(QLatin1String(c.width)));
    tPourBoard board = LoadPourBoard(
      "", "",
      "<signal name=\"GND\">\n" + polygon + "<via x=\"10\" y=\"10\" extent=\"1-16\" drill=\"1\" diameter=\"1.6\"/>\n"
                                            "</signal>\n");
    SetRules(board.Rules());
    board.Rules().slThermalsForVias = true;
    oPolygon* pour = board.Polygon("GND");
    ASSERT_TRUE(pour->Recalculate());
    const cContour* fill = pour->GetCalculatedData();
    // Across the gap ring, just inside and just outside the spoke's edge.
    const int32_t x = 10 * Mm + Mm * 19 / 20;
    EXPECT_TRUE(fill->ContainsPoint(x, 10 * Mm + c.halfSpoke - 2000, 2, false));
    EXPECT_FALSE(fill->ContainsPoint(x, 10 * Mm + c.halfSpoke + 2000, 2, false));
  }
}

TEST(PolygonPourStop, AStopLeavesNoFillAndFails)
{
  cMessageAnswers answers;
  tPourBoard board = LoadPourBoard("", Element("E1", "TH", 10, 10),
                                   "<signal name=\"GND\">\n" + SquarePolygon(0, 0, 20, 20, 1, "") +
                                     "<contactref element=\"E1\" pad=\"1\"/>\n</signal>\n");
  oPolygon* polygon = board.Polygon("GND");
  int calls = 0;
  // The user asks to stop at the second check, while the board is being visited.
  const cUserBreakHook previous = SetUserBreakHook([&calls] { return ++calls >= 2; });
  EXPECT_FALSE(polygon->Recalculate());
  EXPECT_FALSE(polygon->IsCalculated());
  EXPECT_FALSE(board.Signal("GND")->CalculatePolygons(true, 0, false, IdentityTransformation, false));
  EXPECT_TRUE(answers.Contains(QStringLiteral("Error while processing polygons!")));
  SetUserBreakHook(previous);
  ClearUserBreak();
  EXPECT_TRUE(polygon->Recalculate());
  EXPECT_FALSE(IsPolygonCalculationRunning());
}

} // namespace PourCaseTest

namespace BoardPourTest {

using namespace PourCaseTest;

QString BowTie(int layer)
{
  return QStringLiteral("<polygon width=\"0.254\" layer=\"%1\">\n<vertex x=\"30\" y=\"0\"/>\n<vertex x=\"40\" "
                        "y=\"10\"/>\n<vertex x=\"40\" y=\"0\"/>\n<vertex x=\"30\" y=\"10\"/>\n</polygon>\n")
    .arg(layer);
}

QString Signal(const QString& name, const QString& inside)
{
  return QStringLiteral("<signal name=\"%1\">\n%2</signal>\n").arg(name, inside);
}

struct BoardPour : ::testing::Test {
  cMessageAnswers answers;
  tPourBoard board;

  void Load(const QString& signalText, const QString& plain = QString())
  {
    board = LoadPourBoard(plain, "", signalText);
    ASSERT_NE(board.Board(), nullptr) << board.report.toStdString();
    SetRules(board.Rules());
  }
  bool Run() { return board.Board()->CalculatePolygons(true, 0, false, IdentityTransformation); }
};

TEST_F(BoardPour, EverySignalIsPouredWithoutOutlineSignal)
{
  Load(Signal("A", SquarePolygon(0, 0, 5, 5, 1, "")) + Signal("B", SquarePolygon(0, 10, 5, 15, 16, "")));
  EXPECT_TRUE(Run());
  EXPECT_TRUE(board.Polygon("A")->IsCalculated());
  EXPECT_TRUE(board.Polygon("B")->IsCalculated());
  EXPECT_EQ(board.Board()->GetOutlinePolygon(), nullptr);
  EXPECT_TRUE(answers.Messages().isEmpty());
  // Without calculate the fills only go.
  EXPECT_TRUE(board.Board()->CalculatePolygons(false, 0, false, IdentityTransformation));
  EXPECT_FALSE(board.Polygon("A")->IsCalculated());
}

TEST_F(BoardPour, AnInvalidContourAsksAndCancelStopsEverything)
{
  // The invalid polygon lies in the second signal: every signal's contours are checked.
  Load(Signal("A", SquarePolygon(0, 0, 5, 5, 1, "")) + Signal("BAD", BowTie(1)) +
       Signal("C", SquarePolygon(0, 10, 5, 15, 1, "")));
  answers.Answer(mbCancel);
  EXPECT_FALSE(Run());
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_TRUE(answers.Messages()[0].text.startsWith(QStringLiteral("Layer '")));
  EXPECT_TRUE(answers.Messages()[0].text.endsWith(QStringLiteral("' contains an invalid polygon.")));
  EXPECT_EQ(answers.Messages()[0].flags & (mbOk | mbCancel), mbOk | mbCancel);
  EXPECT_FALSE(board.Polygon("A")->IsCalculated());
  EXPECT_FALSE(board.Polygon("C")->IsCalculated());
}

TEST_F(BoardPour, AnInvalidContourAcceptedFailsAtItsSignal)
{
  Load(Signal("A", SquarePolygon(0, 0, 5, 5, 1, "")) + Signal("BAD", BowTie(1)) +
       Signal("C", SquarePolygon(0, 10, 5, 15, 1, "")));
  answers.Answer(mbOk);
  EXPECT_FALSE(Run());
  const QStringList texts = answers.Texts();
  ASSERT_EQ(texts.size(), 3) << texts.join("|").toStdString();
  EXPECT_TRUE(texts[1].contains(QStringLiteral("Signal 'BAD' contains an invalid polygon.")));
  EXPECT_TRUE(texts[2].contains(QStringLiteral("Error while processing polygons!")));
  EXPECT_TRUE(board.Polygon("A")->IsCalculated());
  EXPECT_FALSE(board.Polygon("BAD")->IsCalculated());
  EXPECT_FALSE(board.Polygon("C")->IsCalculated());
}

// The fault shows the polygon on the canvas, which drops it as soon as the polygon
// leaves the drawing: deleted, or its insertion undone.
TEST_F(BoardPour, TheFaultShowsThePolygonUntilItLeavesTheDrawing)
{
  enum eLeave { Deleted, InsertionUndone, Unregistered };
  for (const eLeave leave : {Deleted, InsertionUndone, Unregistered}) {
    SCOPED_TRACE(int(leave));
    answers.Clear();
    Load(Signal("A", SquarePolygon(0, 0, 5, 5, 1, "")) + Signal("BAD", BowTie(1)));
    cDrawWindow window;
    window.SetSurfaceSize(400, 300);
    window.SetDrawing(board.drawing.get());
    board.drawing->GetObserverManager()->enabled = true;
    oPolygon* polygon = board.Polygon("BAD");
    ASSERT_NE(polygon, nullptr);
    if (leave == InsertionUndone) {
      oAny* signal = polygon->Parent();
      board.drawing->TakeObject(polygon, true);
      board.drawing->BeginUndoStep(QStringLiteral("polygon"));
      board.drawing->AddObject(polygon, signal, nullptr);
      board.drawing->EndUndoStep();
    }
    answers.Answer(mbOk);
    EXPECT_FALSE(Run());
    EXPECT_EQ(window.GetPseudoObject(), polygon);
    if (leave == Deleted) {
      board.drawing->BeginUndoStep(QStringLiteral("delete"));
      board.drawing->RemoveObject(polygon, true);
      board.drawing->EndUndoStep();
    } else if (leave == InsertionUndone) {
      window.GetUndoHandler().Undo(false);
    } else {
      board.drawing->UnregisterTree(polygon->Parent());
    }
    EXPECT_EQ(window.GetPseudoObject(), nullptr);
    // Painting reaches no dropped object.
    window.RenderPicture();
    window.SetDrawing(nullptr);
  }
}

TEST_F(BoardPour, AnInvalidFootprintPolygonIsReportedOncePerPackage)
{
  board = LoadPourBoard("", "", Signal("A", SquarePolygon(0, 0, 5, 5, 1, "")),
                        "<package name=\"BAD\">\n" + BowTie(1) + BowTie(41) + "</package>\n");
  ASSERT_NE(board.Board(), nullptr) << board.report.toStdString();
  answers.Answer(mbOk);
  EXPECT_TRUE(Run());
  ASSERT_EQ(answers.Messages().size(), 1) << answers.Texts().join("|").toStdString();
  EXPECT_EQ(answers.Messages()[0].text, QStringLiteral("Footprint 'BAD'\nof library 'pour'\ncontains an invalid polygon."));
  EXPECT_TRUE(board.Polygon("A")->IsCalculated());
  // Cancel ends the run before any signal: the fill of the run before stays as it was.
  const cContour* earlier = board.Polygon("A")->GetCalculatedData();
  answers.Clear();
  answers.Answer(mbCancel);
  EXPECT_FALSE(Run());
  EXPECT_EQ(answers.Messages().size(), 1);
  EXPECT_EQ(board.Polygon("A")->GetCalculatedData(), earlier);
}

// The outline polygon keeps its islands inside the holes of the other signals' fills:
// it is poured from their fills, not their outlines.
bool HasOutlineRingAroundVia(const oPolygon* outline)
{
  const cContour* fill = outline->GetCalculatedData();
  if (!fill)
    return false;
  for (const cContour* c = fill; !c->IsTerminator(); c = c->Next())
    for (int32_t i = 0; i < c->GetCount(); ++i)
      if (std::hypot(c->GetPoint(i).x - 10.0 * Mm, c->GetPoint(i).y - 10.0 * Mm) < 1.2 * Mm)
        return true;
  return false;
}

QString OutlineBoard(const QString& outlineSignal)
{
  return Signal("_OUTLINES_", outlineSignal) + Signal("GND", SquarePolygon(0, 0, 20, 20, 1, "")) +
         Signal("S1", "<via x=\"10\" y=\"10\" extent=\"1-16\" drill=\"0.4\" diameter=\"0.8\"/>\n");
}

TEST_F(BoardPour, TheOutlineSignalIsPouredLastAndKeepsItsMode)
{
  Load(OutlineBoard(SquarePolygon(-5, -5, 25, 25, 1, "rank=\"6\"")));
  board.Rules().mdWireVia = Mm / 2;
  oPolygon* outline = board.Polygon("_OUTLINES_");
  EXPECT_TRUE(Run());
  EXPECT_EQ(board.Board()->GetOutlinePolygon(), outline);
  EXPECT_TRUE(HasOutlineRingAroundVia(outline));
  // A later change of the polygon pours it again, still as the outline polygon.
  outline->ChangeWidth(Mm / 5);
  EXPECT_TRUE(outline->IsCalculated());
  EXPECT_TRUE(HasOutlineRingAroundVia(outline));
  // Taken out of its signal, the polygon is no longer the board's outline polygon.
  board.Signal("_OUTLINES_")->Take(outline);
  EXPECT_EQ(board.Board()->GetOutlinePolygon(), nullptr);
  delete outline;
}

TEST_F(BoardPour, OutlinesWithMoreOrAnotherRankAreOrdinary)
{
  for (const QString& inside :
       {SquarePolygon(-5, -5, 25, 25, 1, "rank=\"6\"") + "<wire x1=\"30\" y1=\"0\" x2=\"31\" y2=\"0\" width=\"0.2\" "
                                                         "layer=\"16\"/>\n",
        SquarePolygon(-5, -5, 25, 25, 1, "rank=\"5\"")}) {
    Load(OutlineBoard(inside));
    board.Rules().mdWireVia = Mm / 2;
    EXPECT_TRUE(Run());
    EXPECT_EQ(board.Board()->GetOutlinePolygon(), nullptr);
    EXPECT_FALSE(HasOutlineRingAroundVia(board.Polygon("_OUTLINES_")));
  }
}

// A square of 10 mm run counter-clockwise (y up).
tContourList CounterClockwiseSquare()
{
  tContourList list(NewContour(6));
  for (const tPoint& p : {tPoint{0, 0}, tPoint{10 * Mm, 0}, tPoint{10 * Mm, 10 * Mm}, tPoint{0, 10 * Mm}})
    list->AddPoint(p);
  list->Close(-1);
  return list;
}

// What a board's undo log holds, to tell that nothing was recorded.
struct tUndoSnapshot {
  int steps;
  int32_t position;
  uint32_t changes;
  bool modified;
  QStringList texts;
  std::vector<size_t> events;

  explicit tUndoSnapshot(const cUndoHandler& log)
      : steps(log.GetStepCount()), position(log.GetUndoPosition()), changes(log.GetChangeCount()),
        modified(log.IsModified())
  {
    for (int i = 0; i < steps; ++i) {
      texts << log.GetStep(i)->text;
      events.push_back(log.GetStep(i)->events.size());
    }
  }
  bool operator==(const tUndoSnapshot& o) const
  {
    return steps == o.steps && position == o.position && changes == o.changes && modified == o.modified &&
           texts == o.texts && events == o.events;
  }
};

// An engine that loses its way fails its pour as a stop does and takes nothing else with
// it: no fill, false, one message for the run, the drawing and its undo log as they
// were, and the next pour goes on. Every engine of the run fails here, run at once
// (one thread) or batched on the thread pool.
TEST(PolygonPourEngineFailure, FailsThePourAndLeavesTheDrawingAlone)
{
  const int threadsBefore = GetPourThreadCount();
  // Unvalidated, a counter-clockwise outline is a hole that no outer ring holds.
  const tContourList astray = CounterClockwiseSquare();
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    cMessageAnswers answers;
    tPourBoard board = LoadPourBoard("<wire x1=\"0\" y1=\"30\" x2=\"10\" y2=\"30\" width=\"0.2\" layer=\"21\"/>\n",
                                     Element("E1", "TH", 10, 10),
                                     Signal("A", SquarePolygon(30, 0, 40, 10, 1, "")) +
                                       Signal("GND", SquarePolygon(0, 0, 20, 20, 1, "") +
                                                       "<contactref element=\"E1\" pad=\"1\"/>\n"));
    ASSERT_NE(board.Board(), nullptr) << board.report.toStdString();
    SetRules(board.Rules());
    cDrawWindow window;
    window.SetDrawing(board.drawing.get());
    const QByteArray original = board.drawing->WriteString().toUtf8();
    // One undoable change before the pour, for the log to hold something.
    oWire* wire = FirstOf<oWire>(board.Board(), &oAny::ToWire);
    ASSERT_NE(wire, nullptr);
    board.drawing->BeginUndoStep(QStringLiteral("width"));
    board.drawing->ModifyObject(wire, [wire] { wire->width = Mm / 2; });
    board.drawing->EndUndoStep();
    const QByteArray edited = board.drawing->WriteString().toUtf8();
    ASSERT_NE(edited, original);
    const tUndoSnapshot log(window.GetUndoHandler());
    ASSERT_EQ(log.steps, 1);

    SetPourThreadCount(threads);
    SetPourEngineHook([&astray](cPolygonEngine& engine) { engine.Create(astray.get(), false, false); });
    EXPECT_FALSE(board.Board()->CalculatePolygons(true, 0, false, IdentityTransformation));
    SetPourEngineHook({});
    EXPECT_FALSE(board.Polygon("A")->IsCalculated());
    EXPECT_FALSE(board.Polygon("GND")->IsCalculated());
    EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Error while processing polygons!")});
    EXPECT_FALSE(IsPolygonCalculationRunning());
    EXPECT_EQ(board.drawing->WriteString().toUtf8(), edited);
    EXPECT_TRUE(tUndoSnapshot(window.GetUndoHandler()) == log);

    // The program goes on: the pour without the fault fills, and the change undoes.
    answers.Clear();
    EXPECT_TRUE(board.Board()->CalculatePolygons(true, 0, false, IdentityTransformation));
    EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join("|").toStdString();
    ExpectSoundFill(board.Polygon("A"));
    ExpectSoundFill(board.Polygon("GND"));
    window.GetUndoHandler().Undo(false);
    EXPECT_EQ(board.drawing->WriteString().toUtf8(), original);
  }
  SetPourThreadCount(threadsBefore);
}

// A polygon poured on its own fails the same way, without a message of its own: its
// signal tells the user.
TEST(PolygonPourEngineFailure, OnePolygonGetsNoFill)
{
  cMessageAnswers answers;
  const tContourList astray = CounterClockwiseSquare();
  tPourBoard board = LoadPourBoard("", "", Signal("GND", SquarePolygon(0, 0, 20, 20, 1, "")));
  oPolygon* polygon = board.Polygon("GND");
  ASSERT_NE(polygon, nullptr);
  SetPourEngineHook([&astray](cPolygonEngine& engine) { engine.Create(astray.get(), false, false); });
  EXPECT_FALSE(polygon->Recalculate());
  EXPECT_FALSE(polygon->IsCalculated());
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join("|").toStdString();
  EXPECT_FALSE(board.Signal("GND")->CalculatePolygons(true, 0, false, IdentityTransformation, false));
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Error while processing polygons!")});
  SetPourEngineHook({});
  EXPECT_TRUE(polygon->Recalculate());
  ExpectSoundFill(polygon);
}


// Within a run of outputs the second whole calculation leaves the pours of the first. A
// pour of A that shows B's fill tells which: a new calculation gives A a fill of its own.
struct tKeptPoursCase {
  const char* what;
  // Between the two whole calculations, before A borrows B's fill.
  std::function<void(tPourBoard&)> between;
  bool scoped;
  bool kept;
};

TEST_F(BoardPour, AWholeCalculationIsKeptForTheRestOfARun)
{
  const cTransformation moved(cRotation(), 10 * Mm, 0);
  const tKeptPoursCase cases[] = {
    {"nothing", [](tPourBoard&) {}, true, true},
    {"outside a run", [](tPourBoard&) {}, false, false},
    {"a nested run ends", [](tPourBoard& b) {
       const cKeptPoursScope inner;
       EXPECT_TRUE(b.Board()->CalculatePolygons(true, 0, false, IdentityTransformation));
     }, true, true},
    {"a transformed calculation", [&](tPourBoard& b) {
       EXPECT_TRUE(b.Board()->CalculatePolygons(true, 0, false, moved));
     }, true, false},
    {"the signals of a mask", [](tPourBoard& b) {
       EXPECT_TRUE(b.Board()->CalculatePolygons(true, 0x400, false, IdentityTransformation));
     }, true, false},
    {"the output layers only", [](tPourBoard& b) {
       CamOutputLayersOnly = true;
       EXPECT_TRUE(b.Board()->CalculatePolygons(true, 0, false, IdentityTransformation));
       CamOutputLayersOnly = false;
     }, true, false},
    {"the fills emptied", [](tPourBoard& b) {
       EXPECT_TRUE(b.Board()->CalculatePolygons(false, 0, false, IdentityTransformation));
     }, true, false},
    {"one pour emptied", [](tPourBoard& b) { b.Polygon("C")->SetCalculatedData(nullptr); }, true, false},
  };
  for (const tKeptPoursCase& c : cases) {
    SCOPED_TRACE(c.what);
    Load(Signal("A", SquarePolygon(0, 0, 5, 5, 1, "")) + Signal("B", SquarePolygon(0, 10, 5, 15, 1, "")) +
         Signal("C", SquarePolygon(0, 20, 5, 25, 16, "")));
    std::unique_ptr<cKeptPoursScope> run(c.scoped ? new cKeptPoursScope : nullptr);
    ASSERT_TRUE(Run());
    c.between(board);
    oPolygon* a = board.Polygon("A");
    oPolygon* b = board.Polygon("B");
    b->Recalculate();
    a->BorrowCalculatedData(b);
    ASSERT_TRUE(Run());
    EXPECT_EQ(a->GetCalculatedData() == b->GetCalculatedData(), c.kept);
    for (const char* name : {"A", "B", "C"})
      EXPECT_TRUE(board.Polygon(name)->IsCalculated()) << name;
    // A new run calculates anew.
    run.reset();
    const cKeptPoursScope next;
    a->BorrowCalculatedData(b);
    ASSERT_TRUE(Run());
    EXPECT_NE(a->GetCalculatedData(), b->GetCalculatedData());
  }
}

TEST_F(BoardPour, AFailedCalculationIsNotKept)
{
  Load(Signal("A", SquarePolygon(0, 0, 5, 5, 1, "")) + Signal("BAD", BowTie(1)));
  answers.Answer(mbCancel);
  answers.Answer(mbCancel);
  const cKeptPoursScope run;
  EXPECT_FALSE(Run());
  EXPECT_FALSE(Run());
  EXPECT_EQ(answers.Messages().size(), 2);
}

// Work handed to the calculation runs on its thread while the batch's helpers still pour,
// once, oldest first; without helpers (or when the piece goes first) no calculation
// runs it, and its owner does.
TEST_F(BoardPour, WorkWhilePoursComputeRunsOnceWhileTheHelpersPour)
{
  const int threadsBefore = GetPourThreadCount();
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    Load(Signal("A", SquarePolygon(0, 0, 5, 5, 1, "")) + Signal("B", SquarePolygon(0, 10, 5, 15, 1, "")));
    SetPourThreadCount(threads);
    std::atomic<int> poured{0};
    std::promise<void> released;
    std::shared_future<void> release = released.get_future().share();
    // With helpers, each engine waits until the first piece has run (long enough for any
    // test machine, short enough not to hang when it never runs).
    SetPourEngineHook([&](cPolygonEngine&) {
      if (threads > 1)
        release.wait_for(std::chrono::seconds(20));
      ++poured;
    });
    std::vector<QString> order;
    int poursSeen = -1;
    cWhilePoursCompute first([&] {
      order.push_back("first");
      poursSeen = poured;
      if (threads > 1)
        released.set_value();
    });
    cWhilePoursCompute second([&] { order.push_back("second"); });
    auto dropped = std::make_unique<cWhilePoursCompute>([&] { order.push_back("dropped"); });
    dropped.reset();
    EXPECT_TRUE(Run());
    SetPourEngineHook({});
    if (threads > 1) {
      EXPECT_EQ(order, (std::vector<QString>{"first", "second"}));
      // No pour could end before the first piece ran.
      EXPECT_EQ(poursSeen, 0);
      EXPECT_EQ(poured, 2);
      EXPECT_TRUE(first.HasRun());
    } else {
      EXPECT_TRUE(order.empty());
      EXPECT_FALSE(first.HasRun());
    }
    first.Run();
    second.Run();
    cWhilePoursCompute::RunWaiting();
    EXPECT_EQ(order, (std::vector<QString>{"first", "second"}));
    for (const char* name : {"A", "B"})
      ExpectSoundFill(board.Polygon(name));
  }
  SetPourThreadCount(threadsBefore);
}

// The work handed to the calculation finds the fills the helpers have finished stored
// already, and the batch says which: a batch of two threads has every pour but the last
// one finished once all are queued. A fill it calls stored is the one the polygon keeps;
// a polygon it does not still shows its outline.
TEST_F(BoardPour, WorkWhilePoursComputeFindsTheFinishedFillsStored)
{
  const int threadsBefore = GetPourThreadCount();
  constexpr int threads = 2;
  const std::vector<QString> names{"A", "B", "C", "D", "E"};
  QString text;
  for (size_t i = 0; i < names.size(); ++i)
    text += Signal(names[i], SquarePolygon(0, 10 * int(i), 5, 10 * int(i) + 5, 1, ""));
  Load(text);
  SetPourThreadCount(threads);
  std::vector<const cContour*> seen(names.size(), nullptr);
  std::vector<char> stored(names.size(), 0);
  bool ran = false;
  cWhilePoursCompute piece([&] {
    ran = true;
    const cPourBatch* batch = cPourBatch::Current();
    ASSERT_NE(batch, nullptr);
    for (size_t i = 0; i < names.size(); ++i) {
      const oPolygon* polygon = board.Polygon(names[i]);
      seen[i] = polygon->GetCalculatedData();
      stored[i] = batch->HasStored(polygon);
    }
  });
  EXPECT_TRUE(Run());
  SetPourThreadCount(threadsBefore);
  ASSERT_TRUE(ran);
  int storedCount = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i].toStdString());
    const oPolygon* polygon = board.Polygon(names[i]);
    ExpectSoundFill(polygon);
    EXPECT_EQ(seen[i] == polygon->GetCalculatedData(), stored[i] != 0);
    storedCount += stored[i];
  }
  EXPECT_GE(storedCount, int(names.size()) - threads + 1);
}

// A pour batch that another thread finishes (a check's, an editor's) leaves the work
// made on this one alone: it runs where it was made.
TEST_F(BoardPour, WorkWhilePoursComputeIsLeftToTheThreadThatMadeIt)
{
  std::vector<QString> order;
  cWhilePoursCompute piece([&] { order.push_back("piece"); });
  std::thread other([] { cWhilePoursCompute::RunWaiting(); });
  other.join();
  EXPECT_TRUE(order.empty());
  EXPECT_FALSE(piece.HasRun());
  cWhilePoursCompute::RunWaiting();
  EXPECT_EQ(order, (std::vector<QString>{"piece"}));
}

} // namespace BoardPourTest

TEST(PolygonPourStop, QueuedCommandsWaitUntilThePourIsOver)
{
  tPourBoard board = LoadPourBoard("", Element("E1", "TH", 10, 10),
                                   "<signal name=\"GND\">\n" + SquarePolygon(0, 0, 20, 20, 1, "") +
                                     "<contactref element=\"E1\" pad=\"1\"/>\n</signal>\n");
  cEditorWindow window(wkBoard);
  bool checked = false;
  bool waited = false;
  // The stop checks of the pour let events through: the window's queue must not run.
  const cUserBreakHook previous = SetUserBreakHook([&] {
    if (!checked) {
      checked = true;
      window.QueueEventCode(evParameterChanged);
      window.ProcessEvents();
      waited = GetFirstQueued(window.GetQueue(), false) != nullptr;
    }
    return false;
  });
  EXPECT_TRUE(board.Polygon("GND")->Recalculate());
  SetUserBreakHook(previous);
  ASSERT_TRUE(checked);
  EXPECT_TRUE(waited);
  window.ProcessEvents();
  EXPECT_EQ(GetFirstQueued(window.GetQueue(), false), nullptr) << "worked off once the pour is over";
}
