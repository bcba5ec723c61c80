/*
 * Reads the settings common to one Gerber output into a cGerberX2ConfigHeader and supplies the
 * converter for the job's lengths. Parse runs its checks in a fixed order and returns null at the
 * first that fails. The flag valid speaks for the latest Parse alone, while errors grow from call
 * to call. CreateUnitConverter depends on valid and on defaultUnit, so the default unit is set
 * first, then Parse runs, then the converter is made.
 */
#include "cam_ui/parser/item/gerberx2jsonparserconfigheader.h"

#include "cam_ui/parser/ioutputparser.h"
#include "dialogs/widgets/unitconverter.h"
#include "kelvoassert.h"
#include "output/jsonloader.h"
#include "output/p_gerberx2plotdevice.h"

#include <QByteArray>
#include <QJsonValue>
#include <QLatin1String>

#include <cstdint>

namespace GerberHeaderReading {

// Keys are lower case to match the lowered word in ReadUnit.
const std::map<QString, int32_t>& UnitWords()
{
  static const std::map<QString, int32_t> words{{QStringLiteral("imperial"), cGerberX2ConfigHeader::Imperial},
                                                {QStringLiteral("metric"), cGerberX2ConfigHeader::Metric}};
  return words;
}

// Keys are upper case to match ReadVersion, which raises the word first, so "x2" is found as "X2".
const std::map<QString, int32_t>& VersionWords()
{
  static const std::map<QString, int32_t> words{
      {QStringLiteral("RS274X"), cGerberX2ConfigHeader::RS274X},
      {QStringLiteral("RS274X_X2COMMENTS"), cGerberX2ConfigHeader::RS274X_X2COMMENTS},
      {QStringLiteral("X2"), cGerberX2ConfigHeader::X2}};
  return words;
}

// The words of a table as its messages list them: in the table's order.
QString JoinWords(const std::map<QString, int32_t>& words)
{
  // The map is sorted by key, so the versions are listed as "RS274X, RS274X_X2COMMENTS, X2"
  // however the table is written.
  QStringList list;
  for (const auto& entry : words)
    list << entry.first;
  return list.join(QStringLiteral(", "));
}

// For a text whose arguments are filled in before it is translated.
QString TranslateFilled(const QString& text)
{
  // The named array keeps the UTF-8 bytes alive while TR reads them through the bare pointer.
  const QByteArray bytes = text.toUtf8();
  return TR(bytes.constData());
}

} // namespace GerberHeaderReading

cGerberX2ConfigHeaderParser::cGerberX2ConfigHeaderParser()
{
  // Each entry is a function that makes a new converter when called; the keys have to match the
  // words that defaultUnit can hold.
  unitConverterFactories.emplace(
      QStringLiteral("imperial"),
      nsDetail::CreateFunction<IUnitConverter*, IUnitConverter, InchesConverter>());
  unitConverterFactories.emplace(QStringLiteral("metric"),
                                 nsDetail::CreateFunction<IUnitConverter*, IUnitConverter, MMConverter>());
}

cGerberX2ConfigHeaderParser::~cGerberX2ConfigHeaderParser() = default;

std::unique_ptr<cGerberX2ConfigHeader> cGerberX2ConfigHeaderParser::Parse(const QJsonObject& output)
{
  // Cleared before the checks so that after an early return CreateUnitConverter gives null instead
  // of relying on an earlier success.
  valid = false;
  auto header = std::make_unique<cGerberX2ConfigHeader>();
  if (!CheckOutputType(output) || !ReadUnit(output, *header) || !ReadVersion(output, *header) ||
      !ReadExportFileAttributes(output, *header) || !ReadFormatSpecifier(output, *header) ||
      !ReadKeepOldTechnique(output, *header) || !ReadGenerateJobFile(output, *header))
    return nullptr;
  valid = true;
  return header;
}

std::unique_ptr<IUnitConverter> cGerberX2ConfigHeaderParser::CreateUnitConverter() const
{
  if (!valid)
    return nullptr;
  // The word is compared exactly as SetDefaultUnit received it, without lowering, so "Metric"
  // finds no converter.
  const auto found = unitConverterFactories.find(defaultUnit);
  // An empty std::function would throw when called, hence the second test.
  if (found == unitConverterFactories.end() || !found->second)
    return nullptr;
  // The factory returns a bare pointer; wrapping it here hands ownership to the caller.
  return std::unique_ptr<IUnitConverter>(found->second());
}

bool cGerberX2ConfigHeaderParser::CheckOutputType(const QJsonObject& output)
{
  using namespace GerberHeaderReading;
  // Case does not matter, so "GERBER" passes. A missing key or a non-string reads as empty and is
  // refused.
  if (output.value(QLatin1String("output_type"))
          .toString()
          .compare(QLatin1String("gerber"), Qt::CaseInsensitive) == 0)
    return true;
  errors.append(TranslateFilled(
      QStringLiteral("the attribute %1 is an invalid value").arg(QStringLiteral("output_type"))));
  return false;
}

