// REROUTE on the ripup board with the stand-in engine: the wire paths each contact
// leads, what is taken away and what is asked of the engine; the typed words; the
// clicks; and every action as one undo step "Reroute" that UNDO takes back to the byte.
//
// Beside the ripup board's copper the reroute board has R4 at (20, 30), R5 at (23, 37)
// and R6 at (40, 40):
//   LOOP R4-1 round a square on layer 1 back to R4-1.
//   JCT  R4-2 to (23, 34), where it branches to R5-1 and to an open end at (27, 34).
//   AIR  an airwire from R6-1 to R6-2 and a via at (45, 30) that joins nothing.
//   NONE R5-2 alone, without copper.
//   FAN  C1-1 (C1 at (30, 45), a package S of two 0.2 mm SMDs 2 mm apart) by a wire on layer 1
//        to a via at (30, 48) (octagon, drill 0.4, diameter 0.82) that joins nothing else.
#include "quickroute_fixture.h"
#include "ripup_board.h"

#include "model/o_drawin.h"
#include "routing/d_reroute.h"
#include "routing/simplifyda.h"
#include "settings.h"

#include "file_windows.h"
#include "message_answers.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <vector>

namespace RerouteTest {

using EditBoard::Mm;
using RipupBoard::Element;
using RipupBoard::Refs;
using RipupBoard::Signal;
using RipupBoard::tRipupBoard;
using RouteBoard::Via;
using RouteBoard::Wire;

QByteArray RerouteText()
{
  const QString elements = Element("R4", 20, 30) + Element("R5", 23, 37) + Element("R6", 40, 40) +
                           QStringLiteral("<element name=\"C1\" library=\"fix\" package=\"S\" value=\"\" x=\"30\" "
                                          "y=\"45\"/>\n");
  const QString signalText =
      Signal("LOOP", Refs({"R4-1"}) + Wire(20, 30, 20, 27) + Wire(20, 27, 17, 27) + Wire(17, 27, 17, 30) +
                         Wire(17, 30, 20, 30)) +
      Signal("JCT", Refs({"R4-2", "R5-1"}) + Wire(23, 30, 23, 34) + Wire(23, 34, 23, 37) + Wire(23, 34, 27, 34)) +
      Signal("AIR", Refs({"R6-1", "R6-2"}) +
                        QStringLiteral("<wire x1=\"40\" y1=\"40\" x2=\"43\" y2=\"40\" width=\"0\" layer=\"19\"/>\n") +
                        Via(45, 30)) +
      Signal("NONE", Refs({"R5-2"})) +
      Signal("FAN", Refs({"C1-1"}) + Wire(30, 45, 30, 48) +
                        QStringLiteral("<via x=\"30\" y=\"48\" extent=\"1-16\" drill=\"0.4\" diameter=\"0.82\" "
                                       "shape=\"octagon\"/>\n"));
  QByteArray text = RipupBoard::Text({}, elements, signalText);
  text.replace("</package>\n</packages>",
               "</package>\n<package name=\"S\">\n<smd name=\"1\" x=\"0\" y=\"0\" dx=\"0.2\" dy=\"0.2\" layer=\"1\"/>\n"
               "<smd name=\"2\" x=\"2\" y=\"0\" dx=\"0.2\" dy=\"0.2\" layer=\"1\"/>\n</package>\n</packages>");
  return text;
}

class tRerouteBoard : public tRipupBoard
{
public:
  tRerouteBoard() : tRipupBoard(RerouteText()) {}

