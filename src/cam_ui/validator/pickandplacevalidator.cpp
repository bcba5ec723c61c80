/*
 * Runs a fixed list of checks over one pick-and-place item and reads its output keys. SetJson
 * supplies the item that Validate and the getters share. Each Validate starts with an empty
 * message list, so errors of an earlier item do not linger.
 */
#include "cam_ui/validator/pickandplacevalidator.h"

#include "cam_ui/validator/itemchecks.h"
#include "kelvoassert.h"

namespace PickAndPlaceValidatorChecks {
const QSet<QString> outputFormats{QStringLiteral("txt"), QStringLiteral("csv")};

const std::vector<ItemChecks::tCheck>& Checks()
{
  using namespace ItemChecks;
  // With a wrong name the output format goes unchecked, but its message is reported as well.
  static const std::vector<tCheck> checks{
      {[](const QJsonObject& item) { return IsStringEqual(item, "type", "pick_and_place"); },
       QT_TR_NOOP("Invalid Pick and Place Type")},
      {[](const QJsonObject& item) { return IsString(item, "name"); }, QT_TR_NOOP("Invalid Name")},
      {[](const QJsonObject& item) { return IsWordOf(item, "output_format", outputFormats); },
       QT_TR_NOOP("Output Format")},
  };
  return checks;
}
}  // namespace PickAndPlaceValidatorChecks

bool cPickAndPlaceValidator::Validate()
{
  return ItemChecks::Run(PickAndPlaceValidatorChecks::Checks(), item, [](const char* text) { return TR(text); }, messages);
}

QString cPickAndPlaceValidator::GetFilenameFormat() const
{
  return ItemChecks::Text(item, "filename_format");
}

QString cPickAndPlaceValidator::GetOutputFormat() const
{
  return ItemChecks::Text(item, "output_format");
}
