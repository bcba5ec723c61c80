/*
 * Builds a grid of a source object's properties, one row per property with an include box beside a
 * disabled field, and records which boxes are ticked. The constructor reads the object's property
 * record and its drawing settings, then BuildRows climbs from the object through its owners and
 * lets each level show the properties still left over. The Add...Row helpers create the fields and
 * advance a shared grid row counter. Fields and check boxes are given addresses of members, so
 * those members must live as long as the widgets. Toggle keeps the include flags and the OK button
 * in step with the boxes.
 */
#include "u_ctrl/paintproperties.h"

#include "comboboxsetups/comboboxsetups.h"
#include "commands/undo.h"

#include "editor/drawwindow.h"
#include "geometry/primitiv.h"
#include "geometry/units.h"
#include "kelvoassert.h"
#include "model/o_any.h"
#include "model/o_drawin.h"
#include "model/o_grid.h"
#include "model/o_instan.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_part.h"
#include "model/o_text.h"
#include "model/o_via.h"
#include "model/properties.h"
#include "settings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <cfloat>
#include <cmath>
#include <climits>
#include <cstdio>
#include <memory>

namespace {

// The include flags that the rows set.
enum : int {
  // The values index the include array, so they have to stay below IncludeCount. Values 1, 3 and
  // 10 have no row here, and their entries therefore stay false.
  fAlign = 0,
  fCap = 2,
  fPackage3d = 4,
  fDiameter = 5,
  fDisplay = 6,
  fDrill = 7,
  fFont = 8,
  fLayer = 9,
  fLineDistance = 11,
  fFromX = 12,
  fFromY = 13,
  fToX = 14,
  fToY = 15,
  fRadius = 16,
  fRatio = 17,
  fRotation = 18,
  fRoundness = 19,
  fShape = 20,
  fSize = 21,
  fSmdSize = 22,
  fStyle = 23,
  fViaLength = 24,
  fWidth = 25,
  fWireCurve = 26,
};

// Codes that the record holds without their own property kind name.
constexpr int CodeText = 49;
constexpr int CodeRectangleSize = 106;
constexpr int CodeRectangleAngle = 107;
constexpr int CodeValueText = 43;
constexpr int CodeDeviceName = 83;
constexpr int CodeViaDiameters = 105;
constexpr int CodeDirection = 103;
constexpr int CodeLength = 104;
constexpr int CodePackage3d = 97;

// Coordinates and the 3D package start unticked, so a position is not included until the user asks
// for it; the other rows start ticked.
bool InitiallyTicked(int flag)
{
  return !(flag == fPackage3d || flag == fFromX || flag == fFromY || flag == fToX || flag == fToY);
}

} // namespace

cDlgPaintProperties::cDlgPaintProperties(QWidget* parent, oAny* object)
  : cDialog(parent, TR("Select properties to copy")), object(object)
{
  // With a null object the record stays empty, settings stays null and BuildRows stops after
  // creating an empty page.
  if (object) {
    object->GetProperties(values, false);
    values.changeable = GetChangeableProperties(object, values.present);
    settings = object->GetDrawingSettings();
  }
  if (cDrawWindow* canvas = object ? object->GetDrawWindow() : nullptr)
    SetSavedRect(canvas->GetObjectScreenRect(object));
  // Has to come after the record and the settings are filled, because the rows read both while
  // they are being made.
  BuildRows();
  // The copies are made through several steps; polygons follow once at the end.
  DeferredObjectUpdate = -1;
}

void cDlgPaintProperties::AddRow(int flag, const QString& label, QWidget* field, const QString& shown)
{
  if (flag >= 0) {
    // The flag gets its starting value before the check box receives its address. Flags without a
    // row are never set and keep the false of the array's initializer.
    include[size_t(flag)] = InitiallyTicked(flag);
    auto* box = new cCheckBox(&include[size_t(flag)], QStringLiteral(" "));
    connect(box, &QCheckBox::toggled, this, [this, flag](bool on) { Toggle(flag, on); });
    grid->addWidget(box, row, 0);
  }
  auto* text = new cBuddyLabel(label, field, content);
  grid->addWidget(text, row, 1);
  // A null field gives a row of box and label alone, as the 3D package row does.
  if (field) {
    field->setEnabled(false);
    grid->addWidget(field, row, 2);
  }
  rowLabels << label;
  rowValues << shown;
  ++row;
}

