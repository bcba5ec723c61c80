// The Layers section of the selection filter panel: the layer presets that DISPLAY
// keeps, over the drawing's shown layers. The rows mirror the drawing's filter, which
// alone holds the state.
#pragma once

#include "model/layerset.h"

#include <QWidget>

#include <cstdint>
#include <vector>

class QItemSelection;
class QListView;
class QModelIndex;
class QSplitter;
class QStandardItemModel;
class QStringListModel;
class QVBoxLayout;
class cSelectionFilterListView;
class oDrawing;

class cLayerSelectionFilterWidget : public QWidget
{
  Q_OBJECT
public:
  struct tForm {
    QVBoxLayout* verticalLayout = nullptr;
    QSplitter* splitter = nullptr;
    QListView* presetListView = nullptr;
    cSelectionFilterListView* listView = nullptr;
  };

  cLayerSelectionFilterWidget(oDrawing* drawing, QWidget* parent = nullptr);
  ~cLayerSelectionFilterWidget() override;

  void SetDrawing(oDrawing* drawing);
  void Refresh();
  void RefreshPresets();
  void RefreshLayers();
  void ResetLayers();

  const tForm& GetForm() const { return m_form; }
  const std::vector<uint8_t>& GetLayerRows() const { return m_layerRows; }
  const std::vector<cLayerSet>& GetPresetSets() const { return m_presetSets; }
  QStandardItemModel* GetLayerModel() const { return m_layerModel; }
  QStringListModel* GetPresetModel() const { return m_presetModel; }
  // The settings prefix of the presets for the drawing's type.
  static QString GetPresetKeyBase(int drawingType);

public slots:
  void LayerSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
  void PresetSelectionChanged(const QModelIndex& current);
  void ParameterChanged();
  void SlotReset();

private:
  void Initialize();

  tForm m_form;
  oDrawing* m_drawing = nullptr;
  QStandardItemModel* m_layerModel = nullptr;
  QStringListModel* m_presetModel = nullptr;
  std::vector<uint8_t> m_layerRows;
  std::vector<cLayerSet> m_presetSets;
};
