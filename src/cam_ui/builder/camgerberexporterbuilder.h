// Turns the "gerber" output of a JSON CAM job into its Gerber X2 exporter: the header
// settings, the job file under the output's prefix, and one layer file per item of
// its "outputs".
#pragma once

#include <QDir>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class IUnitConverter;
class oDrawing;
class SymbolReplacer;
struct cGerberX2LayerConfig;

namespace CamExporter {
class ICamExporter;
}

// Lives for one check or one build of its parser; the exporter, with the header, the
// job file and the layer configurations, outlives it.
class cCamGerberExporterBuilder {
public:
  cCamGerberExporterBuilder();
  ~cCamGerberExporterBuilder();
  cCamGerberExporterBuilder(const cCamGerberExporterBuilder&) = delete;
  cCamGerberExporterBuilder& operator=(const cCamGerberExporterBuilder&) = delete;

  // The job's units ("metric" or "imperial"): the unit of the offsets, whatever unit
  // the output itself writes in.
  void SetUnits(const QString& units) { this->units = units; }
  void SetSymbolReplacer(std::shared_ptr<SymbolReplacer> replacer) { symbolReplacer = std::move(replacer); }

  // Null, with the errors set, when the header or an item is refused.
  std::unique_ptr<CamExporter::ICamExporter> Build(oDrawing* board, const QJsonObject& output,
                                                   const QString& outputDirectory);
  // The answer is the result; the item errors come before the header's. With the
  // board, its file names are those the run would write.
  bool Validate(const QJsonObject& output, oDrawing* board = nullptr);
  bool IsValid() const { return valid; }
  QStringList GetErrors() const { return errors; }

  // Stops at the first refused item; no list then.
  std::optional<std::vector<cGerberX2LayerConfig>> ParseOutputs(const QJsonObject& output);
  // "filename_prefix" without white space at its ends; empty when it is no text.
  static QString GetFilenamePrefix(const QJsonObject& output);
  // The name of the job file below the output directory, from the prefix as written:
  // no placeholder in it is replaced.
  static QString JobFilePath(const QString& prefix);
  // The copper layers (1 to 16) that an item of "outputs" draws and the board's layer
  // stack, given by its copper layers, lacks: ascending, each once.
  static std::vector<uint32_t> AbsentCopperLayers(const QJsonObject& item, const std::vector<uint32_t>& boardCopper);
  // A copper item that draws copper layers but none of the board's: its file would
  // show a board house copper, or the rings of through pads, on a layer the board
  // does not have. Such items are read and checked but write no file.
  static bool IsCopperOfAbsentLayers(const QJsonObject& item, const std::vector<uint32_t>& boardCopper);

private:
  oDrawing* board = nullptr;
  QDir outputDirectory;
  QStringList errors;
  bool valid = false;
  QString units;
  std::unique_ptr<IUnitConverter> unitConverter;
  std::shared_ptr<SymbolReplacer> symbolReplacer;
};
