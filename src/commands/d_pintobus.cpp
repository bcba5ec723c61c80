/*
 * Connects pins of parts to selected buses by drawing a labelled net stub from each pin whose name
 * matches a member of the bus. Start collects the selected bus wires and instances, and a click or
 * a typed name then leads to Connect, which works out the stubs and either queues a script that
 * draws them or reports why not. Settings that would disturb the drawing are switched for the run.
 * The script puts most of them back itself and ends with another PINTOBUS that is cancelled at
 * once, whose DropInteraction restores the rest from the program-wide savedOptions.
 */
#include "commands/d_pintobus.h"

#include "commands/d_busbreakout.h"
#include "commands/d_label.h"
#include "commands/d_name.h"
#include "editor/drawwindow.h"
#include "geometry/busnames.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/o_bus.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_pin.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_symbol.h"
#include "model/o_text.h"
#include "model/o_wire.h"
#include "model/objecttypes.h"
#include "settings.h"

#include <QLatin1Char>

#include <algorithm>

namespace PinToBusDetail {

// The options a run turns off until the PINTOBUS that its script ends with puts them
// back. Program-wide, since that is another instance of the command.
struct tSavedOptions {
  // True from SaveOptions until RestoreOptions; the two values below mean something only in that
  // time.
  bool pending = false;
  bool optimizing = true;
  bool autoEndNet = false;
};
tSavedOptions savedOptions;

constexpr int StraightBend = 2;

void WriteOption(const char* key, bool on)
{
  KelvoRc.Set(QString::fromLatin1(key), on ? QStringLiteral("1") : QStringLiteral("0"));
}

// Reads both options before overwriting them; a missing entry counts as Optimizing on and
// AutoEndNet off. A second call before RestoreOptions would save the zeros written here.
void SaveOptions()
{
  savedOptions.optimizing = KelvoRc.GetInt(QStringLiteral("Option.Optimizing"), 1) != 0;
  savedOptions.autoEndNet = KelvoRc.GetInt(QStringLiteral("Option.AutoEndNet"), 0) != 0;
  savedOptions.pending = true;
  WriteOption("Option.Optimizing", false);
  WriteOption("Option.AutoEndNet", false);
}

// Only a run that turned them off writes them back, so that an Escape later on cannot
// put back values the user has changed since. The run is over then.
void RestoreOptions()
{
  if (!savedOptions.pending)
    return;
  savedOptions.pending = false;
  WriteOption("Option.Optimizing", savedOptions.optimizing);
  WriteOption("Option.AutoEndNet", savedOptions.autoEndNet);
  BreakoutInProgress = false;
}

// The ends may come in either order and belong to the range: Spans(10, 4, 4) is true.
bool Spans(int32_t a, int32_t b, int32_t value)
{
  return value >= std::min(a, b) && value <= std::max(a, b);
}

QString Plural(int count)
{
  return count > 1 ? QStringLiteral("s") : QString();
}

} // namespace PinToBusDetail

namespace PT = PinToBusDetail;

// The lists are kept in step, three points in stubPoints to one entry in each of the others, so
// they are emptied together.
void tPinStubs::Clear()
{
  stubPoints.clear();
  names.clear();
  rotations.clear();
  labelPoints.clear();
  alignments.clear();
}

cCmdPinToBus::cCmdPinToBus() = default;

bool cCmdPinToBus::HasSavedOptions()
{
  return PT::savedOptions.pending;
}

cCommand::eCommandState cCmdPinToBus::Start()
{
  oDrawing* drawing = GetDrawing();
  // A run's closing PINTOBUS that cannot start loses its cancel with the rest of the
  // line; the options still go back here.
  if (!drawing || !drawing->GetCurrentSheet()) {
    PT::RestoreOptions();
    return Error(TR("The Pintobus command can only be used in a schematic!"));
  }
  m_picked = nullptr;
  m_instances.clear();
  m_busWires.clear();
  m_grid = ComputeGridStep(drawing->GetGrid());
  std::vector<oAny*> wires = drawing->GetSelectedObjects(otWire);
  drawing->GetSelectedObjects(otBusWire, wires);
  // Net wires can be selected too; only wires whose segment belongs to a bus are kept.
  for (oAny* object : wires)
    if (oWire* wire = object->ToWire(); wire && FindSegmentBus(wire))
      m_busWires.push_back(wire);
  if (m_busWires.empty()) {
    // A closing PINTOBUS that finds no bus selected any more stops here, before its cancel, so the
    // options go back here as well.
    PT::RestoreOptions();
    return Error(TR("Select a bus to connect to first"));
  }
  // These are broken out together with the part clicked later, which Connect adds to them.
  for (oAny* object : drawing->GetSelectedObjects(otInstance))
    if (oInstance* instance = object->ToInstance())
      m_instances.push_back(instance);
  return csContinue;
}

