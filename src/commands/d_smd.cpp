/*
 * Keeps one pad hanging at the mouse and hands it to the footprint on a click. Size and roundness
 * words are only stored as text; Rebuild parses them into the drawing settings and then writes
 * name, size, layer and options into the pad, and Follow attaches it to the mouse. After a
 * successful click the package owns the pad, and the next Rebuild makes a new one.
 */
#include "commands/d_smd.h"

#include "commands/contactnames.h"
#include "commands/scriptreader.h"
#include "geometry/nametable.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/namecheck.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_macro.h"
#include "model/o_smd.h"
#include "settings.h"
#include "texttools.h"

cCmdSmd::cCmdSmd() = default;

cCmdSmd::~cCmdSmd()
{
  // The pad is detached before it is deleted, so that the base class does not hold a pointer to a
  // freed object.
  if (attached == smd)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  delete smd;
}

cCommand::eCommandState cCmdSmd::Start()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->GetCurrentPackage())
    return Error(TR("The Smd command can only be used in a footprint!"));
  if (!SetLayerSet(cLayerSet{1, 16}, true))
    return Error(TR("Can't activate Smd layers!"));
  // A script keeps the layer it chose.
  if (!IsScriptRunning())
    SetCurrentLayer(1, true);
  cDrawingSettings& settings = drawing->GetSettings();
  settings.rotation = cRotation();
  QueueEvent(evParameterChanged);
  settings.ResetPadFlags(false);
  Rebuild(0, 0);
  Follow(attachFlags);
  return csContinue;
}

// Refused names do not end the command. An invalid text leaves the earlier name as it was, while a
// name already in use is cleared, so that Rebuild falls back to an automatic one. Relies on Start
// having checked that there is a package.
cCommand::eCommandState cCmdSmd::QuotedParameter(const QString& text)
{
  QString message;
  if (!IsValidObjectName(text, TR("pad name"), &message, ncmPlain)) {
    Error(message);
    return csContinue;
  }
  oPackage* package = GetDrawing()->GetCurrentPackage();
  name = ToUpperAscii(text);
  // The seed is set before the test for duplicates, so a name that is already taken still becomes
  // the seed.
  PadNameTable().SetSeed(name);
  if (package->FindContact(name)) {
    Error(TR("Pad name '%1' already exists!").arg(name));
    name.clear();
  }
  if (Rebuild(0, 0))
    Follow(attachFlags);
  return csContinue;
}

cCommand::eCommandState cCmdSmd::WordParameter(const QString& word)
{
  cDrawingSettings& settings = GetDrawing()->GetSettings();
  // The word "-50" stores "50". A later roundness replaces an earlier one, while size words add
  // up.
  if (word.startsWith(QLatin1Char('-'))) {
    pendingRoundness = word.mid(1);
    return csContinue;
  }
  if ((word.startsWith(QLatin1Char('R')) && ParseOrthogonalRotation(settings, word)) ||
      SetPadOption(settings, word, true)) {
    if (Rebuild(0, 0))
      Follow(attachFlags);
    return csContinue;
  }
  // Everything else is the size, such as two numbers.
  if (!pendingSize.isEmpty())
    pendingSize += QLatin1Char(' ');
  // Words arrive one at a time, so "0.5" and "1.2" are joined to "0.5 1.2" before SetSmdSize sees
  // them.
  pendingSize += word;
  return csContinue;
}

cCommand::eCommandState cCmdSmd::AfterParameters()
{
  if (Rebuild(0, 0))
    Follow(attachFlags);
  return csContinue;
}

void cCmdSmd::Finish()
{
  Rebuild(0, 0);
}

cCommand::eCommandState cCmdSmd::PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation)
{
  oDrawing* drawing = GetDrawing();
  oPackage* package = drawing ? drawing->GetCurrentPackage() : nullptr;
  if (!package || !smd)
    return csContinue;
  const int layer = drawing->GetSettings().GetCurrentLayer();
  if (const oContact* existing = package->FindContactAt(x, y, cLayerSet(layer))) {
    Error(TR("Can't place smd %1 on pad %2!").arg(smd->GetName(), existing->GetName()));
  } else {
    // A typed name goes through the pool of contact names again at each placement; an empty one is
    // left to Rebuild, which picks a free name itself.
    if (!name.isEmpty())
      FillContactNamePool(*package).MakeNextFreeName(name, QString(), false);
    // Moves the pad from the origin to the click. If this fails, no undo step is opened and
    // nothing is added.
    if (Rebuild(x, y)) {
      // Rebuild sets this flag on the pad at the mouse; it must be off before the pad joins the
      // package.
      smd->ClearFlags(0x2000);
      name.clear();
      drawing->BeginUndoStep(GetCommandLine(QString()));
      package->Add(smd);
      drawing->EndUndoStep();
      smd->Redraw(IdentityTransformation, nullptr);
      // Forgetting the pointer makes the next Rebuild create a new pad instead of changing the
      // placed one, and keeps the destructor from deleting it.
      smd = nullptr;
    }
  }
  // Runs after a refused placement too, so that there is a pad at the mouse again.
  Rebuild(0, 0);
  Follow(flags);
  return csContinue;
}

cCommand::eCommandState cCmdSmd::MiddleClick(int32_t, int32_t, uint32_t)
{
  if (oDrawing* drawing = GetDrawing())
    ChooseLayer(layers, drawing->GetSettings().GetCurrentLayer());
  return csContinue;
}

void cCmdSmd::LayerChanged()
{
  if (smd)
    Rebuild(0, 0);
}

bool cCmdSmd::IsEmptyHanded()
{
  return true;
}

cRotation cCmdSmd::GetAttachedRotation()
{
  return DefaultRotation;
}

bool cCmdSmd::Rebuild(int32_t x, int32_t y)
{
  oDrawing* drawing = GetDrawing();
  oPackage* package = drawing ? drawing->GetCurrentPackage() : nullptr;
  if (!KELVO_ASSERT(package))
    return false;
  if (!smd)
    smd = new oSmd(package);
  cDrawingSettings& settings = drawing->GetSettings();
  // Only the angle bits are kept; anything else in the rotation word is dropped.
  settings.rotation = cRotation(uint16_t(settings.rotation.word & cRotation::AngleMask));
  bool accepted = true;
  if (!pendingRoundness.isEmpty()) {
    const QString roundness = pendingRoundness;
    // Cleared before parsing, so that a refused text is not tried again at the next rebuild.
    pendingRoundness.clear();
    accepted = SetRoundness(settings, roundness);
  }
  if (accepted && !pendingSize.isEmpty()) {
    const QString size = pendingSize;
    pendingSize.clear();
    accepted = SetSmdSize(settings, size);
  }
  // A refused roundness skips the size, whose text is then still waiting and has to be discarded
  // here.
  if (!accepted) {
    // The parser has shown the message.
    pendingSize.clear();
    Error(QString());
    return false;
  }
  const QString shown = name.isEmpty() ? NextFreeContactName(*package) : name;
  smd->Set(x, y, settings.smdSize.GetCurrentX(), settings.smdSize.GetCurrentY(), settings.GetCurrentLayer(),
           settings.roundness, settings.rotation, shown, settings.stop, settings.thermals, settings.cream);
  smd->SetFlags(0x2000);
  return true;
}

void cCmdSmd::Follow(uint32_t flags)
{
  SetCurrentObject(smd, 0, 0, DefaultRotation, false, flags, true);
  SetPrompt(TR("Left-click to place smd"));
}
