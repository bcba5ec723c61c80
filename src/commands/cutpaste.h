// The group buffer of CUT, COPY and PASTE: it puts a drawing's group on the system
// clipboard as a design document behind a reference line, reads it back into a new
// drawing, and turns plain text into a symbol's pin list. While PASTE or a content copy
// places objects, it is their copy context: the flags that decide what is copied and
// the maps that lead from the source's library objects, parts and groups to the
// target's.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class cBox;
class PinListPasteReport;
class oAny;
class oBaseGroup;
class oDevice;
class oDrawing;
class oGate;
class oModule;
class oPackage3d;
class oPart;
class oSchematicBase;
class oVariantDef;

// The MIME type of a group on the clipboard.
extern const char* const DrawingMimeType;

class cGroupBuffer
{
public:
  enum eError : uint32_t {
    geNone = 0,
    geEmpty = 1,
    geNoPinList = 2,
    geConversion = 3,
    geUnexpected = 4,
  };

  cGroupBuffer();

  // ---- Clipboard ----
  // Puts the drawing's group on the clipboard with the centre of the group's box,
  // snapped to the grid, as reference; (0, 0) without a group.
  void CopyGroupToClipboard(oDrawing* drawing);
  // The same with the centre of the object.
  void CopyObjectToClipboard(oDrawing* drawing, oAny* object);
  // Stores the reference and puts the drawing's group on the clipboard.
  void PutOnClipboard(oDrawing* drawing, int32_t x, int32_t y, int32_t m);
  // The drawing on the clipboard, owned by the caller; null when there is none, with
  // the reason in error (0 when there was simply nothing to read).
  oDrawing* ReadClipboard(oDrawing* target);
  // The unsnapped reference of a box: its centre, each mean truncated toward zero.
  static void GetReferenceCentre(const cBox& box, int32_t& centreX, int32_t& centreY);
  // The clipboard text of a group: the reference line, then the design document.
  static QString BuildClipboardText(oDrawing* drawing, int32_t x, int32_t y, int32_t m);
  // The drawing of a clipboard text, after its reference line, if any, has been taken
  // into x, y and m; null with error 3 when the text is no design document.
  oDrawing* ReadClipboardText(QString text);
  // A pin list in plain text as the clipboard text of a symbol; empty with the error
  // set when the target edits no symbol or the text is no pin list.
  QString ConvertPinList(const QString& text, oDrawing* target);

  bool HasError() const { return error != geNone; }
  QString GetErrorText() const;
  // The names of the edited symbol's pins that the pasted pin list also uses; null
  // unless the last read was a pin list.
  const QStringList* GetExistingPinNames() const { return pinListPasted ? &pinNames : nullptr; }
  // An existing pin that PASTE renamed to make room for a pasted one.
  void AddPreexistingPinChange(const QString& oldName, const QString& newName);
  // After a paste into a symbol: shows the report of changed pin names and says so.
  void ShowPinListReport();
  PinListPasteReport& GetReport() { return *report; }

  // ---- State of the last read ----
  uint32_t error = geNone;
  bool pinListPasted = false;
  QStringList pinNames;
  // The warnings and the error of reading the clipboard's document.
  QString readReport;
  // Copies of a buffer refer to one report, which goes with the last of them.
  std::shared_ptr<PinListPasteReport> report;
  int32_t x = 0;
  int32_t y = 0;
  int32_t m = 0;

  // ---- Paste flags ----
  bool toBoard = false;
  bool toSheet = false;
  bool toPackage = false;
  bool toSymbol = false;
  bool keepNetNames = false;
  bool withBoardHalf = false;
  // A schematic's single sheet goes into the sheet being edited even where the
  // placement leaves it where it was.
  bool intoCurrentSheet = false;
  // Set by a copy test that left an object out.
  bool skippedUnsuitable = false;
  int64_t pasteValues[9] = {};

  // ---- Copy context ----
  // Wires on the Nets and Busses layers pass only as members of a net or bus, and
  // selectable schematic groups pass.
  bool netsAndBussesAsMembers = false;
  // Signals are copied with the contact references that tie them to elements.
  bool copyContactRefs = false;
  bool keepNames = false;
  bool sendEvents = false;
  oModule* sourceModule = nullptr;
  oModule* targetModule = nullptr;
  oSchematicBase* receivingContainer = nullptr;
  // Maps from the source's objects to the target's, owned by whoever fills them; a map
  // may be absent.
  QHash<oPackage3d*, oPackage3d*>* package3dMap = nullptr;
  QHash<oDevice*, oDevice*>* deviceMap = nullptr;
  QHash<oGate*, oGate*>* gateMap = nullptr;
  QHash<oPart*, oPart*>* partMap = nullptr;
  QHash<oModule*, oModule*>* moduleMap = nullptr;
  QHash<oBaseGroup*, oBaseGroup*>* groupMap = nullptr;
  QHash<oVariantDef*, oVariantDef*>* variantMap = nullptr;

  // Whether an object on the layer suits the paste target: board layers go to boards
  // and packages, schematic layers (91 to 99) to sheets and symbols, user layers to
  // either.
  bool TakesLayer(int layer) const;

  // The target of a source object, null for an absent map or a key it lacks.
  template <class T> static T* Lookup(const QHash<T*, T*>* map, const T* key)
  {
    return map ? map->value(const_cast<T*>(key), nullptr) : nullptr;
  }
};
