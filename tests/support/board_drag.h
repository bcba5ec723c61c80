// A board window handled with the mouse as a hand does it, and what a test reads of the
// board afterwards: its design rule findings, the wire ends that meet nothing, the wires
// of two signals that meet, and the layout a move changes.
#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

class cEditorWindow;
class oBoard;
class oDrawing;
class oElement;
class oSignal;

// A point of the board in millimetres.
struct tBoardMm {
  double x, y;
};

// The findings of a whole design rule check of the drawing, as "text on layer".
QStringList BoardDrcFindings(oDrawing* drawing);

// The ends of the board's routed wires that meet nothing of their signal: no other
// wire's end on the layer, no via, no pad.
QStringList LooseWireEnds(oBoard* board);

// The wires of one signal and of the other, on one layer, whose copper meets (they
// cross, overlap or touch): "(x1 y1) (x2 y2) / (x1 y1) (x2 y2)" in millimetres.
QStringList WiresMeeting(const oSignal* one, const oSignal* other);

// The signal's wires whose copper meets a pad of the element that is not the
// signal's: "(x1 y1) (x2 y2) / pad name".
QStringList WiresOverOtherPads(const oSignal* signal, const oElement* element);

// What a move changes: where the parts are and the course of every routed wire, sorted.
QStringList BoardLayout(oBoard* board);

// The entries of the first list missing from the second ("-") and those of the second
// missing from the first ("+"): a short message where two layouts differ.
QStringList LayoutDifferences(const QStringList& from, const QStringList& to);

// The mouse on the canvas of a board window; every event is handled before the next.
class cBoardMouse {
public:
  explicit cBoardMouse(cEditorWindow* window) : window(window) {}
  QPoint Pixel(tBoardMm at) const;
  void Send(int type, int button, int buttons, const QPoint& at) const;
  // Moves to the point and presses the left button there.
  void Press(const QPoint& at) const;
  // Presses at the point, moves the held button by the distance in the movements and
  // releases: few movements are a fast hand, far from the press at the first one.
  void Drag(tBoardMm from, tBoardMm by, int movements = 12) const;
  // Ctrl+Z: the Edit menu's Undo entry; false when the window has none.
  bool Undo() const;

private:
  cEditorWindow* window;
};
