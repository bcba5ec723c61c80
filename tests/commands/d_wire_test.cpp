// LINE and WIRE typed and clicked in a package, a board and a sheet: the wires, signals,
// nets and busses they make, one undo step per committed click, their options and the
// bend styles the right button walks through.
#include "commands/d_wire.h"
#include "../application/window_cleanup.h"
#include "checks/dfvias.h"
#include "commands/menulayer.h"
#include "commands/netstuff.h"
#include "dialog_driver.h"
#include "join_dialog.h"
#include "draw_window.h"
#include "edit_board.h"
#include "file_contents.h"
#include "file_windows.h"
#include "headless_run.h"
#include "kelvorc.h"
#include "scoped_setting.h"
#include "model/o_bend.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_board.h"
#include "model/o_device.h"
#include "model/o_list.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "process_runner.h"
#include "settings.h"

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace DrawCommandTest;

namespace {

// The wires directly in the object, in their order.
std::vector<const oWire*> WiresOf(const oAny* owner)
{
  // Null, and an object that cannot hold children, give an empty list. Children of children are
  // not visited, so the copper wires of a board are found through their signal and not through the
  // board. The pointers belong to the model and are not to be used after an undo that removes the
  // wires. The const_cast serves the iterator, which takes a non-const list; nothing is changed
  // through it.
  std::vector<const oWire*> wires;
  const oBounded* bounded = owner ? owner->ToBounded() : nullptr;
  if (!bounded)
    return wires;
  for (cObjectListIterator it(const_cast<cObjectList&>(bounded->GetChildren())); oAny* child = it.Current(); it.Next())
    if (const oWire* wire = child->ToWire())
      wires.push_back(wire);
  return wires;
}

// LINE and WIRE both run as cCmdWire, so this serves either. The result is null when no command or
// one of another kind is running, which is why the callers assert it before use.
cCmdWire* WireCommandOf(tDrawWindow& w)
{
  return dynamic_cast<cCmdWire*>(w.command());
}

} // namespace

TEST(WireCommand, TypedChainsInAPackageCommitOneStepPerSegment)
{
  // Steps and wires are counted apart: (0 0) (10 0) (20 0) takes two steps but leaves one wire,
  // and (0 0) (10 10) takes one step but leaves two. In the row with the repeated point the first
  // chain ends at (10 0), so nothing is drawn from there to (20 0).
  const struct {
    const char* line;
    int steps;
    const char* inserted;
  } cases[] = {
    {"LINE 0.2 (0 0) (10 0) (10 10)", 2,
     "<wire x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" width=\"0.2\" layer=\"21\"/>\n"
     "<wire x1=\"10\" y1=\"0\" x2=\"10\" y2=\"10\" width=\"0.2\" layer=\"21\"/>"},
    // A collinear follower is joined with the segment before it.
    {"LINE 0.2 (0 0) (10 0) (20 0)", 2, "<wire x1=\"0\" y1=\"0\" x2=\"20\" y2=\"0\" width=\"0.2\" layer=\"21\"/>"},
    // The repeated point ends the chain; the next point starts a new one.
    {"WIRE 0.2 (0 0) (10 0) (10 0) (20 0) (20 5)", 2,
     "<wire x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" width=\"0.2\" layer=\"21\"/>\n"
     "<wire x1=\"20\" y1=\"0\" x2=\"20\" y2=\"5\" width=\"0.2\" layer=\"21\"/>"},
    // A right angle drawn in one click: the bend's two pieces go in one step.
    {"LINE 0.2 (0 0) (10 10)", 1,
     "<wire x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" width=\"0.2\" layer=\"21\"/>\n"
     "<wire x1=\"10\" y1=\"0\" x2=\"10\" y2=\"10\" width=\"0.2\" layer=\"21\"/>"},
  };
  for (const auto& c : cases) {
    tDrawWindow w(edPackage);
    w.settings().SetCurrentLayer(21);
    const QString inserted = RunAndUndo(w, {QString::fromLatin1(c.line)}, c.steps, c.line);
    EXPECT_EQ(inserted, QString::fromLatin1(c.inserted)) << c.line;
    EXPECT_TRUE(w.messages().isEmpty()) << c.line << ": " << w.messages().join(QLatin1Char('|')).toStdString();
  }
}

TEST(WireCommand, ARadiusBendsSegmentsUpToTwiceItsLength)
{
  // "@+5" sets a radius of 5 mm. A chord of 6 then gives 2 * asin(3 / 5), about 73.74 degrees. The
  // longest chord of that circle is 10, so the piece from (6 0) to (18 0), 12 long, stays
  // straight.
  tDrawWindow w(edPackage);
  w.settings().SetCurrentLayer(21);
  RunAndUndo(w, {QStringLiteral("WIRE @+5 (0 0) (6 0) (18 0)")}, 2, "radius");
  const std::vector<const oWire*> wires = WiresOf(w.editObject());
  ASSERT_EQ(wires.size(), 2u);
  // A chord of 6 on a radius of 5.
  const double expected = 2 * std::asin(6.0 / 10.0) * 180 / M_PI;
  EXPECT_NEAR(wires[0]->GetCurve(), expected, 1e-5);
  EXPECT_EQ(wires[0]->OtherEnd(), tPoint(6 * mm, 0));
  EXPECT_EQ(wires[1]->GetCurve(), 0) << "a chord of 12 is longer than the diameter";
  EXPECT_EQ(wires[1]->OtherEnd(), tPoint(18 * mm, 0));

  // A curve angle holds for every segment of the chain, a minus turning the other way.
  tDrawWindow v(edPackage);
  v.settings().SetCurrentLayer(21);
  v.Type(QStringLiteral("WIRE -90 (0 0) (10 0) (20 0)"));
  const std::vector<const oWire*> arcs = WiresOf(v.editObject());
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_NEAR(arcs[0]->GetCurve(), -90, 1e-6);
  EXPECT_NEAR(arcs[1]->GetCurve(), -90, 1e-6);
}

