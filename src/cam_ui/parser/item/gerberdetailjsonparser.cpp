/*
 * Turns one Gerber output item into warnings and never refuses it. SetBoard and SetJson supply the
 * input, Parse rebuilds the list, and GetWarnings hands it out. The cream check needs a named
 * variant on the board, the copper check the board's layer stack, so without a board the list
 * stays empty.
 */
#include "cam_ui/parser/item/gerberdetailjsonparser.h"

#include "cam_ui/processor/drillcollector.h"
#include "kelvoassert.h"
#include "model/o_drawin.h"
#include "settings.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QLatin1String>

#include <algorithm>
#include <cstdint>

namespace JSONParser {

namespace {
constexpr int32_t TopCreamLayer = 31;
constexpr int32_t BottomCreamLayer = 32;
} // namespace

bool cGerberDetailJsonParser::Parse()
{
  warnings.clear();
  const QJsonArray layers = item.value(QLatin1String("layers")).toArray();
  if (board) {
    const cDrawingSettings* settings = board->GetDrawingSettings();
    const QString variant = settings ? settings->currentVariant : QString();
    const bool cream = std::any_of(layers.begin(), layers.end(), [](const QJsonValue& layer) {
      return layer.toInt() == TopCreamLayer || layer.toInt() == BottomCreamLayer;
    });
    if (!variant.isEmpty() && cream)
      warnings.push_back({0, TR("Discarding tCream and bCream layer objects not populated in variant ") +
                                 variant + QStringLiteral(".")});
  }
  // Without a board there is no layer stack to hold the layers against.
  if (!board) {
    valid = true;
    return true;
  }
  cDrillCollector collector(board);
  const std::vector<uint32_t> copper = collector.GetCopperLayers();
  for (const QJsonValue& layer : layers) {
    const int number = layer.toInt();
    // Only numbers from 1 to 16 are held against the stack: with copper layers 1 and 16, layer 2
    // warns while 31 is passed over. An element that is no whole number reads as 0 and is skipped;
    // a layer listed twice warns twice.
    if (number < 1 || number > 16 ||
        std::find(copper.begin(), copper.end(), uint32_t(number)) != copper.end())
      continue;
    warnings.push_back({0, TR("Copper layer ") + QString::number(number) +
                               TR(" referenced from Gerber output item, not specified in layer stack")});
  }
  valid = true;
  return true;
}

} // namespace JSONParser
