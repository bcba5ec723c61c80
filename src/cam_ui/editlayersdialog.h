// The layer chooser of the CAM job editor: a tree of layers (number, icon, name) and
// the layer presets. The CAM user interface completes it; the layer manager fills and
// runs it.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <map>

class QComboBox;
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
  using Presets = std::map<QString, QStringList>;

  explicit EditLayersDialog(QWidget* parent);

  void AddLayer(const Layers::Layers_Ui::LayerInfo& row);
  // Selects the one row whose number text is exactly this; nothing when no row or
  // several rows have it.
  void SelectLayer(const QString& number);
  // Keeps the pointer; choosing a preset selects its layers.
  void SetPresets(const Presets* presets);
  QTreeWidget* GetTree() const { return tree; }
  QComboBox* GetPresetBox() const { return presetBox; }

signals:
  void NewLayerSelection(QVector<Layers::Layers_Ui::LayerInfo>& SelectedLayers);
  void LayersDialogCanceled();

public slots:
  // Tells the confirmed rows, or the cancellation, once the dialog is closed.
  void done(int result) override;

private:
  void ApplyPreset(int index);

  QTreeWidget* tree;
  QComboBox* presetBox;
  const Presets* presets = nullptr;
};