TEST(WireCommand, BadWordsAreReportedAndDrawNothing)
{
  const struct {
    const char* line;
    const char* messageStart;
  } cases[] = {
    {"LINE xyz (0 0) (10 0)", "Invalid option: xyz"},
    {"WIRE 99999 (0 0) (10 0)", "Invalid wire width: '99999'"},
    {"LINE 'a b' (0 0) (10 0)", "Invalid or reserved character ' ' in name: 'a b'"},
  };
  for (const auto& c : cases) {
    tDrawWindow w(edPackage);
    w.settings().SetCurrentLayer(21);
    // Width and text are read before the line is typed, to show that a refused word changes
    // neither: 99999 must not stay behind as the current width, and the points later on the same
    // line must not be drawn with the old one.
    const int width = w.settings().wireWidth.GetCurrent();
    const QString xml = w.Xml();
    w.Type(QString::fromLatin1(c.line));
    ASSERT_EQ(w.messages().size(), 1) << c.line;
    EXPECT_TRUE(w.messages()[0].startsWith(QString::fromLatin1(c.messageStart))) << w.messages()[0].toStdString();
    EXPECT_EQ(w.Xml(), xml) << c.line;
    EXPECT_EQ(w.undo().GetStepCount(), 0) << c.line;
    EXPECT_EQ(w.settings().wireWidth.GetCurrent(), width) << c.line;
  }
}

TEST(WireCommand, ADeviceSetIsRefused)
{
  // The bare command and the one with a segment give the same single message, so the refusal does
  // not depend on points, and no command is left running to take clicks.
  for (const char* line : {"LINE", "WIRE (0 0) (10 0)"}) {
    tDrawWindow w(edPackage);
    w.EditDeviceSet();
    w.Type(QString::fromLatin1(line));
    EXPECT_EQ(w.messages(), QStringList{"The Line command can't be used in a device set!"}) << line;
    EXPECT_EQ(w.command(), nullptr) << line;
  }
}

// On layer 1 a wire of a board belongs to a signal: the one named in the command, the one whose
// copper it starts on, or else a new one with a generated name. On layer 21 the same command puts
// a plain wire into the board.
TEST(WireCommand, BoardCopperWiresGoIntoTheNamedOrANewSignal)
{
  tDrawWindow w(edBoard);
  w.settings().SetCurrentLayer(1);
  oBoard* board = w.drawing()->GetBoard();
  ASSERT_NE(board, nullptr);
  RunAndUndo(w, {QStringLiteral("WIRE 'gnd' 0.4 (0 0) (10 0)")}, 1, "named");
  oSignal* gnd = board->FindSignal(QStringLiteral("GND"));
  ASSERT_NE(gnd, nullptr) << "the name is upper-cased";
  const std::vector<const oWire*> wires = WiresOf(gnd);
  ASSERT_EQ(wires.size(), 1u);
  EXPECT_EQ(wires[0]->OneEnd(), tPoint(0, 0));
  EXPECT_EQ(wires[0]->OtherEnd(), tPoint(10 * mm, 0));
  EXPECT_EQ(wires[0]->width, int32_t(0.4 * mm));
  EXPECT_EQ(wires[0]->GetLayer(), 1);

  // Without a name a chain in empty space makes one new signal for all its segments.
  tDrawWindow v(edBoard);
  v.settings().SetCurrentLayer(1);
  v.Type(QStringLiteral("WIRE (0 0) (10 0) (10 10)"));
  oBoard* other = v.drawing()->GetBoard();
  ASSERT_EQ(other->GetSignals().Count(), 1);
  oSignal* made = other->GetSignalByIndex(1);
  EXPECT_FALSE(made->GetName().isEmpty());
  EXPECT_EQ(WiresOf(made).size(), 2u);

  // A second chain that starts on the first one's wire continues its signal.
  v.Type(QStringLiteral("WIRE (10 10) (20 10)"));
  // (10 10) is the end of the first chain, so the count stays at 1 and the third wire lands in the
  // same signal. It runs at a right angle to the wire before it and is therefore not merged with
  // it.
  EXPECT_EQ(other->GetSignals().Count(), 1);
  EXPECT_EQ(WiresOf(made).size(), 3u);

  // Off copper the board takes plain wires.
  v.settings().SetCurrentLayer(21);
  const QString before = v.Xml();
  v.Type(QStringLiteral("WIRE 0.2 (0 50) (10 50)"));
  EXPECT_EQ(InsertedLines(before, v.Xml()),
            QStringLiteral("<wire x1=\"0\" y1=\"50\" x2=\"10\" y2=\"50\" width=\"0.2\" layer=\"21\"/>"));
}

TEST(WireCommand, SheetLayersMakeNetAndBusSegments)
{
  {
    tDrawWindow w(edSheet);
    w.settings().SetCurrentLayer(91);
    RunAndUndo(w, {QStringLiteral("LINE (0 0) (10 0)")}, 1, "net");
    oSheet* sheet = w.editObject()->ToSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->GetNets().Count(), 1);
    // Two null results would be equal as well, so the next check is needed to show that there is a
    // net at all. The point at 5 mm is the middle of the segment: the net is found along the wire
    // and not just at its end.
    EXPECT_EQ(sheet->FindNetAt(5 * mm, 0), sheet->FindNetAt(10 * mm, 0));
    EXPECT_NE(sheet->FindNetAt(5 * mm, 0), nullptr);
    EXPECT_EQ(sheet->GetBusses().Count(), 0);
  }
  {
    tDrawWindow w(edSheet);
    w.settings().SetCurrentLayer(92);
    RunAndUndo(w, {QStringLiteral("LINE (0 0) (10 0)")}, 1, "bus");
    oSheet* sheet = w.editObject()->ToSheet();
    ASSERT_EQ(sheet->GetBusses().Count(), 1);
    EXPECT_NE(sheet->FindBusAt(5 * mm, 0), nullptr);
    EXPECT_EQ(sheet->GetNets().Count(), 0);
  }
}

TEST(WireCommand, LineForcesARoundCapWhileItRunsAndGivesTheOldOneBack)
{
  // A wireCap of 1 is round and 0 is flat, as the typed words show. LINE sets 1 whatever was
  // there, and a cap typed in the command overrides that. At the end the value from before the
  // command returns: "LINE flat" begun at 1 runs at 0 and leaves 1.
  const struct {
    int before;
    const char* line;
    int running;
  } cases[] = {
    {0, "LINE", 1},
    {1, "LINE", 1},
    // A cap typed in the command holds until it ends.
    {1, "LINE flat", 0},
    {0, "WIRE round", 1},
  };
  for (const auto& c : cases) {
    tDrawWindow w(edPackage);
    w.settings().wireCap = c.before;
    w.Type(QString::fromLatin1(c.line));
    ASSERT_NE(WireCommandOf(w), nullptr) << c.line;
    EXPECT_EQ(w.settings().wireCap, c.running) << c.line;
    w.window().EndCommand(true);
    EXPECT_EQ(w.settings().wireCap, c.before) << c.line;
  }
}

