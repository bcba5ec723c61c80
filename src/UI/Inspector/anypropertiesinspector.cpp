/*
 * Shows the properties that the selected objects have in common as rows of editors, and keeps
 * those rows in step with the drawing. Reload merges the objects' records into one,
 * GetPropertyGroups decides which kinds appear under which heading, and BuildPanel turns them into
 * rows whose editors land in rowRegistry. The registry, keyed by kind, is what later refreshes and
 * read-only updates work through. In the other direction the observer notes that something
 * relevant changed and, in ProcessChanges, has the inspector read the record again and refresh its
 * rows. Reload must run before a panel is built, because groups, values and changeable kinds all
 * come from the stored record.
 */
#include "UI/Inspector/anypropertiesinspector.h"

#include "Document/DocumentSelection.h"
#include "UI/Inspector/attributeeditor.h"
#include "UI/Inspector/groupitemseditor.h"
#include "comboboxsetups/comboboxsetups.h"
#include "dialogs/u_dialog.h"
#include "dialogs/widgets/foldwidget.h"
#include "editor/drawwindow.h"
#include "geometry/primitiv.h"
#include "kelvoassert.h"
#include "model/o_any.h"
#include "model/o_drawin.h"
#include "model/o_instan.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_wire.h"
#include "model/properties.h"
#include "settings.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QStandardItemModel>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

// CollectProperties takes these out of the changeable set, and RefreshChangedRows refreshes their
// rows even when the comparison of old and new record reports no change for them.
const cLayerSet ReadOnlyPropertyKinds{
    pkAttributeName,  pkAttributeValue, pkWireLength,    pkWireDirection, pkWidthText,    pkHeightText,
    pkGateName,       pkSymbolName,     pkModule,        pkArc,           pkViaDiameters, pkDeviceName,
    pkModuleLocation, pkPackageName,    pkPackage3dName, pkLibraryName};

namespace AnyPropertiesInspectorDetail {

// The point kind that stands for a coordinate kind in the changeable set.
int PointKindOf(int kind)
{
  // Editors are registered under single coordinates while the changeable set is asked by point: an
  // editor for pkY2 is writable when pkPosition2 is in the set. Other kinds map to themselves, so
  // callers can pass whatever kind they hold.
  switch (kind) {
  case pkX:
  case pkY:
    return pkPosition;
  case pkX2:
  case pkY2:
    return pkPosition2;
  case pkX3:
  case pkY3:
    return pkPosition3;
  default:
    return kind;
  }
}

const cLayerSet& LibraryReferenceKinds()
{
  // Built on the first call and shared from then on by the element and instance branches of
  // GetInspectorKinds.
  static const cLayerSet kinds{pkPackageName,    pkPackageUrn,          pkPackageVersion, pkPackage3dName,
                               pkPackage3dUrn,   pkPackage3dVersion,    pkLibraryName,    pkLibraryUrn,
                               pkLibraryVersion, pkOverridden3dPackage, pkCustom3dPackage};
  return kinds;
}

} // namespace AnyPropertiesInspectorDetail

using namespace AnyPropertiesInspectorDetail;

oAny* OwnerLevelOf(oAny* object)
{
  // A module instance leads to the module it places instead of to its parent, so a climb through
  // this function crosses into the module. The object must not be null.
  if (oModInst* instance = object->ToModInst())
    return instance->GetModule();
  return object->Parent();
}

bool LiesInPackage(const oAny* object)
{
  // The walk starts at the parent, so a package itself gives false, as does a null object.
  for (const oAny* o = object ? object->Parent() : nullptr; o; o = o->Parent())
    if (o->ToPackage())
      return true;
  return false;
}

