/*
 * Gives the quick-route commands their shared base: Start checks for a board and the engine and
 * then creates the router, which Resume and LayerChanged notify of possible design changes.
 * Subclasses turn clicks into signal objects through PickSignalObject and build their prompt
 * through SetQuickRoutePrompt. The router is null until Start has got past its checks, so code
 * that uses it tests it first.
 */
#include "routing/d_quickroute.h"

#include "geometry/geomutils.h"
#include "kelvoassert.h"
#include "model/o_drawin.h"
#include "routing/routetoolutils.h"
#include "routing/simplifyda.h"
#include "settings.h"

#include <QString>

cCmdQuickRoute::cCmdQuickRoute() = default;

cCmdQuickRoute::~cCmdQuickRoute()
{
  delete router;
}

cCommand::eCommandState cCmdQuickRoute::Start()
{
  oDrawing* drawing = GetDrawing();
  oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  oBoard* board = root ? root->ToBoard() : nullptr;
  if (!board)
    return Error(TR("The Route command can only be used in a board!"));
  // Nothing this command does works without the engine: said once, at the start.
  if (!CheckQuickRouteEngine())
    return Error(QString());
  const eCommandState state = cCommand::Start();
  if (state != csContinue)
    return state;
  UpdatePrompt();
  // A repeated Start replaces the earlier router; on the first run the pointer is null and the
  // delete does nothing. The early returns above leave router as it was.
  delete router;
  router = CreateSimplifyDA(board);
  return csContinue;
}

cCommand::eCommandState cCmdQuickRoute::WordParameter(const QString& text)
{
  oDrawing* drawing = GetDrawing();
  if (drawing && IsNumericText(text))
    SetWireWidth(drawing->GetSettings(), text);
  return csContinue;
}

void cCmdQuickRoute::Suspend(bool takesCanvas)
{
  cCommand::Suspend(takesCanvas);
}

void cCmdQuickRoute::Resume()
{
  cCommand::Resume();
  if (router)
    router->SetDesignChanged();
}

void cCmdQuickRoute::LayerChanged()
{
  UpdatePrompt();
  if (router)
    router->SetDesignChanged();
}

oAny* cCmdQuickRoute::PickSignalObject(tPoint point)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return nullptr;
  // Marks of the previous pick go even when this one finds nothing.
  ClearPickMarks(drawing);
  oAny* found = FindRouteStart(drawing, point, [](oAny* object) { return object->Signal() != nullptr; });
  return found && found->Signal() ? found : nullptr;
}

void cCmdQuickRoute::SetQuickRoutePrompt(const QString& lead, const QString& tail)
{
  SetPrompt(lead + QLatin1String("Quick Route ") + tail);
}
