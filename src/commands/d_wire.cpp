/*
 * Draws chains of wires in which each placed segment starts the next one at its end. PlaceAttached
 * receives the click, and InsertWires chooses the destination from the current object and layer: a
 * signal on a board's copper layers, a net or bus on a sheet, or the plain container. For signals,
 * InsertSignalWires looks at what both ends touch and then reuses, joins or creates a signal. The
 * signal, net end and bus name are carried from segment to segment, until EndChain or Reset drops
 * them.
 */
#include "commands/d_wire.h"

#include "checks/dfvias.h"
#include "commands/netstuff.h"
#include "geometry/geomutils.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "model/layerset.h"
#include "model/namecheck.h"
#include "model/o_bend.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_list.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "model/writereq.h"
#include "settings.h"
#include "texttools.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace WireCommand {

constexpr int kPads = 17;
constexpr int kVias = 18;
constexpr int kNets = 91;
constexpr int kBusses = 92;

bool IsCopper(int layer)
{
  // On a board this decides whether a wire goes into a signal: layer 16 does, layer 17 goes to the
  // container like any drawing line.
  return layer >= 1 && layer <= 16;
}

// What a point of a new board wire touches: a signal, or a contact of none.
struct tBoardEnd {
  // Either signal is set, or element and contact together, or all are null when nothing was found.
  oSignal* signal = nullptr;
  oElement* element = nullptr;
  oContact* contact = nullptr;
};

// The signal with copper at the point on the layer itself: a wire of the layer through
// it, or a via there whose span reaches the layer.
oSignal* SignalOnLayerAt(const oBoard* board, tPoint point, int layer)
{
  // The first match in the board's order wins. A wire matches anywhere along its length, a via
  // just at its exact centre.
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetSignals())); oAny* entry = it.Current(); it.Next())
    for (cObjectListIterator child(const_cast<cObjectList&>(entry->ToSignal()->GetChildren()));
         oAny* object = child.Current(); child.Next()) {
      if (const oWire* wire = object->ToWire()) {
        if (wire->layer == layer && IsPointOnSegment(point.x, point.y, wire->x1, wire->y1, wire->x2, wire->y2))
          return entry->ToSignal();
      } else if (const oVia* via = object->ToVia()) {
        int32_t x = 0, y = 0;
        via->GetCenter(x, y);
        if (tPoint(x, y) == point && Bitset(via->GetSpan()).Contains(layer))
          return entry->ToSignal();
      }
    }
  return nullptr;
}

// onLayerOnly: only copper on the wire's layer counts (a via that does not reach it
// and an SMD of another layer are no hit).
tBoardEnd LookAt(const oBoard* board, tPoint point, int layer, bool onLayerOnly)
{
  tBoardEnd end;
  end.signal = onLayerOnly ? SignalOnLayerAt(board, point, layer)
                           : board->FindSignalAt(point.x, point.y, cLayerSet({layer, kVias, cLayerSet::BSEND}), nullptr);
  if (end.signal)
    return end;
  // Reached when no signal was found at the point itself; a contact there can still lead to one.
  oElement* element = nullptr;
  oAny* found = board->FindContactAt(&element, point.x, point.y,
                                     onLayerOnly ? cLayerSet({layer, kPads, cLayerSet::BSEND})
                                                 : cLayerSet({layer, kVias, kPads, cLayerSet::BSEND}));
  oContact* contact = found ? found->ToContact() : nullptr;
  if (!contact || !element)
    return end;
  // A contact that belongs to a signal is reported as that signal. Element and contact are filled
  // in just for one without a signal, which the caller then has to add.
  end.signal = board->FindSignalOfContact(element, contact->GetName());
  if (!end.signal) {
    end.element = element;
    end.contact = contact;
  }
  return end;
}

} // namespace WireCommand

using namespace WireCommand;

cCmdWire::cCmdWire() : cCmdDrawLine(true) {}

cCmdWire::~cCmdWire() = default;

cCommand::eCommandState cCmdWire::Start()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || drawing->GetCurrentDeviceSet())
    return Error(TR("The Line command can't be used in a device set!"));
  cCmdDrawLine::Start();
  // Without this the first segment would continue an earlier signal instead of looking at its own
  // start point.
  m_signal = nullptr;
  SetLayerSet(cLayerSet({1, cLayerSet::BSR, 255, cLayerSet::BSEND}), true);
  UpdateTempWire(true);
  SetPrompt(TR("Left-click to start line"));
  return csContinue;
}

cCommand::eCommandState cCmdWire::QuotedParameter(const QString& text)
{
  QString message;
  oDrawing* drawing = GetDrawing();
  const bool onSheet = drawing && drawing->GetCurrentObject() && drawing->GetCurrentObject()->ToSheet();
  if (!IsValidObjectName(text, TR("name"), &message, onSheet ? ncmNoColon : ncmPlain))
    return Error(message);
  // The name outlives EndChain, so later chains use it as well; only a full Reset clears it.
  m_name = ToUpperAscii(text);
  return csContinue;
}

