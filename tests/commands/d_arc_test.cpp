// ARC typed and clicked in a package and a board: three points place one arc, its
// direction, the points that place nothing, and the cap it leaves behind.
#include "commands/d_arc.h"
#include "draw_window.h"
#include "model/o_board.h"
#include "model/o_device.h"
#include "model/o_list.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "settings.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

using namespace DrawCommandTest;

// The first two points are the ends of a diameter, giving centre (5 0) and radius 5. The third
// only sets a direction from the centre, so (5 10) ends the arc at (5 5). From the start at 180
// degrees to that end at 90 the curve is -90 clockwise or 270 counter-clockwise.
TEST(ArcCommand, ThreePointsPlaceOneArcInItsOwnStep)
{
  const struct {
    const char* line;
    // Zero where the end would meet the start: (-5 0) lies on the ray from the centre through (0
    // 0) and so projects onto it.
    int steps;
    const char* inserted;
  } cases[] = {
    // Diameter from (0 0) to (10 0); the third point is projected onto the circle.
    {"ARC 0.2 (0 0) (10 0) (5 10)", 1, "<wire x1=\"0\" y1=\"0\" x2=\"5\" y2=\"5\" width=\"0.2\" layer=\"21\" curve=\"-90\"/>"},
    {"ARC ccw 0.2 (0 0) (10 0) (5 10)", 1, "<wire x1=\"0\" y1=\"0\" x2=\"5\" y2=\"5\" width=\"0.2\" layer=\"21\" curve=\"270\"/>"},
    {"ARC CC 0.2 (0 0) (10 0) (5 10)", 1, "<wire x1=\"0\" y1=\"0\" x2=\"5\" y2=\"5\" width=\"0.2\" layer=\"21\" curve=\"270\"/>"},
    {"ARC 0.2 (0 0) (10 0) (10 0)", 1, "<wire x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" width=\"0.2\" layer=\"21\" curve=\"-180\"/>"},
    // At the centre the end goes opposite the start.
    {"ARC 0.2 (0 0) (10 0) (5 0)", 1, "<wire x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" width=\"0.2\" layer=\"21\" curve=\"-180\"/>"},
    // A third point on the start point places nothing.
    {"ARC 0.2 (0 0) (10 0) (0 0)", 0, ""},
    {"ARC 0.2 (0 0) (10 0) (-5 0)", 0, ""},
  };
  for (const auto& c : cases) {
    tDrawWindow w(edPackage);
    w.settings().SetCurrentLayer(21);
    // Rows without a direction word take this setting and get a negative curve; ccw and CC have to
    // override it.
    w.settings().arcDirection = 0;
    const QString inserted = RunAndUndo(w, {QString::fromLatin1(c.line)}, c.steps, c.line);
    EXPECT_EQ(inserted, QString::fromLatin1(c.inserted)) << c.line;
    EXPECT_TRUE(w.messages().isEmpty()) << c.line << ": " << w.messages().join(QLatin1Char('|')).toStdString();
  }
}

// A lone c is not accepted as short for CC. The list must hold exactly one message, so the points
// after the bad word may neither add another nor draw.
TEST(ArcCommand, BadWordsAndDeviceSetsAreRefused)
{
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
    {"ARC c (0 0) (10 0) (5 10)", "Invalid option: c"},
    {"ARC xyz (0 0) (10 0) (5 10)", "Invalid option: xyz"},
  };
  for (const auto& c : cases) {
    tDrawWindow w(edPackage);
    const QString xml = w.Xml();
    w.Type(QString::fromLatin1(c.line));
    EXPECT_EQ(w.messages(), QStringList{QString::fromLatin1(c.message)}) << c.line;
    EXPECT_EQ(w.Xml(), xml) << c.line;
  }
  tDrawWindow w(edPackage);
  w.EditDeviceSet();
  w.Type(QStringLiteral("ARC"));
  EXPECT_EQ(w.messages(), QStringList{"The Arc command can't be used in a device set!"});
  // The refusal must also leave no command active to receive later clicks.
  EXPECT_EQ(w.command(), nullptr);
}

