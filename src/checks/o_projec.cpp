#include "checks/o_projec.h"

#include "filelocation.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_net.h"
#include "model/o_schema.h"

#include <QFileInfo>

oProject::~oProject()
{
  SetBoard(nullptr);
  SetSchematic(nullptr);
}

oDrawing* oProject::Install(oDrawing*& slot, oDrawing* drawing)
{
  oDrawing* previous = slot;
  if (previous && previous->Parent() == this)
    previous->SetOwner(nullptr);
  slot = drawing;
  if (drawing)
    drawing->SetOwner(this);
  return previous;
}

oDrawing* oProject::SetBoard(oDrawing* board)
{
  return Install(m_board, board);
}

oDrawing* oProject::SetSchematic(oDrawing* schematic)
{
  return Install(m_schematic, schematic);
}

bool oProject::IsConsistent() const
{
  if (!m_board || !m_schematic)
    return false;
  if (!m_nameMatchRequired)
    return true;
  return QFileInfo(m_board->GetFilePath()).completeBaseName() == QFileInfo(m_schematic->GetFilePath()).completeBaseName();
}

oDrawing* oProject::GetPartnerDrawing(oAny* object)
{
  if (!object || !IsConsistent())
    return nullptr;
  oDrawing* drawing = object->GetOwnerDrawing();
  if (drawing == m_board)
    return m_schematic;
  if (drawing == m_schematic)
    return m_board;
  return nullptr;
}

oAny* oProject::GetPartnerObject(oAny* object, oAny* container)
{
  oDrawing* partner = GetPartnerDrawing(object);
  if (!partner)
    return nullptr;
  oAny* found = nullptr;
  if (const oBoard* board = partner->GetBoard()) {
    if (object->ToPart())
      found = board->FindElement(object->GetName());
    else if (object->ToNet())
      found = board->FindSignal(object->GetName());
  } else if (const oSchematic* schematic = partner->GetSchematic()) {
    if (object->ToElement()) {
      for (cObjectListIterator it(const_cast<cObjectList&>(schematic->GetParts())); oAny* part = it.Current(); it.Next())
        if (part->GetName() == object->GetName()) {
          found = part;
          break;
        }
    } else if (object->ToSignal()) {
      found = schematic->FindNet(object->GetName());
    }
  }
  if (found && container)
    container->Add(found);
  return found;
}

bool SendProjectEvent(oAny* object, int type, const QString& text1)
{
  cProjectEvent event(type, object);
  event.text1 = text1;
  return object->HandleEvent(event);
}

bool oProject::HandleEvent(cProjectEvent& event)
{
  if (event.type == peSuspendAnnotation) {
    ++m_suspendCount;
    return true;
  }
  if (event.type == peResumeAnnotation) {
    if (m_suspendCount > 0)
      --m_suspendCount;
    return true;
  }
  // A drawing that goes leaves its slot; the link itself is examined by the pair's
  // annotation code.
  if (event.type == peDrawingDestroyed) {
    if (event.object == m_board)
      m_board = nullptr;
    if (event.object == m_schematic)
      m_schematic = nullptr;
    return true;
  }
  if (event.type == peCollectUsedNames) {
    // The partner's answer sends the same event back up its own chain.
    static bool collecting = false;
    if (collecting || !event.sender)
      return false;
    oDrawing* partner = GetPartnerDrawing(event.sender);
    oAny* root = partner ? partner->GetRootObject() : nullptr;
    if (!root)
      return false;
    collecting = true;
    root->FillNameTables(event.object);
    collecting = false;
    return true;
  }
  // The annotation of the pair follows the events once it exists; while suspended it
  // takes none of them.
  return m_suspendCount > 0;
}
