// COPY: copy an object.
#pragma once

#include "commands/commands.h"
#include "model/o_any.h"

#include <QString>

#include <cstdint>

class oDevice;
class oSheet;
class oPart;
class oDeviceSet;
class oGate;
class oInstance;

// Places the copy of a gate instance and, around it as in the device set, the must and
// always gates of its new part; false when the sheet refuses any of them.
bool PlaceGatesOfCopiedPart(oSheet* sheet, oInstance* copied, oGate* copiedGate, oPart* fresh, const oDeviceSet* set);

// Duplicates the object picked with a left click and inserts a duplicate at every
// further left click, each in its own undo step. With nothing picked, a right click
// copies the group: CUT puts it on the clipboard at the point and PASTE hangs it on
// the cursor. In the default mode the group also goes to the clipboard when the
// command starts.
class cCmdCopy : public cCommand
{
public:
  cCmdCopy();
  ~cCmdCopy() override;

  eCommandState Start() override;
  eCommandState AfterParameters() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;
  eCommandState RightClick(int32_t x, int32_t y, uint32_t flags) override;
  void Resume() override;

  // The gate of the gate instance being carried, program-wide; null otherwise.
  static oGate* CopiedGate;

  // Drops airwires from a board's group that would be copied without both ends.
  void PruneAirwires();
  // Makes and inserts the duplicate at (x, y), turned by the rotation about the
  // reference point; ok becomes false when the owner refuses it.
  oAny* PlaceCopy(oAny* object, int32_t x, int32_t y, cRotation rotation, bool& ok);
  void ClearCarried();
  // Queues CUT at the point and PASTE, so that a copy of the group hangs on the cursor.
  void CopyGroupAndPaste(int32_t x, int32_t y, uint32_t flags);

  oAny* GetCarried() const { return m_carried; }
  tPoint GetReference() const { return tPoint(m_referenceX, m_referenceY); }

private:
  oAny* PlaceGateCopy(oInstance* instance, int32_t x, int32_t y, cRotation rotation, bool& ok);

  oAny* m_carried = nullptr;
  oDevice* m_copiedDevice = nullptr;
  int32_t m_referenceX = 0;
  int32_t m_referenceY = 0;
  // While the command runs, copies of locked objects follow the cursor.
  cLockOverride m_lockOverride;
};
