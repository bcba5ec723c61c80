// Recalculates the airwires of the signals whose objects changed in a step.
#pragma once

#include "Document/Observer.h"

class cRatsNestObserver : public cObserver
{
public:
  cRatsNestObserver() : cObserver(okRatsnest) {}

  // The airwire calculation comes with the ratsnest itself; until then a finished step
  // only ends the collection period.
  void ProcessChanges() override { ClearChanges(); }
  void ProcessUndoneChanges() override { ClearChanges(); }
};
