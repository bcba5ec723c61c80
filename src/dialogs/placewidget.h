// Placement of top-level windows before they are shown.
#pragma once

#include <QRect>

class QWidget;

// Adjusts the size when asked, takes the saved rectangle when it is valid, and
// otherwise centres the window on the available area of its screen.
void PlaceWidgetOnScreen(QWidget* window, bool adjustSize, const QRect& saved);
