// The pane of one pick-and-place output of the CAM job editor: name, file type, file-name
// template and the file names it gives for the front and the back side, and the export
// of the output alone. Edits go into the bound item's JSON at once; the editor resolves
// the placeholders.
#pragma once

#include <QString>
#include <QWidget>

class Job;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TWIPickAndPlaceJobDetail;

class PickAndPlaceDetailWidget : public QWidget {
  Q_OBJECT
public:
  explicit PickAndPlaceDetailWidget(QWidget* parent = nullptr);

  // The JSON text of a new pick-and-place output.
  static QString DefaultJobJson();

  // Stores the item and loads it.
  void SetJobItem(TWIPickAndPlaceJobDetail* item);
  // Nothing without an item.
  void Refresh();

  // The editor's common pane binding: anything but a pick-and-place output detaches the
  // pane; loading is left to LoadFromJob.
  void SetJob(Job* item);
  TWIPickAndPlaceJobDetail* GetJob() const { return job; }
  void LoadFromJob() { Refresh(); }
  void ClearJob();

signals:
  void RequestParseFileName(QString FormattedFileName);
  void RequestProcessJobDetails();

public slots:
  // The resolved template with the format's extension, "%BOARDSIDE" as "front" and as
  // "back".
  void FileNameResolutionSolved(QString FileNameSolved);
  void OnFileNameChanged(QString newValue);
  void onClikedOutputType(bool checked);
  void on_btnExportFile_clicked();
  void on_leName_textEdited(QString NewName);

private:
  TWIPickAndPlaceJobDetail* job = nullptr;
  QLineEdit* leName = nullptr;
  QRadioButton* rdbCSV = nullptr;
  QRadioButton* rdbText = nullptr;
  QLineEdit* leFilename = nullptr;
  QLineEdit* leFrontFilename = nullptr;
  QLineEdit* leBackFilename = nullptr;
  QPushButton* btnExportFile = nullptr;
};
