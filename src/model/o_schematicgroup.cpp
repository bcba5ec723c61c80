#include "model/o_schematicgroup.h"

#include "UI/Inspector/PropertySet.h"
#include "cstools.h"
#include "editor/drawwindow.h"
#include "geometry/decomposer.h"
#include "geometry/geomutils.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/namecheck.h"
#include "model/o_attribute.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_label.h"
#include "model/o_part.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_smd.h"
#include "model/o_text.h"
#include "model/parsexml.h"
#include "model/picklist.h"
#include "model/properties.h"
#include "output/anyplotdevice.h"

#include <QStringList>

#include <climits>
#include <cmath>
#include <cstdlib>

// MaximumLength below equates 200 mm with 64000000 units, that is 320000 units per millimetre. The
// default width is therefore 65024 / 320000 = 0.2032 mm and the default title size 568960 / 320000
// = 1.778 mm. WriteXml passes the same two constants as defaults.
const int32_t oSchematicGroup::DefaultWidth = RoundToInt(65024.0);
const int32_t oSchematicGroup::DefaultTitleSize = RoundToInt(568960.0);

namespace SchematicGroupDetail {

// The title text is put on this fixed layer, while the frame is drawn on the group's own m_layer.
constexpr int TitleLayer = 95;
constexpr int TitleAlignment = 1; // bottom-center
// Replaces the group's own style while it is selected, see DrawBoundary.
constexpr int ContinuousStyle = 0;
// Lengths read from a file: 200 mm at most.
constexpr int MaximumLength = 64000000;
// A group's bits that the drawing's selection and the group marks use.
constexpr uint32_t KeepsMembersMarked = 0xB0F;
// Not interchangeable with KeepsMembersMarked: 0x200 is only in that mask and 0x400 only in this
// one. SetFlags tests the other mask, ClearFlags this one.
constexpr uint32_t MarksMembers = 0xD0F;

// The drawing settings of the object or, outside a drawing, a grid of its own.
cGridSnap& GridOf(const oAny* object)
{
  // One grid is shared by all objects without settings, so a change to its state is seen by every
  // later caller.
  static cGridSnap defaultGrid;
  cDrawingSettings* settings = object->GetDrawingSettings();
  return settings ? settings->GetGridSnap() : defaultGrid;
}

// A box 300 wide and 400 high gives 500. The fraction is cut off, so boxes of nearly the same size
// can compare as equal.
int32_t Diagonal(const cBox& box)
{
  // Converting before subtracting keeps a box that spans most of the int32_t range from
  // overflowing.
  const double width = double(box.right) - box.left;
  const double height = double(box.top) - box.bottom;
  return int32_t(std::sqrt(width * width + height * height));
}

} // namespace SchematicGroupDetail

using namespace SchematicGroupDetail;

// ---- Copy and compare ----

oSchematicGroup::oSchematicGroup(const oSchematicGroup& other)
    : oBaseGroup(other),
      m_titleAnchor(other.m_titleAnchor),
      m_width(other.m_width),
      m_layer(other.m_layer),
      m_style(other.m_style),
      m_titleSize(other.m_titleSize),
      m_titleFont(other.m_titleFont),
      m_description(other.m_description),
      m_showAnnotations(other.m_showAnnotations),
      m_hovered(other.m_hovered),
      m_waiting(other.m_waiting)
{
}

// Copies the look and the base group's state, but neither the sheet group nor the set of groups
// waiting to be drawn.
void oSchematicGroup::AssignSchematicGroup(const oSchematicGroup& other)
{
  AssignGroup(other);
  m_titleAnchor = other.m_titleAnchor;
  m_width = other.m_width;
  m_layer = other.m_layer;
  m_style = other.m_style;
  m_titleSize = other.m_titleSize;
  m_titleFont = other.m_titleFont;
  m_description = other.m_description;
  m_showAnnotations = other.m_showAnnotations;
  m_hovered = other.m_hovered;
  m_waiting = other.m_waiting;
  // The drawing drops the sheet group before it exchanges a group and makes it anew
  // afterwards.
  m_sheetGroup = nullptr;
}

void oSchematicGroup::Exchange(oAny* other)
{
  oSchematicGroup* group = other ? other->ToSchematicGroup() : nullptr;
  if (!group || group == this)
    return;
  // The first assignment overwrites this group, so its old state has to be held in a copy until
  // the other group takes it. Null, a different type or the group itself leaves everything as it
  // was.
  const oSchematicGroup saved(*this);
  AssignSchematicGroup(*group);
  group->AssignSchematicGroup(saved);
}

bool oSchematicGroup::Equals(const oAny* other) const
{
  // Hovering is left out because it is only a display state. The title anchor does count, and the
  // base group's comparison runs last, after the plain fields.
  const oSchematicGroup* group = other ? other->ToSchematicGroup() : nullptr;
  return group && group->m_titleAnchor == m_titleAnchor && group->m_width == m_width &&
         group->m_layer == m_layer && group->m_style == m_style && group->m_titleSize == m_titleSize &&
         group->m_titleFont == m_titleFont && group->m_showAnnotations == m_showAnnotations &&
         group->m_description == m_description && group->m_waiting == m_waiting && oBaseGroup::Equals(other);
}

// ---- Properties ----

