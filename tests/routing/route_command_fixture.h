// The board of the ROUTE command's tests (data/route.brd) in a headless editor window:
// R1 and R2, 0805 resistors on the top layer, with the signal N1 from R1.1 at (10, 15)
// to R2.1 at (30, 15) and its airwire; the through-hole pad of N2 (T1) at (16, 15) on
// that line; a top-layer wire of N3 from (20, 15.3) to (27, 15.3) along it, too close
// to pass (a wire that crosses the line could not be pushed aside); a straight
// top-layer wire of N4 from (10, 5) to (30, 5); a via of N5 at (40, 22); GND from R3.1
// at (10, 26) to R4.1 at (30, 26), unrouted; a cut-out (a dimension rectangle) from
// (32.5, 1) to (44.5, 13), so wide that no via finds room near its middle (39, 7).
// The board is 45 x 30 mm, the grid 1 mm.
// The six-layer copy (data/route6.brd) adds the layers 2, 3, 14 and 15, offers through
// vias 1-16 and buried vias 2-15, and its N5 via spans 2-15.
//
// Typed command lines and synthetic mouse and key events go through the window's queue
// as a user's would; points are in millimetres.
#pragma once

#include "route_board.h"

#include "beep_count.h"
#include "checks/drc.h"
#include "checks/drcerrors.h"
#include "drc_list_reset.h"
#include "seeded_board.h"
#include "commands/undo.h"
#include "model/o_board.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_macro.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"

#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace RouteCommand {

using EditBoard::Mm;

// The status bits a route sets on the objects of the signal it routes.
constexpr uint32_t PreroutedMark = 0x100000;
constexpr uint32_t VisitMark = 0x4000;

struct tSpot {
  double x, y;
};
// Where the fixture's objects lie.
constexpr tSpot R1Pad1{10, 15};
constexpr tSpot R2Pad1{30, 15};
constexpr tSpot N2Pad{16, 15};
constexpr tSpot N4Middle{20, 5};
constexpr tSpot N5Via{40, 22};
constexpr tSpot GndFrom{10, 26};
constexpr tSpot GndTo{30, 26};
constexpr tSpot CutOutMiddle{39, 7};