  // "R2-1" and the like for the contacts of the board's elements.
  QString ContactName(const oContact* contact)
  {
    for (const char* element : {"R1", "R2", "R3", "R4", "R5", "R6", "U1", "C1"})
      for (const char* pad : {"1", "2"})
        if (Pin(element, pad) == contact)
          return QStringLiteral("%1-%2").arg(QLatin1String(element), QLatin1String(pad));
    return QStringLiteral("?");
  }
  QString Records(const std::vector<ContactData>& fanouts, const std::vector<PinPairs>& pinPairs)
  {
    QStringList texts;
    for (const ContactData& record : fanouts)
      texts << QStringLiteral("fanout %1 w%2 drill %3 shape %4 dia %5")
                   .arg(ContactName(record.contact), Mms(record.width), Mms(record.viaDrill))
                   .arg(record.viaShape)
                   .arg(Mms(record.viaDiameter));
    for (const PinPairs& record : pinPairs)
      texts << QStringLiteral("%1>%2 w%3 L%4")
                   .arg(ContactName(record.oneContact),
                        record.otherContact ? ContactName(record.otherContact)
                                            : Mms(record.point.x) + QLatin1Char(',') + Mms(record.point.y),
                        Mms(record.width))
                   .arg(record.layer);
    texts.sort();
    return texts.join(QStringLiteral("; "));
  }
  // What the engine's jobs so far asked for, in the engine's words: the route layer and
  // the connections of each routing job, the via of each fanout.
  static QString Jobs(const QuickRoute::tFakeEngine& engine)
  {
    QStringList asked;
    for (const QString& line : engine.Log())
      if (line.startsWith(QLatin1String("set route_type \"")))
        asked << line.mid(15);
      else if (line.startsWith(QLatin1String("select fromto ")))
        asked << line.mid(14);
      else if (line.startsWith(QLatin1String("circuit net ")) || line.startsWith(QLatin1String("breakout ")))
        asked << line;
    return asked.join(QStringLiteral(" | "));
  }
  QString LastStep()
  {
    cUndoHandler& log = canvas().GetUndoHandler();
    const int position = log.GetUndoPosition();
    return position > 0 ? log.GetStep(position - 1)->text.split(QLatin1Char('\t')).value(1) : QString();
  }
};

class RerouteCommandTest : public RouteBoard::tFreshPolygonMap {};

// One action on a fresh board with the stand-in engine, and what the board was before.
struct tRerouteRun {
  QuickRoute::tFakeEngine engine;
  tRerouteBoard b;
  cMessageAnswers answers;
  const QString before = b.BoardXml();
  const QStringList findings = QuickRoute::DrcFindings(b);
  const int steps = b.UndoSteps();

  // The action was one step "Reroute" that left no new finding; UNDO then gives the
  // file back. Without a job nothing may have changed at all.
  void ExpectUndone(bool job, const char* what)
  {
    SCOPED_TRACE(what);
    EXPECT_EQ(b.UndoSteps() - steps, job ? 1 : 0);
    if (job) {
      EXPECT_EQ(b.LastStep(), QLatin1String("Reroute"));
      EXPECT_EQ(QuickRoute::DrcFindings(b), findings);
      b.Type(QStringLiteral("UNDO;"));
    }
    EXPECT_EQ(b.BoardXml(), before);
  }
};

const char* const RoutedGnd = "V 10,15; V 5,20; W 10,10>10,15 L1; W 10,15>10,20 L16; W 10,20>5,20 L16";

} // namespace RerouteTest

using RerouteTest::RerouteCommandTest;
using RerouteTest::tRerouteBoard;