bool oSchematicGroup::CanChangeProperty(int kind) const
{
  // The look matters only for a group that shows a frame, so those kinds need a selectable group.
  // Name, description, selectability and group references can be changed in either state, and
  // kinds unknown here are decided by the parent.
  switch (kind) {
  case pkWidth:
  case pkStyle:
  case pkShowAnnotations:
  case pkTitleSize:
  case pkTitleFont:
  case pkGroupLayer:
    return IsSelectable();
  case pkName:
  case pkDescription:
  case pkGroupSelectable:
  case pkGroupRefs:
    return true;
  default:
    return Parent() ? Parent()->CanChangeProperty(kind) : false;
  }
}

cLayerSet oSchematicGroup::GetAllowedLayers() const
{
  return oBaseGroup::GetAllowedLayers().Without(BoardLayers);
}

void oSchematicGroup::ChangeDescription(const QString& text)
{
  ChangeFieldUndoable(this, m_description, text);
}

void oSchematicGroup::ChangeGroupLayer(int layer)
{
  ChangeFieldUndoable(this, m_layer, layer);
}

void oSchematicGroup::ChangeGroupRefs(const QStringList& names)
{
  LeaveGroupsNotNamed(names);
}

void oSchematicGroup::ChangeGroupTitleFont(int value)
{
  // A group that is not selectable ignores the change without a message; the other setters that
  // test CanChangeProperty do the same.
  if (CanChangeProperty(pkTitleFont))
    ChangeFieldUndoable(this, m_titleFont, value);
}

void oSchematicGroup::ChangeGroupTitleSize(int value)
{
  if (CanChangeProperty(pkTitleSize))
    ChangeFieldUndoable(this, m_titleSize, value);
}

void oSchematicGroup::ChangeShowAnnotations(bool on)
{
  if (CanChangeProperty(pkShowAnnotations))
    ChangeFieldUndoable(this, m_showAnnotations, on);
}

void oSchematicGroup::ChangeStyle(int value)
{
  if (CanChangeProperty(pkStyle))
    ChangeFieldUndoable(this, m_style, value);
}

void oSchematicGroup::ChangeWidth(int value)
{
  if (CanChangeProperty(pkWidth))
    ChangeFieldUndoable(this, m_width, value);
}

bool oSchematicGroup::ApplyPaintRoller(PrimitiveAttributeValues& record)
{
  bool result = Parent() ? Parent()->ApplyPaintRoller(record) : true;
  // A name the parent refuses makes the result false, but the rest of the record is still applied.
  if (record.Take(pkName)) {
    const QString name = record.name;
    if (!Parent() || Parent()->AcceptsChild(this, name)) {
      ChangeName(name);
    } else {
      ShowError(TR("Group name '%1' already exists!").arg(name));
      result = false;
    }
  }
  if (record.Take(pkWidth))
    ChangeWidth(record.width);
  if (record.Take(pkStyle))
    ChangeStyle(record.style);
  if (record.Take(pkTitleFont))
    ChangeGroupTitleFont(record.titleFont);
  if (record.Take(pkTitleSize))
    ChangeGroupTitleSize(record.titleSize);
  if (record.Take(pkShowAnnotations))
    ChangeShowAnnotations(record.showAnnotations);
  // Comes after the look properties, which are accepted only while the group is selectable. A
  // record that changes the width and also switches selectability off therefore still changes the
  // width.
  if (record.Take(pkGroupSelectable))
    ChangeGroupSelectable(record.selectable);
  if (record.Take(pkGroupLayer))
    ChangeGroupLayer(record.groupLayer);
  if (record.Take(pkGroupRefs))
    ChangeGroupRefs(record.groups);
  return result;
}

void oSchematicGroup::GetProperties(PrimitiveAttributeValues& record, bool brief) const
{
  // The parent fills the record first, so that the group's own values overwrite it where both
  // supply one.
  if (Parent())
    Parent()->GetProperties(record, brief);
  record.name = GetName();
  record.Mark(pkName);
  record.selectable = IsSelectable();
  record.Mark(pkGroupSelectable);
  if (!brief) {
    record.description = m_description;
    record.Mark(pkDescription);
  }
  if (IsSelectable()) {
    record.width = m_width;
    record.style = m_style;
    record.titleSize = m_titleSize;
    record.titleFont = m_titleFont;
    record.showAnnotations = m_showAnnotations;
    record.groupLayer = m_layer;
    for (int kind : {pkWidth, pkStyle, pkTitleSize, pkTitleFont, pkShowAnnotations, pkGroupLayer})
      record.Mark(kind);
  }
  if (IsGroupableType()) {
    const QStringList names = GetGroupRefNames();
    // An empty list is not marked, so a group that belongs to no other group does not report the
    // property at all.
    if (!names.isEmpty()) {
      record.groups = names;
      record.Mark(pkGroupRefs);
    }
  }
}

cLayerSet oSchematicGroup::GetSupportedProperties() const
{
  // The layer set serves here as a plain set of property numbers, with BSEND ending the list.
  cLayerSet kinds{pkName,  pkTitleFont,       pkWidth,        pkStyle,           pkTitleSize,
                  pkShowAnnotations, pkGroupLayer, pkDescription, pkGroupSelectable, cLayerSet::BSEND};
  if (IsSelectable()) {
    kinds.Insert(pkRotation);
    kinds.Insert(pkMirror);
  }
  return kinds;
}

cLayerSet oSchematicGroup::GetContextCommands() const
{
  // ATTRIBUTE, COPY, DELETE, MIRROR, MOVE, NAME, ROTATE, SHOW, UNGROUP.
  return cLayerSet{33, 46, 48, 83, 86, 87, 127, 134, 152, cLayerSet::BSEND};
}

QString oSchematicGroup::GetInfoText()
{
  return TR("Schematic Group: ") + GetName();
}

