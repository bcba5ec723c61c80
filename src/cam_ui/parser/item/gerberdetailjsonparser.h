// The warnings the CAM job window shows on one Gerber output item: cream layers
// dropped by the assembly variant and copper layers the layer stack does not have.
#pragma once

#include "cam_ui/parser/ioutputparser.h"

namespace JSONParser {

// Never fails and has no errors; it makes no exporters.
class cGerberDetailJsonParser : public IOutputParser {
public:
  void SetJson(const QJsonObject& output) override { item = output; }
  bool Parse() override;
  bool IsValid() const override { return valid; }
  QStringList GetErrors() const override { return errors; }
  std::vector<CAMJobParserWarning> GetWarnings() const override { return warnings; }
  std::vector<std::shared_ptr<CamExporter::ICamExporter>> CreateExporters() override { return {}; }
  void SetBoard(oDrawing* board) override { this->board = board; }
  void SetOutputDirectory(const QString& directory) override { outputDirectory = directory; }
  void SetUnits(const QString& units) override { this->units = units; }
  void SetSymbolReplacer(std::shared_ptr<SymbolReplacer> replacer) override
  {
    symbolReplacer = std::move(replacer);
  }

private:
  QStringList errors;
  std::vector<CAMJobParserWarning> warnings;
  QJsonObject item;
  bool valid = false;
  oDrawing* board = nullptr;
  QString outputDirectory;
  QString units = QStringLiteral("metric");
  std::shared_ptr<SymbolReplacer> symbolReplacer;
};

} // namespace JSONParser
