// The sheets panel of the schematic editor.
#pragma once

#include "Document/DocumentView.h"

class QMainWindow;

class cDocumentSheetsView : public DocumentPanelView
{
  Q_OBJECT
public:
  cDocumentSheetsView(IDesignDocument* document, QMainWindow* window);
};
