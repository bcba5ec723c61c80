// The layer chooser of the CAM job editor: a tree of layers (number, swatch, name) in
// which rows are picked by hand or a whole preset at once. The layer manager fills and
// runs it; only OK and Cancel tell the outcome.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

class QComboBox;
class QDialogButtonBox;
class QTreeWidget;

namespace Layers {
namespace Layers_Ui {
// One row of a layer list.
struct LayerInfo {
  QString number;
  QPixmap icon;
  QString name;
};
}  // namespace Layers_Ui
}  // namespace Layers

class EditLayersDialog : public QDialog {
  Q_OBJECT
public:
  // Preset name to the numbers of its layers as text; owned by the caller.
  using Presets = std::map<QString, QStringList>;

  explicit EditLayersDialog(QWidget* parent);

  void AddLayer(const Layers::Layers_Ui::LayerInfo& row);
  // Selects the one row whose number text is exactly this; nothing when no row or
  // several rows have it.
  void SelectLayer(const QString& number);
  // Keeps the pointer; only presets holding layers can be chosen.
  void SetPresets(const Presets* presets);
  QTreeWidget* GetTree() const { return twLayers; }
  QComboBox* GetPresetBox() const { return cmbSelectLayerPreset; }

signals:
  void NewLayerSelection(std::vector<Layers::Layers_Ui::LayerInfo>& LayersSelected);
  void LayersDialogCanceled();

public slots:
  // A preset replaces the selection; layers it names that the list lacks are skipped.
  void OnRequestSelectPreset(int LayerPresetIndex);

private slots:
  void on_buttonBox_accepted();
  void on_buttonBox_rejected();

private:
  static constexpr int swatchSize = 16;
  static constexpr Qt::ItemFlags usablePreset = Qt::ItemIsSelectable | Qt::ItemIsEnabled;

  QTreeWidget* twLayers = nullptr;
  QComboBox* cmbSelectLayerPreset = nullptr;
  QDialogButtonBox* buttonBox = nullptr;
  const Presets* presets = nullptr;
};
