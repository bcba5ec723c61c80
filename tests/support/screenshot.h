// Pictures of widgets for a look at what the tests build.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

class QWidget;

// Grabs the widget (laid out and polished, shown or not), writes it as "<name>.png"
// into "screenshots" of the build tree and returns the picture.
QImage SaveScreenshot(QWidget* widget, const QString& name);
// A picture made otherwise (a canvas's rendering), written the same way.
QImage SavePicture(const QImage& picture, const QString& name);
// The window as the display shows it, written the same way: web views draw through the
// graphics card, which a grab of the widget does not see. Needs a real (virtual) display.
QImage SaveWindowScreenshot(QWidget* window, const QString& name);
// Pixels of the picture that differ from the one at (1, 1), its background.
int CountInk(const QImage& picture);
// Dark pixels of the picture inside the rectangle: the text of a row on the light
// background of the program's style sheet.
int DarkPixels(const QImage& picture, const QRect& area);
