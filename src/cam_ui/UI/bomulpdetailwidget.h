// The pane of one bill of materials of the CAM job editor: name, file-name template and
// its resolution with the extension of the list's format, the list type, the attribute
// switch and the file format, and the export of the output alone, which needs the
// board's schematic. Edits go into the bound item's JSON at once.
#pragma once

#include <QString>
#include <QWidget>

class Job;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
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
  // The extension of the bound output's format; "txt" without one.
  QString CurrentExtension() const;

signals:
  void RequestParseFileName(QString FormattedFileName);
  void RequestProcessJobDetails();

public slots:
  void FileNameResolutionSolved(QString FileNameSolved);

private slots:
  void onClickedGBListType(bool checked);
  void onClikedOutputType(bool checked);
  void on_leName_textEdited(QString NewName);
  void OnFileNameChanged(QString newValue);
  void on_btnExportFile_clicked(bool checked);

private:
  TWIBOMULPJobDetail* job = nullptr;
  QLineEdit* leName = nullptr;
  QLineEdit* leFilename = nullptr;
  QLineEdit* leFilenameResolution = nullptr;
  QRadioButton* rdbParts = nullptr;
  QRadioButton* rdbValues = nullptr;
  QCheckBox* cbListAttributes = nullptr;
  QRadioButton* rdbHTML = nullptr;
  QRadioButton* rdbCSV = nullptr;
  QRadioButton* rdbText = nullptr;
  QPushButton* btnExportFile = nullptr;
};
