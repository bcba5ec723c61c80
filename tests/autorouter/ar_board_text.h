// Pieces of board file text for the autorouter's fixtures.
#pragma once

#include <QString>

// A <wire> element; lengths in millimetres.
inline QString ArWireText(double x1, double y1, double x2, double y2, int layer, double width = 0.2)
{
  return QStringLiteral("<wire x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" width=\"%6\" layer=\"%5\"/>\n")
      .arg(x1)
      .arg(y1)
      .arg(x2)
      .arg(y2)
      .arg(layer)
      .arg(width);
}

// The <plain> block of a board outline: a width x height rectangle on layer 20 from the
// origin, in millimetres.
inline QString ArOutlinePlainText(double width, double height)
{
  return QStringLiteral("<plain>\n") + ArWireText(0, 0, width, 0, 20, 0) + ArWireText(width, 0, width, height, 20, 0) +
         ArWireText(width, height, 0, height, 20, 0) + ArWireText(0, height, 0, 0, 20, 0) + QStringLiteral("</plain>\n");
}
