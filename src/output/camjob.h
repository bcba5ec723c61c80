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
#include <utility>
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
  // Called by a run of several exporters before any of them exports: what needs neither
  // the pours nor anything the others do may begin here, on the calling thread, with its
  // pure computation left to background helpers while the pours are calculated. Export
  // writes the same files whether this was called or not.
  virtual void BeginBeforePours() {}
  // Full paths of the files Export writes, known before it runs.
  virtual QStringList GetOutputFiles() const = 0;
  // Brings the list of output files up to date from the files its builder named.
  virtual void SetOutputFileName() = 0;
};
}  // namespace CamExporter

class cCamJob {
public:
  // A placeholder table of its own, which the job's parsers share.
  cCamJob();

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

  // Not owned; the board must outlive the exporters of the job's parsers.
  void SetBoard(oDrawing* board) { this->board = board; }
  oDrawing* GetBoard() const { return board; }
  // The folder that relative file names are resolved against.
  void SetOutputDirectory(const QString& directory) { outputDirectory = directory; }
  QString GetOutputDirectory() const { return outputDirectory; }
  // Runs the job with a table that the caller prepared instead of its own.
  void SetSymbolReplacer(std::shared_ptr<SymbolReplacer> replacer) { symbolReplacer = std::move(replacer); }

  // True when the header passed its checks and every output parsed. On false the
  // parsers of an earlier good parse stay, and the errors say why; texts that did not
  // stop the parse are dropped on success.
  bool Parse(const QJsonObject& root);
  QStringList GetErrors() const { return errors; }
  // Those of the last parse, whatever its outcome.
  std::vector<JSONParser::CAMJobParserWarning> GetWarnings() const { return warnings; }
  // The parsers are shared, not copied.
  std::vector<std::shared_ptr<JSONParser::IOutputParser>> GetOutputParsers() const { return outputParsers; }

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

  QJsonObject job;
  QStringList errors;
  std::vector<std::shared_ptr<JSONParser::IOutputParser>> outputParsers;
  oDrawing* board = nullptr;
  QString outputDirectory;
  std::vector<JSONParser::CAMJobParserWarning> warnings;
  std::shared_ptr<SymbolReplacer> symbolReplacer;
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
  // Never stops early: an exporter that fails has reported it itself. The pours are
  // calculated once for all exporters (cKeptPoursScope), and the holes collected once
  // (cKeptDrillsScope); every exporter may begin its work before the first exports
  // (BeginBeforePours).
  void Run();

private:
  std::list<std::shared_ptr<CamExporter::ICamExporter>> exporters;
};

// Creates the folder of an output file, with every missing parent.
void EnsureOutputDirectory(const QString& outputFile);