QString oSchematicGroup::GetTextVariable(const QString& name, int* mode, bool option) const
{
  if (name == QLatin1String("NAME"))
    return GetName();
  // An attribute without a value (a null string) does not end the search: the parent is asked
  // next. A string that is empty but not null is a value and is returned.
  if (const oAttribute* attribute = FindAttribute(name, false))
    if (!attribute->GetOwnValue().isNull())
      return attribute->GetOwnValue();
  return Parent() ? Parent()->GetTextVariable(name, mode, option) : QString();
}

oAny* oSchematicGroup::FindPartnerObjects(oAny* object, oAny* container)
{
  // Neither argument is used; partners are looked up for each object in the group, nested ones
  // included. The result is a new container, or null when no object has a partner.
  auto* partners = new oContainer;
  for (oAny* member : GetObjectsRecursive())
    if (oAny* partner = member->FindPartnerObjects(nullptr, nullptr))
      partners->Add(partner);
  if (partners->Empty()) {
    delete partners;
    return nullptr;
  }
  return partners;
}

// ---- Insertion and transformation ----

oAny* oSchematicGroup::AfterInserted()
{
  // UpdateAttributesFromPlaceholders sets the placed flag itself, so a group that is inserted
  // again keeps the attributes it has.
  if (!AreAttributesPlaced())
    UpdateAttributesFromPlaceholders();
  return this;
}

void oSchematicGroup::TransformUndoable(const cTransformation& transformation, bool flag)
{
  // The frame and title follow from the members whenever they are drawn, so there is nothing of
  // the group's own to transform; a redraw is enough.
  Invalidate();
}

void oSchematicGroup::Invalidate(cDrawWindow* window) const
{
  if (!window)
    window = GetDrawWindow();
  if (window)
    window->InvalidateAll(false);
}

// ---- Membership and the selectable rules ----

bool oSchematicGroup::AddMember(oAny* object)
{
  ResolveSheetGroup(object);
  // This may ask the user. After a Yes the group is no longer selectable, the object is added all
  // the same, and the test for a first member below creates no sheet group.
  if (!CanAddToSelectableGroup(object, false))
    return false;
  if (!oBaseGroup::AddMember(object))
    return false;
  // An empty group has no sheet to put its sheet group on, so creation waits for the first member.
  if (IsSelectable() && GetMemberCount(false) == 1)
    CreateSheetGroup();
  return true;
}

bool oSchematicGroup::RemoveMember(oAny* object)
{
  if (!oBaseGroup::RemoveMember(object))
    return false;
  // With the last member gone the group has no sheet any more, so the sheet group has to go too.
  if (IsSelectable() && GetMembers().isEmpty())
    RemoveSheetGroup();
  return true;
}

void oSchematicGroup::ClearMembers()
{
  oBaseGroup::ClearMembers();
  RemoveSheetGroup();
}

bool oSchematicGroup::AddObjects(const std::vector<oAny*>& objects)
{
  // Both results are stored before they are combined; writing the calls directly into the || would
  // skip the second one whenever the first succeeds.
  const bool outlines = AddPolygonSiblings(objects);
  const bool rest = oBaseGroup::AddObjects(objects);
  return outlines || rest;
}

bool oSchematicGroup::RemoveObjects(const std::vector<oAny*>& objects)
{
  const bool outlines = RemovePolygonSiblings(objects);
  const bool rest = oBaseGroup::RemoveObjects(objects);
  return outlines || rest;
}

bool oSchematicGroup::CheckSelectableChange(bool selectable, bool quiet)
{
  // Setting the present value passes without any check. Switching on needs all objects on one
  // sheet, and a change in either direction must satisfy the rule for sub-groups.
  if (selectable == IsSelectable())
    return true;
  if (selectable && !AllObjectsOnOneSheet())
    return PassesSelectableRule(
        TR("Cannot check Selectable property: A selectable group may not contain objects on multiple sheets."), quiet);
  return PassesSelectableRule(CheckSubGroupRule(selectable), quiet);
}

bool oSchematicGroup::IsSelected() const
{
  // The selection may hold the group itself or the sheet group that stands for it, so both are
  // looked up.
  const oDrawing* drawing = GetOwnerDrawing();
  return drawing && (drawing->IsObjectSelected(const_cast<oSchematicGroup*>(this)) ||
                     (m_sheetGroup && drawing->IsObjectSelected(m_sheetGroup)));
}

void oSchematicGroup::SetSelectable(bool on)
{
  // Order matters. The old sheet group goes first because CreateSheetGroup refuses to work while
  // one exists, and the new one is created only after the base class has set the flag, which
  // CreateSheetGroup tests.
  RemoveSheetGroup();
  if (oDrawing* drawing = GetOwnerDrawing())
    if (drawing->IsObjectSelected(this))
      drawing->DeselectTree(this);
  oBaseGroup::SetSelectable(on);
  if (on)
    CreateSheetGroup();
  else
    m_titleAnchor = tPoint{0, 0};
}

oSheet* GetSheetOfObject(const oAny* object)
{
  if (!object)
    return nullptr;
  // A group has no single sheet among its parents, so it is asked for the sheet of its contents,
  // which leads back here for each of its objects. A group that is not selectable yields null.
  if (const oSchematicGroup* group = object->ToSchematicGroup())
    return group->GetSheet();
  // Climbs from the object itself and stops at the drawing. An object with no sheet on the way up
  // yields null.
  for (const oAny* step = object; step && !step->ToDrawing(); step = step->Parent())
    if (const oSheet* sheet = step->ToSheet())
      return const_cast<oSheet*>(sheet);
  return nullptr;
}

