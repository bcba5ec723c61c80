// The pane of one Gerber output of the CAM job editor: the output's name, file name and
// layers, the board shape and cutout switches, and the export of the output alone.
// For now it shows the output as it stands; it reads the bound item and keeps nothing
// of its own.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class Job;
class QCheckBox;
class QLineEdit;
class QPixmap;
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
  QStringList presets;
  QLineEdit* leSectionName = nullptr;
  QLineEdit* leFilename = nullptr;
  QLineEdit* leFilePathResolution = nullptr;
  QCheckBox* cbIncludeBoardShape = nullptr;
  QCheckBox* cbIncludeMillingInfo = nullptr;
  QToolButton* btnEditLayer = nullptr;
  QPushButton* btnExportFile = nullptr;
};
