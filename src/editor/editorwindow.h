// The editor windows of boards, schematics and libraries: a main window that shows
// one document's drawing with the document's panels docked beside it.
#pragma once

#include "Document/ManagedRef.h"
#include "editor/basewindow.h"

class oDrawing;

class cEditorWindow : public cBaseWindow
{
  Q_OBJECT
public:
  // kind: wkBoard, wkLibrary or wkSchematic.
  explicit cEditorWindow(int kind, QWidget* parent = nullptr);
  ~cEditorWindow() override;

  // Holds the document while it is shown and wakes its drawing's observers. The
  // first document builds the window's panels; later ones are handed to them.
  void SetDocument(const ManagedRef& document);
  const ManagedRef& GetDocument() const { return m_document; }
  oDrawing* GetDrawing() const;

signals:
  // The parameter bar changed.
  void ParameterChanged();

private:
  ManagedRef m_document;
  bool m_panelsCreated = false;
};
