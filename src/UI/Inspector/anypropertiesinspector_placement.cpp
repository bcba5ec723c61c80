// The rows that say where an object lies and how it is turned or shaped: its points,
// its rotation with mirror and spin, the arc of a curved wire, radius and curve, and a
// dimension's lines and unit. Lengths show in the drawing's unit, as its value lists do.
#include "UI/Inspector/anypropertiesinspector.h"

#include "comboboxsetups/comboboxsetups.h"
#include "dialogs/u_dialog.h"
#include "geometry/units.h"
#include "model/o_any.h"
#include "model/o_drawin.h"
#include "model/objecttypes.h"
#include "model/properties.h"
#include "settings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSizePolicy>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cfloat>
#include <climits>

namespace AnyPropertiesInspectorPlacement {

// The spacing of a row that holds check boxes side by side.
int CheckRowSpacing(const QWidget* parent)
{
  const int spacing = parent->style()->layoutSpacing(QSizePolicy::LineEdit, QSizePolicy::LineEdit, Qt::Horizontal);
  return 2 * std::max(spacing, 0);
}

} // namespace AnyPropertiesInspectorPlacement

using namespace AnyPropertiesInspectorPlacement;

cUnitEdit* cAnyPropertiesInspector::MakeLengthEdit(int32_t* field)
{
  auto* edit = new cUnitEdit(field, INT_MIN, INT_MAX);
  // Typed without a unit, a length is read in the unit it is shown in.
  if (oDrawing* drawing = GetDrawing())
    edit->fixedUnitSource = &drawing->GetSettings().GetGridSnap();
  edit->Refresh();
  return edit;
}

void cAnyPropertiesInspector::AddPointRows(const cLayerSet& kinds, QGridLayout* grid, int& row)
{
  if (!kinds.Contains(pkPosition))
    return;
  QWidget* parent = grid->parentWidget();
  const bool second = kinds.Contains(pkPosition2);
  const struct {
    bool shown;
    const char* label;
    int32_t* x;
    int32_t* y;
    int xKind, yKind;
  } points[] = {{true, second ? "From" : "Position", &properties.x1, &properties.y1, pkX, pkY},
                {second, "To", &properties.x2, &properties.y2, pkX2, pkY2},
                // A dimension's third point, where its text lies.
                {second && kinds.Contains(pkPosition3), "Align", &properties.x3, &properties.y3, pkX3, pkY3}};
  for (const auto& point : points) {
    if (!point.shown)
      continue;
    auto* container = new QWidget(parent);
    auto* line = new QHBoxLayout(container);
    line->setContentsMargins(0, 0, 0, 0);
    cUnitEdit* x = MakeLengthEdit(point.x);
    cUnitEdit* y = MakeLengthEdit(point.y);
    line->addWidget(x);
    line->addWidget(y);
    const int at = row++;
    grid->addWidget(container, at, 1);
    RegisterRowEditor(x, point.xKind);
    RegisterRowEditor(y, point.yKind);
    grid->addWidget(new cBuddyLabel(QString::fromLatin1(point.label), container, parent), at, 0);
  }
}

void cAnyPropertiesInspector::AddRotationRows(const cLayerSet& kinds, QGridLayout* grid, int& row, bool freeAngles)
{
  if (!kinds.Contains(pkRotation))
    return;
  QWidget* parent = grid->parentWidget();
  const bool changeable = properties.changeable.Contains(pkRotation);
  // The rotation text takes the angle from the field the editor shows; the other stays 0.
  QWidget* angle = nullptr;
  const int at = row++;
  if (freeAngles) {
    angleInt = 0;
    auto* edit = new cRealEdit(&angleReal, -DBL_MAX, DBL_MAX);
    grid->addWidget(edit, at, 1);
    RegisterRowEditor(edit, pkRotation);
    angle = edit;
  } else {
    angleInt = int(angleReal);
    angleReal = 0;
    // Whole quarter turns only, and nothing typed.
    auto* combo = new cComboBox4Numbers(changeable, 0, 270, angleInt, &angleInt, nullptr, 90);
    grid->addWidget(combo, at, 1);
    RegisterRowEditor(combo, pkRotation);
    angle = combo;
  }
  grid->addWidget(new cBuddyLabel(QStringLiteral("Angle"), angle, parent), at, 0);

  // The row of the boxes stays even when it is empty, so that rows below keep their
  // places whatever is inspected.
  auto* boxes = new QHBoxLayout();
  boxes->setSpacing(CheckRowSpacing(parent));
  grid->addLayout(boxes, row++, 1);
  const QList<oAny*> objects = GetObjects();
  const bool contact = std::any_of(objects.begin(), objects.end(), [](const oAny* object) {
    const int type = object ? object->GetTypeId() : otNone;
    return type == otPad || type == otSmd || type == otPin;
  });
  if (!contact) {
    auto* box = new cCheckBox(&mirror, QStringLiteral("&Mirror"));
    boxes->addWidget(box);
    RegisterRowEditor(box, pkRotation);
    box->setEnabled(changeable);
  }
  const int type = GetObjectType();
  if (freeAngles && (type == otDevice || type == otText)) {
    auto* box = new cCheckBox(&spin, QStringLiteral("&Spin"));
    boxes->addWidget(box);
    RegisterRowEditor(box, pkRotation);
  }
  if (boxes->count() > 0)
    boxes->addStretch(1);
}

