// Keeps the SPICE flags of placed gates in step with their parts: the parts changed
// during an edit step are collected and, when the outermost step ends, every placed
// gate of each of them computes its flags again.
#pragma once

#include "Document/Observer.h"

#include <QSet>

class oPart;

class cPartObserver : public cObserver
{
public:
  cPartObserver();
  ~cPartObserver() override;

  // A new part has no placed gates whose flags could be stale.
  void OnObjectAdded(oAny* object) override;
  void OnObjectRemoved(oAny* object) override;
  void OnObjectChanged(oAny* object, oAny* oldCopy) override;
  void ProcessChanges() override;
  void ForgetObjects(const cObjects& objects) override;

  const QSet<oPart*>& GetChangedParts() const { return changedParts; }

private:
  QSet<oPart*> changedParts;
};
