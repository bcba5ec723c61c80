// The pane of one Excellon output of the CAM job editor: name, file name, the layer
// span it drills and the export of the output alone. For now it shows the output as
// it stands; it reads the bound item and keeps nothing of its own.
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

class Job;
class QLineEdit;
class QPushButton;
class TWIExcellonJobDetail;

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
  // The span of the bound output; 0 where it names none.
  unsigned int GetFromLayer() const { return fromLayer; }
  unsigned int GetToLayer() const { return toLayer; }
  // Whether the drill preview draws the board's shape.
  bool IsBoardShapeChecked() const { return true; }
  void SetPreviewImage(const QPixmap& picture) { preview = picture; }
  QPixmap GetPreviewImage() const { return preview; }

signals:
  void RequestProcessJobDetails();
  void LayerSelectionChanged();
  void RequestParseFileName(QString FormattedFileName);
  void RequestDrillBoardPreview(unsigned int FromLayer, unsigned int toLayer, const Job* CurrentJob);

public slots:
  void FileNameResolutionSolved(QString FileNameSolved);

private:
  void ClearFields();

  TWIExcellonJobDetail* job = nullptr;
  unsigned int fromLayer = 0;
  unsigned int toLayer = 0;
  QPixmap preview;
  QLineEdit* leName = nullptr;
  QLineEdit* leFilename = nullptr;
  QLineEdit* leLayers = nullptr;
  QLineEdit* leFilePathResolution = nullptr;
  QPushButton* btnExportFile = nullptr;
};
