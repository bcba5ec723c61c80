// NEWGROUP: create a new persistent group from the selection, from a clicked object or
// from the objects a design manager panel hands over, with its name and selectable flag
// from the command line or from the New Group dialog.
#pragma once

#include "commands/commands.h"
#include "dialogs/u_dialog.h"

#include <QString>

#include <vector>

class QCheckBox;
class QLineEdit;
class QWidget;
class oAny;
class oBaseGroup;
class oDrawing;

class cCmdNewGroup : public cCommand
{
public:
  cCmdNewGroup();
  ~cCmdNewGroup() override;

  void Finish() override;
  eCommandState Start() override;
  eCommandState AfterParameters() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  bool RawMouseMove(tPoint point, uint32_t modifiers) override;

  // Name empty, selectable on, no creation done yet.
  using cCommand::Reset;
  void Reset();

  // The new group, or null when nothing was created.
  oBaseGroup* CreateFromSelection();
  oBaseGroup* CreateSchematicGroup(std::vector<oAny*> objects);
  oBaseGroup* CreateBoardGroup(std::vector<oAny*> objects);
  // The checks have passed: one undo step that makes the group with its members.
  oBaseGroup* InsertSchematicGroup(const QString& name, bool selectable, const std::vector<oAny*>& objects);
  oBaseGroup* InsertBoardGroup(const QString& name, bool selectable, const std::vector<oAny*>& objects);

  const QString& GetGroupName() const { return m_name; }
  bool IsSelectable() const { return m_selectable; }

private:
  // The probe is filled and checked, then deleted; the dialog opens without a name.
  oBaseGroup* CreateGroup(oBaseGroup* probe, std::vector<oAny*>& objects, bool board);
  oBaseGroup* InsertGroup(oBaseGroup* group, oAny* container, bool selectable, const QString& name,
                          const std::vector<oAny*>& objects);

  QString m_name;
  bool m_selectable = true;
  bool m_done = false;
};

// Whether the name is free for the group in its schematic, module or board and the
// members allow the selectable flag; quiet leaves out the messages.
bool ValidateNewGroup(oBaseGroup* group, const QString& name, bool selectable, bool quiet);
// Drops the objects of types no group takes.
void KeepGroupableObjects(std::vector<oAny*>& objects);
// An edge of a polygon brings all edges of its polygon: into the group's member set,
// or with a group reference of each edge. False for any other object, or when no edge
// was taken.
bool AddPolygonEdgeMembers(oAny* object, oBaseGroup* group);
bool AddPolygonEdgeRefs(oAny* object, oBaseGroup* group);
// The design manager panels' way to a new group of the objects: the dialog asks for
// the name. The caller holds the undo step.
void RunNewGroupCommand(oDrawing* drawing, const std::vector<oAny*>& objects);

class cDlgNewGroup : public cDialog
{
  Q_OBJECT
public:
  // The probe, which is not owned, decides whether Selectable starts checked and is
  // what the name is validated against.
  cDlgNewGroup(QWidget* parent, oBaseGroup* probe, const QString& name);

  // Upper-cased.
  QString GetName() const;
  bool IsSelectableChecked() const;
  QLineEdit* GetNameField() const { return m_name; }
  QCheckBox* GetSelectableBox() const { return m_selectable; }

public slots:
  void Ok() override;

private:
  QLineEdit* m_name = nullptr;
  QCheckBox* m_selectable = nullptr;
  oBaseGroup* m_probe = nullptr;
};
