// The pages that show the properties of a drawing or of design objects, and the
// factory that makes the page for one object.
#pragma once

#include "model/layerset.h"

#include <QWidget>

class oAny;

class cInspector : public QWidget
{
  Q_OBJECT
public:
  explicit cInspector(QWidget* parent = nullptr) : QWidget(parent) {}

  // The property kinds the page is bound to.
  virtual cLayerSet GetKinds() const { return cLayerSet(); }
  // Applies the edited values and keeps showing them; whether the owner may close.
  virtual bool ApplyAndRebuild() { return false; }
  // Validates and applies the edited values; whether the owner may close.
  virtual bool Apply() { return false; }

signals:
  void StateChanged();
};

// The page for the object, bound to the property kinds; dialog mode embeds it in the
// Properties dialog.
cInspector* CreateInspector(oAny* object, const cLayerSet& kinds, bool dialogMode);
