// QROUTEAIRWIRE, QROUTESIGNAL and QROUTEMULTI on data/quickroute.brd with the stand-in
// engine: lines typed as a user types them, points also as synthetic canvas clicks;
// every job is one undo step that UNDO takes back to the byte, and the design rule
// check finds nothing after the merge.
#include "command_line_run.h"
#include "quickroute_fixture.h"

#include "routing/d_quickroutemulti.h"

#include "beep_count.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "file_windows.h"
#include "model/o_drawin.h"
#include "model/o_multip.h"
#include "screenshot.h"
#include "settings.h"
#include "status_texts.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>
#include <QString>
#include <QStringList>

#include <vector>

namespace QuickRouteCommandTests {

using namespace QuickRoute;

// The fixture's places, in millimetres: S1's airwire runs from R1.2 (11, 10) to R2.1
// (19, 10); S5's three airwires join R6.1 (9, 50), R6.2 (11, 50), R7.1 (19, 50) and
// R7.2 (21, 50) in a row; S3's wire runs from (11, 20) to (14, 20); NOAIR's one
// contact is R2.2 at (21, 10).
struct tMm {
  double x, y;
};

class tQuickRouteCommandBoard : public tQuickRouteBoard
{
public:
  // The SMDs lie on the top layer, on which the selection lines find them.
  tQuickRouteCommandBoard()
  {
    canvas().SetViewArea(0, Mm(60), 0, Mm(60));
    drawing()->GetSettings().SetCurrentLayer(1);
  }

  void Run(const QString& line) { Type(line); }
  void Key(int key)
  {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    window->HandleKeyPress(&event);
    window->ProcessEvents();
  }
  // As the layer box of the parameter bar changes it.
  void ChangeLayerFromBar(int layer)
  {
    window->slotParameterSet(ocLayer, QString::number(layer));
  }
  QString Prompt() { return running() ? running()->GetPrompt() : QString(); }
  cCmdQuickRouteMulti* Multi() { return dynamic_cast<cCmdQuickRouteMulti*>(running()); }
  // A routed wire's ends, "x1,y1>x2,y2" in millimetres.
  QStringList RoutedEnds(const char* signal)
  {
    QStringList ends;
    for (const oWire* wire : RoutedWires(signal))
      ends << Mms(wire->x1) + QLatin1Char(',') + Mms(wire->y1) + QLatin1Char('>') + Mms(wire->x2) + QLatin1Char(',') +
                Mms(wire->y2);
    return ends;
  }
  // The millimetres of one canvas pixel at the present view.
  double PixelMm() { return 60.0 / (PX(60) - PX(0)); }

  cBeepCount beeps;
};

QString Point(tMm at)
{
  return QStringLiteral("(%1 %2)").arg(at.x).arg(at.y);
}

QStringList LinesStarting(const QStringList& log, const char* start)
{
  QStringList found;
  for (const QString& line : log)
    if (line.startsWith(QLatin1String(start)))
      found << line;
  return found;
}

class QuickRouteCommandTest : public RouteBoard::tFreshPolygonMap {};

// The airwire form routes the picked airwire, else the airwire of the picked object's
// signal that lies nearest to the click, and only that one.
TEST_F(QuickRouteCommandTest, TheAirwireFormRoutesTheAirwireNearestTheClick)
{
  struct tCase {
    const char* what;
    tMm at;
    const char* signal;
    const char* routed;
  };
  const tCase cases[] = {
    // Inside R6.2, nearer to its airwire toward R7.1 than to the first one toward R6.1.
    {"a pad with two airwires", {11.4, 50.3}, "S5", "11,50>19,50"},
    {"the other side of the same pad", {10.6, 50.3}, "S5", "9,50>11,50"},
    {"an airwire itself", {15, 10}, "S1", "11,10>19,10"},
  };
  for (const bool clicked : {false, true})
    for (const tCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (clicked ? ", clicked" : ", typed"));
      tFakeEngine engine;
      tQuickRouteCommandBoard b;
      const QString before = b.BoardXml();
      const QStringList routedBefore = b.RoutedEnds(c.signal);
      const int steps = b.UndoSteps();
      if (clicked) {
        b.Run(QStringLiteral("QROUTEAIRWIRE"));
        b.ClickAt(c.at.x, c.at.y);
      } else {
        b.Run(QStringLiteral("QROUTEAIRWIRE ") + Point(c.at));
      }
      EXPECT_EQ(LinesStarting(engine.Log(), "route fromto ").size(), 1);
      QStringList routed = b.RoutedEnds(c.signal);
      for (const QString& old : routedBefore)
        routed.removeOne(old);
      EXPECT_EQ(routed, QStringList{QLatin1String(c.routed)});
      EXPECT_EQ(b.UndoSteps(), steps + 1);
      EXPECT_EQ(b.UndoText().toStdString(), "Quick Route Signal");
      EXPECT_EQ(b.beeps.Count(), 0);
      EXPECT_TRUE(b.answers.Messages().isEmpty()) << b.answers.Texts().join(QLatin1Char('\n')).toStdString();
      ExpectCleanAndUndone(b, before, c.what);
    }
}

