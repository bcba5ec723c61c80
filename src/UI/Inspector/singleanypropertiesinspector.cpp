#include "UI/Inspector/singleanypropertiesinspector.h"

#include "dialogs/u_dialog.h"
#include "geometry/primitiv.h"
#include "geometry/units.h"
#include "kelvoassert.h"
#include "model/o_any.h"
#include "model/o_drawin.h"
#include "model/o_grid.h"
#include "model/properties.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

cSingleAnyPropertiesInspector::cSingleAnyPropertiesInspector(QWidget* parent, oAny* object,
                                                             const cInspectorViewState& state, bool dialogMode)
  : cInspector(parent, state), object(object), dialogMode(dialogMode)
{
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* content = new QWidget(this);
  grid = new QGridLayout(content);
  grid->setContentsMargins(10, 10, 10, 10);
  layout->addWidget(content);
  if (!object) {
    KELVO_ASSERT(object);
    return;
  }
  object->GetProperties(values);
  const oDrawing* drawing = object->GetOwnerDrawing();
  const int unit = drawing ? drawing->GetGrid().GetUnit() : int(unitMm);
  const auto length = [unit](int32_t value) { return FormatLengthInUnit(value, unit); };

  auto* header = new QLabel(QStringLiteral("<b>%1</b>").arg(object->GetTypeName().toHtmlEscaped()), content);
  grid->addWidget(header, row++, 0, 1, 2);
  if (values.Has(pkName))
    AddRow(QStringLiteral("Name"), values.name);
  if (values.Has(pkValue))
    AddRow(QStringLiteral("Value"), values.value);
  if (values.Has(pkPosition)) {
    AddRow(QStringLiteral("X"), length(values.x1));
    AddRow(QStringLiteral("Y"), length(values.y1));
  }
  if (values.Has(pkRotation))
    AddRow(QStringLiteral("Angle"), QString::number(cRotation(values.rotation).GetDegrees()));
  if (values.Has(pkLayer)) {
    const QString name = drawing ? drawing->GetLayerName(values.layer) : QString();
    AddRow(QStringLiteral("Layer"), name.isEmpty() ? QString::number(values.layer)
                                                    : QStringLiteral("%1 %2").arg(values.layer).arg(name));
  }
  if (values.Has(pkWidth))
    AddRow(QStringLiteral("Width"), length(values.width));
  if (values.Has(pkSize))
    AddRow(QStringLiteral("Size"), length(values.textSize));
  if (values.Has(pkDiameter))
    AddRow(QStringLiteral("Diameter"), values.diameter ? length(values.diameter) : QStringLiteral("auto"));
  if (values.Has(pkDrill))
    AddRow(QStringLiteral("Drill"), length(values.drill));
  const QString summary = object->GetInfoText();
  if (!summary.isEmpty()) {
    auto* text = new QLabel(summary, content);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setWordWrap(true);
    grid->addWidget(text, row++, 0, 1, 2);
  }
}

void cSingleAnyPropertiesInspector::AddRow(const QString& label, const QString& value)
{
  auto* field = new QLineEdit(value, this);
  field->setReadOnly(true);
  grid->addWidget(new cBuddyLabel(label, field, this), row, 0);
  grid->addWidget(field, row, 1);
  rowLabels << label;
  ++row;
}
