/*
 * Gives typed access to the JSON of one pick-and-place output. Getters read the JSON and setters
 * write it back through SetValue, so an edit is part of the output at once.
 */
#include "cam_ui/UI/treewidgetitem/detail/twipickandplacejobdetail.h"

#include "cam_ui/parser/item/assemblyitemparsers.h"

TWIPickAndPlaceJobDetail::TWIPickAndPlaceJobDetail(const QJsonObject& output, QTreeWidgetItem* container)
    : JsonJobDetail(CamItemPickAndPlaceDetail, output, container)
{
  UpdateText();
}

std::unique_ptr<JSONParser::IOutputParser> TWIPickAndPlaceJobDetail::CreateParser() const
{
  // Each call makes a fresh parser, so no state carries over from an earlier check.
  return std::make_unique<JSONParser::cPickAndPlaceJsonParser>();
}

void TWIPickAndPlaceJobDetail::ConvertUnits(const UnitConverterPair&) {}

QString TWIPickAndPlaceJobDetail::GetName() const
{
  return StringValue(QStringLiteral("name"));
}

void TWIPickAndPlaceJobDetail::SetName(const QString& name)
{
  SetValue(QStringLiteral("name"), name);
  // The item's text is the name, so it is refreshed after the write; the other setters do not
  // affect it.
  UpdateText();
}

QString TWIPickAndPlaceJobDetail::GetFilenameFormat() const
{
  return StringValue(QStringLiteral("filename_format"));
}

void TWIPickAndPlaceJobDetail::SetFilenameFormat(const QString& format)
{
  SetValue(QStringLiteral("filename_format"), format);
}

QString TWIPickAndPlaceJobDetail::GetOutputFormat() const
{
  return StringValue(QStringLiteral("output_format"));
}

void TWIPickAndPlaceJobDetail::SetOutputFormat(const QString& format)
{
  // "CSV" is stored and read back as "csv".
  SetValue(QStringLiteral("output_format"), format.toLower());
}

QString TWIPickAndPlaceJobDetail::Text() const
{
  return GetName();
}