// A signal without an airwire gives the airwire form nothing to route: a beep and the
// message, no job, no change.
TEST_F(QuickRouteCommandTest, TheAirwireFormReportsASignalWithoutAirwire)
{
  tFakeEngine engine;
  tQuickRouteCommandBoard b;
  b.Run(QStringLiteral("QROUTESIGNAL (15 10);"));
  ASSERT_EQ(b.RoutedEnds("S1").size(), 1);
  const QString routed = b.BoardXml();
  const int steps = b.UndoSteps();
  struct tCase {
    const char* what;
    tMm at;
  };
  const tCase cases[] = {
    {"the wire of a routed signal", {15, 10}},
    {"the pad of a signal of one contact", {21, 10}},
  };
  b.Run(QStringLiteral("QROUTEAIRWIRE"));
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    engine.ClearLog();
    b.answers.Clear();
    const int beeps = b.beeps.Count();
    b.ClickAt(c.at.x, c.at.y);
    EXPECT_EQ(b.answers.Texts(), QStringList{QStringLiteral("No Airwire selected")});
    EXPECT_EQ(b.beeps.Count(), beeps + 1);
    EXPECT_TRUE(engine.Log().isEmpty());
    EXPECT_EQ(b.BoardXml(), routed);
    EXPECT_EQ(b.UndoSteps(), steps);
  }
  EXPECT_NE(b.running(), nullptr);
}

// An airwire reached through the canvas's airwire catch (20 pixels), with nothing
// routable under the point, is routed by both single forms.
TEST_F(QuickRouteCommandTest, AnAirwireWithinReachOfTheClickIsRouted)
{
  for (const char* command : {"QROUTEAIRWIRE", "QROUTESIGNAL"}) {
    SCOPED_TRACE(command);
    tFakeEngine engine;
    tQuickRouteCommandBoard b;
    const QString before = b.BoardXml();
    const tMm near{15, 10 + 15 * b.PixelMm()};
    const tMm far{15, 10 + 25 * b.PixelMm()};
    b.Run(QLatin1String(command));
    b.ClickAt(far.x, far.y);
    EXPECT_EQ(b.BoardXml(), before) << "beyond reach";
    EXPECT_TRUE(engine.Log().isEmpty());
    b.ClickAt(near.x, near.y);
    EXPECT_EQ(b.RoutedEnds("S1"), QStringList{QStringLiteral("11,10>19,10")});
    EXPECT_EQ(b.beeps.Count(), 0);
    ExpectCleanAndUndone(b, before, command);
  }
}

