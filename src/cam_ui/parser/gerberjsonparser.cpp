#include "cam_ui/parser/gerberjsonparser.h"

#include "cam_ui/builder/camgerberexporterbuilder.h"
#include "cam_ui/processor/drillcollector.h"
#include "kelvoassert.h"
#include "output/camjob.h"

#include <QJsonArray>
#include <QJsonValue>

namespace JSONParser {

bool GerberJsonParser::Parse()
{
  errors.clear();
  cCamGerberExporterBuilder builder;
  builder.SetUnits(units);
  builder.SetSymbolReplacer(symbolReplacer);
  valid = builder.Validate(element, board);
  errors << builder.GetErrors();
  return valid;
}

std::vector<CAMJobParserWarning> GerberJsonParser::GetWarnings() const
{
  std::vector<CAMJobParserWarning> found;
  if (!board)
    return found;
  const std::vector<uint32_t> copperLayers = cDrillCollector(board).GetCopperLayers();
  QJsonArray referenced;
  for (const QJsonValue& item : element.value(QLatin1String("outputs")).toArray()) {
    for (const QJsonValue& layer : item.toObject().value(QLatin1String("layers")).toArray()) {
      if (!referenced.contains(layer))
        referenced.append(layer);
    }
  }
  for (uint32_t layer : copperLayers) {
    if (referenced.contains(QJsonValue(double(layer))))
      continue;
    found.push_back({0, TR("Copper layer ") + QString::number(layer) +
                            TR(" specified in layer stack, not referenced by any Gerber output item")});
  }
  return found;
}

std::vector<std::shared_ptr<CamExporter::ICamExporter>> GerberJsonParser::CreateExporters()
{
  cCamGerberExporterBuilder builder;
  builder.SetUnits(units);
  builder.SetSymbolReplacer(symbolReplacer);
  std::unique_ptr<CamExporter::ICamExporter> exporter = builder.Build(board, element, outputDirectory);
  if (exporter && builder.IsValid())
    return {std::shared_ptr<CamExporter::ICamExporter>(std::move(exporter))};
  errors << builder.GetErrors();
  return {};
}

}  // namespace JSONParser
