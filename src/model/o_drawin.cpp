#include "model/o_drawin.h"

#include <utility>

oDrawing::oDrawing(int mode, oAny* owner) : oAny(owner), m_settings(mode)
{
}

cUndoHandler* oDrawing::GetWindowUndoHandler() const
{
  // No drawing is shown in a window yet: the canvas attaches its log here.
  return nullptr;
}

void oDrawing::Exchange(oAny* other)
{
  oDrawing* drawing = other->ToDrawing();
  if (!drawing)
    return;
  std::swap(m_settings, drawing->m_settings);
  std::swap(m_currentObject, drawing->m_currentObject);
}

void oDrawing::ModifyObject(oAny* object, const std::function<void()>& change)
{
  change();
  object->NotifyChanged(nullptr);
}

oAny* oDrawing::AddObject(oAny* object, oAny* parent, oAny* before)
{
  parent->BeforeChildInserted(object);
  object->SetOwner(parent);
  parent->Insert(object, before);
  parent->NotifyChanged(nullptr);
  parent->AfterChildInserted(object);
  return object->AfterInserted();
}

void oDrawing::RemoveObject(oAny* object, bool keepEmptyOwner)
{
  oAny* owner = object->Parent();
  if (!owner)
    return;
  owner->BeforeChildRemoved(object);
  owner->Take(object);
  owner->NotifyChanged(nullptr);
  owner->AfterChildRemoved(object);
  if (keepEmptyOwner)
    return;
  // An owner left empty goes too, up to the objects that stand on their own.
  if (owner->ToSchematic() || owner->ToEditable() || owner->ToModule() || owner->ToDrawing())
    return;
  if (owner->Parent() && owner->Empty())
    RemoveObject(owner, false);
}

void oDrawing::MoveObject(oAny* object, oAny* newOwner, bool keepEmptyOwner)
{
  RemoveObject(object, keepEmptyOwner);
  AddObject(object, newOwner, nullptr);
}

void RepaintWindowArea(cDrawWindow* window, const cBox& area)
{
  // The canvas repaints through its display device once editor windows exist.
}
