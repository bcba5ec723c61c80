/*
 * Checks one output item key by key and fills a cGerberX2LayerConfig on the way. ReadItem chains
 * the readers so that the first failure ends the item, leaves its messages in errors and drops the
 * half-filled configuration. ReadConfig has to run before ReadFilenameFormat and
 * ReadAdvancedOptions, because both may use the fileFunctionName it stores. Errors and valid start
 * afresh for each item, while the converter, the symbol replacer and the board serve one item
 * after another.
 */
#include "cam_ui/parser/item/gerberitemreader.h"

#include <cmath>

#include "cam_ui/builder/camoutputpath.h"
#include "cam_ui/parser/item/filefunctionjsonparser.h"
#include "cam_ui/parser/symbolreplacer.h"
#include "dialogs/widgets/unitconverter.h"
#include "kelvoassert.h"
#include "output/p_gerberx2plotdevice.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonValue>
#include <QLatin1String>

#include <cstdint>
#include <map>

namespace GerberItemReading {
const QLatin1String KeyPolarity("polarity");
const QLatin1String KeyLayers("layers");
const QLatin1String KeyConfig("config");
const QLatin1String KeyFileFunction("file_function");
const QLatin1String KeyFilenameFormat("filename_format");
const QLatin1String KeyBoardOutline("board_outline");
const QLatin1String KeyMilling("milling");
const QLatin1String KeyName("name");
const QLatin1String KeyAdvancedOptions("advanced_options");
const QLatin1String KeyOffsetX("offset_x");
const QLatin1String KeyOffsetY("offset_y");
const QLatin1String KeyMirror("mirror");
const QLatin1String KeyRotate("rotate");
const QLatin1String KeyUpsideDown("upside_down");
const QLatin1String KeyDefaultFormat("%PREFIX_%FF_%N.gbr");

// Keys are lower case because ReadPolarity lowers the word before the lookup; the number goes
// straight into config.negative, so "Negative" ends up as 1.
const std::map<QString, int32_t>& PolarityWords()
{
  static const std::map<QString, int32_t> words{{QStringLiteral("positive"), 0},
                                                {QStringLiteral("negative"), 1}};
  return words;
}

const cFileFunctionParserFactory& FileFunctionParsers()
{
  static const cFileFunctionParserFactory factory = MakeFileFunctionParserFactory();
  return factory;
}

// A layer element as the message shows it: a text as written, a number in decimal.
QString ElementText(const QJsonValue& value)
{
  // Null, arrays and objects match none of these cases and give an empty text. Seventeen
  // significant digits keep any two different doubles apart in the message, while 2.5 still reads
  // "2.5".
  if (value.isString())
    return value.toString();
  if (value.isDouble())
    return QString::number(value.toDouble(), 'g', 17);
  if (value.isBool())
    return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  return QString();
}
} // namespace GerberItemReading

cGerberItemReader::cGerberItemReader(const QString& outputDirectory, const QString& filenamePrefix,
                                     oDrawing* board)
    : outputDirectory(outputDirectory), filenamePrefix(filenamePrefix), board(board)
{
}

std::unique_ptr<cGerberX2LayerConfig> cGerberItemReader::ReadItem(const QJsonObject& item)
{
  using namespace GerberItemReading;
  errors.clear();
  valid = false;
  auto config = std::make_unique<cGerberX2LayerConfig>();
  // The order of this chain matters: evaluation stops at the first false, and later readers rely
  // on what ReadConfig stored. The two plain flags are optional here, so an absent one passes.
  if (!ReadPolarity(item, *config) || !ReadLayers(item, *config) || !ReadConfig(item, *config) ||
      !ReadFilenameFormat(item, *config) || !ReadBool(item, KeyBoardOutline, config->drawOutline, false) ||
      !ReadBool(item, KeyMilling, config->drawCutOuts, false) || !ReadName(item, *config) ||
      !ReadAdvancedOptions(item, *config))
    return nullptr;
  valid = true;
  return config;
}

bool cGerberItemReader::ReadPolarity(const QJsonObject& item, cGerberX2LayerConfig& config)
{
  using namespace GerberItemReading;
  // A missing or non-string polarity reads as an empty text, which is not in the table, so the key
  // is required.
  const auto found = PolarityWords().find(item.value(KeyPolarity).toString().toLower());
  if (found == PolarityWords().end()) {
    errors << TR("invalid polarity");
    return false;
  }
  config.negative = found->second;
  return true;
}

