/*
 * Edits the pin/pad connections of the current device in two tables, m_pads and m_pins, and writes
 * them back as a whole in Finish. Start fills the tables from the device; a pad entry refers to
 * its pin by the pin's place in m_pins plus one, so m_pins must not be reordered afterwards. Names
 * come in pairs, a pin and then its pads, and m_currentPin remembers which half is due. When no
 * names are given, AfterParameters shows the dialog and feeds its result through the same
 * parameter methods.
 */
#include "commands/d_connect.h"

#include "commands/d_connectdialog.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "model/o_contac.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_macro.h"
#include "model/o_pin.h"
#include "model/o_symbol.h"
#include "settings.h"
#include "texttools.h"

cCmdConnect::cCmdConnect()
{
  m_pads.reserve(16);
  m_pins.reserve(16);
}

cCommand::eCommandState cCmdConnect::Start()
{
  m_currentPin = 0;
  m_route = 0;
  m_changed = false;
  m_noNamesGiven = true;
  oDrawing* drawing = GetDrawing();
  const oDeviceSet* set = drawing ? drawing->GetCurrentDeviceSet() : nullptr;
  if (!set)
    return Error(TR("The Connect command can only be used in a device!"));
  m_device = set->FindDevice(drawing->GetSettings().currentDeviceName);
  m_package = m_device ? m_device->GetPackage() : nullptr;
  if (!m_package)
    return Error(TR("Use the PACKAGE command to select a package variant first!"));
  BuildTables();
  return csContinue;
}

// The pads go in first, because FindPad looks up the pads of each pin in m_pads.
void cCmdConnect::BuildTables()
{
  m_pads.clear();
  m_pins.clear();
  for (cObjectListIterator it(const_cast<cObjectList&>(m_package->GetChildren())); oAny* child = it.Current();
       it.Next())
    if (oContact* contact = child->ToContact())
      m_pads.push_back({contact, 0});
  const oDeviceSet* set = m_device->GetDeviceSet();
  for (oGate* gate : LibraryLists::Of<oGate>(set->GetGates())) {
    const oSymbol* symbol = gate->GetSymbol();
    if (!symbol)
      continue;
    for (oPin* pin : symbol->GetPins()) {
      std::vector<oContact*> pads;
      int route = 0;
      m_device->GetPadsOfPin(gate, pin, pads, route);
      m_pins.push_back({gate, pin, route});
      // Taken after push_back, so the first pin gets 1 and 0 stays free for "not connected".
      const int number = int(m_pins.size());
      for (const oContact* pad : pads) {
        // Connects to pads the package no longer has go with the next write.
        const int index = FindPad(pad->GetName());
        if (index < 0)
          continue;
        m_pads[size_t(index)].pin = number;
        m_changed = true;
      }
    }
  }
}

cCommand::eCommandState cCmdConnect::WordParameter(const QString& text)
{
  if (text.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
    // The route holds for the pins that follow until the other word is given. A quoted 'all' goes
    // to QuotedParameter instead and counts as a name.
    m_route = 0;
    return csNotForMe;
  }
  if (text.compare(QLatin1String("any"), Qt::CaseInsensitive) == 0) {
    m_route = 1;
    return csNotForMe;
  }
  return NameParameter(text);
}

cCommand::eCommandState cCmdConnect::QuotedParameter(const QString& text)
{
  return NameParameter(text);
}

// Called in turn with a pin and its pads: "G1.A" sets m_currentPin, then "1 2" connects pads 1 and
// 2 to it and sets m_currentPin back to 0.
cCommand::eCommandState cCmdConnect::NameParameter(const QString& text)
{
  m_noNamesGiven = false;
  if (m_currentPin == 0) {
    m_currentPin = FindGatePin(ToUpperAscii(text));
    if (m_currentPin == 0)
      return Error(TR("Unknown gate/pin: %1").arg(text));
    return csNotForMe;
  }
  // The list replaces what the pin had, so its pads are freed first. Two quotes give an empty list
  // and leave the pin unconnected.
  for (tPadEntry& pad : m_pads)
    if (pad.pin == m_currentPin)
      pad.pin = 0;
  m_changed = true;
  const QStringList names =
      text == QLatin1String("''") ? QStringList() : text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (const QString& name : names) {
    const int pad = FindPad(name);
    if (pad < 0)
      return Error(TR("Unknown pad: %1").arg(text));
    SetPadConnection(pad, m_currentPin);
  }
  m_currentPin = 0;
  return csNotForMe;
}

