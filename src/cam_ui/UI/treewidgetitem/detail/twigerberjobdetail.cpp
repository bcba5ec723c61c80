/*
 * Presents one Gerber output as a tree item and keeps a flat map of its attribute values beside
 * the JSON. RememberValues fills the map from the current JSON, so it has to run before an edit
 * drops values that GetRememberedValue should still find.
 */
#include "cam_ui/UI/treewidgetitem/detail/twigerberjobdetail.h"

#include "cam_ui/parser/item/gerberdetailjsonparser.h"

#include <QLatin1String>

TWIGerberJobDetail::TWIGerberJobDetail(const QJsonObject& output, QTreeWidgetItem* container)
    : AdvancedOptionsJobDetail(CamItemGerberDetail, output, container)
{
  UpdateText();
}

bool TWIGerberJobDetail::IsPositivePolarity() const
{
  return StringValue(QStringLiteral("polarity")).toLower() == QLatin1String("positive");
}

std::unique_ptr<JSONParser::IOutputParser> TWIGerberJobDetail::CreateParser() const
{
  return std::make_unique<JSONParser::cGerberDetailJsonParser>();
}

QString TWIGerberJobDetail::GetName() const
{
  return StringValue(QStringLiteral("name"));
}

QString TWIGerberJobDetail::GetFileFunction() const
{
  return json.value(QLatin1String("config")).toObject().value(QLatin1String("file_function")).toString();
}

QString TWIGerberJobDetail::Text() const
{
  const QString name = GetName();
  // An unnamed output whose file function is "Other" is listed as "Other".
  return name.isEmpty() ? GetFileFunction() : name;
}

void TWIGerberJobDetail::RememberValues()
{
  Remember(json);
}

void TWIGerberJobDetail::Remember(const QJsonObject& object)
{
  for (auto it = object.begin(); it != object.end(); ++it) {
    const QJsonValue value = it.value();
    if (value.isObject()) {
      // Nesting is flattened: config.description is stored as plain "description", so equal keys
      // at different depths share one entry and the last one visited wins.
      Remember(value.toObject());
      continue;
    }
    // The file function is what changes, and the polarity belongs to it.
    if (value.isNull() || value.isUndefined() || it.key() == QLatin1String("file_function") ||
        it.key() == QLatin1String("polarity"))
      continue;
    memory.insert(it.key(), value);
  }
}

bool TWIGerberJobDetail::GetRememberedValue(const QString& key, QJsonValue& value) const
{
  const auto found = memory.constFind(key);
  // On a miss the caller's value stays untouched, so a default put there beforehand survives.
  if (found == memory.constEnd())
    return false;
  value = found.value();
  return true;
}
