// The live design-rule check: follows the changes of a board drawing and checks the
// changed objects against the drawing's design rules when a step ends.
#pragma once

#include "Document/Observer.h"

#include <cstdint>

class cDesignRules;
class oAny;
class oDrawing;

class cDRCObserver : public cObserver
{
public:
  cDRCObserver(oDrawing* drawing, cDesignRules* rules);

  // The checks of the changed objects come with the check run itself; until then a
  // finished step only ends the collection period.
  void ProcessChanges() override { ClearChanges(); }
  void ProcessUndoneChanges() override { ClearChanges(); }

  // A board made before its drawing is told the drawing when the drawing adopts it.
  void SetDrawing(oDrawing* drawing, cDesignRules* rules)
  {
    m_drawing = drawing;
    m_rules = rules;
  }
  oDrawing* GetDrawing() const { return m_drawing; }
  cDesignRules* GetDesignRules() const { return m_rules; }

  // While objects are moved the mover turns both switches off and marks the moved
  // objects through the mask (0xc0f for a group, 0x100 for a single object): what moves
  // together keeps its distances, so those checks need not run again.
  void SetCheckAllObjects(bool on) { m_checkAllObjects = on; }
  void SetCheckAllPairs(bool on) { m_checkAllPairs = on; }
  void SetCheckMask(uint32_t mask) { m_checkMask = mask; }
  bool GetCheckAllObjects() const { return m_checkAllObjects; }
  bool GetCheckAllPairs() const { return m_checkAllPairs; }
  uint32_t GetCheckMask() const { return m_checkMask; }

  // Whether the object needs its own checks: only its own flags count.
  bool NeedsObjectCheck(const oAny* object) const;
  // Whether two objects need checking against each other. An object without mask bits
  // counts as marked when the first element above it carries some; a pair is left out
  // only when both count as marked and both are locked or both unlocked.
  bool NeedsPairCheck(const oAny* object, const oAny* other) const;

private:
  bool IsMarkedForPairs(const oAny* object) const;

  oDrawing* m_drawing;
  cDesignRules* m_rules;
  bool m_checkAllObjects = true;
  bool m_checkAllPairs = true;
  uint32_t m_checkMask = 0xc0f;
};