// The signal form routes a signal that still has an airwire and reports one that has
// none, without a job.
TEST_F(QuickRouteCommandTest, TheSignalFormRoutesOrReportsTheSignalRouted)
{
  tFakeEngine engine;
  tQuickRouteCommandBoard b;
  const QString before = b.BoardXml();
  const int steps = b.UndoSteps();
  b.Run(QStringLiteral("QROUTESIGNAL (15 10)"));
  EXPECT_EQ(LinesStarting(engine.Log(), "route net ").size(), 1);
  EXPECT_EQ(b.RoutedEnds("S1"), QStringList{QStringLiteral("11,10>19,10")});
  EXPECT_EQ(b.UndoSteps(), steps + 1);
  EXPECT_EQ(b.beeps.Count(), 0);
  const QString routed = b.BoardXml();

  struct tCase {
    const char* what;
    tMm at;
  };
  const tCase cases[] = {
    {"the wire of the signal just routed", {15, 10}},
    {"the pad of a signal of one contact", {21, 10}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    engine.ClearLog();
    b.answers.Clear();
    const int beeps = b.beeps.Count();
    b.Run(Point(c.at));
    EXPECT_EQ(b.answers.Texts(), QStringList{QStringLiteral("Signal Routed.")});
    EXPECT_EQ(b.beeps.Count(), beeps + 1);
    EXPECT_TRUE(engine.Log().isEmpty());
    EXPECT_EQ(b.BoardXml(), routed);
    EXPECT_EQ(b.UndoSteps(), steps + 1);
  }
  EXPECT_NE(b.running(), nullptr);
  ExpectCleanAndUndone(b, before, "one signal");
}

// A number word sets the wire width the next job asks for; a word that begins like a
// number but is no length gets the width's message; any other word is ignored.
TEST_F(QuickRouteCommandTest, NumberWordsSetTheWireWidth)
{
  struct tCase {
    const char* word;
    const char* widthRule;
    int messages;
  };
  const tCase cases[] = {
    {"0.3mm", "(width 0.3)", 0},
    {"12abc", nullptr, 1},
    {"abc", nullptr, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.word);
    tFakeEngine engine;
    tQuickRouteCommandBoard b;
    const int32_t width = b.drawing()->GetSettings().wireWidth.GetCurrent();
    b.Run(QStringLiteral("QROUTEAIRWIRE %1 (15 10)").arg(QLatin1String(c.word)));
    EXPECT_EQ(b.answers.Messages().size(), c.messages) << b.answers.Texts().join(QLatin1Char('\n')).toStdString();
    if (c.messages)
      EXPECT_TRUE(b.answers.Contains(QLatin1String(c.word)));
    const QStringList rules = LinesStarting(engine.Log(), "rule net \"S1\" (width ");
    ASSERT_EQ(rules.size(), 1) << "the job runs after every word";
    if (c.widthRule) {
      EXPECT_TRUE(rules.front().endsWith(QLatin1String(c.widthRule))) << rules.front().toStdString();
      EXPECT_EQ(b.drawing()->GetSettings().wireWidth.GetCurrent(), Mm(0.3));
    } else {
      EXPECT_EQ(b.drawing()->GetSettings().wireWidth.GetCurrent(), width);
    }
    EXPECT_NE(b.running(), nullptr);
  }
}

// The commands start in a board only, keep the current layer, and prompt in three
// pieces (with an engine installed; without one they refuse to start, see below).
TEST_F(QuickRouteCommandTest, StartKeepsTheLayerAndPromptsPerForm)
{
  tFakeEngine engine;
  struct tCase {
    const char* command;
    const char* prompt;
  };
  const tCase cases[] = {
    {"QROUTEAIRWIRE", "Left-click on airwire, wire, pad, or via, to Quick Route the airwire."},
    {"QROUTESIGNAL", "Left-click on airwire, wire, pad, or via, to Quick Route the signal."},
    {"QROUTEMULTI",
     "Click to draw a line that adds pads, vias, or wires to the selection.  Right-Click to Quick Route the "
     "highlighted airwires."},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.command);
    tQuickRouteCommandBoard b;
    // Not a route layer: a route command would change it.
    b.drawing()->GetSettings().SetCurrentLayer(20);
    b.Run(QLatin1String(c.command));
    ASSERT_NE(b.running(), nullptr);
    EXPECT_EQ(b.Prompt().toStdString(), c.prompt);
    EXPECT_EQ(b.drawing()->GetSettings().GetCurrentLayer(), 20);
    EXPECT_TRUE(b.answers.Messages().isEmpty()) << b.answers.Texts().join(QLatin1Char('\n')).toStdString();
    const QStringList texts = MessagesOfLineInSchematic(QLatin1String(c.command) + QLatin1Char(';'));
    EXPECT_TRUE(texts.contains(QStringLiteral("The Route command can only be used in a board!")))
      << texts.join(QLatin1Char('\n')).toStdString();
  }
}

