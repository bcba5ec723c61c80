/*
 * Turns the lengths, sizes, positions and angles behind table cells into text, with lengths
 * passing through the inherited FormatValue. The plain length delegate takes a number as its cell
 * value; the size and placement delegates take an object wrapped in the variant, try one type
 * conversion after another, and leave the cell empty when nothing fits. Only the length delegate
 * overrides editing here: createEditor fixes the unit, setEditorData loads the number and
 * setModelData writes it back as a whole number.
 */
#include "UI/Inspector/griddelegates.h"

#include "UI/kelvobasemodel.h"
#include "dialogs/u_dialog.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_elemen.h"
#include "model/o_grid.h"
#include "model/o_hole.h"
#include "model/o_pad.h"
#include "model/o_smd.h"
#include "model/o_text.h"
#include "model/o_via.h"
#include "model/o_wire.h"

#include <QAbstractItemModel>
#include <QStyleOptionViewItem>

#include <climits>
#include <cmath>

namespace {

// Indexed by the shape code, so the order matters. FormatDrillSize takes its bound from the
// array's own size.
const char* const DelegateShapeLetters[] = {"S", "R", "OCT", "LONG", "OFF"};

// Keeps one decimal, so 45 becomes "45.0°".
QString DelegateDegreesText(double angle)
{
  return QStringLiteral("%1\u00B0").arg(angle, 0, 'f', 1, QLatin1Char(' '));
}

}  // namespace

// ---------------------------------------------------------------------------

GridUnitsDelegate::GridUnitsDelegate(QObject* parent) : AbstractGridDelegate(parent) {}

GridUnitsDelegate::~GridUnitsDelegate() = default;

QWidget* GridUnitsDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
  if (!GetGrid())
    return nullptr;
  auto* edit = new cUnitEdit(0, INT_MIN, INT_MAX);
  edit->setParent(parent);
  // The unit is set before the edit gets its address, and Refresh follows once both are in place.
  // A member is used because the pointer must stay valid after this call; editors of one delegate
  // share it.
  editorUnits.SetFromGrid(*GetGrid());
  edit->fixedUnitSource = &editorUnits;
  edit->Refresh();
  return edit;
}

void GridUnitsDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
  // Reads the raw number of the display role, not the text that displayText makes of it, so the
  // model must hand out plain numbers there.
  if (auto* edit = qobject_cast<cUnitEdit*>(editor))
    edit->SetValue(index.data(Qt::DisplayRole).toInt());
}

void GridUnitsDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
  // Written under the edit role although setEditorData reads the display role, so the model has to
  // accept the one and answer with the other.
  if (auto* edit = qobject_cast<cUnitEdit*>(editor))
    model->setData(index, int(edit->GetValue()), Qt::EditRole);
}

void GridUnitsDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex&) const
{
  editor->setGeometry(option.rect);
}

QString GridUnitsDelegate::displayText(const QVariant& value, const QLocale&) const
{
  return FormatValue(value.toDouble());
}

// ---------------------------------------------------------------------------

ObjectSizeDelegate::ObjectSizeDelegate(QObject* parent) : AbstractGridDelegate(parent) {}

ObjectSizeDelegate::~ObjectSizeDelegate() = default;

QString ObjectSizeDelegate::displayText(const QVariant& value, const QLocale&) const
{
  const oAny* object = AnyObjectFromVariant(value);
  if (!object)
    return QString();
  if (const oWire* wire = object->ToWire())
    return FormatValue(wire->width);
  if (const oText* text = object->ToText())
    return FormatValue(text->GetSize());
  if (const oContact* contact = object->ToContact())
    return GetContactSizeText(contact);
  // A reference shows the size of the contact it points to; a null contact gives empty text in
  // GetContactSizeText.
  if (const oContactRef* reference = object->ToContactRef())
    return GetContactSizeText(reference->GetContact());
  if (const oVia* via = object->ToVia())
    return FormatDrillSize(via->GetNominalDiameter(), via->GetDrill(), via->GetNominalShape());
  return QString();
}

