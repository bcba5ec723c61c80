// The object mover driven as MOVE drives it: every cursor position is one undo step
// that the next position undoes first (dropping the redo list); the last one stays.
#pragma once

#include "orthomover_fixture.h"

#include "commands/undo.h"
#include "routing/mover.h"

#include <gtest/gtest.h>

#include <memory>

namespace MoverTest {

using BoardEditingTest::tEditBoard;

// One pick, carried over cursor positions.
class tCarry
{
public:
  tCarry(tEditBoard& board, oAny* object, tPoint pick, int mode, uint32_t clickFlags = 0)
      : m_board(board),
        m_mover(std::make_unique<cMover>(&board.Drawing(), pick.x, pick.y, pick.x, pick.y, object, mode, clickFlags))
  {
  }
  ~tCarry() { Drop(); }

  cMover& Mover() { return *m_mover; }

  // The previous position is taken back, then the mover moves to the point.
  void To(tPoint point, cRotation rotation = cRotation(), bool control = false, bool shift = false)
  {
    Revert();
    const int before = m_board.Log().GetStepCount();
    m_board.Drawing().BeginUndoStep(QStringLiteral("MOVE"));
    EXPECT_TRUE(m_mover->Move(point.x, point.y, rotation, control, shift));
    m_board.Drawing().EndUndoStep();
    m_tentative = m_board.Log().GetStepCount() > before;
  }
  // The last position stays; the placement is completed in its own step.
  bool Place(cRotation rotation = cRotation())
  {
    m_board.Drawing().BeginUndoStep(QStringLiteral("MOVE"));
    const bool placed = m_mover->Finish(rotation);
    m_board.Drawing().EndUndoStep();
    m_tentative = false;
    Drop();
    return placed;
  }
  void Revert()
  {
    if (!m_tentative)
      return;
    m_board.Log().Undo(false);
    m_board.Log().DropRedoSteps();
    m_tentative = false;
  }
  // Lets the mover go, leaving the last position in the drawing.
  void Drop()
  {
    m_mover.reset();
    m_tentative = false;
  }

private:
  tEditBoard& m_board;
  std::unique_ptr<cMover> m_mover;
  bool m_tentative = false;
};

} // namespace MoverTest
