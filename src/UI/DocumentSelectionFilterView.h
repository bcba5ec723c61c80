// The selection filter panel of an editor window.
#pragma once

#include "Document/DocumentView.h"

class QMainWindow;

class cDocumentSelectionFilterView : public DocumentPanelView
{
  Q_OBJECT
public:
  cDocumentSelectionFilterView(IDesignDocument* document, QMainWindow* window);

  // The filter has something to filter where the inspector has something to inspect.
  bool IsAvailable() const override;
};
