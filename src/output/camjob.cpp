#include "output/camjob.h"

#include "cam_ui/parser/camoutputsparser.h"
#include "cam_ui/parser/symbolreplacer.h"
#include "cam_ui/processor/drillcollector.h"
#include "files.h"
#include "kelvoassert.h"
#include "model/o_board.h"

#include <QDir>
#include <QFileInfo>

bool CamOutputLayersOnly = false;

cCamJob::cCamJob() : symbolReplacer(std::make_shared<SymbolReplacer>()) {}

bool cCamJob::Parse(const QJsonObject& root)
{
  job = root;
  errors.clear();
  warnings.clear();
  SetHeaderObject(job);
  const bool headerGood = ParseHeader();
  cCamOutputsParser outputs(GetOutputsArray());
  outputs.SetBoard(board);
  outputs.SetOutputDirectory(outputDirectory);
  outputs.SetUnits(GetUnits());
  outputs.SetSymbolReplacer(symbolReplacer);
  const bool good = headerGood && outputs.ParseOutputs();
  if (good) {
    outputParsers = outputs.TakeItems();
  } else {
    errors << GetHeaderErrors();
    errors << outputs.GetErrors();
  }
  const auto found = outputs.GetWarnings();
  warnings.insert(warnings.end(), found.begin(), found.end());
  return good;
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
  // The Gerber and DXF exporters each need every pour; the board stays as it is for the
  // whole run, so the first calculation serves them all; so do the holes its drill
  // files, DXF drawings and job files collect.
  const cKeptPoursScope keptPours;
  const cKeptDrillsScope keptDrills;
  // The board's copper that the pours do not change can be worked on while the first
  // exporter calculates them.
  for (const auto& exporter : exporters)
    exporter->BeginBeforePours();
  for (const auto& exporter : exporters)
    exporter->Export();
}

void EnsureOutputDirectory(const QString& outputFile)
{
  const QString folder = GetDirectoryPart(outputFile);
  if (!folder.isEmpty() && !QDir(folder).exists())
    QDir().mkpath(folder);
}
