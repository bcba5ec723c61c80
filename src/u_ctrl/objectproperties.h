// The "Properties" dialog of one design object: the object's inspector page with an
// "&Apply" button beside OK and Cancel.
#pragma once

#include "dialogs/u_dialog.h"

class cInspector;
class oAny;

class cMenuObjectProperties : public cDialog
{
  Q_OBJECT
public:
  cMenuObjectProperties(QWidget* parent, oAny* object);

  cInspector* GetInspector() const { return content; }

public slots:
  void Apply();
  void Ok() override;
  void done(int result) override;

private:
  oAny* object;
  cInspector* content = nullptr;
};
