#include "synchalcyn_ui/halcynwindows.h"

#include "kelvoassert.h"

#include <QLabel>
#include <QVBoxLayout>

cPublishHalcynWindow::cPublishHalcynWindow(oHalcynTeamModel* model, QWidget* parent)
  : cDialog(parent, TR("Publish to Halcyn Team"), DialogNoOk), model(model)
{
  setObjectName(QStringLiteral("PublishHalcyn"));
  if (QVBoxLayout* layout = GetContentLayout())
    layout->addWidget(new QLabel(TR("The board's files are published to its Halcyn team space."), this));
}

cSyncHalcynWindow::cSyncHalcynWindow(oHalcynSyncModel* model, QWidget* parent)
  : cDialog(parent, TR("Halcyn360"), DialogNoOk), model(model)
{
  setObjectName(QStringLiteral("SyncHalcyn"));
  if (QVBoxLayout* layout = GetContentLayout())
    layout->addWidget(new QLabel(TR("The board is pushed to its Halcyn PCB and changes made there are pulled back."), this));
}
