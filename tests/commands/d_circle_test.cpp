// CIRCLE typed and clicked in a package, a board and a sheet: what it inserts, its undo
// steps, its width option and the circle that follows the cursor.
#include "commands/d_circle.h"
#include "draw_window.h"
#include "model/o_circle.h"
#include "model/o_device.h"
#include "settings.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

using namespace DrawCommandTest;

// Drives CIRCLE in a test window, by whole typed lines and by single mouse events, and compares
// the drawing's XML, the undo log, the messages and the command object afterwards. The typed cases
// open a new window per line, so nothing carries over between them. The click case stays in one
// window and follows one command from the centre click through cursor moves to the second click,
// an undo, and a second circle dropped with Escape. Its steps depend on their order, because later
// checks compare with the XML taken before the second click.
TEST(CircleCommand, TypedLinesInsertOneCircleEachInItsOwnUndoStep)
{
  const struct {
    eEditor editor;
    int layer;
    // The points are read in pairs, centre first, and the radius is their distance: (0 0) and (3
    // 4) give sqrt(9 + 16) = 5.
    const char* line;
    int steps;
    const char* inserted;
  } cases[] = {
    {edPackage, 21, "CIRCLE 0.1 (0 0) (3 4)", 1, "<circle x=\"0\" y=\"0\" radius=\"5\" width=\"0.1\" layer=\"21\"/>"},
    // 2000 mm away: the radius stops at 1000 mm.
    {edPackage, 21, "CIRCLE 0 (0 0) (2000 0)", 1, "<circle x=\"0\" y=\"0\" radius=\"1000\" width=\"0\" layer=\"21\"/>"},
    {edBoard, 21, "CIRCLE 0.2 (1 1) (1 4) (5 5) (5 6)", 2,
     "<circle x=\"1\" y=\"1\" radius=\"3\" width=\"0.2\" layer=\"21\"/>\n"
     "<circle x=\"5\" y=\"5\" radius=\"1\" width=\"0.2\" layer=\"21\"/>"},
    {edSheet, 94, "CIRCLE 0.254 (10 10) (10 12)", 1,
     "<circle x=\"10\" y=\"10\" radius=\"2\" width=\"0.254\" layer=\"94\"/>"},
    // A second point on the centre places nothing.
    {edPackage, 21, "CIRCLE (1 1) (1 1)", 0, ""},
  };
  for (const auto& c : cases) {
    tDrawWindow w(c.editor);
    // The typed line names no layer, so the layer in the expected XML comes from this setting.
    w.settings().SetCurrentLayer(c.layer);
    const QString inserted = RunAndUndo(w, {QString::fromLatin1(c.line)}, c.steps, c.line);
    EXPECT_EQ(inserted, QString::fromLatin1(c.inserted)) << c.line << " in the " << EditorName(c.editor);
    EXPECT_TRUE(w.messages().isEmpty()) << c.line;
    // This has to be an ASSERT, since the next line dereferences the command.
    ASSERT_NE(dynamic_cast<cCmdCircle*>(w.command()), nullptr) << c.line << ": the command stays for more circles";
    EXPECT_EQ(w.command()->GetAttached(), nullptr) << c.line << ": nothing is carried after the second point";
  }
}

TEST(CircleCommand, AWordThatIsNoWidthIsReportedAndEndsTheCommand)
{
  // The first word is no number at all; 300 is a number but lies outside the valid range. Both get
  // the same message.
  for (const char* line : {"CIRCLE abc (0 0) (3 4)", "CIRCLE 300 (0 0) (3 4)"}) {
    tDrawWindow w(edPackage);
    const int width = w.settings().wireWidth.GetCurrent();
    const QString xml = w.Xml();
    w.Type(QString::fromLatin1(line));
    const QString word = QString::fromLatin1(line).section(QLatin1Char(' '), 1, 1);
    ASSERT_EQ(w.messages().size(), 1) << line;
    // The comparison stops before the limits, so it does not depend on their values or unit.
    EXPECT_TRUE(w.messages()[0].startsWith(QStringLiteral("Invalid wire width: '%1'\n\n(valid range is ").arg(word)))
      << w.messages()[0].toStdString();
    EXPECT_EQ(w.command(), nullptr) << line;
    EXPECT_EQ(w.Xml(), xml) << line << ": no circle from the points after the bad word";
    // A refused width must not become the current one for later commands either.
    EXPECT_EQ(w.settings().wireWidth.GetCurrent(), width) << line;
    EXPECT_EQ(w.undo().GetStepCount(), 0) << line;
  }
}

