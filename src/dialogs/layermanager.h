// The layer table of a board for the CAM job editor: layer names, colours and fills
// with their icons, the DISPLAY presets of the board editor, and the layers chosen for
// one output, chosen in the layer chooser.
#pragma once

#include "cam_ui/editlayersdialog.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <cstdint>
#include <map>
#include <vector>

class oDrawing;

// One entry of the layer table.
struct LayerDefinition {
  uint8_t partner = 0;  // the layer of the other board side, 0 for none
  uint8_t flags = 0;    // low four bits: active; 0x04 visible; 0x10 bottom side
  uint8_t fill = 0;
  uint8_t colour = 0;
  QString name;
};

namespace Layers {

class LayerManager : public QWidget {
  Q_OBJECT
public:
  // Starts with the default board layers.
  explicit LayerManager(QWidget* parent = nullptr);
  ~LayerManager() override;

  // Takes the drawing's layers into the table (known layers keep partner and flags)
  // and reads the presets again.
  void SetDrawing(const oDrawing* drawing);
  // The presets that hold layers.
  QStringList GetPresetNames() const;
  // A number outside the table gives a plain row without name.
  Layers_Ui::LayerInfo MakeLayerInfo(unsigned layer) const;
  // The given layers not in the preset, then the preset's layers; tells
  // LayersSelected.
  void SelectPresetLayers(const QString& preset, const std::vector<unsigned>& layers);
  // The rows of the numbers in the table, in the given order; tells nothing.
  void SetSelection(const std::vector<unsigned>& layers);
  // Runs the layer chooser on the table with the selection chosen; its result code.
  int OpenLayerDialog();
  QVector<Layers_Ui::LayerInfo> GetSelection() const { return selection; }
  std::vector<unsigned> GetSelectedNumbers() const;
  const std::map<uint8_t, LayerDefinition>& GetLayerTable() const { return layers; }
  const EditLayersDialog::Presets& GetPresets() const { return presets; }
  EditLayersDialog* GetChooser() const { return chooser; }

signals:
  void LayersSelected();
  void SelectionCanceled();

public slots:
  void OnNewLayerSelection(std::vector<Layers::Layers_Ui::LayerInfo>& SelectedLayers);
  void OnLayersDialogCanceled();

private:
  void ReadPresets();
  QPixmap MakeIcon(int colour, int fill) const;
  void ReleaseChooser();

  QPointer<EditLayersDialog> chooser;
  EditLayersDialog::Presets presets;
  QVector<Layers_Ui::LayerInfo> selection;
  std::map<uint8_t, LayerDefinition> layers;
  int iconSize = 16;
  int palette = 1;
};

}  // namespace Layers
