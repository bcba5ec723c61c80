/*
 * Collapses any number of object notices into one dirty mark, which ProcessChanges passes to the
 * dialog once per step, unless ProcessUndoneChanges has just flagged that the step-done notice
 * belongs to an undo.
 */
#include "spice_simulation/simulationobserver.h"

#include "commands/undo.h"
#include "kelvoassert.h"
#include "model/o_drawin.h"
#include "spice_simulation/sim_ui/simulatedialog.h"

cSimulationObserver::cSimulationObserver(cSimulateDialog* dialog) : cObserver(okSimulation), dialog(dialog)
{
  // A null dialog is reported but the observer is still built, so the later methods test the
  // pointer again.
  if (!dialog)
    ReportAssertion(QStringLiteral("SimulateDialog != nullptr"), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
}

cSimulationObserver::~cSimulationObserver() = default;

void cSimulationObserver::OnObjectAdded(oAny* object)
{
  Q_UNUSED(object);
  dirty = true;
}

void cSimulationObserver::OnObjectRemoved(oAny* object)
{
  Q_UNUSED(object);
  dirty = true;
}

void cSimulationObserver::OnObjectChanged(oAny* object, oAny* oldCopy)
{
  Q_UNUSED(object);
  Q_UNUSED(oldCopy);
  dirty = true;
}

void cSimulationObserver::ProcessUndoneChanges()
{
  // A command's tentative step (MOVE's) is taken back while the log still records it;
  // an undo of the log records nothing.
  const oDrawing* drawing = dialog ? dialog->GetDrawing() : nullptr;
  const cUndoHandler* log = drawing ? drawing->GetWindowUndoHandler() : nullptr;
  afterUndo = log && !log->IsRecording();
}

void cSimulationObserver::ProcessChanges()
{
  if (afterUndo) {
    // The flag covers one notice only. The dirty mark stays set, so the next completed edit
    // reports the undone change too.
    afterUndo = false;
    return;
  }
  if (!dirty || !IsEnabled())
    return;
  if (dialog)
    dialog->NotifyDesignChanged();
  // Cleared after the call, so marks set while NotifyDesignChanged runs are dropped as well.
  dirty = false;
}
