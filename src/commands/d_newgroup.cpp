/*
 * NEWGROUP gathers objects of a sheet or board into a named group. The selection, a click and
 * RunNewGroupCommand all lead to CreateGroup, which tries name and members out on a temporary
 * probe group and asks in a dialog when no name was given. InsertGroup then builds the real group
 * inside one undo step. Membership is kept on both sides, as a member list in the group and as a
 * reference in the object, and an edge of a polygon brings the polygon's other edges with it.
 */
#include "commands/d_newgroup.h"

#include "Document/DocumentSelection.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "geometry/nametable.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/namecheck.h"
#include "model/o_any.h"
#include "model/o_basegroup.h"
#include "model/o_board.h"
#include "model/o_boardgroup.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "model/o_schematicgroup.h"
#include "model/o_sheet.h"
#include "texttools.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSize>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <vector>

namespace NewGroupDetail {

// The wire edges of the polygon that the object is an edge of; none for any other
// object.
std::vector<oAny*> PolygonEdges(oAny* object)
{
  // An empty result is the normal answer for a null object, for anything but a wire, and for a
  // wire whose parent is no polygon. Callers use it to tell edges from ordinary objects.
  std::vector<oAny*> edges;
  oAny* polygon = object && object->ToWire() ? object->Parent() : nullptr;
  if (!polygon || !polygon->ToPolygon())
    return edges;
  for (cObjectList* list : polygon->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (child->ToWire())
        edges.push_back(child);
  return edges;
}

QString GroupNameKind()
{
  return TR("group name");
}

} // namespace NewGroupDetail

// ---- Free functions ----

void KeepGroupableObjects(std::vector<oAny*>& objects)
{
  // Drops null pointers too, so the later steps can use each entry without a test. The order of
  // the remaining objects is kept.
  std::vector<oAny*> kept;
  kept.reserve(objects.size());
  for (oAny* object : objects)
    if (object && object->IsGroupableType())
      kept.push_back(object);
  objects.swap(kept);
}

bool AddPolygonEdgeMembers(oAny* object, oBaseGroup* group)
{
  bool added = false;
  // AddMember stands on the left of the || on purpose: the other way round, the first success
  // would short-circuit and leave the remaining edges out.
  for (oAny* edge : NewGroupDetail::PolygonEdges(object))
    added = group->AddMember(edge) || added;
  return added;
}

// Gives the reference to each edge of the polygon, not just to the one passed in. False means that
// no edge took it, and InsertGroup then turns to the object itself.
bool AddPolygonEdgeRefs(oAny* object, oBaseGroup* group)
{
  bool added = false;
  for (oAny* edge : NewGroupDetail::PolygonEdges(object))
    added = edge->AddGroupRefUndoable(group) || added;
  return added;
}

// Used for the name given as a word and for the one typed in the dialog. The container must accept
// the name first, then the group must allow the wanted selectable state; quiet suppresses the
// message here and is passed on to that second check.
bool ValidateNewGroup(oBaseGroup* group, const QString& name, bool selectable, bool quiet)
{
  if (!group)
    return false;
  oDrawing* drawing = group->GetOwnerDrawing();
  // Without a drawing there is no container to compare names with, so only the selectable state is
  // checked.
  if (!drawing)
    return group->CheckSelectableChange(selectable, quiet);
  ResetLookupTables();
  bool free = false;
  if (group->ToSchematicGroup()) {
    const oSchematicBase* container = drawing->GetCurrentSchematicBase();
    free = container && container->AcceptsChild(group, name);
  } else if (group->ToBoardGroup()) {
    const oBoard* board = drawing->GetBoard();
    free = board && board->AcceptsChild(group, name);
  } else {
    return false;
  }
  if (!free) {
    if (!quiet)
      ShowError(TR("Name '%1' already exists").arg(name));
    return false;
  }
  return group->CheckSelectableChange(selectable, quiet);
}

// Runs the command directly on given objects, without words or clicks. Link comes first, as it
// hands the command its window, canvas and queue. Reset leaves the name empty, so CreateGroup
// opens the dialog.
void RunNewGroupCommand(oDrawing* drawing, const std::vector<oAny*>& objects)
{
  cDrawWindow* canvas = drawing ? drawing->GetWindow() : nullptr;
  cEditorWindow* window = canvas ? canvas->GetEditorWindow() : nullptr;
  if (!drawing)
    return;
  cCmdNewGroup command;
  command.Link(window, canvas, window ? &window->GetQueue() : nullptr, FindCommandByCode(cmdNewgroup));
  command.Reset();
  if (drawing->GetSchematic())
    command.CreateSchematicGroup(objects);
  else if (drawing->GetBoard())
    command.CreateBoardGroup(objects);
}

// ---- The command ----

cCmdNewGroup::cCmdNewGroup() = default;

cCmdNewGroup::~cCmdNewGroup() = default;

// Also runs after each grouping of the selection, so that neither name nor selectable state
// carries over to the next group.
void cCmdNewGroup::Reset()
{
  m_name.clear();
  m_selectable = true;
  m_done = false;
}

cCommand::eCommandState cCmdNewGroup::Start()
{
  const oDrawing* drawing = GetDrawing();
  const oAny* edited = drawing ? drawing->GetCurrentObject() : nullptr;
  if ((edited && edited->ToSheet()) || (drawing && drawing->GetBoard())) {
    Reset();
    return csContinue;
  }
  return Error(TR("The NEWGROUP command can only be performed in schematic or board!"));
}

cCommand::eCommandState cCmdNewGroup::WordParameter(const QString& text)
{
  // The first word with visible text is the name, and later words are read as the selectable
  // state.
  if (m_name.trimmed().isEmpty()) {
    m_name = ToUpperAscii(text);
    return csContinue;
  }
  bool ok = false;
  // Read in base 2: "0" makes the group non-selectable, "1" selectable, and "2" or "yes" is a
  // format error.
  const qlonglong value = text.toLongLong(&ok, 2);
  if (!ok) {
    ShowError(TR("Command format error!"));
    return csFinished;
  }
  m_selectable = value != 0;
  return csContinue;
}

cCommand::eCommandState cCmdNewGroup::AfterParameters()
{
  CreateFromSelection();
  // Tells Finish that the work is done. Without it, Finish would run the selection through a
  // second time.
  m_done = true;
  return csFinished;
}

void cCmdNewGroup::Finish()
{
  if (!m_done)
    AfterParameters();
}

// A click on a selected object groups the whole selection, while a click on any other object
// groups that one alone.
cCommand::eCommandState cCmdNewGroup::Click(int32_t x, int32_t y, uint32_t)
{
  oDrawing* drawing = GetDrawing();
  oAny* object = PickObject(x, y, cLayerSet(), cLayerSet(), 0, 116, false);
  ResolveSheetGroup(object);
  if (!object || !drawing)
    return csFinished;
  const cDocumentSelection* selection = drawing->GetSelection();
  if (selection && !selection->IsEmpty() && drawing->IsObjectSelected(object))
    CreateFromSelection();
  else if (drawing->GetSchematic())
    CreateSchematicGroup({object});
  else if (drawing->GetBoard())
    CreateBoardGroup({object});
  m_done = true;
  return csFinished;
}

// Only keeps the group highlight under the cursor up to date, and only while a sheet is current.
bool cCmdNewGroup::RawMouseMove(tPoint point, uint32_t)
{
  const oDrawing* drawing = GetDrawing();
  if (oSchematicBase* schematic = drawing && drawing->GetCurrentSheet() ? drawing->GetCurrentSchematicBase() : nullptr)
    schematic->UpdateGroupHover(point.x, point.y);
  return false;
}

oBaseGroup* cCmdNewGroup::CreateFromSelection()
{
  oDrawing* drawing = GetDrawing();
  oBaseGroup* group = nullptr;
  if (drawing && drawing->GetSelection()) {
    const cSelectionSet& selected = drawing->GetSelection()->GetObjects();
    // Copied into a vector of its own, so the list stays as it is even if the selection changes
    // while the group is made.
    const std::vector<oAny*> objects(selected.begin(), selected.end());
    if (drawing->GetSchematic())
      group = CreateSchematicGroup(objects);
    else if (drawing->GetBoard())
      group = CreateBoardGroup(objects);
  }
  // Runs whether or not a group came out, so a refused name is forgotten as well.
  Reset();
  return group;
}

// Takes the objects by value because CreateGroup filters the list in place. The new group passed
// on is just the probe, which CreateGroup then owns.
oBaseGroup* cCmdNewGroup::CreateSchematicGroup(std::vector<oAny*> objects)
{
  oDrawing* drawing = GetDrawing();
  oSchematicBase* container = drawing ? drawing->GetCurrentSchematicBase() : nullptr;
  const oAny* edited = drawing ? drawing->GetCurrentObject() : nullptr;
  if (!container || !edited || !edited->ToSheet())
    return nullptr;
  return CreateGroup(new oSchematicGroup(container), objects, false);
}

oBaseGroup* cCmdNewGroup::CreateBoardGroup(std::vector<oAny*> objects)
{
  oDrawing* drawing = GetDrawing();
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  if (!board)
    return nullptr;
  return CreateGroup(new oBoardGroup(board), objects, true);
}

oBaseGroup* cCmdNewGroup::CreateGroup(oBaseGroup* probeGroup, std::vector<oAny*>& objects, bool board)
{
  // Filters before the probe and the insert lambda use the list. The lambda holds it by reference,
  // so the real group gets the same objects that were checked.
  KeepGroupableObjects(objects);
  // The probe never enters the drawing: it only answers the checks and the dialog.
  const std::unique_ptr<oBaseGroup> probe(probeGroup);
  // The probe stays non-selectable while it collects its members; the state the user wants is only
  // put to it as a question, through CheckSelectableChange.
  probe->SetSelectable(false);
  for (oAny* object : objects)
    probe->AddMember(object);
  const auto insert = [&](const QString& name, bool selectable) {
    return board ? InsertBoardGroup(name, selectable, objects) : InsertSchematicGroup(name, selectable, objects);
  };
  if (!m_name.trimmed().isEmpty()) {
    if (!IsValidObjectName(m_name, NewGroupDetail::GroupNameKind(), nullptr, ncmNoAmpersand) ||
        !ValidateNewGroup(probe.get(), m_name, m_selectable, false))
      return nullptr;
    // The probe lives until this function returns, which is after the insertion, so it lets go of
    // the objects before the real group takes them.
    probe->ClearMembers();
    return insert(m_name, m_selectable);
  }
  // Declared after the probe and therefore destroyed before it, which keeps the dialog's plain
  // pointer valid throughout.
  cDlgNewGroup dialog(GetDrawWindow(), probe.get(), QString());
  if (!dialog.Execute(QPoint(-1, -1)))
    return nullptr;
  const QString name = dialog.GetName();
  const bool selectable = dialog.IsSelectableChecked();
  probe->ClearMembers();
  return insert(name, selectable);
}

oBaseGroup* cCmdNewGroup::InsertSchematicGroup(const QString& name, bool selectable,
                                               const std::vector<oAny*>& objects)
{
  oDrawing* drawing = GetDrawing();
  oSchematicBase* container = drawing && drawing->GetCurrentSheet() ? drawing->GetCurrentSchematicBase() : nullptr;
  if (!container) {
    ShowError(TR("Not in Sheet. Cannot perform New Group command"));
    return nullptr;
  }
  return InsertGroup(new oSchematicGroup(container), container, selectable, name, objects);
}

oBaseGroup* cCmdNewGroup::InsertBoardGroup(const QString& name, bool selectable, const std::vector<oAny*>& objects)
{
  oDrawing* drawing = GetDrawing();
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  if (!board) {
    ShowError(TR("Not in board. Cannot perform New Group command"));
    return nullptr;
  }
  return InsertGroup(new oBoardGroup(board), board, selectable, name, objects);
}

// Members, references and the new object all go between BeginUndoStep and EndUndoStep, so one undo
// takes the whole group back. The caller must pass a container of the kind the group was made for.
oBaseGroup* cCmdNewGroup::InsertGroup(oBaseGroup* group, oAny* container, bool selectable, const QString& name,
                                      const std::vector<oAny*>& objects)
{
  oDrawing* drawing = GetDrawing();
  group->SetName(container->MakeUniqueName(group, name));
  group->SetSelectable(selectable);
  drawing->BeginUndoStep(GetCommandLine(QString()));
  drawing->ModifyObject(group, [group, &objects] {
    for (oAny* object : objects) {
      // One picked edge of a four-sided polygon makes all four edges members, so the outline is
      // not torn apart by later work on the group.
      AddPolygonEdgeMembers(object, group);
      group->AddMember(object);
    }
  });
  for (oAny* object : objects)
    if (!AddPolygonEdgeRefs(object, group))
      object->AddGroupRefUndoable(group);
  drawing->AddObject(group, container, nullptr);
  drawing->EndUndoStep();
  if (cDrawWindow* canvas = drawing->GetWindow())
    canvas->Redraw(false);
  return group;
}

// ---- The dialog ----

cDlgNewGroup::cDlgNewGroup(QWidget* parent, oBaseGroup* probe, const QString& name)
  : cDialog(parent, TR("New Group")), m_probe(probe)
{
  SetDialogName(QStringLiteral("NewGroup"), QSize());
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(new QLabel(TR("Name"), this), 0, 0);
  m_name = new QLineEdit(name, this);
  m_name->setObjectName(QStringLiteral("name"));
  grid->addWidget(m_name, 0, 1);
  m_selectable = new QCheckBox(QStringLiteral("Selectable"), this);
  m_selectable->setObjectName(QStringLiteral("selectable"));
  m_selectable->setToolTip(QStringLiteral("Enables selection and operation on group"));
  // Ticked only when the probe could really become selectable with these members. The question is
  // asked quietly, so opening the dialog shows no error; without a probe the box starts ticked.
  m_selectable->setChecked(!probe || probe->CheckSelectableChange(true, true));
  grid->addWidget(m_selectable, 1, 0, 1, 2);
  GetContentLayout()->addLayout(grid);
  m_name->setFocus();
}

QString cDlgNewGroup::GetName() const
{
  // Upper case as in WordParameter, so a typed name and one given as a word are compared alike.
  return ToUpperAscii(m_name->text());
}

bool cDlgNewGroup::IsSelectableChecked() const
{
  return m_selectable->isChecked();
}

// Each failed check returns with the dialog still open. CreateGroup can therefore use the name and
// state without checking them again.
void cDlgNewGroup::Ok()
{
  const QString name = GetName();
  if (!AcceptItems(true))
    return;
  if (name.trimmed().isEmpty()) {
    ShowError(TR("Group name is empty!"));
    return;
  }
  // The name rules come before the test against the drawing, so a malformed name gets its own
  // message and is not looked up at all.
  if (IsValidObjectName(name, NewGroupDetail::GroupNameKind(), nullptr, ncmNoAmpersand) &&
      ValidateNewGroup(m_probe, name, IsSelectableChecked(), false))
    accept();
}