cCommand::eCommandState cCmdPinToBus::WordParameter(const QString& text)
{
  oDrawing* drawing = GetDrawing();
  if (m_picked || !drawing || !drawing->GetCurrentObject())
    return csError;
  oSheet* sheet = drawing->GetCurrentSheet();
  if (!sheet)
    return csError;
  QString name = text;
  // Only a to z are raised; any other letter is looked up as it was typed.
  for (QChar& c : name)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
      c = QChar(c.unicode() - 'a' + 'A');
  QString message;
  oAny* found = sheet->FindObjectByName(name, message);
  if (!found)
    return Error(message);
  m_picked = found;
  const eCommandState state = Connect(found);
  return state == csError ? csError : csFinished;
}

cCommand::eCommandState cCmdPinToBus::Click(int32_t x, int32_t y, uint32_t)
{
  oAny* picked = PickObject(x, y, cLayerSet(), cLayerSet(), 0, 116, false);
  if (picked) {
    m_picked = picked;
    Connect(picked);
  }
  // One click ends the command, whatever it hit.
  return csFinished;
}

// The cancel at the end of the queued script arrives here, and so does the user's own. Without
// saved options RestoreOptions does nothing, so the flag is cleared separately.
void cCmdPinToBus::DropInteraction()
{
  cCommand::DropInteraction();
  PT::RestoreOptions();
  BreakoutInProgress = false;
}

// Appends to stubs and returns how many were added. A pin gets one stub per bus wire it matches
// and can reach, so the number can exceed that of the pins. Connected pins go to skipped and don't
// count, which is why a part with nothing but connected pins returns 0. Without a window that test
// is left out.
int cCmdPinToBus::ComputePinStubs(const oInstance* instance, const std::vector<oWire*>& busWires, int32_t grid,
                                  const cDrawWindow* window, tPinStubs& stubs, QStringList& skipped)
{
  const oGate* gate = instance ? instance->GetGate() : nullptr;
  const oSymbol* symbol = gate ? gate->GetSymbol() : nullptr;
  if (!symbol)
    return 0;
  int32_t ix = 0, iy = 0;
  instance->GetCenter(ix, iy);
  const int32_t g = grid;
  int added = 0;
  for (oPin* pin : symbol->GetPins()) {
    if (window && IsPinConnectedOnSheet(instance, pin, window)) {
      skipped << pin->GetName();
      continue;
    }
    int32_t px = 0, py = 0;
    cRotation rotation;
    oSheet::GetPinPlacement(pin, instance, px, py, rotation);
    // The placed direction in quarter turns, 0 to 3.
    const int angle = (rotation.GetAngle() / cRotation::QuarterTurn) % 4;
    for (const oWire* wire : busWires) {
      const oBus* bus = FindSegmentBus(wire);
      if (!bus)
        continue;
      cBusName busName(bus->GetName());
      busName.Parse();
      const QStringList members = busName.GetAllNetNames();
      // Case is ignored: pin d1 matches the member D1.
      const bool member = std::any_of(members.begin(), members.end(), [&](const QString& net) {
        return net.compare(pin->GetName(), Qt::CaseInsensitive) == 0;
      });
      if (!member)
        continue;
      const tPoint a = wire->OneEnd(), b = wire->OtherEnd();
      // A slanted wire or one without length is neither, and gets no stub.
      const bool vertical = a.x == b.x && a.y != b.y;
      const bool horizontal = a.y == b.y && a.x != b.x;
      tPoint p1, p2;
      QString rotationWord;
      QString side;
      // The pin must lie between the bus and the instance's centre, and the landing point, one
      // grid step aside, must be on the wire. With grid 1, a bus from (0,0) to (0,10), a pin at
      // (6,4) and the centre at x 8, the stub runs to (1,4) and then slants to (0,5). If the bus
      // ended at (0,4), the landing point would miss it and there would be no stub.
      if (angle == 0 && vertical && PT::Spans(a.y, b.y, py + g) && a.x < px && px < ix) {
        p1 = tPoint(a.x + g, py);
        p2 = tPoint(a.x, py + g);
        rotationWord = QStringLiteral("R0");
        side = QStringLiteral("LEFT");
      } else if (angle == 1 && horizontal && PT::Spans(a.x, b.x, px - g) && a.y < py && py < iy) {
        // Here the stub lands one step to the left: with grid 1, a pin at (4,6) above a bus at y 0
        // goes to (4,1) and then to (3,0).
        p1 = tPoint(px, a.y + g);
        p2 = tPoint(px - g, a.y);
        rotationWord = QStringLiteral("R90");
        side = QStringLiteral("LEFT");
      } else if (angle == 2 && vertical && PT::Spans(a.y, b.y, py + g) && ix < px && px < a.x) {
        p1 = tPoint(a.x - g, py);
        p2 = tPoint(a.x, py + g);
        rotationWord = QStringLiteral("R0");
        side = QStringLiteral("RIGHT");
      } else if (angle == 3 && horizontal && PT::Spans(a.x, b.x, px - g) && iy < py && py < a.y) {
        p1 = tPoint(px, a.y - g);
        p2 = tPoint(px - g, a.y);
        rotationWord = QStringLiteral("R90");
        side = QStringLiteral("RIGHT");
      } else {
        // The pin faces another way, or this wire is out of its reach; the next bus wire may still
        // fit.
        continue;
      }
      stubs.stubPoints << tPoint(px, py) << p1 << p2;
      stubs.names << pin->GetName();
      stubs.rotations << rotationWord;
      // The label sits at the bend, and its alignment makes the text run from there along the
      // straight part towards the pin.
      stubs.labelPoints << p1;
      stubs.alignments << QStringList{QStringLiteral("ALIGN"), QStringLiteral("BOTTOM"), side};
      ++added;
    }
  }
  return added;
}

