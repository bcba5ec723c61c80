// The rows of an object's identity: its name (a bus gets the bus editor instead of a
// line), its value, and the rows of hierarchical modules and of the instances that
// place them.
#include "UI/Inspector/anypropertiesinspector.h"

#include "comboboxsetups/comboboxsetups.h"
#include "commands/d_busdialog.h"
#include "dialogs/u_dialog.h"
#include "editor/drawwindow.h"
#include "model/namecheck.h"
#include "model/o_any.h"
#include "model/o_bus.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_part.h"
#include "model/o_port.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/objecttypes.h"
#include "model/properties.h"
#include "settings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QStringList>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVector>

#include <algorithm>

namespace AnyPropertiesInspectorNames {

// A module's frame may be at most 1000 mm on a side.
constexpr int32_t MaximumModuleSide = 320000000;
constexpr int OffsetStep = 100;
constexpr int MaximumOffset = 10000;
// The directions a port can have, as PinDirectionWords lists them.
constexpr int PortDirectionCount = 9;

// The offsets an instance may take: every hundred up to the maximum that no other
// instance on the sheets of its schematic uses. The instance's own offset is never
// taken out, even where another instance shares it.
QVector<int> FreeOffsets(oModInst* instance, int own)
{
  QSet<int> used;
  if (oSchematicBase* schematic = instance->GetContainingSchematic())
    for (cObjectListIterator sheets(const_cast<cObjectList&>(schematic->GetSheets())); oAny* object = sheets.Current();
         sheets.Next())
      if (oSheet* sheet = object->ToSheet())
        for (cObjectListIterator others(sheet->GetModInsts()); oAny* other = others.Current(); others.Next()) {
          oModInst* placed = other->ToModInst();
          if (!placed || placed == instance)
            continue;
          const int offset = placed->GetOffset();
          if (offset > 0 && offset != own)
            used.insert(offset);
        }
  QVector<int> offsets;
  for (int offset = 0; offset <= MaximumOffset; offset += OffsetStep)
    if (!used.contains(offset))
      offsets.append(offset);
  return offsets;
}

// The schematic beside a board, when the drawing has one.
const oSchematicBase* PartnerSchematic(const oDrawing* drawing)
{
  const oDrawing* partner = drawing ? drawing->GetPartner() : nullptr;
  const oAny* root = partner ? partner->GetRootObject() : nullptr;
  return root && root->GetTypeId() == otSchematic ? const_cast<oAny*>(root)->ToSchematicBase() : nullptr;
}

} // namespace AnyPropertiesInspectorNames

using namespace AnyPropertiesInspectorNames;

void cAnyPropertiesInspector::AddNameRow(const cLayerSet& kinds, QGridLayout* grid, int& row, oAny* object)
{
  if (!kinds.Contains(pkName))
    return;
  oDrawing* drawing = GetDrawing();
  // A net segment names the net of its sheet: on a module's sheet the net's name is
  // the module's, and renaming it from one instance's view would rename it in all.
  oAny* owner = object ? object->GetPropertyOwner(pkName, false) : nullptr;
  bool editable = properties.changeable.Contains(pkName);
  if (owner && owner->ToNet() && drawing && drawing->GetCurrentModule())
    editable = false;
  nameNeedsCheck = editable;
  if (editable && owner)
    nameCheckMode = GetNameCheckMode(owner, properties.name);

  if (oBus* bus = object ? object->ToBus() : nullptr) {
    cDrawWindow* window = drawing ? drawing->GetWindow() : nullptr;
    auto* editor = new cCmdBusDialog(window, window ? window->GetEditorWindow() : nullptr, nullptr, 0, this);
    // A page of the panel rather than a window of its own; the panel is narrower than
    // the dialog would have itself.
    editor->setParent(grid->parentWidget(), Qt::Widget);
    editor->setMinimumWidth(0);
    editor->SetSpecification(bus->GetName());
    editor->RefreshLists(true);
    editor->show();
    if (!dialogMode)
      connect(editor, &cCmdBusDialog::Changed, this, &cAnyPropertiesInspector::ApplyNameChange);
    busNameEditor = editor;
    grid->addWidget(editor, row++, 0, 1, 2);
    return;
  }
  auto* edit = new cStringEdit(&properties.name);
  edit->setValidator(cObjectNameValidator::Instance());
  PlaceEditorRow(grid, row, QStringLiteral("Name"), edit, pkName, !editable);
  if (!editable)
    KeepReadOnly(edit);
}

void cAnyPropertiesInspector::AddOffsetRow(const cLayerSet& kinds, QGridLayout* grid, int& row, oAny* object)
{
  oModInst* instance = object ? object->ToModInst() : nullptr;
  if (!kinds.Contains(pkOffset) || !instance)
    return;
  PlaceEditorRow(grid, row, QStringLiteral("&Offset"),
                 new cComboBox4Numbers(true, FreeOffsets(instance, properties.moduleOffset), properties.moduleOffset,
                                       &properties.moduleOffset, nullptr),
                 pkOffset);
}

