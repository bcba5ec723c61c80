#include "UI/Inspector/PropertySet.h"

#include "model/properties.h"

QString cPropertySet::GetName() const
{
  return Has(pkName) ? name : QString();
}

bool cPropertySet::Take(int kind)
{
  if (!present.Contains(kind))
    return false;
  present.Remove(kind);
  return true;
}

void cPropertySet::SetFirst(bool on)
{
  first = on;
  Mark(pkFirst);
}

void cPropertySet::SetWidthText(const QString& text)
{
  widthText = text;
  Mark(pkWidthText);
}

void cPropertySet::SetHeightText(const QString& text)
{
  heightText = text;
  Mark(pkHeightText);
}

void cPropertySet::Compare(const cPropertySet& other)
{
  const cPropertySet old = *this;
  *this = other;
  changed = cLayerSet();
  const auto point = [this](cPropertyPoint& now, const cPropertyPoint& before, const cPropertyPoint& after, int kindX,
                            int kindY, int kindPoint) {
    now.x = before.NewX();
    now.y = before.NewY();
    now.dx = int32_t(int64_t(after.NewX()) - now.x);
    now.dy = int32_t(int64_t(after.NewY()) - now.y);
    if (now.dx)
      changed.Insert(kindX);
    if (now.dy)
      changed.Insert(kindY);
    if (now.dx || now.dy)
      changed.Insert(kindPoint);
  };
  point(position, old.position, other.position, pkX, pkY, pkPosition);
  point(point2, old.point2, other.point2, pkX2, pkY2, pkPosition2);
  point(point3, old.point3, other.point3, pkX3, pkY3, pkPosition3);
  const struct {
    int kind;
    bool differs;
  } values[] = {
    {pkName, old.name != other.name},
    {pkValue, old.value != other.value || old.text != other.text},
    {pkRotation, old.rotation != other.rotation},
    {pkLayer, old.layer != other.layer},
    {pkWidth, old.width != other.width},
    {pkStyle, old.style != other.style},
    {pkCap, old.cap != other.cap},
    {pkCurve, old.curve != other.curve},
    {pkRadius, old.radius != other.radius},
    {pkSize, old.size != other.size},
    {pkRatio, old.ratio != other.ratio},
    {pkFont, old.font != other.font},
    {pkAlign, old.align != other.align},
    {pkDisplay, old.display != other.display},
    {pkLocked, old.locked != other.locked},
    {pkDiameter, old.diameter != other.diameter},
    {pkDrill, old.drill != other.drill},
    {pkShape, old.shape != other.shape},
    {pkRoundness, old.roundness != other.roundness},
    {pkSmd, old.smdDx != other.smdDx || old.smdDy != other.smdDy},
    {pkLineDistance, old.lineDistance != other.lineDistance},
    {pkVia, old.span != other.span},
    {pkClass, old.netClass != other.netClass},
    {pkThermals, old.thermals != other.thermals},
    {pkStop, old.stop != other.stop},
    {pkCream, old.cream != other.cream},
    {pkFirst, old.first != other.first},
  };
  for (const auto& value : values)
    if (value.differs && (other.Has(value.kind) || old.Has(value.kind)))
      changed.Insert(value.kind);
}