// Starts from what the object itself supports and adds the kinds the inspector shows for its type.
// The record matters for polygon edges alone; GetPropertyGroups passes the merged record of the
// selection, even when asking about an owner.
cLayerSet GetInspectorKinds(const oAny* object, const PrimitiveAttributeValues& record)
{
  if (!object)
    return cLayerSet();
  cLayerSet kinds = object->GetSupportedProperties();
  if (object->IsGroupableType())
    kinds.Insert(pkGroupRefs);
  const auto add = [&kinds](std::initializer_list<int> list) {
    for (int kind : list)
      kinds.Insert(kind);
  };
  oAny* o = const_cast<oAny*>(object);
  // The first type that matches ends the chain, so the order decides if an object converts to more
  // than one type.
  if (o->ToAttribute()) {
    add({pkAttributeName, pkAttributeValue});
  } else if (o->ToText()) {
    add({pkValue, pkLocked});
  } else if (o->ToCircle()) {
    add({pkLocked, pkRadius});
  } else if (o->ToRectangle()) {
    add({pkLocked, pkWidthText, pkHeightText});
  } else if (o->ToElement()) {
    kinds |= LibraryReferenceKinds();
    add({pkDescription, pkSmash, pkPopulate, pkLocked, pkModuleLocation});
  } else if (o->ToGate()) {
    add({pkSymbolName, pkSymbolUrn, pkSymbolVersion});
  } else if (oInstance* instance = o->ToInstance()) {
    // An instance also shows what its part supports; without a part it keeps its own kinds and the
    // ones added below.
    if (const oPart* part = instance->GetPart())
      kinds |= part->GetSupportedProperties();
    kinds |= LibraryReferenceKinds();
    add({pkSwapLevel, pkAddLevel, pkSmash, pkDescription, pkDeviceSetVersion, pkGateName, pkDeviceName,
         pkDeviceSetUrn});
  } else if (o->ToModInst()) {
    kinds.Insert(pkSmash);
  } else if (o->ToModule()) {
    kinds.Insert(pkDescription);
  } else if (o->ToVia()) {
    add({pkLocked, pkViaDiameters});
  } else if (o->ToSpline() || o->ToPolygon() || o->ToHole() || o->ToFrame() || o->ToDimension()) {
    kinds.Insert(pkLocked);
  } else if (oWire* wire = o->ToWire()) {
    // A free wire can be locked, a polygon edge cannot. The edge shows length and direction
    // instead, and arc and radius as well when the record has a start angle, so a straight edge
    // gets no empty arc rows.
    if (!wire->IsPolygonEdge()) {
      kinds.Insert(pkLocked);
    } else {
      add({pkWireLength, pkWireDirection});
      if (!record.arcStartAngle.isEmpty())
        add({pkArc, pkRadius});
    }
  }
  return kinds;
}

// ---------------------------------------------------------------------------
// cInspectorDesignChangeObserver

cInspectorDesignChangeObserver::cInspectorDesignChangeObserver(oDrawing* drawing,
                                                               cAnyPropertiesInspector* inspector)
    : cObserver(okInspectorDesignChange), drawing(drawing), inspector(inspector)
{
  if (drawing)
    drawing->AddObserver(this);
}

// Tells whether a change to the object can alter what the inspector shows. It tries the selection
// itself first, then the owners of selected objects, and last the costlier question whether the
// object lies visibly inside a selected one.
bool cInspectorDesignChangeObserver::Concerns(oAny* object) const
{
  if (!drawing || !object)
    return false;
  const cDocumentSelection* selection = drawing->GetSelection();
  if (!selection)
    return false;
  if (selection->Contains(object))
    return true;
  // A part of the object: something selected that the object owns.
  if (!ownersKnown) {
    // Collects every ancestor of every selected object once, so later calls need a single lookup.
    // With 1000 selected objects three levels deep the first call takes about 3000 steps and the
    // following ones skip them until ForgetSelectedOwners is called.
    selectedOwners.clear();
    for (oAny* selected : selection->GetObjects())
      for (oAny* owner = selected ? selected->Parent() : nullptr; owner; owner = owner->Parent())
        selectedOwners.insert(owner);
    ownersKnown = true;
  }
  if (selectedOwners.contains(object))
    return true;
  // An owner of the object, as far as the owners are shown. Whether an owner is shown
  // can cost a walk over its contents, so it is asked only below a selected owner.
  oAny* selectedOwner = nullptr;
  // Finds the nearest selected owner and stops below the drawing, so a selected drawing does not
  // make every object in it count.
  for (oAny* owner = object->Parent(); owner && !owner->ToDrawing() && !selectedOwner;
       owner = owner->Parent())
    if (selection->Contains(owner))
      selectedOwner = owner;
  if (!selectedOwner)
    return false;
  const uint8_t* shown = drawing->GetSettings().GetLayerInfo().flags;
  // Checks the levels between the object and the selected owner, excluding both. One hidden level
  // makes the change irrelevant; if the direct parent is the selected owner, the loop does not run
  // and the answer is true.
  for (oAny* owner = object->Parent(); owner != selectedOwner; owner = owner->Parent())
    if (!owner->IsVisible(shown))
      return false;
  return true;
}

void cInspectorDesignChangeObserver::OnObjectAdded(oAny* object)
{
  // Only a mark is set here; the refresh waits for ProcessChanges, so many changes in one step
  // cost one refresh. Once marked, the walk in Concerns is skipped.
  if (!dirty && Concerns(object))
    dirty = true;
}

