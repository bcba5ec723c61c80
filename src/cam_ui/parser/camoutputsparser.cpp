/*
 * Turns the objects of the job's "outputs" array into parsers and keeps those that parse. The
 * constructor fills a table of factories, and ParseOutputs picks from it by "output_type". The
 * board, directory, units and symbol replacer are only copied on to a parser just before it
 * parses, so they must be set before ParseOutputs.
 */
#include "cam_ui/parser/camoutputsparser.h"

#include "cam_ui/parser/assemblyparser.h"
#include "cam_ui/parser/drawingjsonparser.h"
#include "cam_ui/parser/drilljsonparser.h"
#include "cam_ui/parser/gerberjsonparser.h"
#include "cam_ui/parser/symbolreplacer.h"
#include "model/o_board.h"
#include "model/o_drawin.h"

#include <QJsonObject>
#include <QJsonValue>

namespace OutputsParserFactory {
template <typename Parser>
using cCreate = nsDetail::CreateFunction<JSONParser::IOutputParser*, JSONParser::IOutputParser, Parser, void>;
}  // namespace OutputsParserFactory

cCamOutputsParser::cCamOutputsParser(const QJsonArray& outputs) : outputs(outputs)
{
  RegisterParser(QStringLiteral("gerber"), OutputsParserFactory::cCreate<JSONParser::GerberJsonParser>());
  RegisterParser(QStringLiteral("drawing"), OutputsParserFactory::cCreate<JSONParser::cDrawingJsonParser>());
  RegisterParser(QStringLiteral("drill"), OutputsParserFactory::cCreate<JSONParser::cDrillJsonParser>());
  RegisterParser(QStringLiteral("assembly"), OutputsParserFactory::cCreate<JSONParser::AssemblyParser>());
}

void cCamOutputsParser::RegisterParser(const QString& outputType,
                                       std::function<JSONParser::IOutputParser*()> factory)
{
  factories[outputType] = std::move(factory);
}

bool cCamOutputsParser::ParseOutputs()
{
  valid = false;
  errors.clear();
  warnings.clear();
  // The name goes in before the loop because the parsers are all handed this one replacer.
  if (board && symbolReplacer) {
    // The board object answers with its document's name; a drawing of another kind
    // leaves "%N" as it was.
    if (const oBoard* boardObject = board->GetBoard())
      symbolReplacer->SetBoardName(boardObject->GetName());
  }
  bool result = true;
  for (int i = 0; i < outputs.size() && result; ++i) {
    if (!outputs.at(i).isObject())
      continue;
    const QJsonObject output = outputs.at(i).toObject();
    const QString type = output.value(QLatin1String("output_type")).toString();
    // The factory hands over a raw pointer; held here, a refused parser is freed at the end of its
    // turn.
    std::unique_ptr<JSONParser::IOutputParser> parser(CreateOutputParser(factories, type));
    if (!parser) {
      // The result stays true: a job with one good "gerber" output and one unknown type returns
      // true with one error text.
      errors << QStringLiteral("Invalid output type (%1)").arg(type);
      continue;
    }
    parser->SetBoard(board);
    parser->SetOutputDirectory(outputDirectory);
    parser->SetJson(output);
    parser->SetUnits(units);
    parser->SetSymbolReplacer(symbolReplacer);
    if (parser->Parse()) {
      parsers.push_back(std::shared_ptr<JSONParser::IOutputParser>(parser.release()));
      const auto parsed = parsers.back()->GetWarnings();
      warnings.insert(warnings.end(), parsed.begin(), parsed.end());
      continue;
    }
    // A refused output still passes on its warnings, then ends the loop through the result;
    // parsers accepted before it stay in the list.
    errors << parser->GetErrors();
    const auto refused = parser->GetWarnings();
    warnings.insert(warnings.end(), refused.begin(), refused.end());
    result = false;
  }
  valid = result;
  return result;
}
