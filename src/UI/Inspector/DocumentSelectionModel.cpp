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
