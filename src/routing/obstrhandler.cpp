/*
 * Runs a proposed route path through the obstacle steps: the layout first walks it around the
 * obstructions or tests it, and in mode 2 the pusher gets it next if that went well. PushPath goes
 * straight to the pusher. Mode 0 and an empty path are answered with true before either is asked.
 * Apart from this, one process-wide pointer holds the canvas in which the user routes.
 */
#include "routing/obstrhandler.h"

#include "editor/drawwindow.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "routing/anypolymap.h"
#include "routing/routepath.h"
#include "routing/routetoolutils.h"
#include "routing/violationdetector.h"

#include <QPointer>

namespace ObstrHandlerDetail {
QPointer<cDrawWindow>& RoutingWindow()
{
  static QPointer<cDrawWindow> window;
  return window;
}
} // namespace ObstrHandlerDetail

void SetRoutingWindow(cDrawWindow* window)
{
  ObstrHandlerDetail::RoutingWindow() = window;
}

cDrawWindow* GetRoutingWindow()
{
  return ObstrHandlerDetail::RoutingWindow().data();
}

cObstructionHandler::cObstructionHandler()
{
  oAnyPolyMap::Instance().Clear();
}

cObstructionHandler::~cObstructionHandler() = default;

bool cObstructionHandler::SetRoutingLayer(oSignal* signal, uint8_t layer, int32_t width,
                                          std::optional<uint8_t> obstacleMode)
{
  return layout.SetLayer(signal, layer, width,
                         obstacleMode ? std::optional<bool>(*obstacleMode == 2) : std::nullopt);
}

bool cObstructionHandler::IsPointFree(tPoint point)
{
  return layout.IsPointFree(point);
}

bool cObstructionHandler::HandlePath(uint8_t obstacleMode, cRoutePath& path)
{
  if (obstacleMode == 0 || path.empty())
    return true;
  layout.FollowPushing(obstacleMode == 2);
  const cMaxClearanceScope clearanceScope;
  oVia* via = path.objects.back()->ToVia();
  const tPoint end = path.endPoint;
  if (via)
    path.objects.pop_back();
  // A path that held nothing but a via leaves nothing to walk, which counts as found.
  bool found = true;
  if (!path.empty())
    found = layout.WalkAroundPath(path);
  if (via) {
    // The walkaround replaces wires without moving the path's recorded ends: where the
    // path now ends is told by its last object.
    const tPoint now = path.empty() ? path.endPoint : GetSecondEnd(path.objects.back());
    if (now == end && path.endPoint == end) {
      path.AppendVia(via);
    } else if (oSignal* signal = via->Signal()) {
      // The via was popped from the path above, so once it leaves its signal here the path keeps
      // no pointer to it.
      via->Redraw(IdentityTransformation, nullptr);
      signal->RemoveChild(via, true);
    }
  }
  // The push comes after the via is back in the path, so the pusher gets the via together with the
  // wires.
  if (obstacleMode == 2 && found)
    return pusher.Push(path, true);
  return found;
}

bool cObstructionHandler::HandleBlockedPath(uint8_t obstacleMode, cRoutePath& path)
{
  if (obstacleMode == 0 || path.empty())
    return true;
  layout.FollowPushing(obstacleMode == 2);
  const cMaxClearanceScope clearanceScope;
  if (!layout.IsPathClear(path))
    return false;
  if (obstacleMode == 2)
    return pusher.Push(path, true);
  return true;
}

bool cObstructionHandler::PushPath(uint8_t obstacleMode, cRoutePath& path, bool glossOwn)
{
  if (obstacleMode == 0 || path.empty())
    return true;
  const cMaxClearanceScope clearanceScope;
  return pusher.Push(path, glossOwn);
}