bool cGerberX2ConfigHeaderParser::ReadUnit(const QJsonObject& output, cGerberX2ConfigHeader& header)
{
  using namespace GerberHeaderReading;
  // The presence of the key decides, not its content: an absent "unit" takes the job's word, while
  // null or a number gives an empty word and fails. The job's word is not lowered, unlike the one
  // from the output.
  const QString word = output.contains(QLatin1String("unit"))
                           ? output.value(QLatin1String("unit")).toString().toLower()
                           : defaultUnit;
  const auto found = UnitWords().find(word);
  if (found != UnitWords().end()) {
    header.unit = found->second;
    return true;
  }
  errors.append(TranslateFilled(QStringLiteral("invalid %1 option should be a string (%2)")
                                    .arg(QStringLiteral("unit"), JoinWords(UnitWords()))));
  return false;
}

bool cGerberX2ConfigHeaderParser::ReadVersion(const QJsonObject& output, cGerberX2ConfigHeader& header)
{
  using namespace GerberHeaderReading;
  // The lookup comes first and simply misses for an absent key, which is then told apart from a
  // wrong value below.
  const auto found = VersionWords().find(output.value(QLatin1String("version")).toString().toUpper());
  if (found != VersionWords().end()) {
    header.outputType = found->second;
    return true;
  }
  // Only an absent key means X2: a null or empty version is refused.
  if (!output.contains(QLatin1String("version"))) {
    header.outputType = cGerberX2ConfigHeader::X2;
    return true;
  }
  errors.append(TranslateFilled(QStringLiteral("Invalid %1 option, should be a string (%2)")
                                    .arg(QStringLiteral("version"), JoinWords(VersionWords()))));
  return false;
}

bool cGerberX2ConfigHeaderParser::ReadExportFileAttributes(const QJsonObject& output,
                                                           cGerberX2ConfigHeader& header)
{
  const QJsonValue value = output.value(QLatin1String("export_file_attributes"));
  if (value.isUndefined() || value.isBool()) {
    // An undefined value is no bool, so toBool returns its argument: leaving the key out turns the
    // attributes on.
    header.exportFileAttributes = value.toBool(true);
    return true;
  }
  errors.append(
      TR("invalid %1 should be a bool (true or false)").arg(QStringLiteral("export_file_attributes")));
  return false;
}

bool cGerberX2ConfigHeaderParser::ReadFormatSpecifier(const QJsonObject& output,
                                                      cGerberX2ConfigHeader& header)
{
  const QJsonValue value = output.value(QLatin1String("format_specifier"));
  // The object is required and has no default; an empty one gets this message with the expected
  // shape instead of the one about ranges.
  if (!value.isObject() || value.toObject().isEmpty()) {
    errors.append(
        TR("Invalid %1 should be an Object {integer:2, decimal:6}").arg(QStringLiteral("format_specifier")));
    return false;
  }
  const QJsonObject format = value.toObject();
  const QJsonValue integer = format.value(QLatin1String("integer"));
  const QJsonValue decimal = format.value(QLatin1String("decimal"));
  // The digits keep only their low eight bits, as the record holds them.
  const uint8_t integerDigits = uint8_t(JsonNumberToInt(integer));
  const uint8_t decimalDigits = uint8_t(JsonNumberToInt(decimal));
  // Both digits must be JSON numbers, so a missing one is refused whatever it converts to. The
  // unsigned integer part needs no lower bound: 2 and 6 pass, as do 0 and 4, while 2 and 3 fail on
  // the decimals.
  if (integer.isDouble() && decimal.isDouble() && integerDigits <= 6 && decimalDigits >= 4 &&
      decimalDigits <= 6) {
    header.integerDigits = integerDigits;
    header.decimalDigits = decimalDigits;
    return true;
  }
  errors.append(QStringLiteral("Invalid %1 integer should be between: [%2,%3] and decimal between [%4,%5]")
                    .arg(QStringLiteral("format_specifier"), QStringLiteral("0"), QStringLiteral("6"),
                         QStringLiteral("4"), QStringLiteral("6")));
  return false;
}

bool cGerberX2ConfigHeaderParser::ReadKeepOldTechnique(const QJsonObject& output,
                                                       cGerberX2ConfigHeader& header)
{
  const QJsonValue value = output.value(QLatin1String("keepOldTechnique"));
  if (value.isUndefined() || value.isBool()) {
    // Works like the file attributes but with the opposite default: an absent key means false.
    header.keepOldTechnique = value.toBool(false);
    return true;
  }
  errors.append(TR("Invalid %1 should be a bool (true or false)").arg(QStringLiteral("keepOldTechnique")));
  return false;
}

bool cGerberX2ConfigHeaderParser::ReadGenerateJobFile(const QJsonObject& output,
                                                      cGerberX2ConfigHeader& header)
{
  const QJsonValue value = output.value(QLatin1String("generate_job_file"));
  // This key has no default; an absent one is refused, unlike the other two flags.
  if (!value.isBool()) {
    errors.append(TR("invalid %1 should be a bool (true or false)").arg(QStringLiteral("generate_job_file")));
    return false;
  }
  header.generateJobFile = value.toBool();
  // The job fields are only ever switched on here; with false they keep the values the header was
  // created with.
  if (header.generateJobFile) {
    header.jobOwner = true;
    header.jobProjectId = true;
    header.jobBoardThickness = true;
  }
  return true;
}
