/*
 * Checks a Gerber output, builds its one exporter and compares the copper layers it draws with
 * those of the board. Parse and CreateExporters each set up a builder with the same units and
 * symbol replacer, so neither relies on what the other's builder found. GetWarnings rests on the
 * stored element and board alone, not on the verdict of Parse, and so answers for a refused output
 * too.
 */
#include "cam_ui/parser/gerberjsonparser.h"

#include "cam_ui/builder/camgerberexporterbuilder.h"
#include "cam_ui/processor/drillcollector.h"
#include "kelvoassert.h"
#include "output/camjob.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <algorithm>

namespace JSONParser {

bool GerberJsonParser::Parse()
{
  // Cleared here but not in CreateExporters, whose reasons are added to those of the last Parse.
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
  // Without a board there is no layer stack to compare with, so nothing is reported.
  if (!board)
    return found;
  const std::vector<uint32_t> copperLayers = cDrillCollector(board).GetCopperLayers();
  QJsonArray referenced;
  for (const QJsonValue& item : element.value(QLatin1String("outputs")).toArray()) {
    for (const QJsonValue& layer : item.toObject().value(QLatin1String("layers")).toArray()) {
      // Values are compared as JSON values: a layer written as the text "2" does not count as a
      // reference to the number 2.
      if (!referenced.contains(layer))
        referenced.append(layer);
    }
  }
  // With a stack of 1, 2 and 16 and items drawing [1] and [1, 16], only layer 2 is reported.
  for (uint32_t layer : copperLayers) {
    // The cast is needed: QJsonValue has no constructor for an unsigned 32-bit number, and without
    // it the choice would be ambiguous.
    if (referenced.contains(QJsonValue(double(layer))))
      continue;
    found.push_back({0, TR("Copper layer ") + QString::number(layer) +
                            TR(" specified in layer stack, not referenced by any Gerber output item")});
  }
  // The other way round: copper the job draws that the board does not have. A job made
  // for more layers than the board's would otherwise pass for the board's own data.
  std::vector<uint32_t> absent;
  QStringList notWritten;
  for (const QJsonValue& value : element.value(QLatin1String("outputs")).toArray()) {
    const QJsonObject item = value.toObject();
    // Several items may draw the same absent layer; it is listed once.
    for (uint32_t layer : cCamGerberExporterBuilder::AbsentCopperLayers(item, copperLayers))
      if (std::find(absent.begin(), absent.end(), layer) == absent.end())
        absent.push_back(layer);
    if (cCamGerberExporterBuilder::IsCopperOfAbsentLayers(item, copperLayers)) {
      const QString name = item.value(QLatin1String("name")).toString();
      // An item without a name is shown by its file name format, so that the user can still find
      // it in the job.
      notWritten << QStringLiteral("\"%1\"").arg(
          name.isEmpty() ? item.value(QLatin1String("filename_format")).toString() : name);
    }
  }
  // The notes on file functions below only extend the warning about absent layers; with none
  // absent they are not looked for.
  if (absent.empty())
    return found;
  // The layers were gathered in item order; sorting makes the text independent of it.
  std::sort(absent.begin(), absent.end());
  const auto numbers = [](const std::vector<uint32_t>& layers) {
    QStringList texts;
    for (uint32_t layer : layers)
      texts << QString::number(layer);
    return texts.join(QStringLiteral(", "));
  };
  QString text = absent.size() == 1
                     ? TR("Copper layer %1 of the job is not in the board's layer stack (layers %2)")
                     : TR("Copper layers %1 of the job are not in the board's layer stack (layers %2)");
  // Both lists go in with one call, so text inserted for %1 is not searched for %2.
  text = text.arg(numbers(absent), numbers(copperLayers));
  if (!notWritten.isEmpty())
    text += TR("; not written: %1").arg(notWritten.join(QStringLiteral(", ")));
  // An X2 file tells the board house the copper layer's number in its file function; a
  // bottom numbered for more layers than the board has would be read as that layer.
  const QString version = element.value(QLatin1String("version")).toString(QStringLiteral("X2")).toUpper();
  // A missing version counts as X2, and the case of the word does not matter.
  if (version == QLatin1String("X2")) {
    for (const QJsonValue& value : element.value(QLatin1String("outputs")).toArray()) {
      const QJsonObject item = value.toObject();
      const QJsonObject config = item.value(QLatin1String("config")).toObject();
      const QString function = config.value(QLatin1String("file_function")).toString().toLower();
      const QString name = item.value(QLatin1String("name")).toString().isEmpty()
                               ? item.value(QLatin1String("filename_format")).toString()
                               : item.value(QLatin1String("name")).toString();
      // A drill or route span reaching beyond the board's bottom says so the same way.
      if (function == QLatin1String("plated") || function == QLatin1String("nonplated")) {
        const int last = config.value(QLatin1String("j")).toInt();
        // On a board with four copper layers a span from 1 to 6 is reported, as 6 > 4; one from 1
        // to 4 is not.
        if (last > int(copperLayers.size()))
          text += TR("; the file function of \"%1\" names the span from copper layer %2 to %3, the board's bottom "
                     "is copper layer %4")
                      .arg(name)
                      .arg(config.value(QLatin1String("i")).toInt())
                      .arg(last)
                      .arg(copperLayers.size());
        continue;
      }
      if (function != QLatin1String("copper") ||
          config.value(QLatin1String("layer_type")).toString().toLower() != QLatin1String("bottom"))
        continue;
      const int numbered = config.value(QLatin1String("layer")).toInt();
      // A bottom must carry exactly the number of copper layers: with four of them, 4 passes,
      // while 6 and also 2 are reported.
      if (numbered == int(copperLayers.size()))
        continue;
      text += TR("; the file function of \"%1\" names it copper layer %2, the board's bottom is copper layer %3")
                  .arg(name)
                  .arg(numbered)
                  .arg(copperLayers.size());
    }
  }
  // All findings about absent copper share one record, whose kind sets it apart from the
  // unreferenced layers' kind 0.
  found.push_back({WarningAbsentCopper, text});
  return found;
}

std::vector<std::shared_ptr<CamExporter::ICamExporter>> GerberJsonParser::CreateExporters()
{
  cCamGerberExporterBuilder builder;
  builder.SetUnits(units);
  builder.SetSymbolReplacer(symbolReplacer);
  std::unique_ptr<CamExporter::ICamExporter> exporter = builder.Build(board, element, outputDirectory);
  // An exporter alone is not enough: one from a builder that is not valid is destroyed on return,
  // and the builder's reasons are kept.
  if (exporter && builder.IsValid())
    return {std::shared_ptr<CamExporter::ICamExporter>(std::move(exporter))};
  errors << builder.GetErrors();
  return {};
}

}  // namespace JSONParser