void cInspectorDesignChangeObserver::OnObjectRemoved(oAny* object)
{
  if (!dirty && Concerns(object))
    dirty = true;
}

void cInspectorDesignChangeObserver::OnObjectSelected(oAny*)
{
  // A new selection can bring owners that were not gathered, and changes to them would go
  // unnoticed until the set is built again.
  ForgetSelectedOwners();
}

void cInspectorDesignChangeObserver::OnObjectsSelected(const std::vector<oAny*>&)
{
  ForgetSelectedOwners();
}

// The owners gathered stay: a deselection only takes owners away, and one that stays
// gathered costs at most a refresh the step did not need. A group delete deselects each
// object before it goes, and gathering the owners anew for each took the square of the
// group.
void cInspectorDesignChangeObserver::OnObjectDeselected(oAny*) {}

void cInspectorDesignChangeObserver::OnObjectsDeselected(const std::vector<oAny*>&) {}

void cInspectorDesignChangeObserver::Enable()
{
  cObserver::Enable();
  // The selection may have changed while the observer was off, so owners gathered before that
  // can't be relied on.
  ForgetSelectedOwners();
}

void cInspectorDesignChangeObserver::OnObjectChanged(oAny* object, oAny* oldCopy)
{
  (void)oldCopy;
  if (dirty)
    return;
  // A part shows through its placed gates.
  if (oPart* part = object ? object->ToPart() : nullptr)
    for (oInstance* instance : part->GetPlacedInstances())
      if (drawing && drawing->IsObjectSelected(instance))
        dirty = true;
  if (Concerns(object))
    dirty = true;
}

void cInspectorDesignChangeObserver::ProcessChanges()
{
  // Done even when nothing is marked, because the step may have moved objects to other owners.
  ForgetSelectedOwners();
  if (!dirty || !inspector)
    return;
  // Cleared before the refresh, so a change reported while it runs is marked for the next round
  // instead of being wiped out afterwards. The caches go first, since the rows are then filled
  // from newly read values.
  dirty = false;
  inspector->ResetCaches();
  inspector->RefreshChangedRows();
  inspector->RefreshExtras();
  inspector->RebuildActionsPanel();
}

// ---------------------------------------------------------------------------
// cAnyPropertiesInspector

cAnyPropertiesInspector::cAnyPropertiesInspector(QWidget* parent, const cInspectorViewState& state,
                                                 bool dialogMode)
    : cInspector(parent, state), dialogMode(dialogMode)
{
  connect(this, &cInspector::StateChanged, this, &cAnyPropertiesInspector::ResetAfterStateChanged);
}

cAnyPropertiesInspector::~cAnyPropertiesInspector() = default;

void cAnyPropertiesInspector::ObserveDrawing(oDrawing* drawing)
{
  // A second call replaces the earlier observer. The new one registers with its drawing before the
  // old one is destroyed.
  observer = std::make_unique<cInspectorDesignChangeObserver>(drawing, this);
}

void cAnyPropertiesInspector::StopFollowingDrawing()
{
  // Rebuild checks this flag before it enables the observer, so without it the next Rebuild would
  // start following the drawing again.
  followsDrawing = false;
  if (observer)
    observer->Disable();
}

int cAnyPropertiesInspector::GetObjectType() const
{
  // The number 37 answers both for an empty list and for objects of different types, and
  // GetPropertyGroups tests for it before using a type name as heading.
  const QList<oAny*> objects = GetObjects();
  if (objects.isEmpty())
    return 37;
  const int type = objects.first()->GetTypeId();
  for (const oAny* object : objects)
    if (object->GetTypeId() != type)
      return 37;
  return type;
}

// The values are those of the first object; the sets of present and changeable kinds are narrowed
// to what all objects share. If one object reports width, layer and ratio and the next width and
// layer, the ratio drops out. An empty list leaves the values alone and nothing changeable.
void cAnyPropertiesInspector::CollectProperties(PrimitiveAttributeValues& record)
{
  const QList<oAny*> objects = GetObjects();
  bool first = true;
  cLayerSet changeable;
  for (oAny* object : objects) {
    if (!KELVO_ASSERT(object))
      continue;
    PrimitiveAttributeValues values;
    object->GetProperties(values, false);
    const cLayerSet kinds = values.present;
    if (first) {
      // The assignment replaces the whole record, so the marks of kinds still to be changed are
      // saved across it.
      const cLayerSet changedBefore = record.toChange;
      record = values;
      record.toChange = changedBefore;
      changeable = GetChangeableProperties(object, kinds);
      first = false;
    } else {
      record.present &= kinds;
      changeable &= GetChangeableProperties(object, kinds);
    }
  }
  record.changeable = changeable & record.present;
  record.changeable.RemoveAll(ReadOnlyPropertyKinds);
}

