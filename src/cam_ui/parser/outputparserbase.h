// What every output parser of a JSON CAM job keeps: its output, the job's settings it
// was handed, and the outcome of its last Parse.
#pragma once

#include "cam_ui/parser/ioutputparser.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace JSONParser {

class cOutputParserBase : public IOutputParser {
public:
  // The units a parser assumes until the job hands over its own.
  explicit cOutputParserBase(QString units) : units(std::move(units)) {}

  void SetJson(const QJsonObject& output) override { element = output; }
  bool IsValid() const override { return valid; }
  QStringList GetErrors() const override { return errors; }
  std::vector<CAMJobParserWarning> GetWarnings() const override { return warnings; }
  void SetBoard(oDrawing* board) override { this->board = board; }
  void SetOutputDirectory(const QString& directory) override { outputDirectory = directory; }
  void SetUnits(const QString& units) override { this->units = units; }
  void SetSymbolReplacer(std::shared_ptr<SymbolReplacer> replacer) override { symbolReplacer = std::move(replacer); }

protected:
  // The exporters a fresh builder makes of the output; a refusal's reasons join the
  // errors, and what was made before it is still handed back.
  template <class Builder> std::vector<std::shared_ptr<CamExporter::ICamExporter>> BuildExporters()
  {
    Builder builder;
    builder.SetUnits(units);
    builder.SetSymbolReplacer(symbolReplacer);
    std::vector<std::shared_ptr<CamExporter::ICamExporter>> exporters = builder.Build(element, outputDirectory, board);
    if (!builder.IsValid())
      errors << builder.GetErrors();
    return exporters;
  }

  QStringList errors;
  std::vector<CAMJobParserWarning> warnings;
  QJsonObject element;
  bool valid = false;
  oDrawing* board = nullptr;
  QString outputDirectory;
  QString units;
  std::shared_ptr<SymbolReplacer> symbolReplacer;
};

}  // namespace JSONParser
