#include "UI/DocumentSelectionFilterView.h"

#include "UI/Inspector/DocumentObjectInspectorView.h"

#include <QMainWindow>

cDocumentSelectionFilterView::cDocumentSelectionFilterView(IDesignDocument* document, QMainWindow* window)
  : DocumentPanelView(QStringLiteral("Selection Filter"), document, window)
{
}

bool cDocumentSelectionFilterView::IsAvailable() const
{
  return HasInspectableObjects(GetDocument());
}