cCommand::eCommandState cCmdPinToBus::Connect(oAny* object)
{
  oInstance* picked = object ? object->ToInstance() : nullptr;
  if (!picked)
    return Error(TR("From the command line, with one or more buses selected, start this command then click on the "
                    "part to breakout. Alternatively, right-click on a part or selection of parts, with one or more "
                    "busses selected and choose 'Connect pins to bus' from the context menu. "));
  // A clicked part may be among the selected ones already; adding it twice would give its pins
  // double stubs.
  if (std::find(m_instances.begin(), m_instances.end(), picked) == m_instances.end())
    m_instances.push_back(picked);
  Error(QString());
  m_stubs.Clear();

  oDrawing* drawing = GetDrawing();
  oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  if (!sheet)
    return csError;
  BreakoutInProgress = true;
  PT::SaveOptions();
  cDrawingSettings& settings = drawing->GetSettings();
  // The old values go to members first, because the script or the failure path below puts them
  // back from there.
  m_savedBend = settings.wireBend;
  settings.wireBend = PT::StraightBend;
  m_savedAlign = settings.textAlign;
  settings.textAlign = 0;
  m_savedXref = settings.xref;
  settings.xref = false;
  // Only read here; the script switches it and sets it back.
  m_savedGroupDefault = KelvoRc.GetInt(QStringLiteral("Option.GroupDefault"), 1) != 0;

  QStringList skipped, withoutMatch;
  for (const oInstance* instance : m_instances)
    if (ComputePinStubs(instance, m_busWires, m_grid, drawWindow, m_stubs, skipped) == 0)
      withoutMatch << instance->GetName();

  QString text;
  if (!skipped.isEmpty())
    text = TR("Pin%1 %2 skipped due to existing connected nets.  To connect to bus from these pins, remove the nets "
              "attached to these pins first.")
             .arg(PT::Plural(skipped.size()), skipped.join(QStringLiteral(", ")));
  const auto append = [&text](const QString& more) {
    if (!text.isEmpty())
      text += QStringLiteral("\n\n");
    text += more;
  };

  // All or nothing: a single stub point on a net keeps every stub from being drawn.
  if (sheet->ArePointsFreeOfNets(std::vector<tPoint>(m_stubs.stubPoints.begin(), m_stubs.stubPoints.end()))) {
    if (!withoutMatch.isEmpty())
      append(TR("No new matching connections found for part%1 %2, Connections are made where part pin names match "
                "bus member names.")
               .arg(PT::Plural(withoutMatch.size()), withoutMatch.join(QStringLiteral(", "))));
    if (!text.isEmpty())
      ShowError(text);
    // Queued even when no stub was found, because the end of the script puts the settings back.
    QueueScript();
    return csFinished;
  }
  append(TR("Some connections could not be made.  In order to use the PINTOBUS command, remove/move the nets near "
            "the locations where breakout nets would be."));
  text += QStringLiteral("\n");
  // No script will run, so everything switched above is put back at once, before the message is
  // shown.
  settings.wireBend = m_savedBend;
  settings.textAlign = m_savedAlign;
  settings.xref = m_savedXref;
  BreakoutInProgress = false;
  PT::RestoreOptions();
  ShowError(text);
  return csFinished;
}

void cCmdPinToBus::QueueScript()
{
  cCommandScriptBuilder script(GetDrawing(), queue);
  script.AddMarker(GetCommandLine(QString()));
  script.SetGroupDefault(true);
  script.AddChangeXref(false);
  // Three points make one net, as ComputePinStubs appends them.
  script.AddNets(m_stubs.stubPoints, m_stubs.names, 3);
  script.AddNetLabels(m_stubs.labelPoints, m_stubs.rotations, m_stubs.alignments, true);
  script.AddEndMarker();
  // From here on the script only puts settings back, after all nets and labels are drawn.
  // Optimizing is not among them; it waits for RestoreOptions.
  script.SetWireBend(m_savedBend);
  script.SetAutoEndNet(PT::savedOptions.autoEndNet);
  script.AddChangeXref(m_savedXref);
  script.SetGroupDefault(m_savedGroupDefault);
  script.AddChange(TextAlignmentWords(m_savedAlign));
  // Started only to be cancelled, so that RestoreOptions runs once the queue has worked through
  // the drawing commands. Any earlier, and the options would be back while the nets are still
  // being drawn.
  script.AddCommand(cmdPintobus);
  script.AddCancel();
  script.AddEnd();
  script.Flush();
}
