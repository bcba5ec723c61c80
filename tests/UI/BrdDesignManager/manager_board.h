// The small board of the design manager tests. Package P has a round pad "1" (drill
// 0.8 mm, diameter 1.6 mm) at its origin and an SMD "2" of 1.27 x 0.635 mm with
// roundness 25 beside it. E1 stands on top at (10, 10) mm, E2 on top at (20, 10), E3
// on the bottom at (30, 10). Signal S1 joins E1-1 and E2-1 with a wire on layer 1 and
// holds a through via of automatic diameter and drill 0.8 mm; S2 has a wire on layer
// 16 and a polygon. The plain part holds a text, a circle, a rectangle, a hole, a
// frame and a dimension. The grid is in millimetres.
#pragma once

#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_macro.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"

#include "message_answers.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace ManagerBoard {

// The live entries of a list, in order.
inline std::vector<oAny*> Entries(const cObjectList& list)
{
  std::vector<oAny*> entries;
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* entry = it.Current(); it.Next())
    entries.push_back(entry);
  return entries;
}

inline QString Layer(int number, const char* name)
{
  return QStringLiteral("<layer number=\"%1\" name=\"%2\" color=\"4\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n")
      .arg(number)
      .arg(QLatin1String(name));
}

inline QString Text()
{
  QString layers;
  for (const auto& layer : {std::make_pair(1, "Top"), std::make_pair(16, "Bottom"), std::make_pair(17, "Pads"),
                            std::make_pair(18, "Vias"), std::make_pair(19, "Unrouted"),
                            std::make_pair(20, "Dimension"), std::make_pair(21, "tPlace"),
                            std::make_pair(22, "bPlace"), std::make_pair(25, "tNames"),
                            std::make_pair(45, "Holes"), std::make_pair(51, "tDocu")})
    layers += Layer(layer.first, layer.second);
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE kelvo SYSTEM \"kelvo.dtd\">\n"
                        "<kelvo version=\"9.6.2\">\n<drawing>\n"
                        "<grid distance=\"1\" unitdist=\"mm\" unit=\"mm\" style=\"lines\" multiple=\"1\" "
                        "display=\"no\" altdistance=\"0.1\" altunitdist=\"mm\" altunit=\"mm\"/>\n<layers>\n") +
         layers +
         QStringLiteral(
             "</layers>\n<board>\n<plain>\n"
             "<text x=\"1\" y=\"2\" size=\"1.5\" layer=\"21\">HELLO</text>\n"
             "<circle x=\"5\" y=\"5\" radius=\"2\" width=\"0.2\" layer=\"21\"/>\n"
             "<rectangle x1=\"0\" y1=\"0\" x2=\"3\" y2=\"2\" layer=\"21\"/>\n"
             "<hole x=\"40\" y=\"40\" drill=\"3.2\"/>\n"
             "<frame x1=\"0\" y1=\"0\" x2=\"50\" y2=\"50\" columns=\"4\" rows=\"3\" layer=\"51\"/>\n"
             "<dimension x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" x3=\"5\" y3=\"-2\" layer=\"51\"/>\n"
             "</plain>\n<libraries>\n<library name=\"fix\">\n<packages>\n<package name=\"P\">\n"
             "<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.8\" diameter=\"1.6\" shape=\"round\"/>\n"
             "<smd name=\"2\" x=\"3\" y=\"0\" dx=\"1.27\" dy=\"0.635\" layer=\"1\" roundness=\"25\"/>\n"
             "</package>\n</packages>\n</library>\n</libraries>\n"
             "<designrules name=\"r\">\n<param name=\"layerSetup\" value=\"(1*16)\"/>\n</designrules>\n"
             "<elements>\n"
             "<element name=\"E1\" library=\"fix\" package=\"P\" value=\"10k\" x=\"10\" y=\"10\"/>\n"
             "<element name=\"E2\" library=\"fix\" package=\"P\" value=\"22k\" x=\"20\" y=\"10\"/>\n"
             "<element name=\"E3\" library=\"fix\" package=\"P\" value=\"1n\" x=\"30\" y=\"10\" rot=\"MR0\"/>\n"
             "</elements>\n<signals>\n"
             "<signal name=\"S1\">\n<contactref element=\"E1\" pad=\"1\"/>\n<contactref element=\"E2\" pad=\"1\"/>\n"
             "<wire x1=\"10\" y1=\"10\" x2=\"20\" y2=\"10\" width=\"0.25\" layer=\"1\"/>\n"
             "<via x=\"15\" y=\"12\" extent=\"1-16\" drill=\"0.8\"/>\n</signal>\n"
             "<signal name=\"S2\">\n<wire x1=\"0\" y1=\"20\" x2=\"0\" y2=\"30\" width=\"0.3\" layer=\"16\"/>\n"
             "<polygon width=\"0.2\" layer=\"16\">\n<vertex x=\"1\" y=\"21\"/>\n<vertex x=\"8\" y=\"21\"/>\n"
             "<vertex x=\"8\" y=\"28\"/>\n</polygon>\n</signal>\n"
             "</signals>\n</board>\n</drawing>\n</kelvo>\n");
}

// The loaded board and its objects by name.
struct tBoard {
  cMessageAnswers answers;
  std::unique_ptr<oDrawing> drawing;
  oBoard* board = nullptr;

  tBoard()
  {
    QString report;
    drawing.reset(LoadDrawingFromXml(QStringLiteral("manager.brd"), Text(), &report));
    board = drawing ? drawing->GetBoard() : nullptr;
    EXPECT_TRUE(board) << report.toStdString();
  }

  oElement* Element(const char* name) const
  {
    for (oAny* entry : Entries(board->GetElements()))
      if (entry->GetName() == QLatin1String(name))
        return entry->ToElement();
    return nullptr;
  }
  oSignal* Signal(const char* name) const
  {
    for (oAny* entry : Entries(board->GetSignals()))
      if (entry->GetName() == QLatin1String(name))
        return entry->ToSignal();
    return nullptr;
  }
  oContact* Contact(const char* element, const char* name) const
  {
    oElement* owner = Element(element);
    oPackage* package = owner ? owner->GetPlacedPackage() : nullptr;
    return package ? package->FindContact(QString::fromLatin1(name)) : nullptr;
  }
  // The first child of a signal (or of the plain part for a null name) that the test
  // takes.
  oAny* Find(const char* signal, const std::function<bool(oAny*)>& take) const
  {
    const cObjectList& list = signal ? Signal(signal)->GetChildren() : board->GetChildren();
    for (oAny* entry : Entries(list))
      if (take(entry))
        return entry;
    return nullptr;
  }
  oWire* Wire(const char* signal) const
  {
    oAny* found = Find(signal, [](oAny* object) { return object->ToWire() != nullptr; });
    return found ? found->ToWire() : nullptr;
  }
  oVia* Via() const
  {
    oAny* found = Find("S1", [](oAny* object) { return object->ToVia() != nullptr; });
    return found ? found->ToVia() : nullptr;
  }
  void SetLayerShown(int layer, bool shown)
  {
    uint8_t& flags = drawing->GetSettings().GetLayerInfo().flags[layer];
    flags = shown ? uint8_t(flags | 0x07) : uint8_t(flags & ~0x04);
  }
};

} // namespace ManagerBoard
