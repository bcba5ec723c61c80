/*
 * Reads the "config" object of a Gerber layer into a file function object and a short name for it.
 * The table row given to the reader drives Parse: its form selects the keys to read, its error
 * texts are indexed in reading order, and its name starts the result's name. The Read steps return
 * false through Fail, so that chaining them with && stops at the first fault. The factory maps job
 * words to those same rows.
 */
#include "cam_ui/parser/item/filefunctionjsonparser.h"

#include "kelvoassert.h"
#include "output/jsonloader.h"

#include <QByteArray>
#include <QJsonValue>
#include <QLatin1String>

namespace FileFunctionReading {

// The word of a key in lower case; a missing key or one that is no string reads as
// the empty word, which no table holds.
template <typename Value, size_t N>
bool LookUpWord(const QJsonObject& config, const char* key, const tGerberX2Word<Value> (&words)[N],
                Value& value)
{
  const QString read = config.value(QLatin1String(key)).toString().toLower();
  for (const tGerberX2Word<Value>& word : words)
    if (read == QLatin1String(word.read)) {
      // Written on a match only, so an unknown word leaves the caller's value as it was.
      value = word.value;
      return true;
    }
  return false;
}

// Layer numbers and indices keep only their low eight bits.
uint8_t LowByte(const QJsonValue& value)
{
  return uint8_t(JsonNumberToInt(value));
}

// Everything but Top reads as "Bot"; its caller has ReadSide refuse Inner first.
QString SideName(eGerberX2Side side)
{
  return side == eGerberX2Side::Top ? QStringLiteral("Top") : QStringLiteral("Bot");
}

} // namespace FileFunctionReading

// ---- the common steps

bool cFileFunctionJsonParser::Fail(const char* text)
{
  // The constant false lets a step record its fault and hand on the failure in one expression.
  errors.append(TR(text));
  valid = false;
  return false;
}

bool cFileFunctionJsonParser::Fail(const QString& filledText)
{
  // The bytes need a variable of their own, since the pointer passed on is only good while they
  // live.
  const QByteArray text = filledText.toUtf8();
  return Fail(text.constData());
}

bool cFileFunctionJsonParser::ReadSide(const QJsonObject& config, bool innerAllowed, eGerberX2Side& side,
                                       const char* error)
{
  using namespace FileFunctionReading;
  // Read into a local first, so that a side refused for being Inner does not reach the function
  // object.
  eGerberX2Side read = eGerberX2Side::Top;
  if (!LookUpWord(config, "layer_type", GerberX2SideWords, read) ||
      (!innerAllowed && read == eGerberX2Side::Inner))
    return Fail(error);
  side = read;
  return true;
}

bool cFileFunctionJsonParser::ReadIndex(const QJsonObject& config, uint8_t& index, const char* error)
{
  using namespace FileFunctionReading;
  const QJsonValue value = config.value(QLatin1String("index"));
  // Only an absent key gets the default; an explicit null is not undefined and fails as no number.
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
  if (LookUpWord(config, "drill_type", GerberX2DrillTypeWords, type))
    return true;
  // The value goes into the text as the job wrote it.
  return Fail(
      QStringLiteral("Invalid Drill Type %1").arg(config.value(QLatin1String("drill_type")).toString()));
}

bool cFileFunctionJsonParser::ReadDrillLabel(const QJsonObject& config, eGerberX2DrillLabel& label,
                                             const char* error)
{
  using namespace FileFunctionReading;
  return LookUpWord(config, "drill_label", GerberX2DrillLabelWords, label) || Fail(error);
}

bool cFileFunctionJsonParser::ReadDescription(const QJsonObject& config, QString& description,
                                              const char* error)
{
  const QJsonValue value = config.value(QLatin1String("description"));
  // An empty description is refused like a missing one.
  if (!value.isString() || value.toString().isEmpty())
    return Fail(error);
  description = value.toString();
  return true;
}

