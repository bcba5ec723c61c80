// Renaming the board's elements and signals after a module instance changed its name or
// name offset.
#include "model/o_schema.h"

#include "kelvoassert.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_elemen.h"
#include "model/o_modinst.h"
#include "model/o_signal.h"

#include <QString>

#include <algorithm>
#include <utility>
#include <vector>

// Carries a module instance's new name or offset over to the board, elements first and signals
// second. For the elements, a map from old to new names is collected from the parts and worked off
// in passes, so that no element takes a name another entry still holds. For the signals, the
// instance paths of the top schematic give old and new prefixes, which are swapped at the front of
// the signal names. The instance must already have its new values, with the former ones in a
// second instance object.
void oSchematicBase::MapElementNamesForModInst(cRenameMap& map, const oModInst* instance, const QString& oldName,
                                               int oldOffset) const
{
  CollectPartRenamesForModInst(map, instance, oldName, oldOffset);
}

void oSchematicBase::RenameElementsInPasses(oBoard* board, cRenameMap map, bool plain)
{
  // With A to B and B to C, A waits while B is a key; B becomes C and leaves the map, then A can
  // become B.
  while (!map.empty()) {
    bool progress = false;
    for (auto it = map.begin(); it != map.end();) {
      // A new name that another entry still holds waits until that one has moved on.
      if (it->second != it->first && map.count(it->second)) {
        ++it;
        continue;
      }
      // An entry whose names are equal, or whose element the board lacks, is simply dropped and
      // still counts as progress.
      if (oElement* element = it->second != it->first ? board->FindElement(it->first) : nullptr) {
        if (plain)
          element->SetName(it->second);
        else
          element->ChangeName(it->second);
      }
      it = map.erase(it);
      progress = true;
    }
    // A to B together with B to A would wait on each other forever.
    if (!progress)
      Abort(TR("Cycle in renaming elements due to modinst changes (%1 -> %2, ...)")
              .arg(map.begin()->first, map.begin()->second));
  }
}

void oSchematicBase::RenameForModInstChange(oBoard* board, const oModInst* instance, const oModInst* before,
                                            bool plain) const
{
  if (!board || !instance || !before)
    return;
  if (instance->GetName() != before->GetName() || instance->GetOffset() != before->GetOffset()) {
    cRenameMap map;
    MapElementNamesForModInst(map, instance, before->GetName(), before->GetOffset());
    RenameElementsInPasses(board, map, plain);
  }
  const oSchematic* top = GetTopSchematic();
  // Signal prefixes contain instance names only, so a changed offset alone ends here.
  if (instance->GetName() == before->GetName() || !top)
    return;
  // The instance names that a path puts in front of its signals, outermost first.
  cRenameMap prefixes;
  for (const cModInstPath& path : top->GetModInstPaths().GetPaths()) {
    if (std::find(path.begin(), path.end(), instance) == path.end())
      continue;
    QString now, then;
    // Paths are stored innermost first, hence the reverse walk: M1 renamed to M2 inside TOP maps
    // "TOP:M1:" to "TOP:M2:".
    for (auto step = path.rbegin(); step != path.rend(); ++step) {
      now += (*step)->GetName() + QLatin1Char(':');
      then += (*step == instance ? before->GetName() : (*step)->GetName()) + QLatin1Char(':');
    }
    prefixes[then] = now;
  }
  // Collected first, so that no signal is renamed while the list is being iterated.
  std::vector<std::pair<oAny*, QString>> renames;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetSignals())); oAny* signal = it.Current(); it.Next()) {
    const QString name = signal->GetName();
    // The search starts at 1, so a colon that is the first character does not make a prefix.
    if (name.indexOf(QLatin1Char(':'), 1) < 0)
      continue;
    const QString prefix = name.left(name.lastIndexOf(QLatin1Char(':')) + 1);
    const auto found = prefixes.find(prefix);
    if (found != prefixes.end())
      renames.emplace_back(signal, found->second + name.mid(prefix.size()));
  }
  for (const auto& [signal, name] : renames) {
    if (plain)
      signal->SetName(name);
    else
      signal->ChangeName(name);
  }
}