oSheet* oSchematicGroup::GetSheet() const
{
  if (!IsSelectable())
    return nullptr;
  // A file may give a selectable group objects on several sheets. The set's order
  // follows the objects' addresses, so taking the sheet of whichever object comes
  // first would put the sheet group, and the boundary that the sheet's box takes in,
  // on another sheet from run to run: the first of the sheets in the schematic's
  // order is taken, and a sheet that is not in the schematic only when no other is.
  const auto rank = [](const oSheet* sheet) {
    // With sheets numbered 3, 1 and 0, the ranks are 3, 1 and INT_MAX, so sheet 1 is taken.
    const int number = sheet->GetNumber();
    return number > 0 ? number : INT_MAX;
  };
  oSheet* first = nullptr;
  for (const oAny* object : GetObjectsRecursive())
    if (oSheet* sheet = GetSheetOfObject(object))
      if (!first || (sheet != first && rank(sheet) < rank(first)))
        first = sheet;
  return first;
}

bool oSchematicGroup::AllObjectsOnOneSheet() const
{
  const QSet<oAny*> objects = GetObjectsRecursive();
  if (objects.isEmpty())
    return true;
  // Which object comes first does not matter, as all must agree with it. Objects without a sheet
  // agree with each other, but not with an object that has one.
  const oSheet* first = GetSheetOfObject(*objects.begin());
  for (const oAny* object : objects)
    if (GetSheetOfObject(object) != first)
      return false;
  return true;
}

bool oSchematicGroup::CanAddToSelectableGroup(oAny* object, bool quiet)
{
  if (!IsSelectable())
    return true;
  const oSheet* objectSheet = GetSheetOfObject(object);
  const oSheet* sheet = GetSheet();
  // An empty group takes its sheet from the first object, and an object that is on no sheet cannot
  // conflict, so both cases pass.
  if (!objectSheet || !sheet || objectSheet == sheet)
    return true;
  if (quiet)
    return false;
  const int answer = ShowMessage(
      mkWarning | mbYes | mbNo,
      TR("Cannot add objects from multiple sheets to selectable group. Uncheck selectable property of %1?")
          .arg(GetName()));
  // Yes is not enough by itself: the object is accepted only if selectability could really be
  // switched off.
  return answer == mbYes && ChangeGroupSelectable(false);
}

bool oSchematicGroup::CreateSheetGroup()
{
  if (!IsSelectable() || m_sheetGroup)
    return false;
  oSheet* sheet = GetSheet();
  if (!sheet)
    return false;
  auto* sheetGroup = new oSheetGroup(sheet, this);
  sheetGroup->SetOwnFlags(GetFlags());
  // Set before the groups above are handled, because the test of m_sheetGroup is what ends the
  // recursion when groups refer to each other.
  m_sheetGroup = sheetGroup;
  sheet->Insert(sheetGroup);
  // A group above this one may have contained nothing that lies on a sheet until now. It finds a
  // sheet through this group's objects and can get its own sheet group.
  for (oAny* parent : GetGroupRefs())
    if (oSchematicGroup* group = parent->ToSchematicGroup())
      if (!group->m_sheetGroup)
        group->CreateSheetGroup();
  return true;
}

bool oSchematicGroup::RemoveSheetGroup()
{
  oSheetGroup* sheetGroup = m_sheetGroup;
  if (!sheetGroup)
    return false;
  // Cleared first, so that code reached through the steps below cannot find the object that is
  // about to be deleted.
  m_sheetGroup = nullptr;
  bool listed = false;
  if (oAny* sheet = sheetGroup->Parent()) {
    // The sheet group may have a parent that does not list it. It is deleted in either case; the
    // result only tells whether the sheet still had it.
    const cObjectList* list = sheet->FindList(sheetGroup);
    if (list && list->Contains(sheetGroup)) {
      sheet->Take(sheetGroup);
      listed = true;
    }
  }
  // Nothing the window shows may point at it any more.
  if (cDrawWindow* window = GetDrawWindow())
    window->RemoveOverlayObject(sheetGroup);
  delete sheetGroup;
  return listed;
}

void oSchematicGroup::ForgetSheetGroup(const oSheetGroup* sheetGroup)
{
  // The comparison keeps a sheet group that has already been replaced from clearing the pointer to
  // its successor. Nothing is deleted here.
  if (m_sheetGroup == sheetGroup)
    m_sheetGroup = nullptr;
}

// ---- Deletion ----

bool oSchematicGroup::ConfirmGateDeletion()
{
  // A copy is needed because RemoveObject changes the member set during the loop.
  const QSet<oAny*> members = GetMembers();
  for (oAny* member : members) {
    oInstance* instance = member->ToInstance();
    if (!instance || !instance->GetGate() || instance->GetGate()->GetAddLevel() != addMust)
      continue;
    // A count of 1 means this is the last \"Must\" gate and it may go; an instance without a part
    // is treated the same. With more than 1 the first message applies, otherwise the second.
    const int count = instance->GetPart() ? instance->GetPart()->CountPlacedMustGates() : 1;
    if (count == 1)
      continue;
    QString text = count > 1 ? TR("This part has several \"Must\" gates.\nUse Shift+Left to delete them all!")
                             : TR("This part has also gates with another addlevel,\nwhich have to be deleted first!");
    text += TR("\n\nClick OK to skip deleting '%1',\nCancel to cancel deleting the objects in group.")
                .arg(instance->GetName());
    if (ShowMessage(mkError | mbOk | mbCancel, text) != mbOk)
      return false;
    // After OK the gate leaves the group, so the deletion that follows does not reach it. Cancel
    // ends the check and no member is deleted.
    RemoveObject(member);
  }
  return true;
}

