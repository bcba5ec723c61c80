/*
 * Supplies the drill group's type and defaults, with 3 integer and 3 decimal digits, and shows on
 * the item whether the stackup warning applies. A new group starts without the warning; the caller
 * decides when to set it.
 */
#include "cam_ui/UI/treewidgetitem/container/twidrilljobcontainer.h"

#include "kelvoassert.h"

#include <QIcon>

namespace {
QJsonObject DrillDefaults()
{
  return QJsonObject{{QStringLiteral("output_type"), QStringLiteral("drill")},
                     {QStringLiteral("format_specifier"),
                      QJsonObject{{QStringLiteral("integer"), 3}, {QStringLiteral("decimal"), 3}}}};
}
} // namespace

TWIDrillJobContainer::TWIDrillJobContainer(const QJsonObject& group, QTreeWidget* view)
    : JsonJobContainer(CamItemDrillContainer, view, DrillDefaults())
{
  Initialise(group, QStringLiteral("Drill"));
  SetStackupWarning(false);
}

void TWIDrillJobContainer::ConvertUnits(const UnitConverterPair& converter)
{
  ConvertChildren(converter);
}

// Each branch sets both tool tip and icon, so calls may come in any order or repeat. The state is
// only shown, not stored in the JSON.
void TWIDrillJobContainer::SetStackupWarning(bool warn)
{
  if (warn) {
    setToolTip(0, TR("<p>Drill configuration does not include board stackup specified in DRC Layers.</p>"
                     "<p>Tip: Right click and select <b>Generate Excellon outputs based on PCB stackup</b> "
                     "to fix this issue.</p>"));
    SetIconWidget(QIcon(CamWarningIconPath()), 15);
  } else {
    setToolTip(0, QString());
    SetIconWidget(QIcon(CamSourceSetupIconPath()), 15);
  }
}
