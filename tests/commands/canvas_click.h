// Left clicks on a schematic window's canvas at drawing points given in millimetres, as
// the mouse makes them: press and release queued to the window and worked off.
#pragma once

#include "commands/commands.h"
#include "cstools.h"
#include "editor/displaydevice.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPointF>

#include <cstdint>

// Shows the first 20 000 mm square on a canvas of 1002 pixels: 320000 drawing units to
// the millimetre, 1000 units to the pixel.
inline void SetMillimetreView(cEditorWindow* window)
{
  cDrawWindow& canvas = *window->GetDrawWindow();
  canvas.SetSurfaceSize(1002, 1002);
  canvas.SetViewArea(0, 999999 * 20, 0, 999999 * 20);
}

inline void ClickAtMillimetres(cEditorWindow* window, double xMm, double yMm)
{
  cDrawWindow& canvas = *window->GetDrawWindow();
  const int px = RoundToInt(canvas.GetDisplayDevice()->WorldToPixelX(int32_t(xMm * 320000)));
  const int py = RoundToInt(canvas.GetDisplayDevice()->WorldToPixelY(int32_t(yMm * 320000)));
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    const QMouseEvent event(type, QPointF(px, py), Qt::LeftButton,
                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    canvas.SetCursorPosition(px, py, true);
    QueueCommand(window->GetQueue(), new cEvent(event, px, py), false);
    window->ProcessEvents();
  }
}