bool cFileFunctionJsonParser::ReadLayer(const QJsonObject& config, const char* key, bool aboveZero,
                                        uint8_t& layer, const char* error)
{
  using namespace FileFunctionReading;
  const QJsonValue value = config.value(QLatin1String(key));
  // With aboveZero set, 0 and -1 fail; without it, as for copper, the number's sign is not
  // checked.
  if (!value.isDouble() || (aboveZero && JsonNumberToInt(value) <= 0))
    return Fail(error);
  layer = LowByte(value);
  return true;
}

// ---- the reader

std::unique_ptr<GerberX2FileFunctionType> cFileFunctionJsonParser::Parse(const QJsonObject& config)
{
  using namespace FileFunctionReading;
  using F = eGerberX2FileFunctionForm;
  auto function = std::make_unique<GerberX2FileFunction>(row.kind);
  const char* const* error = row.readErrors;
  // Set before the steps run, because Fail can only clear it.
  valid = true;
  switch (row.form) {
  case F::Copper:
    // The name is set only when all three reads succeed; a row name "L" and layer 2 would give
    // "L2".
    if (ReadLayer(config, "layer", false, function->layer, error[0]) &&
        (LookUpWord(config, "layer_details", GerberX2CopperTypeWords, function->copperType) ||
         Fail(error[1])) &&
        ReadSide(config, true, function->side, error[2]))
      name = QLatin1String(row.name) + QString::number(function->layer);
    break;
  case F::Span:
    // A drill type that contradicts the plating is let through and only complained
    // about when the file is written.
    valid = ReadDrillType(config, function->drillType) &&
            ReadDrillLabel(config, function->drillLabel, error[0]) &&
            ReadLayer(config, "i", row.layersAboveZero, function->i, error[1]) &&
            ReadLayer(config, "j", row.layersAboveZero, function->j, error[2]);
    // For i = 1 and j = 4 this appends "_1_4"; after a failed read the numbers may be unset
    // defaults, so the name is of no use then.
    name = QLatin1String(row.name) + QStringLiteral("_%1_%2").arg(function->i).arg(function->j);
    break;
  case F::Profile:
    if (!LookUpWord(config, "plating", GerberX2PlatingWords, function->plating))
      Fail(error[0]);
    name = QLatin1String(row.name) +
           (function->plating == eGerberX2Plating::Plated ? QStringLiteral("_P") : QStringLiteral("_NP"));
    break;
  case F::SideIndex:
  case F::Side:
    // Both forms need a side, but only SideIndex goes on to the index. The index is not part of
    // the name, so two outputs on one side with indices 1 and 2 are named alike.
    if (ReadSide(config, false, function->side, error[0]) && row.form == F::SideIndex)
      ReadIndex(config, function->index, error[1]);
    name = QLatin1String(row.name) + QLatin1Char('_') + SideName(function->side);
    break;
  case F::Description:
    ReadDescription(config, function->description, error[0]);
    name = QLatin1String(row.name);
    break;
  case F::Bare:
    name = QLatin1String(row.name);
    break;
  }
  return function;
}

// ---- the factory

cFileFunctionParserFactory MakeFileFunctionParserFactory()
{
  cFileFunctionParserFactory factory;
  // A row may answer to several words, and its null slots are skipped. The map keeps pointers to
  // the rows, so the table must outlive it; if a word came up twice, emplace would keep the first
  // row.
  for (const tGerberX2FileFunctionRow& row : GerberX2FileFunctionRows())
    for (const char* word : row.jobWords)
      if (word)
        factory.emplace(QLatin1String(word), &row);
  return factory;
}

std::unique_ptr<cFileFunctionJsonParser> CreateFileFunctionParser(const cFileFunctionParserFactory& factory,
                                                                  const QString& key)
{
  const auto found = factory.find(key);
  if (found == factory.end())
    return nullptr;
  // The reader refers to the table's row, not to the factory's entry, so it may outlive the
  // factory.
  return std::make_unique<cFileFunctionJsonParser>(*found->second);
}
