// COPY: copy an object.
#pragma once

#include "commands/commands.h"
#include "model/o_any.h"

#include <QString>

#include <cstdint>

class QNetworkReply;
class oDevice;
class oDrawing;
class oLibrary;
class oPackage;
class oSymbol;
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

  void Finish() override;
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

  // ---- Library objects ----
  // name@library: the object of another library, or of the one being edited, into the
  // library being edited; a URN: a 3D package of the content server.
  void CopyByLibraryName();
  void CopyLibraryObject(oDrawing* source, const QString& name, bool fromOtherLibrary, int mapperFlag);
  // Each answers the copy's name with ".dev", ".fpt" or ".sym", or an empty text when
  // nothing was copied.
  QString CopyDeviceSet(oDeviceSet* deviceSet, oLibrary* target);
  QString CopyFootprint(oPackage* footprint, oLibrary* target, const QString& newName);
  QString CopySymbol(oSymbol* symbol, oLibrary* target, const QString& newName);
  void OpenCopiedObject(const QString& result, oDrawing* source, oDrawing* target);
  void ReceiveDownloaded3dPackage(QNetworkReply* reply);

  const QString& GetObjectName() const { return m_objectName; }
  const QString& GetDestinationName() const { return m_destinationName; }
  const QString& GetKeyword() const { return m_keyword; }
  oAny* GetCarried() const { return m_carried; }
  tPoint GetReference() const { return tPoint(m_referenceX, m_referenceY); }

private:
  // The keyword forms in a board or schematic.
  void CopyFromDrawing();
  void RequestPackage3d();
  // The target's symbol that stands for the source's: an equal one, else a copy under
  // a free name.
  oSymbol* MapSymbolForCopy(oSymbol* symbol, oLibrary* target);
  oAny* PlaceGateCopy(oInstance* instance, int32_t x, int32_t y, cRotation rotation, bool& ok);

  oAny* m_carried = nullptr;
  oDevice* m_copiedDevice = nullptr;
  int32_t m_referenceX = 0;
  int32_t m_referenceY = 0;
  QString m_objectName;
  QString m_destinationName;
  QString m_keyword;
  int m_words = 0;
  // While the command runs, copies of locked objects follow the cursor.
  cLockOverride m_lockOverride;
};
