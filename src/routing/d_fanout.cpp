/*
 * Fans out a device's pins or a signal's pins by handing one element or one signal to the router
 * that Start creates. Targets come from two sides: words typed with the command are stored as a
 * named element or signal and sent off once the parameters end, while a click picks its target and
 * sends it at once. The target mode lives in the drawing's settings, so words, clicks and the
 * prompt all read the same value, except that a menu choice can override it for one click. Start
 * has to succeed first, since without a router each request only beeps.
 */
#include "routing/d_fanout.h"

#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/dflayers.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "routing/routetoolutils.h"
#include "routing/simplifyda.h"
#include "settings.h"
#include "texttools.h"

// Static, so the menu can set it without a command object. -1 means no override, and Click then
// uses the drawing's mode.
int cCmdFanout::fanoutModeOverride = -1;

namespace {

// The pick marks that an earlier pick may have left on the edited objects.
// Elements only, in the pick list's usual order.
constexpr uint32_t FanoutElementPickClass = 0x1;
constexpr int FanoutPickKind = 116;
// The BGA autorouter is AUTO's, started with this word.
constexpr int FanoutBgaMode = 2;

} // namespace

cCmdFanout::cCmdFanout()
{
}

cCmdFanout::~cCmdFanout() = default;

void cCmdFanout::SetFanoutModeFromMenu(const QString& text)
{
  // The menu hands over its translated entry texts.
  if (text == TR("Fanout Device"))
    fanoutModeOverride = 0;
  else if (text == TR("Fanout Signal"))
    fanoutModeOverride = 1;
  else
    fanoutModeOverride = -1;
}

// Without a drawing this falls back to 0, the device mode.
int cCmdFanout::FanoutMode() const
{
  const oDrawing* drawing = GetDrawing();
  return drawing ? drawing->GetSettings().fanoutTarget : 0;
}

void cCmdFanout::SetFanoutMode(int mode)
{
  if (oDrawing* drawing = GetDrawing())
    drawing->GetSettings().fanoutTarget = mode;
}

void cCmdFanout::UpdateFanoutPrompt()
{
  switch (FanoutMode()) {
  case 0:
    SetPrompt(TR("Left-Click on device to fanout the device's pins."));
    break;
  case 1:
    SetPrompt(TR("Left-Click on airwire, wire, pad, or via to fanout the signal's pins."));
    break;
  default:
    break;
  }
}

cCommand::eCommandState cCmdFanout::Start()
{
  oDrawing* drawing = GetDrawing();
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  if (!board)
    return Error(TR("The Fanout command can only be used in a board!"));
  if (!SetLayerSet(SignalLayers, false))
    return Error(TR("Can't activate Route layers!"));
  // Every fanout is the engine's work: said once, at the start.
  if (!CheckQuickRouteEngine())
    return Error(QString());
  UpdateFanoutPrompt();
  // Created last, after the board, layer and engine checks have passed, so a failed start leaves
  // no new router behind.
  router.reset(CreateSimplifyDA(board));
  return csContinue;
}

// Names still pending are fanned out before the base class ends the command. After AfterParameters
// has run there are none left, so nothing is routed twice.
void cCmdFanout::Finish()
{
  FanoutNamed();
  cCommand::Finish();
}

cCommand::eCommandState cCmdFanout::AfterParameters()
{
  FanoutNamed();
  return csContinue;
}

