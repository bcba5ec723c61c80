#include "cam_ui/parser/item/filefunctionjsonparser.h"

#include "cam_ui/parser/ioutputparser.h"
#include "kelvoassert.h"
#include "output/jsonloader.h"

#include <QByteArray>
#include <QJsonValue>
#include <QLatin1String>

namespace FileFunctionReading {

// The word of a key in lower case; a missing key or one that is no string reads as
// the empty word, which no table holds.
template <typename Value>
bool LookUpWord(const QJsonObject& config, const char* key, const std::map<QString, Value>& words,
                Value& value)
{
  const auto found = words.find(config.value(QLatin1String(key)).toString().toLower());
  if (found == words.end())
    return false;
  value = found->second;
  return true;
}

// Layer numbers and indices keep only their low eight bits.
uint8_t LowByte(const QJsonValue& value)
{
  return uint8_t(JsonNumberToInt(value));
}

QString SideName(eGerberX2Side side)
{
  return side == eGerberX2Side::Top ? QStringLiteral("Top") : QStringLiteral("Bot");
}

template <typename Member>
std::unique_ptr<GerberX2FileFunctionType> MakeIndexed(eGerberX2Side side, uint8_t index)
{
  auto member = std::make_unique<Member>();
  member->side = side;
  member->index = index;
  return member;
}

template <typename Member> std::unique_ptr<GerberX2FileFunctionType> MakeSided(eGerberX2Side side, uint8_t)
{
  auto member = std::make_unique<Member>();
  member->side = side;
  return member;
}

template <typename Reader>
using tCreate = nsDetail::CreateFunction<cFileFunctionJsonParser*, cFileFunctionJsonParser, Reader>;

} // namespace FileFunctionReading

// ---- the common steps

bool cFileFunctionJsonParser::Fail(const char* text)
{
  errors.append(TR(text));
  valid = false;
  return false;
}

bool cFileFunctionJsonParser::Fail(const QString& filledText)
{
  const QByteArray text = filledText.toUtf8();
  return Fail(text.constData());
}

bool cFileFunctionJsonParser::ReadSide(const QJsonObject& config, bool innerAllowed, eGerberX2Side& side,
                                       const char* error)
{
  using namespace FileFunctionReading;
  eGerberX2Side read = eGerberX2Side::Top;
  if (!LookUpWord(config, "layer_type", GerberX2SideWords(), read) ||
      (!innerAllowed && read == eGerberX2Side::Inner))
    return Fail(error);
  side = read;
  return true;
}

bool cFileFunctionJsonParser::ReadIndex(const QJsonObject& config, uint8_t& index, const char* error)
{
  using namespace FileFunctionReading;
  const QJsonValue value = config.value(QLatin1String("index"));
  if (value.isUndefined()) {
    index = 0;
    return true;
  }
  if (!value.isDouble())
    return Fail(error);
  index = LowByte(value);
  return true;
}

bool cFileFunctionJsonParser::ReadDrillType(const QJsonObject& config, eGerberX2DrillType& type)
{
  using namespace FileFunctionReading;
  if (LookUpWord(config, "drill_type", GerberX2DrillTypeWords(), type))
    return true;
  // The value goes into the text as the job wrote it.
  return Fail(
      QStringLiteral("Invalid Drill Type %1").arg(config.value(QLatin1String("drill_type")).toString()));
}

bool cFileFunctionJsonParser::ReadDrillLabel(const QJsonObject& config, eGerberX2DrillLabel& label,
                                             const char* error)
{
  using namespace FileFunctionReading;
  return LookUpWord(config, "drill_label", GerberX2DrillLabelWords(), label) || Fail(error);
}

bool cFileFunctionJsonParser::ReadDescription(const QJsonObject& config, QString& description,
                                              const char* error)
{
  const QJsonValue value = config.value(QLatin1String("description"));
  if (!value.isString() || value.toString().isEmpty())
    return Fail(error);
  description = value.toString();
  return true;
}

