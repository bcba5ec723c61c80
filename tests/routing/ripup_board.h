// The board of the ripup tests, in a headless editor window. Package P has a round pad
// "1" at its origin and an SMD "2" 3 mm to the right on the top layer; R1 stands at
// (10, 10) mm, R2 at (10, 20), R3 at (30, 30) and U1 at (40, 10).
//   GND  R1-1 .. R2-1: a wire on layer 1 to the via V1 at (10, 15), which joins it to a
//        wire on layer 16 that ends on R2-1; from R2-1 a stub on layer 16 to the via V2
//        at (5, 20) (octagon, drill 0.6, diameter 1.4), which joins nothing else; a
//        polygon on layer 1.
//   VCC  R1-2 .. R2-2 straight on layer 1.
//   D0   a wire on layer 1 from R3-1; D1 a wire on layer 1 from R3-2.
//   LCK  U1-1 .. U1-2: a locked wire on layer 1.
//   FREE a wire and a via that connect no contact (no contact references).
#pragma once

#include "model/o_macro.h"
#include "route_board.h"

#include "model/o_elemen.h"
#include "model/o_macro.h"
#include "model/o_polygo.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace RipupBoard {

using RouteBoard::Mm;
using RouteBoard::Via;
using RouteBoard::Wire;

inline QString Refs(std::initializer_list<const char*> pins)
{
  QString text;
  for (const char* pin : pins) {
    const QStringList parts = QString::fromLatin1(pin).split(QLatin1Char('-'));
    text += QStringLiteral("<contactref element=\"%1\" pad=\"%2\"/>\n").arg(parts[0], parts[1]);
  }
  return text;
}

inline QString Element(const char* name, double x, double y)
{
  return QStringLiteral("<element name=\"%1\" library=\"fix\" package=\"P\" value=\"\" x=\"%2\" y=\"%3\"/>\n")
      .arg(QLatin1String(name))
      .arg(x)
      .arg(y);
}

inline QString Signal(const char* name, const QString& body)
{
  return RouteBoard::Signal(name, body);
}

inline QString Signals()
{
  return Signal("GND", Refs({"R1-1", "R2-1"}) + Wire(10, 10, 10, 15, 1) + Via(10, 15) + Wire(10, 15, 10, 20, 16) +
                           Wire(10, 20, 5, 20, 16) +
                           QStringLiteral("<via x=\"5\" y=\"20\" extent=\"1-16\" drill=\"0.6\" diameter=\"1.4\" "
                                          "shape=\"octagon\"/>\n") +
                           QStringLiteral("<polygon width=\"0.2\" layer=\"1\">\n<vertex x=\"1\" y=\"1\"/>\n"
                                          "<vertex x=\"8\" y=\"1\"/>\n<vertex x=\"8\" y=\"8\"/>\n"
                                          "<vertex x=\"1\" y=\"8\"/>\n</polygon>\n")) +
         Signal("VCC", Refs({"R1-2", "R2-2"}) + Wire(13, 10, 13, 20, 1)) +
         Signal("D0", Refs({"R3-1"}) + Wire(30, 30, 30, 35, 1)) +
         Signal("D1", Refs({"R3-2"}) + Wire(33, 30, 33, 35, 1)) +
         Signal("LCK", Refs({"U1-1", "U1-2"}) +
                           QStringLiteral("<wire x1=\"40\" y1=\"10\" x2=\"43\" y2=\"10\" width=\"0.2\" layer=\"1\" "
                                          "locked=\"yes\"/>\n")) +
         Signal("FREE", Wire(20, 40, 25, 40, 1) + Via(25, 40));
}

// The reroute tests add elements and signals of their own.
inline QByteArray Text(const QList<int>& hidden = {}, const QString& moreElements = QString(),
                       const QString& moreSignals = QString())
{
  return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE kelvo SYSTEM \"kelvo.dtd\">\n"
                         "<kelvo version=\"9.6.2\">\n<drawing>\n"
                         "<grid distance=\"1\" unitdist=\"mm\" unit=\"mm\" style=\"lines\" multiple=\"1\" "
                         "display=\"no\" altdistance=\"0.1\" altunitdist=\"mm\" altunit=\"mm\"/>\n<layers>\n") +
          RouteBoard::Layers(hidden) +
          QStringLiteral("</layers>\n<board>\n<plain>\n</plain>\n<libraries>\n<library name=\"fix\">\n<packages>\n"
                         "<package name=\"P\">\n"
                         "<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.8\" diameter=\"1.6\" shape=\"round\"/>\n"
                         "<smd name=\"2\" x=\"3\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n"
                         "</package>\n</packages>\n</library>\n</libraries>\n"
                         "<designrules name=\"r\">\n<param name=\"layerSetup\" value=\"(1*16)\"/>\n"
                         "</designrules>\n<elements>\n") +
          Element("R1", 10, 10) + Element("R2", 10, 20) + Element("R3", 30, 30) + Element("U1", 40, 10) +
          moreElements + QStringLiteral("</elements>\n<signals>\n") + Signals() + moreSignals +
          QStringLiteral("</signals>\n</board>\n</drawing>\n</kelvo>\n"))
      .toUtf8();
}

class tRipupBoard : public RouteBoard::tRouteBoard
{
public:
  explicit tRipupBoard(const QList<int>& hidden = {}) : tRouteBoard(Text(hidden)) {}
  explicit tRipupBoard(const QByteArray& text) : tRouteBoard(text) {}

  oContact* Pin(const char* element, const char* pad)
  {
    oElement* owner = Element(element);
    oPackage* package = owner ? owner->GetPlacedPackage() : nullptr;
    return package ? package->FindContact(QString::fromLatin1(pad)) : nullptr;
  }
  oPolygon* PolygonOf(const char* signal)
  {
    const std::vector<oPolygon*> polygons = Children<oPolygon>(signal, &oAny::ToPolygon);
    return polygons.empty() ? nullptr : polygons.front();
  }
  // Pours the fill of the signal's polygon, as the board does before ripups meet it.
  oPolygon* Poured(const char* signal)
  {
    oPolygon* polygon = PolygonOf(signal);
    if (polygon)
      polygon->Calculate(IdentityTransformation, true);
    return polygon;
  }
  // The signal's wires and vias by the short names of tRouteBoard, sorted: a ripup
  // moves the wires it changes to the end of the list.
  QString Copper(const char* signal)
  {
    QStringList names;
    for (oWire* wire : Children<oWire>(signal, &oAny::ToWire))
      names << Name(wire);
    for (oVia* via : Children<oVia>(signal, &oAny::ToVia))
      names << Name(via);
    names.sort();
    return names.join(QStringLiteral("; "));
  }
};

} // namespace RipupBoard
