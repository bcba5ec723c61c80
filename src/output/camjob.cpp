#include "output/camjob.h"

#include "files.h"
#include "kelvoassert.h"

#include <QDir>
#include <QFileInfo>

bool CamOutputLayersOnly = false;

bool cCamJob::Parse(const QJsonObject& root)
{
  Q_UNUSED(root);
  errors.clear();
  outputParsers.clear();
  // The job header and output readers arrive with the CAM processor; until then no
  // job can be run, and saying so is better than writing nothing and reporting success.
  errors.append(TR("This version of the CAM processor cannot run JSON CAM jobs yet."));
  return false;
}

void cCamExporterRunner::AddExporters(std::vector<std::shared_ptr<CamExporter::ICamExporter>> exporters)
{
  // A Gerber output whose builder failed after a good parse hands a null exporter:
  // there is nothing to name or run.
  for (auto& exporter : exporters) {
    if (!exporter)
      continue;
    this->exporters.push_back(exporter);
    exporter->SetOutputFileName();
  }
}

QStringList cCamExporterRunner::GetOutputFiles() const
{
  QStringList files;
  for (const auto& exporter : exporters)
    files += exporter->GetOutputFiles();
  return files;
}

QStringList cCamExporterRunner::GetOutputDirectories() const
{
  QStringList folders;
  for (const auto& exporter : exporters) {
    for (const QString& file : exporter->GetOutputFiles()) {
      const QString folder = QFileInfo(file).absolutePath();
      if (!folders.contains(folder, Qt::CaseSensitive))
        folders.append(folder);
    }
  }
  return folders;
}

void cCamExporterRunner::Run()
{
  for (const auto& exporter : exporters)
    exporter->Export();
}

void EnsureOutputDirectory(const QString& outputFile)
{
  const QString folder = GetDirectoryPart(outputFile);
  if (!folder.isEmpty() && !QDir(folder).exists())
    QDir().mkpath(folder);
}
