/*
 * Draws texts that follow the mouse until a click places them. Typed parts are collected in text,
 * and Rebuild turns it and the current settings into the oText under the mouse. The command owns
 * that object until PlaceAttached adds it to the drawing; a new one with the same text then
 * follows, so a text can be placed several times. The flag placed says that the next typed part
 * begins a new text.
 */
#include "commands/d_text.h"

#include "dialogs/u_dialog.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/dflayers.h"
#include "model/o_drawin.h"
#include "model/o_text.h"
#include "settings.h"
#include "texttools.h"

#include <QSize>

cCmdText::cCmdText() = default;

cCmdText::~cCmdText()
{
  // The text is detached first, so that the editor does not keep a pointer to a deleted object.
  if (attached == object)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  delete object;
}

cCommand::eCommandState cCmdText::Start()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || drawing->GetCurrentDeviceSet())
    return Error(TR("The Text command can't be used in a device set!"));
  textGiven = false;
  placed = false;
  keepOrientation = false;
  // No layer set: texts go on any layer, and the current one stays.
  SetLayerSet(cLayerSet(), false);
  drawing->GetSettings().rotation = cRotation();
  ApplyMirroring(true);
  return csContinue;
}

cCommand::eCommandState cCmdText::WordParameter(const QString& word)
{
  oDrawing* drawing = GetDrawing();
  // Only unquoted words are tried as a rotation; to draw such a word as text it has to be quoted.
  if (drawing && ParseOrthogonalRotation(drawing->GetSettings(), word)) {
    keepOrientation = true;
    textGiven = true;
    if (object && attached == object)
      RebuildAndFollow(attachFlags);
    return csContinue;
  }
  return QuotedParameter(word);
}

cCommand::eCommandState cCmdText::QuotedParameter(const QString& part)
{
  AddText(part);
  return csContinue;
}

void cCmdText::AddText(const QString& part)
{
  textGiven = true;
  // Until the line ends, parts are joined with a blank: Hello and World give "Hello World". After
  // the line's end or a click, the next part replaces the old text.
  if (placed) {
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
    text.clear();
    placed = false;
  }
  if (!text.isEmpty())
    text += QLatin1Char(' ');
  text += Unescape(part);
  RebuildAndFollow(attachFlags);
}

QString cCmdText::Unescape(const QString& part)
{
  return UnescapeScriptLineBreaks(part);
}

cCommand::eCommandState cCmdText::AfterParameters()
{
  // The dialog also appears when a text is left but nothing was typed, and then starts with that
  // text.
  if (text.isEmpty() || !textGiven) {
    cTextDialog dialog(editorWindow, TR("Text"), TR("Enter text: "), text);
    dialog.SetDialogName(QStringLiteral("Text"), QSize(408, 408));
    if (!dialog.Execute())
      return csError;
    text = dialog.GetText();
  }
  RebuildAndFollow(attachFlags);
  placed = true;
  return csContinue;
}

cCommand::eCommandState cCmdText::PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation)
{
  oDrawing* drawing = GetDrawing();
  oAny* container = drawing ? drawing->GetCurrentObject() : nullptr;
  if (text.isEmpty() || !container)
    return csContinue;
  Rebuild(x, y);
  drawing->BeginUndoStep(GetCommandLine(QString()));
  container->Add(object);
  drawing->EndUndoStep();
  object->Redraw(IdentityTransformation, nullptr);
  // The container holds the text now. Clearing the pointer keeps the destructor from deleting it
  // and makes Rebuild create a new object.
  object = nullptr;
  // The new object has no layer or rotation of the last text to compare with, so the mirroring
  // check is skipped once.
  keepOrientation = true;
  RebuildAndFollow(flags);
  placed = true;
  return csContinue;
}

cCommand::eCommandState cCmdText::MiddleClick(int32_t, int32_t, uint32_t)
{
  if (oDrawing* drawing = GetDrawing())
    ChooseLayer(layers, drawing->GetSettings().GetCurrentLayer());
  return csContinue;
}

void cCmdText::Reset(bool, bool discard)
{
  if (!discard)
    return;
  // Escape: the text is gone, and the end of line that follows asks for a new one.
  savedAttached = nullptr;
  SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  text.clear();
  Rebuild(0, 0);
  SetPrompt(TR("Type in the text"));
  textGiven = false;
}

void cCmdText::LayerChanged()
{
  if (object)
    Rebuild(0, 0);
}

cRotation cCmdText::GetAttachedRotation()
{
  // The text under the mouse already shows the current rotation.
  return DefaultRotation;
}

void cCmdText::Rebuild(int32_t x, int32_t y)
{
  oDrawing* drawing = GetDrawing();
  if (!KELVO_ASSERT(drawing))
    return;
  if (!object)
    object = new oText(drawing->GetCurrentObject());
  // This must run before Set, because ApplyMirroring compares the settings with the layer and
  // rotation the object still has from the last build.
  if (!keepOrientation)
    ApplyMirroring(false);
  keepOrientation = false;
  const cDrawingSettings& settings = drawing->GetSettings();
  object->Set(x, y, settings.textSize.GetCurrent(), settings.textRatio, settings.textFont, settings.rotation,
              settings.GetCurrentLayer(), text, settings.textAlign);
  object->SetLineDistance(settings.lineDistance);
}

void cCmdText::RebuildAndFollow(uint32_t flags)
{
  // The object is detached while it is rebuilt and attached again at the origin.
  SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  Rebuild(0, 0);
  SetCurrentObject(object, 0, 0, DefaultRotation, false, flags, true);
  SetPrompt(TR("Left-click to place text (or type in new text)"));
}

void cCmdText::ApplyMirroring(bool starting)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  cDrawingSettings& settings = drawing->GetSettings();
  const int layer = settings.GetCurrentLayer();
  const bool mirrored = settings.rotation.IsMirrored();
  const bool bottom = (settings.GetLayerInfo().flags[layer & 0xFF] & lfBottom) != 0;
  // The layer is new, or there is nothing to compare with, so the rotation gives way: going from a
  // top to a bottom layer with an unmirrored text turns the mirror bit on.
  if (starting || !object || object->GetLayer() != layer) {
    if (bottom != mirrored) {
      settings.rotation.word ^= cRotation::MirrorBit;
      QueueEvent(evParameterChanged);
    }
    return;
  }
  // On an unchanged layer, a different mirror state means that the rotation was changed, and now
  // the layer gives way: a text mirrored on a top layer moves to that layer's counterpart.
  if (object->GetRotation().IsMirrored() == mirrored)
    return;
  // The user mirrored the text: it goes to the other side.
  if (bottom != mirrored)
    SetCurrentLayer(settings.GetLayerInfo().mirror[layer & 0xFF], true);
}
