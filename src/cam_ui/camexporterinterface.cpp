#include "cam_ui/camexporterinterface.h"

#include "languages.h"
#include "output/jsonloader.h"

#include <QFile>
#include <QFileInfo>

cCamExporterInterface::cCamExporterInterface(const tCamJobRecord& record, QWidget* parent)
    : CAMExportWidget(parent), record(record)
{
  SetUiLanguage(GetUiLanguage().toUpper());
  SetBoard(record.path);
}

void cCamExporterInterface::SetCamFolderText(const QString& folders)
{
  camFolders = folders;
  LoadJobFromFolders(folders);
  ShowJobFile(GetJobFile());
}

void cCamExporterInterface::ShowJobFile(const QString& path)
{
  QFile file(path);
  cJsonLoader loader;
  if (!loader.LoadFile(file))
    return;
  StopModificationCheck();
  ResetJobView();
  ClearAllContainers(true);
  SetJobFilePath(path);
  SetJobFileName(QFileInfo(path).fileName());
  SetCamJob(loader.GetRootObject());
  StartModificationCheck();
  RefreshOutputWarnings();
}