void oSchematicGroup::DeleteGroupContents()
{
  // Ungrouping asks no questions. If this is false the members stay in the drawing and only lose
  // their reference to the group.
  const bool deleteMembers = !UngroupMode && ConfirmGateDeletion();
  // Fetched after the question, which may have taken gates out of the group.
  const QSet<oAny*> members = GetMembers();
  for (oAny* object : members) {
    // Deleting one member can take others out of the group with it, so membership is tested before
    // the pointer is used.
    if (!Contains(object))
      continue;
    oAny* owner = object->Parent();
    // A member already waiting for removal is left alone, and one owned by a segment is deleted
    // only while the segment still has it as a child.
    if (deleteMembers && owner && !GetPendingRemovals().contains(object) &&
        (!owner->ToSegment() || owner->HasChild(object)))
      owner->DeleteChild(object, 0, false);
    if (object->IsInGroup(this))
      object->RemoveGroupRefUndoable(this);
  }
  for (cObjectList* list : GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      RemoveChild(child, true);
  if (oDrawing* drawing = GetOwnerDrawing()) {
    drawing->FlushGroupRemovals();
    drawing->DeselectTree(this);
  }
}

// ---- Placeholders and attributes ----

void oSchematicGroup::MakeAttributeFromPlaceholder(const oText* text, int display, const QString& name,
                                                   const QString& value)
{
  int32_t x = 0, y = 0;
  text->GetCenter(x, y);
  auto* attribute = new oAttribute(nullptr);
  // The placeholder's position counts from the title anchor: a text centred at (1000, 500) in a
  // group anchored at (20000, 30000) gives an attribute at (21000, 30500).
  attribute->Set(x + m_titleAnchor.x, y + m_titleAnchor.y, text->GetSize(), text->GetRatio(),
                 text->GetEffectiveFont(true), text->GetRotation(), text->GetLayer(), display, name, value,
                 text->GetAlignment());
  Add(attribute);
  attribute->Redraw(IdentityTransformation, nullptr);
}

bool oSchematicGroup::UpdateAttributesFromPlaceholders()
{
  // Collected first and removed afterwards, so that the child list does not change under the
  // iterator.
  std::vector<oAttribute*> reserved;
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next())
    if (oAttribute* attribute = child->ToAttribute())
      if (IsReservedAttributeName(attribute->GetName()))
        reserved.push_back(attribute);
  for (oAttribute* attribute : reserved) {
    // Has to come before the removal, while the attribute is still a child of the group.
    attribute->RedrawBeforeChange(IdentityTransformation, nullptr);
    RemoveChild(attribute, true);
  }
  const std::vector<tPlaceholderText> placeholders = CollectPlaceholderTexts(this);
  // These attributes are removed only at the end, because their values are still read while the
  // new ones are made. Two placeholders of the same name find the same attribute, which must be
  // listed once or it would be removed twice.
  std::vector<oAttribute*> replaced;
  for (const tPlaceholderText& placeholder : placeholders)
    if (oAttribute* attribute = FindAttribute(placeholder.name, false))
      if (std::find(replaced.begin(), replaced.end(), attribute) == replaced.end())
        replaced.push_back(attribute);
  for (const tPlaceholderText& placeholder : placeholders) {
    if (IsReservedAttributeName(placeholder.name)) {
      // Reserved names get no value of their own. Other placeholders need an existing attribute to
      // take the value from; without one, nothing is made.
      MakeAttributeFromPlaceholder(placeholder.text, placeholder.display, placeholder.name, QString());
    } else if (const oAttribute* attribute = FindAttribute(placeholder.name, false)) {
      MakeAttributeFromPlaceholder(placeholder.text, placeholder.display, placeholder.name,
                                   attribute->GetOwnValue());
    }
  }
  for (oAttribute* attribute : replaced)
    RemoveChild(attribute, true);
  SetAttributesPlaced(true);
  return true;
}

void oSchematicGroup::PlaceAttribute(const QString& name, const QString& value)
{
  // Attributes with reserved names are made by UpdateAttributesFromPlaceholders instead. For other
  // names one attribute is made per matching placeholder, and none if nothing matches.
  if (IsReservedAttributeName(name))
    return;
  for (const tPlaceholderText& placeholder : CollectPlaceholderTexts(this))
    if (placeholder.name == name)
      MakeAttributeFromPlaceholder(placeholder.text, placeholder.display, name, value);
}

// ---- Boundary and title ----

int32_t oSchematicGroup::GridStep() const
{
  const cGridSnap& grid = GridOf(this);
  return grid.SnapCoordinate(RoundToInt(grid.GetStep(0)), 0);
}

cBox oSchematicGroup::SnapBoxToGrid(cBox box, bool grow) const
{
  // Leaves one grid step between the members and the frame on each side: with a step of 100, edges
  // at 1000 and 3000 move to 900 and 3100 before snapping.
  if (grow)
    box.Inflate(GridStep());
  cGridSnap& grid = GridOf(this);
  // The grid may belong to the drawing's settings, so switching it on must be paired with Disable
  // before returning.
  grid.Enable();
  const cBox snapped(grid.SnapTowards(box.left, 1), grid.SnapTowards(box.bottom, 1), grid.SnapTowards(box.right, 1),
                     grid.SnapTowards(box.top, 1));
  grid.Disable();
  return snapped;
}

