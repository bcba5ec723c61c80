// The pane of an Auto-Excellon output of the CAM job editor, which writes one drill
// file per drill span of the board: its name, file-name template, mirror, rotation and
// offsets, the file each span gets and the export of the output alone. Every edit is
// written into the bound item's JSON at once; loading writes nothing.
#pragma once

#include "cam_ui/UI/detailpaneform.h"

#include <QMetaType>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

class Job;
class QLineEdit;
class QPushButton;
class QTableView;
class TWIAutoExcellonJobDetail;

// One file of an Auto-Excellon output: the drill span and its resolved name.
struct FileNameByLayerInfo {
  int32_t fromLayer = 0;
  int32_t toLayer = 0;
  QString fileName;
};
Q_DECLARE_METATYPE(FileNameByLayerInfo)

class AutoExcellonDetailsWidget : public QWidget {
  Q_OBJECT
public:
  explicit AutoExcellonDetailsWidget(QWidget* parent = nullptr);

  // The JSON text of a new Auto-Excellon output.
  static QString DefaultJson();

  // Anything but an Auto-Excellon output detaches the pane.
  void SetJob(Job* item);
  TWIAutoExcellonJobDetail* GetJob() const { return job; }
  // Asks for the files of the spans also without an output.
  void LoadFromJob();
  QTableView* GetFileTable() const { return tvFilesToGenerate; }
  void ShowAdvancedOptions(bool show);

signals:
  void RequestProcessJobDetails();
  void RequestAutoDrillFilesListByLayersOnBoard();

public slots:
  // The rows "From", "To" and "Resolved Filename", in the order given.
  void SetAutoDrillFileList(std::vector<FileNameByLayerInfo> AutoDrillFileInfoList);

private slots:
  void on_cbMirrorHorizontal_clicked(bool Checked);
  void on_cbMirrorVertical_clicked(bool Checked);
  void on_cbRotate_clicked(bool Checked);
  void on_tbtnAdvancedOptions_clicked(bool Checked);
  void OnFileNameChanged(QString NewValue);
  void OnNameChanged(QString NewValue);
  void onOffsetXUpdated(double NewValue);
  void onOffsetYUpdated(double NewValue);

private:
  void ResetTableView();
  void StoreAdvancedOptions();

  TWIAutoExcellonJobDetail* job = nullptr;
  QLineEdit* leName = nullptr;
  QLineEdit* leFilename = nullptr;
  QTableView* tvFilesToGenerate = nullptr;
  QPushButton* btnExportFile = nullptr;
  CamDetailPaneForm::tAdvancedOptions advanced;
};
