// The outline of a board, detected from its dimension and milling layers. The board
// keeps one and drops what was detected whenever an object on those layers changes.
#pragma once

#include "model/o_any.h"

class oBoardShape : public oAnyPseudo
{
public:
  explicit oBoardShape(oAny* owner) : oAnyPseudo(owner) {}

  QString GetTypeName() const override { return QStringLiteral("BoardShape"); }

  // The next use detects the outline again.
  void Invalidate() { m_current = false; }
  bool IsCurrent() const { return m_current; }
  // The detection marks what it found as current.
  void MarkCurrent() { m_current = true; }

private:
  bool m_current = false;
};