cCommand::eCommandState cCmdWire::WordParameter(const QString& text)
{
  oDrawing* drawing = GetDrawing();
  if (!KELVO_ASSERT(drawing))
    return csError;
  cDrawingSettings& settings = drawing->GetSettings();
  // Curve options are tried before numbers, so a text that both could read sets the curve and not
  // the width.
  if (GetBend()->ParseCurveOption(text)) {
    UpdateTempWire(false);
    return csContinue;
  }
  if (IsNumericText(text)) {
    if (!SetWireWidth(settings, text))
      return Error(QString());
    UpdateTempWire(false);
    return csContinue;
  }
  if (text.compare(QLatin1String("flat"), Qt::CaseInsensitive) == 0 ||
      text.compare(QLatin1String("round"), Qt::CaseInsensitive) == 0) {
    SetWireCap(settings, text);
    return csContinue;
  }
  return Error(TR("Invalid option: %1").arg(text));
}

// Forgets what ties a segment to the one before, so the next click sequence finds its signal, net
// or bus anew. m_name is kept on purpose of the code above: it applies to several chains.
void cCmdWire::EndChain()
{
  m_busName.clear();
  m_signal = nullptr;
  m_netEnd.reset();
  DropPendingCurve();
}

cCommand::eCommandState cCmdWire::PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation)
{
  oDrawing* drawing = GetDrawing();
  oWire* wire = GetTempWire();
  if (!KELVO_ASSERT(drawing && wire))
    return csContinue;
  // A click without movement, such as the second of a double-click, leaves a wire of zero length.
  // That ends the chain, and nothing is inserted.
  if (wire->OneEnd() == wire->OtherEnd() || wire->GetLayer() == 0) {
    EndChain();
    SetPrompt(TR("Left-click to start line"));
    return csContinue;
  }
  // With Ctrl held the click gives the bend its centre and inserts nothing. If the configuration
  // value is set, Ctrl is ignored and the click places the segment.
  if ((flags & pmControl) && !KelvoRc.GetInt(QStringLiteral("Cmd.Wire.IgnoreCtrlForRadiusMode"), 0, true)) {
    GetBend()->SetCentre(x, y);
    GetBend()->RestorePending(GetBend()->GetPending());
    LayerChanged();
    SelectObject(GetBend(), true);
    return csContinue;
  }
  // One step covers everything a segment causes, including joined signals and vias; it is closed
  // whether or not the insertion worked.
  drawing->BeginUndoStep(GetCommandLine(QString()) + QLatin1Char(' '));
  const bool inserted = InsertWires();
  eCommandState state = csContinue;
  if (inserted) {
    // The next segment starts at the wire's own end and not at the click's x and y, so the pieces
    // meet exactly.
    const tPoint end = wire->OtherEnd();
    StartNextSegment(end.x, end.y);
  } else {
    state = Error(QString());
  }
  // Done after a refusal too, so the bend stays on the mouse for another try.
  SelectObject(GetBend(), true);
  drawing->EndUndoStep();
  SetPrompt(TR("Left-click to draw line (double-click ends line)"));
  return state;
}

bool cCmdWire::InsertWires()
{
  oDrawing* drawing = GetDrawing();
  oAny* target = drawing->GetCurrentObject();
  const int layer = drawing->GetSettings().GetCurrentLayer();
  if (!target)
    return false;
  // Board wires on other layers skip this and are inserted at the end as plain lines of the
  // container.
  if (target->ToBoard() && IsCopper(layer))
    return InsertSignalWires();
  if (oSheet* sheet = target->ToSheet()) {
    if (layer == kNets) {
      const oWire* wire = GetTempWire();
      // The net end lives as long as the chain. The marks are cleared and the start point is
      // combined just for the first segment; each further one adds its own end.
      if (!m_netEnd) {
        m_netEnd = std::make_unique<cNetEnd>(sheet);
        sheet->ClearFlagsRecursive(NetEndMark);
        cNetEnd start(sheet, wire->x1, wire->y1);
        if (!m_netEnd->Combine(start))
          return false;
      }
      cNetEnd end(sheet, wire->x2, wire->y2);
      if (!m_netEnd->Combine(end))
        return false;
      return m_netEnd->InsertWires(GetBend());
    }
    if (layer == kBusses) {
      oSegment* segment = nullptr;
      // m_busName is handed over with each segment, so that a chain stays with one bus.
      return ConnectBusWire(sheet, GetBend(), m_busName, &segment, false, nullptr);
    }
  }
  // Whatever is neither signal, net nor bus lands here; an object that can't hold wires makes the
  // insertion fail.
  oBounded* container = target->ToBounded();
  return container && container->InsertBendWires(GetBend());
}

