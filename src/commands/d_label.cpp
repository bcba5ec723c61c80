/*
 * Labels a net or bus segment in two clicks, and builds command sequences as lists of events. The
 * first click picks the segment and hangs an oLabel on the mouse; the second adds it to the
 * segment, which owns it from then on. LABEL works on its own current layer and puts the earlier
 * one back at its end, while RefreshLabel remembers the layer in use for the next run. The script
 * builder owns its events until Flush moves them to the front of the command queue.
 */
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

#include <algorithm>

namespace LabelDetail {

// At most one LABEL is registered: the one that changed the current layer and puts
// the earlier one back when it ends.
cCmdLabel* registered = nullptr;
// 0 means that there is no layer to go back to; only a value above 0 is restored.
int previousLayer = 0;
int labelLayer = 95;

} // namespace LabelDetail

using namespace LabelDetail;

int cCmdLabel::GetLabelLayer()
{
  return labelLayer;
}

// A LABEL that is already running does not take this value over: Start reads it once, and
// RefreshLabel overwrites it with the current layer.
void cCmdLabel::SetLabelLayer(int layer)
{
  labelLayer = layer;
}

cCmdLabel::cCmdLabel() = default;

cCmdLabel::~cCmdLabel()
{
  // A label that a chain handed over and that went with its window (or was replaced by
  // another command) leaves no request behind: the next command's Escape would take it
  // for the chain's and finish at once.
  if (GroupAction.state && GroupAction.command == cmdLabel)
    GroupAction = cGroupAction();
  SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  Highlight(nullptr);
  oDrawing* drawing = GetDrawing();
  // Only the registered command restores the layer. One that a later LABEL has replaced leaves
  // that to its successor.
  if (registered == this) {
    registered = nullptr;
    if (drawing && previousLayer > 0)
      SetCurrentLayer(previousLayer, false);
  }
  // Undoes only what the XREF word of this command switched on; if the setting was on before, it
  // stays on.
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
  // The reference makes this change the drawing's own setting. Only the mirror bit is cleared, so
  // the angle is kept.
  if (rotation.IsMirrored())
    rotation.word &= uint16_t(~cRotation::MirrorBit);
  // The earlier layer is stored only when no LABEL is registered. If layer 1 was current and a
  // second LABEL starts before the first is destroyed, previousLayer stays 1 and is not
  // overwritten with the label layer; the second one then puts 1 back.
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
  // Any beginning of XREF in either case will do, such as x or XR. An empty word would match too
  // and is therefore excluded.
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

// Brings the label on the mouse up to date with the settings, creating it on first need. The layer
// is remembered even while no segment is picked, so a layer chosen before the first click counts
// as well.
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
  // A segment without a bus is treated as part of a net; a bus label never becomes a
  // cross-reference, whatever the setting says.
  const bool onNet = segment->GetBus() == nullptr;
  // Position and rotation stay neutral while the label is on the mouse; PlaceAttached writes the
  // final ones.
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
    // The pick may be a part of a segment and not the segment itself, so its parent is tried next.
    if (!chosen && picked->Parent())
      chosen = picked->Parent()->ToSegment();
    // A whole net or bus (BUS hands over the bus it drew) is labelled at its segment
    // nearest to the click.
    if (!chosen && (picked->ToNet() || picked->ToBus()))
      chosen = oSheet::FindNearestSegment(picked, tPoint(x, y));
    if (chosen && drawing) {
      // The segment has to be set before RefreshLabel, which creates no label without one.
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
  // Done after a failed pick too, so that an object handed over by another command serves for one
  // click only.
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
  // The settings are read again here, so a text size or layer changed since the first click still
  // reaches the placed label.
  label->Set(x, y, settings.textSize.GetCurrent(), settings.textRatio, settings.textFont, rotation,
             settings.GetCurrentLayer(), onNet && settings.xref);
  label->ClearFlags(0x100);
  drawing->BeginUndoStep(GetCommandLine(QString()) + QLatin1Char(' '));
  segment->Add(label);
  drawing->EndUndoStep();
  label->Redraw(IdentityTransformation, nullptr);
  // The segment owns the label now. Both pointers are cleared before DropInteraction, so that
  // neither Reset nor the destructor can delete a placed label.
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

// Queues the command that the chain came from and returns true, or returns false when no chain is
// waiting for LABEL. With an origin of 0 nothing is queued, but the result is still true.
bool cCmdLabel::ReturnToChain()
{
  if (!GroupAction.state || GroupAction.command != cmdLabel)
    return false;
  // Read before the request is emptied. Emptying it makes a second call do nothing, as when Finish
  // follows a DropInteraction that has already gone back.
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
  // Without a picked segment there is no label to discard, and the command simply goes on waiting
  // for one.
  if (!discard || !segment)
    return;
  Highlight(nullptr);
  segment = nullptr;
  delete label;
  label = nullptr;
  SetPrompt(TR("Left-click to select net or bus"));
}

// ---------------------------------------------------------------------------------
// Command scripts

cCommandScriptBuilder::cCommandScriptBuilder(oDrawing* drawing, CommandQueue* queue) : drawing(drawing), queue(queue)
{
}

cCommandScriptBuilder::~cCommandScriptBuilder()
{
  // Deletes only the events that were never flushed, since Flush empties the list.
  for (cEvent* entry : entries)
    delete entry;
}

void cCommandScriptBuilder::AddCommand(int code)
{
  Append(new cEvent(code));
}

void cCommandScriptBuilder::AddWord(const QString& word)
{
  Append(new cEvent(evWord, word));
}

void cCommandScriptBuilder::AddQuoted(const QString& text)
{
  Append(new cEvent(evQuoted, text));
}

void cCommandScriptBuilder::AddPoint(int32_t x, int32_t y, uint32_t flags)
{
  Append(new cEvent(evPoint, x, y, flags));
}

void cCommandScriptBuilder::AddEnd()
{
  Append(new cEvent(evEndOfCommand));
}

void cCommandScriptBuilder::AddEndOfLine()
{
  Append(new cEvent(evEndOfLine));
}

void cCommandScriptBuilder::AddCancel()
{
  Append(new cEvent(evCancel));
}

void cCommandScriptBuilder::AddMarker(const QString& description)
{
  Append(new cEvent(evBeginUndoStep, description));
}

void cCommandScriptBuilder::AddEndMarker()
{
  Append(new cEvent(evEndUndoStep));
}

void cCommandScriptBuilder::Flush()
{
  // Each entry goes in front of the ones queued after it, so the last goes first.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (queue)
      QueueCommand(*queue, *it, true);
    else
      delete *it;
  }
  // The events now belong to the queue or are deleted, so the list must not keep them for the
  // destructor.
  entries.clear();
}

void cCommandScriptBuilder::AddChange(const QStringList& words)
{
  // With no words nothing is added at all, not even an empty CHANGE.
  if (words.isEmpty())
    return;
  AddCommand(cmdChange);
  for (const QString& word : words)
    AddWord(word.toUpper());
  AddEnd();
}

void cCommandScriptBuilder::AddChangeAt(const QStringList& words, int32_t x, int32_t y)
{
  if (words.isEmpty())
    return;
  AddCommand(cmdChange);
  for (const QString& word : words)
    AddWord(word.toUpper());
  AddPoint(x, y, TypedPoint);
  AddEnd();
}

void cCommandScriptBuilder::AddChangeXref(bool on)
{
  AddCommand(cmdChange);
  AddWord(QStringLiteral("XREF"));
  AddWord(on ? QStringLiteral("on") : QStringLiteral("off"));
  AddEnd();
}

void cCommandScriptBuilder::AddGroup(const QVector<tPoint>& points)
{
  AddCommand(cmdGroup);
  // The first corner is a plain click and the others are control clicks: three points give one
  // TypedPoint and two TypedControlPoint events.
  for (int i = 0; i < points.size(); ++i)
    AddPoint(points[i].x, points[i].y, i == 0 ? TypedPoint : TypedControlPoint);
  AddEnd();
}

void cCommandScriptBuilder::AddNetLabels(const QVector<tPoint>& points, const QStringList& rotations,
                                         const QVector<QStringList>& changes, bool withChanges)
{
  // LABEL needs two clicks, one to pick the segment and one to place the label, so each point is
  // added twice and the label lands where its segment was picked. A rotation word precedes its
  // pair; there may be fewer rotations than points.
  if (points.isEmpty())
    return;
  AddCommand(cmdLabel);
  for (int i = 0; i < points.size(); ++i) {
    if (i < rotations.size())
      AddWord(rotations[i]);
    AddPoint(points[i].x, points[i].y, TypedPoint);
    AddPoint(points[i].x, points[i].y, TypedPoint);
  }
  AddEnd();
  if (!withChanges)
    return;
  // The changes follow after LABEL has ended, as each is a CHANGE command of its own, aimed at the
  // label's point. An empty word list adds nothing for its point.
  for (int i = 0; i < points.size() && i < changes.size(); ++i)
    AddChangeAt(changes[i], points[i].x, points[i].y);
}

void cCommandScriptBuilder::AddNets(const QVector<tPoint>& points, const QStringList& names, int pointsPerNet)
{
  // A pointsPerNet of 0 would divide by zero and never advance the loop.
  if (points.isEmpty() || pointsPerNet < 1)
    return;
  AddCommand(cmdNet);
  for (int first = 0; first < points.size(); first += pointsPerNet) {
    const int net = first / pointsPerNet;
    if (net < names.size())
      AddWord(names[net]);
    // The last net may be shorter: five points with pointsPerNet 2 give the nets 0-1, 2-3 and 4,
    // and the points 1, 3 and 4 are added a second time as the end of their net.
    const int end = std::min(int(points.size()), first + pointsPerNet);
    for (int i = first; i < end; ++i)
      AddPoint(points[i].x, points[i].y, TypedPoint);
    AddPoint(points[end - 1].x, points[end - 1].y, TypedPoint);
  }
  AddEnd();
}

void cCommandScriptBuilder::AddPads(const QVector<tPoint>& points, const QStringList& names, const QString& word,
                                   bool pads)
{
  // Names and points are matched by index, so lists of different length add nothing. Each pad
  // becomes a complete command with the same word.
  if (points.isEmpty() || points.size() != names.size())
    return;
  for (int i = 0; i < points.size(); ++i) {
    AddCommand(pads ? cmdPad : cmdSmd);
    AddWord(word);
    AddQuoted(names[i]);
    AddPoint(points[i].x, points[i].y, TypedPoint);
    AddEnd();
  }
}

void cCommandScriptBuilder::AddPins(const QVector<tPoint>& points, const QStringList& names, const QStringList& words)
{
  if (points.isEmpty() || points.size() != names.size())
    return;
  for (int i = 0; i < points.size(); ++i) {
    AddCommand(cmdPin);
    AddQuoted(names[i]);
    // Unlike the names, the words may run out early; the remaining pins are then added without
    // one.
    if (i < words.size())
      AddWord(words[i]);
    AddPoint(points[i].x, points[i].y, TypedPoint);
    AddEnd();
  }
}

// Makes a complete SET command including its end, so the on/off and wire bend setters below can
// stand between any other commands.
void cCommandScriptBuilder::AddSet(const char* option, const QString& value)
{
  AddCommand(cmdSet);
  AddWord(QString::fromLatin1(option));
  AddWord(value);
  AddEnd();
}

void cCommandScriptBuilder::SetAutoEndNet(bool on)
{
  AddSet("AUTO_END_NET", on ? QStringLiteral("on") : QStringLiteral("off"));
}

void cCommandScriptBuilder::SetGroupDefault(bool on)
{
  AddSet("Group_Default", on ? QStringLiteral("on") : QStringLiteral("off"));
}

void cCommandScriptBuilder::SetOptimizing(bool on)
{
  AddSet("Optimizing", on ? QStringLiteral("on") : QStringLiteral("off"));
}

void cCommandScriptBuilder::SetWireBend(int bend)
{
  AddSet("WIRE_BEND", QString::number(bend));
}

void cCommandScriptBuilder::AddLayer(int layer)
{
  AddCommand(cmdLayer);
  AddWord(QString::number(layer));
  AddEnd();
}