cBox oSchematicGroup::ComputeBoundary() const
{
  cBox box;
  for (const oAny* member : GetMembers()) {
    // A label counts without the wiring it belongs to.
    const oLabel* label = member->ToLabel();
    box.Unite(label ? label->GetLabelBox() : member->GetBoundingBox());
  }
  // An empty box is returned as it is, since growing it would give it an extent and callers test
  // IsEmpty.
  return box.IsEmpty() ? box : SnapBoxToGrid(box, true);
}

std::unique_ptr<oText> oSchematicGroup::MakeTitleText(const cBox& box) const
{
  // The sum is formed in 64 bits so that two large coordinates cannot overflow. For left 1000,
  // right 3000, top 2000 and a grid step of 100, the title lies at (2000, 2050).
  const int32_t x = int32_t((int64_t(box.left) + box.right) / 2);
  const int32_t y = int32_t(int64_t(box.top) + GridStep() / 2);
  const cDrawingSettings* settings = GetDrawingSettings();
  auto title = std::make_unique<oText>(const_cast<oSchematicGroup*>(this));
  title->Set(x, y, m_titleSize, settings ? settings->textRatio : 8, m_titleFont, GetRotation(), TitleLayer,
             GetName(), TitleAlignment);
  // Making the text also moves the anchor, even though the method is const. A caller that only
  // wants to measure the title must save the anchor and put it back.
  if (IsSelectable())
    m_titleAnchor = tPoint{x, y};
  return title;
}

void oSchematicGroup::GetCorners(tPoint corners[4]) const
{
  const cBox box = ComputeBoundary();
  // Runs from the top right corner counter-clockwise, so that neighbours in the array share a
  // side; CollectHits relies on this.
  corners[0] = tPoint{box.right, box.top};
  corners[1] = tPoint{box.left, box.top};
  corners[2] = tPoint{box.left, box.bottom};
  corners[3] = tPoint{box.right, box.bottom};
}

bool oSchematicGroup::AreAnnotationsShown() const
{
  // Unlike AreAnnotationsVisible this ignores selection and hovering, but it asks for a boundary
  // that is not empty.
  const cDrawWindow* window = GetDrawWindow();
  return m_showAnnotations && IsSelectable() && !ComputeBoundary().IsEmpty() && window &&
         window->GetGroupAnnotationMode() != 0;
}

bool oSchematicGroup::AreAnnotationsVisible() const
{
  const cDrawWindow* window = GetDrawWindow();
  if (!window || !IsSelectable())
    return false;
  const int mode = window->GetGroupAnnotationMode();
  // Mode 0 hides the annotations of all groups, and mode 2 shows them only for a group that is
  // selected or hovered. In other modes the group's own setting decides.
  if (mode == 0 || (mode == 2 && !IsSelected() && !m_hovered))
    return false;
  return m_showAnnotations;
}

cBox oSchematicGroup::GetBoundingBox() const
{
  cBox box = ComputeBoundary();
  if (box.IsEmpty())
    return box;
  // Half of a line lies outside the boundary, and a selected group draws its frame at double
  // width, so the full width is added.
  box.Inflate(m_width);
  if (m_titleAnchor != tPoint{0, 0}) {
    // The title over the grown box is only measured: the anchor stays where the drawn
    // title is, so that the group's centre does not move with every box asked for.
    const tPoint anchor = m_titleAnchor;
    box.Unite(MakeTitleText(box)->GetBoundingBox());
    m_titleAnchor = anchor;
  }
  return SnapBoxToGrid(box, false);
}

void oSchematicGroup::GetCenter(int32_t& x, int32_t& y) const
{
  // For a group that is not selectable the caller's coordinates stay unchanged.
  if (!IsSelectable())
    return;
  x = m_titleAnchor.x;
  y = m_titleAnchor.y;
}

bool oSchematicGroup::IsSmallerThan(const oBaseGroup* other) const
{
  const oSchematicGroup* group = other ? other->ToSchematicGroup() : nullptr;
  if (!group)
    return oBaseGroup::IsSmallerThan(other);
  const cBox own = ComputeBoundary();
  const cBox theirs = group->ComputeBoundary();
  const int32_t ownDiagonal = Diagonal(own);
  const int32_t theirDiagonal = Diagonal(theirs);
  // Boxes of 300 by 400 and 400 by 300 both have the diagonal 500, so the width decides and the
  // first counts as smaller. Identical boxes are not smaller in either direction.
  if (ownDiagonal != theirDiagonal)
    return ownDiagonal < theirDiagonal;
  return std::llabs(int64_t(own.left) - own.right) < std::llabs(int64_t(theirs.left) - theirs.right);
}

// ---- Drawing ----

void oSchematicGroup::DrawBoundary(AnyPlotDevice& device, const cDrawingSettings* settings,
                                   const cTransformation& transformation, const cBox& box)
{
  const bool selected = IsSelected();
  const int32_t width = selected ? 2 * m_width : m_width;
  const int style = selected ? ContinuousStyle : m_style;
  tPoint corners[4] = {{box.right, box.bottom}, {box.right, box.top}, {box.left, box.top}, {box.left, box.bottom}};
  // The corners are transformed here, so the wires are drawn as they are, while the title gets the
  // transformation when it is drawn.
  for (tPoint& corner : corners)
    corner = transformation.TransformPoint(corner);
  // Right, top, left, bottom.
  for (int side = 0; side < 4; ++side) {
    const tPoint& from = corners[side];
    const tPoint& to = corners[(side + 1) % 4];
    oWire wire;
    wire.Set(from.x, from.y, to.x, to.y, width, m_layer, style);
    cBoundaryStyleDrawer drawer(&wire, &device);
    drawer.Run();
  }
  MakeTitleText(box)->Draw(device, settings, transformation);
}

