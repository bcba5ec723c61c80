// The selection model that a document view follows: it tells its observers which
// objects of the document became selected or deselected.
#pragma once

#include <vector>

class IDesignDocument;
class iDocumentSelection;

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

  bool HasObserver(const Observer* observer) const;
  int GetObserverCount() const { return int(m_observers.size()); }

private:
  IDesignDocument* m_document = nullptr;
  std::vector<Observer*> m_observers;
};
