// Pasting a whole schematic or module into another: library content, modules, variant
// definitions, parts, groups and sheets, with the copy context's maps leading the sheet
// copies from the source's objects to the new ones.
#include "model/o_schema.h"

#include "checks/o_projec.h"
#include "commands/cutpaste.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "geometry/nametable.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_librar.h"
#include "model/o_module.h"
#include "model/o_package3d.h"
#include "model/o_part.h"
#include "model/o_schematicgroup.h"
#include "model/o_sheet.h"
#include "model/o_variant.h"
#include "settings.h"

#include <QHash>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace SchematicPaste {

std::vector<oAny*> Entries(const cObjectList& list)
{
  std::vector<oAny*> entries;
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
    entries.push_back(object);
  return entries;
}

// Puts the buffer's map pointers back as they were when the copy that replaced them
// ends, so that the buffer never points to the copy's locals afterwards.
class cMapRestorer
{
public:
  explicit cMapRestorer(cGroupBuffer& buffer)
    : m_buffer(buffer), m_package3dMap(buffer.package3dMap), m_deviceMap(buffer.deviceMap),
      m_gateMap(buffer.gateMap), m_partMap(buffer.partMap), m_moduleMap(buffer.moduleMap),
      m_groupMap(buffer.groupMap), m_variantMap(buffer.variantMap)
  {
  }
  ~cMapRestorer()
  {
    m_buffer.package3dMap = m_package3dMap;
    m_buffer.deviceMap = m_deviceMap;
    m_buffer.gateMap = m_gateMap;
    m_buffer.partMap = m_partMap;
    m_buffer.moduleMap = m_moduleMap;
    m_buffer.groupMap = m_groupMap;
    m_buffer.variantMap = m_variantMap;
  }
  cMapRestorer(const cMapRestorer&) = delete;
  cMapRestorer& operator=(const cMapRestorer&) = delete;

private:
  cGroupBuffer& m_buffer;
  QHash<oPackage3d*, oPackage3d*>* m_package3dMap;
  QHash<oDevice*, oDevice*>* m_deviceMap;
  QHash<oGate*, oGate*>* m_gateMap;
  QHash<oPart*, oPart*>* m_partMap;
  QHash<oModule*, oModule*>* m_moduleMap;
  QHash<oBaseGroup*, oBaseGroup*>* m_groupMap;
  QHash<oVariantDef*, oVariantDef*>* m_variantMap;
};

// The name a pasted module takes beside a different one of its name: the name, "$" and
// the first letter that gives a free name, with one more "$" after each run to Z.
QString FreeModuleName(const oSchematic& schematic, const QString& name)
{
  for (QString dollars = QStringLiteral("$");; dollars += QLatin1Char('$'))
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      const QString candidate = name + dollars + QLatin1Char(letter);
      if (!schematic.FindModule(candidate))
        return candidate;
    }
}

bool MovesAway(const cTransformation& transformation)
{
  // A transformation with an origin shifts by the offset minus the origin: a paste
  // clicked on its own reference point stays where it was.
  const int64_t dx = int64_t(transformation.offsetX) - (transformation.hasOrigin ? transformation.originX : 0);
  const int64_t dy = int64_t(transformation.offsetY) - (transformation.hasOrigin ? transformation.originY : 0);
  return dx != 0 || dy != 0;
}

// A sheet that was added tells the editor window that shows the drawing.
void AnnounceNewSheet(const oSheet* sheet)
{
  const cDrawWindow* window = sheet->GetDrawWindow();
  if (cEditorWindow* editor = window ? window->GetEditorWindow() : nullptr)
    editor->EmitSheetOrganisation(SheetInserted, cSheetID(), sheet->GetSheetID());
}

} // namespace SchematicPaste

void oSchematicBase::ClearForCopy()
{
  for (cObjectList* list : GetChildLists())
    list->Unshare();
  m_ownNameTables.reset();
  m_simulateDialog = nullptr;
}