bool cGerberItemReader::ReadLayers(const QJsonObject& item, cGerberX2LayerConfig& config)
{
  using namespace GerberItemReading;
  const QJsonValue layers = item.value(KeyLayers);
  if (!layers.isArray()) {
    errors << TR("Kelvo layers format should be array of valid layers.");
    return false;
  }
  // The loop goes on after a bad element so that the user sees every bad value at once: [1, 2.5,
  // "3", 300] adds three errors. An empty array passes and leaves config.layers empty; duplicates
  // are kept in the order written.
  bool good = true;
  for (const QJsonValue& element : layers.toArray()) {
    const double number = element.toDouble(-1);
    // The range first: a number beyond 32 bits has no integer to compare with.
    if (element.isDouble() && number >= 1 && number <= 255 && number == std::trunc(number)) {
      config.layers.push_back(uint32_t(number));
    } else {
      errors << CamOutputPath::TranslateFilled(
          KELVO_SOURCE_FILE, QStringLiteral("Invalid layer value %1").arg(ElementText(element)));
      good = false;
    }
  }
  return good;
}

bool cGerberItemReader::ReadConfig(const QJsonObject& item, cGerberX2LayerConfig& config)
{
  using namespace GerberItemReading;
  const QJsonValue value = item.value(KeyConfig);
  if (!value.isObject() || value.toObject().isEmpty()) {
    errors << CamOutputPath::TranslateFilled(KELVO_SOURCE_FILE,
                                             QStringLiteral("Can't Parse %1 attribute").arg(KeyConfig));
    return false;
  }
  const QJsonObject object = value.toObject();
  const QString word = object.value(KeyFileFunction).toString();
  std::unique_ptr<cFileFunctionJsonParser> parser =
      CreateFileFunctionParser(FileFunctionParsers(), word.toLower());
  // The lookup uses the lowered word, but the message quotes it as the job wrote it, so the user
  // can find it there.
  if (!parser) {
    errors << CamOutputPath::TranslateFilled(KELVO_SOURCE_FILE,
                                             QStringLiteral("FileFunction %1 selected is invalid").arg(word));
    return false;
  }
  // The result is moved into the configuration only after the parser reports itself valid;
  // otherwise its own messages become those of the item.
  std::unique_ptr<GerberX2FileFunctionType> fileFunction = parser->Parse(object);
  if (!parser->IsValid()) {
    errors << parser->GetErrors();
    return false;
  }
  config.fileFunction = std::move(fileFunction);
  // Kept beyond this call for the "%FF" placeholder, and as the name of an item that has none.
  fileFunctionName = parser->GetFileFunctionName();
  return true;
}

bool cGerberItemReader::ReadFilenameFormat(const QJsonObject& item, cGerberX2LayerConfig& config)
{
  using namespace GerberItemReading;
  const QJsonValue value = item.value(KeyFilenameFormat);
  QString format;
  // Only an absent key takes the default. Null, a number or an empty string leaves the format
  // empty and is refused below.
  if (value.isUndefined())
    format = KeyDefaultFormat;
  else if (value.isString() && !value.toString().isEmpty())
    format = value.toString();
  if (format.isEmpty()) {
    errors << CamOutputPath::TranslateFilled(
        KELVO_SOURCE_FILE, QStringLiteral("Can't Parse %1 attribute").arg(KeyFilenameFormat));
    return false;
  }
  // The name is read here before ReadName has checked it; a non-string gives an empty text and the
  // file function name steps in, then ReadName refuses the item.
  const QString itemName = item.value(KeyName).toString();
  const QString fileName = ExpandFilename(format, itemName);
  const QString path = CamOutputPath::ResolveBelow(outputDirectory.path(), fileName);
  // An empty path means that the expanded name was not accepted below the output directory.
  if (path.isEmpty()) {
    errors << CamOutputPath::RefuseName(itemName.isEmpty() ? fileFunctionName : itemName, fileName);
    return false;
  }
  // Constructing the QFile only stores the path; nothing is opened or created on disk at this
  // point.
  config.output = std::make_shared<QFile>(path);
  return true;
}