TEST_F(RerouteCommandTest, PathsFromAContactEndInOneRecordEach)
{
  const struct {
    const char* element;
    const char* pad;
    const char* records;
    const char* signal;
    const char* left; // the signal's copper afterwards
  } cases[] = {
      // The stub ends on a via that joins nothing: it goes and a fanout takes its place;
      // the other path ends on a via that still joins the wire on layer 1.
      {"R2", "1", "R2-1>10,15 w0.2 L16; fanout R2-1 w0.2 drill 0.6 shape 2 dia 1.4", "GND",
       "A 10,15>10,20; V 10,15; W 10,10>10,15 L1"},
      {"R1", "1", "R1-1>10,15 w0.2 L1", "GND", "A 10,10>10,15; V 10,15; V 5,20; W 10,15>10,20 L16; W 10,20>5,20 L16"},
      // Taken-away copper leaves airwires behind.
      {"R1", "2", "R1-2>R2-2 w0.2 L1", "VCC", "A 13,10>13,20"},
      // Round the square and back to the start: the wires go, nothing is asked.
      {"R4", "1", "", "LOOP", ""},
      // Each branch of the junction ends in a record of its own.
      {"R4", "2", "R4-2>27,34 w0.2 L1; R4-2>R5-1 w0.2 L1", "JCT", "A 23,30>23,37"},
      // A contact that leads no copper has no path.
      {"R5", "2", "", "NONE", ""},
      {"R6", "1", "", "AIR", "A 40,40>43,40; V 45,30"},
      {"C1", "1", "fanout C1-1 w0.2 drill 0.4 shape 2 dia 0.82", "FAN", ""},
  };
  for (const auto& c : cases) {
    tRerouteBoard b;
    const QString before = b.BoardXml();
    oContact* contact = b.Pin(c.element, c.pad);
    ASSERT_TRUE(contact) << c.element << c.pad;
    std::vector<ContactData> fanouts;
    std::vector<PinPairs> pinPairs;
    b.drawing()->BeginUndoStep(QStringLiteral("walk"));
    CollectPathsFromContact(contact, fanouts, pinPairs);
    b.drawing()->EndUndoStep();
    EXPECT_EQ(b.Records(fanouts, pinPairs), QLatin1String(c.records)) << c.element << c.pad;
    EXPECT_EQ(b.Copper(c.signal), QLatin1String(c.left)) << c.element << c.pad;
    EXPECT_TRUE(b.Marked(ofVisited).isEmpty());
    b.Type(QStringLiteral("UNDO;"));
    EXPECT_EQ(b.BoardXml(), before) << c.element << c.pad;
  }
}

TEST_F(RerouteCommandTest, PathWidthsFollowTheCopper)
{
  tRerouteBoard b;
  const cConnectivityGraph& graph = b.Signal("GND")->GetConnectivityGraph();
  b.WireOf("GND", 0)->width = RerouteTest::Mm(0.5);
  b.Signal("GND")->RebuildConnectivityGraph();
  EXPECT_EQ(GetPathWidth(graph, b.WireOf("GND", 0)), RerouteTest::Mm(0.5));
  EXPECT_EQ(GetPathWidth(graph, b.Pin("R1", "1")), RerouteTest::Mm(0.5)) << "the first wire at the pad";
  const int current = GetParameterListValue(b.drawing()->GetSettings().wireWidth, 0);
  EXPECT_EQ(GetPathWidth(graph, b.Pin("R5", "2")), current) << "nothing attached";
  EXPECT_FALSE(IsReroutable(b.ViaOf("GND", 0)));
  EXPECT_FALSE(IsReroutable(b.WireOf("AIR", 0)));
  EXPECT_TRUE(IsReroutable(b.WireOf("GND", 0)));
  EXPECT_TRUE(IsReroutable(b.Pin("R1", "2")));
  EXPECT_FALSE(IsReroutable(b.Element("R1")));
  EXPECT_FALSE(IsReroutable(nullptr));
}

