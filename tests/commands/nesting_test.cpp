#include "command_window.h"
#include "commands/d_grid.h"
#include "commands/d_info.h"
#include "commands/d_move.h"
#include "commands/d_wire.h"
#include "commands/scriptreader.h"
#include "geometry/units.h"
#include "model/o_board.h"
#include "model/o_wire.h"


#include <gtest/gtest.h>

#include <memory>

using namespace CommandTest;

namespace CommandTest {

// Two wires on layer 21 that cross at (1 mm, 1 mm).
struct tCrossing {
  oWire* first = new oWire();
  oWire* second = new oWire();
  explicit tCrossing(oDrawing* drawing)
  {
    drawing->GetSettings().GetLayerInfo().flags[21] = 0x0F;
    first->Set(0, 320000, 640000, 320000, 1000, 21, 0);
    second->Set(320000, 0, 320000, 640000, 1000, 21, 0);
    drawing->GetBoard()->Add(first);
    drawing->GetBoard()->Add(second);
  }
};

// A command that picks what it is clicked on and says what it got.
void Picking(tSpyCommand& spy)
{
  spy.onClick = [&spy](int32_t x, int32_t y) {
    oAny* pending = nullptr;
    oAny* picked = spy.PickObject(x, y, cLayerSet(), cLayerSet(), 0, 0, false, &pending);
    spy.Note(picked ? QStringLiteral("picked %1").arg(picked == spy.first ? 1 : 2)
                    : pending ? QStringLiteral("pending %1").arg(pending == spy.first ? 1 : 2)
                              : QStringLiteral("nothing"));
  };
}

} // namespace CommandTest

TEST(ObjectChoice, RadiiFollowTheVisibleArea)
{
  tCommandWindow w;
  w.canvas().SetSurfaceSize(0, 0);
  QStringList log;
  tSpyCommand spy(&log);
  spy.Link(&w.window, &w.canvas(), &w.window.GetQueue(), FindCommandByCode(cmdInfo));
  const struct {
    int32_t side;
    int32_t select, catchRadius;
  } cases[] = {
    {64000000, 1280000, 3200000},  // above 4 inch the factor stays
    {300000, 6000, 86250},         // below 50 mil: 0.75 f + 0.25
  };
  for (const auto& c : cases) {
    w.canvas().SetViewArea(0, c.side, 0, c.side + 100000);
    int32_t select, catchRadius;
    spy.GetPickRadii(select, catchRadius);
    EXPECT_EQ(select, c.select) << c.side;
    EXPECT_EQ(catchRadius, c.catchRadius) << c.side;
  }
  // While a script runs a pick always finds the nearest object.
  cScriptReader outer(QStringLiteral("outer.scr"));
  cScriptReader inner(QStringLiteral("inner.scr"));
  int32_t select, catchRadius;
  spy.GetPickRadii(select, catchRadius);
  EXPECT_EQ(catchRadius, 1280000000);
}

TEST(ObjectChoice, AClickAmongSeveralCandidatesWaitsForTheUser)
{
  tCommandWindow w;
  tCrossing crossing(w.drawing());
  w.Spy(cmdInfo, [&](tSpyCommand& spy) {
    spy.first = crossing.first;
    Picking(spy);
  });
  w.Type(QStringLiteral("info"));
  const int px = w.PX(320000), py = w.PY(320000);
  w.log.clear();
  w.Click(px, py);
  const QString offered = w.log.value(1);
  ASSERT_TRUE(offered.startsWith(QStringLiteral("pending "))) << w.log.join(QStringLiteral("|")).toStdString();
  const QString other = offered.endsWith(QLatin1Char('1')) ? QStringLiteral("2") : QStringLiteral("1");
  EXPECT_TRUE(w.window.GetStatusDetail().startsWith(QStringLiteral("Select "))) << w.window.GetStatusDetail().toStdString();
  EXPECT_TRUE(w.window.GetStatusDetail().endsWith(QStringLiteral("? (left=yes, right=next, ESC=cancel)")));
  EXPECT_NE(w.canvas().GetHighlightObject(), nullptr);
  // Right moves on to the other candidate, left takes it.
  w.log.clear();
  w.Mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, px, py);
  EXPECT_EQ(w.log.value(1), QStringLiteral("pending ") + other);
  EXPECT_EQ(w.canvas().GetHighlightObject(), other == QLatin1String("1") ? crossing.first : crossing.second);
  w.log.clear();
  w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, px, py);
  EXPECT_EQ(w.log.value(1), QStringLiteral("picked ") + other);
  EXPECT_EQ(w.canvas().GetHighlightObject(), nullptr);
  EXPECT_TRUE(w.window.GetStatusDetail().isEmpty());

  // Escape cancels a waiting choice and keeps the command; a second Escape ends what
  // the command was doing.
  w.Click(px, py);
  ASSERT_TRUE(w.running()->IsChoosingObject());
  w.log.clear();
  QueueCommand(w.window.GetQueue(), new cEvent(evCancel), false);
  w.window.ProcessEvents();
  EXPECT_FALSE(w.running()->IsChoosingObject());
  EXPECT_TRUE(w.log.isEmpty());
  QueueCommand(w.window.GetQueue(), new cEvent(evCancel), false);
  w.window.ProcessEvents();
  EXPECT_EQ(w.log, (QStringList{"Suspend 1", "Reset 1 1", "Resume", "Reset 0 0", "AfterParameters"}));
}

