#include "cam_ui/camexportwidget.h"

#include "directories.h"
#include "editor/drillpreview.h"
#include "files.h"
#include "kelvoassert.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace CamProcessorWindow {
QPointer<CAMExportWidget>& Current()
{
  static QPointer<CAMExportWidget> window;
  return window;
}
}  // namespace CamProcessorWindow

CAMExportWidget::CAMExportWidget(QWidget* parent) : QMainWindow(parent)
{
  setObjectName(QStringLiteral("CAMExportWidget"));
  setWindowTitle(TR("CAM Processor"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  boardLabel = new QLabel(central);
  boardLabel->setObjectName(QStringLiteral("board"));
  jobLabel = new QLabel(central);
  jobLabel->setObjectName(QStringLiteral("job"));
  layout->addWidget(boardLabel);
  layout->addWidget(jobLabel);
  setCentralWidget(central);
}

void CAMExportWidget::SetBoard(const QString& file)
{
  boardFile = file;
  boardLabel->setText(QDir::toNativeSeparators(file));
}

void CAMExportWidget::LoadJobFromCamFolders()
{
  jobFile = QString::fromLatin1(EmptyCamJobTemplate);
  for (const QString& folder : GetCamDirectories().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QStringList jobs = QDir(folder).entryList({QStringLiteral("*.cam")}, QDir::Files, QDir::Name);
    if (!jobs.isEmpty()) {
      jobFile = QDir(folder).filePath(jobs.first());
      break;
    }
  }
  jobLabel->setText(QDir::toNativeSeparators(jobFile));
}

CAMExportWidget* OpenCamProcessorWindow(const QString& boardFile)
{
  QPointer<CAMExportWidget>& current = CamProcessorWindow::Current();
  delete current.data();
  current = new CAMExportWidget;
  current->SetBoard(boardFile);
  current->LoadJobFromCamFolders();
  current->show();
  return current.data();
}

CAMExportWidget* GetCamProcessorWindow()
{
  return CamProcessorWindow::Current().data();
}