bool cGerberItemReader::ReadBool(const QJsonObject& item, const QString& key, bool& value, bool required)
{
  const QJsonValue found = item.value(key);
  // An absent optional key leaves value untouched, so the configuration keeps what it was created
  // with. A present key must be a real bool: the string "true" or the number 1 is refused, and so
  // is null.
  if (found.isUndefined() && !required)
    return true;
  if (!found.isBool()) {
    errors << CamOutputPath::TranslateFilled(
        KELVO_SOURCE_FILE, QStringLiteral("Can't Parse %1 attribute, must be a bool").arg(key));
    return false;
  }
  value = found.toBool();
  return true;
}

bool cGerberItemReader::ReadName(const QJsonObject& item, cGerberX2LayerConfig& config)
{
  using namespace GerberItemReading;
  const QJsonValue value = item.value(KeyName);
  // The name is optional, and an empty string is accepted as well; only another JSON type is
  // refused.
  if (value.isUndefined())
    return true;
  if (!value.isString()) {
    errors << CamOutputPath::TranslateFilled(
        KELVO_SOURCE_FILE, QStringLiteral("Can't Parse %1 attribute, must be a string").arg(KeyName));
    return false;
  }
  config.imageName = value.toString();
  return true;
}

bool cGerberItemReader::ReadAdvancedOptions(const QJsonObject& item, cGerberX2LayerConfig& config)
{
  using namespace GerberItemReading;
  const QJsonValue value = item.value(KeyAdvancedOptions);
  if (value.isUndefined())
    return true;
  // Refusing a present non-object silently would leave the user with no reason.
  if (!value.isObject()) {
    errors << CamOutputPath::TranslateFilled(
        KELVO_SOURCE_FILE, QStringLiteral("Can't Parse %1 attribute").arg(KeyAdvancedOptions));
    return false;
  }
  const QJsonObject options = value.toObject();
  // The object itself is optional, but once it is present its offsets and its three flags are all
  // required, so an empty object fails here at offset_x.
  const QJsonValue x = options.value(KeyOffsetX);
  if (!x.isDouble()) {
    errors << CamOutputPath::TranslateFilled(
        KELVO_SOURCE_FILE, QStringLiteral("Can't Parse %1 attribute,must be a number").arg(KeyOffsetX));
    return false;
  }
  config.offsetX = unitConverter ? unitConverter->FromUnits(x.toDouble()) : 0;
  const QJsonValue y = options.value(KeyOffsetY);
  if (!y.isDouble()) {
    errors << CamOutputPath::TranslateFilled(
        KELVO_SOURCE_FILE, QStringLiteral("Can't Parse %1 attribute, must be a number").arg(KeyOffsetY));
    return false;
  }
  // The area check that follows takes the numbers as the job wrote them, together with the
  // converter, and not the converted offsets. It is skipped without a converter, when both offsets
  // are 0.
  config.offsetY = unitConverter ? unitConverter->FromUnits(y.toDouble()) : 0;
  // Beyond the drawing area the coordinates of the file would wrap.
  if (unitConverter &&
      !(WithinDrawingArea(*unitConverter, x.toDouble()) && WithinDrawingArea(*unitConverter, y.toDouble()))) {
    const QString itemName = item.value(KeyName).toString();
    errors << TR("The offset of the output '%1' lies beyond the drawing area.")
                  .arg(itemName.isEmpty() ? fileFunctionName : itemName);
    return false;
  }
  return ReadBool(options, KeyMirror, config.mirror, true) &&
         ReadBool(options, KeyRotate, config.rotate, true) &&
         ReadBool(options, KeyUpsideDown, config.upsideDown, true);
}

QString cGerberItemReader::ExpandFilename(const QString& format, const QString& itemName)
{
  // Without a replacer the placeholders stay in the name as they stand.
  if (!symbolReplacer)
    return format;
  // All symbols must be set before Expand. A call from outside ReadItem uses the file function of
  // the last item whose "config" was accepted.
  symbolReplacer->SetName(itemName.isEmpty() ? fileFunctionName : itemName);
  CamOutputPath::SetBoardSymbols(*symbolReplacer, board);
  symbolReplacer->SetFileFunction(fileFunctionName);
  symbolReplacer->SetPrefix(filenamePrefix);
  const QString fileName = symbolReplacer->Expand(format);
  // The replacer is shared, so the file function is taken out again before anyone else expands
  // with it; the name, board symbols and prefix are not reset here.
  symbolReplacer->RemoveFileFunction();
  return fileName;
}
