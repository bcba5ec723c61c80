// Placement and remembered size of top-level windows.
#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Moves a window that is about to be shown. With a valid anchor (a screen rectangle)
// it opens beside the anchor on the side with more room, else above or below it, else
// diagonally; without one it opens centred on the point where the previous window
// opened, or on the mouse cursor once the cursor has left that area. It stays inside
// the available area of the cursor's screen. adjustSize first gives the window its
// natural size.
void PlaceWidgetOnScreen(QWidget* window, bool adjustSize, const QRect& anchor);
// Where a window of its present size stands centred on the other window (the cursor's
// screen when there is none), inside the available area of that screen: the same
// place every time, wherever the mouse is.
QPoint CentredPosition(const QWidget* window, const QWidget* over);

// Takes the size stored under the window's object name + ".Size" ("640 480", cut to
// the desktop), else the default size when it is valid, else the natural size.
void RestoreWidgetSize(QWidget* window, const QSize& defaultSize);
// Stores the window's size under its object name + ".Size"; an unnamed window stores
// nothing.
void SaveWidgetSize(QWidget* window);
