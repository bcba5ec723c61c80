// RECT typed and clicked in a package, a board and a sheet: its corners, its rotation
// word and what becomes of the drawing's rotation, refusals and undo steps.
#include "commands/d_rect.h"
#include "draw_window.h"
#include "model/o_device.h"
#include "model/o_rectangle.h"
#include "settings.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

using namespace DrawCommandTest;

TEST(RectCommand, TypedLinesInsertRectanglesInTheRotationOfTheirWord)
{
  // 0x400 is a quarter turn, written as R90 in the XML; a rectangle at R0 gets no rot attribute.
  const cRotation r90(0x400);
  // Two points make one rectangle and one undo step, so the line with four points gives two of
  // each, both in the rotation of the word. The corners are written as typed, sorted but not
  // turned. A refused R45 in a sheet still leaves a rectangle at R0, and a rectangle without width
  // or height is dropped without a message.
  const struct {
    eEditor editor;
    int layer;
    cRotation rotationBefore;
    const char* line;
    int steps;
    const char* inserted;
    QStringList messages;
  } cases[] = {
    // The command starts at R0 whatever the drawing had.
    {edPackage, 21, r90, "RECT (0 0) (10 5)", 1, "<rectangle x1=\"0\" y1=\"0\" x2=\"10\" y2=\"5\" layer=\"21\"/>", {}},
    // Corners given the other way round are written sorted.
    {edPackage, 21, r90, "RECT (10 5) (0 0)", 1, "<rectangle x1=\"0\" y1=\"0\" x2=\"10\" y2=\"5\" layer=\"21\"/>", {}},
    {edBoard, 21, DefaultRotation, "RECT R45 (0 0) (10 5)", 1,
     "<rectangle x1=\"0\" y1=\"0\" x2=\"10\" y2=\"5\" layer=\"21\" rot=\"R45\"/>", {}},
    {edBoard, 21, DefaultRotation, "RECT r90 (0 0) (10 5) (20 0) (30 2)", 2,
     "<rectangle x1=\"0\" y1=\"0\" x2=\"10\" y2=\"5\" layer=\"21\" rot=\"R90\"/>\n"
     "<rectangle x1=\"20\" y1=\"0\" x2=\"30\" y2=\"2\" layer=\"21\" rot=\"R90\"/>",
     {}},
    // Outside boards and footprints the slanted word is shown and not taken.
    {edSheet, 94, DefaultRotation, "RECT R45 (0 0) (10 5)", 1,
     "<rectangle x1=\"0\" y1=\"0\" x2=\"10\" y2=\"5\" layer=\"94\"/>",
     {"Non orthogonal orientations can only be used in a board or footprint!"}},
    {edSheet, 94, DefaultRotation, "RECT R180 (0 0) (10 5)", 1,
     "<rectangle x1=\"0\" y1=\"0\" x2=\"10\" y2=\"5\" layer=\"94\" rot=\"R180\"/>", {}},
    // No rectangle without width or height.
    {edBoard, 21, DefaultRotation, "RECT (0 0) (10 0)", 0, "", {}},
    {edBoard, 21, DefaultRotation, "RECT (0 0) (0 7)", 0, "", {}},
  };
  for (const auto& c : cases) {
    tDrawWindow w(c.editor);
    w.settings().SetCurrentLayer(c.layer);
    // The rotation is set before the command starts, so the R90 rows show that it is not taken
    // over.
    w.settings().rotation = c.rotationBefore;
    const QString inserted = RunAndUndo(w, {QString::fromLatin1(c.line)}, c.steps, c.line);
    EXPECT_EQ(inserted, QString::fromLatin1(c.inserted)) << c.line << " in the " << EditorName(c.editor);
    EXPECT_EQ(w.messages(), c.messages) << c.line;
    // The command goes on waiting for corners in every case, even after a dropped rectangle or the
    // message about the slanted word.
    ASSERT_NE(dynamic_cast<cCmdRect*>(w.command()), nullptr) << c.line << ": the command stays";
    EXPECT_EQ(w.command()->GetAttached(), nullptr) << c.line;
  }
}