bool cCmdWire::InsertSignalWires()
{
  oDrawing* drawing = GetDrawing();
  oBoard* board = drawing->GetCurrentObject()->ToBoard();
  const int layer = drawing->GetSettings().GetCurrentLayer();
  const int netClass = drawing->GetSettings().netClass;
  const oWire* wire = GetTempWire();
  std::vector<tBoardEnd> loose;
  // A named chain meets the copper at its points as an unnamed one does, its own signal
  // offered first; what it meets counts only on its own layer. The chain's start counts
  // for its first segment only; the end of every segment is looked at, so that a later
  // one ending on another signal or a loose contact connects it as the first would.
  const bool named = !m_name.isEmpty();
  tBoardEnd start;
  // A continued chain already knows its signal, so its start point isn't looked at again.
  if (m_signal)
    start.signal = m_signal;
  else
    start = LookAt(board, wire->OneEnd(), layer, named);
  const tBoardEnd end = LookAt(board, wire->OtherEnd(), layer, named);
  for (const tBoardEnd& point : {start, end})
    if (point.contact)
      loose.push_back(point);
  // A contact without a signal would become part of one, which changes the connections of the
  // board. The check comes before anything is joined, created or inserted.
  if (!loose.empty() && !RefuseBackAnnotation(drawing))
    return false;
  // The order matters: the chain's own signal or the given name comes first, then what the ends
  // touch, each name once. A chain named "A" that starts and ends on "B" gives "A", "B".
  QStringList names;
  if (m_signal)
    names << m_signal->GetName();
  else if (named)
    names << m_name;
  for (const tBoardEnd& point : {start, end})
    if (point.signal && !names.contains(point.signal->GetName()))
      names << point.signal->GetName();
  oSignal* signal = nullptr;
  if (names.size() > 1) {
    QString joined;
    if (!ConnectSignals(board, names.join(QLatin1Char(' ')), joined, false, true))
      return false;
    // Looked up again by name, as the pointers found before the joining need not be valid any
    // more.
    signal = board->FindSignal(joined);
  } else if (!names.isEmpty()) {
    signal = board->FindSignal(names.first());
    // Only a given name can be missing on the board, since the others were read from existing
    // signals; that is why m_name is used for the new one.
    if (!signal) {
      signal = new oSignal();
      signal->SetName(m_name);
      signal->netClass = uint8_t(netClass);
      board->Add(signal);
    }
  } else {
    signal = new oSignal();
    signal->SetName(board->MakeUniqueName(signal, QString(), QStringLiteral("S$")));
    signal->netClass = uint8_t(netClass);
    board->Add(signal);
  }
  if (!signal)
    return false;
  // Remembered for the next segment, which then continues this signal.
  m_signal = signal;
  // The contacts found without a signal join this one through references, which the signal takes
  // over.
  for (const tBoardEnd& point : loose) {
    auto* reference = new oContactRef();
    reference->Set(point.element, point.contact);
    m_signal->Add(reference);
  }
  // The ends of what went in may ask for vias.
  std::vector<tPoint> ends;
  // The points are copied before InsertBendWires runs, so the search below doesn't depend on the
  // state it leaves the bend in. Two pieces give four points, with their common corner twice.
  for (oWire* piece = GetBend()->FirstPiece(); piece; piece = GetBend()->NextPiece()) {
    ends.push_back(piece->OneEnd());
    ends.push_back(piece->OtherEnd());
  }
  if (!m_signal->InsertBendWires(GetBend()))
    return false;
  for (const tPoint& end : ends) {
    for (cObjectListIterator it(const_cast<cObjectList&>(m_signal->GetChildren())); oAny* child = it.Current();
         it.Next()) {
      oWire* placed = child->ToWire();
      // The wire is searched among the signal's children by layer and end point, because the
      // pieces of the bend need not be the objects that ended up there.
      if (placed && placed->GetLayer() == layer && placed->GetEndAt(end) >= 0) {
        m_signal->ApplyConnections(placed);
        // One wire per point is enough. Leaving at once also means that the iterator isn't used
        // after ApplyConnections, which can add to the list.
        break;
      }
    }
  }
  return true;
}

cCommand::eCommandState cCmdWire::MiddleClick(int32_t, int32_t, uint32_t)
{
  if (oDrawing* drawing = GetDrawing())
    ChooseLayer(layers, drawing->GetSettings().GetCurrentLayer());
  // On another layer the start point can touch something else, so the next segment has to look
  // there again.
  m_signal = nullptr;
  m_busName.clear();
  return csContinue;
}

void cCmdWire::Reset(bool first, bool discard)
{
  cCmdDrawLine::Reset(first, discard);
  // Only a full reset drops the name and the chain; in other cases just the base class reacts and
  // drawing can continue.
  if (!(first && discard))
    return;
  m_signal = nullptr;
  m_name.clear();
  m_busName.clear();
  m_netEnd.reset();
  DropPendingCurve();
}