QList<cPropertyGroup> cAnyPropertiesInspector::GetPropertyGroups()
{
  QList<cPropertyGroup> groups;
  const QList<oAny*> objects = GetObjects();
  if (objects.isEmpty())
    return groups;
  if (objects.size() == 1) {
    oAny* object = objects.first();
    const oDrawing* drawing = object->GetOwnerDrawing();
    const oAny* root = drawing ? drawing->GetRootObject() : nullptr;
    // A single object gets one group for each level from itself upwards, ending before the sheet,
    // the drawing or its root object. The object's own group comes first, which BuildPanel relies
    // on for the title.
    for (oAny* o = object; o && o != root && !o->ToDrawing() && !o->ToSheet(); o = o->Parent())
      groups.append({GetInspectorKinds(o, properties), o->GetTypeName(), o});
    return groups;
  }
  // Several objects get one group with the kinds they all share. Its object is the first of the
  // list, standing in for the rest.
  cLayerSet common = GetInspectorKinds(objects.first(), properties);
  for (const oAny* object : objects)
    common &= GetInspectorKinds(object, properties);
  const bool sameType = GetObjectType() != 37;
  groups.append({common, sameType ? objects.first()->GetTypeName() : TR("Objects"), objects.first()});
  return groups;
}

void cAnyPropertiesInspector::Reload(bool reset)
{
  // A reset also drops the toChange marks. Without it just the present kinds are emptied, and
  // CollectProperties carries the marks over.
  if (reset)
    properties = PrimitiveAttributeValues();
  else
    properties.present = cLayerSet();
  CollectProperties(properties);
  AdjustChangeableKinds(properties);
  LoadRotation();
  collected = properties;
}

void cAnyPropertiesInspector::LoadRotation()
{
  const cRotation rotation(properties.rotation);
  angleReal = rotation.GetDegrees();
  // The conversion cuts off the fraction: 22.5 degrees gives 22 here, while angleReal keeps the
  // full value.
  angleInt = int(angleReal);
  mirror = rotation.IsMirrored();
  spin = rotation.IsSpin();
}

QString cAnyPropertiesInspector::GetRotationText() const
{
  // The flags come before the angle: spin and mirror at 90 degrees give "SMR90". An angle of 22.5
  // reads "R22.5" where free angles are allowed and "R22" otherwise.
  QString text;
  if (spin)
    text += QLatin1Char('S');
  if (mirror)
    text += QLatin1Char('M');
  const QString angle = AllowsFreeAngles() ? QString::number(angleReal, 'g', QLocale::FloatingPointShortest)
                                           : QString::number(angleInt);
  return text + QStringLiteral("R%1").arg(angle);
}

void cAnyPropertiesInspector::ClearPanel()
{
  // Items taken out of the layout belong to the caller, hence the delete. The layout itself stays,
  // and Rebuild fills it again.
  if (mainLayout)
    while (QLayoutItem* item = mainLayout->takeAt(0)) {
      if (QWidget* widget = item->widget()) {
        // Out of the page at once: until it is deleted its editors would still take
        // part in the page's accepting of values, with what they showed before.
        widget->setParent(nullptr);
        RetireInspectorWidget(widget);
      }
      delete item;
    }
  // The registry and the members below point into the widgets just retired. Other methods test
  // these members for null to learn whether a section exists, so they must not keep old addresses.
  rowRegistry.clear();
  keptReadOnly.clear();
  busNameEditor = nullptr;
  valueEditor = nullptr;
  propertiesWidget = nullptr;
  actionsFold = nullptr;
  propertiesFold = nullptr;
  attributesFold = nullptr;
  attributeEditor = nullptr;
  groupItemsEditor = nullptr;
}