// ---- the readers

std::unique_ptr<GerberX2FileFunctionType> cFileFunctionCopperJsonParser::Parse(const QJsonObject& config)
{
  using namespace FileFunctionReading;
  auto copper = std::make_unique<GerberX2FileFunctionCopper>();
  valid = true;
  const QJsonValue layer = config.value(QLatin1String("layer"));
  if (!layer.isDouble())
    Fail("wrong value for layer of FileFunctionCopper, should be an integer");
  else
    copper->layer = LowByte(layer);
  if (valid && !LookUpWord(config, "layer_details", GerberX2CopperTypeWords(), copper->copperType))
    Fail("invalid layer detail for function copper");
  if (valid)
    ReadSide(config, true, copper->side, "invalid layer type for function copper");
  if (valid)
    name = QStringLiteral("copper_l%1").arg(copper->layer);
  return copper;
}

std::unique_ptr<GerberX2FileFunctionType> cFileFunctionPlatedJsonParser::Parse(const QJsonObject& config)
{
  using namespace FileFunctionReading;
  auto plated = std::make_unique<GerberX2FileFunctionPlated>();
  valid = true;
  // The layers must be numbers above 0; a drill type of NPTH is let through and only
  // complained about when the file is written.
  const auto readLayer = [&](const char* key, uint8_t& layer, const char* error) {
    const QJsonValue value = config.value(QLatin1String(key));
    if (!value.isDouble() || JsonNumberToInt(value) <= 0)
      return Fail(error);
    layer = LowByte(value);
    return true;
  };
  valid = ReadDrillType(config, plated->drillType) &&
          ReadDrillLabel(config, plated->drillLabel, "Invalid Drill Label on file function Plated") &&
          readLayer("i", plated->i, "wrong value for layer i on Plated FileFunction, should be an integer") &&
          readLayer("j", plated->j, "wrong value for layer j on Plated FileFunction, should be an integer");
  name = QStringLiteral("Plated_%1_%2").arg(plated->i).arg(plated->j);
  return plated;
}

std::unique_ptr<GerberX2FileFunctionType> cFileFunctionNonPlatedJsonParser::Parse(const QJsonObject& config)
{
  using namespace FileFunctionReading;
  auto nonPlated = std::make_unique<GerberX2FileFunctionNonPlated>();
  valid = true;
  // Any number is taken, 0 and negative ones included.
  const auto readLayer = [&](const char* key, uint8_t& layer, const char* error) {
    const QJsonValue value = config.value(QLatin1String(key));
    if (!value.isDouble())
      return Fail(error);
    layer = LowByte(value);
    return true;
  };
  valid =
      ReadDrillType(config, nonPlated->drillType) &&
      ReadDrillLabel(config, nonPlated->drillLabel, "Invalid Drill Label") &&
      readLayer("i", nonPlated->i,
                "wrong value for layer i on NonPlated FileFunction, should be an integer") &&
      readLayer("j", nonPlated->j, "wrong value for layer j on NonPlated FileFunction, should be an integer");
  name = QStringLiteral("NonPlated_%1_%2").arg(nonPlated->i).arg(nonPlated->j);
  return nonPlated;
}

std::unique_ptr<GerberX2FileFunctionType> cFileFunctionProfileJsonParser::Parse(const QJsonObject& config)
{
  using namespace FileFunctionReading;
  auto profile = std::make_unique<GerberX2FileFunctionProfile>();
  valid = true;
  if (!LookUpWord(config, "plating", GerberX2PlatingWords(), profile->plating))
    Fail("Invalid Profile Type");
  name = profile->plating == eGerberX2Plating::Plated ? QStringLiteral("Profile_P")
                                                      : QStringLiteral("Profile_NP");
  return profile;
}

