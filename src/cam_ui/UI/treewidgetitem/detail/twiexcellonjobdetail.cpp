/*
 * Edits one drill output directly in its JSON, so the layer span and drill flags have no second
 * copy to keep in step; a name change also refreshes the item's text.
 */
#include "cam_ui/UI/treewidgetitem/detail/twiexcellonjobdetail.h"

#include <QLatin1String>

TWIExcellonJobDetail::TWIExcellonJobDetail(const QJsonObject& output, QTreeWidgetItem* container)
    : AdvancedOptionsJobDetail(CamItemExcellonDetail, output, container)
{
  UpdateText();
}

void TWIExcellonJobDetail::SetName(const QString& name)
{
  SetValue(QStringLiteral("name"), name);
  UpdateText();
}

QString TWIExcellonJobDetail::Text() const
{
  return QStringLiteral("%1").arg(StringValue(QStringLiteral("name")));
}

void TWIExcellonJobDetail::SetLayerRange(int from, int to)
{
  // Starting from the existing object keeps its other keys through the two inserts.
  QJsonObject layers = json.value(QLatin1String("layers")).toObject();
  layers.insert(QStringLiteral("from"), from);
  layers.insert(QStringLiteral("to"), to);
  SetValue(QStringLiteral("layers"), layers);
}

QList<int> TWIExcellonJobDetail::GetDrillTypes() const
{
  // A missing flag counts as false: with just VIA and NPTH set the list is 2, 1, and without
  // "drills" it is empty.
  const QJsonObject drills = json.value(QLatin1String("drills")).toObject();
  QList<int> types;
  if (drills.value(QLatin1String("VIA")).toBool())
    types << 2;
  if (drills.value(QLatin1String("PTH")).toBool())
    types << 0;
  if (drills.value(QLatin1String("NPTH")).toBool())
    types << 1;
  return types;
}