TEST(ArcCommand, ACapTypedInArcStaysWhileLineRestoresItsOwn)
{
  tDrawWindow w(edPackage);
  w.settings().SetCurrentLayer(21);
  // The cap starts at 1 so that the word flat visibly changes it to 0.
  w.settings().wireCap = 1;
  w.Type(QStringLiteral("ARC flat (0 0) (10 0) (5 10)"));
  EXPECT_EQ(w.settings().wireCap, 0);
  w.window().EndCommand(true);
  EXPECT_EQ(w.settings().wireCap, 0) << "ARC neither forces nor restores the cap";
  w.Type(QStringLiteral("LINE"));
  // LINE sets 1 while it is active, then puts back the 0 it found, which is the value ARC left
  // behind.
  EXPECT_EQ(w.settings().wireCap, 1);
  w.window().EndCommand(true);
  EXPECT_EQ(w.settings().wireCap, 0);
}

TEST(ArcCommand, ClicksShowTheCircleThenTheArcAndARightClickTurnsIt)
{
  tDrawWindow w(edPackage);
  w.settings().SetCurrentLayer(21);
  w.settings().arcDirection = 0;
  w.Type(QStringLiteral("ARC 0.2"));
  auto* command = dynamic_cast<cCmdArc*>(w.command());
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(w.window().GetStatusDetail(), QStringLiteral("Left-click to define arc's starting point"));
  EXPECT_EQ(ArcDragState.phase, 1);

  w.Click(0, 0);
  EXPECT_EQ(ArcDragState.phase, 2);
  EXPECT_EQ(w.window().GetStatusDetail(), QStringLiteral("Left-click to define arc's diameter and center"));
  // The same wire is reshaped by each move, so this pointer is read again after the later moves
  // instead of being fetched anew.
  oWire* wire = command->GetTempWire();
  ASSERT_EQ(command->GetAttached(), wire);
  // The first temporary arc has no radius yet; moving onto the start keeps it so.
  w.Move(0, 0);
  w.Move(10 * mm, 0);
  EXPECT_EQ(ArcDragState.centerX, 5 * mm);
  EXPECT_TRUE(wire->IsArc());
  w.Click(10 * mm, 0);
  EXPECT_EQ(ArcDragState.phase, 3);
  EXPECT_EQ(w.window().GetStatusDetail(), QStringLiteral("Left-click to define arc's end point"));
  w.Move(5 * mm, 10 * mm);
  EXPECT_EQ(wire->OtherEnd(), tPoint(5 * mm, 5 * mm));

  // The right click turns the arc counter-clockwise.
  w.Click(5 * mm, 10 * mm, Qt::RightButton);
  EXPECT_EQ(w.settings().arcDirection, 1);
  // Taken after the right click, so the difference below holds only what the third left click
  // inserts.
  const QString before = w.Xml();
  w.Click(5 * mm, 10 * mm);
  EXPECT_EQ(InsertedLines(before, w.Xml()),
            QStringLiteral("<wire x1=\"0\" y1=\"0\" x2=\"5\" y2=\"5\" width=\"0.2\" layer=\"21\" curve=\"270\"/>"));
  // Placing the arc leaves the command active but back at its first step, ready for another
  // starting point.
  EXPECT_EQ(command->GetAttached(), nullptr);
  EXPECT_EQ(command->GetStep(), 0);
  EXPECT_EQ(w.undo().GetStepCount(), 1);

  // Escape in the middle of an arc abandons it.
  w.Click(20 * mm, 20 * mm);
  // One click and one move leave this second arc with its diameter still open when Escape arrives.
  w.Move(30 * mm, 20 * mm);
  w.Escape();
  EXPECT_EQ(command->GetAttached(), nullptr);
  EXPECT_EQ(w.window().GetStatusDetail(), QStringLiteral("Left-click to start line"));
  w.window().EndCommand(true);
  EXPECT_EQ(ArcDragState.phase, 0);
}

TEST(ArcCommand, AnArcOnCopperGoesIntoASignal)
{
  tDrawWindow w(edBoard);
  w.settings().SetCurrentLayer(1);
  w.Type(QStringLiteral("ARC 'vcc' (0 0) (10 0) (5 10)"));
  oSignal* vcc = w.drawing()->GetBoard()->FindSignal(QStringLiteral("VCC"));
  ASSERT_NE(vcc, nullptr);
  int arcs = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(vcc->GetChildren())); oAny* child = it.Current(); it.Next())
    if (const oWire* wire = child->ToWire()) {
      // No direction is given or set here, so the sign rests on the setting the window starts
      // with.
      EXPECT_NEAR(wire->GetCurve(), -90, 1e-6);
      ++arcs;
    }
  EXPECT_EQ(arcs, 1);
}
