// The pane of one Gerber output of the CAM job editor: the output's name, file name and
// layers, the board shape and cutout switches, and the export of the output alone.
// For now it shows the output as it stands; it reads the bound item and keeps nothing
// of its own.
#pragma once

#include "cam_ui/editlayersdialog.h"

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <vector>

class Job;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TWIGerberJobDetail;

class GerberJobDetailsWidget : public QWidget {
  Q_OBJECT
public:
  explicit GerberJobDetailsWidget(QWidget* parent = nullptr);

  // The JSON text of a new output of the file function (one of the pane's 24 names),
  // without its advanced options; an empty text for any other name.
  static QString GetDefaultOutputJson(const QString& fileFunction);

  // Anything but a Gerber output detaches the pane.
  void SetJob(Job* item);
  TWIGerberJobDetail* GetJob() const { return job; }
  void LoadFromJob();
  void ClearJob();
  // The layer numbers of the bound output, in its order.
  std::vector<unsigned int> GetLayerNumbers() const { return layers; }
  bool IsBoardShapeIncluded() const;
  bool IsCutoutsIncluded() const;
  void SetEditLayersEnabled(bool enabled);
  void SetLayerPresets(const QStringList& names) { presets = names; }
  QStringList GetLayerPresets() const { return presets; }

  // The controller's answers: the rendered preview, the entries of the output's layers,
  // and a new layer selection, which the output takes as its "layers" in that order.
  void SetPreviewImage(const QPixmap& picture) { preview = picture; }
  QPixmap GetPreviewImage() const { return preview; }
  void SetLayers(const QVector<Layers::Layers_Ui::LayerInfo>& entries) { layerEntries = entries; }
  void ApplyLayerSelection(const QVector<Layers::Layers_Ui::LayerInfo>& entries);
  QVector<Layers::Layers_Ui::LayerInfo> GetLayerEntries() const { return layerEntries; }

signals:
  void NewEditLayerWindow(std::vector<unsigned int> LayersNumber);
  void RequestLayerPreset(QString Preset, std::vector<unsigned int> CurrentLayersNumber);
  void RequestNewBoardPreview(std::vector<unsigned int> SelectedLayers, bool IncludeBoardOutline,
                              bool IncludeMillingInfo, const Job* Rotator);
  void RequestParsedLayersInfo(std::vector<unsigned int> LayersNumber);
  void RequestProcessJobDetails();
  void RequestExportImage(QPixmap Image);
  void RequestParseFileName(QString FormattedFileName);

public slots:
  void FileNameResolutionSolved(QString FileNameSolved);

private:
  void ClearFields();

  TWIGerberJobDetail* job = nullptr;
  std::vector<unsigned int> layers;
  QVector<Layers::Layers_Ui::LayerInfo> layerEntries;
  QPixmap preview;
  QStringList presets;
  QLineEdit* leSectionName = nullptr;
  QLineEdit* leFilename = nullptr;
  QLineEdit* leFilePathResolution = nullptr;
  QCheckBox* cbIncludeBoardShape = nullptr;
  QCheckBox* cbIncludeMillingInfo = nullptr;
  QToolButton* btnEditLayer = nullptr;
  QPushButton* btnExportFile = nullptr;
};