inline QByteArray RouteText(const char* name = "route.brd")
{
  QFile file(QStringLiteral(KELVO_TEST_DATA_DIR "/routing/data/") + QLatin1String(name));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
inline QByteArray SixLayerText()
{
  return RouteText("route6.brd");
}
// The seeded board of 2,000 elements that the speed records use.
inline QByteArray SeededBoardText()
{
  return MakeSeededBoardText(1, 2000, 8).toUtf8();
}
// The fixture with N1 routed on the top layer from R1.1 up to (10, 20), across to
// (30, 20) and down to R2.1, and without its airwire.
inline QByteArray RoutedN1Text(QByteArray text = RouteText())
{
  return text.replace("<wire x1=\"10\" y1=\"15\" x2=\"30\" y2=\"15\" width=\"0\" layer=\"19\"/>",
                      "<wire x1=\"10\" y1=\"15\" x2=\"10\" y2=\"20\" width=\"0.2\" layer=\"1\"/>\n"
                      "<wire x1=\"10\" y1=\"20\" x2=\"30\" y2=\"20\" width=\"0.2\" layer=\"1\"/>\n"
                      "<wire x1=\"30\" y1=\"20\" x2=\"30\" y2=\"15\" width=\"0.2\" layer=\"1\"/>");
}
// The text with another layer setup of the design rules.
inline QByteArray WithLayerSetup(QByteArray text, const char* setup)
{
  const int from = text.indexOf("<param name=\"layerSetup\" value=\"");
  if (from < 0)
    return text;
  const int start = from + int(qstrlen("<param name=\"layerSetup\" value=\""));
  const int end = text.indexOf('"', start);
  return text.replace(start, end - start, setup);
}

// A route command's window on the fixture (or on a board text of the test's own).
class tRouteCommandBoard : public RouteBoard::tRouteBoard
{
public:
  explicit tRouteCommandBoard(const QByteArray& text = RouteText()) : tRouteBoard(text) {}

  // A command line, as typed into the window's command field.
  void Run(const QString& line) { Type(line); }
  void Run(const char* line) { Type(QString::fromUtf8(line)); }

  // Mouse input at board points in millimetres.
  void Press(double x, double y, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    Mouse(QEvent::MouseButtonPress, button, button, PX(x), PY(y), modifiers);
  }
  void Release(double x, double y, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    Mouse(QEvent::MouseButtonRelease, button, Qt::NoButton, PX(x), PY(y), modifiers);
  }
  void Move(double x, double y, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    MoveTo(x, y, Qt::NoButton, modifiers);
  }
  // A move to the point, then a press and a release there: a user's click.
  void Click(double x, double y, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    Move(x, y, modifiers);
    ClickAt(x, y, Qt::LeftButton, modifiers);
  }
  void Click(tSpot spot, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { Click(spot.x, spot.y, modifiers); }
  // The events of a double click as the toolkit sends them.
  void DoubleClick(double x, double y, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    Click(x, y, modifiers);
    Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, PX(x), PY(y), modifiers);
    Release(x, y, Qt::LeftButton, modifiers);
  }
  void RightClick(double x, double y, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    ClickAt(x, y, Qt::RightButton, modifiers);
  }
  void MiddleClick(double x, double y, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    ClickAt(x, y, Qt::MiddleButton, modifiers);
  }
  // A key press and its release, as the window gets them.
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QString();
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    window->HandleKeyPress(&event);
    window->ProcessEvents();
  }
  // The canvas shows the area (millimetres) on its 1001 x 1001 pixels.
  void ShowArea(double x1, double y1, double x2, double y2)
  {
    canvas().SetViewArea(Mm(x1), Mm(x2), Mm(y1), Mm(y2));
  }

  int CurrentLayer() { return drawing()->GetSettings().GetCurrentLayer(); }
  QString Prompt() { return running() ? running()->GetPrompt() : QString(); }
  // The texts of the messages and errors shown so far.
  QStringList Messages() { return answers.Texts(); }

  // The undo log: its position (steps that undo can take back), and undoing them.
  int Steps() { return UndoSteps(); }
  void Undo(int steps)
  {
    for (int i = 0; i < steps; ++i)
      canvas().GetUndoHandler().Undo(true);
  }
  // Ends the running command as the window does when another command replaces it.
  void EndCommand() { window->EndCommand(true); }

  // The design rule check's findings over the whole board, sorted, without the
  // unrouted airwires (which the fixture has by design): the kind's name and the
  // objects it names, as "Overlap: W 10,15>30,15 L1 / P1".
  QStringList Drc()
  {
    tDrcListReset reset;
    oDrawing* board = drawing();
    cDrcRun run(board->GetDesignRules(), board, board->GetSettings().GetLayerInfo().flags, INT32_MIN, INT32_MIN,
                INT32_MAX, INT32_MAX);
    EXPECT_TRUE(run.Run());
    cDrcErrorHandler& list = cDrcErrorHandler::Instance();
    QStringList found;
    for (int i = 0; i < list.GetErrorCount(false); ++i) {
      const cDrcPolygon* finding = dynamic_cast<const cDrcPolygon*>(list.GetError(i));
      if (!finding || finding->GetKind() == cDrcPolygon::kindAirwire)
        continue;
      found << cDrcPolygon::GetKindName(finding->GetKind()) + QStringLiteral(": ") + Name(finding->GetFirstObject()) +
                   QStringLiteral(" / ") + Name(finding->GetSecondObject());
    }
    found.sort();
    return found;
  }

  // Objects of every kind of a signal, in list order.
  std::vector<oWire*> Wires(const char* signal, bool airWires = false)
  {
    std::vector<oWire*> found;
    for (oWire* wire : Children<oWire>(signal, &oAny::ToWire))
      if (wire->IsAirWire() == airWires)
        found.push_back(wire);
    return found;
  }
  std::vector<oWire*> AirWires(const char* signal) { return Wires(signal, true); }
  std::vector<oVia*> Vias(const char* signal) { return Children<oVia>(signal, &oAny::ToVia); }
  oContact* ContactOf(const char* element, const char* name)
  {
    oElement* found = Element(element);
    oPackage* package = found ? found->GetPlacedPackage() : nullptr;
    return package ? package->FindContact(QString::fromLatin1(name)) : nullptr;
  }

  // What a route leaves behind when it is not cleaned up: every object of the board
  // and of its elements' packages with the prerouted or visit mark, and every wire with
  // an in-progress route mark, by name.
  QStringList MarksLeft()
  {
    QStringList names;
    const std::function<void(oAny*)> walk = [&](oAny* object) {
      if (object->HasFlags(PreroutedMark | VisitMark))
        names << Name(object) + QStringLiteral(" marked");
      if (const oWire* wire = object->ToWire(); wire && wire->GetRouteMark() != 0)
        names << Name(object) + QStringLiteral(" route mark");
      for (cObjectList* list : object->GetChildLists())
        for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
          walk(child);
    };
    walk(board());
    for (cObjectListIterator it(const_cast<cObjectList&>(board()->GetElements())); oAny* item = it.Current(); it.Next())
      if (oElement* element = item->ToElement())
        if (oPackage* package = element->GetPlacedPackage())
          walk(package);
    return names;
  }
  // Wires of no length anywhere in the board's signals.
  int ZeroLengthWires()
  {
    int count = 0;
    for (cObjectListIterator it(const_cast<cObjectList&>(board()->GetSignals())); oAny* item = it.Current(); it.Next())
      for (cObjectListIterator child(const_cast<cObjectList&>(item->ToSignal()->GetChildren()));
           oAny* object = child.Current(); child.Next())
        if (const oWire* wire = object->ToWire())
          count += wire->x1 == wire->x2 && wire->y1 == wire->y2;
    return count;
  }

  cBeepCount beeps;
};

// The copper wires of a signal as "x1,y1-x2,y2 Ln" with the smaller end first, sorted:
// what a route made, whichever way round its wires run.
inline QStringList Segments(tRouteCommandBoard& b, const char* signal, bool airWires = false)
{
  QStringList segments;
  for (const oWire* wire : b.Wires(signal, airWires)) {
    QString from = tRouteCommandBoard::Mms(wire->x1) + QLatin1Char(',') + tRouteCommandBoard::Mms(wire->y1);
    QString to = tRouteCommandBoard::Mms(wire->x2) + QLatin1Char(',') + tRouteCommandBoard::Mms(wire->y2);
    if (std::make_pair(wire->x2, wire->y2) < std::make_pair(wire->x1, wire->y1))
      std::swap(from, to);
    segments << QStringLiteral("%1-%2 L%3").arg(from, to).arg(wire->layer);
  }
  segments.sort();
  return segments;
}

// A fresh object polygon map around each test (the map is the process's one cache).
using tRouteCommandTest = RouteBoard::tFreshPolygonMap;

} // namespace RouteCommand