void oSchematicBase::CopyContentFrom(cGroupBuffer& buffer, oAny* source, const cTransformation& transformation)
{
  using SchematicPaste::Entries;
  const oSchematicBase* from = source ? source->ToSchematicBase() : nullptr;
  if (!from)
    return;
  SchematicPaste::cMapRestorer restorer(buffer);
  const bool moduleSource = from->ToModule() && from->ToModule() != buffer.targetModule;

  QHash<oVariantDef*, oVariantDef*> variants;
  for (oAny* object : Entries(from->GetVariantDefs())) {
    oVariantDef* definition = FindVariantDef(object->GetName());
    if (!definition) {
      definition = new oVariantDef(nullptr);
      definition->SetName(object->GetName());
      Add(definition);
    }
    variants.insert(object->ToVariantDef(), definition);
  }
  buffer.variantMap = &variants;

  // One sheet pasted at another place lands on the sheet being edited.
  const bool singleSheetMoved = from->ToSchematic() && from->GetSheetCount() == 1 &&
                                (buffer.intoCurrentSheet || SchematicPaste::MovesAway(transformation));

  QHash<oPart*, oPart*> parts;
  // Each name is taken from the tables as it is made, so that they need no new filling
  // for the next part.
  std::optional<cSchematicNameTablesHold> namesHeld;
  if (!buffer.keepNames)
    namesHeld.emplace();
  for (oAny* object : Entries(from->GetParts())) {
    const oPart* original = object->ToPart();
    oPart* copy = original->CopyTo(IdentityTransformation)->ToPart();
    if (!buffer.keepNames)
      copy->SetName(GetNextFreeName(copy, original->GetName(), original->GetName()));
    copy->SetDevice(cGroupBuffer::Lookup(buffer.deviceMap, original->GetDevice()));
    for (oAny* entry : Entries(copy->GetVariants())) {
      oVariant* variant = entry->ToVariant();
      variant->Init(cGroupBuffer::Lookup(buffer.variantMap, variant->GetDefinition()), variant->GetPopulate(),
                    variant->GetValue(), variant->GetTechnology());
    }
    copy->SetPackage3d(cGroupBuffer::Lookup(buffer.package3dMap, original->GetPackage3d()));
    Add(copy);
    parts.insert(const_cast<oPart*>(original), copy);
    copy->Redraw(IdentityTransformation, nullptr);
  }
  namesHeld.reset();
  buffer.partMap = &parts;

  QHash<oBaseGroup*, oBaseGroup*> groups;
  std::vector<std::pair<oAny*, std::vector<oAny*>>> memberships;
  const auto noteMember = [&memberships](oAny* group, oAny* copy) {
    for (auto& entry : memberships)
      if (entry.first == group) {
        entry.second.push_back(copy);
        return;
      }
    memberships.emplace_back(group, std::vector<oAny*>{copy});
  };
  for (oAny* object : Entries(from->GetGroups())) {
    oAny* copy = object->CopyTo(transformation);
    // Group names are made anew whatever keep names says: a group of the name would
    // take the pasted members into itself.
    copy->SetName(GetNextFreeName(copy, QString(""), object->GetName()));
    Add(copy);
    if (object->IsGroupableType())
      for (oAny* group : object->GetGroupRefs())
        noteMember(group, copy);
    groups.insert(object->ToBaseGroup(), copy->ToBaseGroup());
    copy->Redraw(IdentityTransformation, nullptr);
  }
  buffer.groupMap = &groups;
  for (const auto& entry : memberships)
    if (oBaseGroup* target = cGroupBuffer::Lookup(buffer.groupMap, entry.first->ToBaseGroup()))
      for (oAny* copy : entry.second)
        target->AddObject(copy);

  if ((buffer.keepNames && !singleSheetMoved) || moduleSource) {
    for (oAny* object : Entries(from->GetSheets())) {
      auto* sheet = new oSheet(nullptr);
      sheet->SetDescription(object->ToSheet()->GetDescription());
      Add(sheet);
      sheet->CopyContentFrom(buffer, object, transformation);
      if (cUndoHandler* undo = GetUndoHandler())
        undo->AddSheetChangeEvent(nullptr, sheet);
      SchematicPaste::AnnounceNewSheet(sheet);
    }
    return;
  }
  const oDrawing* drawing = GetOwnerDrawing();
  oSheet* current = drawing ? drawing->GetCurrentSheet() : nullptr;
  if (current && from->GetSheet(1))
    current->CopyContentFrom(buffer, from->GetSheet(1), transformation);
}

