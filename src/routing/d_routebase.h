// The base of every command that lays copper tracks in a board, and the rubber-band
// line with which a route command picks several routable objects at once.
#pragma once

#include "commands/commands.h"
#include "geometry/primitiv.h"

#include <vector>

class cDrawWindow;
class cLayerSet;
class oAny;
class oContainer;
class oWire;

// While a route command exists the display shows without high contrast; the command
// takes the raw mouse, and SPACE steps through the route layers (1 to 16).
class cCmdRouteBase : public cCommand
{
  Q_OBJECT
public:
  cCmdRouteBase();
  ~cCmdRouteBase() override;

  // Presses, moves and releases reach the raw handlers; a typed point reaches the
  // left-press handler through Click.
  bool WantsRawMouse(const cEvent& entry) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  void KeyPress(int key, uint32_t modifiers) override;
  void Suspend(bool takesCanvas) override;
  void Resume() override;

  // The route-command operations, in slot order.
  virtual void UpdatePrompt() = 0;
  virtual void SpaceWithCtrl(uint32_t modifiers);
  virtual void Space(uint32_t modifiers);
  virtual void GetLayerChoices(cLayerSet& choices);
  virtual void ChangeRouteLayer(int layer);

  // The next (forward) or previous layer of the set after the from layer that is
  // available (defined and shown), cyclically; the from layer itself when it is the
  // only one. A set without an available layer is searched once and gives the from
  // layer back.
  int StepRouteLayer(const cLayerSet& choices, int fromLayer, bool forward) const;
  // Makes the next or previous available usable route layer current.
  void StepCurrentLayer(bool forward);
  // The command's layers that are route layers.
  cLayerSet GetUsableRouteLayers() const;

protected:
  // The user's high-contrast switch when the command was made.
  int savedHighContrast = 0;

private:
  void ApplyHighContrast(bool on);
};

// A line drawn across routable objects; the objects of signals whose copper it crosses
// on the current layer are highlighted and can be taken.
class cSelectLine
{
public:
  explicit cSelectLine(cDrawWindow* window);
  ~cSelectLine();
  cSelectLine(const cSelectLine&) = delete;
  cSelectLine& operator=(const cSelectLine&) = delete;

  // Starts a new line at the point; a line still drawn is a programming error and is
  // replaced.
  void Begin(tPoint point);
  // Moves the line's second end and selects what it crosses.
  void Update(tPoint point, uint32_t modifiers);
  // The selected objects that belong to a signal, in selection order; the line goes.
  std::vector<oAny*> TakeSelection();
  // Removes the line and the highlight, and empties the selection.
  void Clear();

  const oWire* GetLine() const { return selectLine; }
  const oContainer* GetSelection() const { return selection; }

private:
  cDrawWindow* window = nullptr;
  oWire* selectLine = nullptr;
  oContainer* selection = nullptr;
};
