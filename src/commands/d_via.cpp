/*
 * Keeps one unplaced via on the mouse and puts it into a board signal with each accepted click.
 * Options change the drawing's settings; Rebuild copies these into the via and Follow attaches it
 * to the mouse again. A click runs through PlaceAttached to Place, which gets a signal from
 * FindSignalFor before it splits any wire. A placed via belongs to its signal, so the following
 * Rebuild creates a fresh one.
 */
#include "commands/d_via.h"

#include "checks/dfvias.h"
#include "commands/netstuff.h"
#include "editor/drawwindow.h"
#include "geometry/geomutils.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/layerset.h"
#include "model/namecheck.h"
#include "model/o_board.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_list.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "settings.h"
#include "texttools.h"

#include <QStringList>

cCmdVia::cCmdVia() = default;

cCmdVia::~cCmdVia()
{
  // The mouse has to let go of the via first, or the attached pointer would outlive the object
  // deleted below.
  if (attached == via)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  delete via;
}

cCommand::eCommandState cCmdVia::Start()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->GetBoard())
    return Error(TR("The Via command can only be used in a board!"));
  if (drawWindow)
    drawWindow->ShowLayers(cLayerSet(18));
  drawing->GetSettings().ResetPadFlags(true);
  Rebuild(0, 0);
  // Tested after Rebuild, which replaces an undefined span by the first defined one; a span still
  // invalid here means that there was none to take.
  if (!IsValidViaSpan(drawing->GetSettings().viaLayers))
    return Error(TR("No vias are defined in the layer setup!"));
  Follow(attachFlags);
  return csContinue;
}

// A refused name keeps the command running with the previous signalName. An accepted one stays in
// force for all vias that follow, until another name is given.
cCommand::eCommandState cCmdVia::QuotedParameter(const QString& text)
{
  QString message;
  if (!IsValidObjectName(text, TR("signal name"), &message, ncmPlain)) {
    Error(message);
    return csContinue;
  }
  signalName = ToUpperAscii(text);
  return csContinue;
}

// The kinds of option are told apart by form, in a fixed order. A hyphen after the first character
// means a span, so "1-16" is one, while "-5" has its hyphen at index 0 and goes on to the number
// test.
cCommand::eCommandState cCmdVia::WordParameter(const QString& word)
{
  cDrawingSettings& settings = GetDrawing()->GetSettings();
  int shape = 0;
  if (word.indexOf(QLatin1Char('-')) > 0) {
    // The parser has shown why it refused the span.
    if (!SetViaLayers(settings, word))
      Error(QString());
  } else if (IsNumericText(word) || word.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0) {
    if (!SetDiameter(settings, word))
      Error(QString());
  } else if (ParsePadShape(word, shape) && shape <= 2) {
    // Long and offset are no via shapes; they fall through to the refusal below.
    SetShape(settings, word, true);
  } else if (!SetViaStop(settings, word)) {
    Error(TR("Invalid option: %1").arg(word));
    return csContinue;
  }
  Rebuild(0, 0);
  Follow(attachFlags);
  return csContinue;
}

cCommand::eCommandState cCmdVia::PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation)
{
  oDrawing* drawing = GetDrawing();
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  if (!board || !via)
    return csContinue;
  const oAny* contact = board->FindContactAt(nullptr, x, y, AllLayers);
  if (contact && contact->ToPad()) {
    Error(TR("Can't place via on pad!"));
  } else {
    // The step covers joining signals, splitting wires and adding the via, so that one undo takes
    // back the whole click. It is closed after a refusal too.
    drawing->BeginUndoStep(GetCommandLine(QString()));
    if (!Place(x, y))
      Error(QString());
    drawing->EndUndoStep();
  }
  // After a success via is null and this creates the next one; after a refusal the same object is
  // reset to the origin.
  Rebuild(0, 0);
  Follow(flags);
  return csContinue;
}

bool cCmdVia::Place(int32_t x, int32_t y)
{
  oDrawing* drawing = GetDrawing();
  // The signal comes first because finding it can fail; up to that point no wire has been split
  // and the via is still on the mouse.
  oSignal* signal = FindSignalFor(x, y);
  if (!signal)
    return false;
  const cViaSpan span = drawing->GetSettings().viaLayers;
  // The wires through the point stop there, so that the via joins their pieces.
  signal->SplitWiresAt(Bitset(span), x, y, 0);
  Rebuild(x, y);
  signal->Add(via);
  via->Redraw(IdentityTransformation, nullptr);
  // The signal owns the object now. Forgetting it here keeps the destructor from deleting it and
  // makes Rebuild allocate another.
  via = nullptr;
  return true;
}

