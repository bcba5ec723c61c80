// Turns the "drawing" output of a JSON CAM job into its DXF exporters, one file per
// element of its "outputs".
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class oDrawing;
class SymbolReplacer;

namespace CamExporter {
class ICamExporter;
}

// Lives for one check or one build of its parser; the exporters own their options
// and files and outlive it.
class cCamDrawingsExporterBuilder {
public:
  cCamDrawingsExporterBuilder() = default;

  // "metric" or "imperial"; any other text writes millimetres.
  void SetUnits(const QString& units) { this->units = units; }
  void SetSymbolReplacer(std::shared_ptr<SymbolReplacer> replacer) { symbolReplacer = std::move(replacer); }

  // Goes through every element even when "outputs" is missing, and does not ask for
  // "signals_on_individual_layers", which only a build needs.
  bool Validate(const QJsonObject& section);
  // Stops at the first refused element; the exporters of the elements before it are
  // still handed out.
  std::vector<std::shared_ptr<CamExporter::ICamExporter>>
  Build(const QJsonObject& section, const QString& outputDirectory, oDrawing* board);

  bool IsValid() const { return valid; }
  QStringList GetErrors() const { return errors; }

private:
  // The element's file name below the output folder, its placeholders expanded.
  QString FileName(const QJsonObject& output, const QString& prefix, oDrawing* board) const;

  QStringList errors;
  bool valid = false;
  QString units;
  std::shared_ptr<SymbolReplacer> symbolReplacer;
};
