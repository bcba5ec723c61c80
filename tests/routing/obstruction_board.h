// Boards for the obstruction model, the walkaround, the pusher and the obstruction
// handler, in a headless editor window: a library of a lone round pad "1" (PAD), a
// round pad with a copper wire attached on the top layer (PADW), a square-ish SMD
// (SMD) and a large octagonal pad (BIG); the elements, signals and plain objects the
// test gives; design rules of 0.2 mm between everything; wire bend style 1.
#pragma once

#include "route_board.h"
#include "seeded_board.h"

#include "model/o_drawin.h"
#include "model/o_via.h"
#include "model/o_wire.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace ObstructionBoard {

using EditBoard::Mm;
using RouteBoard::Signal;
using RouteBoard::Via;
using RouteBoard::Wire;

// A whole board file; the elements and plain objects as XML lines, signals likewise.
inline QByteArray Text(const QString& elements, const QString& signalText, const QString& plain = QString(),
                       const QString& setup = QStringLiteral("(1*2*15*16)"))
{
  return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE kelvo SYSTEM \"kelvo.dtd\">\n"
                         "<kelvo version=\"9.6.2\">\n<drawing>\n"
                         "<grid distance=\"1\" unitdist=\"mm\" unit=\"mm\" style=\"lines\" multiple=\"1\" "
                         "display=\"no\" altdistance=\"0.1\" altunitdist=\"mm\" altunit=\"mm\"/>\n<layers>\n") +
          FourSignalLayerLines() + QStringLiteral("</layers>\n<board>\n<plain>\n") + plain +
          QStringLiteral(
              "</plain>\n<libraries>\n<library name=\"fix\">\n<packages>\n"
              "<package name=\"PAD\">\n<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.8\" diameter=\"1.6\" shape=\"round\"/>\n"
              "</package>\n"
              "<package name=\"PADW\">\n<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.8\" diameter=\"1.6\" shape=\"round\"/>\n"
              "<wire x1=\"0\" y1=\"0\" x2=\"3\" y2=\"0\" width=\"0.4\" layer=\"1\"/>\n</package>\n"
              "<package name=\"SMD\">\n<smd name=\"1\" x=\"0\" y=\"0\" dx=\"1.2\" dy=\"1.2\" layer=\"1\"/>\n</package>\n"
              "<package name=\"BIG\">\n<pad name=\"1\" x=\"0\" y=\"0\" drill=\"1\" diameter=\"3\" shape=\"octagon\"/>\n"
              "</package>\n"
              "</packages>\n</library>\n</libraries>\n"
              "<designrules name=\"r\">\n<param name=\"layerSetup\" value=\"") +
          setup +
          QStringLiteral("\"/>\n"
                         "<param name=\"mdWireWire\" value=\"0.2mm\"/>\n<param name=\"mdWirePad\" value=\"0.2mm\"/>\n"
                         "<param name=\"mdWireVia\" value=\"0.2mm\"/>\n<param name=\"mdPadPad\" value=\"0.2mm\"/>\n"
                         "<param name=\"mdPadVia\" value=\"0.2mm\"/>\n<param name=\"mdViaVia\" value=\"0.2mm\"/>\n"
                         "<param name=\"mdSmdPad\" value=\"0.2mm\"/>\n<param name=\"mdSmdVia\" value=\"0.2mm\"/>\n"
                         "<param name=\"mdSmdSmd\" value=\"0.2mm\"/>\n<param name=\"mdCopperDimension\" value=\"0.3mm\"/>\n"
                         "<param name=\"mdDrill\" value=\"0.2mm\"/>\n"
                         "</designrules>\n<elements>\n") +
          elements + QStringLiteral("</elements>\n<signals>\n") + signalText +
          QStringLiteral("</signals>\n</board>\n</drawing>\n</kelvo>\n"))
      .toUtf8();
}

inline QString Element(const char* name, const char* package, double x, double y)
{
  return QStringLiteral("<element name=\"%1\" library=\"fix\" package=\"%2\" value=\"\" x=\"%3\" y=\"%4\"/>\n")
      .arg(QLatin1String(name))
      .arg(QLatin1String(package))
      .arg(x)
      .arg(y);
}
inline QString Ref(const char* element, const char* pad = "1")
{
  return QStringLiteral("<contactref element=\"%1\" pad=\"%2\"/>\n").arg(QLatin1String(element)).arg(QLatin1String(pad));
}
inline QString WireW(double x1, double y1, double x2, double y2, double width, int layer = 1,
                     const QString& extra = QString())
{
  return QStringLiteral("<wire x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" width=\"%5\" layer=\"%6\"%7/>\n")
      .arg(x1)
      .arg(y1)
      .arg(x2)
      .arg(y2)
      .arg(width)
      .arg(layer)
      .arg(extra);
}
// A millimetre value written with the file's full precision.
inline QString Exact(int32_t units)
{
  return QString::number(units / 320000.0, 'f', 8);
}

// A round through via at a point given in internal units.
inline QString ViaAt(tPoint centre, double diameter)
{
  return QStringLiteral("<via x=\"%1\" y=\"%2\" extent=\"1-16\" drill=\"0.4\" diameter=\"%3\" shape=\"round\"/>\n")
      .arg(Exact(centre.x))
      .arg(Exact(centre.y))
      .arg(diameter);
}

class tObstructionBoard : public RouteBoard::tRouteBoard
{
public:
  explicit tObstructionBoard(const QByteArray& text, int bend = 1) : tRouteBoard(text)
  {
    drawing()->GetSettings().wireBend = bend;
  }

  void SetObstacleMode(int mode) { drawing()->GetSettings().obstacleMode = mode; }
  oContact* Pad(const char* element, const char* name = "1")
  {
    oElement* found = Element(element);
    oPackage* package = found ? found->GetPlacedPackage() : nullptr;
    return package ? package->FindContact(QString::fromLatin1(name)) : nullptr;
  }
  // The copper wires of a signal in list order.
  std::vector<oWire*> Wires(const char* signal)
  {
    std::vector<oWire*> wires;
    for (oWire* wire : Children<oWire>(signal, &oAny::ToWire))
      if (!wire->IsAirWire())
        wires.push_back(wire);
    return wires;
  }
  // Every object of the board that carries a route anchor mark.
  QStringList Anchored()
  {
    QStringList names;
    for (cObjectListIterator it(const_cast<cObjectList&>(board()->GetSignals())); oAny* signal = it.Current(); it.Next())
      for (cObjectListIterator child(const_cast<cObjectList&>(signal->ToSignal()->GetChildren()));
           oAny* object = child.Current(); child.Next())
        if (const oWire* wire = object->ToWire(); wire && wire->GetRouteMark())
          names << Name(object);
    return names;
  }
};

} // namespace ObstructionBoard