void cDlgPaintProperties::AddTextRow(int flag, const QString& label, QComboBox* box)
{
  // Takes ownership of the box, which is destroyed on return. The caller's pointers into it
  // therefore need to stay valid just for this call.
  const std::unique_ptr<QComboBox> made(box);
  // The edit keeps the address of this string, so the container must not move its elements;
  // push_back on a deque leaves references to existing ones valid, which a vector would not.
  texts.push_back(box->currentText());
  AddRow(flag, label, new cStringEdit(&texts.back()), texts.back());
}

void cDlgPaintProperties::AddUnitRow(int flag, const QString& label, int* value)
{
  // The full int range sets no limit of its own, as the field is there to display the value and
  // not to take input.
  auto* edit = new cUnitEdit(value, INT_MIN, INT_MAX);
  // In the drawing's unit, as the lengths of the other rows.
  if (settings) {
    edit->fixedUnitSource = &settings->grid;
    // The value is set again once the unit source is known, before the text is read below for
    // rowValues.
    edit->SetValue(*value);
  }
  AddRow(flag, label, edit, edit->text());
}

void cDlgPaintProperties::AddRealRow(int flag, const QString& label, double* value)
{
  auto* edit = new cRealEdit(value, -DBL_MAX, DBL_MAX);
  AddRow(flag, label, edit, edit->text());
}