// The multi form collects the airwires of what its lines cross, shows them with the
// contacts at their ends, and routes each once in one job.
TEST_F(QuickRouteCommandTest, TheMultiFormRoutesEachCollectedAirwireOnce)
{
  for (const bool clicked : {false, true}) {
    SCOPED_TRACE(clicked ? "clicked" : "typed");
    tFakeEngine engine;
    tQuickRouteCommandBoard b;
    const QString before = b.BoardXml();
    const int steps = b.UndoSteps();
    // Across R6.1, R6.2 and R7.1: R6.1 and R6.2 both lead to the airwire between them.
    if (clicked) {
      b.Run(QStringLiteral("QROUTEMULTI"));
      b.ClickAt(8.2, 50);
      b.MoveTo(19, 50);
      b.ClickAt(19, 50);
    } else {
      b.Run(QStringLiteral("QROUTEMULTI (8.2 50) (19 50)"));
    }
    cCmdQuickRouteMulti* multi = b.Multi();
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->GetSelectionTool(), nullptr);
    const oContainer* collected = multi->GetHighlightedAirwires();
    ASSERT_NE(collected, nullptr);
    EXPECT_EQ(b.canvas().GetTrackedObject(), collected);
    const oWire* first = b.AirWire("S5", 0);
    const oWire* second = b.AirWire("S5", 1);
    int firstCount = 0, secondCount = 0, contacts = 0;
    for (const oAny* item : collected->GetItems()) {
      firstCount += item == first;
      secondCount += item == second;
      contacts += item->ToContact() != nullptr || item->ToContactRef() != nullptr;
    }
    EXPECT_EQ(firstCount, 2);
    EXPECT_EQ(secondCount, 1);
    EXPECT_EQ(contacts, 6) << "two contacts for each listed airwire";
    EXPECT_TRUE(engine.Log().isEmpty());

    if (clicked)
      b.ClickAt(30, 55, Qt::RightButton);
    else
      b.Run(QStringLiteral("(30 55 >)"));
    const QStringList selected = LinesStarting(engine.Log(), "select fromto ");
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().count(QLatin1Char('(')), 2) << selected.front().toStdString();
    EXPECT_EQ(b.RoutedEnds("S5").size(), 2);
    EXPECT_EQ(b.UndoSteps(), steps + 1);
    EXPECT_EQ(b.UndoText().toStdString(), "Quick Route Airwires");
    EXPECT_EQ(b.canvas().GetTrackedObject(), nullptr);
    EXPECT_TRUE(collected->Empty());
    EXPECT_EQ(b.beeps.Count(), 0);
    // Nothing collected: nothing to do.
    engine.ClearLog();
    b.Key(Qt::Key_Return);
    EXPECT_TRUE(engine.Log().isEmpty());
    EXPECT_NE(b.running(), nullptr);
    ExpectCleanAndUndone(b, before, "multi");
  }
}

// Return and Enter route what was collected, as the right button does; a line drawn at
// that moment stays.
TEST_F(QuickRouteCommandTest, ReturnAndEnterRouteTheCollectedAirwires)
{
  for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
    SCOPED_TRACE(key);
    tFakeEngine engine;
    tQuickRouteCommandBoard b;
    b.Run(QStringLiteral("QROUTEMULTI (11 8) (11 12) (14 18)"));
    cCmdQuickRouteMulti* multi = b.Multi();
    ASSERT_NE(multi, nullptr);
    EXPECT_NE(multi->GetSelectionTool(), nullptr);
    b.Key(key);
    EXPECT_EQ(LinesStarting(engine.Log(), "select fromto ").size(), 1);
    EXPECT_EQ(b.RoutedEnds("S1").size(), 1);
    EXPECT_NE(multi->GetSelectionTool(), nullptr) << "the line in progress stays";
    EXPECT_TRUE(multi->GetHighlightedAirwires()->Empty());
  }
}