// The first click attaches the bend to the cursor. A further click commits what the bend shows as
// one undo step and goes on from its end, and a click on that same end detaches the bend and
// leaves the command waiting. After a commit the style changes between 0 and 4, so the order of
// the steps below decides which corner the second segment gets.
TEST(WireCommand, ClicksDrawAChainThatAlternatesItsBendAndEndsOnADoubleClick)
{
  tDrawWindow w(edPackage);
  w.settings().SetCurrentLayer(21);
  w.settings().wireBend = 0;
  w.Type(QStringLiteral("WIRE 0.2"));
  cCmdWire* command = WireCommandOf(w);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(w.window().GetStatusDetail(), QStringLiteral("Left-click to start line"));

  w.Click(0, 0);
  EXPECT_EQ(command->GetAttached(), command->GetBend());
  EXPECT_EQ(w.window().GetStatusDetail(), QStringLiteral("Left-click to draw line (double-click ends line)"));
  w.Move(10 * mm, 0);
  EXPECT_EQ(command->GetTempWire()->OtherEnd(), tPoint(10 * mm, 0)) << "the bend follows the cursor";
  w.Click(10 * mm, 0);
  EXPECT_EQ(w.undo().GetStepCount(), 1);
  EXPECT_EQ(w.settings().wireBend, 4) << "successive segments alternate their first direction";
  EXPECT_EQ(command->GetStart(), tPoint(10 * mm, 0));
  // From (10 0) style 4 goes up to (10 10) and then across to (20 10): two wires in one step,
  // which make three with the first. Style 0 would have gone along to (20 0) first.
  w.Click(20 * mm, 10 * mm);
  EXPECT_EQ(w.undo().GetStepCount(), 2);
  EXPECT_EQ(w.settings().wireBend, 0);
  // Style 4 went up first from (10 0), then across.
  const std::vector<const oWire*> wires = WiresOf(w.editObject());
  ASSERT_EQ(wires.size(), 3u);
  EXPECT_EQ(wires[1]->OtherEnd(), tPoint(10 * mm, 10 * mm));

  // The second click of a double click lands on the committed point and ends the chain.
  w.Click(20 * mm, 10 * mm);
  EXPECT_EQ(w.undo().GetStepCount(), 2);
  EXPECT_EQ(command->GetAttached(), nullptr);
  EXPECT_EQ(w.window().GetStatusDetail(), QStringLiteral("Left-click to start line"));
  EXPECT_EQ(w.command(), command) << "the command waits for the next chain";

  // Escape abandons a started chain and commits nothing.
  const QString before = w.Xml();
  // The move gives the pending segment a length, so that Escape has something to drop.
  w.Click(30 * mm, 30 * mm);
  w.Move(40 * mm, 30 * mm);
  w.Escape();
  EXPECT_EQ(command->GetAttached(), nullptr);
  EXPECT_EQ(w.Xml(), before);
  EXPECT_EQ(w.window().GetStatusDetail(), QStringLiteral("Left-click to start line"));
}

TEST(WireCommand, RightClicksCycleTheBendStyle)
{
  // The mask has one bit per style, and 0 sets no limit. Plain right clicks swap 0 and 4. With
  // Ctrl they go forward through 1, 2, 5, 6 and 7 and round to 0; with Shift added they go
  // backwards, from 0 to 7. With just bit 2 set the walk goes from 0 to 2, and the next click
  // finds nothing else and stays there.
  const struct {
    int mask;
    Qt::KeyboardModifiers modifiers;
    std::vector<int> styles;
  } cases[] = {
    {0, Qt::NoModifier, {4, 0}},
    {0, Qt::ControlModifier, {1, 2, 5, 6, 7, 0}},
    {0, Qt::ControlModifier | Qt::ShiftModifier, {7}},
    {1 << 2, Qt::ControlModifier, {2, 2}},
  };
  for (const auto& c : cases) {
    tDrawWindow w(edPackage);
    w.settings().SetCurrentLayer(21);
    w.settings().wireBend = 0;
    w.settings().allowedBends = c.mask;
    w.Type(QStringLiteral("LINE"));
    w.Click(0, 0);
    std::vector<int> styles;
    for (size_t i = 0; i < c.styles.size(); ++i) {
      w.Click(5 * mm, 5 * mm, Qt::RightButton, c.modifiers);
      styles.push_back(w.settings().wireBend);
    }
    EXPECT_EQ(styles, c.styles) << "mask " << c.mask << " modifiers " << int(c.modifiers);
    EXPECT_EQ(w.undo().GetStepCount(), 0);
  }
}

TEST(WireCommand, StartingTakesARoutingStyleBackToTheFirst)
{
  // 7 is the highest style that a new command keeps. 8 and 9 are replaced by 0 as soon as the
  // command starts, before any click, while 5 and 7 stay as they were set.
  const struct {
    int before;
    int after;
  } cases[] = {{8, 0}, {9, 0}, {5, 5}, {7, 7}};
  for (const auto& c : cases) {
    tDrawWindow w(edPackage);
    w.settings().wireBend = c.before;
    w.Type(QStringLiteral("LINE"));
    EXPECT_EQ(w.settings().wireBend, c.after) << c.before;
  }
}

TEST(WireCommand, ARightClickAfterACurveTurnsTheArcInsteadOfTheStyle)
{
  tDrawWindow w(edPackage);
  w.settings().SetCurrentLayer(21);
  w.settings().wireBend = 0;
  // With a curve angle given, the right click changes the sign of the arc: +90 becomes -90, the
  // same quarter circle on the other side of the chord. After a radius point it acts otherwise:
  // there the arc takes the long way round.
  w.Type(QStringLiteral("LINE +90"));
  w.Click(0, 0);
  w.Click(5 * mm, 5 * mm, Qt::RightButton);
  EXPECT_EQ(w.settings().wireBend, 0) << "the style stays";
  w.Click(10 * mm, 0);
  const std::vector<const oWire*> wires = WiresOf(w.editObject());
  ASSERT_EQ(wires.size(), 1u);
  EXPECT_NEAR(wires[0]->GetCurve(), -90, 1e-6);
}