void cAnyPropertiesInspector::AddCurveRow(const cLayerSet& kinds, QGridLayout* grid, int& row)
{
  if (kinds.Contains(pkCurve))
    PlaceEditorRow(grid, row, QStringLiteral("Curve"), new cRealEdit(&properties.curve, -360, 360), pkCurve);
}

void cAnyPropertiesInspector::AddArcRows(const cLayerSet& kinds, QGridLayout* grid, int& row)
{
  QWidget* parent = grid->parentWidget();
  const bool arc = kinds.Contains(pkArc);
  // Derived from the wire's ends and curve: shown, never typed over or registered.
  if (arc) {
    grid->addWidget(new QLabel(QStringLiteral("<b>Arc</b>"), parent), row++, 0);
    auto* line = new QHBoxLayout();
    cUnitEdit* x = MakeLengthEdit(&properties.arcCenterX);
    cUnitEdit* y = MakeLengthEdit(&properties.arcCenterY);
    x->SetReadOnly(true);
    y->SetReadOnly(true);
    line->addWidget(x);
    line->addWidget(y);
    const int at = row++;
    grid->addLayout(line, at, 1);
    grid->addWidget(new cBuddyLabel(QStringLiteral("Center"), x, parent), at, 0);
  }
  if (kinds.Contains(pkRadius))
    PlaceEditorRow(grid, row, QStringLiteral("Radius"), MakeLengthEdit(&properties.radius), pkRadius);
  if (arc) {
    const struct {
      const char* label;
      QString* field;
    } angles[] = {{"Start Angle", &properties.arcStartAngle}, {"End Angle", &properties.arcEndAngle}};
    for (const auto& angle : angles) {
      auto* edit = new cStringEdit(angle.field);
      edit->SetReadOnly(true);
      const int at = row++;
      grid->addWidget(edit, at, 1);
      grid->addWidget(new cBuddyLabel(QString::fromLatin1(angle.label), edit, parent), at, 0);
    }
  }
}

void cAnyPropertiesInspector::AddDimensionRows(const cLayerSet& kinds, QGridLayout* grid, int& row)
{
  oDrawing* drawing = GetDrawing();
  if (kinds.Contains(pkDline)) {
    cDrawingSettings* settings = drawing ? &drawing->GetSettings() : nullptr;
    // The three extension lists also take "auto".
    const struct {
      const char* label;
      cParameterList* list;
      int32_t* field;
    } lines[] = {{"Line Width", settings ? &settings->dimensionLineWidth : nullptr, &properties.dimensionWidth},
                 {"Ext. Line Width", settings ? &settings->extensionLineWidth : nullptr,
                  &properties.dimensionExtWidth},
                 {"Ext. Line Length", settings ? &settings->extensionLineLength : nullptr,
                  &properties.dimensionExtLength},
                 {"Ext. Line Offset", settings ? &settings->extensionLineOffset : nullptr,
                  &properties.dimensionExtOffset}};
    const bool changeable = properties.changeable.Contains(pkDline);
    for (const auto& line : lines)
      PlaceEditorRow(grid, row, QString::fromLatin1(line.label), new cComboBox4Sizes(changeable, line.list, line.field),
                     pkDline);
  }
  if (!kinds.Contains(pkDunit))
    return;
  QWidget* parent = grid->parentWidget();
  PlaceEditorRow(grid, row, TR("Unit"), new cComboBox(&properties.dimensionUnit, UnitNames), pkDunit);

  auto* container = new QWidget(parent);
  auto* line = new QHBoxLayout(container);
  line->setContentsMargins(0, 0, 0, 0);
  auto* precision = new cIntEdit(&properties.dimensionPrecision, 0, 9);
  line->addWidget(precision);
  line->addWidget(new QLabel(QStringLiteral("digits"), container));
  const int at = row++;
  grid->addWidget(container, at, 1);
  RegisterRowEditor(precision, pkDunit);
  grid->addWidget(new cBuddyLabel(TR("Precision"), precision, parent), at, 0);

  PlaceCheckRow(grid, row, TR("Show unit"), &properties.dimensionVisible, pkDunit);
}
