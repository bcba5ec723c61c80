// The drawing: one open design file, the end of every object's owner chain.
#pragma once

#include "model/o_any.h"
#include "settings.h"

#include <functional>

class cDrawWindow;

class oDrawing : public oAny
{
public:
  explicit oDrawing(int mode = 0, oAny* owner = nullptr);
  oDrawing(const oDrawing& other) = default;

  KELVO_OBJECT_CAST(Drawing)

  cDrawingSettings& GetSettings() { return m_settings; }
  const cDrawingSettings& GetSettings() const { return m_settings; }
  cDrawWindow* GetWindow() const { return m_window; }
  // The undo log of the window that shows the drawing; null without a window.
  cUndoHandler* GetWindowUndoHandler() const;
  oAny* GetCurrentObject() const { return m_currentObject; }
  void SetCurrentObject(oAny* object) { m_currentObject = object; }

  // Content changes. Every change of the drawing's content passes through these.
  void ModifyObject(oAny* object, const std::function<void()>& change);
  oAny* AddObject(oAny* object, oAny* parent, oAny* before);
  void RemoveObject(oAny* object, bool keepEmptyOwner);
  void MoveObject(oAny* object, oAny* newOwner, bool keepEmptyOwner);

  // The objects the drawing holds directly.
  cObjectList* FindList(const oAny* object) override { return &m_objects; }
  cObjectListList GetChildLists() override { return {&m_objects}; }
  bool HasChild(const oAny* object) const override { return m_objects.Contains(object); }
  bool Empty() const override { return m_objects.Count() == 0; }

  oAny* Duplicate() const override { return new oDrawing(*this); }
  void Exchange(oAny* other) override;
  QString GetTypeName() const override { return QStringLiteral("Drawing"); }
  void WriteXml(cXmlWriter& writer) const override {}

private:
  cDrawingSettings m_settings;
  cObjectList m_objects;
  cDrawWindow* m_window = nullptr;
  oAny* m_currentObject = nullptr;
};

// Repaints an area of the canvas of a draw window.
void RepaintWindowArea(cDrawWindow* window, const cBox& area);
