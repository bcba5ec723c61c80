// The inspector page of one design object. In the Properties dialog it shows what the
// object reports of itself: its kind, name, value, place, angle, layer and sizes, and
// the summary the object gives of itself.
#pragma once

#include "UI/Inspector/PropertySet.h"
#include "UI/Inspector/inspector.h"

#include <QString>
#include <QStringList>

class QGridLayout;
class oAny;

class cSingleAnyPropertiesInspector : public cInspector
{
  Q_OBJECT
public:
  cSingleAnyPropertiesInspector(QWidget* parent, oAny* object, const cInspectorViewState& state, bool dialogMode);

  // Nothing is edited on this page, so there is nothing to hold the dialog open for.
  bool Apply() override { return true; }

  // The labels of the rows in their order, for a look at what is shown.
  QStringList GetRowLabels() const { return rowLabels; }

private:
  void AddRow(const QString& label, const QString& value);

  oAny* object;
  bool dialogMode;
  PrimitiveAttributeValues values;
  QGridLayout* grid = nullptr;
  int row = 0;
  QStringList rowLabels;
};