oSignal* cCmdVia::FindSignalFor(int32_t x, int32_t y)
{
  oDrawing* drawing = GetDrawing();
  oBoard* board = drawing->GetBoard();
  const cDrawingSettings& settings = drawing->GetSettings();
  const cViaSpan span = settings.viaLayers;
  const cLayerSet spanLayers = Bitset(span);
  // A named via meets the copper at the point as an unnamed one does: its signal is only
  // the first offered when another signal is there.
  QStringList names;
  if (!signalName.isEmpty())
    names << signalName;
  // Keeps each name once, so that more than one entry means different signals that have to be
  // joined.
  const auto note = [&names](const QString& name) {
    if (!names.contains(name))
      names << name;
  };
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetSignals())); oAny* entry = it.Current(); it.Next()) {
    oSignal* signal = entry->ToSignal();
    // One wire is enough to note the signal, but the loop goes on through its children, since a
    // via at the same point must still be found.
    bool wireFound = false;
    for (cObjectListIterator child(const_cast<cObjectList&>(signal->GetChildren())); oAny* object = child.Current();
         child.Next()) {
      if (const oWire* wire = object->ToWire()) {
        if (!wireFound && spanLayers.Contains(wire->layer) &&
            IsPointOnSegment(x, y, wire->x1, wire->y1, wire->x2, wire->y2)) {
          wireFound = true;
          note(signal->GetName());
        }
      } else if (const oVia* other = object->ToVia()) {
        int32_t vx = 0, vy = 0;
        other->GetCenter(vx, vy);
        if (vx != x || vy != y)
          continue;
        // Vias with the same centre are refused when their spans overlap; without an overlap the
        // other via just contributes its signal.
        if (ViaSpanOverlap(other->GetSpan(), span) > 0) {
          Error(TR("Can't place via on via!"));
          return nullptr;
        }
        note(signal->GetName());
      }
    }
  }
  // Contacts are looked up on the outer layers 1 and 16 separately, as each side can hold a
  // different one, and just on those the span reaches.
  for (int layer : {1, 16}) {
    if (!spanLayers.Contains(layer))
      continue;
    oElement* element = nullptr;
    if (const oAny* contact = board->FindContactAt(&element, x, y, cLayerSet(layer)))
      if (const oSignal* signal = board->FindSignalOfContact(element, contact->GetName()))
        note(signal->GetName());
  }
  // With signalName "GND" and a wire of "VCC" at the point, the list passed on is "GND VCC". The
  // result is looked up by the joined name.
  if (names.size() > 1) {
    QString joined;
    if (!ConnectSignals(board, names.join(QLatin1Char(' ')), joined, false, true))
      return nullptr;
    return board->FindSignal(joined);
  }
  // At most one name is left here, and if signalName is set it is that one. The signal need not
  // exist yet; it is then created with the current net class.
  if (!signalName.isEmpty()) {
    if (oSignal* named = board->FindSignal(signalName))
      return named;
    auto* created = new oSignal(board);
    created->SetName(signalName);
    created->netClass = uint8_t(settings.netClass);
    board->Add(created);
    return created;
  }
  if (names.size() == 1)
    return board->FindSignal(names.first());
  auto* created = new oSignal(board);
  created->SetName(board->MakeUniqueName(created, QString(), QString()));
  created->netClass = uint8_t(settings.netClass);
  board->Add(created);
  return created;
}

cCommand::eCommandState cCmdVia::MiddleClick(int32_t, int32_t, uint32_t)
{
  return csContinue;
}

void cCmdVia::LayerChanged()
{
  // Before Start has built the first via there is nothing to refresh, and a layer change must not
  // create one.
  if (via)
    Rebuild(0, 0);
}

bool cCmdVia::IsEmptyHanded()
{
  return true;
}

cRotation cCmdVia::GetAttachedRotation()
{
  return DefaultRotation;
}

void cCmdVia::Rebuild(int32_t x, int32_t y)
{
  oDrawing* drawing = GetDrawing();
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  if (!KELVO_ASSERT(board))
    return;
  cDrawingSettings& settings = drawing->GetSettings();
  // The settings themselves are corrected, so Place and FindSignalFor later read the same span
  // that the via shows.
  if (!IsDefinedViaSpan(settings.viaSpans, settings.viaLayers)) {
    cViaSpan first = InvalidViaSpan;
    NextViaType(settings.viaSpans, first);
    settings.viaLayers = first;
  }
  const cViaSpan span = settings.viaLayers;
  if (drawWindow && IsValidViaSpan(span)) {
    cLayerSet copper = Bitset(span) & settings.copperLayers;
    // If none of the span's layers is in use, one layer is derived from the low four bits of the
    // span: 0 gives layer 1, 15 gives layer 16.
    if (copper.IsEmpty())
      copper = cLayerSet((span & 0x0F) + 1);
    bool shown = false;
    for (int layer = 1; layer <= 16 && !shown; ++layer)
      shown = copper.Contains(layer) && settings.GetLayerInfo().IsShown(layer);
    // Layers are switched on just when the whole span is hidden; one visible layer is enough to
    // leave the display alone.
    if (!shown)
      drawWindow->ShowLayers(copper);
  }
  if (!via)
    via = new oVia(board);
  via->Set(x, y, settings.viaDiameter.GetCurrent(), settings.viaDrill.GetCurrent(), settings.viaShape, span,
           settings.stop);
}

void cCmdVia::Follow(uint32_t flags)
{
  // The 0, 0 matches the centre that Rebuild(0, 0) gives the via, which is why the callers rebuild
  // there before they come here.
  SetCurrentObject(via, 0, 0, DefaultRotation, false, flags, true);
  SetPrompt(TR("Left-click to place via"));
}
