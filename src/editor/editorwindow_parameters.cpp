// What the editor window does for the parameter bar: taking a control's text into the
// drawing settings, rebuilding the bar on request, and the selection-filter panel's
// state that the bar's button shows.
#include "editor/editorwindow.h"

#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "model/layerset.h"
#include "model/o_drawin.h"
#include "settings.h"
#include "u_ctrl/parameterbar.h"

#include <QDockWidget>
#include <QString>

void cEditorWindow::slotParameterSet(ePrimitiveAttributes Parameter, const QString& Value)
{
  if (oDrawing* drawing = GetDrawing()) {
    cDrawingSettings& settings = drawing->GetSettings();
    settings.SetParameter(Parameter, Value);
    if (Parameter == ocLayer && m_canvas)
      m_canvas->ShowLayers(cLayerSet(settings.GetCurrentLayer() & 0xFF));
  }
  // Also after a refused text: the controls show the value in force again.
  emit ParameterChanged();
  slotParameterChanged();
}

void cEditorWindow::RepopulateParameterBar()
{
  cParameterBar* ParameterBar = m_parameterBar;
  if (KELVO_ASSERT(ParameterBar))
    ParameterBar->Repopulate();
}

bool IsSelectionFilterVisible(const cEditorWindow* window)
{
  const QDockWidget* panel = window ? window->FindDockWidget(QStringLiteral("Selection Filter")) : nullptr;
  return panel && !panel->isHidden();
}