QString ObjectSizeDelegate::GetContactSizeText(const oContact* contact) const
{
  if (!contact)
    return QString();
  // One arg call fills all three markers in a single pass. With the texts 1.5 and 0.6 and a
  // roundness of 25 the cell reads "1.5x0.6 (R:25%)".
  if (const oSmd* smd = contact->ToSmd())
    return QStringLiteral("%1x%2 (R:%3%)")
        .arg(FormatValue(smd->GetDx()), FormatValue(smd->GetDy()), QString::number(smd->GetEffectiveRoundness()));
  if (const oPad* pad = contact->ToPad())
    return FormatDrillSize(pad->GetNominalDiameter(), pad->GetDrill(), pad->GetNominalShape());
  return QString();
}

QString ObjectSizeDelegate::FormatDrillSize(int32_t diameter, int32_t drill, int shape) const
{
  // A shape code outside the table yields no letters instead of a read past its end. Shape 2 with
  // diameter 0 gives "OCT[auto]:" followed by the drill.
  const QString letters =
      shape >= 0 && shape < int(sizeof DelegateShapeLetters / sizeof *DelegateShapeLetters) ? QString::fromLatin1(DelegateShapeLetters[shape])
                                                                             : QString();
  // A diameter of 0 lets the design rules decide.
  const QString size = diameter < 1 ? QStringLiteral("[auto]") : FormatValue(diameter);
  return QStringLiteral("%1%2:%3").arg(letters, size, FormatValue(drill));
}

// ---------------------------------------------------------------------------

ObjectPlacementDelegate::ObjectPlacementDelegate(QObject* parent) : AbstractGridDelegate(parent) {}

ObjectPlacementDelegate::~ObjectPlacementDelegate() = default;

QString ObjectPlacementDelegate::displayText(const QVariant& value, const QLocale&) const
{
  const oAny* object = AnyObjectFromVariant(value);
  if (!object)
    return QString();
  if (mode == Coordinate)
    return GetPositionText(object);
  if (mode == Rotation)
    return GetAngleText(object);
  // SetMode accepts any int, so a mode that is neither of the two ends here with an empty cell.
  return QString();
}

QString ObjectPlacementDelegate::GetPositionText(const oAny* object) const
{
  // Wires are not among these types, so their position cell stays empty.
  if (!object || !(object->ToElement() || object->ToContact() || object->ToContactRef() || object->ToHole() ||
                   object->ToText() || object->ToVia()))
    return QString();
  int32_t x = 0, y = 0;
  object->GetCenter(x, y);
  return FormatPosition(x, y);
}

QString ObjectPlacementDelegate::GetAngleText(const oAny* object) const
{
  if (!object)
    return QString();
  if (const oWire* wire = object->ToWire()) {
    if (wire->IsArc()) {
      double start = 0, end = 0;
      wire->GetArcAnglesDegrees(start, end);
      return QStringLiteral("%1-%2").arg(DelegateDegreesText(start), DelegateDegreesText(end));
    }
    // The coordinates become doubles before they are subtracted, so a distance beyond the int32
    // range cannot overflow. atan2 answers from -180 to 180 degrees: a wire from (0, 0) to (0, -5)
    // gives -90, which the next step turns into 270.
    double direction = std::atan2(double(wire->y2) - wire->y1, double(wire->x2) - wire->x1) * 180 / M_PI;
    if (direction < 0)
      direction += 360;
    return DelegateDegreesText(direction);
  }
  return DelegateDegreesText(object->GetRotation().GetDegrees());
}

QString ObjectPlacementDelegate::FormatPosition(int32_t x, int32_t y) const
{
  return QStringLiteral("(%1 %2)").arg(FormatValue(x), FormatValue(y));
}
