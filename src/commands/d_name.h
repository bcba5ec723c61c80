// NAME: define the name of an object.
#pragma once

#include "commands/commands.h"

#include <QString>

#include <cstdint>

class oAny;
class oDrawing;
class oSegment;

// Makes the sheet that a schematic window shows without having been told of one (the
// first) the edited object, so that clicks and names reach its objects.
void ShowFirstSheetIfNone(oDrawing* drawing);

// Set while a pin-to-bus or bus breakout command generates net names: NAME then
// places no label after renaming a segment.
extern bool BreakoutInProgress;

class cCmdName : public cCommand
{
public:
  cCmdName();
  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;

private:
  // Renames the target (with the segment or polygon it was reached through) to the new
  // name, asking for the name and the scope where needed, in one undo step.
  void Rename();
  // Parses the new name as a bus name and replaces it by its composed form; an error
  // box with a caret under the fault otherwise.
  bool CheckBusName();
  // Moves the segment (or its whole net or bus, by the scope) to the new name; false
  // when the user declined joining it with an existing one.
  bool RenameSegment(int scope, int scopeBits);
  // "Name '%1' already exists", naming the partner drawing when the clash lies only
  // there.
  void ReportNameExists(const oAny* object);
  void ClearTarget();

  QString m_oldName;
  QString m_newName;
  oAny* m_picked = nullptr;
  oAny* m_target = nullptr;
  oAny* m_polygon = nullptr;
  oSegment* m_segment = nullptr;
  int32_t m_clickX = 0;
  int32_t m_clickY = 0;
};
