/*
 * Builds a signal pad by pad, from typed words or mouse clicks, and lays an airwire from each
 * further pad back to the one before it. Both inputs set the current element and pad and then meet
 * in AddPoint, which passes the pads to ConnectPad and draws the airwire. The first pad is only
 * remembered at first, because without a typed name the signal of either pad may supply it.
 * Between pads a wire owned by the command hangs on the cursor, and ResetSignal goes back to
 * waiting for a first pad.
 */
#include "commands/d_signal.h"

#include "commands/scriptreader.h"
#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "model/layerset.h"
#include "model/namecheck.h"
#include "model/o_board.h"
#include "model/o_contac.h"
#include "model/o_connec.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "model/writereq.h"
#include "settings.h"
#include "texttools.h"

namespace SignalCommand {

constexpr int kUnroutedLayer = 19;
// Layers 1 to 16.
constexpr uint8_t kAirwireSpan = 240;

// The rubber band and the finished airwires are both set up here, so they share layer, zero width
// and extent.
void MakeAirwire(oWire& wire, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  wire.Set(x1, y1, x2, y2, 0, kUnroutedLayer, 0);
  wire.extent = kAirwireSpan;
}

tPoint CenterOf(const oContact* pad)
{
  tPoint point;
  pad->GetCenter(point.x, point.y);
  return point;
}

} // namespace SignalCommand


cCmdSignal::cCmdSignal()
{
}

// This body runs before m_rubberBand frees its wire, so the wire is detached while it still
// exists.
cCmdSignal::~cCmdSignal()
{
  // The canvas must not keep showing the rubber band that goes with the command.
  if (attached == m_rubberBand.get())
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  m_picker.Reset();
}

// Null without a drawing or when the drawing has no board; Start uses that to turn the command
// away outside a board.
oBoard* cCmdSignal::GetBoard() const
{
  const oDrawing* drawing = GetDrawing();
  return drawing ? drawing->GetBoard() : nullptr;
}

cCommand::eCommandState cCmdSignal::Start()
{
  m_picker.Init(GetBoard(), GetDrawWindow(), GetQueue());
  if (!GetBoard())
    return Error(TR("The Signal command can only be used in a board!"));
  if (!RefuseBackAnnotation(GetDrawing()))
    return Error(QString());
  // Must come before ResetSignal below, which writes any saved class of zero or more back into the
  // settings.
  m_savedClass = -1;
  if (cDrawWindow* canvas = GetDrawWindow()) {
    cLayerSet unrouted;
    unrouted.Insert(SignalCommand::kUnroutedLayer);
    canvas->ShowLayers(unrouted);
  }
  m_rubberBand = std::make_unique<oWire>();
  SignalCommand::MakeAirwire(*m_rubberBand, 0, 0, 0, 0);
  ResetSignal();
  return csContinue;
}

void cCmdSignal::ClearTypedPad()
{
  m_elementName.clear();
  m_padName.clear();
  m_element = nullptr;
  m_pad = nullptr;
}

// Forgets the signal and its pads without touching the board, so connections already made stay. It
// also puts back the net class that AddPoint borrowed from the first pad's signal.
void cCmdSignal::ResetSignal()
{
  m_picker.Reset();
  m_signalName.clear();
  ClearTypedPad();
  m_signal = nullptr;
  m_firstElement = nullptr;
  m_firstPad = nullptr;
  m_started = false;
  m_firstPending = false;
  if (m_savedClass >= 0)
    if (oDrawing* drawing = GetDrawing())
      drawing->GetSettings().netClass = m_savedClass;
  m_savedClass = -1;
  if (attached && attached == m_rubberBand.get())
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  SetPrompt(TR("Left-click on pad to start signal"));
}

void cCmdSignal::Reset(bool, bool discard)
{
  if (discard)
    ResetSignal();
}

void cCmdSignal::CancelObjectChoice()
{
  cCommand::CancelObjectChoice();
  m_picker.Reset();
}

// The right button belongs to the command only while the picker has a choice open; RightClick then
// moves on to the next candidate.
bool cCmdSignal::TakesRightClick(int32_t, int32_t)
{
  return m_picker.IsChoosing();
}

cCommand::eCommandState cCmdSignal::RightClick(int32_t, int32_t, uint32_t)
{
  m_picker.Next();
  return csContinue;
}

