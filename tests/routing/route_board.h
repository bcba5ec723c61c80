// A board in a headless editor window for the route tool utilities and the route
// commands: a package of a round pad "1" at its origin and an SMD "2" 3 mm to the right
// on the top layer, one element E1 of it at (10, 10) mm, and signalText given by the test.
// The canvas shows 0.05 mm to the pixel, so 5 pixels are 0.25 mm and 20 pixels 1 mm.
#pragma once

#include "../commands/edit_board.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_elemen.h"
#include "model/o_macro.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "routing/anypolymap.h"

#include "qt_print.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cmath>
#include <functional>

namespace RouteBoard {

using EditBoard::Mm;

// The layer lines of the board: copper 1 to 4 and 16 shown unless hidden names them.
inline QString Layers(const QList<int>& hidden = {})
{
  const auto line = [&hidden](int number, const char* name) {
    return QStringLiteral("<layer number=\"%1\" name=\"%2\" color=\"4\" fill=\"1\" visible=\"%3\" active=\"yes\"/>\n")
        .arg(number)
        .arg(QLatin1String(name))
        .arg(hidden.contains(number) ? QStringLiteral("no") : QStringLiteral("yes"));
  };
  return line(1, "Top") + line(2, "Route2") + line(3, "Route3") + line(4, "Route4") + line(16, "Bottom") +
         line(17, "Pads") + line(18, "Vias") + line(19, "Unrouted") + line(20, "Dimension") + line(21, "tPlace");
}

inline QByteArray Text(const QString& signalText, const QString& plain = QString(), const QList<int>& hidden = {},
                       const QString& setup = QStringLiteral("(1+2*3+4*16)"))
{
  return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE kelvo SYSTEM \"kelvo.dtd\">\n"
                         "<kelvo version=\"9.6.2\">\n<drawing>\n"
                         "<grid distance=\"1\" unitdist=\"mm\" unit=\"mm\" style=\"lines\" multiple=\"1\" "
                         "display=\"no\" altdistance=\"0.1\" altunitdist=\"mm\" altunit=\"mm\"/>\n<layers>\n") +
          Layers(hidden) +
          QStringLiteral("</layers>\n<board>\n<plain>\n") + plain +
          QStringLiteral("</plain>\n<libraries>\n<library name=\"fix\">\n<packages>\n<package name=\"P\">\n"
                         "<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.8\" diameter=\"1.6\" shape=\"round\"/>\n"
                         "<smd name=\"2\" x=\"3\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n"
                         "</package>\n</packages>\n</library>\n</libraries>\n"
                         "<designrules name=\"r\">\n<param name=\"layerSetup\" value=\"") +
          setup +
          QStringLiteral("\"/>\n</designrules>\n"
                         "<elements>\n<element name=\"E1\" library=\"fix\" package=\"P\" value=\"\" x=\"10\" "
                         "y=\"10\"/>\n</elements>\n<signals>\n") +
          signalText + QStringLiteral("</signals>\n</board>\n</drawing>\n</kelvo>\n"))
      .toUtf8();
}

// Signal lines in millimetres.
inline QString Wire(double x1, double y1, double x2, double y2, int layer = 1)
{
  return QStringLiteral("<wire x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" width=\"0.2\" layer=\"%5\"/>\n")
      .arg(x1)
      .arg(y1)
      .arg(x2)
      .arg(y2)
      .arg(layer);
}
inline QString Via(double x, double y, const char* extent = "1-16")
{
  return QStringLiteral("<via x=\"%1\" y=\"%2\" extent=\"%3\" drill=\"0.4\"/>\n").arg(x).arg(y).arg(QLatin1String(extent));
}
inline QString Ref(const char* pad)
{
  return QStringLiteral("<contactref element=\"E1\" pad=\"%1\"/>\n").arg(QLatin1String(pad));
}
inline QString Signal(const char* name, const QString& body)
{
  return QStringLiteral("<signal name=\"%1\">\n").arg(QLatin1String(name)) + body + QStringLiteral("</signal>\n");
}

class tRouteBoard : public EditBoard::tEditBoard
{
public:
  // The text is written to the board's file while the base is made.
  explicit tRouteBoard(const QByteArray& text) : tEditBoard(false, text.constData()) {}

