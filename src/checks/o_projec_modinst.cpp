// The project's annotation of module instances: a placed instance brings the elements
// and connections of every part it reaches, a removed one takes them and its signals
// away, a renamed or re-offset one renames them, and a new module variant gives its
// elements the values, populate flags and attributes of that variant.
#include "checks/o_projec.h"

#include "model/o_attribute.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_instan.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_part.h"
#include "model/o_pinref.h"
#include "model/o_schema.h"
#include "model/o_signal.h"
#include "model/o_variant.h"

#include <QSet>
#include <QString>

#include <vector>

// Asks the schematic for the hierarchical parts reached through this instance, keyed by the
// element name each one has on the board. The elements are made in a first pass and connected in a
// second, because AddContactRefsForPin looks its element up by name and returns without a word
// when the board lacks it.
void oProject::RepeatModInstInserted(cProjectEvent& event)
{
  oModInst* instance = event.object ? event.object->ToModInst() : nullptr;
  oSchematic* schematic = Schematic();
  if (!instance || !instance->GetModule() || !schematic || !Board())
    return;
  cHierarchicalPartMap map;
  schematic->CollectHierarchicalParts(map, nullptr, instance, nullptr);
  // One part can stand in the map under several paths, so the set keeps it once. Each pin
  // reference is then repeated a single time, and RepeatPinRefAdded works out the paths through
  // the instance by itself.
  QSet<const oPart*> parts;
  for (const auto& entry : map) {
    CreateElementsForPart(entry.second.part, entry.first, entry.second.variant);
    parts.insert(entry.second.part);
  }
  for (const oPinRef* pinRef : schematic->GetAllPinRefs())
    if (pinRef->GetInstance() && parts.contains(pinRef->GetInstance()->GetPart()))
      RepeatPinRefAdded(pinRef, instance);
}

// Removes the elements by their hierarchical names first, then the signals by name prefix. An
// instance without a module skips the element step but still loses its prefixed signals.
void oProject::RepeatModInstRemoved(cProjectEvent& event)
{
  oModInst* instance = event.object ? event.object->ToModInst() : nullptr;
  oSchematic* schematic = Schematic();
  oBoard* board = Board();
  if (!instance || !schematic || !board)
    return;
  if (instance->GetModule()) {
    cHierarchicalPartMap map;
    schematic->CollectHierarchicalParts(map, nullptr, instance, nullptr);
    for (const auto& entry : map)
      if (oElement* element = board->FindElement(entry.first)) {
        element->Redraw(IdentityTransformation, nullptr);
        board->RemoveChild(element);
      }
  }
  // The colon belongs to the prefix: for an instance M1, "M1:N1" and "M1:M2:N1" match, while
  // "M10:N1" and a top-level "M1" do not.
  const QString prefix = instance->GetName() + QLatin1Char(':');
  // Gathered first and removed afterwards, because removing a child while the iterator walks the
  // signal list would change that list under it.
  std::vector<oAny*> doomed;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetSignals())); oAny* signal = it.Current(); it.Next())
    if (signal->GetName().startsWith(prefix, Qt::CaseSensitive))
      doomed.push_back(signal);
  for (oAny* signal : doomed) {
    signal->Redraw(IdentityTransformation, nullptr);
    board->RemoveChild(signal);
  }
}

// The old name and offset exist only in the copy that travels as the second object, so without it
// nothing can be renamed.
void oProject::RepeatModInstRename(cProjectEvent& event)
{
  oModInst* instance = event.object ? event.object->ToModInst() : nullptr;
  const oModInst* before = event.object2 ? event.object2->ToModInst() : nullptr;
  oSchematic* schematic = Schematic();
  oBoard* board = Board();
  if (instance && before && schematic && board)
    schematic->RenameForModInstChange(board, instance, before, false);
}

// Works on elements that are already there and creates none; a part without variant entries is
// passed over, as the module variant has no entry to choose for it.
void oProject::RepeatModInstVariant(cProjectEvent& event)
{
  oModInst* instance = event.object ? event.object->ToModInst() : nullptr;
  const oModInst* before = event.object2 ? event.object2->ToModInst() : nullptr;
  oSchematic* schematic = Schematic();
  oBoard* board = Board();
  if (!instance || !before || !schematic || !board || !instance->GetModule())
    return;
  cHierarchicalPartMap map;
  schematic->CollectHierarchicalParts(map, nullptr, instance, nullptr);
  for (const auto& entry : map) {
    const oPart* part = entry.second.part;
    oElement* element = board->FindElement(entry.first);
    if (!part || part->GetVariants().IsEmpty() || !element)
      continue;
    const oVariant* variant = entry.second.variant;
    element->ChangeValue(part->GetValue(variant));
    element->ChangePopulate(part->GetPopulate(variant));
    // The entry that applied before comes from the variant definition of the copy. It stays null
    // when the instance had none, and the attributes are then read without a variant entry.
    const oVariant* old = before->GetVariantDef() ? part->FindVariantOfDef(before->GetVariantDef()) : nullptr;
    const QHash<QString, QString> oldAttributes = part->GetAllAttributes(false, old);
    const QHash<QString, QString> newAttributes = part->GetAllAttributes(false, variant);
    // Only names that drop out are taken off. With old attributes A and B and new ones B and C,
    // the text of A goes here, and the loop below sets B and C.
    for (auto it = oldAttributes.cbegin(); it != oldAttributes.cend(); ++it)
      if (!newAttributes.contains(it.key()))
        if (oAttribute* attribute = element->FindAttribute(it.key(), false))
          RemoveAttributeText(element, attribute);
    for (auto it = newAttributes.cbegin(); it != newAttributes.cend(); ++it)
      element->SetAttribute(it.key(), it.value());
  }
}

void oProject::AnnotateModuleInstances(cProjectEvent& event)
{
  switch (event.type) {
  case peModInstAdded: RepeatModInstInserted(event); break;
  case peModInstRemoving: RepeatModInstRemoved(event); break;
  case peModInstRenamed: RepeatModInstRename(event); break;
  case peModInstVariantChanged: RepeatModInstVariant(event); break;
  default: break;
  }
}
