/*
 * Lets the user place pins in the symbol being edited, one per click, with a preview pin hanging
 * on the cursor. Options typed as words go into the drawing's settings, while a quoted text sets
 * the name of the next pin only. After each accepted change Rebuild writes settings and name into
 * the preview pin, then Follow hands it to the cursor. PlaceAttached gives that pin to the symbol
 * and starts over with a new one, so the command goes on after a placement or a refused input.
 */
#include "commands/d_pin.h"

#include "commands/contactnames.h"
#include "editor/drawwindow.h"
#include "geometry/geomutils.h"
#include "geometry/nametable.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/namecheck.h"
#include "model/o_drawin.h"
#include "model/o_pin.h"
#include "model/o_symbol.h"
#include "settings.h"
#include "texttools.h"

cCmdPin::cCmdPin() = default;

cCmdPin::~cCmdPin()
{
  // The cursor must let go of the pin before it is deleted, or it would keep a dangling pointer.
  if (attached == pin)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  delete pin;
}

cCommand::eCommandState cCmdPin::Start()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->GetCurrentSymbol())
    return Error(TR("The Pin command can only be used in a symbol!"));
  if (drawWindow)
    drawWindow->ShowLayers(cLayerSet{93, 94, 95});
  drawing->GetSettings().rotation = cRotation();
  Rebuild(0, 0, drawing->GetSettings().rotation);
  Follow(attachFlags);
  return csContinue;
}

cCommand::eCommandState cCmdPin::QuotedParameter(const QString& text)
{
  QString message;
  if (!IsValidObjectName(text, TR("pin name"), &message, ncmPlain)) {
    Error(message);
    return csContinue;
  }
  oDrawing* drawing = GetDrawing();
  name = ToUpperAscii(text);
  // The seed is set before the duplicate test, so even a name already in use becomes the seed.
  // Typing a1 when A1 exists seeds A1, reports the error and leaves the name empty, and Rebuild
  // then takes the next free one.
  PinNameTable().SetSeed(name);
  if (drawing->GetCurrentSymbol()->FindPin(name)) {
    Error(TR("Pin name '%1' already exists!").arg(name));
    name.clear();
  }
  Rebuild(0, 0, drawing->GetSettings().rotation);
  Follow(attachFlags);
  return csContinue;
}

cCommand::eCommandState cCmdPin::WordParameter(const QString& word)
{
  oDrawing* drawing = GetDrawing();
  cDrawingSettings& settings = drawing->GetSettings();
  if (IsNumericText(word)) {
    // The parser has shown why it refused the level.
    if (!SetSwapLevel(settings, word)) {
      Error(QString());
      return csContinue;
    }
  } else if (!SetPinDirection(settings, word) && !SetPinFunction(settings, word) &&
             !SetPinLength(settings, word) && !SetPinVisible(settings, word) &&
             !ParseOrthogonalRotation(settings, word)) {
    Error(TR("Invalid option: %1").arg(word));
    return csContinue;
  }
  Rebuild(0, 0, settings.rotation);
  Follow(attachFlags);
  return csContinue;
}

cCommand::eCommandState cCmdPin::PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation)
{
  oDrawing* drawing = GetDrawing();
  oSymbol* symbol = drawing ? drawing->GetCurrentSymbol() : nullptr;
  if (!symbol || !pin)
    return csContinue;
  // On an occupied position nothing is added and a typed name is kept for the next click.
  if (const oPin* existing = symbol->FindPinAt(x, y)) {
    Error(TR("Can't place pin %1 on pin %2!").arg(pin->GetName(), existing->GetName()));
  } else {
    if (!name.isEmpty())
      FillPinNamePool(*symbol).MakeNextFreeName(name, QString(), false);
    Rebuild(x, y, rotation);
    // Rebuild sets this flag on each call, so it has to be cleared after it and before the symbol
    // gets the pin.
    pin->ClearFlags(0x2000);
    name.clear();
    drawing->BeginUndoStep(GetCommandLine(QString()));
    symbol->Add(pin);
    drawing->EndUndoStep();
    pin->Redraw(IdentityTransformation, nullptr);
    // The symbol owns the pin now. Without the reset, the next Rebuild would alter the placed pin
    // and the destructor would delete it.
    pin = nullptr;
    drawing->GetSettings().rotation = rotation;
  }
  Rebuild(0, 0, drawing->GetSettings().rotation);
  Follow(flags);
  return csContinue;
}

cCommand::eCommandState cCmdPin::MiddleClick(int32_t, int32_t, uint32_t)
{
  return csContinue;
}

void cCmdPin::LayerChanged()
{
  if (pin)
    if (oDrawing* drawing = GetDrawing())
      Rebuild(0, 0, drawing->GetSettings().rotation);
}

bool cCmdPin::IsEmptyHanded()
{
  return true;
}

cRotation cCmdPin::GetAttachedRotation()
{
  // The pin under the mouse already shows the current rotation, which a click keeps.
  return DefaultRotation;
}

void cCmdPin::Rebuild(int32_t x, int32_t y, cRotation rotation)
{
  oDrawing* drawing = GetDrawing();
  oSymbol* symbol = drawing ? drawing->GetCurrentSymbol() : nullptr;
  if (!KELVO_ASSERT(symbol))
    return;
  // An existing pin is refilled, not replaced, so the pointer held by the cursor stays valid when
  // LayerChanged rebuilds without calling Follow.
  if (!pin)
    pin = new oPin(symbol);
  const cDrawingSettings& settings = drawing->GetSettings();
  const QString shown = name.isEmpty() ? NextFreePinName(*symbol) : name;
  pin->Set(x, y, settings.pinDirection, settings.pinLength, rotation, settings.pinFunction, settings.pinVisible,
           settings.swapLevel, shown);
  pin->SetFlags(0x2000);
}

void cCmdPin::Follow(uint32_t flags)
{
  SetCurrentObject(pin, 0, 0, DefaultRotation, false, flags, true);
  SetPrompt(TR("Left-click to place pin"));
}