// Tries "gate.pin" first and then the whole text as a pin of the single gate. A pin named "D.1" is
// therefore still found when no gate D has a pin 1.
int cCmdConnect::FindGatePin(const QString& text) const
{
  const oGate* gate = nullptr;
  const oPin* pin = nullptr;
  if (text.indexOf(QLatin1Char('.')) > 0)
    for (size_t i = 0; i < m_pins.size() && !pin; ++i)
      if (m_pins[i].gate->GetName() + QLatin1Char('.') + m_pins[i].pin->GetName() == text) {
        gate = m_pins[i].gate;
        pin = m_pins[i].pin;
      }
  if (!pin) {
    gate = FindSingleGate();
    pin = gate && gate->GetSymbol() ? gate->GetSymbol()->FindPin(text) : nullptr;
  }
  for (size_t i = 0; pin && i < m_pins.size(); ++i)
    if (m_pins[i].gate == gate && m_pins[i].pin == pin)
      return int(i) + 1;
  return 0;
}

oGate* cCmdConnect::FindSingleGate() const
{
  oGate* single = nullptr;
  for (oGate* gate : LibraryLists::Of<oGate>(m_device->GetDeviceSet()->GetGates())) {
    if (gate->GetAddLevel() == addRequest)
      continue;
    if (single)
      return nullptr;
    single = gate;
  }
  return single;
}

int cCmdConnect::FindPad(const QString& name) const
{
  for (size_t i = 0; i < m_pads.size(); ++i)
    if (m_pads[i].contact->GetName() == name)
      return int(i);
  return -1;
}

// A pad has one pin, so a pad taken by another pin moves to this one. The route belongs to the pin
// and is set again with each of its pads.
void cCmdConnect::SetPadConnection(int pad, int pin)
{
  m_pads[size_t(pad)].pin = pin;
  m_pins[size_t(pin - 1)].route = m_route;
  m_changed = true;
}

QString cCmdConnect::PinText(int pin) const
{
  const tPinEntry& entry = m_pins[size_t(pin - 1)];
  return entry.gate->GetName() + QLatin1Char('.') + entry.pin->GetName();
}

QStringList cCmdConnect::PadNamesOf(int pin) const
{
  QStringList names;
  for (const tPadEntry& pad : m_pads)
    if (pad.pin == pin)
      names << pad.contact->GetName();
  return names;
}

cCommand::eCommandState cCmdConnect::AfterParameters()
{
  if (!m_noNamesGiven)
    return csContinue;
  QStringList pins, pads, connections;
  for (int pin = 1; pin <= int(m_pins.size()); ++pin) {
    // The dialog gets the route as a leading digit: "1G1.A" is pin A of gate G1 with route "any".
    const QString text = QString::number(m_pins[size_t(pin - 1)].route) + PinText(pin);
    const QStringList names = PadNamesOf(pin);
    if (names.isEmpty()) {
      pins << text;
    } else {
      connections << text << names.join(QLatin1Char(' '));
    }
  }
  for (const tPadEntry& pad : m_pads)
    if (pad.pin == 0)
      pads << pad.contact->GetName();
  cMenuConnect dialog(editorWindow, m_device, m_package->GetName(), pins, pads, connections);
  if (!dialog.Execute() || !(m_changed || dialog.IsChanged()))
    return csError;
  // The dialog returns the complete set of connections, so the old ones are dropped before it is
  // replayed.
  for (tPadEntry& pad : m_pads)
    pad.pin = 0;
  QString pin, names;
  int route = 0;
  // The names go straight to NameParameter, because WordParameter would take a pad called "all"
  // for the route.
  for (int n = 0; dialog.GetConnection(n, pin, names, route); ++n)
    if (WordParameter(route ? QStringLiteral("any") : QStringLiteral("all")) == csError ||
        NameParameter(pin) == csError || NameParameter(names) == csError)
      return csError;
  return csFinished;
}

// Writes one line for each connected pin: gate, pin, route and the pads separated by blanks, with
// tabs between the four fields. A free pin gets no line, which is how its old connection
// disappears from the device.
void cCmdConnect::Finish()
{
  oDrawing* drawing = GetDrawing();
  if (!m_changed || !drawing || !m_device)
    return;
  drawing->BeginUndoStep(GetCommandLine(QString()));
  QStringList lines;
  for (int pin = 1; pin <= int(m_pins.size()); ++pin) {
    const QStringList names = PadNamesOf(pin);
    if (names.isEmpty())
      continue;
    const tPinEntry& entry = m_pins[size_t(pin - 1)];
    lines << QStringList{entry.gate->GetName(), entry.pin->GetName(), QString::number(entry.route),
                         names.join(QLatin1Char(' '))}
                 .join(QLatin1Char('\t'));
  }
  m_device->SetConnects(lines);
  drawing->EndUndoStep();
  emit RefreshEditorWindowCore(false);
}