void oSchematicGroup::Draw(AnyPlotDevice& device, const cDrawingSettings* settings,
                           const cTransformation& transformation)
{
  if (!AreAnnotationsVisible())
    return;
  if (settings && !settings->GetLayerInfo().IsShown(m_layer))
    return;
  const oDrawing* drawing = GetOwnerDrawing();
  if (!drawing || !drawing->Parent())
    return;
  const cBox box = ComputeBoundary();
  if (box.IsEmpty())
    return;
  // If groups are waiting for this one, the search is skipped and m_waiting keeps its value.
  // Otherwise it is decided anew, because inner titles may have been placed since the last call.
  if (m_waitingGroups.isEmpty()) {
    m_waiting = false;
    // Only a sub-group that will draw its title can tell this group where the title
    // lies; one that draws nothing must not hold this group back.
    for (oBaseGroup* inner : GetSubGroupsRecursive()) {
      oSchematicGroup* group = inner->ToSchematicGroup();
      // The outer frame is built from the inner groups' bounding boxes, which include a title only
      // once its anchor is set. Drawing the outer frame earlier would make it too small.
      if (group && group->m_sheetGroup && group->m_titleAnchor == tPoint{0, 0} && group->AreAnnotationsVisible()) {
        group->m_waitingGroups.insert(this);
        m_waiting = true;
      }
    }
  }
  // A boundary without width or height gets no frame and no title.
  if (!m_waiting && box.left != box.right && box.bottom != box.top)
    DrawBoundary(device, settings, transformation, box);
  if (!device.DrawsSelectionLinks())
    for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next())
      child->Draw(device, settings, transformation);
  // Iterates over a copy, because the nested Draw can put its group into this set again.
  const QSet<oSchematicGroup*> waiting = m_waitingGroups;
  for (oSchematicGroup* group : waiting) {
    // This group's title has been handled by now, so the outer group gets another try; its own
    // Draw checks again whether a different inner group still holds it back.
    group->m_waiting = false;
    group->Draw(device, group->GetDrawingSettings(), IdentityTransformation);
  }
  if (!m_waiting)
    for (oAny* member : GetMembers()) {
      const oSchematicGroup* group = member->ToSchematicGroup();
      // When an inner group has called this Draw, it still lists this group as waiting. Skipping
      // it keeps the two from drawing each other endlessly.
      if (!group || !group->m_waitingGroups.contains(this))
        member->Draw(device, settings, transformation);
    }
  // Must come last, because the test above reads the set during the nested calls.
  m_waitingGroups.clear();
}

bool oSchematicGroup::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  // The visitor decides whether the contents are visited; the result is true either way.
  if (visitor.Visit(this, transformation))
    oMultiple::Accept(visitor, transformation);
  return true;
}

// ---- Picking and marks ----

void oSchematicGroup::CollectHits(int32_t x, int32_t y, cPickList& picks)
{
  if (!AreAnnotationsVisible())
    return;
  if (picks.Accepts(this)) {
    const double dx = double(x) - m_titleAnchor.x;
    const double dy = double(y) - m_titleAnchor.y;
    // The distance to the title is capped before the conversion, since a far point could exceed
    // the int32_t range.
    int32_t distance = int32_t(std::min(std::sqrt(dx * dx + dy * dy), double(kNoPickMinimum)));
    tPoint corners[4];
    GetCorners(corners);
    for (int side = 0; side < 4; ++side) {
      // Adding 3 modulo 4 gives the previous corner: side 0 runs from corner 3 to corner 0, which
      // closes the frame.
      const tPoint& from = corners[(side + 3) % 4];
      const tPoint& to = corners[side];
      distance = std::min(distance, DistancePointSegment(from.x, from.y, to.x, to.y, x, y));
    }
    if (m_sheetGroup)
      picks.Add(m_sheetGroup, ScalePickDistance(distance));
  }
  oMultiple::CollectHits(x, y, picks);
}

uint32_t oSchematicGroup::SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                                          const uint8_t* layerFlags, bool keep)
{
  // A title anchor inside the polygon is enough, and the children are then not tested.
  if (SelectPointInPolygon(this, m_titleAnchor.x, m_titleAnchor.y, x1, x2, y1, y2, polygon, layerFlags, keep))
    return ofContainsSelected;
  cDrawingSettings* settings = GetDrawingSettings();
  // The group is the current object only while its children are tested, and the previous one must
  // be restored for nested calls.
  oAny* previous = settings ? settings->currentObject : nullptr;
  if (settings)
    settings->currentObject = this;
  const uint32_t children = oMultiple::SelectInPolygon(x1, x2, y1, y2, polygon, layerFlags, keep);
  if (settings)
    settings->currentObject = previous;
  if (!children)
    return 0;
  SetFlags(ofContainsSelected);
  return ofContainsSelected;
}

