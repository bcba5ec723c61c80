/*
 * Lets the user place pads in a footprint one after another. One oPad hangs on the mouse; each
 * name, option or layer change runs Rebuild, which writes the current drawing settings into it,
 * and names and options then call Follow to attach it again. PlaceAttached hands the pad to the
 * package and starts the next one. The command owns the pad until it is placed, and an empty name
 * stands for automatic naming.
 */
#include "commands/d_pad.h"

#include "commands/contactnames.h"
#include "editor/drawwindow.h"
#include "geometry/geomutils.h"
#include "geometry/nametable.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/namecheck.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_macro.h"
#include "model/o_pad.h"
#include "settings.h"
#include "texttools.h"

cCmdPad::cCmdPad() = default;

cCmdPad::~cCmdPad()
{
  // The window must let go of the pad before it is deleted, or it would keep a pointer to freed
  // memory.
  if (attached == pad)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  delete pad;
}

cCommand::eCommandState cCmdPad::Start()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->GetCurrentPackage())
    return Error(TR("The Pad command can only be used in a footprint!"));
  if (drawWindow)
    drawWindow->ShowLayers(cLayerSet(17));
  cDrawingSettings& settings = drawing->GetSettings();
  settings.rotation = cRotation();
  QueueEvent(evParameterChanged);
  settings.ResetPadFlags(false);
  Rebuild(0, 0);
  Follow(attachFlags);
  return csContinue;
}

cCommand::eCommandState cCmdPad::QuotedParameter(const QString& text)
{
  QString message;
  // An invalid name leaves the earlier one in force, whereas a duplicate clears it below and falls
  // back to automatic naming.
  if (!IsValidObjectName(text, TR("pad name"), &message, ncmPlain)) {
    Error(message);
    return csContinue;
  }
  oPackage* package = GetDrawing()->GetCurrentPackage();
  name = ToUpperAscii(text);
  // A refused name still sets where the automatic names continue.
  PadNameTable().SetSeed(name);
  const oContact* existing = package->FindContact(name);
  if (existing && existing != pad) {
    Error(TR("Padname '%1' already exists!").arg(name));
    name.clear();
  }
  Rebuild(0, 0);
  Follow(attachFlags);
  return csContinue;
}

cCommand::eCommandState cCmdPad::WordParameter(const QString& word)
{
  cDrawingSettings& settings = GetDrawing()->GetSettings();
  // The first match wins. A word that starts with R but is no rotation goes on to the shapes and
  // options, and the empty branches are words the called parser has already stored in the
  // settings.
  if (IsNumericText(word) || word.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0) {
    // The parser has shown why it refused the value.
    if (!SetDiameter(settings, word))
      Error(QString());
  } else if (word.startsWith(QLatin1Char('R')) && ParseOrthogonalRotation(settings, word)) {
  } else if (SetShape(settings, word, false)) {
  } else if (FindStringInTablePrefix(PadOptionWords, word) == 1) {
    Error(TR("'%1' is only valid for smds").arg(word));
    return csContinue;
  } else if (!SetPadOption(settings, word, false)) {
    Error(TR("Invalid option: %1").arg(word));
    return csContinue;
  }
  Rebuild(0, 0);
  Follow(attachFlags);
  return csContinue;
}

cCommand::eCommandState cCmdPad::PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation)
{
  oDrawing* drawing = GetDrawing();
  oPackage* package = drawing ? drawing->GetCurrentPackage() : nullptr;
  if (!package || !pad)
    return csContinue;
  if (const oContact* existing = package->FindContactAt(x, y, cLayerSet(17))) {
    // Nothing is placed; the pad keeps following the mouse with its name.
    Error(TR("Can't place pad %1 on pad %2!").arg(pad->GetName(), existing->GetName()));
    Rebuild(0, 0);
    Follow(flags);
    return csContinue;
  }
  // The name may have been taken since it was typed, so it goes through the name pool again before
  // Rebuild writes it into the pad.
  if (!name.isEmpty())
    FillContactNamePool(*package).MakeNextFreeName(name, QString(), false);
  Rebuild(x, y);
  // Rebuild marks the pad with 0x2000 while it follows the mouse; the mark must go before the pad
  // joins the package.
  pad->ClearFlags(0x2000);
  name.clear();
  // Both the name and the first switch are cleared only after Rebuild has put them into this pad,
  // and before the next Rebuild would repeat them.
  cDrawingSettings& settings = drawing->GetSettings();
  // The first-pad switch applies to one pad only.
  settings.first = false;
  drawing->BeginUndoStep(GetCommandLine(QString()));
  package->Add(pad);
  drawing->EndUndoStep();
  pad->Redraw(IdentityTransformation, nullptr);
  // The package holds the pad now. Dropping the pointer keeps the destructor from deleting it and
  // makes Rebuild create a new one.
  pad = nullptr;
  Rebuild(0, 0);
  Follow(flags);
  return csContinue;
}

cCommand::eCommandState cCmdPad::MiddleClick(int32_t, int32_t, uint32_t)
{
  return csContinue;
}

void cCmdPad::LayerChanged()
{
  if (pad)
    Rebuild(0, 0);
}

bool cCmdPad::IsEmptyHanded()
{
  return true;
}

// The angle is already in the pad itself, set by Rebuild, so the attachment adds none.
cRotation cCmdPad::GetAttachedRotation()
{
  return DefaultRotation;
}

// Creates the pad on first use and otherwise overwrites the same object, so an attached pointer
// stays valid.
void cCmdPad::Rebuild(int32_t x, int32_t y)
{
  oDrawing* drawing = GetDrawing();
  oPackage* package = drawing ? drawing->GetCurrentPackage() : nullptr;
  if (!KELVO_ASSERT(package))
    return;
  if (!pad)
    pad = new oPad(package);
  cDrawingSettings& settings = drawing->GetSettings();
  // Pads turn, but are neither mirrored nor spun.
  settings.rotation = cRotation(uint16_t(settings.rotation.word & cRotation::AngleMask));
  // An automatic name is looked up on each call and never stored in name, so it follows the
  // contacts the package has by then.
  const QString shown = name.isEmpty() ? NextFreeContactName(*package) : name;
  pad->Set(x, y, settings.padDiameter.GetCurrent(), settings.padDrill.GetCurrent(), settings.padShape,
           settings.rotation, shown, settings.stop, settings.thermals, settings.first);
  pad->SetFlags(0x2000);
}

void cCmdPad::Follow(uint32_t flags)
{
  SetCurrentObject(pad, 0, 0, DefaultRotation, false, flags, true);
  SetPrompt(TR("Left-click to place pad"));
}