TEST(WireCommand, CtrlClickContinuesFromTheNearerEndOfAWire)
{
  tDrawWindow w(edBoard);
  w.settings().SetCurrentLayer(16);
  // A track with an end off the grid: the chain starts there exactly, not at the snapped click.
  w.Type(QStringLiteral("LINE 0.4 (0 0) (10.3 0)"));
  // Width 0.1 and layer 21 differ from the track's 0.4 and 16 on purpose: the expectations below
  // hold only if the Ctrl-click takes both over from the wire it hits.
  w.Type(QStringLiteral("LINE 0.1"));
  w.settings().SetCurrentLayer(21);
  cCmdWire* command = WireCommandOf(w);
  ASSERT_NE(command, nullptr);
  // (10 0) lies on the track, 0.3 mm from one end and 10 mm from the other, so the chain begins at
  // (10.3 0).
  w.Click(10 * mm, 0, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(command->GetStart(), tPoint(int32_t(10.3 * mm), 0));
  EXPECT_EQ(w.settings().GetCurrentLayer(), 16);
  EXPECT_EQ(w.settings().wireWidth.GetCurrent(), int32_t(0.4 * mm));
  EXPECT_EQ(command->GetAttached(), command->GetBend());

  // Ctrl on empty space starts nothing.
  w.Escape();
  w.Click(50 * mm, 50 * mm, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(command->GetAttached(), nullptr);
}

TEST(WireCommand, BoardWiresTakeTheSignalOrTheLoosePadTheyStartOn)
{
  // R1's pad 2 belongs to S1; R1's pad 1 and R2's pad 2 belong to no signal.
  const struct {
    const char* line;
    const char* signal;
    const char* references;
  } cases[] = {
    {"WIRE (11 20) (11 30)", "S1", "R1.2 R2.1"},
    {"WIRE (31 20) (40 20)", "", "R2.2"},
    {"WIRE (0 20) (9 20)", "", "R1.1"},
  };
  for (const auto& c : cases) {
    EditBoard::tEditBoard b(false);
    b.drawing()->GetSettings().SetCurrentLayer(1);
    const int signalsBefore = b.board()->GetSignals().Count();
    b.Type(QString::fromLatin1(c.line));
    EXPECT_TRUE(b.answers.Texts().isEmpty()) << c.line;
    oSignal* signal = nullptr;
    const QString name = QString::fromLatin1(c.signal);
    // On S1's pad the count of signals stays, and S1 gains a wire beside its own track, which
    // makes two. A loose pad leads to a new signal that holds the pad and one wire; its name is
    // generated, so it is found as the one not called S1. The last row ends on its pad instead of
    // starting there, and the pad is taken in all the same.
    if (!name.isEmpty()) {
      signal = b.Signal(c.signal);
      EXPECT_EQ(b.board()->GetSignals().Count(), signalsBefore) << c.line;
    } else {
      EXPECT_EQ(b.board()->GetSignals().Count(), signalsBefore + 1) << c.line << ": a new signal";
      for (cObjectListIterator it(const_cast<cObjectList&>(b.board()->GetSignals())); oAny* entry = it.Current();
           it.Next())
        if (entry->GetName() != QLatin1String("S1"))
          signal = entry->ToSignal();
    }
    ASSERT_NE(signal, nullptr) << c.line;
    QStringList references;
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
      if (const oContactRef* reference = child->ToContactRef())
        references << reference->GetElement()->GetName() + QLatin1Char('.') + reference->GetContact()->GetName();
    references.sort();
    EXPECT_EQ(references.join(QLatin1Char(' ')), QString::fromLatin1(c.references)) << c.line;
    EXPECT_EQ(WiresOf(signal).size(), name.isEmpty() ? 1u : 2u) << c.line;
  }
}

TEST(WireCommand, CollinearSegmentsStayApartWithOptimizingOff)
{
  const struct {
    const char* optimizing;
    const char* inserted;
  } cases[] = {
    {"ON", "<wire x1=\"0\" y1=\"0\" x2=\"20\" y2=\"0\" width=\"0.2\" layer=\"21\"/>"},
    {"OFF",
     "<wire x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" width=\"0.2\" layer=\"21\"/>\n"
     "<wire x1=\"10\" y1=\"0\" x2=\"20\" y2=\"0\" width=\"0.2\" layer=\"21\"/>"},
  };
  for (const auto& c : cases) {
    // SET OPTIMIZING changes an option of the whole program. The scoped setting starts the row at
    // 1 and puts the old value back when the row ends, so that OFF does not reach later tests.
    cScopedSetting optimizing("Option.Optimizing", "1");
    tDrawWindow w(edPackage);
    w.settings().SetCurrentLayer(21);
    w.Type(QStringLiteral("SET OPTIMIZING %1;").arg(QLatin1String(c.optimizing)));
    // Two steps are expected in both rows: optimizing changes which wires are left in the drawing,
    // not how the segments are undone.
    const QString inserted = RunAndUndo(w, {QStringLiteral("LINE 0.2 (0 0) (10 0) (20 0)")}, 2, c.optimizing);
    EXPECT_EQ(inserted, QString::fromLatin1(c.inserted)) << c.optimizing;
  }
}

TEST(WireCommand, CtrlClickGivesTheSegmentARadiusPoint)
{
  // The segment runs from (0 0) to (6 0); the radius point's distance from the start is
  // the radius, its side the direction.
  const double shortArc = 2 * std::asin(6.0 / 10.0) * 180 / M_PI;
  // (0 5) is 5 mm from the start, so the radius is 5, and with the chord of 6 the arc has about
  // 73.74 degrees. The flipped row completes the same circle from the other side: 73.74 - 360 =
  // -286.26. For (0 2) the radius of 2 is less than 3, half the chord; no such circle passes
  // through both ends, and the wire is straight.
  const struct {
    double pointY;
    bool flip;
    double curve;
  } cases[] = {
    {5, false, shortArc},
    {-5, false, -shortArc},
    // A right click takes the long way round.
    {5, true, shortArc - 360},
    // A radius below half the chord draws no arc.
    {2, false, 0},
  };
  for (const auto& c : cases) {
    tDrawWindow w(edPackage);
    w.settings().SetCurrentLayer(21);
    w.settings().wireBend = 0;
    w.Type(QStringLiteral("WIRE 0.2"));
    w.Click(0, 0);
    // Within a chain this click sets the radius and not a corner, so the next plain click still
    // draws from (0 0).
    w.Click(0, int32_t(c.pointY * mm), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(w.undo().GetStepCount(), 0) << c.pointY << ": the radius point commits nothing";
    EXPECT_TRUE(WiresOf(w.editObject()).empty()) << c.pointY;
    if (c.flip)
      w.Click(3 * mm, 3 * mm, Qt::RightButton);
    w.Click(6 * mm, 0);
    const std::vector<const oWire*> wires = WiresOf(w.editObject());
    ASSERT_EQ(wires.size(), 1u) << c.pointY;
    EXPECT_EQ(wires[0]->OneEnd(), tPoint(0, 0)) << c.pointY;
    EXPECT_EQ(wires[0]->OtherEnd(), tPoint(6 * mm, 0)) << c.pointY;
    EXPECT_NEAR(wires[0]->GetCurve(), c.curve, 1e-5) << c.pointY << (c.flip ? " flipped" : "");
    EXPECT_EQ(w.undo().GetStepCount(), 1) << c.pointY;
  }
}

TEST(WireCommand, TheMiddleButtonChoosesTheLayerOfTheNextSegment)
{
  tDrawWindow w(edPackage);
  w.settings().SetCurrentLayer(21);
  w.settings().wireBend = 0;
  w.Type(QStringLiteral("WIRE 0.2"));
  cCmdWire* command = WireCommandOf(w);
  ASSERT_NE(command, nullptr);
  w.Click(0, 0);
  w.Move(10 * mm, 0);

  cModalDriver driver;
  bool offered = false;
  // The handler is queued before the click, because the click does not return until the popup is
  // closed. A failed ASSERT in the lambda leaves the lambda but not the test; `offered` then stays
  // false and shows it outside.
  driver.Queue([&offered](QWidget* dialog) {
    auto* popup = qobject_cast<cMenuLayer*>(dialog);
    ASSERT_NE(popup, nullptr);
    QTreeWidget* list = popup->GetList();
    // The row is found by its layer number and not by its position. If 22 were missing, the popup
    // would be confirmed on whatever row is current, and `offered` would tell.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (cLayerSelectList::GetRowLayer(list->topLevelItem(i)) == 22) {
        list->setCurrentItem(list->topLevelItem(i));
        offered = true;
      }
    popup->Ok();
  });
  w.Click(10 * mm, 0, Qt::MiddleButton);
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_TRUE(offered) << "bPlace is among the layers";
  EXPECT_EQ(w.settings().GetCurrentLayer(), 22);
  EXPECT_EQ(command->GetTempWire()->GetLayer(), 22) << "the segment under the cursor changes at once";
  EXPECT_EQ(command->GetStart(), tPoint(0, 0)) << "the chain goes on";

  // Cancelled, the popup leaves the layer.
  driver.Queue([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
  w.Click(10 * mm, 0, Qt::MiddleButton);
  // The count runs on from the first popup, so 2 shows that the second one did open and was
  // rejected.
  EXPECT_EQ(driver.Handled(), 2);
  EXPECT_EQ(w.settings().GetCurrentLayer(), 22);

  // Neither middle click committed anything: the segment still starts at (0 0), has the layer
  // chosen in the popup and is the first undo step.
  w.Click(10 * mm, 0);
  EXPECT_TRUE(w.Xml().contains(QStringLiteral("<wire x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" width=\"0.2\" layer=\"22\"/>")))
    << w.Xml().toStdString();
  EXPECT_EQ(w.undo().GetStepCount(), 1);
}

namespace {

// The editing board with a signal GND at R1's first pad (9 20) and a signal VCC with a
// through via at (20 30).
QByteArray JoinBoardText()
{
  QByteArray text(EditBoard::BoardText());
  // The new signals go in front of the closing tag, so S1 of the base board stays. R1's pad 1 is
  // loose on that board and belongs to GND here, while R2's pad 2 stays loose, which later tests
  // rely on.
  text.replace("</signals>", R"(<signal name="GND">
<contactref element="R1" pad="1"/>
</signal>
<signal name="VCC">
<via x="20" y="30" extent="1-16" drill="0.6"/>
</signal>
</signals>)");
  return text;
}

} // namespace

TEST(WireCommand, AWireFromOneSignalToAnotherAsksToJoinThem)
{
  const struct {
    bool accept;
    const char* what;
  } cases[] = {{false, "refused"}, {true, "joined"}};
  for (const auto& c : cases) {
    const QByteArray text = JoinBoardText();
    EditBoard::tEditBoard b(false, text.constData());
    b.drawing()->GetSettings().SetCurrentLayer(1);
    // Style 2 draws one straight piece from (9 20) to (20 30). A style with a corner would make
    // two wires and upset the count of wires in the joined signal.
    b.drawing()->GetSettings().wireBend = 2;
    const QString before = b.BoardXml();
    cModalDriver driver;
    // The dialog opens while the second ClickAt is still running, so its handler has to be waiting
    // by then. Capturing by reference holds, because the dialog is over before the round ends.
    driver.Queue([&](QWidget* modal) {
      auto* dialog = qobject_cast<cCombineNetsDialog*>(modal);
      ASSERT_NE(dialog, nullptr) << c.what;
      const QStringList rows = OfferedNames(dialog);
      EXPECT_EQ(rows, (QStringList{QStringLiteral("GND"), QStringLiteral("VCC")})) << c.what;
      AnswerJoin(dialog, c.accept);
    });
    b.Type(QStringLiteral("WIRE 0.4"));
    b.ClickAt(9, 20);
    b.ClickAt(20, 30);
    EXPECT_EQ(driver.Handled(), 1) << c.what;
    EXPECT_TRUE(b.answers.Texts().isEmpty()) << c.what << ": " << b.answers.Texts().join(QLatin1Char('|')).toStdString();
    if (!c.accept) {
      // A refused join costs the whole segment: there is no wire, no undo step, and both signals
      // stay as they were.
      EXPECT_EQ(b.BoardXml(), before) << c.what;
      EXPECT_EQ(b.UndoSteps(), 0) << c.what;
      EXPECT_NE(b.Signal("GND"), nullptr);
      EXPECT_NE(b.Signal("VCC"), nullptr);
      continue;
    }
    EXPECT_EQ(b.UndoSteps(), 1) << c.what;
    const bool gnd = b.Signal("GND") != nullptr, vcc = b.Signal("VCC") != nullptr;
    // Which of the two names survives does not matter to this test, but exactly one must: the two
    // flags differ just when one of them is true.
    EXPECT_NE(gnd, vcc) << "one signal is left";
    oSignal* joined = b.Signal(gnd ? "GND" : "VCC");
    ASSERT_NE(joined, nullptr);
    // GND had a pad and VCC a via, but neither had a wire, so the one found here is the new one.
    EXPECT_EQ(WiresOf(joined).size(), 1u);
    const QString after = b.BoardXml();
    // Merging the signals and adding the wire are a single step, so one Undo has to part the
    // signals again and take the wire away, and one Redo has to give the same text as before.
    b.canvas().GetUndoHandler().Undo(false);
    EXPECT_EQ(b.BoardXml(), before);
    b.canvas().GetUndoHandler().Redo(false);
    EXPECT_EQ(b.BoardXml(), after);
  }
}

TEST(WireCommand, ALoosePadOfABoardWithASchematicIsRefused)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  // Board and schematic are copied under one base name into a temporary directory. Once both are
  // open they are partners, which is asserted below because the refusal depends on it.
  const QString board = home.filePath(QStringLiteral("pair.brd"));
  ASSERT_TRUE(WriteFileBytes(board, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/checks/data/consist-base.brd"))));
  ASSERT_TRUE(WriteFileBytes(home.filePath(QStringLiteral("pair.sch")),
                             ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/checks/data/consist-base.sch"))));
  cMessageAnswers answers;
  cEditorWindow* window = OpenFileEditorWindow(board);
  ASSERT_NE(window, nullptr);
  ASSERT_NE(OpenFileEditorWindow(home.filePath(QStringLiteral("pair.sch"))), nullptr);
  ASSERT_NE(window->GetDrawing()->GetPartner(), nullptr);
  window->GetDrawing()->GetSettings().SetCurrentLayer(1);
  const QString before = window->GetDrawing()->WriteString();
  // IC1's pad 5 belongs to no signal.
  TypeCommandLine(window, QStringLiteral("WIRE 0.4 (31.905 32.6) (40 32.6);"));
  EXPECT_EQ(answers.Texts(),
            QStringList{QStringLiteral("Can't backannotate this operation.\n\nPlease do this in the schematic!")});
  EXPECT_EQ(window->GetDrawing()->WriteString(), before);
  EXPECT_FALSE(window->GetDrawWindow()->GetUndoHandler().CanUndo());
  // A wire between two points of nothing needs no schematic and goes in.
  answers.Clear();
  TypeCommandLine(window, QStringLiteral("WIRE 0.4 (5 5) (10 5);"));
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_NE(window->GetDrawing()->WriteString(), before);
  // A later segment of a chain that ends on the pad is refused as the first would be;
  // the segment before it stays.
  answers.Clear();
  const QString oneWire = window->GetDrawing()->WriteString();
  TypeCommandLine(window, QStringLiteral("WIRE 0.4 (40 40) (40 32.6) (31.905 32.6);"));
  EXPECT_EQ(answers.Texts(),
            QStringList{QStringLiteral("Can't backannotate this operation.\n\nPlease do this in the schematic!")});
  const QString written = window->GetDrawing()->WriteString();
  EXPECT_TRUE(written.contains(QStringLiteral("x1=\"40\" y1=\"40\" x2=\"40\" y2=\"32.6\""))) << "the first segment";
  EXPECT_FALSE(written.contains(QStringLiteral("x2=\"31.905\" y2=\"32.6\""))) << "nothing onto the pad";
  // The windows are closed before the end of the scope removes `home` with the files they were
  // opened from.
  CloseEditorWindowsAndPanel();
}

namespace {

// A board of sixteen copper layers whose signal S passes (10 10) on the given layers;
// the other signal T holds what else is there.
QByteArray ViaBoardText(const std::vector<int>& passing, const QString& other)
{
  QString layers;
  for (int layer = 1; layer <= 21; ++layer)
    layers += QStringLiteral("<layer number=\"%1\" name=\"L%1\" color=\"4\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n")
                .arg(layer);
  QString wires;
  // The wire runs from (10 5) to (10 15) and so crosses (10 10) in its middle without ending
  // there: the choice of a via rests on what passes the point.
  for (const int layer : passing)
    wires += QStringLiteral("<wire x1=\"10\" y1=\"5\" x2=\"10\" y2=\"15\" width=\"0.2\" layer=\"%1\"/>\n").arg(layer);
  // One arg() call puts in all three texts in a single pass. Chained calls would search the
  // inserted text for place markers again.
  return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<grid distance="1" unitdist="mm" unit="mm" style="lines" multiple="1" display="no" altdistance="0.1" altunitdist="mm" altunit="mm"/>
<layers>
%1</layers>
<board>
<signals>
<signal name="S">
%2</signal>
<signal name="T">
%3</signal>
</signals>
</board>
</drawing>
</kelvo>
)")
    .arg(layers, wires, other)
    .toUtf8();
}

// Writes a via as "3-5@10,10", its layers and then its centre in whole millimetres. The division
// drops fractions, so the text is exact just for vias on whole millimetres, as used here. A signal
// without vias gives an empty list.
QStringList ViaSpansOf(const oSignal* signal)
{
  QStringList spans;
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
    if (const oVia* via = child->ToVia()) {
      int32_t x, y;
      via->GetCenter(x, y);
      spans << QStringLiteral("%1@%2,%3").arg(FormatViaSpan(via->GetSpan())).arg(x / mm).arg(y / mm);
    }
  return spans;
}

} // namespace

TEST(WireCommand, TheEndOfABoardWireGetsTheViaOfFewestNewLayers)
{
  // MakeViaSpan counts layers from 0, so MakeViaSpan(2, 4) is the "3-5" of the results. In the
  // first row the wire arrives on layer 3 and S passes on 1 and 5: 1-3 would add layer 2, and 3-5
  // would add layer 4. This tie goes to 3-5 in either order. In the third row 1-3 and 2-4 both
  // link layers 2 and 3 and add one layer, 1 or 4, so the order of the list decides.
  const struct {
    const char* what;
    std::vector<cViaSpan> types;  // in the order the layer setup lists them
    std::vector<int> passing;
    QString other;
    int layer;
    QStringList vias;
  } cases[] = {
    {"one new layer either way: upwards wins", {MakeViaSpan(0, 2), MakeViaSpan(2, 4)}, {1, 5}, QString(), 3,
     {QStringLiteral("3-5@10,10")}},
    {"the same types listed the other way round", {MakeViaSpan(2, 4), MakeViaSpan(0, 2)}, {1, 5}, QString(), 3,
     {QStringLiteral("3-5@10,10")}},
    {"one new layer in each type of one direction: the first listed wins",
     {MakeViaSpan(0, 2), MakeViaSpan(1, 3)}, {3}, QString(), 2, {QStringLiteral("1-3@10,10")}},
    {"the same, listed the other way round", {MakeViaSpan(1, 3), MakeViaSpan(0, 2)}, {3}, QString(), 2,
     {QStringLiteral("2-4@10,10")}},
    {"another signal's via at the point keeps out a via that adds layers",
     {MakeViaSpan(0, 2), MakeViaSpan(2, 4)}, {1, 5},
     QStringLiteral("<via x=\"10\" y=\"10\" extent=\"14-16\" drill=\"0.3\"/>\n"), 3, {}},
  };
  for (const auto& c : cases) {
    const QByteArray text = ViaBoardText(c.passing, c.other);
    EditBoard::tEditBoard b(false, text.constData());
    ASSERT_NE(b.board(), nullptr) << c.what;
    cDrawingSettings& settings = b.drawing()->GetSettings();
    // The table is set up first and the types are then added in the order of the row, since that
    // order is what breaks a tie.
    InitViaSpanTable(settings.viaSpans);
    for (const cViaSpan span : c.types)
      AddViaSpan(settings.viaSpans, span, false);
    for (int layer = 1; layer <= 16; ++layer) {
      settings.GetLayerInfo().flags[layer] |= 0x0F;
      settings.copperLayers.Insert(layer);
    }
    settings.SetCurrentLayer(c.layer);
    settings.wireBend = 2;
    const QString before = b.BoardXml();
    b.Type(QStringLiteral("WIRE 'S' 0.2 (0 10) (10 10);"));
    EXPECT_TRUE(b.answers.Texts().isEmpty()) << c.what << ": " << b.answers.Texts().join(QLatin1Char('|')).toStdString();
    oSignal* signal = b.Signal("S");
    ASSERT_NE(signal, nullptr);
    // In the last row T's via spans 14-16 and shares no layer with either candidate, yet S gets no
    // via; its wire goes in all the same, as the one undo step shows.
    EXPECT_EQ(ViaSpansOf(signal), c.vias) << c.what;
    EXPECT_EQ(b.UndoSteps(), 1) << c.what;
    const QString after = b.BoardXml();
    b.canvas().GetUndoHandler().Undo(false);
    EXPECT_EQ(b.BoardXml(), before) << c.what;
    b.canvas().GetUndoHandler().Redo(false);
    EXPECT_EQ(b.BoardXml(), after) << c.what;
  }
}

namespace {

// The contact references of the signal as "R1.2", sorted.
QStringList ContactsOf(const oSignal* signal)
{
  QStringList references;
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
    if (const oContactRef* reference = child->ToContactRef())
      references << reference->GetElement()->GetName() + QLatin1Char('.') + reference->GetContact()->GetName();
  references.sort();
  return references;
}

// The names of the board's signals, sorted, with "S$" for a generated name (its number
// depends on the names handed out before).
QStringList SignalNames(oBoard* board)
{
  QStringList names;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetSignals())); oAny* entry = it.Current(); it.Next())
    names << (entry->GetName().startsWith(QLatin1String("S$")) ? QStringLiteral("S$") : entry->GetName());
  names.sort();
  return names;
}

// "S$" stands for a generated name, as in SignalNames, and finds the first signal that has one;
// the rows that ask for it expect just one such signal. Other names have to match exactly, and
// without a match the result is null.
oSignal* SignalNamed(oBoard* board, const QString& name)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetSignals())); oAny* entry = it.Current(); it.Next())
    if (entry->GetName() == name || (name == QLatin1String("S$") && entry->GetName().startsWith(name)))
      return entry->ToSignal();
  return nullptr;
}

} // namespace

