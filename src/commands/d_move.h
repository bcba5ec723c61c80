// MOVE: move an object.
#pragma once

#include "commands/commands.h"

#include "checks/errorsignature.h"

#include <memory>
#include <vector>

class cDRCObserver;
class cMover;
class oDrawing;

namespace MoveCommandDetail {

// The live DRC of the drawing's board, while it checks what changes.
const cDRCObserver* LiveDrcOf(oDrawing* drawing);
// The signatures of the listed findings, in order.
std::vector<cErrorSignature> DrcSignatures();
// The findings now listed that were not before.
int CountNewFindings(const std::vector<cErrorSignature>& before);

} // namespace MoveCommandDetail

// Picks up an object, named objects one after the other, or the group, and carries
// it: every pointer movement really moves it inside an undo step that the next
// movement takes back, so that only the placement stays in the undo log ("Move").
class cCmdMove : public cCommand
{
public:
  cCmdMove();
  ~cCmdMove() override;

  bool TakesRightClick(int32_t x, int32_t y) override;
  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;
  eCommandState MiddleClick(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState RightClick(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState Release(int32_t x, int32_t y, uint32_t flags, cRotation rotation, int button) override;
  bool DragMove(int32_t x, int32_t y, uint32_t flags) override;
  void Suspend(bool takesCanvas) override;
  void Reset(bool first, bool discard) override;
  void SetPoint(int32_t x, int32_t y, uint32_t flags) override;
  bool RawMouseMove(tPoint point, uint32_t modifiers) override;
  void KeyPress(int key, uint32_t modifiers) override;
  void LayerChanged() override;
  // Escape while carrying puts the objects back; MOVE itself goes on.
  bool IsEmptyHanded() override;
  bool IsCarrying() override;
  cRotation GetAttachedRotation() override;
  void CancelObjectChoice() override;
  void Resume() override;

  // The drawing's move mode in a board, 1 ("Free") elsewhere.
  int GetMoveMode() const;
  cRotation GetCarriedRotation() const { return m_carriedRotation; }
  cMover* GetMover() const { return m_mover.get(); }

private:
  void SetDefaultPrompt();
  void StartCarrying(int32_t x, int32_t y, oAny* object, uint32_t flags);
  void MoveTo(int32_t x, int32_t y, uint32_t flags);
  void RevertLastMove(bool hold);
  void DropCarried();
  cRotation BuildRotation() const;
  // The ratsnest observer of the board, if it has one.
  void SetRatsnestObserver(bool on);

  oAny* m_picked = nullptr;
  int32_t m_grabX = 0;
  int32_t m_grabY = 0;
  int32_t m_lastX = 0;
  int32_t m_lastY = 0;
  // Where the last tentative move took the grab point: the last point as snapped.
  tPoint m_target;
  bool m_tentative = false;
  bool m_exact = false;
  // The grab point was typed: it stays as typed, also when a key changes the snapping.
  bool m_exactGrab = false;
  // The object was taken up by its name, at its origin: a typed point puts the origin
  // there, whatever the grid made of the grab point.
  bool m_byName = false;
  bool m_rotated = false;
  bool m_dragged = false;
  bool m_suspending = false;
  cRotation m_carriedRotation;
  std::unique_ptr<cMover> m_mover;
  bool m_ratsnestWasOn = false;
  bool m_started = false;
  // The live DRC's findings when the carrying began, to count what the placement adds.
  std::vector<cErrorSignature> m_findingsBefore;
  bool m_countFindings = false;
};
