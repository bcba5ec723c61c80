// The pane of one pick-and-place output of the CAM job editor: name, file-name template
// and the file names it gives for the front and the back side, and the export of the
// output alone. For now it shows the output as it stands.
#pragma once

#include <QString>
#include <QWidget>

class Job;
class QLineEdit;
class QPushButton;
class TWIPickAndPlaceJobDetail;

class PickAndPlaceDetailWidget : public QWidget {
  Q_OBJECT
public:
  explicit PickAndPlaceDetailWidget(QWidget* parent = nullptr);

  // The JSON text of a new pick-and-place output.
  static QString DefaultJson();

  // Binds and loads; anything but a pick-and-place output detaches the pane.
  void SetJob(Job* item);
  TWIPickAndPlaceJobDetail* GetJob() const { return job; }
  // Nothing without an output.
  void LoadFromJob();
  void ClearJob();

signals:
  void RequestParseFileName(QString FormattedFileName);
  void RequestProcessJobDetails();

public slots:
  // The resolved template with the format's extension, "%BOARDSIDE" as "front" and as
  // "back".
  void FileNameResolutionSolved(QString FileNameSolved);

private:
  void ClearFields();

  TWIPickAndPlaceJobDetail* job = nullptr;
  QLineEdit* leName = nullptr;
  QLineEdit* leFilename = nullptr;
  QLineEdit* leFrontFilename = nullptr;
  QLineEdit* leBackFilename = nullptr;
  QPushButton* btnExportFile = nullptr;
};