void cAnyPropertiesInspector::AddVariantRow(const cLayerSet& kinds, QGridLayout* grid, int& row, oAny* object)
{
  oModInst* instance = object ? object->ToModInst() : nullptr;
  const oModule* module = instance ? instance->GetModule() : nullptr;
  if (!kinds.Contains(pkModuleVariant) || !module)
    return;
  QStringList names = module->GetVariantNames(false);
  if (names.isEmpty())
    return;
  // The empty entry is the module as it is, without a variant of its own.
  names.prepend(QString());
  PlaceEditorRow(grid, row, QStringLiteral("&Variant"),
                 new cComboBox4QStrings(true, names, &properties.moduleVariant), pkModuleVariant);
}

void cAnyPropertiesInspector::AddModuleRows(const cLayerSet& kinds, QGridLayout* grid, int& row, oAny* object)
{
  if (!kinds.Contains(pkModule))
    return;
  QWidget* parent = grid->parentWidget();
  auto* name = new QLineEdit(properties.moduleName, parent);
  name->setReadOnly(true);
  const int nameRow = row++;
  grid->addWidget(new QLabel(QStringLiteral("Name"), parent), nameRow, 0);
  grid->addWidget(name, nameRow, 1);

  PlaceEditorRow(grid, row, QStringLiteral("&Prefix"), new cStringEdit(&properties.modulePrefix), pkModule);

  oDrawing* drawing = GetDrawing();
  const auto sideEdit = [&](int32_t* side) {
    auto* edit = new cUnitEdit(side, 0, MaximumModuleSide);
    if (drawing) {
      edit->fixedUnitSource = &drawing->GetSettings().GetGridSnap();
      edit->SetValue(*side);
    }
    return edit;
  };
  cUnitEdit* width = sideEdit(&properties.moduleDx);
  cUnitEdit* height = sideEdit(&properties.moduleDy);
  auto* sides = new QHBoxLayout();
  sides->addWidget(width);
  sides->addWidget(height);
  const int sizeRow = row++;
  grid->addLayout(sides, sizeRow, 1);
  RegisterRowEditor(width, pkModule);
  RegisterRowEditor(height, pkModule);
  grid->addWidget(new cBuddyLabel(QStringLiteral("&Size"), width, parent), sizeRow, 0);

  oModule* module = object ? object->ToModule() : nullptr;
  if (!module)
    return;
  auto* ports = new QTreeWidget(parent);
  ports->setColumnCount(2);
  ports->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Direction")});
  ports->setRootIsDecorated(false);
  ports->setAlternatingRowColors(true);
  for (cObjectListIterator it(const_cast<cObjectList&>(module->GetPorts())); oAny* entry = it.Current(); it.Next())
    if (const oPort* port = entry->ToPort()) {
      const int direction = port->GetDirection();
      const bool known = direction >= 0 && direction < PortDirectionCount;
      new QTreeWidgetItem(ports, {port->GetName(), known ? QString::fromLatin1(PinDirectionWords[direction])
                                                         : QString::number(direction)});
    }
  ports->setSortingEnabled(true);
  ports->sortByColumn(0, Qt::AscendingOrder);
  for (int column = 0; column < 2; ++column)
    ports->resizeColumnToContents(column);
  const int portsRow = row++;
  grid->addWidget(new QLabel(QStringLiteral("Ports"), parent), portsRow, 0, Qt::AlignTop);
  grid->addWidget(ports, portsRow, 1);
}

void cAnyPropertiesInspector::AddValueRow(const cLayerSet& kinds, QGridLayout* grid, int& row)
{
  if (!kinds.Contains(pkValue))
    return;
  QWidget* parent = grid->parentWidget();
  const bool valueIsDeviceName = properties.value == properties.device;
  cDialogItem* editor = nullptr;
  QWidget* widget = nullptr;
  if (GetObjectType() == otText) {
    auto* lines = new cTextEdit(&properties.value);
    editor = lines;
    widget = lines;
    valueEditor = nullptr;
  } else {
    valueEditor = new cStringEdit(&properties.value);
    editor = valueEditor;
    widget = valueEditor;
  }
  // On a board beside a schematic the value is the part's: without a part of the
  // element's name there is nothing to write it to.
  const oSchematicBase* schematic = PartnerSchematic(GetDrawing());
  const bool partMissing = schematic && schematic->IsPartNameFree(properties.name);
  PlaceEditorRow(grid, row, QStringLiteral("&Value"), editor, pkValue);
  widget->setEnabled((properties.changeable.Contains(pkValue) || !valueIsDeviceName) && !partMissing);

  if (!valueEditor) {
    grid->addWidget(new QLabel(TR("Shift+Enter to add a new line"), parent), row++, 1);
    return;
  }
  // Under an assembly variant the value shown is the variant's.
  if (!HasNoCurrentVariant()) {
    KeepReadOnly(valueEditor);
    return;
  }
  if (!schematic || !IsSingleObject())
    return;
  const oPart* part = schematic->FindPart(properties.name, true);
  if (!part || part->IsUserValue())
    return;
  auto* box = new QCheckBox(TR("overwrites device name"), parent);
  box->setChecked(!valueIsDeviceName);
  box->setEnabled(!partMissing);
  connect(box, &QCheckBox::toggled, this, &cAnyPropertiesInspector::OverwritesDeviceNameSlot);
  auto* line = new QHBoxLayout();
  const int spacing = parent->style()->layoutSpacing(QSizePolicy::LineEdit, QSizePolicy::LineEdit, Qt::Horizontal);
  line->setSpacing(2 * std::max(spacing, 0));
  line->addWidget(box);
  line->addStretch(1);
  grid->addLayout(line, row++, 1);
}
