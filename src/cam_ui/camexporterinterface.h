// The controller of the CAM processor window: the window with the board and the job it
// starts on. The control panel creates it and keeps the one shown.
#pragma once

#include "cam_ui/camexportwidget.h"

#include <QString>

class QWidget;

// What a CAM processor window starts on: the board's file, how the job is opened and
// the drawing's name.
struct tCamJobRecord {
  // The value an editor's CAM command opens a window with.
  static constexpr int FromEditor = 0x100;

  QString path;
  int flags = 0;
  QString name;
};

class cCamExporterInterface : public CAMExportWidget {
  Q_OBJECT
public:
  cCamExporterInterface(const tCamJobRecord& record, QWidget* parent = nullptr);

  const tCamJobRecord& GetRecord() const { return record; }
  // The folders the job is taken from, separated by ";" as the CAM folder setting
  // holds them: the first ".cam" file of the first folder that has one.
  void SetCamFolderText(const QString& folders);
  QString GetCamFolderText() const { return camFolders; }
  // Shows the job as its file holds it: the window's tree and header take it over.
  void ShowJobFile(const QString& path);

private:
  tCamJobRecord record;
  QString camFolders;
};
