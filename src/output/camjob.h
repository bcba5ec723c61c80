// JSON CAM jobs: the job document with its output items, the exporters the items make
// and the runner that executes them in order.
#pragma once

#include "cam_ui/parser/ioutputparser.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <list>
#include <memory>
#include <vector>

class oDrawing;

// Set while a CAM output run has the board's polygons calculated: polygons on layers
// that the run does not put out are then left uncalculated.
extern bool CamOutputLayersOnly;

namespace CamExporter {
// One output of a job (a Gerber layer file, a drill file, ...), always held by shared
// pointers.
class ICamExporter {
public:
  virtual ~ICamExporter() = default;
  // Writes all files of the exporter; failures are reported by the exporter itself.
  virtual void Export() = 0;
  // Full paths of the files Export writes, known before it runs.
  virtual QStringList GetOutputFiles() const = 0;
  // Brings the list of output files up to date from the files its builder named.
  virtual void SetOutputFileName() = 0;
};
}  // namespace CamExporter

class cCamJob {
public:
  cCamJob() = default;

  // The header checks of the job object (its top-level keys). Texts about "type",
  // "timestamp", "description" and "outputs" do not stop the header; bad "units",
  // "output_type" or "author" do.
  void SetHeaderObject(const QJsonObject& job) { headerObject = job; }
  bool ParseHeader();
  QStringList GetHeaderErrors() const { return headerErrors; }
  // "outputs" of the job; empty when it is missing or no array.
  QJsonArray GetOutputsArray() const;
  // The unit word of the last good units check, "imperial" before any.
  QString GetUnits() const { return units; }
  // The description in the user interface's language, else in English.
  QString GetDescription() const;

  void SetBoard(oDrawing* board) { this->board = board; }
  oDrawing* GetBoard() const { return board; }
  // True when the header passed its checks and the output items were built.
  bool Parse(const QJsonObject& root);
  const QStringList& GetErrors() const { return errors; }
  const std::vector<std::shared_ptr<JSONParser::IOutputParser>>& GetOutputParsers() const { return outputParsers; }

  QString outputDirectory;

private:
  bool CheckStringValue(const char* key, const char* message);
  bool CheckDescription();
  bool CheckUnits();
  bool CheckOutputType();
  bool CheckAuthor();
  bool CheckOutputs();

  // The header part comes first: it is constructed before the rest of the job.
  QString units = QStringLiteral("imperial");
  QJsonObject headerObject;
  QStringList headerErrors;
  bool headerValid = false;

  oDrawing* board = nullptr;
  QStringList errors;
  std::vector<std::shared_ptr<JSONParser::IOutputParser>> outputParsers;
};

// Collects the exporters of one job run, says which files and folders the run makes,
// and runs the exporters one after the other.
class cCamExporterRunner {
public:
  // Each exporter names its files as it is added; a null one is left out.
  void AddExporters(std::vector<std::shared_ptr<CamExporter::ICamExporter>> exporters);
  int GetExporterCount() const { return static_cast<int>(exporters.size()); }
  // The files of all exporters in order, duplicates kept.
  QStringList GetOutputFiles() const;
  // The absolute folders of those files, each once, in order of first appearance.
  QStringList GetOutputDirectories() const;
  // Never stops early: an exporter that fails has reported it itself.
  void Run();

private:
  std::list<std::shared_ptr<CamExporter::ICamExporter>> exporters;
};

// Creates the folder of an output file, with every missing parent.
void EnsureOutputDirectory(const QString& outputFile);
