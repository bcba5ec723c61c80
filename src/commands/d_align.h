// ALIGN: align objects. The objects of the group line up on a common edge or centre
// line, spread with equal gaps, or snap to the grid, as the parameter bar's align mode
// chooses; each choice is one undo step.
#pragma once

#include "commands/commands.h"

#include <Qt>
#include <QString>

#include <functional>
#include <memory>

class cItemArranger;
class oAny;
class oDrawing;

// The keyboard modifiers held at this moment, as the window system tells; a test may
// answer in its place. Answers the hook it replaces.
using cModifierQuery = std::function<Qt::KeyboardModifiers()>;
cModifierQuery SetModifierQueryHook(cModifierQuery hook);

class cCmdAlign : public cCommand
{
public:
  enum : int {
    amGrid = 0,
    amLeft = 1,
    amTop = 2,
    amRight = 3,
    amBottom = 4,
    amCentersX = 5,
    amCentersY = 6,
    amDistributeHorizontally = 7,
    amDistributeVertically = 8,
    amNone = 9,
  };

  cCmdAlign();
  ~cCmdAlign() override;

  eCommandState Start() override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  void Reset(bool first, bool discard) override;
  // A change of the drawing's parameters: the align mode is applied.
  void LayerChanged() override;

  // The members of the drawing's group become the items; ends the command without one.
  eCommandState CollectItems();
  // The drawing's align mode, applied.
  void TrackMouse();
  // The arrangement of the mode, in one undo step.
  void Arrange();
  int GetMode() const { return m_mode; }
  cItemArranger* GetArranger() const { return m_arranger.get(); }

private:
  void Collect(oAny* container, bool withShift);

  int m_mode = amNone;
  std::unique_ptr<cItemArranger> m_arranger;
};

// Whether ALIGN moves the object in the drawing: elements, texts, vias, holes and gate
// instances; pads and SMDs while a package is edited, pins while a symbol is; with Shift
// held also wires, parts and the further objects it can carry. Without the flag the
// keyboard is asked whether Shift is held now.
bool IsAlignableObject(const oAny* object, const oDrawing* drawing, bool withShift);
bool IsAlignableObject(const oAny* object, const oDrawing* drawing);

// The arrangement of the mode applied to the drawing's group, as the ALIGN command
// makes it; the drawing's align mode is the same afterwards.
void AlignGroupOfDrawing(oDrawing* drawing, int mode);