cSidedFileFunctionJsonParser::cSidedFileFunctionJsonParser(const char* namePrefix, const char* sideError,
                                                           const char* indexError, tMake make)
    : namePrefix(namePrefix), sideError(sideError), indexError(indexError), make(std::move(make))
{
}

std::unique_ptr<GerberX2FileFunctionType> cSidedFileFunctionJsonParser::Parse(const QJsonObject& config)
{
  using namespace FileFunctionReading;
  valid = true;
  eGerberX2Side side = eGerberX2Side::Top;
  uint8_t index = 0;
  if (ReadSide(config, false, side, sideError) && indexError)
    ReadIndex(config, index, indexError);
  name = QLatin1String(namePrefix) + QLatin1Char('_') + SideName(side);
  return make(side, index);
}

cFileFunctionSoldermaskJsonParser::cFileFunctionSoldermaskJsonParser()
    : cSidedFileFunctionJsonParser(
          "Soldermask", QT_TR_NOOP("Invalid layer type for SolderMask, should be top or bottom"),
          QT_TR_NOOP("wrong value for index on Soldermask FileFunction, should be an integer"),
          FileFunctionReading::MakeIndexed<GerberX2FileFunctionSoldermask>)
{
}

cFileFunctionLegendJsonParser::cFileFunctionLegendJsonParser()
    : cSidedFileFunctionJsonParser(
          "Legend", QT_TR_NOOP("invalid layer type for Legend, should be top or bottom"),
          QT_TR_NOOP("wrong value for index on Legend FileFunction, should be an integer"),
          FileFunctionReading::MakeIndexed<GerberX2FileFunctionLegend>)
{
}

cFileFunctionGoldMaskJsonParser::cFileFunctionGoldMaskJsonParser()
    : cSidedFileFunctionJsonParser(
          "Goldmask", QT_TR_NOOP("invalid layer type for Goldmask, should be top or bottom"),
          QT_TR_NOOP("wrong value for index on Goldmask FileFunction, should be an integer"),
          FileFunctionReading::MakeIndexed<GerberX2FileFunctionGoldmask>)
{
}

cFileFunctionSilvermaskJsonParser::cFileFunctionSilvermaskJsonParser()
    : cSidedFileFunctionJsonParser(
          "Silvermask", QT_TR_NOOP("invalid layer type for silvermask, should be top or bottom"),
          QT_TR_NOOP("wrong value for index on Silvermask FileFunction, should be an integer"),
          FileFunctionReading::MakeIndexed<GerberX2FileFunctionSilvermask>)
{
}

cFileFunctionTinmaskJsonParser::cFileFunctionTinmaskJsonParser()
    : cSidedFileFunctionJsonParser(
          "Tinmask", QT_TR_NOOP("invalid layer type for Tinmask, should be top or bottom"),
          QT_TR_NOOP("wrong value for index on Tinmask FileFunction, should be an integer"),
          FileFunctionReading::MakeIndexed<GerberX2FileFunctionTinmask>)
{
}

cFileFunctionCarbonmaskJsonParser::cFileFunctionCarbonmaskJsonParser()
    : cSidedFileFunctionJsonParser(
          "Carbonmask", QT_TR_NOOP("invalid layer type for Carbonmask, should be top or bottom"),
          QT_TR_NOOP("wrong value for index on Carbonmask FileFunction, should be an integer"),
          FileFunctionReading::MakeIndexed<GerberX2FileFunctionCarbonmask>)
{
}

cFileFunctionPeelableSoldermaskJsonParser::cFileFunctionPeelableSoldermaskJsonParser()
    : cSidedFileFunctionJsonParser(
          "PeelableSoldermask",
          QT_TR_NOOP("invalid layer type for PeelableSoldermask, should be top or bottom"),
          QT_TR_NOOP("wrong value for index on PeelableSoldermask FileFunction, should be an integer"),
          FileFunctionReading::MakeIndexed<GerberX2FileFunctionPeelableSoldermask>)
{
}

