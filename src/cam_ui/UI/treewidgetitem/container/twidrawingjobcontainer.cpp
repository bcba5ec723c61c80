/*
 * Supplies the drawings group's type and its defaults, used when the given group is empty.
 */
#include "cam_ui/UI/treewidgetitem/container/twidrawingjobcontainer.h"

#include <QJsonArray>

namespace {
QJsonObject DrawingDefaults()
{
  return QJsonObject{{QStringLiteral("output_type"), QStringLiteral("drawing")},
                     {QStringLiteral("outputs"), QJsonArray()}};
}
} // namespace

TWIDrawingJobContainer::TWIDrawingJobContainer(const QJsonObject& group, QTreeWidget* view)
    : JsonJobContainer(CamItemDrawingContainer, view, DrawingDefaults())
{
  Initialise(group, QStringLiteral("Drawings"));
}

// Left empty on purpose: the children are not told about the change either.
void TWIDrawingJobContainer::ConvertUnits(const UnitConverterPair&) {}
