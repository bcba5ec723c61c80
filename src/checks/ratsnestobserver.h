// Keeps a board's airwires current while the user edits: the signals touched in an edit
// step are collected and, when the outermost step ends, each of them gets its airwires
// calculated again, once, inside that same step.
#pragma once

#include "Document/Observer.h"

#include <QSet>

class oSignal;

class cRatsNestObserver : public cObserver
{
public:
  cRatsNestObserver();
  ~cRatsNestObserver() override;

  void OnObjectAdded(oAny* object) override;
  // A removed signal is not calculated; a removed object of a signal makes its signal
  // calculated.
  void OnObjectRemoved(oAny* object) override;
  void OnObjectChanged(oAny* object, oAny* oldCopy) override;
  // Only while a window's undo log records the step: outside a step (a window that
  // attaches, undo and redo) the set waits for the next step or is emptied.
  void ProcessChanges() override;
  // Makes the airwires of the step now, when a step records and signals wait: the live
  // check asks before it processes the step, so that it checks the airwires, and the
  // wire stubs they settle, with the step that made them.
  void ProcessBeforeLiveCheck();
  void ForgetObjects(const cObjects& objects) override;

  const QSet<oSignal*>& GetChangedSignals() const { return m_signals; }

private:
  void Collect(oAny* object);

  QSet<oSignal*> m_signals;
};
