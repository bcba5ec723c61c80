// A small board with one object of every kind the router meets: a package of a pad and
// an SMD, a signal FAST of net class 1 with a wire, a signal SLOW of class 0 with both
// contacts, a wire and a via, a copper circle, a hole, a silk-screen wire, restrict
// rectangles and a rectangular outline. The design rules get a distinct distance for
// every rule the clearances read.
#pragma once

#include "checks/designrules.h"
#include "model/o_board.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_macro.h"
#include "model/o_signal.h"

#include "../model/board_file.h"
#include "message_answers.h"

#include <gtest/gtest.h>

#include <QString>

#include <vector>

namespace RoutingBoard {

// Internal length units per millimetre: a 0.4 mm drill is 0.4 * 320000 = 128000 units.
constexpr int32_t kMm = 320000;

// Fills the empty sections of the bare document by exact text replacement. A section is found only
// if it is spelled as its empty tag pair with these line breaks; QString::replace changes nothing
// otherwise, and the board would load without those objects. Both arguments must be complete
// elements, since they are pasted in just before the closing tag, after the built-in objects, so
// the list order of the built-in ones stays the same for callers that pick objects by index.
inline QString Text(const QString& extraSignals = QString(), const QString& plain = QString())
{
  return BoardFileTest::BoardDocument([&](const QString& empty) {
    QString body = empty;
    // Four wires on layer 20 close the outline from (0,0) to (50,40). The wire on layer 21 and the
    // rectangles on 41, 42 and 43 share a type with their neighbours, so only the layer tells them
    // apart.
    body.replace(QLatin1String("<plain>\n</plain>\n"),
                 QStringLiteral("<plain>\n"
                                "<wire x1=\"0\" y1=\"0\" x2=\"50\" y2=\"0\" width=\"0\" layer=\"20\"/>\n"
                                "<wire x1=\"50\" y1=\"0\" x2=\"50\" y2=\"40\" width=\"0\" layer=\"20\"/>\n"
                                "<wire x1=\"50\" y1=\"40\" x2=\"0\" y2=\"40\" width=\"0\" layer=\"20\"/>\n"
                                "<wire x1=\"0\" y1=\"40\" x2=\"0\" y2=\"0\" width=\"0\" layer=\"20\"/>\n"
                                "<hole x=\"45\" y=\"35\" drill=\"1\"/>\n"
                                "<circle x=\"30\" y=\"30\" radius=\"1\" width=\"0.2\" layer=\"1\"/>\n"
                                "<wire x1=\"30\" y1=\"5\" x2=\"35\" y2=\"5\" width=\"0.2\" layer=\"21\"/>\n"
                                "<rectangle x1=\"1\" y1=\"1\" x2=\"2\" y2=\"2\" layer=\"41\"/>\n"
                                "<rectangle x1=\"3\" y1=\"1\" x2=\"4\" y2=\"2\" layer=\"42\"/>\n"
                                "<rectangle x1=\"5\" y1=\"1\" x2=\"6\" y2=\"2\" layer=\"43\"/>\n") +
                     plain + QStringLiteral("</plain>\n"));
    // The contacts sit two units either side of the package origin; with E1 placed unrotated at
    // (10,10), pad 1 lands on (8,10) and SMD 2 on (12,10).
    body.replace(QLatin1String("<libraries>\n</libraries>\n"),
                 QStringLiteral("<libraries>\n<library name=\"lib\">\n<packages>\n<package name=\"PS\">\n"
                                "<pad name=\"1\" x=\"-2\" y=\"0\" drill=\"0.8\" diameter=\"1.6\"/>\n"
                                "<smd name=\"2\" x=\"2\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n"
                                "</package>\n</packages>\n</library>\n</libraries>\n"));
    body.replace(QLatin1String("<elements>\n</elements>\n"),
                 QStringLiteral("<elements>\n<element name=\"E1\" library=\"lib\" package=\"PS\" value=\"\" "
                                "x=\"10\" y=\"10\"/>\n</elements>\n"));
    // SLOW runs from the centre of SMD 2 at (12,10) to its via at (20,20). Extra signals follow
    // these two.
    body.replace(QLatin1String("<signals>\n</signals>\n"),
                 QStringLiteral("<signals>\n"
                                "<signal name=\"FAST\" class=\"1\">\n"
                                "<wire x1=\"8\" y1=\"10\" x2=\"8\" y2=\"20\" width=\"0.2\" layer=\"1\"/>\n"
                                "</signal>\n"
                                "<signal name=\"SLOW\">\n<contactref element=\"E1\" pad=\"1\"/>\n"
                                "<contactref element=\"E1\" pad=\"2\"/>\n"
                                "<wire x1=\"12\" y1=\"10\" x2=\"20\" y2=\"20\" width=\"0.2\" layer=\"1\"/>\n"
                                "<via x=\"20\" y=\"20\" extent=\"1-16\" drill=\"0.4\"/>\n"
                                "</signal>\n") +
                     extraSignals + QStringLiteral("</signals>\n"));
    return body;
  });
}

struct tRoutingBoard {
  // Declared ahead of the board because members are built in declaration order: it exists before
  // LoadBoard runs and is destroyed after the board.
  cMessageAnswers answers;
  BoardFileTest::tLoadedBoard loaded;

