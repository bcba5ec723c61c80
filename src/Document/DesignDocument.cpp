#include "Document/DesignDocument.h"

#include "Document/DocumentView.h"

#include <algorithm>

void DesignDocument::RemoveView(IDocumentView* view)
{
  const auto it = std::find(m_views.begin(), m_views.end(), view);
  if (it != m_views.end())
    m_views.erase(it);
}

IDocumentView* DesignDocument::GetView(int index) const
{
  return index >= 0 && index < GetViewCount() ? m_views[size_t(index)] : nullptr;
}

IDocumentView* DesignDocument::FindView(const std::string& name) const
{
  for (IDocumentView* view : m_views)
    if (view->GetName() == name)
      return view;
  return nullptr;
}
