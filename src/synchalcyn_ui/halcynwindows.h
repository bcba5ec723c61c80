// The windows of the link with the mechanical CAD product in their least form: the
// publish window for a board's team space and the sync window for its link state.
// Both are modal dialogs around the board's model; what they send and fetch is the
// link's own work and comes with it.
#pragma once

#include "dialogs/u_dialog.h"

class QWidget;
class oHalcynSyncModel;
class oHalcynTeamModel;

class cPublishHalcynWindow : public cDialog
{
  Q_OBJECT
public:
  cPublishHalcynWindow(oHalcynTeamModel* model, QWidget* parent);
  oHalcynTeamModel* GetModel() const { return model; }

private:
  oHalcynTeamModel* model;
};

class cSyncHalcynWindow : public cDialog
{
  Q_OBJECT
public:
  cSyncHalcynWindow(oHalcynSyncModel* model, QWidget* parent);
  oHalcynSyncModel* GetModel() const { return model; }

private:
  oHalcynSyncModel* model;
};
