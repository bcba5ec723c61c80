/*
 * Runs the inspector page for several objects at once. The list it was given is narrowed first by
 * the shown types and then by the rows chosen in the table, and GetObjects returns the result, on
 * which collecting, applying and grouping of properties work. Collecting merges the objects into
 * one record that keeps only the kinds they share, and IsMixed tells where their values differ.
 * The shown objects, type codes and differing kinds are cached until ResetCaches, so a change of
 * what they depend on must be followed by that call. The section widgets exist only between the
 * Add methods and ClearPanel, hence the null checks.
 */
#include "UI/Inspector/multianypropertiesinspector.h"

#include "UI/Inspector/flowlayout.h"
#include "UI/Inspector/selectedobjectswidget.h"
#include "commands/commands.h"
#include "commands/d_align.h"
#include "dialogs/widgets/foldwidget.h"
#include "model/o_any.h"
#include "model/o_drawin.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/objecttypes.h"
#include "model/properties.h"
#include "settings.h"

#include <QCheckBox>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace MultiInspectorDetail {

// Whether every entry of the list is one and the same object.
bool AllTheSameObject(const QList<oAny*>& objects)
{
  // For an empty list the lambda never runs, so first() is not reached and the answer is true.
  return std::all_of(objects.begin(), objects.end(), [&objects](const oAny* o) { return o == objects.first(); });
}

// The type shared by the objects, otNone when they differ or there are none.
int SharedType(const QList<oAny*>& objects)
{
  if (objects.isEmpty())
    return otNone;
  const int type = objects.first()->GetTypeId();
  for (const oAny* object : objects)
    if (object->GetTypeId() != type)
      return otNone;
  return type;
}

} // namespace MultiInspectorDetail

using namespace MultiInspectorDetail;

// A name ending in s takes "ses", so "Bus" becomes "Busses", while "Wire" becomes "Wires".
QString GetPluralTypeName(int type)
{
  const QString name = GetObjectTypeName(type);
  return name + (name.endsWith(QLatin1Char('s')) ? QStringLiteral("ses") : QStringLiteral("s"));
}

// The singular is for a list that repeats one object, as happens when GetPropertyGroups climbs
// from three objects to the one owner they share. An empty list counts as assorted.
QString GetObjectsTitle(const QList<oAny*>& objects)
{
  const int type = SharedType(objects);
  if (type == otNone)
    return QStringLiteral("Assorted Objects");
  return AllTheSameObject(objects) ? GetObjectTypeName(type) : GetPluralTypeName(type);
}

cMultiAnyPropertiesInspector::cMultiAnyPropertiesInspector(QWidget* parent, const QList<oAny*>& objects,
                                                           const cInspectorViewState& state, bool dialogMode)
    : cAnyPropertiesInspector(parent, state, dialogMode), objects(objects)
{
  if (oDrawing* drawing = GetDrawing())
    ObserveDrawing(drawing);
  // Called here rather than left to the base constructor, during which virtual calls would not yet
  // reach the overrides of this class.
  Reload(true);
  Rebuild();
}

oDrawing* cMultiAnyPropertiesInspector::GetDrawing() const
{
  // The first object answers for the whole list, so the objects are expected to come from one
  // drawing.
  return objects.isEmpty() ? nullptr : objects.first()->GetOwnerDrawing();
}

bool cMultiAnyPropertiesInspector::AllowsFreeAngles() const
{
  return !objects.isEmpty() && (objects.first()->GetBoard() || LiesInPackage(objects.first()));
}

bool cMultiAnyPropertiesInspector::IsInBoard() const
{
  return !objects.isEmpty() && objects.first()->GetBoard();
}

int cMultiAnyPropertiesInspector::GetObjectCount() const
{
  return objects.size();
}

int cMultiAnyPropertiesInspector::GetObjectType(bool workingOnly) const
{
  // Without the flag the full list counts, including objects whose type is hidden or whose row is
  // not chosen.
  return SharedType(workingOnly ? GetObjects() : objects);
}

int cMultiAnyPropertiesInspector::GetOwnerType() const
{
  QList<oAny*> owners;
  // Owners are listed once per object, duplicates included, since only their type matters. A
  // single object without a parent makes the answer otNone.
  for (oAny* object : objects) {
    if (!object->Parent())
      return otNone;
    owners << object->Parent();
  }
  return SharedType(owners);
}