// Keywords are matched first and in any letter case, so a device or signal that bears one of these
// words can't be named here. Order matters: in "Signal GND" the first word sets mode 1, and GND is
// then looked up as a signal. Errors don't end the command, as csContinue is returned in each
// case.
cCommand::eCommandState cCmdFanout::WordParameter(const QString& text)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return csContinue;
  cDrawingSettings& settings = drawing->GetSettings();
  auto is = [&text](const char* word) { return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; };
  if (is("Device")) {
    SetFanoutMode(0);
    UpdateFanoutPrompt();
  } else if (is("Signal")) {
    SetFanoutMode(1);
    UpdateFanoutPrompt();
  } else if (is("Out")) {
    settings.fanoutViaPlacement = 0;
  } else if (is("In")) {
    settings.fanoutViaPlacement = 1;
  } else if (is("Alternate")) {
    settings.fanoutViaPlacement = 2;
  } else {
    oBoard* board = drawing->GetBoard();
    const QString name = ToUpperAscii(text);
    switch (FanoutMode()) {
    case 0:
      // A name that is not found also forgets the one named before it.
      namedElement = board ? board->FindElement(name) : nullptr;
      if (!namedElement)
        Error(TR("Device %1 not found").arg(text));
      break;
    case 1:
      namedSignal = board ? board->FindSignal(name) : nullptr;
      if (!namedSignal)
        Error(TR("Signal %1 not found").arg(text));
      break;
    default:
      Error(TR("Unknown argument %1 to fanout command").arg(text));
      break;
    }
  }
  return csContinue;
}

cCommand::eCommandState cCmdFanout::Click(int32_t x, int32_t y, uint32_t)
{
  oDrawing* drawing = GetDrawing();
  ClearPickMarks(drawing);
  // With the override at 1 and the drawing's mode at 0, this click picks a signal and the
  // drawing's setting stays 0.
  const int mode = fanoutModeOverride != -1 ? fanoutModeOverride : FanoutMode();
  if (mode == 0) {
    oAny* picked = PickObject(x, y, cLayerSet(), cLayerSet(), FanoutElementPickClass, FanoutPickKind, false);
    if (oElement* element = picked ? picked->ToElement() : nullptr)
      FanoutElement(element);
  } else if (mode == 1) {
    oAny* found = PickFanoutSignalObject(tPoint(x, y));
    if (oSignal* signal = found ? found->Signal() : nullptr)
      FanoutSignal(signal);
  }
  // The menu's choice was for this one click.
  fanoutModeOverride = -1;
  return csContinue;
}

void cCmdFanout::Suspend(bool takesCanvas)
{
  if (takesCanvas)
    UpdateFanoutPrompt();
  cCommand::Suspend(takesCanvas);
}

void cCmdFanout::Resume()
{
  // The nested command may have changed the board the engine holds.
  if (router)
    router->SetDesignChanged();
  cCommand::Resume();
}

// Also tells the router that its view of the design is out of date, as Resume does.
void cCmdFanout::LayerChanged()
{
  if (editorWindow)
    editorWindow->RefreshParameterBar();
  UpdateFanoutPrompt();
  if (router)
    router->SetDesignChanged();
  if (FanoutMode() == FanoutBgaMode) {
    if (editorWindow)
      editorWindow->QueueCommandWithName(cmdAuto, QStringLiteral("bga"));
    // Leaving the BGA mode here keeps the next layer change from queuing AUTO again.
    SetFanoutMode(0);
  }
}

oAny* cCmdFanout::PickFanoutSignalObject(tPoint point)
{
  return FindRouteStart(GetDrawing(), point, tObjectPredicate(),
                        [this](tPoint at) { return FindNearestAirwireInReach(at); });
}

oWire* cCmdFanout::FindNearestAirwireInReach(tPoint point)
{
  return FindNearestAirwire(GetDrawing(), point, tObjectPredicate(), true);
}

void cCmdFanout::FanoutElement(oElement* element)
{
  if (!router || !router->FanoutDevices({element}, GetDrawing()))
    Beep();
}

void cCmdFanout::FanoutSignal(oSignal* signal)
{
  if (!router || !router->FanoutSignals({signal}, GetDrawing()))
    Beep();
}

// An element wins over a signal when both were named. Both are forgotten afterwards, even if the
// router refused, so a second call does nothing.
void cCmdFanout::FanoutNamed()
{
  if (namedElement)
    FanoutElement(namedElement);
  else if (namedSignal)
    FanoutSignal(namedSignal);
  namedElement = nullptr;
  namedSignal = nullptr;
}
