// The design manager panel of the board and schematic editors.
#pragma once

#include "Document/DocumentView.h"
#include "Document/Observer.h"

#include <memory>
#include <vector>

class BaseDesignManager;
class DesignManagerObserver;
class QMainWindow;

class DocumentDesignManagerView : public DocumentPanelView
{
  Q_OBJECT
public:
  // A board window's dock holds the board design manager, a schematic window's the
  // schematic design manager; any other window's dock stays empty.
  DocumentDesignManagerView(IDesignDocument* document, QMainWindow* window);
  ~DocumentDesignManagerView() override;

  // Gives the manager the document and observes the new drawing in place of the old.
  void SetDocument(IDesignDocument* document) override;
  void RestoreState(cStateGetter getter) override;
  void SaveState(cStateSetter setter) override;

  BaseDesignManager* GetManager() const { return manager; }
  // The manager the dock feeds from now on, given the dock's document; the dock does
  // not own it. Windows whose manager the dock does not make install theirs here.
  void InstallManager(BaseDesignManager* newManager);
  DesignManagerObserver* GetObserver() const { return observer.get(); }

  // One batch of the observer: the added and changed objects that were also removed
  // are dropped. Every manager takes undo and redo batches as well, so that no list
  // keeps a row of an object that an undo took out of the drawing. False: no manager
  // took the batch.
  bool DeliverObjectChanges(const cObserver::cObjects& added, const cObserver::cObjects& removed,
                            const cObserver::cChanges& changed, bool undoRedo);
  // Whether the user can see the lists: the dock is shown, in a shown window, and not
  // behind another tab.
  bool ShowsLists() const;
  void DeliverNetClassChanges(const std::vector<int>& added, const std::vector<int>& removed,
                              const std::vector<int>& changed);

protected:
  bool event(QEvent* event) override;

signals:
  // Repeats the window's parameter bar changes.
  void ParameterChanged();

private:
  BaseDesignManager* manager = nullptr;
  std::unique_ptr<DesignManagerObserver> observer;
};
