#include "cam_ui/camexporterinterface.h"

cCamExporterInterface::cCamExporterInterface(const tCamJobRecord& record, QWidget* parent)
  : CAMExportWidget(parent), record(record)
{
  SetBoard(record.path);
}

void cCamExporterInterface::SetCamFolderText(const QString& folders)
{
  camFolders = folders;
  LoadJobFromFolders(folders);
}