bool cMultiAnyPropertiesInspector::HasNoCurrentVariant() const
{
  // An object without drawing settings counts as having no variant, and so does an empty list as a
  // whole.
  return std::all_of(objects.begin(), objects.end(), [](const oAny* object) {
    const cDrawingSettings* settings = object->GetDrawingSettings();
    return !settings || settings->currentVariant.isEmpty();
  });
}

QList<oAny*> cMultiAnyPropertiesInspector::GetShownObjects() const
{
  if (!shownValid) {
    shownObjects.clear();
    for (oAny* object : objects)
      if (viewState.shownTypes.Contains(object->GetTypeId()))
        shownObjects << object;
    shownValid = true;
  }
  return shownObjects;
}

QList<oAny*> cMultiAnyPropertiesInspector::GetObjects() const
{
  // No chosen row means all shown objects, not none: clearing the selection in the table widens
  // the edits again. The same fallback serves while the table does not exist because its section
  // is folded.
  if (selectedObjectsWidget) {
    const QList<oAny*> chosen = selectedObjectsWidget->GetSelectedObjects();
    if (!chosen.isEmpty())
      return chosen;
  }
  return GetShownObjects();
}

QList<int> cMultiAnyPropertiesInspector::GetTypeCodes() const
{
  // Built from the full list rather than the shown objects, so a hidden type keeps its check box
  // and can be shown again.
  if (!typesValid) {
    typeCodes.Clear();
    for (const oAny* object : objects)
      typeCodes.Insert(object->GetTypeId());
    typesValid = true;
  }
  QList<int> codes;
  // Walking the codes upward gives the check boxes a fixed order, whatever the order of the
  // objects.
  for (int type = 0; type <= otNone; ++type)
    if (typeCodes.Contains(type))
      codes << type;
  return codes;
}

void cMultiAnyPropertiesInspector::ResetCaches()
{
  differingValid = false;
  typesValid = false;
  shownValid = false;
  // The flag alone would force a new list; emptying it as well drops the object pointers at once.
  shownObjects.clear();
}

// Merges the working objects into one record. The first pass intersects the kinds they have and
// collects the values, the second intersects what can be changed. With no working objects the
// record stays as it came.
void cMultiAnyPropertiesInspector::CollectInto(PrimitiveAttributeValues& record) const
{
  const QList<oAny*> working = GetObjects();
  if (working.isEmpty())
    return;
  // Points count only when every object has as many: the first point of a wire is not
  // the centre of a circle.
  const int points[3] = {pkPosition, pkPosition2, pkPosition3};
  cLayerSet present;
  cLayerSet changeable;
  bool first = true;
  for (oAny* object : working) {
    PrimitiveAttributeValues own;
    object->GetProperties(own, false);
    if (first) {
      present = own.present;
    } else {
      bool samePoints = true;
      for (int i = 0; i < 3 && samePoints; ++i)
        samePoints = present.Contains(points[i]) == own.present.Contains(points[i]);
      // Must be read before the intersection below alters present. A wire with two points and a
      // circle with one agree on the first but not on the second, so all three point kinds go,
      // where the intersection alone would have kept the first. If they disagree on the first
      // point, the intersection already drops it.
      const bool agreeOnFirst = present.Contains(pkPosition) == own.present.Contains(pkPosition);
      present &= own.present;
      if (agreeOnFirst && !samePoints)
        for (int point : points)
          present.Remove(point);
    }
    first = false;
    // The values come from the last object that has the kind.
    object->GetProperties(record, false);
  }
  // A pass of its own, because GetChangeableProperties needs the final set of shared kinds. The
  // first object fills the set, as intersecting with an empty one would leave it empty.
  for (int i = 0; i < working.size(); ++i) {
    const cLayerSet own = GetChangeableProperties(working[i], present);
    changeable = i == 0 ? own : changeable & own;
  }
  // Set last, so that the merged sets replace whatever the GetProperties calls left in the record.
  record.present = present;
  record.changeable = changeable;
}

void cMultiAnyPropertiesInspector::CollectProperties(PrimitiveAttributeValues& record)
{
  CollectInto(record);
}

void cMultiAnyPropertiesInspector::AdjustChangeableKinds(PrimitiveAttributeValues& record)
{
  // Read-only kinds are taken out of the present set itself, not merely marked as unchangeable.
  for (int kind = 0; kind < pkSelf; ++kind)
    if (record.present.Contains(kind) && IsReadOnlyKind(kind))
      record.present.Remove(kind);
}