TEST(CircleCommand, ADeviceSetIsRefused)
{
  tDrawWindow w(edPackage);
  w.EditDeviceSet();
  w.Type(QStringLiteral("CIRCLE (0 0) (3 4)"));
  EXPECT_EQ(w.messages(), QStringList{"The Circle command can't be used in a device set!"});
  EXPECT_EQ(w.command(), nullptr);
}

TEST(CircleCommand, ClicksGiveCentreAndRadiusWhileTheCircleFollowsTheCursor)
{
  tDrawWindow w(edBoard);
  w.settings().SetCurrentLayer(21);
  // With a width but no points the command stays active and waits for the centre.
  w.Type(QStringLiteral("CIRCLE 0.5"));
  auto* command = dynamic_cast<cCmdCircle*>(w.command());
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(w.window().GetStatusDetail(), QStringLiteral("Left-click to define circle's center"));

  w.Click(10 * mm, 10 * mm);
  oCircle* circle = command->GetCircle();
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(command->GetAttached(), circle);
  EXPECT_EQ(w.window().GetStatusDetail(), QStringLiteral("Left-click to define circle's radius"));
  EXPECT_EQ(circle->GetRadius(), 0) << "nothing placed on the centre click";
  EXPECT_EQ(w.undo().GetStepCount(), 0);

  // The cursor is now 3 mm and 4 mm away from the centre, hence the radius of 5 mm; the centre
  // itself must not move.
  w.Move(13 * mm, 14 * mm);
  EXPECT_EQ(circle->GetX(), 10 * mm);
  EXPECT_EQ(circle->GetRadius(), 5 * mm) << "the interpreter moves the radius with the cursor";
  EXPECT_EQ(circle->GetLayer(), 21);

  // The parameter bar changes the layer: the circle takes it at once and keeps its size.
  w.settings().SetCurrentLayer(22);
  // The event is queued, so the queue has to be processed before the circle is checked.
  QueueCommand(w.window().GetQueue(), new cEvent(evParameterChanged), false);
  w.window().ProcessEvents();
  EXPECT_EQ(circle->GetLayer(), 22);
  EXPECT_EQ(circle->GetRadius(), 5 * mm);

  // A right click changes nothing.
  w.Click(13 * mm, 14 * mm, Qt::RightButton);
  EXPECT_EQ(command->GetAttached(), circle);
  EXPECT_EQ(w.settings().rotation, DefaultRotation);

  // Taken while the circle is still carried. The same text is expected after the undo and after
  // Escape, so a carried circle must not show up in the XML.
  const QString before = w.Xml();
  w.Click(13 * mm, 14 * mm);
  EXPECT_EQ(InsertedLines(before, w.Xml()),
            QStringLiteral("<circle x=\"10\" y=\"10\" radius=\"5\" width=\"0.5\" layer=\"22\"/>"));
  EXPECT_EQ(w.undo().GetStepCount(), 1);
  EXPECT_TRUE(w.undo().Undo(false).startsWith(QStringLiteral("Circle")));
  EXPECT_EQ(w.Xml(), before);
  // Undoing the placed circle does not bring it back to the cursor; the command is waiting for a
  // new centre.
  EXPECT_EQ(command->GetAttached(), nullptr);
  EXPECT_EQ(w.window().GetStatusDetail(), QStringLiteral("Left-click to define circle's center"));

  // The next click starts a new circle; Escape drops it and places nothing.
  w.Click(20 * mm, 20 * mm);
  ASSERT_NE(command->GetCircle(), nullptr);
  // The old pointer is compared by address and not dereferenced, as its circle has been undone.
  EXPECT_NE(command->GetCircle(), circle);
  w.Move(25 * mm, 20 * mm);
  w.Escape();
  // Escape with a circle in progress gives up that circle but not the command.
  EXPECT_EQ(w.command(), command);
  EXPECT_EQ(command->GetAttached(), nullptr);
  EXPECT_EQ(w.Xml(), before);
}