TEST(ObjectChoice, TypedPointsAndScriptsTakeTheBestCandidate)
{
  for (bool script : {false, true}) {
    tCommandWindow w;
    UseMillimetres(w.drawing());
    tCrossing crossing(w.drawing());
    w.Spy(cmdInfo, [&](tSpyCommand& spy) {
      spy.first = crossing.first;
      Picking(spy);
    });
    std::unique_ptr<cScriptReader> outer, inner;
    if (script) {
      outer.reset(new cScriptReader(QStringLiteral("outer.scr")));
      inner.reset(new cScriptReader(QStringLiteral("inner.scr")));
      w.Type(QStringLiteral("info"));
      w.Click(w.PX(320000), w.PY(320000));
    } else {
      w.Type(QStringLiteral("info (1 1)"));
    }
    const QStringList picks = w.log.filter(QStringLiteral("picked"));
    EXPECT_EQ(picks.size(), 1) << script << " " << w.log.join(QStringLiteral("|")).toStdString();
    EXPECT_FALSE(w.running()->IsChoosingObject());
  }
}

TEST(Nesting, ANestingCommandSuspendsTheRunningOneWhichGetsItsObjectBack)
{
  const struct {
    const char* what;
    int outer;
    const char* inner;
  } cases[] = {
    {"GRID during MOVE", cmdMove, "grid;"},
    {"MARK during WIRE", cmdWire, "mark;"},
  };
  for (const auto& c : cases) {
    tCommandWindow w;
    oWire carried;
    w.Spy(c.outer, [&carried](tSpyCommand& spy) { spy.onStart = [&spy, &carried] { spy.Attach(&carried); }; });
    w.Spy(cmdGrid);
    w.Spy(cmdMark);
    w.Type(GetCommandName(c.outer));
    tSpyCommand* outer = w.running();
    ASSERT_EQ(outer->GetAttached(), &carried);
    w.Type(QString::fromLatin1(c.inner));
    EXPECT_EQ(w.running(), outer) << c.what;
    EXPECT_EQ(outer->GetAttached(), &carried) << c.what;
    EXPECT_EQ(outer->GetSuspendCount(), 0) << c.what;
    EXPECT_TRUE(w.log.contains(QStringLiteral("Suspend 0"))) << c.what;
    EXPECT_FALSE(w.log.contains(QStringLiteral("deleted %1").arg(GetCommandName(c.outer)))) << c.what;
    outer->Attach(nullptr);
  }
}

TEST(Nesting, PickingInsideANestedCommandDropsTheCommandItInterrupted)
{
  tCommandWindow w;
  UseMillimetres(w.drawing());
  tCrossing crossing(w.drawing());
  w.Spy(cmdMove);
  w.Spy(cmdInfo, [&](tSpyCommand& spy) {
    spy.first = crossing.first;
    Picking(spy);
  });
  w.Type(QStringLiteral("move"));
  w.Type(QStringLiteral("info"));
  ASSERT_EQ(w.running()->GetOuterCommand() != nullptr, true);
  w.Type(QStringLiteral("(1 1);"));
  EXPECT_TRUE(w.log.contains(QStringLiteral("deleted Move")));
  EXPECT_EQ(w.window.GetCurrentCommand(), nullptr) << "nothing to go back to";
}

