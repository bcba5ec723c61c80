// The parameter bar of an editor window: the current layer and the widths, sizes and
// options of the running command.
#pragma once

#include "u_ctrl/toolbar.h"

#include <QString>

class cDrawWindow;
class cEditorWindow;

class cParameterBar : public cToolBar {
  Q_OBJECT
public:
  cParameterBar(const QString& prefix, cEditorWindow* window, int editorBits, cDrawWindow* canvas);

  cDrawWindow* GetCanvas() const { return canvas; }

private:
  cDrawWindow* canvas;
};