void cAnyPropertiesInspector::Rebuild()
{
  // Building the panel must not trigger refreshes of half-built rows, so the observer is off until
  // the sections it refreshes stand. Rebuild appends to the layout without emptying it; ClearPanel
  // has to come first if a panel is already there.
  if (observer)
    observer->Disable();
  const QList<cPropertyGroup> groups = GetPropertyGroups();
  if (!mainLayout) {
    mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    mainLayout->setAlignment(Qt::AlignTop);
  }
  setMinimumWidth(200);
  if (!dialogMode)
    AddLeadingSections(mainLayout);
  if (groups.isEmpty())
    return;
  QString title;
  QWidget* panel = BuildPanel(groups, title);
  propertiesWidget = panel;
  if (dialogMode) {
    mainLayout->addWidget(panel);
  } else {
    propertiesFold =
        new cFoldWidget(title, panel, viewState.IsFolded(cInspectorViewState::sectionProperties), this);
    connect(propertiesFold, &cFoldWidget::Toggled, this, &cAnyPropertiesInspector::SaveFoldStates);
    mainLayout->addWidget(propertiesFold);
  }
  AddAttributesSection(mainLayout);
  if (observer && followsDrawing)
    observer->Enable();
  // Sections appear in the order they are added. The quick actions come last, and
  // RebuildActionsPanel counts on that when it appends their replacement at the end.
  if (!dialogMode) {
    AddTrailingSections(mainLayout);
    actionsFold = AddQuickActions(mainLayout, GetCommandCodes());
  }
}

void cAnyPropertiesInspector::RebuildActionsPanel()
{
  if (!actionsFold || !mainLayout)
    return;
  mainLayout->removeWidget(actionsFold);
  RetireInspectorWidget(actionsFold);
  actionsFold = AddQuickActions(mainLayout, GetCommandCodes());
}

void cAnyPropertiesInspector::RebuildPropertiesPanel()
{
  // The record must be current before BuildPanel reads it. BuildPanel also empties the registry,
  // so after this call it holds editors of the new panel and none of the old.
  ResetCaches();
  Reload(true);
  QString title;
  QWidget* panel = BuildPanel(GetPropertyGroups(), title);
  // With a fold the panel is swapped inside it and the title follows. In a dialog the new panel
  // takes the old one's place in the layout, so the sections around it keep their order; with no
  // earlier panel it is appended.
  if (propertiesFold) {
    propertiesFold->SetWidget(panel);
    propertiesFold->SetTitle(title);
  } else if (mainLayout) {
    if (propertiesWidget) {
      mainLayout->replaceWidget(propertiesWidget, panel);
      RetireInspectorWidget(propertiesWidget);
    } else {
      mainLayout->addWidget(panel);
    }
  }
  propertiesWidget = panel;
  if (attributeEditor)
    attributeEditor->Refresh();
  if (groupItemsEditor)
    groupItemsEditor->Refresh();
}

QString cAnyPropertiesInspector::GetReferenceText(int nameKind) const
{
  // Stays -1 for kinds without a version, which then show their plain text. A package named "SO8"
  // with version 3 becomes "SO8 (Version 3)".
  int versionKind = -1;
  switch (nameKind) {
  case pkDeviceName:
    versionKind = pkDeviceSetVersion;
    break;
  case pkPackageName:
    versionKind = pkPackageVersion;
    break;
  case pkPackage3dName:
    versionKind = pkPackage3dVersion;
    break;
  case pkLibraryName:
    versionKind = pkLibraryVersion;
    break;
  case pkSymbolName:
    versionKind = pkSymbolVersion;
    break;
  default:
    break;
  }
  QString text = properties.GetInfoText(nameKind);
  if (versionKind >= 0 && properties.Has(versionKind))
    text += QStringLiteral(" (Version ") + properties.GetInfoText(versionKind) + QLatin1Char(')');
  return text;
}

QString cAnyPropertiesInspector::GetHierarchyText() const
{
  // A part "U1" at location "3B" gives "U1@3B"; with both fields empty the at sign remains.
  return properties.partnerPart + QLatin1Char('@') + properties.partnerLocation;
}