TEST(Nesting, WhatDoesNotNestEndsTheRunningCommand)
{
  const struct {
    const char* what;
    const char* text;
    QStringList log;
  } cases[] = {
    {"MOVE during MOVE", "move", {"Start", "deleted Move", "Start"}},
    {"DELETE during MOVE", "delete", {"Start", "deleted Move", "Start"}},
    {"GRID during GRID", "grid", {"Start", "deleted Grid", "Start"}},
  };
  for (const auto& c : cases) {
    tCommandWindow w;
    w.Spy(cmdMove);
    w.Spy(cmdGrid);
    w.Spy(cmdDelete);
    w.Type(QString::fromLatin1(c.text) == QLatin1String("grid") ? QStringLiteral("grid") : QStringLiteral("move"));
    w.Type(QString::fromLatin1(c.text));
    QStringList log = w.log;
    log.removeAll(QStringLiteral("AfterParameters"));
    EXPECT_EQ(log, c.log) << c.what;
    EXPECT_EQ(w.running()->GetOuterCommand(), nullptr) << c.what;
  }
  // Codes that build nothing end the running command too.
  for (int code : {20, 163}) {
    tCommandWindow w;
    QStringList log;
    auto* running = new tSpyCommand(&log);
    running->Link(&w.window, &w.canvas(), &w.window.GetQueue(), FindCommandByCode(cmdMove));
    EXPECT_EQ(CreateCommand(&w.window.GetQueue(), code, &w.window, running), nullptr);
    EXPECT_EQ(log, QStringList{QStringLiteral("deleted Move")}) << code;
    EXPECT_TRUE(w.window.GetQueue().IsEmpty());
  }
}

TEST(Nesting, TwoSuspensionsNeedTwoResumes)
{
  tCommandWindow w;
  QStringList log;
  tSpyCommand spy(&log);
  spy.Link(&w.window, &w.canvas(), &w.window.GetQueue(), FindCommandByCode(cmdMove));
  oWire carried;
  spy.Attach(&carried);
  spy.Suspend(false);
  spy.Suspend(false);
  EXPECT_EQ(spy.GetAttached(), nullptr);
  spy.Resume();
  EXPECT_EQ(spy.GetAttached(), nullptr);
  spy.Resume();
  EXPECT_EQ(spy.GetAttached(), &carried);
  // A command that takes the canvas drops the object, unless the command keeps it.
  spy.Suspend(true);
  spy.Resume();
  EXPECT_EQ(spy.GetAttached(), nullptr);
  ClearCommandQueue(w.window.GetQueue());
}

// ---------------------------------------------------------------------------------
// The command classes

TEST(CommandClasses, AKeptHandedOverObjectSurvivesOneConstruction)
{
  oWire object;
  HandOverObject(&object);
  KeepHandedOverObject();
  auto first = std::make_unique<cCmdInfo>();
  EXPECT_EQ(GetHandedOverObject(), &object);
  auto second = std::make_unique<cCmdMove>();
  EXPECT_EQ(GetHandedOverObject(), nullptr);
  // Without the keep mark the next construction drops it.
  HandOverObject(&object);
  auto third = std::make_unique<cCmdInfo>();
  EXPECT_EQ(GetHandedOverObject(), nullptr);
}

TEST(CommandClasses, TheEndButtonFollowsTheCommandButNotWhileAScriptRuns)
{
  cCmdInfo command;
  EXPECT_FALSE(command.IsEndButtonEnabled());
  QStringList sent;
  QObject::connect(&command, &cCommand::EnableButton,
                   [&sent](Events code, bool on) { sent << QStringLiteral("%1 %2").arg(code).arg(on); });
  command.SetEndButtonEnabled(true);
  command.RestorePrompt();
  EXPECT_EQ(sent, (QStringList{"20 1", "20 1"})) << "a resumed command sends its state again";
  cScriptReader outer(QStringLiteral("outer.scr"));
  cScriptReader inner(QStringLiteral("inner.scr"));
  command.SetEndButtonEnabled(false);
  EXPECT_EQ(sent.size(), 2);
  EXPECT_FALSE(command.IsEndButtonEnabled());
}

TEST(CommandClasses, ANewGridCommandHoldsFiftyMil)
{
  cCmdGrid grid;
  const oGrid& value = grid.GetGrid();
  EXPECT_EQ(value.GetDistance(), 50.0);
  EXPECT_EQ(value.GetAltDistance(), 50.0);
  EXPECT_EQ(value.GetMultiple(), 1);
  for (int unit : {value.GetUnitDist(), value.GetUnit(), value.GetAltUnitDist(), value.GetAltUnit()})
    EXPECT_EQ(unit, unitMil);
  EXPECT_EQ(value.GetStyle(), gsLines);
  EXPECT_FALSE(value.GetDisplay());
  EXPECT_EQ(value.Parent(), nullptr);
}

namespace CommandTest {

// A command whose work is missing, under a real command's code and record.
class tUnbuiltCommand : public cCommand
{
public:
  eCommandState Start() override { return NotAvailable(); }
};

} // namespace CommandTest

