// JSON CAM jobs: the job document with its output items, the exporters the items make
// and the runner that executes them in order.
#pragma once

#include "cam_ui/parser/ioutputparser.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class oDrawing;

// Set while a CAM output run has the board's polygons calculated: polygons on layers
// that the run does not put out are then left uncalculated.
extern bool CamOutputLayersOnly;

namespace CamExporter {
// One output of a job (a Gerber layer file, a drill file, ...).
class ICamExporter {
public:
  virtual ~ICamExporter() = default;
  virtual QStringList GetOutputFiles() const = 0;
  // Failures are reported by the exporter itself.
  virtual void Export() = 0;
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

class cCamExporterRunner {
public:
  void AddExporters(const std::vector<std::shared_ptr<CamExporter::ICamExporter>>& exporters);
  QStringList GetOutputFiles() const;
  void Run();

private:
  std::vector<std::shared_ptr<CamExporter::ICamExporter>> exporters;
};

// Creates the folder of an output file, with every missing parent.
void EnsureOutputDirectory(const QString& outputFile);
