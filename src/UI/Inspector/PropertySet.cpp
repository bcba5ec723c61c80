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
