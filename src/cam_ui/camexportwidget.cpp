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

void CAMExportWidget::LoadJobFromFolders(const QString& folders)
{
  jobFile = QString::fromLatin1(EmptyCamJobTemplate);
  for (const QString& folder : folders.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QStringList jobs = QDir(folder).entryList({QStringLiteral("*.cam")}, QDir::Files, QDir::Name);
    if (!jobs.isEmpty()) {
      jobFile = QDir(folder).filePath(jobs.first());
      break;
    }
  }
  jobLabel->setText(QDir::toNativeSeparators(jobFile));
}