// What a word means depends on which name is still empty. In "GND U1 3 U2 5", GND becomes the
// signal name, U1 the element and 3 its pad; AddPoint then clears element and pad, so U2 is read
// as an element again.
cCommand::eCommandState cCmdSignal::WordParameter(const QString& text)
{
  if (m_signalName.isEmpty()) {
    if (!IsValidObjectName(text, TR("signal name"), nullptr, ncmPlain))
      return Error(QString());
    m_signalName = ToUpperAscii(text);
    return csContinue;
  }
  oBoard* board = GetBoard();
  if (m_elementName.isEmpty()) {
    m_elementName = ToUpperAscii(text);
    m_element = board ? board->FindElement(m_elementName) : nullptr;
    if (m_element)
      return csContinue;
    // The text is put together before ClearTypedPad empties the element name it quotes. The signal
    // name stays, so the next word is again taken as an element.
    const QString message = TR("Unknown element %1 in signal %2").arg(m_elementName, m_signalName);
    ClearTypedPad();
    return Error(message);
  }
  m_padName = ToUpperAscii(text);
  // An element name is kept only if its element was found, so m_element is not null here.
  m_pad = m_element->FindContact(m_padName);
  if (!m_pad) {
    const QString message =
        TR("Unknown pad %1 of element %2 in signal %3").arg(m_padName, m_elementName, m_signalName);
    ClearTypedPad();
    return Error(message);
  }
  const tPoint center = SignalCommand::CenterOf(m_pad);
  return AddPoint(center.x, center.y);
}

cCommand::eCommandState cCmdSignal::Click(int32_t x, int32_t y, uint32_t)
{
  SetPrompt(QString());
  oElement* element = nullptr;
  oContact* pad = nullptr;
  switch (m_picker.Pick(element, pad, x, y)) {
  case cPadPicker::ppNothing:
    return Error(QString());
  case cPadPicker::ppChoosing:
    return csContinue;
  default:
    break;
  }
  m_element = element;
  m_pad = pad;
  const tPoint center = SignalCommand::CenterOf(pad);
  return AddPoint(center.x, center.y);
}

cCommand::eCommandState cCmdSignal::PlaceAttached(int32_t x, int32_t y, uint32_t, cRotation)
{
  oElement* element = nullptr;
  oContact* pad = nullptr;
  const int picked = m_picker.Pick(element, pad, x, y);
  if (picked == cPadPicker::ppChoosing) {
    // The band is attached again so that the next click also arrives here while the choice is
    // open.
    SelectObject(m_rubberBand.get(), true);
    return csContinue;
  }
  if (picked == cPadPicker::ppNothing)
    return Error(QString());
  const tPoint center = SignalCommand::CenterOf(pad);
  // The centres are compared, not the click positions, so the second click may hit the pad at a
  // different spot.
  if (center.x == m_lastX && center.y == m_lastY) {
    // The last pad again, as with a double click: the signal is complete.
    ResetSignal();
    return csContinue;
  }
  m_element = element;
  m_pad = pad;
  if (AddPoint(center.x, center.y) == csError)
    return Error(QString());
  SelectObject(m_rubberBand.get(), true);
  return csContinue;
}

void cCmdSignal::AddAirwire(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  auto* airwire = new oWire();
  SignalCommand::MakeAirwire(*airwire, x1, y1, x2, y2);
  m_signal->Add(airwire);
}

