// GROUP: define a group.
#pragma once

#include "commands/commands.h"
#include "model/o_any.h"

#include <QString>

#include <cstdint>
#include <vector>

class cDrawingSettings;
class oRectangle;
class oWire;

// The polygon of a group area while the user draws it: its corners in input order,
// shown as wires between consecutive corners. It never enters a file.
class cTempGroupObject : public oAnyPseudo
{
public:
  explicit cTempGroupObject(oAny* owner);

  void AddPoint(tPoint point) { m_points.push_back(point); }
  void ClearPoints() { m_points.clear(); }
  const std::vector<tPoint>& GetPoints() const { return m_points; }

  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation) override;
  cBox GetBoundingBox() const override;
  QString GetTypeName() const override { return QStringLiteral("TempGroupObject"); }

private:
  // The wire from one corner to the next, as it is shown.
  void MakeEdge(oWire& wire, size_t index) const;

  std::vector<tPoint> m_points;
};

// Where the last GROUP press happened: MOVE takes a dragged group up there.
extern tPoint LastGroupPoint;
// Set by the first click into empty space of a GROUP run (and by Escape in the editor
// window): the group has been dropped once, so the next click starts a polygon.
extern bool GroupDeselectionDone;

class cCmdGroup : public cCommand
{
public:
  cCmdGroup();
  ~cCmdGroup() override;

  void Finish() override;
  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;
  eCommandState RightClick(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState Release(int32_t x, int32_t y, uint32_t flags, cRotation rotation, int button) override;
  bool DragMove(int32_t x, int32_t y, uint32_t flags) override;
  void Reset(bool first, bool discard) override;
  bool RawMouseMove(tPoint point, uint32_t modifiers) override;
  void DeleteOuterCommand(bool force) override;

  // The states of a definition.
  enum eGroupState : int {
    gsNothing = 0,
    gsReplace = 1,
    gsAdd = 2,
    gsToggled = 3,
    gsAll = 4,
  };
  // Plain, design-block selection ("@CON") and its continuation in the partner
  // editor ("@@CON").
  enum eGroupMode : int {
    gmPlain = 0,
    gmDesignBlock = 1,
    gmPartnerContinuation = 2,
  };
  int GetState() const { return m_state; }
  int GetMode() const { return m_mode; }

private:
  // Creates the drawing's group over the current edit object when there is none.
  void EnsureGroup();
  // Makes the drawing's selection equal to the grouped objects.
  void UpdateSelection();
  eCommandState AddPolygonPoint(int32_t x, int32_t y, bool close, uint32_t flags);
  // Drops the area being defined; a non-empty message goes to the status line.
  void ResetDefinition(const QString& message);
  void ShowGroup();
  void DropGroup();
  // Grid snapping of command points: GROUP works with the raw pointer.
  void SetSnapping(bool on);
  // Groups the single object, or takes it out of the group (Ctrl clicks).
  void ToggleObject(oAny* object, uint32_t flags);
  void GroupWholeObject(oAny* object);
  void KeepTransferred();
  void QueueDesignBlockWrite(cEditorWindow* window);
  QString StartPrompt() const;
  QString DesignBlockPrompt(bool suspended) const;
  bool HasPolygonPoints() const;
  // The canvas outlines the drag rectangle from the press point to the pointer while
  // the button is held; hiding takes only the outline this command showed.
  void ShowDragBand(int32_t x, int32_t y);
  void HideDragBand();
  // What a rectangle or polygon that took in nothing says.
  QString EmptyGroupMessage() const;

  int32_t m_pressX = 0;
  int32_t m_pressY = 0;
  oAny* m_picked = nullptr;
  oWire* m_rubberWire = nullptr;
  oRectangle* m_rectangle = nullptr;
  cTempGroupObject* m_polygon = nullptr;
  bool m_stop = false;
  bool m_bandShown = false;
  bool m_snappingOff = false;
  bool m_definitionCounted = false;
  int m_mode = gmPlain;
  int m_state = gsNothing;
  cRotation m_savedRotation;
};
