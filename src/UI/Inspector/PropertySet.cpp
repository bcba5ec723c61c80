#include "UI/Inspector/PropertySet.h"

#include "model/properties.h"

QString PrimitiveAttributeValues::GetName() const
{
  return Has(pkName) ? name : QString();
}

bool PrimitiveAttributeValues::Take(int kind)
{
  if (!present.Contains(kind))
    return false;
  present.Remove(kind);
  return true;
}

cPropertyPoint PrimitiveAttributeValues::GetPoint(int point) const
{
  switch (point) {
  case 2:
    return {x2, y2, dx2, dy2};
  case 3:
    return {x3, y3, dx3, dy3};
  default:
    return {x1, y1, dx1, dy1};
  }
}

void PrimitiveAttributeValues::SetPoint(int point, const cPropertyPoint& value)
{
  switch (point) {
  case 2:
    x2 = value.x, y2 = value.y, dx2 = value.dx, dy2 = value.dy;
    break;
  case 3:
    x3 = value.x, y3 = value.y, dx3 = value.dx, dy3 = value.dy;
    break;
  default:
    x1 = value.x, y1 = value.y, dx1 = value.dx, dy1 = value.dy;
    break;
  }
}

void PrimitiveAttributeValues::SetFirst(bool on)
{
  first = on;
  Mark(pkFirst);
}

void PrimitiveAttributeValues::SetWidthText(const QString& text)
{
  name = text;
  Mark(pkWidthText);
}

void PrimitiveAttributeValues::SetHeightText(const QString& text)
{
  rectHeight = text;
  Mark(pkHeightText);
}

namespace {

// The text field of an information kind, or null for a kind without one.
template <typename Record, typename Text>
Text* InfoField(Record& record, int kind)
{
  switch (kind) {
  case pkDeviceName: return &record.device;
  case pkDeviceSetUrn: return &record.deviceSetUrn;
  case pkDeviceSetVersion: return &record.deviceSetVersion;
  case pkGateName: return &record.gate;
  case pkLibraryName: return &record.library;
  case pkLibraryUrn: return &record.libraryUrn;
  case pkLibraryVersion: return &record.libraryVersion;
  case pkPackageName: return &record.package;
  case pkPackageUrn: return &record.packageUrn;
  case pkPackageVersion: return &record.packageVersion;
  case pkPackage3dName: return &record.package3d;
  case pkPackage3dUrn: return &record.package3dUrn;
  case pkPackage3dVersion: return &record.package3dVersion;
  case pkOverridden3dPackage: return &record.libraryPackage3d;
  case pkCustom3dPackage: return &record.customPackage3d;
  case pkSymbolName: return &record.symbol;
  case pkSymbolUrn: return &record.symbolUrn;
  case pkSymbolVersion: return &record.symbolVersion;
  case pkModuleLocation: return &record.partnerLocation;
  default: return nullptr;
  }
}

} // namespace

void PrimitiveAttributeValues::SetInfoText(int kind, const QString& text)
{
  if (QString* field = InfoField<PrimitiveAttributeValues, QString>(*this, kind)) {
    *field = text;
    Mark(kind);
  }
}

QString PrimitiveAttributeValues::GetInfoText(int kind) const
{
  const QString* field = InfoField<const PrimitiveAttributeValues, const QString>(*this, kind);
  return field ? *field : QString();
}

void PrimitiveAttributeValues::SetOffset(int value)
{
  moduleOffset = value;
  Mark(pkOffset);
}

void PrimitiveAttributeValues::SetModuleVariantIndex(int index)
{
  moduleVariant = index;
  Mark(pkModuleVariant);
}

void PrimitiveAttributeValues::Compare(const PrimitiveAttributeValues& other)
{
  const PrimitiveAttributeValues old = *this;
  *this = other;
  toChange = cLayerSet();
  const auto point = [this, &old, &other](int index, int kindX, int kindY, int kindPoint) {
    const cPropertyPoint before = old.GetPoint(index), after = other.GetPoint(index);
    cPropertyPoint now;
    now.x = before.NewX();
    now.y = before.NewY();
    now.dx = int32_t(int64_t(after.NewX()) - now.x);
    now.dy = int32_t(int64_t(after.NewY()) - now.y);
    SetPoint(index, now);
    if (now.dx)
      toChange.Insert(kindX);
    if (now.dy)
      toChange.Insert(kindY);
    if (now.dx || now.dy)
      toChange.Insert(kindPoint);
  };
  point(1, pkX, pkY, pkPosition);
  point(2, pkX2, pkY2, pkPosition2);
  point(3, pkX3, pkY3, pkPosition3);
  const struct {
    int kind;
    bool differs;
  } values[] = {
    {pkName, old.name != other.name},
    {pkValue, old.value != other.value},
    {pkRotation, old.rotation != other.rotation},
    {pkLayer, old.layer != other.layer},
    {pkWidth, old.width != other.width},
    {pkStyle, old.style != other.style},
    {pkCap, old.cap != other.cap},
    {pkCurve, old.curve != other.curve},
    {pkRadius, old.radius != other.radius},
    {pkSize, old.textSize != other.textSize},
    {pkRatio, old.ratio != other.ratio},
    {pkFont, old.font != other.font},
    {pkAlign, old.align != other.align},
    {pkDisplay, old.display != other.display},
    {pkLocked, old.locked != other.locked},
    {pkDiameter, old.diameter != other.diameter},
    {pkDrill, old.drill != other.drill},
    {pkShape, old.shape != other.shape},
    {pkRoundness, old.roundness != other.roundness},
    {pkSmd, old.smdWidth != other.smdWidth || old.smdHeight != other.smdHeight},
    {pkLineDistance, old.lineDistance != other.lineDistance},
    {pkVia, old.viaSpan != other.viaSpan},
    {pkClass, old.netClass != other.netClass},
    {pkThermals, old.thermals != other.thermals},
    {pkStop, old.stop != other.stop},
    {pkCream, old.cream != other.cream},
    {pkFirst, old.first != other.first},
  };
  for (const auto& value : values)
    if (value.differs && (other.Has(value.kind) || old.Has(value.kind)))
      toChange.Insert(value.kind);
}

void InitPrimitiveAttributeValues(PrimitiveAttributeValues& record)
{
  record = PrimitiveAttributeValues();
}

void FreePrimitiveAttributeValues(PrimitiveAttributeValues& record)
{
  record.groups.clear();
  for (QString* text : {&record.name, &record.value, &record.attributeName, &record.attributeValue, &record.moduleName,
                        &record.modulePrefix, &record.description, &record.wireLength, &record.wireAngle,
                        &record.arcStartAngle, &record.arcEndAngle, &record.device, &record.deviceSetUrn,
                        &record.deviceSetVersion, &record.gate, &record.package, &record.packageUrn,
                        &record.packageVersion, &record.package3d, &record.package3dUrn, &record.package3dVersion,
                        &record.libraryPackage3d, &record.customPackage3d, &record.library, &record.libraryUrn,
                        &record.libraryVersion, &record.symbol, &record.symbolUrn, &record.symbolVersion,
                        &record.viaInnerDiameter, &record.rectHeight, &record.partnerPart, &record.partnerLocation})
    *text = QString();
  record.present = record.changeable = record.toChange = cLayerSet();
}