// Lays out the groups from the object outwards and returns the panel, leaving its placement to the
// caller. The title goes back through the reference; in dialog mode the heading is also a row in
// the grid.
QWidget* cAnyPropertiesInspector::BuildPanel(const QList<cPropertyGroup>& groups, QString& title)
{
  auto* panel = new QWidget(this);
  auto* outer = new QHBoxLayout(panel);
  outer->setContentsMargins(6, 6, 6, 6);
  outer->setAlignment(Qt::AlignLeft);
  auto* inner = new QWidget(panel);
  if (!dialogMode) {
    inner->setMaximumWidth(500);
    inner->setMinimumWidth(188);
  }
  inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  outer->addWidget(inner);
  auto* grid = new QGridLayout(inner);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(6);
  grid->setColumnStretch(0, 0);
  grid->setColumnMinimumWidth(0, 100);
  grid->setColumnStretch(1, 1);

  rowRegistry.clear();
  keptReadOnly.clear();
  // Rows keep their look when the panel loses the focus.
  QPalette look = palette();
  look.setColor(QPalette::Inactive, QPalette::Text, look.color(QPalette::Active, QPalette::Text));
  setPalette(look);

  // Holds the kinds that still need a row. Each group takes its share out, so a kind reported by
  // both an object and its owner appears once, under the object.
  cLayerSet remaining = properties.present;
  AdjustShownKinds(remaining);
  title = QStringLiteral("<b>Properties</b>");
  cLayerSet shown;
  bool first = true;
  int row = 0;
  for (const cPropertyGroup& group : groups) {
    // Taken out before this group's rows are chosen, so neither the element nor a later group
    // shows a device name.
    if (group.object && group.object->ToElement())
      remaining.Remove(pkDeviceName);
    if (first) {
      if (dialogMode)
        grid->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(group.title), inner), row++, 0, 1, 2);
      else
        title += QStringLiteral("<b> of ") + group.title + QStringLiteral("</b>");
    }
    const cLayerSet rows = group.kinds & remaining;
    if (rows.IsEmpty()) {
      // The title already names the first object, even if it has no rows. The next group with rows
      // must therefore get its own line and heading.
      first = false;
      continue;
    }
    if (!first) {
      auto* line = new QFrame(inner);
      line->setFrameShape(QFrame::HLine);
      line->setFrameShadow(QFrame::Sunken);
      line->setMidLineWidth(3);
      grid->addWidget(line, row++, 0, 1, 2);
      grid->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(group.title), inner), row++, 0, 1, 2);
    }
    shown |= rows;
    AddRows(rows, grid, row, group.object);
    if (oNet* net = group.object ? group.object->ToNet() : nullptr)
      AddAllocationTable(net, grid, row);
    // Group items are listed for a single object; with several selected, group.object is just the
    // first of them.
    if (first && GetObjectCount() == 1)
      AddGroupItemsRows(rows, grid, row, group.object);
    if (first && dialogMode)
      AddAttributesRows(grid, row);
    first = false;
    remaining.RemoveAll(rows);
    if (remaining.IsEmpty())
      break;
  }
  if (shown.IsEmpty()) {
    const QString text = GetObjectCount() > 1 ? QStringLiteral("\n No Common Properties \n")
                                              : QStringLiteral("\n No Properties \n");
    auto* label = new QLabel(text, inner);
    label->setAlignment(Qt::AlignCenter);
    grid->addWidget(label, row, 0, 3, 2);
    row += 3;
  }
  return panel;
}

// Lists each sheet that has a net of the same name, with the frame cells the net covers there. A
// net without a schematic adds no row.
void cAnyPropertiesInspector::AddAllocationTable(oNet* net, QGridLayout* grid, int& row)
{
  const oSchematicBase* schematic = net->GetSchematicBase();
  if (!schematic)
    return;
  auto* table = new QTreeWidget(grid->parentWidget());
  table->setRootIsDecorated(false);
  table->setColumnCount(3);
  table->setAlternatingRowColors(true);
  table->setHeaderLabels({TR("Sheet"), TR("Row"), TR("Column")});
  // A range of cells shows as its first and last ("B..D"), one cell alone.
  const auto range = [](const QString& first, const QString& last) {
    return first == last ? first : first + QStringLiteral("..%1").arg(last);
  };
  int number = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(schematic->GetSheets())); oAny* object = it.Current();
       it.Next()) {
    // Counts sheets without the net too, so the number is the sheet's position: a net on the first
    // and third sheet shows 1 and 3.
    ++number;
    oSheet* sheet = object->ToSheet();
    oNet* here = sheet ? sheet->FindNet(net->GetName()) : nullptr;
    if (!here)
      continue;
    uint8_t firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;
    here->GetFrameReference(firstColumn, firstRow, 2);
    here->GetFrameReference(lastColumn, lastRow, 3);
    QString rows, columns;
    // A zero column or row means there is no frame reference; the sheet is still listed, with both
    // cells blank.
    if (firstColumn != 0 && firstRow != 0) {
      const auto letter = [](uint8_t n) { return QString(QChar(QLatin1Char(char('A' + n - 1)))); };
      // Rows are lettered from 1 as A, so 2 and 4 give "B..D". A last value of 0 falls back to the
      // first, which gives "B" alone.
      rows = range(letter(firstRow), letter(lastRow ? lastRow : firstRow));
      columns = range(QString::number(firstColumn), QString::number(lastColumn ? lastColumn : firstColumn));
    }
    new QTreeWidgetItem(table, {QString::number(number), rows, columns});
  }
  for (int column = 0; column < 3; ++column)
    table->resizeColumnToContents(column);
  grid->addWidget(new QLabel(TR("Allocation"), grid->parentWidget()), row, 0, Qt::AlignTop);
  grid->addWidget(table, row, 1);
  ++row;
}