// Escape while a line is drawn, and a nested command, drop the line and the collected
// airwires; the command goes on.
TEST_F(QuickRouteCommandTest, EscapeAndNestedCommandsDropTheSelection)
{
  struct tCase {
    const char* what;
    const char* interruption;
  };
  const tCase cases[] = {
    {"escape", nullptr},
    {"a nested command", "DISPLAY 1;"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tFakeEngine engine;
    tQuickRouteCommandBoard b;
    b.Run(QStringLiteral("QROUTEMULTI (11 8) (11 12) (8.2 50)"));
    cCmdQuickRouteMulti* multi = b.Multi();
    ASSERT_NE(multi, nullptr);
    ASSERT_NE(multi->GetSelectionTool(), nullptr);
    ASSERT_FALSE(multi->GetHighlightedAirwires()->Empty());
    b.MoveTo(19, 50);
    if (c.interruption)
      b.Run(QLatin1String(c.interruption));
    else
      b.Key(Qt::Key_Escape);
    EXPECT_EQ(b.running(), multi) << "the command goes on";
    EXPECT_EQ(multi->GetSelectionTool(), nullptr);
    EXPECT_TRUE(multi->GetHighlightedAirwires()->Empty());
    EXPECT_EQ(b.canvas().GetTrackedObject(), nullptr);
    EXPECT_EQ(b.canvas().GetTrackedWire(), nullptr);
    b.Run(QStringLiteral("(30 55 >)"));
    EXPECT_TRUE(engine.Log().isEmpty());
  }
}

// The engine keeps the exported design between jobs of one command until a nested
// command ran or a parameter changed.
TEST_F(QuickRouteCommandTest, NestedCommandsAndLayerChangesExportTheBoardAgain)
{
  struct tCase {
    const char* what;
    const char* between;
    int layer;
    int exports;
  };
  const tCase cases[] = {
    {"nothing", nullptr, 0, 1},
    {"a nested display change", "DISPLAY 1;", 0, 2},
    {"a change of the current layer", nullptr, 16, 2},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tFakeEngine engine;
    tQuickRouteCommandBoard b;
    b.Run(QStringLiteral("QROUTEAIRWIRE (15 10)"));
    EXPECT_EQ(engine.CountLines(QStringLiteral("openfile ")), 1);
    b.Undo();
    if (c.between)
      b.Run(QLatin1String(c.between));
    if (c.layer)
      b.ChangeLayerFromBar(c.layer);
    b.Run(QStringLiteral("(15 10)"));
    EXPECT_EQ(engine.CountLines(QStringLiteral("openfile ")), c.exports);
    EXPECT_EQ(b.RoutedEnds("S1").size(), 1);
  }
}

TEST_F(QuickRouteCommandTest, TheCollectedAirwiresShowWithTheirContacts)
{
  tFakeEngine engine;
  tQuickRouteCommandBoard b;
  b.Run(QStringLiteral("QROUTEMULTI"));
  const QImage before = SaveScreenshot(&b.canvas(), QStringLiteral("quickroute_multi_before"));
  b.Run(QStringLiteral("(8.2 50) (19 50) (11 8) (11 12) (30 30)"));
  b.MoveTo(40, 22);
  const QImage shot = SaveScreenshot(&b.canvas(), QStringLiteral("quickroute_multi_collected"));
  ASSERT_FALSE(shot.isNull());
  EXPECT_NE(shot, before);
  cCmdQuickRouteMulti* multi = b.Multi();
  ASSERT_NE(multi, nullptr);
  EXPECT_EQ(b.canvas().GetTrackedObject(), multi->GetHighlightedAirwires());
  EXPECT_NE(b.canvas().GetTrackedWire(), nullptr) << "the third line is being drawn";
}

// kelvo -C runs the same line on the fixture and writes what the editor here writes.
TEST(QuickRouteProcess, TheCommandLineRouteWritesTheBoardTheEditorMakes)
{
  tFakeEngine engine;
  const char* const lines = "QROUTESIGNAL (15 10)";
  const CommandLineRun::tResult run =
    CommandLineRun::Run(FixtureText(), QStringLiteral("quickroute.brd"), QLatin1String(lines));
  EXPECT_FALSE(run.process.timedOut);
  EXPECT_EQ(run.process.exitCode, 0) << run.process.standardError.constData();

  tQuickRouteCommandBoard b;
  const QString untouched = b.BoardXml();
  b.Run(QString::fromLatin1(lines) + QLatin1Char(';'));
  const QString expected = b.BoardXml();
  EXPECT_NE(expected, untouched) << "the route changed nothing";
  EXPECT_EQ(run.board, expected.trimmed());
}

const char* const NoEngineText = "No quick-route engine is installed";

// The program ships no engine. Without one, every command that needs it says so once,
// names the variable that names an engine, changes nothing, and a run without windows
// stops there with exit code 1 (the WRITE behind it never runs). QROUTESMOOTH glosses
// without the engine and works as ever.
TEST(QuickRouteProcess, WithoutAnEngineTheCommandsSaySoAndTheRunEndsWithExitOne)
{
  cScopedEnvironment noEngine(QuickRouteEngineVariable, QString());
  struct tCase {
    const char* lines;
    bool needsEngine;
  };
  const tCase cases[] = {
      {"QROUTESIGNAL (15 10)", true},
      {"QROUTEAIRWIRE (15 10)", true},
      {"QROUTEMULTI (15 10) (15 10)", true},
      {"FANOUT SIGNAL S1", true},
      {"REROUTE PIN R3-2", true},
      {"SET WIRE_BEND 1; ROUTE (11 10) (13 12) COMPLETE", true},
      {"QROUTESMOOTH (12 20)", false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.lines);
    const CommandLineRun::tResult run =
      CommandLineRun::Run(FixtureText(), QStringLiteral("quickroute.brd"), QLatin1String(c.lines));
    const QString errors = QString::fromLocal8Bit(run.process.standardError);
    EXPECT_FALSE(run.process.timedOut);
    EXPECT_EQ(run.process.exitCode, c.needsEngine ? 1 : 0) << errors.toStdString();
    EXPECT_EQ(errors.count(QLatin1String(NoEngineText)), c.needsEngine ? 1 : 0) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QLatin1String("unexpected condition"))) << errors.toStdString();
    if (c.needsEngine) {
      EXPECT_TRUE(errors.contains(QLatin1String(QuickRouteEngineVariable))) << errors.toStdString();
      const QString original = QString::fromUtf8(FixtureText());
      EXPECT_EQ(run.board, original.mid(original.indexOf(QStringLiteral("<board>")),
                                        original.indexOf(QStringLiteral("</board>")) + 8 -
                                          original.indexOf(QStringLiteral("<board>"))))
        << "the file was written";
    }
  }
}

// In a window the same: one message, on the status line as well, and no step.
TEST(QuickRouteCommands, WithoutAnEngineTheCommandSaysSoOnceAndChangesNothing)
{
  cScopedEnvironment noEngine(QuickRouteEngineVariable, QString());
  for (const char* line : {"QROUTESIGNAL (15 10);", "QROUTEAIRWIRE (15 10);", "FANOUT SIGNAL S1;", "REROUTE PIN R3-2;"}) {
    SCOPED_TRACE(line);
    tQuickRouteCommandBoard b;
    const QString before = b.BoardXml();
    const int steps = b.UndoSteps();
    cStatusTexts status;
    b.Run(QString::fromLatin1(line));
    EXPECT_EQ(b.answers.Texts().filter(QLatin1String(NoEngineText)).size(), 1)
      << b.answers.Texts().join('\n').toStdString();
    EXPECT_EQ(b.answers.Texts().size(), 1) << b.answers.Texts().join('\n').toStdString();
    EXPECT_FALSE(status.texts.filter(QLatin1String(NoEngineText)).isEmpty());
    EXPECT_EQ(b.UndoSteps(), steps);
    EXPECT_EQ(b.BoardXml(), before);
  }
}

} // namespace QuickRouteCommandTests
