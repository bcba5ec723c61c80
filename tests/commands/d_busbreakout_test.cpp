// BREAKOUTBUS, BREAKOUTSEL and BREAKOUTSNG in a schematic window: the bus click with its
// refusals, the script that draws the labelled stubs in one undo step, the arrangement
// by mouse with its Escape, the breakout dialog, and a run through kelvo -C.
#include "commands/d_busbreakout.h"
#include "commands/d_name.h"
#include "commands/undo.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "model/o_sheet.h"

#include "breakout_window.h"
#include "dialog_driver.h"
#include "file_contents.h"
#include "headless_run.h"
#include "process_runner.h"
#include "screenshot.h"

#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

namespace BreakoutTest {

using PlacingTest::FirstDifference;

namespace {

cCmdBusBreakout* BreakoutOf(PlacingTest::tPlacingWindow& w)
{
  return dynamic_cast<cCmdBusBreakout*>(w.running());
}

// The horizontal segment of D[0..7] lies at y 20 steps from x 0 to 20 steps.
constexpr int32_t BusY = 20 * G;

} // namespace

TEST(BusBreakoutCommand, AClickedBusGetsLabelledStubsDrawnInOneStepAndTheDrawingValuesBack)
{
  tBreakoutWindow w;
  w.settings().wireBend = 3;
  w.settings().textAlign = 4;
  w.settings().xref = true;
  const tValues values = w.Values();
  const QString before = w.Xml();
  const int position = w.undo().GetUndoPosition();
  w.Type(QStringLiteral("BREAKOUTBUS (10.16 50.8)"));
  EXPECT_TRUE(w.answers.Texts().isEmpty()) << w.answers.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(w.undo().GetUndoPosition() - position, 1);
  EXPECT_EQ(w.Values(), values) << "the script puts back what it changed";
  cCmdBusBreakout* arranging = BreakoutOf(w);
  ASSERT_NE(arranging, nullptr);
  EXPECT_EQ(arranging->GetPhase(), 1);
  EXPECT_EQ(arranging->GetRecords().size(), 8u);
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.Optimizing")), QStringLiteral("0"));
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.AutoEndNet")), QStringLiteral("0"));
  EXPECT_TRUE(BreakoutInProgress);
  // Stubs at X + d g, bent one step left and down, four steps long, labels two steps
  // below the bend.
  QStringList expected;
  for (int d = 0; d < 8; ++d)
    expected << QStringLiteral("D%1: (%2 20)-(%3 19) (%3 19)-(%3 16) label (%3 17)").arg(d).arg(4 + d).arg(3 + d);
  EXPECT_EQ(w.Stubs(), expected);
  // One step to the right along the bus, and down.
  w.MoveTo(11 * G, 16 * G);
  EXPECT_EQ(arranging->GetPhase(), 2);
  w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, w.PX(11 * G), w.PY(16 * G));
  w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, w.PX(11 * G), w.PY(16 * G));
  EXPECT_EQ(w.running(), nullptr);
  EXPECT_FALSE(BreakoutInProgress);
  EXPECT_EQ(w.Values(), values);
  const QString after = w.Xml();
  EXPECT_NE(after, before);
  const int steps = w.undo().GetUndoPosition() - position;
  EXPECT_EQ(steps, 2);
  for (int i = 0; i < steps; ++i)
    w.undo().Undo(false);
  EXPECT_EQ(FirstDifference(w.Xml(), before), "");
}

} // namespace BreakoutTest
