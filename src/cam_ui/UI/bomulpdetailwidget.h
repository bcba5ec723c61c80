// The pane of one bill of materials of the CAM job editor: name, file-name template and
// its resolution with the extension of the list's format, and the export of the output
// alone, which needs the board's schematic. For now it shows the output as it stands.
#pragma once

#include <QString>
#include <QWidget>

class Job;
class QLineEdit;
class QPushButton;
class TWIBOMULPJobDetail;

class BOMULPDetailWidget : public QWidget {
  Q_OBJECT
public:
  explicit BOMULPDetailWidget(QWidget* parent = nullptr);

  // The JSON text of a new bill of materials.
  static QString DefaultJson();

  // Binds and loads; anything but a bill of materials detaches the pane.
  void SetJob(Job* item);
  TWIBOMULPJobDetail* GetJob() const { return job; }
  void LoadFromJob();
  void SetExportEnabled(bool enabled);
  bool IsExportEnabled() const;

signals:
  void RequestParseFileName(QString FormattedFileName);
  void RequestProcessJobDetails();

public slots:
  void FileNameResolutionSolved(QString FileNameSolved);

private:
  TWIBOMULPJobDetail* job = nullptr;
  QLineEdit* leName = nullptr;
  QLineEdit* leFilename = nullptr;
  QLineEdit* leFilenameResolution = nullptr;
  QPushButton* btnExportFile = nullptr;
};
