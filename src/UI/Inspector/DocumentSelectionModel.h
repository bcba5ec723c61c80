// The selection model that a document view follows: it tells its observers which
// objects of the document became selected or deselected.
#pragma once

#include "Document/DocumentSelection.h"

#include <vector>

class IDesignDocument;
class oAny;

class iDocumentSelectionModel
{
public:
  class Observer
  {
  public:
    virtual ~Observer() = default;
    virtual void OnSelectionChanged(const iDocumentSelection& selected, const iDocumentSelection& deselected) = 0;
    virtual void OnSelectionCleared() = 0;
  };

  virtual ~iDocumentSelectionModel() = default;
  virtual void AddObserver(Observer* observer) = 0;
  virtual void RemoveObserver(Observer* observer) = 0;
  virtual void SetDocument(IDesignDocument* document) = 0;
  virtual IDesignDocument* GetDocument() const = 0;
  virtual const iDocumentSelection& GetSelection() const = 0;
  virtual void SetSelection(const iDocumentSelection& selection) = 0;
  virtual void ClearSelection() = 0;
  virtual void Select(oAny* object) = 0;
  virtual void Deselect(oAny* object) = 0;
  virtual void ToggleSelection(oAny* object) = 0;
  virtual bool IsSelected(oAny* object) const = 0;
  virtual bool IsEmpty() const = 0;
};

class cDocumentSelectionModel : public iDocumentSelectionModel
{
public:
  // Starts without a document.
  cDocumentSelectionModel() = default;
  cDocumentSelectionModel(const cDocumentSelectionModel&) = delete;
  cDocumentSelectionModel& operator=(const cDocumentSelectionModel&) = delete;

  // An observer is told once however often it was added.
  void AddObserver(Observer* observer) override;
  void RemoveObserver(Observer* observer) override;
  void SetDocument(IDesignDocument* document) override { m_document = document; }
  IDesignDocument* GetDocument() const override { return m_document; }

  // The held selection itself, so a caller sees later changes through it.
  const iDocumentSelection& GetSelection() const override { return m_selection; }
  // Every changing operation notifies even when nothing changed: observers that
  // mirror the selection elsewhere resynchronise on each report.
  void SetSelection(const iDocumentSelection& selection) override;
  // Always the cleared report, never a change listing the objects that were selected.
  void ClearSelection() override;
  void Select(oAny* object) override;
  void Deselect(oAny* object) override;
  void ToggleSelection(oAny* object) override;
  bool IsSelected(oAny* object) const override { return m_selection.Contains(object); }
  bool IsEmpty() const override { return m_selection.IsEmpty(); }

  bool HasObserver(const Observer* observer) const;
  int GetObserverCount() const { return int(m_observers.size()); }

private:
  void NotifyChanged(const iDocumentSelection& selected, const iDocumentSelection& deselected);

  cDocumentSelection m_selection;
  IDesignDocument* m_document = nullptr;
  std::vector<Observer*> m_observers;
};
