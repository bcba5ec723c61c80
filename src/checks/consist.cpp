#include "checks/consist.h"

#include "cstools.h"
#include "kelvorc.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_macro.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_signal.h"

cConsistencyChecker::cConsistencyChecker(oDrawing* boardDrawing, oDrawing* schematicDrawing)
{
  oAny* boardRoot = boardDrawing ? boardDrawing->GetRootObject() : nullptr;
  oAny* schematicRoot = schematicDrawing ? schematicDrawing->GetRootObject() : nullptr;
  board = boardRoot ? boardRoot->ToBoard() : nullptr;
  schematic = schematicRoot ? schematicRoot->ToSchematic() : nullptr;
}

void cConsistencyChecker::CollectParts()
{
  for (cObjectListIterator it(const_cast<cObjectList&>(schematic->GetParts())); oAny* part = it.Current(); it.Next()) {
    tPartEntry entry;
    entry.part = part->ToPart();
    schParts.insert(part->GetName(), entry);
  }
}

void cConsistencyChecker::CollectElements()
{
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetElements())); oAny* object = it.Current();
       it.Next()) {
    tElementEntry entry;
    entry.element = object->ToElement();
    const oPackage* package = entry.element->GetPackage();
    if (package && package->HasContacts())
      entry.flags |= HasContacts;
    if (entry.element->HasContactRefs())
      entry.flags |= InSignal;
    brdElements.insert(object->GetName(), entry);
  }
}

void cConsistencyChecker::MatchParts()
{
  const bool ignorePackages = KelvoRc.GetInt(QStringLiteral("Cmd.Replace.IgnoreSchematicInBoard"), 0) != 0;
  int matches = 0;
  for (auto part = schParts.begin(); part != schParts.end(); ++part) {
    auto element = brdElements.find(part.key());
    if (element == brdElements.end()) {
      part->flags |= Missing;
      continue;
    }
    const oDevice* device = part->part->GetDevice();
    const oPackage* own = device ? device->GetPackage() : nullptr;
    const oAny* placed = element->element->GetPackage();
    const bool differs = own ? !ignorePackages && own != placed && !(placed && own->Equals(placed))
                             : (element->flags & HasContacts) != 0;
    if (differs) {
      part->flags |= PackageDiffers;
      element->flags |= PackageDiffers;
    }
    element->flags |= Matched;
    ++matches;
  }
  if (matches < brdElements.size())
    for (tElementEntry& entry : brdElements)
      if (!(entry.flags & Matched))
        entry.flags |= Missing;
}

bool cConsistencyChecker::RunConsistencyCheck()
{
  if (!board || !schematic)
    return false;
  cBusyCursor busy;
  CollectParts();
  CollectElements();
  MatchParts();
  for (const tPartEntry& entry : schParts) {
    const oDevice* device = entry.part->GetDevice();
    if ((entry.flags & Missing) && device && device->GetPackage())
      return false;
  }
  for (const tElementEntry& entry : brdElements) {
    const uint32_t unmatchedConnected = Missing | HasContacts | InSignal;
    if ((entry.flags & unmatchedConnected) == unmatchedConnected || (entry.flags & PackageDiffers))
      return false;
  }
  return true;
}