  oContact* Contact(const char* name)
  {
    oElement* element = Element("E1");
    oPackage* package = element ? element->GetPlacedPackage() : nullptr;
    return package ? package->FindContact(QString::fromLatin1(name)) : nullptr;
  }
  // The objects of a signal of one kind in list order.
  template <class T>
  std::vector<T*> Children(const char* signal, T* (oAny::*cast)())
  {
    std::vector<T*> found;
    oSignal* owner = Signal(signal);
    if (!owner)
      return found;
    for (cObjectListIterator it(const_cast<cObjectList&>(owner->GetChildren())); oAny* child = it.Current(); it.Next())
      if (T* object = (child->*cast)())
        found.push_back(object);
    return found;
  }
  oWire* WireOf(const char* signal, size_t index)
  {
    const std::vector<oWire*> wires = Children<oWire>(signal, &oAny::ToWire);
    return index < wires.size() ? wires[index] : nullptr;
  }
  oVia* ViaOf(const char* signal, size_t index)
  {
    const std::vector<oVia*> vias = Children<oVia>(signal, &oAny::ToVia);
    return index < vias.size() ? vias[index] : nullptr;
  }
  // Every object of the board that carries the mark, by name.
  QStringList Marked(uint32_t bits)
  {
    QStringList names;
    const std::function<void(oAny*)> walk = [&](oAny* object) {
      if (object->HasFlags(bits))
        names << Name(object);
      for (cObjectList* list : object->GetChildLists())
        for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
          walk(child);
    };
    walk(board());
    if (oElement* element = Element("E1"))
      if (oPackage* package = element->GetPlacedPackage())
        walk(package);
    return names;
  }

  static QString Mms(int32_t value)
  {
    return QString::number(std::round(value / 3200.0) / 100.0);
  }
  // A short name of an object for the tables: "W 1,2>3,4 L1", "V 5,0", "A 1,2>3,4",
  // "P1" (pad), "S2" (SMD), "R" (contact reference).
  static QString Name(const oAny* object)
  {
    if (!object)
      return QStringLiteral("null");
    if (const oWire* wire = object->ToWire())
      return QStringLiteral("%1 %2,%3>%4,%5%6")
          .arg(wire->IsAirWire() ? QStringLiteral("A") : QStringLiteral("W"))
          .arg(Mms(wire->x1))
          .arg(Mms(wire->y1))
          .arg(Mms(wire->x2))
          .arg(Mms(wire->y2))
          .arg(wire->IsAirWire() ? QString() : QStringLiteral(" L%1").arg(wire->layer));
    if (const oVia* via = object->ToVia())
      return QStringLiteral("V %1,%2").arg(Mms(via->Location().x)).arg(Mms(via->Location().y));
    if (object->ToContactRef())
      return QStringLiteral("R");
    if (const oContact* contact = object->ToContact())
      return (contact->GetLayer() == 17 ? QStringLiteral("P") : QStringLiteral("S")) + contact->GetName();
    return object->GetTypeName();
  }
  template <class List>
  static QString Names(const List& objects)
  {
    QStringList names;
    for (const oAny* object : objects)
      names << Name(object);
    return names.join(QStringLiteral("; "));
  }
};

// The object polygon map is the process's one cache and its objects die with each
// board: every test starts and ends with an empty one.
class tFreshPolygonMap : public ::testing::Test {
protected:
  void SetUp() override { oAnyPolyMap::Instance().Clear(); }
  void TearDown() override { oAnyPolyMap::Instance().Clear(); }
};

// The pixels of the picture in exactly that colour.
// The routed wires of every signal in board order, as the board file writes them: what
// route steps leave behind, without airwires.
inline QString SignalWiresText(tRouteBoard& board)
{
  QStringList lines;
  for (cObjectListIterator it(const_cast<cObjectList&>(board.board()->GetSignals())); oAny* item = it.Current(); it.Next())
    for (cObjectListIterator child(const_cast<cObjectList&>(item->ToSignal()->GetChildren())); oAny* object = child.Current();
         child.Next())
      if (const oWire* wire = object->ToWire(); wire && !wire->IsAirWire())
        lines << EditBoard::XmlOf(wire);
  return lines.join(QString());
}

inline int CountPixels(const QImage& image, QColor colour)
{
  int pixels = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      pixels += QColor(image.pixel(x, y)).rgb() == colour.rgb();
  return pixels;
}

inline tPoint At(double x, double y)
{
  return tPoint(Mm(x), Mm(y));
}

} // namespace RouteBoard
