#include "UI/DocumentSheetsView.h"

#include <QMainWindow>

cDocumentSheetsView::cDocumentSheetsView(IDesignDocument* document, QMainWindow* window)
  : DocumentPanelView(QStringLiteral("Sheets"), document, window)
{
}
