// ROTATE: rotate an object.
#pragma once

#include "checks/errorsignature.h"
#include "commands/commands.h"

#include <QString>

#include <memory>
#include <vector>

class oAny;
class oDrawing;
class oGroup;

// Turns the clicked or named object, or the group, by the drawing's current rotation
// word, each turn one undo step; in a board or package a drag around the object turns
// it freely. MIRROR is the same with the mirror bit as its word.
class cCmdRotate : public cCommand
{
public:
  cCmdRotate();
  ~cCmdRotate() override;

  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState QuotedParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState RightClick(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState Release(int32_t x, int32_t y, uint32_t flags, cRotation rotation, int button) override;
  bool DragMove(int32_t x, int32_t y, uint32_t flags) override;
  void Reset(bool first, bool discard) override;

  eCommandState NameParameter(const QString& name);
  // Applies the drawing's current rotation word to the set about the pivot, in one
  // undo step.
  // False when the user refused a connection the turn would make; the turn is then
  // taken back, by the outermost undo step.
  bool TurnObject(int32_t x, int32_t y, oAny* set);
  // Every selected object about its own reference point, in one undo step.
  void TurnSelection();

  // The 12-bit angle of a drag angle in degrees: to the nearest step, halves away from
  // zero.
  static int DragAngleWord(double degrees);
  // True while a drag rotation runs anywhere: the rotation box then shows the exact
  // angle.
  static bool DragActive;

protected:
  // Prompt texts, step word and pick code of the command.
  void Setup(const QString& prompt, const QString& groupSuffix, uint16_t step, int pickCode);
  eCommandState StartCommon(const QString& deviceSetError);
  void SetPromptAndRotation();

  QString m_prompt;
  QString m_groupSuffix;
  double m_startAngle = 0;
  cRotation m_step;
  int m_lastDragAngle = 0;
  bool m_relative = true;
  int m_pickCode = 50;
  oAny* m_object = nullptr;
  oAny* m_set = nullptr;
  std::unique_ptr<oGroup> m_ownedSet;
  int32_t m_pivotX = 0;
  int32_t m_pivotY = 0;
  bool m_dragging = false;
  // MIRROR's findings are told as its own.
  bool m_mirrors = false;

private:
  void DropObject();
  // What the live DRC lists before a turn, and after it the status line says how many
  // findings the turn added: the hatching alone is easily missed.
  void NoteFindings();
  void TellNewFindings();
  std::vector<cErrorSignature> m_findingsBefore;
  bool m_countFindings = false;
};

void RotateSelectionOfDrawing(oDrawing* drawing);
void MirrorSelectionOfDrawing(oDrawing* drawing);
