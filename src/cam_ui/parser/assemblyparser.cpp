#include "cam_ui/parser/assemblyparser.h"

#include "cam_ui/parser/item/assemblyitemparsers.h"
#include "cam_ui/parser/symbolreplacer.h"
#include "kelvoassert.h"
#include "output/camjob.h"

#include <QJsonArray>
#include <QJsonValue>

namespace JSONParser {

AssemblyParser::AssemblyParser() : cOutputParserBase(QStringLiteral("metric"))
{
  itemFactory[QStringLiteral("bom")] = nsDetail::CreateFunction<IOutputParser*, IOutputParser, cBOMULPJsonParser>();
  itemFactory[QStringLiteral("pick_and_place")] =
      nsDetail::CreateFunction<IOutputParser*, IOutputParser, cPickAndPlaceJsonParser>();
}

bool AssemblyParser::Parse()
{
  valid = ParseItems();
  return valid;
}

bool AssemblyParser::ParseItems()
{
  const QJsonArray outputs = element.value(QLatin1String("outputs")).toArray();
  KELVO_ASSERT(symbolReplacer);
  if (symbolReplacer)
    symbolReplacer->Set(QStringLiteral("%ASSEMBLYPREFIX"), element.value(QLatin1String("filename_prefix")).toString());
  // Each pass, the one before the exporters are made too, says everything anew: a
  // text repeated there would read as a new failure.
  items.clear();
  errors.clear();
  warnings.clear();
  for (const QJsonValue& value : outputs) {
    const QJsonObject item = value.toObject();
    if (item.isEmpty())
      continue;
    const QString type = item.value(QLatin1String("type")).toString();
    std::unique_ptr<IOutputParser> parser(CreateOutputParser(itemFactory, type));
    if (!parser) {
      errors << QStringLiteral("Invalid output type (%1)").arg(type);
      // A job that parses passes its errors on to nobody: the warning tells the user
      // that this item is left out.
      warnings.push_back({0, TR("Invalid output type (%1)").arg(type)});
      continue;
    }
    parser->SetBoard(board);
    parser->SetOutputDirectory(outputDirectory);
    parser->SetJson(item);
    parser->SetUnits(units);
    parser->SetSymbolReplacer(symbolReplacer);
    const bool parsed = parser->Parse();
    const std::vector<CAMJobParserWarning> itemWarnings = parser->GetWarnings();
    warnings.insert(warnings.end(), itemWarnings.begin(), itemWarnings.end());
    if (!parsed) {
      errors << parser->GetErrors();
      return false;
    }
    items.push_back(std::shared_ptr<IOutputParser>(parser.release()));
  }
  return true;
}

std::vector<std::shared_ptr<CamExporter::ICamExporter>> AssemblyParser::CreateExporters()
{
  std::vector<std::shared_ptr<CamExporter::ICamExporter>> exporters;
  if (!ParseItems())
    return exporters;
  for (const auto& item : items) {
    const auto made = item->CreateExporters();
    exporters.insert(exporters.end(), made.begin(), made.end());
    // An accepted item has no errors of its parse: what it has now, building said.
    errors << item->GetErrors();
  }
  return exporters;
}

}  // namespace JSONParser
