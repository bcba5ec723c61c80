#include "routing/d_reroute.h"

#include "checks/connectivitygraph.h"
#include "cstools.h"
#include "geometry/geomutils.h"
#include "kelvoassert.h"
#include "model/layerset.h"
#include "model/o_board.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_macro.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "routing/ripuptoolutils.h"
#include "routing/routetoolutils.h"
#include "routing/simplifyda.h"
#include "settings.h"
#include "texttools.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace RerouteDetail {

enum eArgumentKind { akWord = 0, akDevice = 1, akPin = 2 };

// Pick class of elements among board objects.
constexpr uint32_t ElementPickClass = 0x1;
constexpr int PickKind = 116;
// Copper layers 1 to 16 as a span byte: first layer - 1 low, last layer - 1 high.
constexpr uint8_t AllCopperSpan = 0xF0;

bool IsPadContact(const oAny* object)
{
  return object && object->ToContact() && !object->ToSmd();
}

// Takes the object out of the signal inside the open undo step.
void RemoveFromSignal(oSignal* signal, oAny* object)
{
  object->RedrawBeforeChange(IdentityTransformation, object->GetDrawWindow());
  signal->RemoveChild(object, true);
}

// The walk's open undo step, described by the command line.
class cRerouteStep
{
public:
  cRerouteStep(oDrawing* drawing, const QString& text) : m_drawing(drawing)
  {
    if (m_drawing)
      m_drawing->BeginUndoStep(text);
  }
  ~cRerouteStep()
  {
    if (m_drawing)
      m_drawing->EndUndoStep(0);
  }
  cRerouteStep(const cRerouteStep&) = delete;
  cRerouteStep& operator=(const cRerouteStep&) = delete;

private:
  oDrawing* m_drawing;
};

} // namespace RerouteDetail

using namespace RerouteDetail;

// ---------------------------------------------------------------------------------
// The path walk

bool IsReroutable(oAny* object)
{
  if (!object || !RipupToolUtils::GetSignal(object))
    return false;
  if (const oWire* wire = object->ToWire())
    return !wire->IsAirWire();
  return object->ToContact() != nullptr;
}

int GetPathWidth(const cConnectivityGraph& graph, const oAny* object)
{
  if (const oWire* wire = object ? object->ToWire() : nullptr)
    return wire->width;
  if (object) {
    std::vector<oAny*> joined;
    graph.GetObjectsConnectedTo(object, joined);
    for (const oAny* other : joined)
      if (const oWire* wire = other->ToWire())
        return wire->width;
  }
  const oDrawing* drawing = object ? object->GetOwnerDrawing() : nullptr;
  return drawing ? GetParameterListValue(drawing->GetSettings().wireWidth, 0) : 0;
}