void oSchematic::CopyContentFrom(cGroupBuffer& buffer, oAny* source, const cTransformation& transformation)
{
  using SchematicPaste::Entries;
  const oSchematic* from = source ? source->ToSchematic() : nullptr;
  if (!from && source && source->ToModule() && source->Parent())
    from = source->Parent()->ToSchematic();
  if (!from)
    return;
  SchematicPaste::cMapRestorer restorer(buffer);
  if (buffer.sendEvents) {
    cProjectEvent event(peSuspendAnnotation);
    HandleEvent(event);
  }

  QHash<oDevice*, oDevice*> devices;
  QHash<oPackage3d*, oPackage3d*> packages3d;
  QHash<oGate*, oGate*> gates;
  QHash<oModule*, oModule*> modules;
  for (oAny* library : Entries(from->GetLibraries()))
    for (const oDeviceSet* set : library->ToLibrary()->GetDeviceSets()) {
      const oDeviceSet* target = set->CopyIntoDrawing(this, nullptr);
      for (oAny* object : Entries(set->GetDevices())) {
        oDevice* device = object->ToDevice();
        oDevice* image = target ? target->FindDevice(device->GetName()) : nullptr;
        devices.insert(device, image);
        for (oPackage3d* package : device->GetPackages3d())
          packages3d.insert(package, image ? image->FindPackage3dByUrn(package->GetUrn(), true) : nullptr);
      }
      for (oAny* object : Entries(set->GetGates()))
        gates.insert(object->ToGate(), target ? target->FindGate(object->GetName()) : nullptr);
    }
  buffer.deviceMap = &devices;
  buffer.package3dMap = &packages3d;
  buffer.gateMap = &gates;
  buffer.moduleMap = &modules;

  for (oAny* object : Entries(from->GetModules())) {
    oModule* original = object->ToModule();
    if (original == source)
      continue;
    oModule* existing = FindModule(original->GetName());
    oModule* used = existing;
    if (!existing || !existing->Equals(original)) {
      auto* copy = static_cast<oModule*>(original->Duplicate());
      copy->SetOwner(nullptr);
      copy->ClearForCopy();
      if (existing)
        copy->SetName(SchematicPaste::FreeModuleName(*this, original->GetName()));
      Add(copy);
      // The module's copy fills a part map of its own and puts the present one back.
      copy->CopyContentFrom(buffer, original, transformation);
      used = copy;
    }
    modules.insert(original, used);
  }

  oSchematicBase* container = buffer.receivingContainer ? buffer.receivingContainer : this;
  container->oSchematicBase::CopyContentFrom(buffer, source, transformation);

  if (const cDrawingSettings* settings = GetDrawingSettings())
    SetCurrentVariant(settings->currentVariant, true, true);
  if (buffer.sendEvents) {
    cProjectEvent event(peResumeAnnotation);
    HandleEvent(event);
  }
}

void oModule::CopyContentFrom(cGroupBuffer& buffer, oAny* source, const cTransformation& transformation)
{
  if (const oModule* module = source ? source->ToModule() : nullptr)
    for (oAny* port : SchematicPaste::Entries(module->GetPorts()))
      Add(port->DuplicateTree());
  oSchematicBase::CopyContentFrom(buffer, source, transformation);
}
