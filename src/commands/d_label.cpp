#include "commands/d_label.h"

#include "commands/d_add.h"

#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "model/o_label.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "settings.h"

namespace LabelDetail {

// At most one LABEL is registered: the one that changed the current layer and puts
// the earlier one back when it ends.
cCmdLabel* registered = nullptr;
int previousLayer = 0;
int labelLayer = 95;

} // namespace LabelDetail

using namespace LabelDetail;

int cCmdLabel::GetLabelLayer()
{
  return labelLayer;
}

void cCmdLabel::SetLabelLayer(int layer)
{
  labelLayer = layer;
}

cCmdLabel::cCmdLabel() = default;

cCmdLabel::~cCmdLabel()
{
  SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  Highlight(nullptr);
  oDrawing* drawing = GetDrawing();
  if (registered == this) {
    registered = nullptr;
    if (drawing && previousLayer > 0)
      SetCurrentLayer(previousLayer, false);
  }
  if (xrefForced && drawing)
    SetXref(drawing->GetSettings(), QStringLiteral("OFF"));
  delete label;
}

cCommand::eCommandState cCmdLabel::Start()
{
  segment = nullptr;
  xrefForced = false;
  oDrawing* drawing = GetDrawing();
  if (!GetShownSheet(drawing))
    return Error(TR("The Label command can only be used in a schematic!"));
  cRotation& rotation = drawing->GetSettings().rotation;
  if (rotation.IsMirrored())
    rotation.word &= uint16_t(~cRotation::MirrorBit);
  if (!registered) {
    previousLayer = drawing->GetSettings().GetCurrentLayer();
    SetCurrentLayer(labelLayer, true);
  }
  SetPrompt(TR("Left-click to select net or bus"));
  registered = this;
  return csContinue;
}

cCommand::eCommandState cCmdLabel::WordParameter(const QString& text)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return csError;
  cDrawingSettings& settings = drawing->GetSettings();
  if (!text.isEmpty() && QStringLiteral("XREF").startsWith(text, Qt::CaseInsensitive)) {
    if (!settings.xref) {
      SetXref(settings, QStringLiteral("ON"));
      xrefForced = true;
      RefreshLabel();
    }
    return csContinue;
  }
  if (ParseOrthogonalRotation(settings, text))
    return csContinue;
  return Error(TR("Invalid option: %1").arg(text));
}

void cCmdLabel::RefreshLabel()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  const cDrawingSettings& settings = drawing->GetSettings();
  labelLayer = settings.GetCurrentLayer();
  if (!segment)
    return;
  if (!label)
    label = new oLabel(segment);
  const bool onNet = segment->GetBus() == nullptr;
  label->Set(0, 0, settings.textSize.GetCurrent(), settings.textRatio, settings.textFont, cRotation(), labelLayer,
             onNet && settings.xref);
  label->SetFlags(0x100);
}

void cCmdLabel::LayerChanged()
{
  RefreshLabel();
}

void cCmdLabel::Highlight(oSegment* chosen)
{
  if (drawWindow)
    drawWindow->SetPseudoObject(chosen, false, false, IdentityTransformation, false);
}

cCommand::eCommandState cCmdLabel::Click(int32_t x, int32_t y, uint32_t)
{
  oDrawing* drawing = GetDrawing();
  oAny* picked = PickObject(x, y, cLayerSet(), cLayerSet(), 0, 116, false);
  eCommandState state = csContinue;
  if (picked) {
    oSegment* chosen = picked->ToSegment();
    if (!chosen && picked->Parent())
      chosen = picked->Parent()->ToSegment();
    // A whole net or bus (BUS hands over the bus it drew) is labelled at its segment
    // nearest to the click.
    if (!chosen && (picked->ToNet() || picked->ToBus()))
      chosen = oSheet::FindNearestSegment(picked, tPoint(x, y));
    if (chosen && drawing) {
      segment = chosen;
      RefreshLabel();
      SetCurrentObject(label, 0, 0, drawing->GetSettings().rotation, false, 0, true);
      Highlight(segment);
      SetPrompt(TR("Left-click to place label"));
    } else {
      Beep();
      state = Error(QString());
    }
  }
  ClearHandedOverObject();
  return state;
}

cCommand::eCommandState cCmdLabel::PlaceAttached(int32_t x, int32_t y, uint32_t, cRotation rotation)
{
  oDrawing* drawing = GetDrawing();
  Highlight(nullptr);
  if (!drawing || !segment || !label)
    return csError;
  const cDrawingSettings& settings = drawing->GetSettings();
  const bool onNet = segment->GetBus() == nullptr;
  label->Set(x, y, settings.textSize.GetCurrent(), settings.textRatio, settings.textFont, rotation,
             settings.GetCurrentLayer(), onNet && settings.xref);
  label->ClearFlags(0x100);
  drawing->BeginUndoStep(GetCommandLine(QString()) + QLatin1Char(' '));
  segment->Add(label);
  drawing->EndUndoStep();
  label->Redraw(IdentityTransformation, nullptr);
  label = nullptr;
  segment = nullptr;
  SetPrompt(TR("Left-click to select net or bus"));
  DropInteraction();
  return csContinue;
}

cCommand::eCommandState cCmdLabel::MiddleClick(int32_t, int32_t, uint32_t)
{
  ChooseLayer(cLayerSet(), GetDrawing() ? GetDrawing()->GetSettings().GetCurrentLayer() : 0);
  return csContinue;
}

bool cCmdLabel::ReturnToChain()
{
  if (!GroupAction.state || GroupAction.command != cmdLabel)
    return false;
  const int origin = GroupAction.origin;
  GroupAction = cGroupAction();
  if (queue && origin)
    QueueCommand(*queue, new cEvent(origin), false);
  return true;
}

void cCmdLabel::DropInteraction()
{
  if (!ReturnToChain())
    cCommand::DropInteraction();
}

void cCmdLabel::Finish()
{
  // Escape inside a chain finishes LABEL at once: the chain still goes back.
  ReturnToChain();
}

void cCmdLabel::Reset(bool, bool discard)
{
  if (!discard || !segment)
    return;
  Highlight(nullptr);
  segment = nullptr;
  delete label;
  label = nullptr;
  SetPrompt(TR("Left-click to select net or bus"));
}