cFileFunctionHeatsinkmaskJsonParser::cFileFunctionHeatsinkmaskJsonParser()
    : cSidedFileFunctionJsonParser(
          "Heatsinkmask", QT_TR_NOOP("invalid layer type for Heatsinkmask, should be top or bottom"),
          QT_TR_NOOP("wrong value for index on Heatsinkmask FileFunction, should be an integer"),
          FileFunctionReading::MakeIndexed<GerberX2FileFunctionHeatsinkmask>)
{
}

cFileFunctionGlueJsonParser::cFileFunctionGlueJsonParser()
    : cSidedFileFunctionJsonParser("Glue", QT_TR_NOOP("invalid layer type for Glue, should be top or bottom"),
                                   nullptr, FileFunctionReading::MakeSided<GerberX2FileFunctionGlue>)
{
}

cFileFunctionPasteJsonParser::cFileFunctionPasteJsonParser()
    : cSidedFileFunctionJsonParser("Paste",
                                   QT_TR_NOOP("invalid layer type for Paste, should be top or bottom"),
                                   nullptr, FileFunctionReading::MakeSided<GerberX2FileFunctionPaste>)
{
}

cFileFunctionKeepOutJsonParser::cFileFunctionKeepOutJsonParser()
    : cSidedFileFunctionJsonParser("KeepOut",
                                   QT_TR_NOOP("invalid layer type for KeepOut, should be top or bottom"),
                                   nullptr, FileFunctionReading::MakeSided<GerberX2FileFunctionKeepOut>)
{
}

cFileFunctionPadsJsonParser::cFileFunctionPadsJsonParser()
    : cSidedFileFunctionJsonParser("Pads", QT_TR_NOOP("invalid layer type for Pads, should be top or bottom"),
                                   nullptr, FileFunctionReading::MakeSided<GerberX2FileFunctionPads>)
{
}

cFileFunctionAssemblyDrawingJsonParser::cFileFunctionAssemblyDrawingJsonParser()
    : cSidedFileFunctionJsonParser(
          "AssemblyDrawing", QT_TR_NOOP("invalid layer type for AssemblyDrawing, should be top or bottom"),
          nullptr, FileFunctionReading::MakeSided<GerberX2FileFunctionAssemblyDrawing>)
{
}

std::unique_ptr<GerberX2FileFunctionType> cFileFunctionOtherJsonParser::Parse(const QJsonObject& config)
{
  auto other = std::make_unique<GerberX2FileFunctionOther>();
  valid = true;
  ReadDescription(config, other->description, "Invalid Layer description for Other");
  return other;
}

std::unique_ptr<GerberX2FileFunctionType>
cFileFunctionOtherDrawingJsonParser::Parse(const QJsonObject& config)
{
  auto drawing = std::make_unique<GerberX2FileFunctionOtherDrawing>();
  valid = true;
  ReadDescription(config, drawing->description, "Invalid Layer description for OtherDrawing");
  return drawing;
}

std::unique_ptr<GerberX2FileFunctionType> cFileFunctionArrayDrawingJsonParser::Parse(const QJsonObject&)
{
  valid = true;
  return std::make_unique<GerberX2FileFunctionArrayDrawing>();
}

std::unique_ptr<GerberX2FileFunctionType> cFileFunctionDrillMapJsonParser::Parse(const QJsonObject&)
{
  valid = true;
  return std::make_unique<GerberX2FileFunctionDrillMap>();
}

std::unique_ptr<GerberX2FileFunctionType> cFileFunctionFabricationDrawingJsonParser::Parse(const QJsonObject&)
{
  valid = true;
  return std::make_unique<GerberX2FileFunctionFabricationDrawing>();
}

std::unique_ptr<GerberX2FileFunctionType> cFileFunctionVcutJsonParser::Parse(const QJsonObject&)
{
  valid = true;
  return std::make_unique<GerberX2FileFunctionVcut>();
}

