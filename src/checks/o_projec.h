// The board and schematic of one design as a project pair, and the events that design
// objects send up their owner chain to it.
#pragma once

#include "model/o_any.h"
#include "model/o_module.h"

#include <QString>

#include <cstdint>
#include <vector>

class oAny;
class oBoard;
class oDesignblock;
class oDrawing;
class oElement;
class oPart;
class oPin;
class oPinRef;
class oModInst;
class oSchematic;
class oVariant;

// Event types handled by the project.
enum : int {
  // The pair is to be checked again: with the drawing as its object the user is told
  // why annotation stops, without it annotation simply stops.
  peReevaluateLink = 1,
  pePinSwapped = 2,
  peDrawingDestroyed = 3,
  peBoardAttributeChanged = 4,
  peElementRemoving = 5,
  // Carry no object: the old name and the new name, or the name and the new value.
  peElementRenamed = 6,
  peElementValueChanged = 7,
  // Never raised to the project; it passes it over.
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
  // An old flag value.
  uint8_t flag = 0;
};

// What the annotation indicator of an editor window shows; any other value counts as
// not available.
enum eAnnotationState : int {
  kAnnotationNotAvailable = 0,
  kAnnotationActive = 1,
  kAnnotationNotPossible = 2,
  kAnnotationNotActive = 3,
  kAnnotationSevered = 4,
};

// Sends an event about the object up its owner chain, the text as its first text;
// answers whether someone handled it.
bool SendProjectEvent(oAny* object, int type, const QString& text1 = QString());

// The pair of a board and a schematic drawing: it becomes their owner, so that every
// object of either finds it up its owner chain, and lets them go, undeleted, when it
// goes. Annotation is active only while both are there, belong together and the
// consistency check finds them consistent; the two undo logs are paired meanwhile.
class oProject : public oAnyPseudo
{
public:
  oProject() = default;
  oProject(const oProject&) = delete;
  oProject& operator=(const oProject&) = delete;
  ~oProject() override;

  KELVO_OBJECT_CAST(Project)

  // Each re-checks the pair and returns the drawing it replaced, released.
  oDrawing* SetBoard(oDrawing* board);
  oDrawing* SetSchematic(oDrawing* schematic);
  oDrawing* GetBoardDrawing() const { return m_board; }
  oDrawing* GetSchematicDrawing() const { return m_schematic; }
  // The design block being edited; the previous one is let go.
  void SetDesignBlock(oDesignblock* designBlock);
  oDesignblock* GetDesignBlock() const { return m_designBlock; }
  // Off for pairs made through a document link: any names then belong together.
  void SetCheckFileNames(bool on) { m_checkFileNames = on; }
  bool GetCheckFileNames() const { return m_checkFileNames; }
  // Unpairs, checks the pair again and, when consistent and report is set, pairs the
  // undo logs again; answers whether annotation is active now.
  bool CheckConsistency(bool report);
  bool IsActive() const { return m_active; }
  bool IsBusy() const { return m_busy; }

  // Raised by event 38 and lowered by event 35; while it is not zero the project
  // skips events and has no partner drawings.
  int GetSuspendCount() const { return m_suspendCount; }

  // The project is the one its drawings and their objects find up their owner chain.
  oProject* GetProject() const override { return const_cast<oProject*>(this); }
  oDrawing* GetPartnerDrawing(oAny* object) override;
  // The counterpart of a design object in the partner drawing; a container given
  // collects every counterpart.
  oAny* FindPartnerObjects(oAny* object, oAny* container) override;
  bool HandleEvent(cProjectEvent& event) override;
  QString GetTypeName() const override { return QStringLiteral("Project"); }

  // The indicator state each window shows when a re-check starts.
  static int GetStartState();

  // The board elements that stand for the part: one of its name, or one per module
  // instance path for a part of a module.
  std::vector<oElement*> GetElementsOfPart(const oPart* part) const;
  // The elements of the part that the board lacks, with a name given that one alone
  // for the variant entry of its path.
  void CreateElementsForPart(oPart* part, const QString& name, const oVariant* entry);

protected:
  // The annotation of the partner drawing, one member per kind of design object. The
  // project calls them only while active, not busy and not suspended, with busy set.
  virtual void AnnotatePartsAndElements(cProjectEvent& event);
  virtual void AnnotateNetsAndSignals(cProjectEvent& event);
  virtual void AnnotateModuleInstances(cProjectEvent& event);
  // The partner's root registers its names in the shared name tables too.
  virtual void CollectPartnerNames(cProjectEvent& event);
  // Whether board and schematic describe the same design, by the consistency check.
  virtual bool IsPairConsistent();