  explicit tRoutingBoard(const QString& text = Text()) : loaded(BoardFileTest::LoadBoard(text))
  {
    // A constructor cannot use ASSERT_TRUE, which returns from a void function, so a failed load
    // is recorded here and the early return keeps the rules from being reached through a null
    // drawing.
    EXPECT_TRUE(loaded.drawing) << loaded.report.toStdString();
    if (!loaded.drawing)
      return;
    cDesignRules& rules = Rules();
    // Seven different values let a test tell from the distance alone which rule was read: 3000 can
    // only come from mdWireVia, 5000 from mdViaVia.
    rules.mdWireWire = 1000;
    rules.mdWirePad = 2000;
    rules.mdWireVia = 3000;
    rules.mdPadVia = 4000;
    rules.mdViaVia = 5000;
    rules.mdCopperDimension = 6000;
    rules.mdRestrict = 7000;
  }

  oDrawing& Drawing() { return *loaded.drawing; }
  cDesignRules& Rules() { return *loaded.drawing->GetDesignRules(); }
  oBoard* Board() { return loaded.Board(); }
  oSignal* Sig(const char* name) { return Board()->FindSignal(QString::fromLatin1(name)); }
  // Looks in the placed package of E1, where "1" is the pad and "2" the SMD. A missing element or
  // package gives null instead of a crash.
  oContact* Contact(const char* pad)
  {
    oElement* element = Board()->FindElement(QStringLiteral("E1"));
    return element && element->GetPlacedPackage()
               ? element->GetPlacedPackage()->FindContact(QString::fromLatin1(pad))
               : nullptr;
  }
  // The children of a signal, or the plain objects, of one type name in list order.
  std::vector<oAny*> Objects(const cObjectList& list, const char* type)
  {
    std::vector<oAny*> found;
    // The iterator takes a non-const list, hence the cast; the list is only walked. The type name
    // must match exactly.
    for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* child = it.Current(); it.Next())
      if (child->GetTypeName() == QLatin1String(type))
        found.push_back(child);
    return found;
  }
  // The index counts from 0 among the children of that type, not among all children, and null is
  // returned past the last one. The signal itself must exist.
  oAny* SignalObject(const char* signal, const char* type, size_t index = 0)
  {
    const std::vector<oAny*> found = Objects(Sig(signal)->GetChildren(), type);
    return index < found.size() ? found[index] : nullptr;
  }
  // Gives the first match in list order. A negative layer accepts any layer; wires need one, as
  // the outline and the silk-screen wire have the same type.
  oAny* Plain(const char* type, int layer = -1)
  {
    for (oAny* object : Objects(Board()->GetChildren(), type))
      if (layer < 0 || object->GetLayer() == layer)
        return object;
    return nullptr;
  }
};

} // namespace RoutingBoard
