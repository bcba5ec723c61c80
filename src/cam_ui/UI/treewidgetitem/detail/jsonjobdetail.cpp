/*
 * Keeps one output's JSON as the only store of its values: getters read from it and setters write
 * into it, so GetJson is current at any time. The item text is derived from it and must be renewed
 * with UpdateText when a value it shows changes. The second class adds the options nested under
 * "advanced_options", which are changed by copying the nested object and inserting it again.
 */
#include "cam_ui/UI/treewidgetitem/detail/jsonjobdetail.h"

#include "dialogs/widgets/unitconverter.h"

#include <QJsonValue>
#include <QLatin1String>
#include <QTreeWidget>
#include <QVariant>

namespace {
const QLatin1String AdvancedOptionsKey("advanced_options");
} // namespace

// The text is not set here, because Text is pure virtual and the derived part does not exist yet;
// each derived constructor calls UpdateText itself. The item type also serves as the data role of
// the snapshot.
JsonJobDetail::JsonJobDetail(int type, const QJsonObject& output, QTreeWidgetItem* container)
    : Job(type, container), json(output)
{
  if (container && container->treeWidget())
    container->setExpanded(true);
  // A snapshot of the output as it came; later changes leave it.
  setData(0, type, QVariant(output));
}

// The snapshot in the item data is not renewed.
void JsonJobDetail::SetJson(const QJsonObject& output)
{
  json = output;
  UpdateText();
}

QJsonObject JsonJobDetail::GetJson() const
{
  return json;
}

void JsonJobDetail::UpdateText()
{
  setText(0, Text());
}

QString JsonJobDetail::StringValue(const QString& key) const
{
  return json.value(key).toString();
}

// Leaves the item text alone; a setter whose value appears in it must call UpdateText afterwards.
void JsonJobDetail::SetValue(const QString& key, const QJsonValue& value)
{
  json.insert(key, value);
}

// A missing or non-object value gives an empty object, so the getters below answer false or 0.
QJsonObject AdvancedOptionsJobDetail::Options() const
{
  return json.value(AdvancedOptionsKey).toObject();
}

void AdvancedOptionsJobDetail::SetOption(const QString& key, const QJsonValue& value)
{
  // Only a missing key gets the defaults; a value of another kind gives way to an
  // object of this one key.
  if (!json.contains(AdvancedOptionsKey))
    json.insert(AdvancedOptionsKey, QJsonObject{{QStringLiteral("mirror"), false},
                                        {QStringLiteral("rotate"), false},
                                        {QStringLiteral("upside_down"), false},
                                        {QStringLiteral("offset_x"), 0},
                                        {QStringLiteral("offset_y"), 0}});
  // Read after the defaults are in place, so they are carried along. SetOffsetX(1.5) on an output
  // without options stores all five keys, with "offset_x" 1.5 and the rest false or 0.
  QJsonObject options = Options();
  options.insert(key, value);
  json.insert(AdvancedOptionsKey, options);
}

bool AdvancedOptionsJobDetail::GetRotate() const
{
  return Options().value(QLatin1String("rotate")).toBool();
}

bool AdvancedOptionsJobDetail::GetMirror() const
{
  return Options().value(QLatin1String("mirror")).toBool();
}

bool AdvancedOptionsJobDetail::GetUpsideDown() const
{
  return Options().value(QLatin1String("upside_down")).toBool();
}

double AdvancedOptionsJobDetail::GetOffsetX() const
{
  return Options().value(QLatin1String("offset_x")).toDouble();
}

double AdvancedOptionsJobDetail::GetOffsetY() const
{
  return Options().value(QLatin1String("offset_y")).toDouble();
}

void AdvancedOptionsJobDetail::SetOffsetX(double offset)
{
  SetOption(QStringLiteral("offset_x"), offset);
}

void AdvancedOptionsJobDetail::SetOffsetY(double offset)
{
  SetOption(QStringLiteral("offset_y"), offset);
}

void AdvancedOptionsJobDetail::SetMirror(bool mirror)
{
  SetOption(QStringLiteral("mirror"), mirror);
}

void AdvancedOptionsJobDetail::SetRotate(bool rotate)
{
  SetOption(QStringLiteral("rotate"), rotate);
}

void AdvancedOptionsJobDetail::SetUpsideDown(bool upsideDown)
{
  SetOption(QStringLiteral("upside_down"), upsideDown);
}

// Offsets and suffix change together, so that the suffix keeps describing the stored numbers.
// Missing offsets are read as 0 and written back, so a conversion also creates "advanced_options"
// where there was none. The suffix is held beside the JSON and is not part of GetJson.
void AdvancedOptionsJobDetail::ConvertUnits(const UnitConverterPair& converter)
{
  const double x = converter.Convert(GetOffsetX());
  const double y = converter.Convert(GetOffsetY());
  unit = converter.DisplaySuffix();
  SetOffsetX(x);
  SetOffsetY(y);
}