TEST(WireCommand, ALaterSegmentOfAChainLooksAtWhatItEndsOn)
{
  // The chain starts in empty space, so its first segment makes a new signal; only the
  // second segment ends on something: VCC's via, or R2's pad 2, which has no signal.
  const struct {
    // The segment from (30 40) to (30 30) makes a signal S$. When the join is accepted, both wires
    // end up in VCC and S$ is gone. When it is refused, the first segment stays in S$ with its one
    // wire and just the second is dropped. A pad without a signal raises no question and is added
    // to S$.
    const char* what;
    const char* chain;
    int answer;  // the join dialog: 1 OK, 0 Cancel, -1 not shown
    QStringList signalsAfter;
    const char* holder;
    size_t wires;
    QStringList contacts;
  } cases[] = {
    {"onto another signal's via, joined", "WIRE 0.4 (30 40) (30 30) (20 30)", 1, {"GND", "S1", "VCC"}, "VCC", 2, {}},
    {"onto another signal's via, refused", "WIRE 0.4 (30 40) (30 30) (20 30)", 0, {"GND", "S$", "S1", "VCC"}, "S$", 1, {}},
    {"onto a loose pad", "WIRE 0.4 (40 30) (40 20) (31 20)", -1, {"GND", "S$", "S1", "VCC"}, "S$", 2, {"R2.2"}},
  };
  for (const auto& c : cases) {
    const QByteArray text = JoinBoardText();
    EditBoard::tEditBoard b(false, text.constData());
    b.drawing()->GetSettings().SetCurrentLayer(1);
    b.drawing()->GetSettings().wireBend = 2;
    cModalDriver driver;
    if (c.answer >= 0)
      driver.Queue([&](QWidget* modal) {
        auto* dialog = qobject_cast<cCombineNetsDialog*>(modal);
        ASSERT_NE(dialog, nullptr) << c.what;
        const QStringList rows = OfferedNames(dialog);
        ASSERT_EQ(rows.size(), 2) << c.what;
        EXPECT_TRUE(rows[0].startsWith(QStringLiteral("S$"))) << c.what << ": the chain's own signal first";
        EXPECT_EQ(rows[1], QStringLiteral("VCC")) << c.what;
        // No row is selected here, so an accepted join keeps the name that the dialog suggests:
        // VCC, and not the generated name listed first.
        AnswerJoin(dialog, c.answer == 1);
      });
    b.Type(QString::fromLatin1(c.chain));
    EXPECT_EQ(driver.Handled(), c.answer >= 0 ? 1 : 0) << c.what;
    EXPECT_TRUE(b.answers.Texts().isEmpty()) << c.what << ": " << b.answers.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(SignalNames(b.board()), c.signalsAfter) << c.what;
    const oSignal* holder = SignalNamed(b.board(), QString::fromLatin1(c.holder));
    ASSERT_NE(holder, nullptr) << c.what;
    EXPECT_EQ(WiresOf(holder).size(), c.wires) << c.what;
    EXPECT_EQ(ContactsOf(holder), c.contacts) << c.what;
  }
}