TEST_F(RerouteCommandTest, TypedWords)
{
  const char* const FormatOfPin = "Format incorrect : should be DeviceName-PinName";
  // Both paths of R1 in one job: pad 1 to the via it reaches, SMD 2 to R2's.
  const char* const BothOfR1 = "\"Top\" none | (\"R1\"-\"1\" \"V1_10_15\"-\"1\")(\"R1\"-\"2\" \"R2\"-\"2\")";
  const struct {
    const char* line;
    const char* message; // or null for none
    const char* fromTo;  // what the engine was asked, or null for no job
    double widthMm;      // the current wire width afterwards, 0 when untouched
    const char* copper = nullptr; // the signal's copper afterwards, when the engine does
                                  // not lay back what there was
  } cases[] = {
      {"REROUTE DEVICE r1;", nullptr, BothOfR1, 0},
      {"REROUTE Device R1;", nullptr, BothOfR1, 0},
      {"REROUTE PIN R1-1;", nullptr, "\"Top\" none | (\"R1\"-\"1\" \"V1_10_15\"-\"1\")", 0},
      {"REROUTE pin r1--2;", nullptr, "\"Top\" none | (\"R1\"-\"2\" \"R2\"-\"2\")", 0},
      // The lone via goes (the engine fans out SMD packages only); the path that ends at
      // the other via is routed on the bottom layer it came on.
      {"REROUTE PIN R2-1;", nullptr, "\"Bottom\" none | (\"R2\"-\"1\" \"V1_10_15\"-\"1\")", 0,
       "GND: V 10,15; W 10,10>10,15 L1; W 10,20>10,15 L16"},
      // A fanout with the lone via's own drill and diameter takes its place.
      {"REROUTE PIN C1-1;", nullptr,
       "circuit net \"FAN\" (use_via \"Round$0.4OD0.82ID0.8064L1-16\") | breakout component \"C1\" rectangle OUT", 0,
       "FAN: V 29.33,45; W 30,45>29.33,45 L1"},
      {"REROUTE Pin R1;", FormatOfPin, nullptr, 0},
      {"REROUTE Pin R1-2-3;", FormatOfPin, nullptr, 0},
      {"REROUTE PIN XX-1;", "Device XX not found", nullptr, 0},
      {"REROUTE PIN r1-9;", "Pin 9 not found on Device R1", nullptr, 0},
      {"REROUTE DEVICE xx;", "Device XX not found", nullptr, 0},
      {"REROUTE 0.3mm DEVICE R1;", nullptr, BothOfR1, 0.3},
      {"REROUTE DEVICE 0.3mm;", "Device 0.3MM not found", nullptr, 0},
      {"REROUTE ROUTE R1;", "Format incorrect : should be 'Device Device-Name' or 'Pin DeviceName-PinName'",
       nullptr, 0},
      // Nothing leads away from R5-2: no job, no step.
      {"REROUTE PIN R5-2;", nullptr, nullptr, 0},
  };
  for (const auto& c : cases) {
    RerouteTest::tRerouteRun run;
    tRerouteBoard& b = run.b;
    const int32_t width = GetParameterListValue(b.drawing()->GetSettings().wireWidth, 0);
    b.Type(QLatin1String(c.line));
    if (c.message)
      EXPECT_TRUE(run.answers.Contains(QLatin1String(c.message)))
          << c.line << run.answers.Texts().join('|').toStdString();
    else
      EXPECT_TRUE(run.answers.Messages().isEmpty()) << c.line << run.answers.Texts().join('|').toStdString();
    EXPECT_EQ(b.Jobs(run.engine), QLatin1String(c.fromTo ? c.fromTo : "")) << c.line;
    EXPECT_EQ(GetParameterListValue(b.drawing()->GetSettings().wireWidth, 0),
              c.widthMm ? RerouteTest::Mm(c.widthMm) : width)
        << c.line;
    if (c.fromTo) {
      // The stand-in engine lays the same straight tracks again.
      const QString copper = QLatin1String(c.copper ? c.copper : "");
      if (!copper.startsWith(QLatin1String("GND:")))
        EXPECT_EQ(b.Copper("GND"), QLatin1String(RerouteTest::RoutedGnd)) << c.line;
      EXPECT_EQ(b.Copper("VCC"), QLatin1String("W 13,10>13,20 L1")) << c.line;
      if (c.copper)
        EXPECT_EQ(b.Copper(copper.section(QLatin1Char(':'), 0, 0).toLatin1().constData()),
                  copper.section(QStringLiteral(": "), 1))
            << c.line;
    }
    run.ExpectUndone(c.fromTo != nullptr, c.line);
  }
}