bool cMultiAnyPropertiesInspector::IsMixed(int kind) const
{
  // One run settles all kinds, and later calls only look them up. Each object's own record is
  // taken into the merged one in turn, and the changed kinds this reports are gathered over all
  // working objects.
  if (!differingValid) {
    differingKinds.Clear();
    PrimitiveAttributeValues combined;
    CollectInto(combined);
    for (oAny* object : GetObjects()) {
      PrimitiveAttributeValues own;
      object->GetProperties(own, false);
      combined.TakeChanges(own, true);
      differingKinds |= combined.GetChangedKinds();
    }
    differingValid = true;
  }
  return differingKinds.Contains(kind);
}

void cMultiAnyPropertiesInspector::LoadRotation()
{
  if (!IsMixed(pkRotation)) {
    cAnyPropertiesInspector::LoadRotation();
    return;
  }
  // With differing rotations no object's angle stands for the others, so the fields start from
  // zero with both flags off.
  angleInt = 0;
  angleReal = 0;
  mirror = false;
  spin = false;
}

cLayerSet cMultiAnyPropertiesInspector::GetCommandCodes() const
{
  cLayerSet codes;
  for (int i = 0; i < objects.size(); ++i) {
    const cLayerSet own = GetContextCommandSet(objects[i]);
    // Only commands that all the objects offer remain; the first object fills the set.
    codes = i == 0 ? own : codes & own;
  }
  // Align is decided for the group: it is dropped here and comes back only if the objects share
  // the move command and each working object can be aligned within this drawing.
  codes.Remove(cmdAlign);
  if (codes.Contains(cmdMove)) {
    const oDrawing* drawing = GetDrawing();
    const QList<oAny*> working = GetObjects();
    if (std::all_of(working.begin(), working.end(),
                    [drawing](const oAny* object) { return IsAlignableObject(object, drawing); }))
      codes.Insert(cmdAlign);
  }
  // These two are left out for several objects even when each of them offers the command.
  codes.Remove(cmdValue);
  codes.Remove(cmdAttribute);
  return codes;
}

bool cMultiAnyPropertiesInspector::ApplyProperty(int kind)
{
  const QList<oAny*> working = GetObjects();
  // Worked out once before the loop, so that applying to the first object cannot change what
  // counts as edited for the next.
  const std::optional<cLayerSet> edited = GetEditedKinds(kind, working.size());
  for (oAny* object : working) {
    PrimitiveAttributeValues record = MakeApplySet(object, kind, edited);
    // Copied before ApplyPaintRoller gets the record, so AfterApply sees it as it was asked for.
    const PrimitiveAttributeValues applied = record;
    // The first object that refuses ends the loop, with those before it already applied. The field
    // is refreshed and the page takes the focus.
    if (!object->ApplyPaintRoller(record)) {
      RefreshKind(kind);
      setFocus();
      return false;
    }
    AfterApply(applied);
  }
  return true;
}

QList<cPropertyGroup> cMultiAnyPropertiesInspector::GetPropertyGroups()
{
  QList<cPropertyGroup> groups;
  QList<oAny*> level = GetObjects();
  // Each round adds one group for the current level and then climbs to the owners, so the objects
  // come first and their owners after them. The kinds of a group are those shared by its whole
  // level.
  while (!level.isEmpty()) {
    cLayerSet kinds = GetInspectorKinds(level.first(), properties);
    for (const oAny* object : level)
      kinds &= GetInspectorKinds(object, properties);
    kinds.Remove(pkName);
    groups.append({kinds, GetObjectsTitle(level), nullptr});
    QList<oAny*> owners;
    for (oAny* object : level)
      if (oAny* owner = OwnerLevelOf(object))
        owners << owner;
    // Climbing stops when an object has no owner level, say two owners for three objects, or when
    // the owners differ in type. At the top no owners are found, which also ends the loop.
    if (owners.size() != level.size() || SharedType(owners) == otNone)
      break;
    level = owners;
  }
  return groups;
}

// Finds the box by the "objectType" property that AddLeadingSections stores on it; null while the
// section is absent or the type has no box.
QCheckBox* cMultiAnyPropertiesInspector::GetTypeBox(int type) const
{
  if (!shownTypesFold || !shownTypesFold->GetWidget())
    return nullptr;
  for (QCheckBox* box : shownTypesFold->GetWidget()->findChildren<QCheckBox*>())
    if (box->property("objectType").toInt() == type)
      return box;
  return nullptr;
}

