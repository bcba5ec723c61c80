// The pane of one Excellon output of the CAM job editor: name, file name, the layer
// span it drills, the kinds of drill it holds, mirror, rotation and offsets, a preview
// of its drills and the export of the output alone. Every edit is written into the
// bound item's JSON at once; loading an output writes nothing but the drill kinds it
// lacks.
#pragma once

#include "cam_ui/UI/detailpaneform.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

class Job;
class QAction;
class QCheckBox;
class QComboBox;
class QGraphicsScene;
class QLineEdit;
class QPushButton;
class QResizeEvent;
class QToolButton;
class QWidget;
class TWIExcellonJobDetail;
class UnitsViewerWidget;
class cZoomableGraphicsView;

class ExcellonDetailsWidget : public QWidget {
  Q_OBJECT
public:
  explicit ExcellonDetailsWidget(QWidget* parent = nullptr);

  // The JSON text of a new Excellon output.
  static QString DefaultJson();

  // Anything but an Excellon output detaches the pane.
  void SetJob(Job* item);
  TWIExcellonJobDetail* GetJob() const { return job; }
  void LoadFromJob();
  void ClearJob();
  // The layers of the current From and To entries; 0 for a list without one.
  unsigned int GetFromLayer() const;
  unsigned int GetToLayer() const;
  bool IsBoardShapeChecked() const;
  // A null picture empties the preview; the last one stays through ClearJob.
  void SetPreviewImage(const QPixmap& picture);
  QPixmap GetPreviewImage() const { return preview; }
  cZoomableGraphicsView* GetPreviewView() const { return previewView; }
  void ShowAdvancedOptions(bool show);

signals:
  void RequestProcessJobDetails();
  void LayerSelectionChanged();
  void RequestParseFileName(QString FormattedFileName);
  void RequestDrillBoardPreview(unsigned int FromLayer, unsigned int toLayer, const Job* CurrentJob);

public slots:
  void FileNameResolutionSolved(QString FileNameSolved);

protected slots:
  void resizeEvent(QResizeEvent* event) override;

private slots:
  void on_cbMirrorHorizontal_clicked(bool Checked);
  void on_cbMirrorVertical_clicked(bool Checked);
  void on_cbRotate_clicked(bool Checked);
  void on_tbtnAdvancedOptions_clicked(bool Checked);
  void on_cbBoardShape_clicked(bool Checked);
  void onOffsetXUpdated(double NewValue);
  void onOffsetYUpdated(double NewValue);
  void OnFileNameChanged(QString NewValue);
  void OnNameChanged(QString NewValue);
  void OnViaSelectionChanged(int State);
  void OnPthSelectionChanged(int State);
  void OnNpthSelectionChanged(int State);

private:
  void BuildForm();
  void SetUpPreview();
  void ClearFields();
  void StoreAdvancedOptions();
  void UpdateResolvedFileName();
  void StoreSpan(unsigned int from, unsigned int to);
  void StoreDrillKind(const QString& key, int state);
  void StoreText(const QString& key, const QString& value);
  void RequestPreview();

  TWIExcellonJobDetail* job = nullptr;
  QPixmap preview;
  QGraphicsScene* scene = nullptr;
  cZoomableGraphicsView* previewView = nullptr;
  QLineEdit* leName = nullptr;
  QLineEdit* leFilename = nullptr;
  QLineEdit* leFilePathResolution = nullptr;
  QComboBox* cbFromLayer = nullptr;
  QComboBox* cbTo = nullptr;
  QCheckBox* cbVias = nullptr;
  QCheckBox* cbPTH = nullptr;
  QCheckBox* cbNPTH = nullptr;
  QCheckBox* cbBoardShape = nullptr;
  QPushButton* btnExportFile = nullptr;
  CamDetailPaneForm::tAdvancedOptions advanced;
  QAction* actionExport_Excellon = nullptr;
};