  // Parts and elements.
  void RepeatElementAttribute(cProjectEvent& event);
  void RepeatElementRemoval(cProjectEvent& event);
  void RepeatElementRename(cProjectEvent& event);
  void RepeatElementValue(cProjectEvent& event);
  void RepeatNameCollection(cProjectEvent& event);
  void RepeatPartAttribute(cProjectEvent& event);
  void RepeatAttributeTextRemoval(cProjectEvent& event);
  void RepeatPartRemoval(cProjectEvent& event);
  void RepeatPartRename(cProjectEvent& event);
  void RepeatPartValue(cProjectEvent& event);
  void RepeatPackage3dUrn(cProjectEvent& event);
  void RepeatPackageUrn(cProjectEvent& event);
  void RepeatLocallyModified(cProjectEvent& event);
  void RepeatDeviceChange(cProjectEvent& event);
  void RepeatVariantEntry(cProjectEvent& event);
  void RepeatVariantDefAdded(cProjectEvent& event);
  void RepeatVariantDefOrder(cProjectEvent& event);
  void RepeatVariantDefRename(cProjectEvent& event);
  void RepeatVariantDefRemoval(cProjectEvent& event);

  // The pads of the part's supply pins on the new element join their implicit signals.
  void AddImplicitSupplyRefs(const oPart* part, oElement* element);
  // The route tag of a pin's contact references: gate.pin for a connect routed "any".
  static QString RouteTag(const oAny* gate, const oPin* pin, int route);

  // Nets, signals and contact references.
  // The pads of the pin join the signal on the element, made with the class when
  // missing; a supply pin leaves its implicit supply signal first.
  void AddContactRefsForPin(const oPinRef* pinRef, const QString& signalName, int netClass, const oPart* part,
                            const QString& elementName);
  // With an instance given only the paths through it.
  void RepeatPinRefAdded(const oPinRef* pinRef, const oModInst* limit);
  void RepeatPinRefRemoved(const oPinRef* pinRef);
  void RepeatPinsSwapped(cProjectEvent& event);
  void RepeatPadsSwapped(cProjectEvent& event);
  void RepeatNetClass(cProjectEvent& event);
  void RepeatSignalRename(cProjectEvent& event);
  void RepeatNetRemoved(cProjectEvent& event);
  void RepeatNetRenamedOnSheet(cProjectEvent& event);
  void RepeatSegmentMoved(cProjectEvent& event);
  void RepeatNetRename(cProjectEvent& event);
  void RepeatSignalsMerged(cProjectEvent& event);
  // A port connection renames or merges the signals of the module nets behind it; its
  // removal moves their pads to the signals the nets fall back to.
  void RepeatPortRefAdded(cProjectEvent& event);
  void RepeatPortRefRemoved(cProjectEvent& event);
  // The element name, signal name and class of the net at the part on each path: one
  // entry for a part at the top level.
  HierarchyNameList GetPinPaths(const oPart* part, const QString& netName, int netClass,
                                const oModInst* limit) const;

  // Module instances.
  void RepeatModInstInserted(cProjectEvent& event);
  void RepeatModInstRemoved(cProjectEvent& event);
  void RepeatModInstRename(cProjectEvent& event);
  void RepeatModInstVariant(cProjectEvent& event);
  // Takes an attribute text off an element the way the undo log expects a child of an
  // element to go.
  static void RemoveAttributeText(oElement* element, oAny* attribute);

  // The roots of the pair, null when missing or of another kind.
  oBoard* Board() const;
  oSchematic* Schematic() const;

private:
  oDrawing* Replace(oDrawing*& slot, oDrawing* drawing);
  void Dispatch(cProjectEvent& event);
  void ClearPartnerPseudoObject(const cProjectEvent& event);
  oAny* FindPartnerOfElement(oAny* element) const;
  oAny* FindPartnerOfSignal(oAny* signal) const;

  oDrawing* m_board = nullptr;
  oDrawing* m_schematic = nullptr;
  oDesignblock* m_designBlock = nullptr;
  bool m_active = false;
  bool m_busy = false;
  bool m_checkFileNames = true;
  int m_suspendCount = 0;
};
