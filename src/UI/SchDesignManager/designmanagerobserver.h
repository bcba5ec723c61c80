// The change observer of the design manager dock: it gathers what the edit commands
// insert, remove and change on the drawing and hands the dock one batch per finished
// outermost step, and after each undo or redo. It also keeps a copy of the net-class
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

  void OnStepDone();
  void OnStepUndoRedo();
  // Hands over what was collected; a batch nobody took stays for the next flush.
  void Flush(bool undoRedo);

  IDesignDocument* GetDocument() const { return document; }
  const QVector<QSharedPointer<cNetClass>>& GetNetClassSnapshot() const { return netClasses; }

private:
  IDesignDocument* document;
  DocumentDesignManagerView* view;
  QVector<QSharedPointer<cNetClass>> netClasses;
};