void WalkPath(oContact* start, int width, const cConnectivityGraph& graph, const tWalkPosition& position,
              std::vector<ContactData>& fanouts, std::vector<PinPairs>& pinPairs)
{
  oSignal* signal = start ? start->Signal() : nullptr;
  if (!signal)
    return;
  // The depth-first walk on a stack of its own: a long track would otherwise take one
  // call level per wire. A frame that reached a plain junction keeps the wires there
  // and takes them one after the other, each branch walked to its end first.
  struct tFrame {
    tWalkPosition position;
    int width = 0;
    bool expanded = false;
    std::vector<oAny*> wires;
    size_t next = 0;
  };
  std::vector<tFrame> stack;
  stack.push_back({position, width});
  while (!stack.empty()) {
    const size_t top = stack.size() - 1;
    if (!stack[top].expanded) {
      tFrame& frame = stack[top];
      frame.expanded = true;
      const tWalkPosition& at = frame.position;
      oVia* via = at.object ? at.object->ToVia() : nullptr;
      std::vector<oAny*> found;
      if (via)
        graph.CollectObjectsInLayerSpan(at.point.x, at.point.y, uint8_t(via->GetSpan()), found);
      else if (IsPadContact(at.object))
        graph.CollectObjectsInLayerSpan(at.point.x, at.point.y, AllCopperSpan, found);
      else
        graph.CollectObjectsAt(at.point.x, at.point.y, at.layer, found);
      found.erase(std::remove(found.begin(), found.end(), at.object), found.end());

      if (found.empty()) {
        if (via) {
          // A fanout via that joins nothing else: the engine makes a new one.
          fanouts.push_back({start, frame.width, via->GetDrill(), via->GetNominalShape(), via->GetNominalDiameter()});
          RemoveFromSignal(signal, via);
        } else if (at.object != start) {
          // An open end. The start contact itself with nothing attached has no path:
          // a connection from it to its own centre would route nothing.
          pinPairs.push_back({start, nullptr, at.point, frame.width, at.layer});
        }
        stack.pop_back();
        continue;
      }
      if (via) {
        // The via joins other copper and stays; the new connection ends at it.
        pinPairs.push_back({start, nullptr, at.point, frame.width, at.layer});
        stack.pop_back();
        continue;
      }
      const auto stop =
          std::find_if(found.begin(), found.end(), [](const oAny* object) { return object->ToContact() || object->ToVia(); });
      if (stop != found.end()) {
        oAny* reached = *stop;
        if (oContact* contact = reached->ToContact()) {
          // Back at the start the branch records nothing.
          if (contact != start)
            pinPairs.push_back({start, contact, tPoint(), frame.width, at.layer});
          stack.pop_back();
        } else {
          const int viaWidth = GetPathWidth(graph, at.object);
          frame.position = {at.point, at.layer, reached};
          frame.width = viaWidth;
          frame.expanded = false;
        }
        continue;
      }
      frame.wires = std::move(found);
    }
    tFrame& frame = stack[top];
    oWire* ConnectedWire = nullptr;
    while (frame.next < frame.wires.size()) {
      oAny* object = frame.wires[frame.next++];
      // A wire that an earlier branch of this walk took away is no longer there.
      if (!graph.Holds(object))
        continue;
      ConnectedWire = object->ToWire();
      if (KELVO_ASSERT(ConnectedWire))
        break;
    }
    if (!ConnectedWire) {
      stack.pop_back();
      continue;
    }
    const tPoint farEnd = GetOtherEnd(ConnectedWire, frame.position.point);
    RemoveFromSignal(signal, ConnectedWire);
    stack.push_back({{farEnd, uint8_t(ConnectedWire->layer), ConnectedWire}, ConnectedWire->width});
  }
}

void CollectPathsFromContact(oContact* contact, std::vector<ContactData>& fanouts, std::vector<PinPairs>& pinPairs)
{
  oSignal* signal = contact ? contact->Signal() : nullptr;
  if (!signal)
    return;
  const cConnectivityGraph& graph = signal->GetConnectivityGraph();
  const int width = GetPathWidth(graph, contact);
  WalkPath(contact, width, graph, {SimplifyDaDetail::ContactPosition(contact), uint8_t(contact->GetLayer()), contact},
           fanouts, pinPairs);
}

// ---------------------------------------------------------------------------------
// cCmdReroute

cCmdReroute::cCmdReroute() = default;

cCmdReroute::~cCmdReroute() = default;

cCommand::eCommandState cCmdReroute::Start()
{
  oDrawing* drawing = GetDrawing();
  oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  if (!root || !root->ToBoard())
    return Error(TR("The REROUTE command can only be used in a board!"));
  // The copper is ripped up for the engine to route again: without one it would only
  // be taken away.
  if (!CheckQuickRouteEngine())
    return Error(QString());
  UpdatePrompt();
  return csContinue;
}

void cCmdReroute::UpdatePrompt()
{
  SetPrompt(TR("Left-click on device, wire, or pad to reroute connected wire paths on same layer"));
}

void cCmdReroute::LayerChanged()
{
  UpdatePrompt();
}

cCommand::eCommandState cCmdReroute::WordParameter(const QString& text)
{
  oDrawing* drawing = GetDrawing();
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  if (!board)
    return csContinue;
  const int kind = argumentKind;
  argumentKind = akWord;
  if (kind == akDevice) {
    const QString name = ToUpperAscii(text);
    if (oElement* element = board->FindElement(name))
      RerouteElement(element);
    else
      Error(TR("Device %1 not found").arg(name));
    return csContinue;
  }
  if (kind == akPin) {
    const QStringList parts = text.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (parts.size() != 2) {
      Error(TR("Format incorrect : should be DeviceName-PinName"));
      return csContinue;
    }
    const QString elementName = ToUpperAscii(parts.front());
    oElement* element = board->FindElement(elementName);
    if (!element) {
      Error(TR("Device %1 not found").arg(elementName));
      return csContinue;
    }
    const QString pinName = ToUpperAscii(parts.back());
    oPackage* package = element->GetPlacedPackage();
    oContact* contact = package ? package->FindContact(pinName) : nullptr;
    if (contact)
      RerouteContact(contact);
    else
      Error(TR("Pin %1 not found on Device %2").arg(pinName, elementName));
    return csContinue;
  }
  if (IsNumericText(text)) {
    if (!SetWireWidth(drawing->GetSettings(), text))
      Error(QString());
  } else if (text.compare(QLatin1String("Device"), Qt::CaseInsensitive) == 0) {
    argumentKind = akDevice;
  } else if (text.compare(QLatin1String("Pin"), Qt::CaseInsensitive) == 0) {
    argumentKind = akPin;
  } else {
    Error(TR("Format incorrect : should be 'Device Device-Name' or 'Pin DeviceName-PinName'"));
  }
  return csContinue;
}