TEST(CommandClasses, CommandsWithoutTheirWorkSayItAndGroupWaits)
{
  tCommandWindow w;
  {
    cCommandBuilder previous;
    previous = SetCommandBuilderHook([&previous](int code) -> cCommand* {
      if (code == cmdRoutemulti)
        return new tUnbuiltCommand;
      return previous ? previous(code) : nullptr;
    });
    w.Type(QStringLiteral("routemulti a b"));
    SetCommandBuilderHook(previous);
  }
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("The Routemulti command is not available yet.")});
  EXPECT_EQ(w.window.GetCurrentCommand(), nullptr);
  w.answers.Clear();
  // Each code builds its own class, and each class but GROUP refuses to start.
  for (int code = FirstCommandCode; code <= LastCommandCode; ++code) {
    // COPY and CUT act on an empty drawing's nothing; PASTE reads the clipboard.
    if (code == cmdCopy || code == cmdCut || code == cmdPaste)
      continue;
    if (code == cmdScript || code == cmdRun || code == cmdGroup || code == cmdSet || code == cmdWrite ||
        code == cmdQuit || code == cmdSnake || code == cmdErrors || code == cmdClass || code == cmdBoard ||
        code == cmdErc || code == cmdDrc || code == cmdAdd || code == cmdLabel || code == cmdMove || code == cmdMark ||
        code == cmdSignal || code == cmdVariant)
      continue;
    if (code == cmdDisplay || code == cmdLayer)
      continue;
    // EDIT and OPEN ask for a file, CLOSE closes the window; HALCYNTEAM checks the board's
    // files, HALCYNSYNC opens its window and EXPORTSTEP asks the web service.
    if (code == cmdEdit || code == cmdOpen || code == cmdClose || code == cmdHalcynteam || code == cmdHalcynsync ||
        code == cmdHalcynlink || code == cmdExportstep)
      continue;
    // PRINT opens its dialog, EXPORT its popup menu; MANUFACTURING waits for a word,
    // REMOVEMODEL, MAPTOMODEL and SOURCESETUP for a part; SIMULATION refuses a board.
    if (code == cmdPrint || code == cmdExport || code == cmdManufacturing || code == cmdRemovemodel ||
        code == cmdMaptomodel || code == cmdSourcesetup || code == cmdSimulation || code == cmdSimoptoggle)
      continue;
    // GRID, HELP and MENU wait for their words.
    if (code == cmdGrid || code == cmdHelp || code == cmdMenu)
      continue;
    // USE, UPDATE and REPLACE wait for their words.
    if (code == cmdUse || code == cmdUpdate || code == cmdReplace)
      continue;
    // WINDOW fits and zooms.
    if (code == cmdWindow)
      continue;
    if (code == cmdCircle || code == cmdRect || code == cmdSpline || code == cmdFrame || code == cmdDimension)
      continue;
    // CHANGE opens its popup menu.
    if (code == cmdChange)
      continue;
    // NAME, VALUE, LOCK and PAINTROLLER wait for a click.
    if (code == cmdName || code == cmdValue || code == cmdLock || code == cmdPaintroller)
      continue;
    if (code == cmdLine || code == cmdWire || code == cmdArc || code == cmdPolygon)
      continue;
    if (code == cmdRatsnest || code == cmdShow || code == cmdInfo)
      continue;
    if (code == cmdText || code == cmdPad || code == cmdSmd || code == cmdPin || code == cmdHole ||
        code == cmdVia || code == cmdJunction)
      continue;
    if (code == cmdPadarray || code == cmdSmdarray)
      continue;
    if (code == cmdPinarray || code == cmdPattern)
      continue;
    if (code == cmdDelete || code == cmdRotate || code == cmdMirror || code == cmdUndo || code == cmdRedo ||
        code == cmdOptimize)
      continue;
    if (code == cmdNet || code == cmdGateswap || code == cmdPinswap || code == cmdInvoke || code == cmdVprobe ||
        code == cmdVpprobe || code == cmdBus || code == cmdBusfromsel)
      continue;
    // The bus breakouts and PINTOBUS refuse a board in words of their own.
    if (code == cmdBreakoutbus || code == cmdBreakoutsel || code == cmdBreakoutsng || code == cmdPintobus)
      continue;
    // NETBREAKOUT and PINBREAKOUT refuse a board in words of their own.
    if (code == cmdNetbreakout || code == cmdPinbreakout)
      continue;
    // ATTRIBUTE waits for an object, ASSIGN for its key.
    if (code == cmdAttribute || code == cmdAssign)
      continue;
    // PREFIX, RENAME and LAUNCH refuse a board in words of their own; DESCRIPTION opens
    // the board's description and REMOVE asks for a name.
    if (code == cmdPrefix || code == cmdDescription || code == cmdRename || code == cmdRemove || code == cmdLaunch)
      continue;
    // MODULE and PORT are built; they refuse outside a schematic.
    if (code == cmdModule || code == cmdPort)
      continue;
    // CONNECT refuses outside a device set; PACKAGE and TECHNOLOGY hand a board's line
    // to CHANGE.
    if (code == cmdConnect || code == cmdPackage || code == cmdTechnology)
      continue;
    // ALIGN needs a group; REPOSITION and SMASH wait for a part, EDIT3D, CUSTOM3D and
    // OVERRIDEREMOVE for an element.
    if (code == cmdAlign || code == cmdReposition || code == cmdSmash || code == cmdEdit3d || code == cmdCustom3d ||
        code == cmdOverrideremove)
      continue;
    // ROUTE, RIPUP and REROUTE wait for names and clicks, QROUTESMOOTH and MEANDER for clicks,
    // ROUTEMULTI for selection lines, ROUTEDIFF for a click on a pair (after its word on a
    // board without pairs).
    if (code == cmdRoute || code == cmdRipup || code == cmdReroute || code == cmdQroutesmooth || code == cmdMeander ||
        code == cmdRoutemulti || code == cmdRoutediff)
      continue;
    // NEWGROUP asks for a name, EDITGROUP finds no group, UNGROUP waits for a group,
    // FILTER for its filter.
    if (code == cmdNewgroup || code == cmdEditgroup || code == cmdUngroup || code == cmdFilter)
      continue;
    if (code == cmdMiter || code == cmdSplit || code == cmdSlice || code == cmdPolygonize || code == cmdPolygonizeCopy ||
        code == cmdPolygonizeReplace)
      continue;
    // ADDMODEL waits for a part; DSOURCESETUP refuses a board in words of its own.
    if (code == cmdAddmodel || code == cmdDsourcesetup)
      continue;
    // AUTO waits for signal names or the end of the line.
    if (code == cmdAuto)
      continue;
    // The quick-route commands wait for clicks.
    if (code == cmdQrouteairwire || code == cmdQroutesignal || code == cmdQroutemulti)
      continue;
    // FANOUT waits for names and clicks.
    if (code == cmdFanout)
      continue;
    QueueCommand(w.window.GetQueue(), new cEvent(code), false);
    w.window.ProcessEvents();
    const QString name = GetCommandName(code);
    ASSERT_EQ(w.answers.Texts(), QStringList{QStringLiteral("The %1 command is not available yet.").arg(name)}) << code;
    w.answers.Clear();
    EXPECT_EQ(w.window.GetCurrentCommand(), nullptr) << code;
  }
  w.Type(QStringLiteral("group"));
  EXPECT_TRUE(w.answers.Messages().isEmpty());
  ASSERT_NE(w.window.GetCurrentCommand(), nullptr);
  EXPECT_EQ(w.window.GetCurrentCommand()->GetCode(), cmdGroup);
}