std::unique_ptr<GerberX2FileFunctionType> cFileFunctionViaFillJsonParser::Parse(const QJsonObject&)
{
  valid = true;
  return std::make_unique<GerberX2FileFunctionViaFill>();
}

// ---- the factory

cFileFunctionParserFactory MakeFileFunctionParserFactory()
{
  using namespace FileFunctionReading;
  // Both spellings of keep-out make the same reader; nothing makes the via tenting
  // kind, which a CAM job cannot choose.
  cFileFunctionParserFactory factory;
  factory.emplace(QStringLiteral("copper"), tCreate<cFileFunctionCopperJsonParser>());
  factory.emplace(QStringLiteral("drillmap"), tCreate<cFileFunctionDrillMapJsonParser>());
  factory.emplace(QStringLiteral("profile"), tCreate<cFileFunctionProfileJsonParser>());
  factory.emplace(QStringLiteral("nonplated"), tCreate<cFileFunctionNonPlatedJsonParser>());
  factory.emplace(QStringLiteral("plated"), tCreate<cFileFunctionPlatedJsonParser>());
  factory.emplace(QStringLiteral("soldermask"), tCreate<cFileFunctionSoldermaskJsonParser>());
  factory.emplace(QStringLiteral("legend"), tCreate<cFileFunctionLegendJsonParser>());
  factory.emplace(QStringLiteral("goldmask"), tCreate<cFileFunctionGoldMaskJsonParser>());
  factory.emplace(QStringLiteral("silvermask"), tCreate<cFileFunctionSilvermaskJsonParser>());
  factory.emplace(QStringLiteral("tinmask"), tCreate<cFileFunctionTinmaskJsonParser>());
  factory.emplace(QStringLiteral("carbonmask"), tCreate<cFileFunctionCarbonmaskJsonParser>());
  factory.emplace(QStringLiteral("peelablesoldermask"), tCreate<cFileFunctionPeelableSoldermaskJsonParser>());
  factory.emplace(QStringLiteral("glue"), tCreate<cFileFunctionGlueJsonParser>());
  factory.emplace(QStringLiteral("heatsinkmask"), tCreate<cFileFunctionHeatsinkmaskJsonParser>());
  factory.emplace(QStringLiteral("paste"), tCreate<cFileFunctionPasteJsonParser>());
  factory.emplace(QStringLiteral("keepout"), tCreate<cFileFunctionKeepOutJsonParser>());
  factory.emplace(QStringLiteral("pads"), tCreate<cFileFunctionPadsJsonParser>());
  factory.emplace(QStringLiteral("fabricationdrawing"), tCreate<cFileFunctionFabricationDrawingJsonParser>());
  factory.emplace(QStringLiteral("arraydrawing"), tCreate<cFileFunctionArrayDrawingJsonParser>());
  factory.emplace(QStringLiteral("otherdrawing"), tCreate<cFileFunctionOtherDrawingJsonParser>());
  factory.emplace(QStringLiteral("other"), tCreate<cFileFunctionOtherJsonParser>());
  factory.emplace(QStringLiteral("assemblydrawing"), tCreate<cFileFunctionAssemblyDrawingJsonParser>());
  factory.emplace(QStringLiteral("keep-out"), tCreate<cFileFunctionKeepOutJsonParser>());
  factory.emplace(QStringLiteral("vcut"), tCreate<cFileFunctionVcutJsonParser>());
  factory.emplace(QStringLiteral("viafill"), tCreate<cFileFunctionViaFillJsonParser>());
  return factory;
}

std::unique_ptr<cFileFunctionJsonParser> CreateFileFunctionParser(const cFileFunctionParserFactory& factory,
                                                                  const QString& key)
{
  const auto found = factory.find(key);
  if (found == factory.end() || !found->second)
    return nullptr;
  return std::unique_ptr<cFileFunctionJsonParser>(found->second());
}
