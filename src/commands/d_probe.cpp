/*
 * Places probes on the nets and busses of a sheet, one after another. Start makes the probing
 * layer current, Click picks a segment and attaches a new probe to the cursor, and PlaceAttached
 * hands that probe to the segment and waits for the next pick. The variables in ProbeCommand are
 * shared by all probe commands: the first one notes the drawing's layer, and the one still active
 * when it is destroyed puts it back.
 */
#include "commands/d_probe.h"

#include "commands/d_net.h"
#include "editor/drawwindow.h"
#include "geometry/primitiv.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_bus.h"
#include "model/o_drawin.h"
#include "model/o_module.h"
#include "model/o_net.h"
#include "model/o_probe.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "settings.h"

#include <QString>

namespace ProbeCommand {

constexpr int kProbeLayer = 89;

// The probe command that runs, the layer the drawing had before the first of them
// started, and the layer last used while probing.
cCmdProbe* activeProbe = nullptr;
// Zero means that no layer was noted; the destructor then leaves the current one alone.
int rememberedLayer = 0;
int probingLayer = 95;

QString PickPrompt()
{
  return TR("Left-click to select net or bus");
}

// The position in the table is the kind, so its order has to match the numbers of oProbe's kinds.
// Case counts: "VP" is not found and gives voltage.
int KindOfText(const QString& text)
{
  static const char* const texts[] = {"V", "Vp", "I", "Vd"};
  for (int kind = 0; kind < 4; ++kind)
    if (text == QLatin1String(texts[kind]))
      return kind;
  return oProbe::ptVoltage;
}

} // namespace ProbeCommand

using namespace ProbeCommand;

cCmdProbe::cCmdProbe(const QString& kindText) : m_kind(KindOfText(kindText)) {}

cCmdProbe::~cCmdProbe()
{
  // The attached probe belongs to m_probe, which is destroyed after this body, so it has to be
  // detached first.
  if (attached)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  if (drawWindow)
    drawWindow->SetPseudoObject(nullptr, false, false, IdentityTransformation, false);
  // If a newer probe command has started meanwhile, activeProbe points to that one, and restoring
  // the layer is left to it.
  if (activeProbe == this) {
    if (oDrawing* drawing = GetDrawing())
      if (rememberedLayer > 0)
        drawing->GetSettings().SetCurrentLayer(rememberedLayer);
    activeProbe = nullptr;
  }
}

const cCmdProbe* cCmdProbe::GetActive()
{
  return activeProbe;
}

cCommand::eCommandState cCmdProbe::Start()
{
  oDrawing* drawing = GetDrawing();
  // With something other than a sheet current, EditShownSheet gets one try; the next test decides
  // on what is current after it.
  if (drawing && drawing->GetCurrentObject() && !drawing->GetCurrentObject()->ToSheet())
    EditShownSheet(editorWindow, drawing);
  if (!drawing || !drawing->GetCurrentObject() || !drawing->GetCurrentObject()->ToSheet())
    return Error(TR("This command can only be used in a schematic!"));
  m_segment = nullptr;
  // A probe is never placed mirrored.
  cDrawingSettings& settings = drawing->GetSettings();
  settings.rotation.word &= ~uint32_t(cRotation::MirrorBit);
  // While another probe command is active the current layer is already the probing one, and noting
  // it would lose the layer to return to.
  if (!activeProbe) {
    rememberedLayer = settings.GetCurrentLayer();
    SetCurrentLayer(probingLayer, true);
  }
  SetPrompt(PickPrompt());
  activeProbe = this;
  return csContinue;
}

cCommand::eCommandState cCmdProbe::WordParameter(const QString&)
{
  return csContinue;
}

void cCmdProbe::TrackMouse()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  const cDrawingSettings& settings = drawing->GetSettings();
  // A layer chosen while probing is kept here and becomes the starting layer of the next probe
  // command.
  probingLayer = settings.GetCurrentLayer();
  // An existing probe is kept, so a layer change does not replace the one on the cursor.
  if (m_segment && !m_probe)
    m_probe = std::make_unique<oProbe>(m_kind, m_segment);
  if (!m_probe)
    return;
  m_probe->Set(0, 0, settings.textSize.GetCurrent(), settings.textRatio, settings.textFont, cRotation(),
               kProbeLayer);
  // The mark stays on while the probe follows the cursor; PlaceAttached removes it.
  m_probe->SetFlags(ofMarked);
}