TEST(CommandClasses, TheFactoryBuildsOneClassForEachFamily)
{
  tCommandWindow w;
  const auto build = [&](int code) {
    std::unique_ptr<cCommand> command(CreateCommand(&w.window.GetQueue(), code, &w.window, nullptr));
    ClearCommandQueue(w.window.GetQueue());
    return std::string(command ? command->metaObject()->className() : "") + "/" +
           std::to_string(command ? command->GetCode() : 0);
  };
  EXPECT_EQ(build(cmdGrid), "cCmdGrid/63");
  EXPECT_EQ(build(cmdInfo), "cCommand/67") << "a class without its own meta-object answers its base's name";
  // The same command under two names keeps each name's record.
  EXPECT_EQ(build(cmdLine), "cCommand/73");
  EXPECT_EQ(build(cmdWire), "cCommand/161");
  std::unique_ptr<cCommand> line(CreateCommand(&w.window.GetQueue(), cmdLine, &w.window, nullptr));
  std::unique_ptr<cCommand> arc(CreateCommand(&w.window.GetQueue(), cmdArc, &w.window, nullptr));
  EXPECT_NE(dynamic_cast<cCmdWire*>(line.get()), nullptr);
  EXPECT_NE(dynamic_cast<cCmdWire*>(arc.get()), nullptr) << "ARC draws through the wire command";
  ClearCommandQueue(w.window.GetQueue());
}
