/*
 * Gives the legacy sections a place in the tree under the text "Legacy"; JSON passed in is dropped
 * and an empty object comes back.
 */
#include "cam_ui/UI/treewidgetitem/container/twioldcamjobcontainer.h"

TWIOldCamJobContainer::TWIOldCamJobContainer(const QJsonObject&, QTreeWidget* view)
    : JobContainer(CamItemOldCamContainer, view)
{
  setFlags(Qt::ItemIsEnabled);
  setText(0, QStringLiteral("Legacy"));
}

void TWIOldCamJobContainer::SetJson(const QJsonObject&) {}

QJsonObject TWIOldCamJobContainer::GetJson() const
{
  return QJsonObject();
}

void TWIOldCamJobContainer::ConvertUnits(const UnitConverterPair&) {}
