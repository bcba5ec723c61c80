// Pictures of a board as it will come from the manufacturer: green mask over copper,
// white silkscreen, the substrate where there is no copper, holes cut through. Nothing
// is drawn here: every layer group is rendered by the drawing pictures as a one-colour
// mask, and the masks are recoloured with the board's preview colours and composed.
#pragma once

class QImage;
class QRect;
class oDrawing;

// The target is the caller's: ARGB32 premultiplied, of the picture's size, filled with
// transparent pixels. The box (drawing units; x from left() to right(), y from top() to
// bottom()) is what the picture shows, the whole board when left() equals right(). With
// fillBackground the background colour lies around the board and in its holes, else
// they stay transparent; silkscreenOnly leaves out substrate, copper and mask.
// The drawing's layer display is changed for the duration of the call: nothing else may
// paint it meanwhile.
void RenderTopPcbView(oDrawing* drawing, QImage& target, bool fillBackground, const QRect& box, bool silkscreenOnly);
// Seen from below: mirrored, left and right swapped.
void RenderBottomPcbView(oDrawing* drawing, QImage& target, bool fillBackground, const QRect& box,
                         bool silkscreenOnly);
// The bare board shape with every hole through it, from the top, of the whole board.
void RenderDrillHolesView(oDrawing* drawing, QImage& target, bool fillBackground);

// The views above behind one object, so that whoever shows previews can be handed
// another renderer. It keeps no state; the arguments are those of the functions.
class cPreviewRenderer {
public:
  virtual ~cPreviewRenderer() = default;
  virtual void RenderTopView(oDrawing* drawing, QImage& target, bool forExport, const QRect& region,
                             bool silkscreenOnly);
  virtual void RenderBottomView(oDrawing* drawing, QImage& target, bool forExport, const QRect& region,
                                bool silkscreenOnly);
  virtual void RenderDrillView(oDrawing* drawing, QImage& target, bool forExport);
};
