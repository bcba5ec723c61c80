/*
 * Holds a set of selected objects and reports changes to registered observers. Each changing call
 * updates the held selection first and notifies afterwards, so an observer that reads the model
 * from its callback sees the new state.
 */
#include "UI/Inspector/DocumentSelectionModel.h"

#include <algorithm>

void cDocumentSelectionModel::AddObserver(Observer* observer)
{
  if (observer && !HasObserver(observer))
    m_observers.push_back(observer);
}

void cDocumentSelectionModel::RemoveObserver(Observer* observer)
{
  m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

bool cDocumentSelectionModel::HasObserver(const Observer* observer) const
{
  return std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end();
}

void cDocumentSelectionModel::NotifyChanged(const iDocumentSelection& selected, const iDocumentSelection& deselected)
{
  // A copy, so an observer that removes itself does not disturb the walk.
  const std::vector<Observer*> observers = m_observers;
  // An observer added from a callback is first told at the next change, as the walk runs over the
  // copy.
  for (Observer* observer : observers)
    observer->OnSelectionChanged(selected, deselected);
}

void cDocumentSelectionModel::SetSelection(const iDocumentSelection& selection)
{
  // The old set must be a copy, because the held selection is overwritten before the two are
  // compared. With A and B held and B and C given, C is reported as selected and A as deselected.
  const cSelectionSet old = m_selection.GetObjects();
  cSelectionSet objects = selection.CopyObjects();
  m_selection.SetObjects(objects);
  // Read back from the held selection, so the report matches what was really stored.
  const cSelectionSet& now = m_selection.GetObjects();
  cDocumentSelection selected;
  cDocumentSelection deselected;
  for (oAny* object : now)
    if (!old.contains(object))
      selected.Add(object);
  for (oAny* object : old)
    if (!now.contains(object))
      deselected.Add(object);
  NotifyChanged(selected, deselected);
}

void cDocumentSelectionModel::ClearSelection()
{
  m_selection.Clear();
  const std::vector<Observer*> observers = m_observers;
  for (Observer* observer : observers)
    observer->OnSelectionCleared();
}

void cDocumentSelectionModel::Select(oAny* object)
{
  m_selection.Add(object);
  cDocumentSelection selected;
  selected.Add(object);
  NotifyChanged(selected, cDocumentSelection());
}

void cDocumentSelectionModel::Deselect(oAny* object)
{
  m_selection.Remove(object);
  cDocumentSelection deselected;
  deselected.Add(object);
  NotifyChanged(cDocumentSelection(), deselected);
}

void cDocumentSelectionModel::ToggleSelection(oAny* object)
{
  cDocumentSelection changed;
  changed.Add(object);
  // Membership has to be asked before the change, as it decides which side of the report gets the
  // object.
  if (m_selection.Contains(object)) {
    m_selection.Remove(object);
    NotifyChanged(cDocumentSelection(), changed);
  } else {
    m_selection.Add(object);
    NotifyChanged(changed, cDocumentSelection());
  }
}
