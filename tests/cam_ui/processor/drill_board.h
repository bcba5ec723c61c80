// Boards for the tests of drill data: a library of through-hole, SMD, mixed, hole and
// empty packages, and the XML of elements, vias, holes, wires, outlines and signals to
// place on a new board.
#pragma once

#include "../../model/board_file.h"

#include <QString>

#include <cstdint>

namespace DrillBoardTest {

// Through-hole, SMD, mixed and hole packages; SMD16 has an SMD on each side.
const char* const Library = "<libraries>\n<library name=\"lib\">\n<packages>\n"
                            "<package name=\"TH\">\n"
                            "<pad name=\"1\" x=\"-2\" y=\"0\" drill=\"0.8\"/>\n"
                            "<pad name=\"2\" x=\"2\" y=\"0\" drill=\"0.8\"/>\n"
                            "</package>\n"
                            "<package name=\"SMD2\">\n"
                            "<smd name=\"1\" x=\"-1\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n"
                            "<smd name=\"2\" x=\"1\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n"
                            "</package>\n"
                            "<package name=\"SMD16\">\n"
                            "<smd name=\"1\" x=\"-1\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n"
                            "<smd name=\"2\" x=\"1\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"16\"/>\n"
                            "</package>\n"
                            "<package name=\"MIX\">\n"
                            "<pad name=\"1\" x=\"-2\" y=\"0\" drill=\"1\"/>\n"
                            "<smd name=\"2\" x=\"2\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n"
                            "</package>\n"
                            "<package name=\"HOLE\">\n"
                            "<hole x=\"0\" y=\"0\" drill=\"3\"/>\n"
                            "</package>\n"
                            "<package name=\"EMPTY\">\n"
                            "</package>\n"
                            "</packages>\n</library>\n</libraries>\n";

// The package has to be one of those in Library above. The first arg fills the two names together,
// and each later call fills the lowest marker left, so the order of the calls has to follow the
// numbering. Names go in without escaping.
inline QString Element(const char* name, const char* package, double x, double y, const char* rotation = "R0")
{
  return QStringLiteral("<element name=\"%1\" library=\"lib\" package=\"%2\" value=\"\" x=\"%3\" y=\"%4\" "
                        "rot=\"%5\"/>\n")
      .arg(QLatin1String(name), QLatin1String(package))
      .arg(x)
      .arg(y)
      .arg(QLatin1String(rotation));
}

// The extent gives the first and last layer of the via, by default from top (1) to bottom (16). In
// the chain it comes before the drill, as marker 3 comes before marker 4.
inline QString Via(double x, double y, double drill, const char* extent = "1-16")
{
  return QStringLiteral("<via x=\"%1\" y=\"%2\" extent=\"%3\" drill=\"%4\"/>\n")
      .arg(x)
      .arg(y)
      .arg(QLatin1String(extent))
      .arg(drill);
}

// Unlike a via, a hole has no extent attribute. It belongs with the plain objects of BoardText.
inline QString Hole(double x, double y, double drill)
{
  return QStringLiteral("<hole x=\"%1\" y=\"%2\" drill=\"%3\"/>\n").arg(x).arg(y).arg(drill);
}

// Each arg replaces the lowest marker still present, so the six calls must stay in the order of
// the numbers.
inline QString Wire(double x1, double y1, double x2, double y2, double width, int layer)
{
  return QStringLiteral("<wire x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" width=\"%5\" layer=\"%6\"/>\n")
      .arg(x1)
      .arg(y1)
      .arg(x2)
      .arg(y2)
      .arg(width)
      .arg(layer);
}

// A pour of four corners.
inline QString Polygon(double x1, double y1, double x2, double y2, double width, int layer)
{
  // Two opposite corners are enough, because arg fills every occurrence of a marker: %3 and %5 are
  // the two x values, %4 and %6 the two y values. For (0, 0) and (10, 5) the vertices run (0, 0),
  // (10, 0), (10, 5), (0, 5), and no fifth one repeats the start.
  return QStringLiteral("<polygon width=\"%1\" layer=\"%2\">\n<vertex x=\"%3\" y=\"%4\"/>\n<vertex x=\"%5\" y=\"%4\"/>\n"
                        "<vertex x=\"%5\" y=\"%6\"/>\n<vertex x=\"%3\" y=\"%6\"/>\n</polygon>\n")
      .arg(width)
      .arg(layer)
      .arg(x1)
      .arg(y1)
      .arg(x2)
      .arg(y2);
}

// A rectangle of dimension wires.
inline QString Outline(double x1, double y1, double x2, double y2, int layer = 20)
{
  // Each wire starts where the one before it ends, and the last returns to the first corner, so
  // the outline is closed. The width is 0.
  return Wire(x1, y1, x2, y1, 0, layer) + Wire(x2, y1, x2, y2, 0, layer) + Wire(x2, y2, x1, y2, 0, layer) +
         Wire(x1, y2, x1, y1, 0, layer);
}

// The contents are appended, not passed through arg, so a percent sign in them stays as it is.
// They should end with a newline, as the texts of the helpers above do.
inline QString Signal(const char* name, const QString& contents)
{
  return QStringLiteral("<signal name=\"%1\">\n").arg(QLatin1String(name)) + contents +
         QStringLiteral("</signal>\n");
}

// The file text of a new board holding the library, the elements, the signals and the
// plain objects.
inline QString BoardText(const QString& elements, const QString& signalText, const QString& plain = QString())
{
  // Fills the empty sections of a new board's text. Each replace looks for the exact empty
  // section, line breaks included; if the text did not match, the section would stay empty without
  // an error.
  return BoardFileTest::BoardDocument([&](const QString& empty) {
    QString body = empty;
    body.replace(QLatin1String("<plain>\n</plain>\n"),
                 QStringLiteral("<plain>\n") + plain + QStringLiteral("</plain>\n"));
    // The library is put in on every board, so elements can name its packages without further
    // setup.
    body.replace(QLatin1String("<libraries>\n</libraries>\n"), QString::fromLatin1(Library));
    body.replace(QLatin1String("<elements>\n</elements>\n"),
                 QStringLiteral("<elements>\n") + elements + QStringLiteral("</elements>\n"));
    body.replace(QLatin1String("<signals>\n</signals>\n"),
                 QStringLiteral("<signals>\n") + signalText + QStringLiteral("</signals>\n"));
    return body;
  });
}

// Builds the text and loads it in one step. If loading fails the result holds no board, so a test
// should check Board() before using it.
inline BoardFileTest::tLoadedBoard Board(const QString& elements, const QString& signalText,
                                         const QString& plain = QString())
{
  return BoardFileTest::LoadBoard(BoardText(elements, signalText, plain));
}

} // namespace DrillBoardTest
