// The walk over the "outputs" of a JSON CAM job: one output parser per output, chosen
// by its "output_type", kept when it parses.
#pragma once

#include "cam_ui/parser/ioutputparser.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class cCamOutputsParser {
public:
  // Knows "gerber", "drawing", "drill" and "assembly".
  explicit cCamOutputsParser(const QJsonArray& outputs);

  // A key registered again gets the new factory.
  void RegisterParser(const QString& outputType, std::function<JSONParser::IOutputParser*()> factory);

  void SetBoard(oDrawing* board) { this->board = board; }
  void SetOutputDirectory(const QString& directory) { outputDirectory = directory; }
  void SetUnits(const QString& units) { this->units = units; }
  void SetSymbolReplacer(std::shared_ptr<SymbolReplacer> replacer) { symbolReplacer = std::move(replacer); }

  // Stops at the first output that fails; an unknown "output_type" is recorded and
  // skipped, an element that is no object skipped silently.
  bool ParseOutputs();
  std::vector<std::shared_ptr<JSONParser::IOutputParser>> TakeItems() const { return parsers; }
  QStringList GetErrors() const { return errors; }
  std::vector<JSONParser::CAMJobParserWarning> GetWarnings() const { return warnings; }

private:
  QJsonArray outputs;
  JSONParser::cOutputParserFactory factories;
  std::vector<std::shared_ptr<JSONParser::IOutputParser>> parsers;
  bool valid = false;
  QStringList errors;
  std::vector<JSONParser::CAMJobParserWarning> warnings;
  oDrawing* board = nullptr;
  QString outputDirectory;
  QString units;
  std::shared_ptr<SymbolReplacer> symbolReplacer;
};