TEST_F(RerouteCommandTest, ClicksRerouteWhatTheyHit)
{
  const struct {
    const char* what;
    double x, y;
    const char* jobs; // or null for nothing done
    const char* vcc = "W 13,10>13,20 L1"; // routed again from where the job starts
  } cases[] = {
      // The wire between two SMDs: its copper goes and one pin pair is routed.
      {"VCC's wire", 13, 15, "\"Top\" none | (\"R1\"-\"2\" \"R2\"-\"2\")"},
      // An SMD away from its element's origin reroutes from that SMD.
      {"R2-2", 13, 20, "\"Top\" none | (\"R2\"-\"2\" \"R1\"-\"2\")", "W 13,20>13,10 L1"},
      // At the origin the element is picked: every contact of it with a signal.
      {"R1's origin", 10, 10, "\"Top\" none | (\"R1\"-\"1\" \"V1_10_15\"-\"1\")(\"R1\"-\"2\" \"R2\"-\"2\")"},
      {"a via", 45, 30, nullptr},
      {"an airwire", 41.5, 40, nullptr},
      {"nothing", 45, 45, nullptr},
  };
  for (const auto& c : cases) {
    RerouteTest::tRerouteRun run;
    tRerouteBoard& b = run.b;
    b.Type(QStringLiteral("REROUTE"));
    ASSERT_TRUE(b.running() && b.running()->GetCode() == cmdReroute);
    EXPECT_EQ(b.window->GetStatusDetail(),
              QLatin1String("Left-click on device, wire, or pad to reroute connected wire paths on same layer"));
    b.ClickAt(c.x, c.y);
    EXPECT_EQ(b.Jobs(run.engine), QLatin1String(c.jobs ? c.jobs : "")) << c.what;
    EXPECT_TRUE(run.answers.Messages().isEmpty()) << c.what << run.answers.Texts().join('|').toStdString();
    EXPECT_EQ(b.running() ? b.running()->GetCode() : -1, cmdReroute) << c.what << ": the command stays";
    if (c.jobs)
      EXPECT_EQ(b.Copper("VCC"), QLatin1String(c.vcc)) << c.what;
    run.ExpectUndone(c.jobs != nullptr, c.what);
  }
}

TEST_F(RerouteCommandTest, AWrongWordKeepsTheCommandForClicks)
{
  QuickRoute::tFakeEngine engine;
  tRerouteBoard b;
  cMessageAnswers answers;
  b.Type(QStringLiteral("REROUTE DEVICE XX PIN R1-2"));
  EXPECT_EQ(answers.Texts().join('|').toStdString(), "Device XX not found");
  cCmdReroute* reroute = dynamic_cast<cCmdReroute*>(b.running());
  ASSERT_TRUE(reroute);
  EXPECT_EQ(reroute->argumentKind, 0);
  EXPECT_TRUE(b.Jobs(engine).isEmpty()) << "the rest of the line is dropped";
  b.ClickAt(13, 15);
  EXPECT_EQ(b.Jobs(engine), QLatin1String("\"Top\" none | (\"R1\"-\"2\" \"R2\"-\"2\")"));
  EXPECT_EQ(b.running(), reroute);
}

TEST(RerouteCommand, OnlyABoardTakesTheCommand)
{
  const QStringList texts = MessagesOfLineInSchematic(QStringLiteral("REROUTE;"));
  EXPECT_TRUE(texts.join(QLatin1Char('\n'))
                  .contains(QStringLiteral("The REROUTE command can only be used in a board!")))
      << texts.join(QLatin1Char('|')).toStdString();
}

// Two scopes of the stand-in engine at once, as two test programs of one build run side
// by side (ctest beside a filtered run): each keeps its own log, and one's jobs never
// show among the other's.
TEST_F(RerouteCommandTest, EachEngineScopeKeepsALogOfItsOwn)
{
  const QuickRoute::tFakeEngine first;
  {
    tRerouteBoard b;
    cMessageAnswers answers;
    b.Type(QStringLiteral("REROUTE PIN R1-1;"));
  }
  const QStringList firstLog = first.Log();
  ASSERT_EQ(tRerouteBoard::Jobs(first), QLatin1String("\"Top\" none | (\"R1\"-\"1\" \"V1_10_15\"-\"1\")"));
  {
    const QuickRoute::tFakeEngine second;
    tRerouteBoard b;
    cMessageAnswers answers;
    b.Type(QStringLiteral("REROUTE PIN R1-2;"));
    EXPECT_EQ(tRerouteBoard::Jobs(second), QLatin1String("\"Top\" none | (\"R1\"-\"2\" \"R2\"-\"2\")"));
  }
  EXPECT_EQ(first.Log(), firstLog);
}
