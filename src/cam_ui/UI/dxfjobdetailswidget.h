// The pane of one DXF drawing of the CAM job editor: name, file-name template and its
// resolution, whether the DXF layers follow the copper layers alone or each signal on
// each layer, and the export of the output alone. Edits are written into the bound
// item's JSON at once; loading writes nothing.
#pragma once

#include <QString>
#include <QWidget>

class Job;
class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class TWIDxfJobDetail;

class DxfJobDetailsWidget : public QWidget {
  Q_OBJECT
public:
  explicit DxfJobDetailsWidget(QWidget* parent = nullptr);

  // The JSON text of a new DXF output.
  static QString DefaultJson();

  // Anything but a DXF output detaches the pane.
  void SetJob(Job* item);
  TWIDxfJobDetail* GetJob() const { return job; }
  void LoadFromJob();
  // The resolved path stays until the next resolution.
  void ClearJob();

signals:
  void RequestProcessJobDetails();
  void RequestParseFileName(QString FormattedFileName);

public slots:
  void FileNameResolutionSolved(QString FileNameSolved);

private slots:
  void OnFileNameChanged(QString NewValue);
  void OnNameChanged(QString NewValue);
  void OnOrganizeByChanged(int Index);

private:
  void ClearFields();
  void SetFileName(const QString& format);
  void StoreValue(const QString& key, const QJsonValue& value);

  TWIDxfJobDetail* job = nullptr;
  QLineEdit* leName = nullptr;
  QLineEdit* leFilename = nullptr;
  QLineEdit* leFilePathResolution = nullptr;
  QComboBox* cbOrganizeBy = nullptr;
  QPushButton* btnExportFile = nullptr;
  QAction* actionOrganizeByLayers = nullptr;
  QAction* actionSignals_And_Layers = nullptr;
  QAction* actionExport_DXF = nullptr;
};
