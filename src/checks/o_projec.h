// The board and schematic of one design as a project pair, and the events that design
// objects send up their owner chain to it.
#pragma once

#include "model/o_any.h"

#include <QString>

class oAny;
class oDrawing;

// Event types handled by the project.
enum : int {
  peReevaluateLink = 1,
  pePinSwapped = 2,
  peDrawingDestroyed = 3,
  peBoardAttributeChanged = 4,
  peElementRemoving = 5,
  peGroupAttributeChanged = 8,
  peCollectUsedNames = 9,
  peModInstAdded = 10,
  peModInstRemoving = 11,
  // A module instance was renamed or got a new offset (12), or a new module variant
  // (13); the copy before the change travels as the second object.
  peModInstRenamed = 12,
  peModInstVariantChanged = 13,
  peNetClassChanged = 14,
  peNetNameChanged = 15,
  peNetRemoving = 16,
  peNetRenamedOnSheet = 17,
  peSegmentMovedToNet = 18,
  peNetRenamed = 19,
  pePartInserted = 20,
  pePartAttributeChanged = 21,
  pePartAttributeDeleted = 22,
  pePartRemoving = 23,
  pePartRenamed = 24,
  pePartValueChanged = 25,
  pePartPackage3dOverrideChanged = 26,
  pePartPackageOverrideChanged = 27,
  pePartLocallyModifiedChanged = 28,
  pePartDeviceChanged = 29,
  pePinRefInserted = 30,
  pePinRefRemoving = 31,
  peGateOrPinSwap = 32,
  pePortRefInserted = 33,
  pePortRefRemoving = 34,
  peResumeAnnotation = 35,
  peSignalsMerged = 36,
  peSignalRenamed = 37,
  peSuspendAnnotation = 38,
  peVariantChanged = 39,
  peVariantDefInserted = 40,
  peVariantDefsChanged = 41,
  peVariantDefRenamed = 42,
  peVariantDefRemoving = 43,
};

class cProjectEvent
{
public:
  explicit cProjectEvent(int type, oAny* object = nullptr) : type(type), object(object) {}

  int type;
  oAny* object;
  // The object whose drawing sent the event, where the handler needs to know.
  oAny* sender = nullptr;
  // Further objects of the events that carry them (a part's old device and old 3D
  // package, a module instance's copy from before the change; a swap's first pin, second
  // instance and second pin).
  oAny* object2 = nullptr;
  oAny* object3 = nullptr;
  oAny* object4 = nullptr;
  QString text1;
  QString text2;
  QString text3;
};

// Sends an event about the object up its owner chain, the text as its first text;
// answers whether someone handled it.
bool SendProjectEvent(oAny* object, int type, const QString& text1 = QString());

// The pair of a board and a schematic drawing. The project owns both while they are
// set and releases them, undeleted, when it goes.
class oProject : public oAnyPseudo
{
public:
  oProject() = default;
  oProject(const oProject&) = delete;
  oProject& operator=(const oProject&) = delete;
  ~oProject() override;

  KELVO_OBJECT_CAST(Project)

  // Each returns the drawing it replaced, released.
  oDrawing* SetBoard(oDrawing* board);
  oDrawing* SetSchematic(oDrawing* schematic);
  oDrawing* GetBoardDrawing() const { return m_board; }
  oDrawing* GetSchematicDrawing() const { return m_schematic; }
  // Off for pairs made through a document link: any names then match.
  void SetNameMatchRequired(bool on) { m_nameMatchRequired = on; }
  // Both drawings are there and, when required, have the same name.
  bool IsConsistent() const;

  // Raised by event 38 and lowered by event 35; while it is above zero the project
  // ignores events.
  int GetSuspendCount() const { return m_suspendCount; }

  // The project is the one its drawings and their objects find up their owner chain.
  oProject* GetProject() const override { return const_cast<oProject*>(this); }
  oDrawing* GetPartnerDrawing(oAny* object) override;
  // The element of a part, the part of an element, the signal of a net and the net of
  // a signal, found by name in the partner drawing; a container given collects it.
  oAny* GetPartnerObject(oAny* object, oAny* container) override;
  bool HandleEvent(cProjectEvent& event) override;
  QString GetTypeName() const override { return QStringLiteral("Project"); }

private:
  oDrawing* Install(oDrawing*& slot, oDrawing* drawing);

  oDrawing* m_board = nullptr;
  oDrawing* m_schematic = nullptr;
  bool m_nameMatchRequired = true;
  int m_suspendCount = 0;
};
