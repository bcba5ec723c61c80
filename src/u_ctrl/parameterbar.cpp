#include "u_ctrl/parameterbar.h"

#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"

cParameterBar::cParameterBar(const QString& prefix, cEditorWindow* window, int editorBits, cDrawWindow* canvas)
  : cToolBar(TR("Parameters"), prefix + QStringLiteral("ParameterBar"), window), canvas(canvas)
{
  Q_UNUSED(editorBits);
}
