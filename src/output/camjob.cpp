#include "output/camjob.h"

#include "files.h"
#include "kelvoassert.h"

#include <QDir>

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

void cCamExporterRunner::AddExporters(const std::vector<std::shared_ptr<CamExporter::ICamExporter>>& exporters)
{
  this->exporters.insert(this->exporters.end(), exporters.begin(), exporters.end());
}

QStringList cCamExporterRunner::GetOutputFiles() const
{
  QStringList files;
  for (const auto& exporter : exporters)
    files += exporter->GetOutputFiles();
  return files;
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
