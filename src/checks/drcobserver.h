// The live design-rule check: follows the changes of a board drawing and checks the
// changed objects against the drawing's design rules when a step ends.
#pragma once

#include "Document/Observer.h"

class cDesignRules;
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

private:
  oDrawing* m_drawing;
  cDesignRules* m_rules;
};
