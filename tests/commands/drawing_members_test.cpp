/*
 * Checks what line, spline, copy and paste commands hold or change as soon as they are
 * constructed, with no window or drawing behind them.
 */
#include "commands/d_copy.h"
#include "commands/d_paste.h"
#include "commands/d_spline.h"
#include "commands/d_wire.h"
#include "model/o_bend.h"
#include "model/o_spline.h"

#include <gtest/gtest.h>

TEST(DrawingCommandMembers, LineCommandsOwnABendAndSplineTheirSpline)
{
  cCmdWire wire;
  ASSERT_NE(wire.GetBend(), nullptr);
  EXPECT_NE(dynamic_cast<oAutoBend*>(wire.GetBend()), nullptr);
  cCmdDrawLine plain;
  ASSERT_NE(plain.GetBend(), nullptr);
  EXPECT_EQ(dynamic_cast<oAutoBend*>(plain.GetBend()), nullptr);
  cCmdSpline spline;
  ASSERT_NE(spline.GetSpline(), nullptr);
  EXPECT_EQ(spline.GetSpline()->GetThroughCount(), 0);
}

TEST(DrawingCommandMembers, CopyAndPasteRaiseTheLockOverrideWhileTheyRun)
{
  // The checks are relative to the count on entry, and the inner block destroys both commands
  // before the last one.
  const int before = LockOverrideCount;
  {
    cCmdCopy copy;
    EXPECT_EQ(LockOverrideCount, before + 1);
    cCmdPaste paste;
    EXPECT_EQ(LockOverrideCount, before + 2);
  }
  EXPECT_EQ(LockOverrideCount, before);
}