void cMultiAnyPropertiesInspector::AddLeadingSections(QVBoxLayout* layout)
{
  const QList<int> codes = GetTypeCodes();
  // A single type needs no choice unless it is hidden: then its box is the only way on this page
  // to bring the objects back.
  const bool listed =
      codes.size() >= 2 || (codes.size() == 1 && !viewState.shownTypes.Contains(codes.first()));
  if (!listed || !layout)
    return;
  auto* container = new QWidget();
  container->setContentsMargins(6, 12, 6, 12);
  auto* flow = new cFlowLayout(container, 6);
  QList<QCheckBox*> boxes;
  for (int type : codes) {
    auto* box = new QCheckBox(GetPluralTypeName(type), container);
    box->setProperty("objectType", type);
    // The initial check mark is set with signals blocked and before the connection, so building
    // the page cannot trigger ShowType, which would reset the page again.
    const bool blocked = box->blockSignals(true);
    box->setChecked(viewState.shownTypes.Contains(type));
    box->blockSignals(blocked);
    connect(box, &QCheckBox::stateChanged, this, [this, type](int state) {
      if (state != Qt::PartiallyChecked)
        ShowType(type, state == Qt::Checked);
    });
    flow->addWidget(box);
    boxes << box;
  }
  // Boxes of one width line up in columns.
  int widest = 0;
  for (QCheckBox* box : boxes)
    widest = std::max(widest, box->sizeHint().width());
  for (QCheckBox* box : boxes)
    box->setMinimumWidth(widest);
  shownTypesFold = new cFoldWidget(QStringLiteral("<b>Shown Types</b>"), container,
                                   viewState.IsFolded(cInspectorViewState::sectionShownTypes), this);
  connect(shownTypesFold, &cFoldWidget::Toggled, this, &cAnyPropertiesInspector::SaveFoldStates);
  layout->addWidget(shownTypesFold);
}

void cMultiAnyPropertiesInspector::ShowType(int type, bool on)
{
  // The set has to change before the reset, because the sections are built from it.
  if (on)
    viewState.shownTypes.Insert(type);
  else
    viewState.shownTypes.Remove(type);
  // The page as a new state would build it.
  ResetAfterStateChanged();
}

void cMultiAnyPropertiesInspector::CreateSelectedObjectsWidget()
{
  selectedObjectsWidget = new cSelectedObjectsWidget(this, GetDrawing());
  // Choosing rows narrows what the properties show and change.
  connect(selectedObjectsWidget, &cSelectedObjectsWidget::SelectionChanged, this,
          &cAnyPropertiesInspector::RebuildPropertiesPanel);
}

void cMultiAnyPropertiesInspector::AddTrailingSections(QVBoxLayout* layout)
{
  if (!layout)
    return;
  const bool folded = viewState.IsFolded(cInspectorViewState::sectionSelectedObjects);
  // A folded table is made when it is first unfolded.
  if (!folded)
    CreateSelectedObjectsWidget();
  // While folded the widget passed is null; RefreshExtras supplies the table through SetWidget on
  // unfolding.
  selectedObjectsFold =
      new cFoldWidget(QStringLiteral("<b>Selected Objects</b>"), selectedObjectsWidget, folded, this);
  connect(selectedObjectsFold, &cFoldWidget::Toggled, this, &cAnyPropertiesInspector::SaveFoldStates);
  layout->addWidget(selectedObjectsFold);
}

// Does nothing while the section is folded, refreshes a table that exists, and otherwise makes the
// one that was put off.
void cMultiAnyPropertiesInspector::RefreshExtras()
{
  if (viewState.IsFolded(cInspectorViewState::sectionSelectedObjects))
    return;
  if (selectedObjectsWidget) {
    selectedObjectsWidget->Refresh();
  } else if (selectedObjectsFold) {
    CreateSelectedObjectsWidget();
    selectedObjectsFold->SetWidget(selectedObjectsWidget);
  }
}

void cMultiAnyPropertiesInspector::SaveFoldStates()
{
  cAnyPropertiesInspector::SaveFoldStates();
  if (shownTypesFold)
    viewState.SetFolded(cInspectorViewState::sectionShownTypes, shownTypesFold->IsFolded());
  if (selectedObjectsFold)
    viewState.SetFolded(cInspectorViewState::sectionSelectedObjects, selectedObjectsFold->IsFolded());
  // Comes after the flags are stored, because RefreshExtras reads the folded flag from viewState:
  // unfolding the section thus creates its table within this same call.
  RefreshExtras();
}

void cMultiAnyPropertiesInspector::ClearPanel()
{
  cAnyPropertiesInspector::ClearPanel();
  // The pointers must not outlive the cleared panel. With the table pointer null, GetObjects falls
  // back to the shown objects until the sections are built again.
  shownTypesFold = nullptr;
  selectedObjectsWidget = nullptr;
  selectedObjectsFold = nullptr;
}
