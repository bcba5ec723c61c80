// The change observer of the design manager dock: it gathers what the edit commands
// insert, remove and change on the drawing and hands the dock one batch per finished
// outermost step, and after each undo or redo. While the dock is not shown (closed,
// behind another tab, or in a window that is not shown) and its manager lets them wait,
// what came and changed waits until it shows again: nobody sees the lists then, and
// following every step of the router in them costs a good part of the step. Removals
// still reach the manager at once, so that no list keeps an object that left the
// drawing and may be freed. It also keeps a copy of the net-class
// table, so that a replacement of the design rules can be told as the indexes of the
// classes that came, went or were replaced.
#pragma once

#include "Document/Observer.h"

#include <QSharedPointer>
#include <QVector>

class DocumentDesignManagerView;
class IDesignDocument;
class cNetClass;

class DesignManagerObserver : public cObserver
{
public:
  // Registers with the observer manager of the document's drawing.
  DesignManagerObserver(IDesignDocument* document, DocumentDesignManagerView* view);
  ~DesignManagerObserver() override;

  void OnDesignRulesChanged(cDesignRules* rules) override;
  void ProcessChanges() override { OnStepDone(); }
  void ProcessUndoneChanges() override { OnStepUndoRedo(); }
  void ForgetObjects(const cObjects& objects) override;

  void OnStepDone();
  void OnStepUndoRedo();
  // Hands over what was collected; a batch nobody took stays for the next flush.
  void Flush(bool undoRedo);
  // Hands over what waited while the dock was not shown, as an ordinary change, which
  // brings every list up to date with all it holds.
  void FlushWaiting();
  bool HasWaitingChanges() const { return !waitingInserted.isEmpty() || !waitingChanged.isEmpty(); }

  IDesignDocument* GetDocument() const { return document; }
  const QVector<QSharedPointer<cNetClass>>& GetNetClassSnapshot() const { return netClasses; }

private:
  IDesignDocument* document;
  DocumentDesignManagerView* view;
  QVector<QSharedPointer<cNetClass>> netClasses;
  // What came and changed while the dock was not shown; all of it is in the drawing.
  cObjects waitingInserted;
  cObjects waitingChanged;

  bool Waits() const;
  void StopWaitingFor(const cObjects& objects);
  // The batch collected so far joins the waiting objects; its removals leave them.
  void FoldIntoWaiting();
  // The waiting objects and the removals as one ordinary batch.
  bool DeliverWaiting(const cObjects& removed);
};
