// JSON CAM jobs: the job document with its output items, the exporters the items make
// and the runner that executes them in order.
#pragma once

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

namespace JSONParser {
// A parsed output item of a job.
class IOutputParser {
public:
  virtual ~IOutputParser() = default;
  virtual std::vector<std::shared_ptr<CamExporter::ICamExporter>> CreateExporters() = 0;
};
}  // namespace JSONParser

class cCamJob {
public:
  cCamJob() = default;
  void SetBoard(oDrawing* board) { this->board = board; }
  oDrawing* GetBoard() const { return board; }
  // True when the header passed its checks and the output items were built.
  bool Parse(const QJsonObject& root);
  const QStringList& GetErrors() const { return errors; }
  const std::vector<std::shared_ptr<JSONParser::IOutputParser>>& GetOutputParsers() const { return outputParsers; }

  QString outputDirectory;

private:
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
