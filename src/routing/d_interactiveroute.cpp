#include "routing/d_interactiveroute.h"

#include "model/layerset.h"
#include "routing/obstrhandler.h"
#include "routing/routepath.h"

cCmdInteractiveRoute::cCmdInteractiveRoute()
    : failIndicator(std::make_unique<cFailIndicator>()), snapIndicator(std::make_unique<cSnapIndicator>())
{
}

cCmdInteractiveRoute::~cCmdInteractiveRoute()
{
  indicators.Clear();
  pseudo.Clear();
}

cCommand::eCommandState cCmdInteractiveRoute::Start()
{
  return NotAvailable();
}

cCommand::eCommandState cCmdInteractiveRoute::WordParameter(const QString& text)
{
  return cCmdRouteBase::WordParameter(text);
}

void cCmdInteractiveRoute::Suspend(bool takesCanvas)
{
  cCmdRouteBase::Suspend(takesCanvas);
}

void cCmdInteractiveRoute::Resume()
{
  cCmdRouteBase::Resume();
}

bool cCmdInteractiveRoute::RawMiddleRelease(tPoint, uint32_t)
{
  return false;
}

bool cCmdInteractiveRoute::RawRightPress(tPoint, uint32_t)
{
  return false;
}

void cCmdInteractiveRoute::KeyPress(int key, uint32_t modifiers)
{
  cCmdRouteBase::KeyPress(key, modifiers);
}

void cCmdInteractiveRoute::LayerChanged() {}

bool cCmdInteractiveRoute::IsEmptyHanded()
{
  return !IsRouting();
}

bool cCmdInteractiveRoute::IsChoosingObject()
{
  return false;
}

void cCmdInteractiveRoute::SpaceWithCtrl(uint32_t modifiers)
{
  cCmdRouteBase::SpaceWithCtrl(modifiers);
}

void cCmdInteractiveRoute::Space(uint32_t modifiers)
{
  cCmdRouteBase::Space(modifiers);
}

void cCmdInteractiveRoute::GetLayerChoices(cLayerSet& choices)
{
  cCmdRouteBase::GetLayerChoices(choices);
}

void cCmdInteractiveRoute::ChangeRouteLayer(int) {}

bool cCmdInteractiveRoute::FlipBend()
{
  return false;
}

void cCmdInteractiveRoute::SetUndoRecording(bool) {}

void cCmdInteractiveRoute::SuspendChanged(bool, bool) {}

void cCmdInteractiveRoute::ShowNextLayerPrompt() {}

oVia* cCmdInteractiveRoute::PlaceEndVia(oSignal*, tPoint, uint8_t)
{
  return nullptr;
}

bool cCmdInteractiveRoute::CanPlaceViaAt(oSignal*, tPoint&)
{
  return true;
}

void cCmdInteractiveRoute::CheckRouteEnds() {}

bool cCmdInteractiveRoute::SnapToSignal(oSignal*, tPoint&, uint32_t, bool)
{
  return false;
}

void cCmdInteractiveRoute::ShowFailIndicator(tPoint, tPoint) {}

void cCmdInteractiveRoute::HideFailIndicator() {}

void cCmdInteractiveRoute::ShowSnapIndicator(tPoint) {}

void cCmdInteractiveRoute::HideSnapIndicator() {}

void cCmdInteractiveRoute::ApplyAutoWidthAndDrill(oSignal*, tPoint, uint32_t) {}

void cCmdInteractiveRoute::ApplyClassMinimums(oSignal*) {}

void cCmdInteractiveRoute::ReplayMouseMove() {}

tPoint cCmdInteractiveRoute::GetConnectionPoint(oAny*, tPoint point, uint32_t, bool)
{
  return point;
}

void cCmdInteractiveRoute::ShowIndicator(oAny*) {}

void cCmdInteractiveRoute::HideIndicator(oAny*) {}
