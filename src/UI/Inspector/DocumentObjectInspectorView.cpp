#include "UI/Inspector/DocumentObjectInspectorView.h"

#include "model/o_drawin.h"

#include <QMainWindow>

bool HasInspectableObjects(const IDesignDocument* document)
{
  const auto* drawing = dynamic_cast<const oDrawing*>(document);
  if (!drawing)
    return false;
  if (drawing->GetBoard() || drawing->GetSchematic())
    return true;
  return drawing->GetLibrary() && (drawing->GetCurrentSymbol() || drawing->GetCurrentPackage());
}

cDocumentObjectInspectorView::cDocumentObjectInspectorView(IDesignDocument* document, QMainWindow* window)
  : DocumentPanelView(QStringLiteral("Inspector"), document, window)
{
}
