#include "u_ctrl/paintproperties.h"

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
#include "model/properties.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

// The include flags that the rows set.
enum : int {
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

bool InitiallyTicked(int flag)
{
  return !(flag == fPackage3d || flag == fFromX || flag == fFromY || flag == fToX || flag == fToY);
}

QString Pick(const char* const* words, int count, int index)
{
  return index >= 0 && index < count ? QString::fromLatin1(words[index]) : QString::number(index);
}

} // namespace

cDlgPaintProperties::cDlgPaintProperties(QWidget* parent, oAny* object)
  : cDialog(parent, TR("Select properties to copy")), object(object)
{
  if (object)
    object->GetProperties(values);
  if (const oDrawing* drawing = object ? object->GetOwnerDrawing() : nullptr)
    unit = drawing->GetGrid().GetUnit();
  else
    unit = unitMm;
  if (cDrawWindow* canvas = object ? object->GetDrawWindow() : nullptr)
    SetSavedRect(canvas->GetObjectScreenRect(object));
  BuildRows();
}

QString cDlgPaintProperties::LengthText(int32_t value) const
{
  return FormatLengthInUnit(value, unit);
}

void cDlgPaintProperties::AddRow(int flag, const QString& label, const QString& value)
{
  if (flag >= 0) {
    auto* box = new QCheckBox(QStringLiteral(" "), content);
    include[size_t(flag)] = InitiallyTicked(flag);
    box->setChecked(include[size_t(flag)]);
    connect(box, &QCheckBox::toggled, this, [this, flag](bool on) { Toggle(flag, on); });
    grid->addWidget(box, row, 0);
  }
  auto* field = new QLineEdit(value, content);
  field->setEnabled(false);
  auto* text = new cBuddyLabel(label, field, content);
  grid->addWidget(text, row, 1);
  grid->addWidget(field, row, 2);
  rowLabels << label;
  ++row;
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
  bool anyAngle = object->GetBoard() != nullptr;
  for (const oAny* owner = object; owner && !anyAngle; owner = owner->Parent())
    anyAngle = owner->ToPackage() != nullptr;
  cLayerSet remaining = values.present;
  if (object->ToAttribute() || object->ToLabel())
    remaining.Remove(pkLineDistance);
  bool header = false;
  for (oAny* current = object; current; current = current->ToModInst() ? static_cast<oAny*>(current->ToModInst()->GetModule()) : current->Parent()) {
    bool left = false;
    for (int n = 0; n < 256 && !left; ++n)
      left = remaining.Contains(n);
    if (!left)
      break;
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
    bool any = false;
    for (int n = 0; n < 256; ++n)
      if (offered.Contains(n) && !remaining.Contains(n))
        offered.Remove(n);
      else if (offered.Contains(n))
        any = true;
    if (!any)
      continue;
    if (!header) {
      header = true;
      const oInstance* instance = current->ToInstance();
      const QString type = instance && instance->GetPart() ? instance->GetPart()->GetTypeName() : current->GetTypeName();
      grid->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(type), content), row, 1, 1, 2);
      grid->addWidget(new QLabel(TR("Include"), content), row, 0);
      ++row;
    }
    const oDrawing* drawing = object->GetOwnerDrawing();
    if (offered.Contains(pkPosition)) {
      const bool two = offered.Contains(pkPosition2);
      AddRow(fFromX, two ? TR("From X") : TR("Position X"), LengthText(values.x1));
      AddRow(fFromY, two ? TR("From Y") : TR("Position Y"), LengthText(values.y1));
    }
    if (offered.Contains(pkPosition2)) {
      AddRow(fToX, TR("To X"), LengthText(values.x2));
      AddRow(fToY, TR("To Y"), LengthText(values.y2));
    }
    if (offered.Contains(pkRotation)) {
      const cRotation rotation(values.rotation);
      AddRow(fRotation, TR("Angle"), QString::number(rotation.GetDegrees()));
      auto* mirror = new QCheckBox(TR("Mirror"), content);
      mirror->setChecked(rotation.IsMirrored());
      mirror->setEnabled(false);
      grid->addWidget(mirror, row, 1);
      if (anyAngle && (object->ToElement() || object->ToText())) {
        auto* spin = new QCheckBox(TR("Spin"), content);
        spin->setChecked(rotation.IsSpin());
        spin->setEnabled(false);
        grid->addWidget(spin, row, 2);
      }
      ++row;
    }
    static const char* const styles[] = {"continuous", "longdash", "shortdash", "dashdot"};
    static const char* const caps[] = {"flat", "round"};
    static const char* const fonts[] = {"vector", "proportional", "fixed"};
    static const char* const aligns[] = {"bottom-left", "bottom-center", "bottom-right", "center-left", "center",
                                         "center-right", "top-left", "top-center", "top-right"};
    static const char* const displays[] = {"off", "value", "name", "both"};
    static const char* const shapes[] = {"square", "round", "octagon", "long", "offset"};
    if (offered.Contains(pkWidth))
      AddRow(fWidth, TR("Width"), LengthText(values.width));
    if (offered.Contains(pkStyle))
      AddRow(fStyle, TR("Style"), Pick(styles, 4, values.style));
    if (offered.Contains(pkCap))
      AddRow(fCap, TR("Cap"), Pick(caps, 2, values.cap));
    if (offered.Contains(pkSmd))
      AddRow(fSmdSize, TR("Smd Size"), LengthText(values.smdWidth) + QStringLiteral(" x ") + LengthText(values.smdHeight));
    if (offered.Contains(pkSize))
      AddRow(fSize, TR("Size"), LengthText(values.textSize));
    if (offered.Contains(pkRatio))
      AddRow(fRatio, TR("Ratio"), QStringLiteral("%1%").arg(values.ratio));
    if (offered.Contains(pkLineDistance))
      AddRow(fLineDistance, TR("Line Distance"), QStringLiteral("%1%").arg(values.lineDistance));
    if (offered.Contains(pkFont))
      AddRow(fFont, TR("Font"), Pick(fonts, 3, values.font));
    if (offered.Contains(pkAlign))
      AddRow(fAlign, TR("Align"), Pick(aligns, 9, values.align));
    if (offered.Contains(pkLayer)) {
      const oLayer* layer = drawing ? drawing->FindLayer(values.layer) : nullptr;
      AddRow(fLayer, TR("Layer"),
             layer ? QStringLiteral("%1 %2").arg(values.layer).arg(layer->GetName()) : QString::number(values.layer));
    }
    if (offered.Contains(pkCurve))
      AddRow(fWireCurve, TR("Curve"), QString::number(values.curve));
    if (offered.Contains(pkRadius))
      AddRow(fRadius, TR("Radius"), LengthText(values.radius));
    if (offered.Contains(pkDisplay))
      AddRow(fDisplay, TR("Display"), Pick(displays, 4, values.display));
    if (offered.Contains(pkDiameter))
      AddRow(fDiameter, TR("Diameter"), values.diameter ? LengthText(values.diameter) : QStringLiteral("auto"));
    if (offered.Contains(pkDrill))
      AddRow(fDrill, TR("Drill"), LengthText(values.drill));
    if (offered.Contains(pkShape))
      AddRow(fShape, TR("Shape"), Pick(shapes, 5, values.shape));
    if (offered.Contains(pkRoundness))
      AddRow(fRoundness, TR("&Roundness"), QStringLiteral("%1%").arg(values.roundness));
    if (offered.Contains(pkVia))
      AddRow(fViaLength, TR("Layer"), QStringLiteral("%1-%2").arg((values.viaSpan & 0x0F) + 1).arg(((values.viaSpan >> 4) & 0x0F) + 1));
    if (values.present.Contains(CodePackage3d))
      AddRow(fPackage3d, TR("Custom Package 3d"), QString());
    for (int n = 0; n < 256; ++n)
      if (offered.Contains(n))
        remaining.Remove(n);
  }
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
  if (!on)
    for (int i = 0; i < IncludeCount && !enabled; ++i)
      enabled = include[size_t(i)] && i != fPackage3d && i != fRoundness && i != fSmdSize;
  if (QPushButton* ok = GetOkButton())
    ok->setEnabled(enabled);
}

void cDlgPaintProperties::Ok()
{
  accept();
}