void cCmdProbe::LayerChanged()
{
  TrackMouse();
}

// The window must let go of the probe and the segment before the probe is destroyed at the end.
void cCmdProbe::DropProbe()
{
  if (attached)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  if (drawWindow)
    drawWindow->SetPseudoObject(nullptr, false, false, IdentityTransformation, false);
  m_segment = nullptr;
  m_probe.reset();
}

cCommand::eCommandState cCmdProbe::Click(int32_t x, int32_t y, uint32_t)
{
  oDrawing* drawing = GetDrawing();
  oAny* picked = PickObject(x, y, cLayerSet(), cLayerSet(), 0, 116, false);
  if (!picked || !drawing)
    return csContinue;
  // Only an object inside a segment counts, and the segment's parent must be a net or a bus.
  oSegment* segment = picked->Parent() ? picked->Parent()->ToSegment() : nullptr;
  oAny* owner = segment ? segment->Parent() : nullptr;
  const oNet* net = owner ? owner->ToNet() : nullptr;
  if (!net && !(owner && owner->ToBus())) {
    Beep();
    Error(QString());
    // Refused picks return csContinue, so the command stays active and the user can click
    // elsewhere.
    return csContinue;
  }
  if (net) {
    const oSheet* sheet = net->Parent() ? net->Parent()->ToSheet() : nullptr;
    if (sheet && sheet->Parent() && sheet->Parent()->ToModule()) {
      Error(TR("Cannot place probes inside module instances, place them at a higher level"));
      return csContinue;
    }
    bool digital = false, analog = false;
    if (!net->CheckAnalogDigital(digital, analog)) {
      Error(TR("Error on net: This net has both analog and digital parts. "));
      return csContinue;
    }
    // The kind follows the models on the net, and stays for the next probes.
    if ((m_kind == oProbe::ptVoltage || m_kind == oProbe::ptPhase) && digital && !analog)
      m_kind = oProbe::ptDigital;
    else if (m_kind == oProbe::ptDigital && analog && !digital)
      m_kind = oProbe::ptVoltage;
  }
  // Must come before TrackMouse, which would otherwise keep a probe made for the previous segment
  // or kind.
  m_probe.reset();
  m_segment = segment;
  TrackMouse();
  cRotation rotation = drawing->GetSettings().rotation;
  SetCurrentObject(m_probe.get(), 0, 0, rotation, false, 0, true);
  if (drawWindow)
    drawWindow->SetPseudoObject(segment, false, false, IdentityTransformation, false);
  SetPrompt(TR("Left-click to place probe"));
  return csContinue;
}

cCommand::eCommandState cCmdProbe::PlaceAttached(int32_t x, int32_t y, uint32_t, cRotation rotation)
{
  oDrawing* drawing = GetDrawing();
  if (drawWindow)
    drawWindow->SetPseudoObject(nullptr, false, false, IdentityTransformation, false);
  if (!drawing || !m_segment || !m_probe) {
    DropProbe();
    return csContinue;
  }
  const cDrawingSettings& settings = drawing->GetSettings();
  m_probe->Set(x, y, settings.textSize.GetCurrent(), settings.textRatio, settings.textFont, rotation, kProbeLayer);
  m_probe->ClearFlags(ofMarked);
  // Ownership passes to the segment; a probe still held by m_probe would be destroyed along with
  // the command.
  oProbe* probe = m_probe.release();
  drawing->BeginUndoStep(GetCommandLine(QString()));
  m_segment->Add(probe);
  drawing->EndUndoStep();
  // With the segment cleared, a later layer change makes no new probe until the next pick.
  m_segment = nullptr;
  SetPrompt(PickPrompt());
  return csContinue;
}

cCommand::eCommandState cCmdProbe::MiddleClick(int32_t, int32_t, uint32_t)
{
  if (oDrawing* drawing = GetDrawing())
    ChooseLayer(layers, drawing->GetSettings().GetCurrentLayer());
  return csContinue;
}

void cCmdProbe::Reset(bool first, bool discard)
{
  // Unless both flags are set and a segment is picked, the reset changes nothing.
  if (!(first && discard) || !m_segment)
    return;
  DropProbe();
  SetPrompt(PickPrompt());
}