// Makes the pad part of the signal being built. A pad without a signal gets a contact reference in
// it; a pad that already has one either lends its signal and name, matches the current name, or
// has its signal joined with the current one.
bool cCmdSignal::ConnectPad(oElement* element, oContact* pad)
{
  oBoard* board = GetBoard();
  oDrawing* drawing = GetDrawing();
  if (!board || !drawing || !element || !pad)
    return false;
  if (oSignal* held = pad->Signal()) {
    if (m_signalName.isEmpty()) {
      m_signal = held;
      m_signalName = held->GetName();
      return true;
    }
    if (m_signalName == held->GetName()) {
      if (!m_signal)
        m_signal = held;
      return true;
    }
    // The pad belongs to another signal. A signal must exist under the current name before the two
    // can be joined, so one is created if the board has none.
    m_signal = board->FindSignal(m_signalName);
    if (!m_signal) {
      m_signal = new oSignal();
      m_signal->SetName(m_signalName);
      m_signal->netClass = uint8_t(drawing->GetSettings().netClass);
      board->Add(m_signal);
    }
    QString joined;
    if (!ConnectSignals(board, m_signalName + QLatin1Char(' ') + held->GetName(), joined, false)) {
      // A signal made only for the join goes again.
      if (m_signal && m_signal->Empty() && board->FindSignal(m_signalName) == m_signal)
        board->RemoveChild(m_signal);
      m_signal = nullptr;
      return false;
    }
    // The join decides which name survives, so name and pointer are both fetched again from its
    // result.
    m_signalName = joined;
    m_signal = board->FindSignal(joined);
    if (m_signal)
      m_signal->SetAirwiresHidden(false);
    return true;
  }
  // The pad is free. The signal is looked up by name first, so that typing the name of an existing
  // signal extends it rather than creating a second one.
  if (!m_signal) {
    if (!m_signalName.isEmpty())
      m_signal = board->FindSignal(m_signalName);
    if (!m_signal) {
      m_signal = new oSignal();
      if (m_signalName.isEmpty())
        m_signalName = board->MakeUniqueName(m_signal, QString(), QStringLiteral("S$"));
      m_signal->SetName(m_signalName);
      m_signal->netClass = uint8_t(drawing->GetSettings().netClass);
      board->Add(m_signal);
    }
  }
  auto* reference = new oContactRef();
  reference->Set(element, pad);
  m_signal->Add(reference);
  return true;
}

cCommand::eCommandState cCmdSignal::AddPoint(int32_t x, int32_t y)
{
  oDrawing* drawing = GetDrawing();
  if (m_pad && drawing) {
    drawing->BeginUndoStep(GetCommandLine(QString()));
    bool connected = true;
    // Nothing is connected for the first pad yet; m_firstPending marks that this is still owed.
    if (!m_started) {
      m_firstElement = m_element;
      m_firstPad = m_pad;
      m_started = true;
      m_firstPending = true;
      // With class 0 in the settings and a first pad on a class 2 signal, 0 is saved and 2 applies
      // until ResetSignal restores 0.
      if (oSignal* held = m_pad->Signal()) {
        // The new signal's class follows the one the first pad brings along.
        const int current = drawing->GetSettings().netClass;
        m_savedClass = current;
        drawing->GetSettings().netClass = GetBoard()->GetSignalNetClass(held->GetName(), current);
        held->SetAirwiresHidden(false);
      }
    } else {
      // A first pad with a signal goes first, so its signal gives the name when none was typed. A
      // free first pad waits until the second is connected: if that one is on GND, the first then
      // joins GND instead of starting a new signal.
      if (m_firstPending && m_firstPad->Signal()) {
        m_firstPad->Signal()->SetAirwiresHidden(false);
        connected = ConnectPad(m_firstElement, m_firstPad);
        m_firstPending = false;
      }
      connected = connected && ConnectPad(m_element, m_pad);
      if (connected && m_firstPending) {
        connected = ConnectPad(m_firstElement, m_firstPad);
        m_firstPending = false;
      }
      if (connected && m_signal)
        AddAirwire(m_lastX, m_lastY, x, y);
    }
    // The step is closed before a failure is reported, so it does not stay open on the error path.
    drawing->EndUndoStep();
    if (!connected)
      return Error(QString());
  }
  // Reached only on success: after a failure the next airwire still starts from the last good pad.
  m_lastX = x;
  m_lastY = y;
  ClearTypedPad();
  SignalCommand::MakeAirwire(*m_rubberBand, x, y, x, y);
  cursorX = x;
  cursorY = y;
  SelectObject(m_rubberBand.get(), true);
  SetPrompt(TR("Left-click on pad to define signal (double-click ends signal)"));
  return csContinue;
}

void cCmdSignal::Finish()
{
  oDrawing* drawing = GetDrawing();
  if (m_firstPending && IsScriptRunning() && drawing) {
    // A script line with a single pad still gives that pad a signal.
    drawing->BeginUndoStep(GetCommandLine(QString()));
    ConnectPad(m_firstElement, m_firstPad);
    drawing->EndUndoStep();
    m_firstPending = false;
  }
  if (attached == m_rubberBand.get())
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
}
