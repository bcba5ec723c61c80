// FRAME: columns, rows and border words on the command line, the frame stretched by
// the cursor, the one frame that ends the command, and the words it refuses.
#include "commands/d_frame.h"
#include "draw_window.h"
#include "model/o_device.h"
#include "model/o_frame.h"
#include "settings.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

using namespace DrawCommandTest;

// FRAME is followed here from the typed words to the drawing's XML. Words on the line set columns,
// rows and border in the window's settings, and the points then draw a frame with those values on
// the current layer. The command ends both after a placed frame and after a refused word, so a
// null command alone does not tell the two apart: the messages and the XML do. Lines without
// points leave the command running, which the last two tests use to type further lines and to move
// the cursor.
TEST(FrameCommand, OptionWordsAndTwoCornersPlaceOneFrameAndEndTheCommand)
{
  const struct {
    eEditor editor;
    int layer;
    const char* line;
    // Corners are written in sorted order: the sheet row gives (100 80) first and (0 0) second,
    // yet x1 and y1 are 0.
    const char* inserted;
    // One bit for each border that is drawn: bottom 1, right 2, top 4, left 8. LEFT TOP gives 8 +
    // 4 = 12, and ALL gives 15.
    int mask;
  } cases[] = {
    // Left and top only: the bottom and right borders are written "no".
    {edBoard, 21, "FRAME 5 4 LEFT TOP (0 0) (100 80)",
     "<frame x1=\"0\" y1=\"0\" x2=\"100\" y2=\"80\" columns=\"5\" rows=\"4\" layer=\"21\" border-right=\"no\" "
     "border-bottom=\"no\"/>",
     12},
    // NONE clears what came before it on the line.
    {edSheet, 97, "FRAME le NONE BOTTOM -3 -26 (100 80) (0 0)",
     "<frame x1=\"0\" y1=\"0\" x2=\"100\" y2=\"80\" columns=\"-3\" rows=\"-26\" layer=\"97\" border-left=\"no\" "
     "border-top=\"no\" border-right=\"no\"/>",
     1},
    {edPackage, 21, "FRAME ALL 127 26 (0 0) (10 10) (20 20)",
     "<frame x1=\"0\" y1=\"0\" x2=\"10\" y2=\"10\" columns=\"127\" rows=\"26\" layer=\"21\"/>", 15},
  };
  for (const auto& c : cases) {
    tDrawWindow w(c.editor);
    w.settings().SetCurrentLayer(c.layer);
    const QString inserted = RunAndUndo(w, {QString::fromLatin1(c.line)}, 1, c.line);
    EXPECT_EQ(inserted, QString::fromLatin1(c.inserted)) << c.line << " in the " << EditorName(c.editor);
    EXPECT_TRUE(w.messages().isEmpty()) << c.line;
    EXPECT_EQ(w.settings().frameBorder, c.mask) << c.line;
    // In the package row a third point (20 20) follows on the line. It draws nothing, as the
    // command is over after the second.
    EXPECT_EQ(w.command(), nullptr) << c.line << ": one frame per command";
  }
}

TEST(FrameCommand, RefusedWordsEndTheCommandAndLeaveTheirParameter)
{
  // Words are taken one by one: those before the refused one have been taken.
  const struct {
    const char* line;
    QStringList messages;
    // The settings after the refusal, starting from 6, 3 and 5. "FRAME 1 27" has stored column 1
    // before 27 is refused, so 1, 3, 5 remain. LEFT replaces the old border mask 5 instead of
    // adding to it, which leaves 8 and not 13.
    int columns, rows, border;
  } cases[] = {
    {"FRAME 128", {"Invalid columns: '128'\n\n(valid range is -127..127)"}, 6, 3, 5},
    {"FRAME -128", {"Invalid columns: '-128'\n\n(valid range is -127..127)"}, 6, 3, 5},
    {"FRAME 1 27", {"Invalid rows: '27'\n\n(valid range is -26..26)"}, 1, 3, 5},
    {"FRAME 3 4 LEFT MIDDLE", {"Invalid option: MIDDLE"}, 3, 4, 8},
    {"FRAME 2.5", {"Invalid option: 2.5"}, 6, 3, 5},
  };
  for (const auto& c : cases) {
    tDrawWindow w(edBoard);
    w.settings().frameColumns = 6;
    w.settings().frameRows = 3;
    w.settings().frameBorder = 5;
    const QString xml = w.Xml();
    w.Type(QString::fromLatin1(c.line) + QStringLiteral(" (0 0) (10 10)"));
    EXPECT_EQ(w.messages(), c.messages) << c.line;
    EXPECT_EQ(w.command(), nullptr) << c.line;
    EXPECT_EQ(w.Xml(), xml) << c.line << ": the points after the refused word draw nothing";
    EXPECT_EQ(w.settings().frameColumns, c.columns) << c.line;
    EXPECT_EQ(w.settings().frameRows, c.rows) << c.line;
    EXPECT_EQ(w.settings().frameBorder, c.border) << c.line;
  }

  // The refusal depends on what is being edited, not on the line: the first test places a frame in
  // a package window, and here the same kind of window is switched to a device set.
  tDrawWindow w(edPackage);
  w.EditDeviceSet();
  w.Type(QStringLiteral("FRAME (0 0) (10 10)"));
  EXPECT_EQ(w.messages(), QStringList{"The Frame command can't be used in a device set!"});
  EXPECT_EQ(w.command(), nullptr);
}