TEST(WireCommand, AHeadlessChainEndingOnAnotherSignalsViaJoinsIt)
{
  // One directory is the home of the run and the other holds the board, so that files of the run
  // do not mix with the one that is read back.
  QTemporaryDir home, work;
  const QString path = work.filePath(QStringLiteral("join.brd"));
  ASSERT_TRUE(WriteFileBytes(path, JoinBoardText()));
  // Confirmation on: the join takes the name the question would offer, VCC.
  const cProcessResult run = commands_test::ExpectRunEnded(RunKelvo(
    {QStringLiteral("-C"),
     QStringLiteral("SET CONFIRM YES; SET WIRE_BEND 2; LAYER 1; WIRE 0.4 (30 40) (30 30) (20 30); WRITE; QUIT"), path},
    commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  const QString saved = QString::fromUtf8(ReadFileBytes(path));
  const int vcc = saved.indexOf(QStringLiteral("<signal name=\"VCC\">"));
  ASSERT_GE(vcc, 0) << saved.toStdString();
  // The slice reaches from VCC's opening tag to the next closing tag, so wires found in it belong
  // to VCC and are not just somewhere in the board. Both segments have to be there: the join also
  // moves the first one, which began in a signal of its own.
  const QString joined = saved.mid(vcc, saved.indexOf(QStringLiteral("</signal>"), vcc) - vcc);
  EXPECT_TRUE(joined.contains(QStringLiteral("<wire x1=\"30\" y1=\"40\" x2=\"30\" y2=\"30\" width=\"0.4\" layer=\"1\"/>")))
    << joined.toStdString();
  EXPECT_TRUE(joined.contains(QStringLiteral("<wire x1=\"30\" y1=\"30\" x2=\"20\" y2=\"30\" width=\"0.4\" layer=\"1\"/>")))
    << joined.toStdString();
  EXPECT_FALSE(saved.contains(QStringLiteral("<signal name=\"S$"))) << "no signal of its own beside VCC";
}

TEST(WireCommand, ANamedWireMeetsTheCopperAtItsPointsAsAnUnnamedOneDoes)
{
  // GND holds R1's pad 1 at (9 20), VCC a via at (20 30), S1 the track from (11 20) to
  // (29 20); R2's pad 2 at (31 20) is loose.
  const struct {
    // Names are taken in upper case, so 'vcc' means the existing VCC. A refused NEW leaves no
    // empty signal behind, and S1's track stays one wire. When NEW is joined, it takes over S1's
    // pads and track; the track is now cut at (20 20) into two pieces, which make three wires with
    // the new one.
    const char* what;
    const char* chain;
    int answer;  // the join dialog: 1 OK, 0 Cancel, -1 not shown
    QStringList offered;
    QStringList signalsAfter;
    const char* holder;
    size_t wires;  // on copper layers
    QStringList contacts;
  } cases[] = {
    {"from another signal's pad, joined", "WIRE 'vcc' 0.3 (9 20) (9 10)", 1, {"VCC", "GND"}, {"S1", "VCC"}, "VCC", 1,
     {"R1.1"}},
    {"from another signal's pad, refused", "WIRE 'VCC' 0.3 (9 20) (9 10)", 0, {"VCC", "GND"},
     {"GND", "S1", "VCC"}, "VCC", 0, {}},
    {"onto another signal's via, refused", "WIRE 'GND' 0.3 (20 40) (20 30)", 0, {"GND", "VCC"},
     {"GND", "S1", "VCC"}, "GND", 0, {"R1.1"}},
    {"a new name onto another signal's track, refused", "WIRE 'NEW' 0.3 (20 10) (20 20)", 0, {"NEW", "S1"},
     {"GND", "S1", "VCC"}, "S1", 1, {"R1.2", "R2.1"}},
    {"a new name onto another signal's track, joined", "WIRE 'NEW' 0.3 (20 10) (20 20)", 1, {"NEW", "S1"},
     {"GND", "NEW", "VCC"}, "NEW", 3, {"R1.2", "R2.1"}},
    {"onto a loose pad", "WIRE 'GND' 0.3 (31 30) (31 20)", -1, {}, {"GND", "S1", "VCC"}, "GND", 1, {"R1.1", "R2.2"}},
    {"onto its own signal's pad", "WIRE 'S1' 0.3 (29 30) (29 20)", -1, {}, {"GND", "S1", "VCC"}, "S1", 2,
     {"R1.2", "R2.1"}},
    {"a later segment onto another signal's via, refused", "WIRE 'GND' 0.3 (40 40) (40 30) (20 30)", 0,
     {"GND", "VCC"}, {"GND", "S1", "VCC"}, "GND", 1, {"R1.1"}},
    {"a named arc from another signal's via, refused", "ARC 'GND' 0.3 (20 30) (30 30) (30 30)", 0, {"GND", "VCC"},
     {"GND", "S1", "VCC"}, "GND", 0, {"R1.1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray text = JoinBoardText();
    EditBoard::tEditBoard b(false, text.constData());
    b.drawing()->GetSettings().SetCurrentLayer(1);
    b.drawing()->GetSettings().wireBend = 2;
    const QString before = b.BoardXml();
    cModalDriver driver;
    if (c.answer >= 0)
      driver.Queue([&](QWidget* modal) {
        auto* dialog = qobject_cast<cCombineNetsDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        const QStringList rows = OfferedNames(dialog);
        EXPECT_EQ(rows, c.offered) << "the named signal first";
        // The named signal is the result of an accepted join.
        dialog->GetNameList()->setCurrentRow(0);
        AnswerJoin(dialog, c.answer == 1);
      });
    b.Type(QString::fromLatin1(c.chain));
    EXPECT_EQ(driver.Handled(), c.answer >= 0 ? 1 : 0);
    EXPECT_EQ(driver.TimedOut(), 0) << "no other question";
    EXPECT_TRUE(b.answers.Texts().isEmpty()) << b.answers.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(SignalNames(b.board()), c.signalsAfter);
    const oSignal* holder = SignalNamed(b.board(), QString::fromLatin1(c.holder));
    ASSERT_NE(holder, nullptr);
    // Its copper: the airwires to the rest of the signal come and go with it.
    size_t copper = 0;
    for (const oWire* wire : WiresOf(holder))
      copper += wire->GetLayer() != 19;
    EXPECT_EQ(copper, c.wires);
    EXPECT_EQ(ContactsOf(holder), c.contacts);
    // A chain of two points is a single segment, so a refusal leaves nothing of it. With three
    // points the first segment was already committed and stays, as in the row that expects one
    // wire. Counting the opening brackets tells these apart. The ARC row uses three points for its
    // one arc and is caught by its wire count of 0.
    if (c.wires == 0 || (c.answer == 0 && QByteArray(c.chain).count('(') == 2)) {
      EXPECT_EQ(b.BoardXml(), before) << "a refused join inserts nothing";
    }
    // What went in is one step per segment, undone to the board as it was.
    for (int step = b.UndoSteps(); step > 0; --step)
      b.canvas().GetUndoHandler().Undo(false);
    // This covers more than the new wires: merged signals have to be parted again, a new name has
    // to go, and a track that was cut has to be whole.
    EXPECT_EQ(b.BoardXml(), before);
  }
}
