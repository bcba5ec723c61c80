// MITER: cut the corner where two straight wires meet. The press on the joint finds
// the wires taking part and lets the bend compute the shortened wires and the miter
// wire with the drawing's miter radius and style; dragging away from the joint sets
// the radius with the mouse; the release puts the bend's wires in place of the joint's
// wires in one undo step. A press in the middle of an earlier miter wire between two
// straight wires computes that miter again.
#pragma once

#include "commands/commands.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class oBend;
class oStructured;
class oWire;

class cCmdMiter : public cCommand
{
public:
  cCmdMiter();
  ~cCmdMiter() override;

  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState RightClick(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState Release(int32_t x, int32_t y, uint32_t flags, cRotation rotation, int button) override;
  bool DragMove(int32_t x, int32_t y, uint32_t flags) override;
  void Reset(bool first, bool discard) override;
  void LayerChanged() override;

  bool IsPending() const { return m_joint != nullptr; }
  bool IsDragging() const { return m_dragging; }
  oBend* GetBend() const { return m_bend.get(); }
  const std::vector<oWire*>& GetJointWires() const { return m_wires; }

private:
  // Finds the wires of the joint at the point and computes the miter; false when the
  // joint cannot be mitered.
  bool Prepare(oAny* picked, int32_t x, int32_t y);
  bool ComputeMiter();
  // The joint's wires vanish from the canvas while the bend shows what replaces them.
  void HideJoint(bool hide);
  void DropPending();

  oAny* m_joint = nullptr;
  oStructured* m_owner = nullptr;
  std::vector<oWire*> m_wires;
  int m_first = -1;
  int m_second = -1;
  bool m_dragging = false;
  bool m_hidden = false;
  std::unique_ptr<oBend> m_bend;
};
