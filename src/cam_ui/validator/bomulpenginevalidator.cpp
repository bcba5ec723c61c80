/*
 * Runs a fixed list of checks over one BOM item and reads the item's keys for the exporter.
 * SetJson has to come first, since Validate and the getters all work on the stored item. The
 * getters do not depend on Validate, and filename_format is read without being checked.
 */
#include "cam_ui/validator/bomulpenginevalidator.h"

#include "cam_ui/validator/itemchecks.h"
#include "kelvoassert.h"

namespace BomValidatorChecks {
// The words of both sets must be lower case, because IsWordOf lowers the item's text before the
// lookup: "CSV" passes, yet GetOutputFormat still returns "CSV".
const QSet<QString> listTypes{QStringLiteral("parts"), QStringLiteral("values")};
const QSet<QString> outputFormats{QStringLiteral("txt"), QStringLiteral("csv"), QStringLiteral("html")};

const std::vector<ItemChecks::tCheck>& Checks()
{
  using namespace ItemChecks;
  // The order shows in the messages: a wrong "list_type" also reports the two entries after it.
  static const std::vector<tCheck> checks{
      {[](const QJsonObject& item) { return IsStringEqual(item, "type", "bom"); }, QT_TR_NOOP("Invalid BOM Type")},
      {[](const QJsonObject& item) { return IsString(item, "name"); }, QT_TR_NOOP("Invalid Name")},
      {[](const QJsonObject& item) { return IsWordOf(item, "list_type", listTypes); },
       QT_TR_NOOP("Invalid List Type")},
      {[](const QJsonObject& item) { return IsWordOf(item, "output_format", outputFormats); },
       QT_TR_NOOP("Output Format")},
      {[](const QJsonObject& item) { return item.value(QLatin1String("list_attribute")).isBool(); },
       QT_TR_NOOP("List Attribute")},
  };
  return checks;
}
}  // namespace BomValidatorChecks

bool cBOMULPEngineValidator::Validate()
{
  return ItemChecks::Run(BomValidatorChecks::Checks(), item, [](const char* text) { return TR(text); }, messages);
}

QString cBOMULPEngineValidator::GetFilenameFormat() const
{
  return ItemChecks::Text(item, "filename_format");
}

QString cBOMULPEngineValidator::GetOutputFormat() const
{
  return ItemChecks::Text(item, "output_format");
}

QString cBOMULPEngineValidator::GetListType() const
{
  return ItemChecks::Text(item, "list_type");
}

bool cBOMULPEngineValidator::GetListAttribute() const
{
  return item.value(QLatin1String("list_attribute")).toBool(false);
}
