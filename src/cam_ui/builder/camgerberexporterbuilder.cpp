/*
 * Checks the JSON of a Gerber output and builds an exporter from it, through two entry points,
 * Build and Validate, that share ParseOutputs. Both store the board and clear the old errors
 * first, then parse the header, because the header parser also makes the unit converter that the
 * item reader needs. ParseOutputs works with that converter, the board and the output directory
 * held in members, so it relies on what its caller has set. The errors of header and items gather
 * in one list.
 */
#include "cam_ui/builder/camgerberexporterbuilder.h"

#include "cam_ui/builder/camoutputpath.h"
#include "cam_ui/parser/item/gerberitemreader.h"
#include "cam_ui/parser/item/gerberx2jsonparserconfigheader.h"
#include "cam_ui/processor/drillcollector.h"
#include "dialogs/widgets/unitconverter.h"
#include "kelvoassert.h"
#include "output/gerberx2export.h"
#include "output/p_gerberx2plotdevice.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonValue>
#include <QLatin1String>

#include <algorithm>

namespace {
const QLatin1String KeyFilenamePrefix("filename_prefix");
const QLatin1String KeyOutputs("outputs");
} // namespace

cCamGerberExporterBuilder::cCamGerberExporterBuilder() = default;
cCamGerberExporterBuilder::~cCamGerberExporterBuilder() = default;

QString cCamGerberExporterBuilder::GetFilenamePrefix(const QJsonObject& output)
{
  const QJsonValue prefix = output.value(KeyFilenamePrefix);
  return prefix.isString() ? prefix.toString().trimmed() : QString();
}

QString cCamGerberExporterBuilder::JobFilePath(const QString& prefix)
{
  if (prefix.isEmpty())
    return QStringLiteral("gerber_job.gbrjob");
  // The one leading separator of the prefix is dropped where the name is resolved.
  return QStringLiteral("%1/gerber_job.gbrjob").arg(prefix);
}

std::vector<uint32_t> cCamGerberExporterBuilder::AbsentCopperLayers(const QJsonObject& item,
                                                                   const std::vector<uint32_t>& boardCopper)
{
  std::vector<uint32_t> absent;
  for (const QJsonValue& value : item.value(QLatin1String("layers")).toArray()) {
    const double number = value.toDouble(0);
    // The range is tested before the cast, since casting a negative or very large double to
    // uint32_t is undefined. A value that is no number has become 0 and drops out, and 2.5 drops
    // out because its cast gives 2.
    if (!value.isDouble() || number < 1 || number > 16 || number != double(uint32_t(number)))
      continue;
    const uint32_t layer = uint32_t(number);
    if (std::find(boardCopper.begin(), boardCopper.end(), layer) == boardCopper.end() &&
        std::find(absent.begin(), absent.end(), layer) == absent.end())
      absent.push_back(layer);
  }
  // The order lets IsCopperOfAbsentLayers compare two results with ==. Layers [15, 2, 2, 1] on a
  // board with 1 and 16 give {2, 15}.
  std::sort(absent.begin(), absent.end());
  return absent;
}

bool cCamGerberExporterBuilder::IsCopperOfAbsentLayers(const QJsonObject& item,
                                                       const std::vector<uint32_t>& boardCopper)
{
  const QString function =
      item.value(QLatin1String("config")).toObject().value(QLatin1String("file_function")).toString();
  // Against an empty stack every layer the item draws counts as absent, so an empty answer means
  // that it draws no copper layer; without this test two empty lists would compare equal below. On
  // a board with 1 and 16, layers [2, 15] give {2, 15} twice and the answer is true, while [1, 2]
  // gives {2} against {1, 2} and the answer is false.
  if (function.toLower() != QLatin1String("copper") || AbsentCopperLayers(item, {}).empty())
    return false;
  // Every copper layer it draws is absent: with an empty stack they all are.
  return AbsentCopperLayers(item, boardCopper) == AbsentCopperLayers(item, {});
}

std::optional<std::vector<cGerberX2LayerConfig>>
cCamGerberExporterBuilder::ParseOutputs(const QJsonObject& output)
{
  std::vector<cGerberX2LayerConfig> records;
  const QJsonValue outputs = output.value(KeyOutputs);
  if (!outputs.isArray())
    errors << QStringLiteral("Invalid ") + KeyOutputs + QStringLiteral(" section");
  cGerberItemReader reader(outputDirectory.path(), GetFilenamePrefix(output), board);
  reader.SetUnitConverter(unitConverter.get());
  reader.SetSymbolReplacer(symbolReplacer);
  if (!outputs.isArray())
    return std::nullopt;
  // Without a board the stack is empty and would make every copper item look absent, which is why
  // the loop asks for a board before it leaves one out.
  const std::vector<uint32_t> boardCopper = board ? cDrillCollector(board).GetCopperLayers() : std::vector<uint32_t>();
  for (const QJsonValue& element : outputs.toArray()) {
    std::unique_ptr<cGerberX2LayerConfig> record = reader.ReadItem(element.toObject());
    if (!record) {
      valid = false;
      errors << reader.GetErrors();
      return std::nullopt;
    }
    // The output's warnings name what is left out.
    if (board && IsCopperOfAbsentLayers(element.toObject(), boardCopper))
      continue;
    records.push_back(std::move(*record));
  }
  return records;
}

std::unique_ptr<CamExporter::ICamExporter>
cCamGerberExporterBuilder::Build(oDrawing* board, const QJsonObject& output, const QString& outputDirectory)
{
  this->board = board;
  this->outputDirectory = QDir(outputDirectory);
  valid = true;
  errors.clear();
  cGerberX2ConfigHeaderParser headerParser;
  headerParser.SetDefaultUnit(units);
  std::unique_ptr<cGerberX2ConfigHeader> header = headerParser.Parse(output);
  unitConverter = headerParser.CreateUnitConverter();
  if (header && header->generateJobFile) {
    const QString name = JobFilePath(GetFilenamePrefix(output));
    const QString path = CamOutputPath::ResolveBelow(outputDirectory, name);
    if (path.isEmpty()) {
      valid = false;
      errors << CamOutputPath::RefuseName(TR("Gerber job file"), name);
    } else {
      // Constructing the QFile neither creates nor opens the file, so a build that fails later
      // leaves no job file behind from here.
      header->jobFile = std::make_shared<QFile>(path);
    }
  }
  std::optional<std::vector<cGerberX2LayerConfig>> records = ParseOutputs(output);
  if (!records)
    valid = false;
  if (!header) {
    valid = false;
    errors << headerParser.GetErrors();
  }
  // The exporter draws a board; there is nothing to write without one.
  if (!board)
    valid = false;
  if (!valid)
    return nullptr;
  // A missing header, record list or board has cleared valid by now, so the three dereferences
  // hold.
  return std::make_unique<cGerberX2Export>(*board, *header, std::move(*records));
}

bool cCamGerberExporterBuilder::Validate(const QJsonObject& output, oDrawing* board)
{
  // The file names are checked as the board will make them.
  this->board = board;
  errors.clear();
  cGerberX2ConfigHeaderParser headerParser;
  headerParser.SetDefaultUnit(units);
  const std::unique_ptr<cGerberX2ConfigHeader> header = headerParser.Parse(output);
  bool headerGood = headerParser.IsValid() && header;
  unitConverter = headerParser.CreateUnitConverter();
  headerGood = headerGood && unitConverter;
  // Run before the header's result is looked at, so one check reports the errors of both.
  const bool itemsGood = ParseOutputs(output).has_value();
  if (headerGood && itemsGood)
    return true;
  errors << headerParser.GetErrors();
  return false;
}
