/*
 * Labels a DXF output by its "name" value plus a fixed suffix, and has no lengths to convert
 * between units.
 */
#include "cam_ui/UI/treewidgetitem/detail/twidxfjobdetail.h"

TWIDxfJobDetail::TWIDxfJobDetail(const QJsonObject& output, QTreeWidgetItem* container)
    : JsonJobDetail(CamItemDxfDetail, output, container)
{
  UpdateText();
}

void TWIDxfJobDetail::ConvertUnits(const UnitConverterPair&) {}

QString TWIDxfJobDetail::Text() const
{
  return QStringLiteral("%1 (DXF)").arg(StringValue(QStringLiteral("name")));
}
