// The selection filter panel of an editor window. It only arranges the two lists; the
// drawing's selection filter holds what may be picked.
#pragma once

#include "Document/DocumentView.h"

class QMainWindow;
class QSplitter;
class QWidget;
class cEditorWindow;
class cLayerSelectionFilterWidget;
class cTypeSelectionFilterWidget;
class oDrawing;

class cDocumentSelectionFilterView : public DocumentPanelView
{
  Q_OBJECT
public:
  cDocumentSelectionFilterView(IDesignDocument* document, QMainWindow* window);
  ~cDocumentSelectionFilterView() override;

  // The filter has something to filter where the inspector has something to inspect:
  // boards, schematics, and a library while a symbol or package is edited.
  bool IsAvailable() const override;
  void SetDocument(IDesignDocument* document) override;
  // A library window offers the toggle only once the panel has applied.
  bool DefersMenuToggle() const override { return !IsAvailable(); }

  cTypeSelectionFilterWidget* GetTypeList() const { return m_typeList; }
  cLayerSelectionFilterWidget* GetLayerList() const { return m_layerList; }
  QWidget* GetContent() const { return m_content; }

public slots:
  void DrawingTypeChanged();
  void ResetFilters();

private:
  void CreateTypesSection();
  void UpdateLayersSection();
  void InstallScrollArea();

  oDrawing* m_drawing = nullptr;
  QMainWindow* m_window = nullptr;
  QWidget* m_content = nullptr;
  cLayerSelectionFilterWidget* m_layerList = nullptr;
  cTypeSelectionFilterWidget* m_typeList = nullptr;
  QSplitter* m_splitter = nullptr;
  QWidget* m_typesSection = nullptr;
  QWidget* m_layersSection = nullptr;
};
