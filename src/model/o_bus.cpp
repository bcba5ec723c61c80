#include "model/o_bus.h"

#include "geometry/busnames.h"

void oBus::RenameMember(const QString& oldName, const QString& newName)
{
  cBusName busName(name);
  if (!busName.Parse())
    return;
  ChangeFieldUndoable(this, name, busName.ComposeText(oldName, newName, QString()));
}
