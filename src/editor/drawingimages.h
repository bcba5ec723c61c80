// Pictures of design objects outside any editor window: previews, viewers,
// thumbnails, image export and manufacturing previews. Every rendering makes its own
// screen display device and changes the drawing only for its own duration.
#pragma once

#include "editor/matrixpainter.h"
#include "geometry/primitiv.h"
#include "model/layerset.h"

#include <QPixmap>
#include <QString>

#include <cstdint>

class oAny;

// x itself when not positive, else the nearest step of 1, 2, 5 times a power of ten
// at or below it by the thresholds 1.5, 3.5 and 7.5.
double NiceNumber(double x);

// The two bars of a picture's scale: lengths in pixels and their labels.
struct tScaleBar {
  int millimetrePixels = 0;
  int inchPixels = 0;
  QString millimetreLabel;
  QString inchLabel;
};
// The bars for a picture of the width whose pixel is onePixel drawing units long: each
// a nice length near a third of the width.
tScaleBar ComputeScaleBar(int32_t onePixel, int width);

// The picture of the object in the area (x1 == x2: its bounding box), both axes at one
// scale and the area centred. Without an object the picture is just the background;
// when the picture cannot be made the result is empty (0 by 0).
cImage RenderObjectImage(oAny* object, int width, int height, bool margin, bool mirrored, bool frame,
                         bool scaleBar, int palette, bool monochrome, cLayerSet layers, int x1, int y1, int x2,
                         int y2, bool highResolution);
// The same as a pixmap, never mirrored; a QBitmap when monochrome.
QPixmap RenderObjectPixmap(oAny* object, int width, int height, bool margin, bool frame, bool scaleBar,
                           int palette, bool monochrome, cLayerSet layers, int x1, int y1, int x2, int y2,
                           bool highResolution);
// A board in one colour on the black (or white) palette, placed by the transformation,
// with its outline (drawn or filled), cut-outs and the drills of a layer span.
cImage RenderBoardImage(oAny* object, int width, int height, cLayerSet layers, int x1, int y1, int x2, int y2,
                        bool outline, bool contours, const cTransformation& placement, bool whiteBackground,
                        bool fillOutline, bool drills, int drillStartLayer, int drillEndLayer);

// The area grown on one side so that it has the proportions of a picture of width by
// height pixels, keeping it centred. The corners come in any order and leave ordered.
void FitAreaToPicture(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2, int width, int height);