void cAnyPropertiesInspector::RegisterRowEditor(cDialogItem* editor, int kind, bool forceReadOnly)
{
  if (!editor)
    return;
  // In a dialog no editor is connected here, so an edit does not call ChangeProperty by itself.
  if (!dialogMode) {
    const auto change = [this, kind] { ChangeProperty(kind); };
    // Every class brings its own ValueChanged signal, so the connection needs the concrete type.
    // An editor class absent from this chain would show its value without passing on edits.
    if (auto* e = dynamic_cast<cStringEdit*>(editor))
      connect(e, &cStringEdit::ValueChanged, this, change);
    else if (auto* e = dynamic_cast<cUnitEdit*>(editor))
      connect(e, &cUnitEdit::ValueChanged, this, change);
    else if (auto* e = dynamic_cast<cIntEdit*>(editor))
      connect(e, &cIntEdit::ValueChanged, this, change);
    else if (auto* e = dynamic_cast<cRealEdit*>(editor))
      connect(e, &cRealEdit::ValueChanged, this, change);
    else if (auto* e = dynamic_cast<cComboBox*>(editor))
      connect(e, &cComboBox::ValueChanged, this, change);
    else if (auto* e = dynamic_cast<cSpinBox*>(editor))
      connect(e, &cSpinBox::ValueChanged, this, change);
    else if (auto* e = dynamic_cast<cTextEdit*>(editor))
      connect(e, &cTextEdit::ValueChanged, this, change);
    else if (auto* e = dynamic_cast<cComboBoxSetup*>(editor)) {
      connect(e, &cComboBoxSetup::ValueChanged, this, change);
      // A refused text changes no object: the row shows again what it showed, the
      // objects' differing values included.
      connect(e, &cComboBoxSetup::ValueRefused, this, [this, e, kind] { ShowMixedValue(e, kind); });
    }
    else if (auto* e = dynamic_cast<cCheckBox*>(editor)) {
      connect(e, &cCheckBox::ValueChanged, this, change);
      // A box that showed the objects differ takes two states once clicked.
      connect(e, &cCheckBox::ValueChanged, e, [e] { e->setTristate(false); });
    }
  }
  // One kind can have several editors, and they are refreshed and locked together.
  rowRegistry[kind].push_back(editor);
  editor->SetReadOnly(forceReadOnly || !properties.changeable.Contains(PointKindOf(kind)));
  ShowMixedValue(editor, kind);
  PassUpdateHooks(editor);
}

void cAnyPropertiesInspector::PassUpdateHooks(cDialogItem* editor)
{
  // Rows built after the hooks were set get them here; SetSuspendUpdates and SetResumeUpdates
  // serve the rows that already exist.
  editor->SetSuspendHook(suspendUpdates);
  editor->SetResumeHook(resumeUpdates);
}

void cAnyPropertiesInspector::ShowMixedValue(cDialogItem* editor, int kind)
{
  if (!editor || !IsMixed(kind))
    return;
  QWidget* widget = dynamic_cast<QWidget*>(editor);
  // Blanking the editor is no edit by the user. With signals on, it would call ChangeProperty and
  // could write the blank to all selected objects.
  const bool blocked = widget ? widget->blockSignals(true) : false;
  if (auto* line = dynamic_cast<QLineEdit*>(editor)) {
    line->clear();
  } else if (auto* text = dynamic_cast<cTextEdit*>(editor)) {
    text->clear();
  } else if (auto* box = dynamic_cast<cCheckBox*>(editor)) {
    box->setTristate(true);
    box->setCheckState(Qt::PartiallyChecked);
  } else if (auto* combo = dynamic_cast<QComboBox*>(editor)) {
    auto* model = qobject_cast<QStandardItemModel*>(combo->model());
    const QStandardItem* last = model && combo->count() > 0 ? model->item(combo->count() - 1) : nullptr;
    // The blank entry of an earlier showing serves again.
    const bool blankThere = last && last->text().isEmpty() && !last->isSelectable();
    // Without this test each refresh of a mixed row would add another blank entry to the list.
    if (!blankThere)
      combo->addItem(QString(), QVariant());
    combo->setCurrentIndex(combo->count() - 1);
    if (combo->isEditable())
      combo->setEditText(QString());
    if (model)
      if (QStandardItem* item = model->item(combo->count() - 1))
        item->setSelectable(false);
  }
  if (widget)
    widget->blockSignals(blocked);
}

