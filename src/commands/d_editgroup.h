// EDITGROUP: add objects to persistent groups or take them out, as named on the command
// line: EDITGROUP ADD object ... TO group ..., EDITGROUP REMOVE object ... FROM group ...
#pragma once

#include "commands/commands.h"

#include <QString>

#include <memory>
#include <vector>

class oAny;
class oBaseGroup;

// One membership edit: the objects, the target groups, and whether they join (1) or
// leave (2) them; 0 before either was asked for.
struct tGroupEditData {
  std::vector<oAny*> objects;
  std::vector<oBaseGroup*> groups;
  int mode = 0;

  // Inside the caller's undo step. What a group refuses is reported, and the edit goes
  // on with the other objects and groups.
  void Execute();
};

class cCmdEditGroup : public cCommand
{
public:
  cCmdEditGroup();
  ~cCmdEditGroup() override;

  // A ";" ends the line as its end does: the words given since are edited.
  void Finish() override;
  eCommandState Start() override;
  eCommandState AfterParameters() override;
  eCommandState WordParameter(const QString& text) override;
  bool RawMouseMove(tPoint point, uint32_t modifiers) override;

  const tGroupEditData& GetEdit() const { return *m_edit; }

private:
  std::unique_ptr<tGroupEditData> m_edit;
  // Behind TO or FROM the names are those of groups.
  bool m_groupPart = false;
  // Words have come since the last end of a line, and no format error ended them.
  bool m_pending = false;
};

// The entry points of the group menus; the caller holds the undo step. Objects of types
// no group takes are dropped from an addition.
void AddObjectsToGroups(std::vector<oAny*> objects, std::vector<oBaseGroup*> groups);
void RemoveObjectsFromGroups(std::vector<oAny*> objects, std::vector<oBaseGroup*> groups);
// The same addition to one group; true when every object the group may take is in it
// afterwards, false without a group or objects.
bool AddObjectsToGroup(std::vector<oAny*> objects, oBaseGroup* group);
// The property inspector's way to take one object out of a group; false without a group
// or when the group refused.
bool RemoveObjectFromGroup(oAny* object, oBaseGroup* group);
