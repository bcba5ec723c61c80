// The pane of one DXF drawing of the CAM job editor: name, file-name template and its
// resolution, and the export of the output alone. For now it shows the output as it
// stands; it reads the bound item and keeps nothing of its own.
#pragma once

#include <QString>
#include <QWidget>

class Job;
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
  void ClearJob();

signals:
  void RequestProcessJobDetails();
  void RequestParseFileName(QString FormattedFileName);

public slots:
  void FileNameResolutionSolved(QString FileNameSolved);

private:
  void ClearFields();

  TWIDxfJobDetail* job = nullptr;
  QLineEdit* leName = nullptr;
  QLineEdit* leFilename = nullptr;
  QLineEdit* leFilePathResolution = nullptr;
  QPushButton* btnExportFile = nullptr;
};