TEST(RectCommand, WordsOtherThanARotationAreRefused)
{
  // MR90 is a rotation, but a mirrored one, and is refused like any unknown word. A bare number is
  // no option either. In contrast to R45 in a sheet, these words end the command, and the points
  // after them place nothing.
  const struct {
    eEditor editor;
    const char* line;
    QStringList messages;
  } cases[] = {
    {edBoard, "RECT X (0 0) (10 5)", {"Invalid option: X"}},
    {edBoard, "RECT RX (0 0) (10 5)", {"Invalid option: RX"}},
    {edBoard, "RECT MR90 (0 0) (10 5)", {"Invalid option: MR90"}},
    {edPackage, "RECT 0.5 (0 0) (10 5)", {"Invalid option: 0.5"}},
  };
  for (const auto& c : cases) {
    tDrawWindow w(c.editor);
    const QString xml = w.Xml();
    w.Type(QString::fromLatin1(c.line));
    EXPECT_EQ(w.messages(), c.messages) << c.line;
    EXPECT_EQ(w.command(), nullptr) << c.line;
    EXPECT_EQ(w.Xml(), xml) << c.line;
    EXPECT_EQ(w.undo().GetStepCount(), 0) << c.line;
  }

  tDrawWindow w(edPackage);
  // The package window is switched to a device set, where the command is refused before it becomes
  // active.
  w.EditDeviceSet();
  w.Type(QStringLiteral("RECT (0 0) (10 5)"));
  EXPECT_EQ(w.messages(), QStringList{"The Rectangle command can't be used in a device set!"});
  EXPECT_EQ(w.command(), nullptr);
}

TEST(RectCommand, TheSecondCornerFollowsTheCursorUntilTheSecondClick)
{
  tDrawWindow w(edBoard);
  w.settings().SetCurrentLayer(21);
  w.Type(QStringLiteral("RECT"));
  auto* command = dynamic_cast<cCmdRect*>(w.command());
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(w.window().GetStatusDetail(), QStringLiteral("Left-click to start rectangle"));

  w.Click(30 * mm, 30 * mm);
  oRectangle* rectangle = command->GetRectangle();
  ASSERT_NE(rectangle, nullptr);
  // The rectangle created by the first click is itself the object attached to the cursor, so its
  // second corner can be watched through this pointer.
  EXPECT_EQ(command->GetAttached(), rectangle);
  EXPECT_TRUE(rectangle->HasFlags(0x2000)) << "carried under construction";
  EXPECT_EQ(w.window().GetStatusDetail(), QStringLiteral("Left-click to draw rectangle"));

  w.Move(20 * mm, 25 * mm);
  // The first corner stays at (30, 30) although the cursor has gone to smaller values; sorting is
  // left to the placing.
  EXPECT_EQ(tPoint(rectangle->GetX1(), rectangle->GetY1()), tPoint(30 * mm, 30 * mm));
  EXPECT_EQ(tPoint(rectangle->GetX2(), rectangle->GetY2()), tPoint(20 * mm, 25 * mm))
    << "the moving corner stays where the cursor is, unsorted";

  // A mirrored, turned rotation set meanwhile loses its mirror at once.
  w.settings().rotation = cRotation(cRotation::MirrorBit | 0x400);
  // Assigning the setting does not tell the command anything; it takes over the rotation when this
  // event is processed.
  QueueCommand(w.window().GetQueue(), new cEvent(evParameterChanged), false);
  w.window().ProcessEvents();
  EXPECT_EQ(w.settings().rotation, cRotation(0x400));
  EXPECT_EQ(rectangle->GetRotation(), cRotation(0x400));
  EXPECT_EQ(tPoint(rectangle->GetX2(), rectangle->GetY2()), tPoint(20 * mm, 25 * mm));

  // A right click turns nothing.
  w.Click(20 * mm, 25 * mm, Qt::RightButton);
  EXPECT_EQ(w.settings().rotation, cRotation(0x400));

  // The second corner on the first one's vertical line places nothing and keeps the
  // command.
  const QString before = w.Xml();
  // x is 30 for both corners, so the width is 0. The rectangle is dropped and the command returns
  // to its first prompt.
  w.Click(30 * mm, 10 * mm);
  EXPECT_EQ(w.Xml(), before);
  EXPECT_EQ(w.command(), command);
  EXPECT_EQ(command->GetAttached(), nullptr);
  EXPECT_EQ(w.window().GetStatusDetail(), QStringLiteral("Left-click to start rectangle"));

  w.Click(30 * mm, 30 * mm);
  // The pointer has to be fetched again, since the former rectangle is no longer the command's.
  rectangle = command->GetRectangle();
  ASSERT_NE(rectangle, nullptr);
  w.Move(20 * mm, 25 * mm);
  w.Click(20 * mm, 25 * mm);
  // The corners (30, 30) and (20, 25) are written sorted as 20, 25, 30, 30. The R90 set during the
  // first attempt still holds for this rectangle.
  EXPECT_EQ(InsertedLines(before, w.Xml()),
            QStringLiteral("<rectangle x1=\"20\" y1=\"25\" x2=\"30\" y2=\"30\" layer=\"21\" rot=\"R90\"/>"));
  // The dropped rectangle has left no step of its own, so a single undo leads back to the earlier
  // XML.
  EXPECT_EQ(w.undo().GetStepCount(), 1);
  EXPECT_TRUE(w.undo().Undo(false).startsWith(QStringLiteral("Rect")));
  EXPECT_EQ(w.Xml(), before);
}