bool oSchematicGroup::MarkAtPoint(int32_t x, int32_t y, const cLayerSet& layers, bool selectedOnly, int options,
                                  uint8_t& outFlag)
{
  // Already marked through another path, so its members are not gone through again.
  if (HasFlags(ofMarkedInside))
    return false;
  const bool selectedGroup = selectedOnly && HasFlags(ofSelectionTest);
  const bool pickedGroup = m_sheetGroup && (m_sheetGroup->HasFlags(ofMarked) || HasFlags(ofMarked));
  if (!selectedGroup && !pickedGroup)
    return false;
  bool any = oAny::MarkAtPoint(x, y, layers, selectedOnly, options, outFlag);
  any |= oMultiple::MarkAtPoint(x, y, layers, selectedOnly, options, outFlag);
  for (oAny* member : GetMembers()) {
    // The members are asked with selectedOnly set, so each is flagged as selected through its
    // group first.
    member->SetFlags(ofGroupSelected);
    const cLayerSet own = layers;
    if (member->MarkAtPoint(x, y, own, true, options, outFlag)) {
      member->SetFlags(ofMarkedInside);
      any = true;
    }
  }
  return any;
}

void oSchematicGroup::SetFlags(uint32_t bits)
{
  // Read before the bits change, so that the end of the method can tell a new selection from a
  // repeated one.
  const bool wasSelected = HasFlags(ofAllSelection);
  oAny::SetFlags(bits);
  if (m_sheetGroup)
    m_sheetGroup->SetOwnFlags(bits);
  if (HasFlags(KeepsMembersMarked)) {
    const uint32_t ownerMark = (bits & 0x300) ? ofMarkedInside : ofContainsSelected;
    for (oAny* member : GetMembers()) {
      member->SetFlagsRecursive(ofGroupSelected, true);
      if (member->ToSchematicGroup())
        continue;
      // The owners up to, but not including, the sheet are marked too, so that the path down to
      // the member can be found. Sub-groups are skipped here.
      for (oAny* owner = member->Parent(); owner && !owner->ToSheet(); owner = owner->Parent())
        owner->SetFlags(ownerMark);
    }
  }
  // Selection changes the frame's width and style, so a redraw is needed, but only when the state
  // really changes.
  if (m_sheetGroup && !wasSelected && (bits & ofAllSelection))
    Invalidate();
}

void oSchematicGroup::ClearFlags(uint32_t bits)
{
  const bool wasSelected = HasFlags(ofAllSelection);
  oAny::ClearFlags(bits);
  if (m_sheetGroup)
    m_sheetGroup->ClearOwnFlags(bits);
  if (!HasFlags(MarksMembers))
    for (oAny* member : GetMembers())
      if (member->HasFlags(ofGroupSelected) && GroupsLackFlags(member, MarksMembers))
        member->ClearFlagsRecursive(ofGroupSelected);
  if (m_sheetGroup && wasSelected && (bits & ofAllSelection))
    Invalidate();
}

// ---- XML ----

void oSchematicGroup::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  writer << "<schematic_group" << XmlStringAttribute("name", GetName())
         << XmlCoordinateAttributeDefault("width", m_width, DefaultWidth)
         << XmlEnumAttributeFromTable("style", m_style, WireStyleNames, 2)
         << XmlCoordinateAttributeDefault("titleSize", m_titleSize, DefaultTitleSize)
         << XmlEnumAttributeFromTable("titleFont", m_titleFont, TextFontNames, tfProportional)
         << XmlBoolAttribute("showAnnotations", m_showAnnotations, 1)
         << XmlBoolAttribute("selectable", IsSelectable(), 1) << XmlIntAttributeDefault("layer", m_layer, DefaultLayer);
  WriteXmlGroupEnd(writer, this, m_description, "schematic_group");
}

void ReadXmlSchematicGroup(cXmlReadContext& reader, oAny* owner)
{
  auto* group = new oSchematicGroup(owner);
  // The result tells whether the attribute name is known here, and valid whether its value could
  // be read. A value that cannot be read leaves the field as the constructor set it, except for
  // the layer, which is always written back.
  const auto readLook = [group](const QString& name, const QString& value, bool& valid) {
    int32_t length = 0;
    int index = 0;
    if (name == QLatin1String("width")) {
      valid = ParseXmlSize(value, length, MaximumLength);
      if (valid)
        group->SetWidth(length);
    } else if (name == QLatin1String("titleSize")) {
      valid = ParseXmlSize(value, length, MaximumLength);
      if (valid)
        group->SetTitleSize(length);
    } else if (name == QLatin1String("style")) {
      valid = ParseXmlEnum(value, WireStyleNames, index);
      if (valid)
        group->SetStyle(index);
    } else if (name == QLatin1String("titleFont")) {
      valid = ParseXmlEnum(value, TextFontNames, index);
      if (valid)
        group->SetTitleFont(index);
    } else if (name == QLatin1String("showAnnotations")) {
      bool on = true;
      valid = ParseXmlBool(value, on);
      if (valid)
        group->SetShowAnnotations(on);
    } else if (name == QLatin1String("layer")) {
      // Starts from the present layer, because SetLayer below runs whatever the parser reports.
      int layer = group->GetLayer();
      valid = ParseXmlLayerOf(group, value, layer);
      group->SetLayer(layer);
    } else {
      // Names such as \"name\" and \"selectable\" end up here and are left to ReadXmlGroup.
      return false;
    }
    return true;
  };
  ReadXmlGroup(reader, group, owner, [group](const QString& text) { group->SetDescription(text); }, readLook);
}

// ---- Sheet group ----

bool oSheetGroup::Equals(const oAny* other) const
{
  // Two sheet groups are equal when the groups they stand for are equal; nothing of their own is
  // compared.
  const oSheetGroup* sheetGroup = other ? other->ToSheetGroup() : nullptr;
  return sheetGroup && m_group->Equals(sheetGroup->m_group);
}