void cDlgPaintProperties::BuildRows()
{
  content = new QWidget(this);
  grid = new QGridLayout(content);
  grid->setContentsMargins(10, 10, 10, 10);
  if (QVBoxLayout* layout = GetContentLayout())
    layout->addWidget(content);
  if (!object)
    return;
  // Free angles apply to an object that has a board or lies within a package; otherwise the angle
  // is shown in steps of 90 degrees.
  bool anyAngle = object->GetBoard() != nullptr;
  for (const oAny* owner = object; owner && !anyAngle; owner = owner->Parent())
    anyAngle = owner->ToPackage() != nullptr;
  // Holds the present properties that no level has dealt with yet. It shrinks as the loop climbs,
  // and whatever is left at the end is reported.
  cLayerSet remaining = values.present;
  // Taken out up front, so these objects get no line distance row and no report about it either.
  if (object->ToAttribute() || object->ToLabel())
    remaining.Remove(pkLineDistance);
  bool header = false;
  // From a module instance the climb continues into its module instead of the instance's parent.
  for (oAny* current = object; current; current = current->ToModInst() ? static_cast<oAny*>(current->ToModInst()->GetModule()) : current->Parent()) {
    bool left = false;
    for (int n = 0; n < 256 && !left; ++n)
      left = remaining.Contains(n);
    if (!left)
      break;
    // Starts from what this level supports. The codes inserted below complete the set for
    // particular types; several of them, such as CodeText or CodeLength, have no row and are
    // inserted so that they count as handled.
    cLayerSet offered = current->GetSupportedProperties();
    if (current->ToText())
      offered.Insert(CodeText);
    if (current->ToCircle())
      offered.Insert(pkRadius);
    if (current->ToRectangle()) {
      offered.Insert(CodeRectangleSize);
      offered.Insert(CodeRectangleAngle);
    }
    if (current->ToElement()) {
      offered.Insert(CodeValueText);
      remaining.Remove(CodeDeviceName);
    }
    // An instance also answers for its part, so the part's properties appear at the instance's
    // level.
    if (oInstance* instance = current->ToInstance())
      if (oPart* part = instance->GetPart()) {
        const cLayerSet partCodes = part->GetSupportedProperties();
        for (int n = 0; n < 256; ++n)
          if (partCodes.Contains(n))
            offered.Insert(n);
      }
    if (current->ToVia())
      offered.Insert(CodeViaDiameters);
    if (current->ToWire() && !(current->Parent() && current->Parent()->ToPolygon())) {
      offered.Insert(CodeDirection);
      offered.Insert(CodeLength);
    }
    // Cuts offered down to what is still remaining, and notes whether anything survived. A level
    // with nothing to add is skipped and does not supply the heading.
    bool any = false;
    for (int n = 0; n < 256; ++n)
      if (offered.Contains(n) && !remaining.Contains(n))
        offered.Remove(n);
      else if (offered.Contains(n))
        any = true;
    if (!any)
      continue;
    // The heading names the first level that shows something, which may be an owner of the object.
    // For an instance with a part it is the part's type.
    if (!header) {
      header = true;
      const oInstance* instance = current->ToInstance();
      const QString type = instance && instance->GetPart() ? instance->GetPart()->GetTypeName() : current->GetTypeName();
      grid->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(type), content), row, 1, 1, 2);
      grid->addWidget(new QLabel(TR("Include"), content), row, 0);
      ++row;
    }
    cDrawWindow* canvas = object->GetDrawWindow();
    if (offered.Contains(pkPosition)) {
      const bool two = offered.Contains(pkPosition2);
      AddUnitRow(fFromX, two ? TR("From X") : TR("Position X"), &values.x1);
      AddUnitRow(fFromY, two ? TR("From Y") : TR("Position Y"), &values.y1);
    }
    if (offered.Contains(pkPosition2)) {
      AddUnitRow(fToX, TR("To X"), &values.x2);
      AddUnitRow(fToY, TR("To Y"), &values.y2);
    }
    if (offered.Contains(pkRotation)) {
      const cRotation rotation(values.rotation);
      angle = rotation.GetDegrees();
      mirror = rotation.IsMirrored();
      spin = rotation.IsSpin();
      if (anyAngle) {
        AddRealRow(fRotation, TR("Angle"), &angle);
      } else {
        // Rounds to whole degrees and wraps into 0 to 359: -90 gives -90 + 360 = 270, and 360
        // gives 0.
        angleStep = (int(std::lround(angle)) % 360 + 360) % 360;
        AddTextRow(fRotation, TR("Angle"), new cComboBox4Numbers(false, 0, 270, 0, &angleStep, nullptr, 90));
      }
      // Mirror and spin sit on a line below the angle without an include box. They bypass AddRow,
      // so the row counter is advanced by hand and rowLabels gets no entry; grid rows and label
      // indexes therefore differ.
      auto* mirrorBox = new cCheckBox(&mirror, TR("Mirror"));
      mirrorBox->setEnabled(false);
      grid->addWidget(mirrorBox, row, 1);
      if (anyAngle && (object->ToElement() || object->ToText())) {
        auto* spinBox = new cCheckBox(&spin, TR("Spin"));
        spinBox->setEnabled(false);
        grid->addWidget(spinBox, row, 2);
      }
      ++row;
    }
    if (offered.Contains(pkWidth))
      AddTextRow(fWidth, TR("Width"), new cComboBox4Sizes(false, settings ? &settings->wireWidth : nullptr, &values.width));
    if (offered.Contains(pkStyle))
      AddTextRow(fStyle, TR("Style"), new cComboBox4Strings(false, WireStyleWords, &values.style, -1));
    if (offered.Contains(pkCap))
      AddTextRow(fCap, TR("Cap"), new cComboBox4Strings(false, WireCapWords, &values.cap, -1));
    if (offered.Contains(pkSmd)) {
      // A local array is enough, since the box that points to it is gone when AddTextRow returns.
      int pair[2] = {values.smdWidth, values.smdHeight};
      AddTextRow(fSmdSize, TR("Smd Size"), new cComboBox4Sizes2(false, settings ? &settings->smdSize : nullptr, pair));
    }
    if (offered.Contains(pkSize))
      AddTextRow(fSize, TR("Size"), new cComboBox4Sizes(false, settings ? &settings->textSize : nullptr, &values.textSize));
    if (offered.Contains(pkRatio))
      AddTextRow(fRatio, TR("Ratio"), new cComboBox4Numbers(false, 0, 31, 0, &values.ratio, "%", 1));
    if (offered.Contains(pkLineDistance))
      AddTextRow(fLineDistance, TR("Line Distance"),
                 new cComboBox4Numbers(false, 0, 250, 0, &values.lineDistance, "%", 1));
    if (offered.Contains(pkFont))
      AddTextRow(fFont, TR("Font"), new cComboBox4Strings(false, TextFontWords, &values.font, -1));
    if (offered.Contains(pkAlign))
      AddTextRow(fAlign, TR("Align"), new cComboBox4Strings(false, TextAlignNames, &values.align, -1));
    if (offered.Contains(pkLayer)) {
      cLayerSet layers = object->GetAllowedLayers();
      // Makes sure the object's current layer is in the list even when the allowed layers leave it
      // out.
      layers.Insert(values.layer);
      AddTextRow(fLayer, TR("Layer"), new cComboBox4Layers(false, canvas, layers, &values.layer));
    }
    if (offered.Contains(pkCurve))
      AddRealRow(fWireCurve, TR("Curve"), &values.curve);
    if (offered.Contains(pkRadius))
      AddUnitRow(fRadius, TR("Radius"), &values.radius);
    if (offered.Contains(pkDisplay))
      AddTextRow(fDisplay, TR("Display"), new cComboBox4Strings(false, AttributeDisplayWords, &values.display, -1));
    const bool pad = current->ToPad() != nullptr;
    const bool via = current->ToVia() != nullptr;
    if (offered.Contains(pkDiameter))
      AddTextRow(fDiameter, TR("Diameter"),
                 new cComboBox4Sizes(false, settings ? (pad ? &settings->padDiameter : &settings->viaDiameter) : nullptr,
                                     &values.diameter));
    if (offered.Contains(pkDrill)) {
      cParameterList* drills = nullptr;
      // The size list follows the type at this level: pad, then via, and the hole list for
      // anything else.
      if (settings)
        drills = pad ? &settings->padDrill : via ? &settings->viaDrill : &settings->holeDrill;
      AddTextRow(fDrill, TR("Drill"), new cComboBox4Sizes(false, drills, &values.drill));
    }
    if (offered.Contains(pkShape))
      AddTextRow(fShape, TR("Shape"), new cComboBox4Strings(false, ViaShapeNames, &values.shape, -1));
    if (offered.Contains(pkRoundness))
      AddTextRow(fRoundness, TR("&Roundness"), new cComboBox4Numbers(false, 0, 100, 0, &values.roundness, "%", 1));
    if (offered.Contains(pkVia))
      AddTextRow(fViaLength, TR("Layer"), new cComboBox4ViaLength(false, settings, &values.viaSpan));
    if (values.present.Contains(CodePackage3d))
      AddRow(fPackage3d, TR("Custom Package 3d"), nullptr, QString());
    // What this level offered is done with, so an owner further up does not show the same property
    // again; the level nearest the object wins.
    for (int n = 0; n < 256; ++n)
      if (offered.Contains(n))
        remaining.Remove(n);
  }
  // Codes that no level claimed go to stderr as a list, for example " 60 61" for codes 60 and 61.
  QString unhandled;
  for (int n = 0; n < 256; ++n)
    if (remaining.Contains(n))
      unhandled += QStringLiteral(" %1").arg(n);
  if (!unhandled.isEmpty())
    std::fprintf(stderr, "%10s:%s\n", "Unhandled Properties", unhandled.toLatin1().constData());
}

void cDlgPaintProperties::Toggle(int flag, bool on)
{
  include[size_t(flag)] = on;
  bool enabled = on;
  // After a box is cleared, OK stays enabled if another flag is still set, not counting the 3D
  // package, roundness and SMD size.
  if (!on)
    for (int i = 0; i < IncludeCount && !enabled; ++i)
      enabled = include[size_t(i)] && i != fPackage3d && i != fRoundness && i != fSmdSize;
  if (QPushButton* ok = GetOkButton())
    ok->setEnabled(enabled);
}

void cDlgPaintProperties::Ok()
{
  // Nothing has to be applied here, because the fields are disabled and the choice already stands
  // in include for the caller to read.
  accept();
}