void cAnyPropertiesInspector::SetSuspendUpdates(std::function<void()> callable)
{
  suspendUpdates = std::move(callable);
  for (auto& entry : rowRegistry)
    for (cDialogItem* editor : entry.second)
      editor->SetSuspendHook(suspendUpdates);
}

void cAnyPropertiesInspector::SetResumeUpdates(std::function<void()> callable)
{
  resumeUpdates = std::move(callable);
  for (auto& entry : rowRegistry)
    for (cDialogItem* editor : entry.second)
      editor->SetResumeHook(resumeUpdates);
}

bool cAnyPropertiesInspector::IsReadOnlyKind(int kind) const
{
  if (ReadOnlyPropertyKinds.Contains(kind))
    return true;
  // Of the remaining kinds, ratio and font alone depend on how text is drawn. In the vector font
  // the font is locked and the ratio open; otherwise the font is open and the ratio is locked
  // unless the record's font is 0.
  if (kind != pkRatio && kind != pkFont)
    return false;
  const oDrawing* drawing = GetDrawing();
  bool vectorFont = drawing && drawing->GetAlwaysVectorFont();
  if (const cDrawWindow* window = drawing ? drawing->GetWindow() : nullptr)
    if (const cDisplayDevice* canvas = window->GetDisplayDevice())
      vectorFont = vectorFont || canvas->UsesVectorFont();
  // Every text is written in the vector font then: its ratio counts, its font does not.
  if (kind == pkFont)
    return vectorFont;
  return !vectorFont && properties.font != 0;
}

void cAnyPropertiesInspector::UpdateReadOnly()
{
  for (auto& entry : rowRegistry) {
    const int kind = PointKindOf(entry.first);
    // Two conditions must hold for a writable row: the objects allow the change, asked by point
    // kind, and the kind is not read-only under the current font setting.
    const bool readOnly = properties.changeable.Contains(kind) ? IsReadOnlyKind(kind) : true;
    for (cDialogItem* editor : entry.second) {
      const bool kept = readOnly || keptReadOnly.contains(editor);
      if (editor->IsReadOnly() != kept)
        editor->SetReadOnly(kept);
    }
  }
}

void cAnyPropertiesInspector::KeepReadOnly(cDialogItem* editor)
{
  if (!editor)
    return;
  editor->SetReadOnly(true);
  // Remembered so that UpdateReadOnly leaves the editor locked even when its kind is changeable.
  // The note lasts until the panel is cleared or built again.
  keptReadOnly.insert(editor);
}

void cAnyPropertiesInspector::RefreshKind(int kind)
{
  const auto found = rowRegistry.find(kind);
  if (found == rowRegistry.end())
    return;
  for (cDialogItem* editor : found->second) {
    // Refresh comes first because it may put the record's value into the editor, which is the
    // first object's; the blank for differing values must then be set over it.
    editor->Refresh();
    ShowMixedValue(editor, kind);
  }
}

void cAnyPropertiesInspector::RefreshChangedRows()
{
  // The old record is copied before Reload overwrites it, and comparing the two limits the work to
  // rows whose kinds changed. Rows are neither added nor removed here; that takes
  // RebuildPropertiesPanel.
  PrimitiveAttributeValues old = properties;
  Reload(true);
  old.TakeChanges(properties, false);
  cLayerSet kinds = old.GetChangedKinds() | ReadOnlyPropertyKinds;
  for (auto& entry : rowRegistry)
    if (kinds.Contains(entry.first))
      RefreshKind(entry.first);
  // The changeable kinds were read anew as well, so rows may have to be locked or opened even
  // where their value stayed the same.
  UpdateReadOnly();
  RefreshNameEditor();
  if (attributeEditor)
    attributeEditor->Refresh();
  if (groupItemsEditor)
    groupItemsEditor->Refresh();
}

void cAnyPropertiesInspector::SaveFoldStates()
{
  const auto save = [this](cFoldWidget* fold, int section) {
    // A section that was not built has no fold, and its stored state is left as it was.
    if (fold)
      viewState.SetFolded(section, fold->IsFolded());
  };
  save(propertiesFold, cInspectorViewState::sectionProperties);
  save(actionsFold, cInspectorViewState::sectionQuickActions);
  save(attributesFold, cInspectorViewState::sectionAttributes);
}

void cAnyPropertiesInspector::ResetAfterStateChanged()
{
  // The order matters: the old widgets go before the record is replaced, and Rebuild needs both an
  // emptied layout and the new record.
  ResetCaches();
  ClearPanel();
  Reload(true);
  Rebuild();
}