TEST(FrameCommand, NumbersTakeTurnsOnEachLineAndBorderWordsCombineOnOne)
{
  // One window serves all the lines, because each later line continues the command that the first
  // one started.
  tDrawWindow w(edBoard);
  w.Type(QStringLiteral("FRAME 5"));
  EXPECT_EQ(w.settings().frameColumns, 5);
  w.Type(QStringLiteral("4"));
  EXPECT_EQ(w.settings().frameColumns, 4) << "a new line starts with the columns again";
  EXPECT_EQ(w.settings().frameRows, 5) << "the rows as they were";
  w.Type(QStringLiteral("7 9"));
  EXPECT_EQ(w.settings().frameColumns, 7);
  EXPECT_EQ(w.settings().frameRows, 9);
  w.Type(QStringLiteral("RIGHT b"));
  // RIGHT is 2 and the short lower case "b" for BOTTOM is 1, so together they give 3.
  EXPECT_EQ(w.settings().frameBorder, 3);
  w.Type(QStringLiteral("TOP"));
  EXPECT_EQ(w.settings().frameBorder, 4) << "the words of an earlier line are not kept";
  EXPECT_TRUE(w.messages().isEmpty());
  EXPECT_NE(dynamic_cast<cCmdFrame*>(w.command()), nullptr);
}

TEST(FrameCommand, TheFrameStretchesWithTheCursor)
{
  tDrawWindow w(edBoard);
  w.settings().SetCurrentLayer(21);
  w.Type(QStringLiteral("FRAME 2 3 ALL"));
  // This pointer and the frame below are read only while the command runs. After the second corner
  // has ended it, neither is followed any more.
  auto* command = dynamic_cast<cCmdFrame*>(w.command());
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(w.window().GetStatusDetail(), QStringLiteral("Left-click to start frame"));

  w.Click(10 * mm, 10 * mm);
  oFrame* frame = command->GetFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(command->GetAttached(), frame);
  EXPECT_TRUE(frame->HasFlags(0x2000));
  EXPECT_EQ(w.window().GetStatusDetail(), QStringLiteral("Left-click to draw frame"));
  w.Move(60 * mm, 40 * mm);
  EXPECT_EQ(tPoint(frame->GetX2(), frame->GetY2()), tPoint(60 * mm, 40 * mm));
  // The cursor is now left of and below the first corner (10 10), where a sorted frame would have
  // swapped its corners.
  w.Move(0, 5 * mm);
  EXPECT_EQ(tPoint(frame->GetX1(), frame->GetY1()), tPoint(10 * mm, 10 * mm)) << "unsorted while it stretches";
  EXPECT_EQ(tPoint(frame->GetX2(), frame->GetY2()), tPoint(0, 5 * mm));

  // Changed parameters reach the frame at once.
  w.settings().frameColumns = 6;
  w.settings().SetCurrentLayer(22);
  // The event is only queued here, so ProcessEvents has to run before the frame is checked.
  QueueCommand(w.window().GetQueue(), new cEvent(evParameterChanged), false);
  w.window().ProcessEvents();
  EXPECT_EQ(frame->GetColumns(), 6);
  EXPECT_EQ(frame->GetLayer(), 22);
  EXPECT_EQ(tPoint(frame->GetX2(), frame->GetY2()), tPoint(0, 5 * mm));

  // A right click changes nothing; a corner in line with the first keeps it stretching.
  w.Click(0, 5 * mm, Qt::RightButton);
  // Taken while the frame hangs on the cursor. The frame shows up later as a line inserted against
  // this text, so it is not part of the XML until it is placed.
  const QString before = w.Xml();
  // With x = 10 mm, the same as the first corner, the frame would have no width.
  w.Click(10 * mm, 50 * mm);
  EXPECT_EQ(w.Xml(), before);
  EXPECT_EQ(w.command(), command);
  EXPECT_EQ(command->GetAttached(), frame);
  EXPECT_EQ(w.window().GetStatusDetail(), QStringLiteral("Left-click to start frame"));
  w.Move(70 * mm, 50 * mm);
  EXPECT_EQ(tPoint(frame->GetX2(), frame->GetY2()), tPoint(70 * mm, 50 * mm));

  w.Click(70 * mm, 50 * mm);
  // Columns 6 and layer 22 come from the change made while stretching, rows 3 from the line that
  // started the command.
  EXPECT_EQ(InsertedLines(before, w.Xml()),
            QStringLiteral("<frame x1=\"10\" y1=\"10\" x2=\"70\" y2=\"50\" columns=\"6\" rows=\"3\" layer=\"22\"/>"));
  EXPECT_EQ(w.command(), nullptr);
  EXPECT_EQ(w.undo().GetStepCount(), 1);
  EXPECT_TRUE(w.undo().Undo(false).startsWith(QStringLiteral("Frame")));
  EXPECT_EQ(w.Xml(), before);
}
