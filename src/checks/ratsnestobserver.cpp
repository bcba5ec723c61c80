/*
 * Gathers the signals touched by added, removed and changed objects in one set and recalculates
 * their airwires when the changes are processed. The notification handlers call the base class
 * first and then update m_signals; because it is a set, a signal touched ten times in a step is
 * calculated once. ProcessBeforeLiveCheck does the same work early by calling ProcessChanges while
 * a step is recording.
 */
#include "checks/ratsnestobserver.h"

#include "checks/calcrat.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "legacyobserverhelper.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"

#include <QList>

#include <utility>

cRatsNestObserver::cRatsNestObserver() : cObserver(okRatsnest) {}

cRatsNestObserver::~cRatsNestObserver()
{
  m_signals.clear();
}

void cRatsNestObserver::Collect(oAny* object)
{
  if (!object || !IsEnabled())
    return;
  if (oSignal* signal = object->ToSignal())
    m_signals.insert(signal);
  else if (oSignal* owner = object->GetSignal())
    m_signals.insert(owner);
}

void cRatsNestObserver::OnObjectAdded(oAny* object)
{
  cObserver::OnObjectAdded(object);
  Collect(object);
}

void cRatsNestObserver::OnObjectRemoved(oAny* object)
{
  cObserver::OnObjectRemoved(object);
  if (!object || !IsEnabled())
    return;
  if (oSignal* signal = object->ToSignal())
    m_signals.remove(signal);
  else
    Collect(object);
}

void cRatsNestObserver::OnObjectChanged(oAny* object, oAny* oldCopy)
{
  cObserver::OnObjectChanged(object, oldCopy);
  Collect(object);
}

void cRatsNestObserver::ProcessChanges()
{
  // The set is swapped for an empty one before any calculation, so waiting signals are dropped
  // even when no step is recording, and the loop below runs over a list of its own.
  const QList<oSignal*> signalList = std::exchange(m_signals, {}).values();
  oSignal* Signal = signalList.isEmpty() ? nullptr : signalList.first();
  // The first signal stands for the whole set: its window decides whether a step is recording, and
  // its drawing goes out with the finished notice.
  cDrawWindow* window = Signal ? Signal->GetDrawWindow() : nullptr;
  if (!signalList.isEmpty() && KELVO_ASSERT(Signal) && window && window->GetUndoHandler().IsRecording()) {
    // The airwires removed and made here are no change to collect.
    Disable();
    for (oSignal* signal : signalList) {
      oBoard* board = signal && signal->Parent() ? signal->Parent()->ToBoard() : nullptr;
      if (board)
        CalculateRatsnest(board, signal, nullptr);
    }
    Enable();
    emit GetSettingsObserver()->RatsnestFinished(Signal->GetOwnerDrawing());
  }
  // What the base recorded, the recalculation's own airwires included, ends with the step.
  ClearChanges();
}

void cRatsNestObserver::ProcessBeforeLiveCheck()
{
  if (m_signals.isEmpty() || !IsEnabled() || GetSuspensionDepth() > 0)
    return;
  // Outside a step the set waits for its own processing.
  const oSignal* signal = *m_signals.cbegin();
  cDrawWindow* window = signal ? signal->GetDrawWindow() : nullptr;
  if (window && window->GetUndoHandler().IsRecording())
    ProcessChanges();
}

// A forgotten signal has to leave the set, or a later ProcessChanges would still work on its
// pointer.
void cRatsNestObserver::ForgetObjects(const cObjects& objects)
{
  cObserver::ForgetObjects(objects);
  for (oAny* object : objects)
    if (oSignal* signal = object ? object->ToSignal() : nullptr)
      m_signals.remove(signal);
}
