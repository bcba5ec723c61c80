// The object inspector panel of an editor window.
#pragma once

#include "Document/DocumentView.h"

class QMainWindow;

// True when the document's drawing has objects to inspect: a board, a schematic, or
// a library whose current edit object is a symbol or a package.
bool HasInspectableObjects(const IDesignDocument* document);

class cDocumentObjectInspectorView : public DocumentPanelView
{
  Q_OBJECT
public:
  cDocumentObjectInspectorView(IDesignDocument* document, QMainWindow* window);

  bool IsAvailable() const override { return HasInspectableObjects(GetDocument()); }
};