bool cCmdReroute::RawLeftPress(tPoint point, uint32_t)
{
  oAny* pending = nullptr;
  if (oElement* element = PickElementAt(point, &pending)) {
    RerouteElement(element);
    return true;
  }
  // The picker asks which of several elements was meant: the next click answers.
  if (pending)
    return true;
  oAny* object = FindObjectAt(point);
  if (!object)
    return true;
  if (oContact* contact = object->ToContact()) {
    RerouteContact(contact);
    return true;
  }
  oWire* Wire = object->ToWire();
  if (!KELVO_ASSERT(Wire))
    return true;
  KELVO_ASSERT(!Wire->IsAirWire());
  RerouteWire(Wire);
  return true;
}

oElement* cCmdReroute::PickElementAt(tPoint point)
{
  return PickElementAt(point, nullptr);
}

oElement* cCmdReroute::PickElementAt(tPoint point, oAny** pending)
{
  // Quiet: a click on a wire or pad finds no element and must not beep for it.
  oAny* picked = PickObject(point.x, point.y, cLayerSet(), cLayerSet(), ElementPickClass, PickKind, true, pending);
  oElement* element = picked ? picked->ToElement() : nullptr;
  if (!element)
    return nullptr;
  // The picker catches an element from far around its origin when nothing is nearer,
  // and it sees no pads or wires: a click on a pad or wire of the element beside its
  // origin means that pad or wire, so only a click near the origin takes the element.
  int32_t selectRadius = 0, catchRadius = 0;
  GetPickRadii(selectRadius, catchRadius);
  int32_t x = 0, y = 0;
  element->GetCenter(x, y);
  return std::hypot(double(point.x) - x, double(point.y) - y) <= selectRadius ? element : nullptr;
}

oAny* cCmdReroute::FindObjectAt(tPoint point)
{
  return FindRouteStart(GetDrawing(), point, IsReroutable);
}

void cCmdReroute::RerouteContact(oContact* contact)
{
  if (contact)
    RerouteContacts(contact, {contact});
}

void cCmdReroute::RerouteElement(oElement* element)
{
  if (!element)
    return;
  std::vector<oContact*> contacts;
  for (oAny* object : element->GetContacts())
    if (oContact* contact = object->ToContact(); contact && contact->Signal())
      contacts.push_back(contact);
  RerouteContacts(element, contacts);
}

void cCmdReroute::RerouteContacts(oAny* inDrawing, const std::vector<oContact*>& contacts)
{
  cBusyCursor busy;
  std::vector<ContactData> fanouts;
  std::vector<PinPairs> pinPairs;
  cRerouteStep step(inDrawing->GetOwnerDrawing(), GetCommandLine(QString()));
  for (oContact* contact : contacts)
    CollectPathsFromContact(contact, fanouts, pinPairs);
  if (!fanouts.empty())
    RunFanoutContacts(fanouts);
  if (!pinPairs.empty())
    RunRoutePinPairs(pinPairs);
}

void cCmdReroute::RerouteWire(oWire* wire)
{
  oSignal* signal = RipupToolUtils::GetSignal(wire);
  if (!signal)
    return;
  std::vector<oAny*> contacts;
  signal->GetConnectivityGraph().GetContactsAtWireEnds(wire, contacts, true);
  if (contacts.empty())
    return;
  oContact* first = contacts.front()->ToContact();
  if (contacts.size() == 1) {
    RerouteContact(first);
    return;
  }
  const int width = wire->width;
  const int layer = wire->layer;
  cRerouteStep step(wire->GetOwnerDrawing(), GetCommandLine(QString()));
  RipupToolUtils::RipupConnectedCopper(wire, true);
  std::vector<PinPairs> pinPairs;
  for (size_t i = 1; i < contacts.size(); ++i)
    pinPairs.push_back({first, contacts[i]->ToContact(), tPoint(), width, layer});
  RunRoutePinPairs(pinPairs);
}
