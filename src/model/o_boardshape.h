// The outline of a board, detected from its dimension and milling layers. The board
// keeps one and drops what was detected whenever an object on those layers changes.
#pragma once

#include "geometry/contour.h"
#include "model/o_any.h"

#include <vector>

class oBoardShape : public oAnyPseudo
{
public:
  explicit oBoardShape(oAny* owner) : oAnyPseudo(owner) {}

  QString GetTypeName() const override { return QStringLiteral("BoardShape"); }

  // The next use detects the outline again.
  void Invalidate();
  bool IsCurrent() const { return m_current; }
  // The detection marks what it found as current.
  void MarkCurrent() { m_current = true; }

  // The outer contour, null when the board has none; detected first when stale.
  const cContour* GetOutline();
  // The cut-outs inside the outline; detected first when stale.
  std::vector<const cContour*> GetInnerContours();
  // Closed chains of the board's straight dimension wires: the one that encloses the
  // others is the outline, those inside it are inner contours.
  void DetectBoardShape();

private:
  bool m_current = false;
  tContourList m_outline;
  std::vector<tContourList> m_innerContours;
};
