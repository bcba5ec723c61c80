/*
 * Refills a shared name table from the contacts or pins that exist now, then lets the table choose
 * the next free name. Both Fill functions return a reference to the shared table itself, so a
 * later fill replaces the names a caller still sees through it.
 */
#include "commands/contactnames.h"

#include "geometry/nametable.h"
#include "model/o_any.h"
#include "model/o_list.h"
#include "model/o_multip.h"
#include "model/o_macro.h"
#include "model/o_pin.h"
#include "model/o_symbol.h"

#include <QList>

cNameTable& FillContactNamePool(const oPackage& package)
{
  cNameTable& pool = PadNameTable();
  // The pool is shared by every package; only the seed belongs to the user.
  pool.Reset(false);
  // The const_cast only satisfies the iterator's parameter; the walk just reads. Children that are
  // no contact are passed over, so their names do not block a contact's name.
  for (cObjectListIterator it(const_cast<cObjectList&>(package.GetChildren())); oAny* child = it.Current(); it.Next())
    if (child->ToContact())
      pool.MakeNextFreeName(child->GetName(), QString(), false);
  return pool;
}

cNameTable& FillPinNamePool(const oSymbol& symbol)
{
  cNameTable& pool = PinNameTable();
  pool.Reset(false);
  for (const oPin* pin : symbol.GetPins())
    pool.MakeNextFreeName(pin->GetName(), QString(), false);
  return pool;
}

QString NextFreeContactName(const oPackage& package)
{
  return FillContactNamePool(package).MakeNextFreeName(QString(), QString(), false);
}

QString NextFreePinName(const oSymbol& symbol)
{
  return FillPinNamePool(symbol).MakeNextFreeName(QString(), QString(), false);
}
