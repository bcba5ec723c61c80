// The design manager panel of the board and schematic editors.
#pragma once

#include "Document/DocumentView.h"

class QMainWindow;

class DocumentDesignManagerView : public DocumentPanelView
{
  Q_OBJECT
public:
  DocumentDesignManagerView(IDesignDocument* document, QMainWindow* window);

signals:
  // Repeats the window's parameter bar changes.
  void ParameterChanged();
};
