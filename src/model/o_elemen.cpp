#include "model/o_elemen.h"

#include "model/o_board.h"

bool oElement::SetLocked(bool on)
{
  if (m_locked == on)
    return false;
  ModifyObjectUndoable(this, [this, on] { m_locked = on; });
  return true;
}

bool oElement::HasContactRefs() const
{
  oBoard* board = GetBoard();
  if (!board)
    return false;
  for (cObjectList* list : board->GetChildLists())
    for (cObjectListIterator boardSignals(*list); oAny* candidate = boardSignals.Current(); boardSignals.Next()) {
      if (!candidate->ToSignal())
        continue;
      for (cObjectList* refs : candidate->GetChildLists())
        for (cObjectListIterator it(*refs); oAny* ref = it.Current(); it.Next()) {
          const oAny* contact = ref->ToContactRef() ? ref->GetReferencedContact() : nullptr;
          for (const oAny* owner = contact; owner; owner = owner->Parent())
            if (owner == this)
              return true;
        }
    }
  return false;
}
