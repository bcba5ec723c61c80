// RIPUP: ripup routed tracks to airwires, by signal names, by clicks in one of the
// drawing's ripup modes, or for the group. The ripping up itself is RipupToolUtils'.
#pragma once

#include "commands/commands.h"
#include "model/o_multip.h"

#include <QString>

class oAny;
class oDrawing;
class oSignal;

class cCmdRipup : public cCommand
{
public:
  // The drawing's ripup modes, as the SET option "Ripup_Mode" names them.
  enum eMode {
    rmDefault = 0,
    rmConnected = 1,
    rmConnectedSameLayer = 2,
    rmSignal = 3,
    rmElementElement = 4,
    rmAll = 5,
    rmAllPolygons = 6,
  };

  cCmdRipup();
  ~cCmdRipup() override;

  void Finish() override;
  eCommandState Start() override;
  eCommandState AfterParameters() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState RightClick(int32_t x, int32_t y, uint32_t flags) override;
  void KeyPress(int key, uint32_t modifiers) override;

  // The parameter bar's "All visible polygons": drops the fill of every signal polygon
  // on a shown layer, without asking and without an undo step, then ResetMode.
  void RipupVisiblePolygons();
  // The parameter bar's "All signal": asks, rips up as the end of the command does,
  // then ResetMode.
  void RipupAllSignals();
  void ResetMode();

  // The mode of the next click only, chosen by the text of an entry of the object
  // context menu's "Ripup" submenu; -1 when unset. Other texts leave it.
  static int ripupModeOverride;
  static void SetRipupModeFromMenu(const QString& text);

  // The property inspector's quick actions, on the drawing's selection; no running
  // command is needed.
  static bool QuickRipupObjects(oDrawing* drawing);
  static bool QuickRipupConnectedCopper(oDrawing* drawing, bool sameLayerOnly);
  static bool QuickRipupBetweenComponents(oDrawing* drawing);
  static bool QuickRipupSignals(oDrawing* drawing);

  // The prompt of a mode, as the parameter bar also shows it; empty for 5 and 6.
  static QString ModePrompt(int mode);
  oAny* GetHeldElement() const { return heldElement; }

private:
  int StoredMode() const;
  void StoreMode(int mode);
  void ShowModePrompt(int mode);
  void CycleMode(bool backwards);
  QString GroupHint() const;
  void MarkAllSignals(bool on);
  void ExcludeSignal(oSignal* signal);
  void ShowHighlight();
  void ClearHighlight();
  void RipupMarkedSignals(unsigned mask);
  void RipupFinalPass();
  void SetRunFlags(uint16_t flags);

  bool haveSecondElement = false;
  oAny* heldElement = nullptr;
  bool awaitingFirstSignal = true;
  bool excludeMode = false;
  bool polygonsOnly = false;
  oContainer highlightSet;
};
