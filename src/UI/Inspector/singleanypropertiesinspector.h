// The inspector page of one design object: the object's rows, then those of its owners,
// each edit applied to the object as one undo step. The Properties dialog embeds the
// same page and applies its edits together.
#pragma once

#include "UI/Inspector/anypropertiesinspector.h"

#include <QList>
#include <QString>

class oAny;
class oDrawing;
class oSegment;
class oWire;

class cSingleAnyPropertiesInspector : public cAnyPropertiesInspector
{
  Q_OBJECT
public:
  // The object must not be null; the page is built at once.
  cSingleAnyPropertiesInspector(QWidget* parent, oAny* object, const cInspectorViewState& state, bool dialogMode);

  void CommitPendingEdits() override;
  void RefreshNameEditor() override;
  // The first drawing of the owner chain, the object itself first.
  oDrawing* GetDrawing() const override;
  bool AllowsFreeAngles() const override;
  bool IsInBoard() const override;
  // Attribute texts and labels have a single line: no line distance.
  void AdjustShownKinds(cLayerSet& kinds) override;
  bool IsSingleObject() const override { return true; }
  cLayerSet GetAllowedLayers() const override;
  int GetObjectCount() const override { return 1; }
  int GetObjectType() const override;
  int GetOwnerType() const override;
  bool HasNoCurrentVariant() const override;
  void CollectProperties(PrimitiveAttributeValues& record) override;
  cLayerSet GetCommandCodes() const override;
  bool ApplyProperty(int kind) override;
  // The object's group, then one per owner: a module instance goes on with its module,
  // a gate instance is titled by its part.
  QList<cPropertyGroup> GetPropertyGroups() override;
  // Adds the object to the persistent group of that name of its schematic, module or
  // board, in one step; false, with no step, when there is no such group.
  bool AddToGroup(const QString& groupName) override;
  QList<oAny*> GetObjects() const override;

public slots:
  // The value row of a part with a fixed device name: off shows the device's full name
  // and locks the row, on lets the user type a value of their own.
  void OverwritesDeviceNameSlot(bool on) override;

private:
  // The wire and its segment when the object is a wire of a bus and the bus editor is
  // shown; false otherwise.
  bool GetBusWire(oWire*& wire, oSegment*& segment) const;

  oAny* object;
};
