/*
 * Gives typed access to the JSON of a bill-of-materials output and marks the item when no
 * schematic is available. The name is also the item text, so SetName renews it; the other setters
 * change only the JSON.
 */
#include "cam_ui/UI/treewidgetitem/detail/twibomjobulpdetail.h"

#include "cam_ui/parser/item/assemblyitemparsers.h"

#include "kelvoassert.h"

#include <QIcon>
#include <QLatin1String>

TWIBOMULPJobDetail::TWIBOMULPJobDetail(const QJsonObject& output, QTreeWidgetItem* container)
    : JsonJobDetail(CamItemBomDetail, output, container)
{
  UpdateText();
}

std::unique_ptr<JSONParser::IOutputParser> TWIBOMULPJobDetail::CreateParser() const
{
  return std::make_unique<JSONParser::cBOMULPJsonParser>();
}

// None of the values handled here is a length, so there is nothing to convert.
void TWIBOMULPJobDetail::ConvertUnits(const UnitConverterPair&) {}

QString TWIBOMULPJobDetail::GetName() const
{
  return StringValue(QStringLiteral("name"));
}

void TWIBOMULPJobDetail::SetName(const QString& name)
{
  SetValue(QStringLiteral("name"), name);
  UpdateText();
}

QString TWIBOMULPJobDetail::GetFilenameFormat() const
{
  return StringValue(QStringLiteral("filename_format"));
}

void TWIBOMULPJobDetail::SetFilenameFormat(const QString& format)
{
  SetValue(QStringLiteral("filename_format"), format);
}

// False when the key is missing or not a boolean.
bool TWIBOMULPJobDetail::GetListAttribute() const
{
  return json.value(QLatin1String("list_attribute")).toBool();
}

void TWIBOMULPJobDetail::SetListAttribute(bool list)
{
  SetValue(QStringLiteral("list_attribute"), list);
}

QString TWIBOMULPJobDetail::GetListType() const
{
  return StringValue(QStringLiteral("list_type"));
}

void TWIBOMULPJobDetail::SetListType(const QString& type)
{
  SetValue(QStringLiteral("list_type"), type);
}

QString TWIBOMULPJobDetail::GetOutputFormat() const
{
  return StringValue(QStringLiteral("output_format"));
}

// Stored in lower case, so "CSV" is kept as "csv"; a format that came with the loaded JSON is
// returned as it was written.
void TWIBOMULPJobDetail::SetOutputFormat(const QString& format)
{
  SetValue(QStringLiteral("output_format"), format.toLower());
}

// The flag is kept outside the JSON, so SetJson does not reset it. Each branch sets both tool tip
// and icon, so an earlier warning disappears completely once the schematic is there.
void TWIBOMULPJobDetail::SetSchematicAvailable(bool available)
{
  schematicAvailable = available;
  if (available) {
    setToolTip(0, QString());
    ClearIconWidget();
  } else {
    setToolTip(0, TR("<p>BOM requires schematic file</p>"));
    SetIconWidget(QIcon(CamWarningIconPath()), 15);
  }
}

QString TWIBOMULPJobDetail::Text() const
{
  return GetName();
}
