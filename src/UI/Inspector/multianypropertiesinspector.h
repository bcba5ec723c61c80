// The inspector page of several selected objects, of one type or of many. It makes them
// look like one object: it shows the properties all of them have, marks those whose
// values differ and applies a change to each object in turn. Above the properties the
// user picks the object types to show ("Shown Types"); below them a table of the shown
// objects narrows the page to the objects of its chosen rows ("Selected Objects").
#pragma once

#include "UI/Inspector/anypropertiesinspector.h"

#include <QList>
#include <QPointer>
#include <QString>

class QCheckBox;
class cFoldWidget;
class cSelectedObjectsWidget;
class oAny;
class oDrawing;

// The heading of a list of objects: the plural of their common type name ("Wires",
// "Busses"), the singular when every entry is the same object, "Assorted Objects" when
// the types differ.
QString GetObjectsTitle(const QList<oAny*>& objects);
// The plural of a type's name: "ses" appended after a lower-case "s", else "s".
QString GetPluralTypeName(int type);

class cMultiAnyPropertiesInspector : public cAnyPropertiesInspector {
  Q_OBJECT
public:
  cMultiAnyPropertiesInspector(QWidget* parent, const QList<oAny*>& objects, const cInspectorViewState& state,
                               bool dialogMode);

  oDrawing* GetDrawing() const override;
  bool AllowsFreeAngles() const override;
  bool IsInBoard() const override;
  // All selected objects, whatever the page shows of them.
  int GetObjectCount() const override;
  int GetObjectType() const override { return GetObjectType(true); }
  // The type shared by the working objects, or by all objects; 37 when they differ.
  int GetObjectType(bool workingOnly) const;
  int GetOwnerType() const override;
  bool HasNoCurrentVariant() const override;
  // The kinds every working object has (points only when all have as many) and, as
  // changeable, those every one of them may change; the values of the last object.
  void CollectProperties(PrimitiveAttributeValues& record) override;
  // Read-only kinds are left out: their texts belong to single objects.
  void AdjustChangeableKinds(PrimitiveAttributeValues& record) override;
  // The commands every object allows, ALIGN when all of them can be aligned, and never
  // VALUE or ATTRIBUTE, which are made for one object.
  cLayerSet GetCommandCodes() const override;
  // Object by object; the first refusal stops, and the objects before it keep the change.
  bool ApplyProperty(int kind) override;
  QList<cPropertyGroup> GetPropertyGroups() override;
  bool IsMixed(int kind) const override;
  void AddLeadingSections(QVBoxLayout* layout) override;
  void AddTrailingSections(QVBoxLayout* layout) override;
  void ClearPanel() override;
  // Rotations that differ show as angle 0, neither mirrored nor spun.
  void LoadRotation() override;
  // The working objects: those of the chosen table rows, else the shown objects.
  QList<oAny*> GetObjects() const override;
  void ResetCaches() override;
  void RefreshExtras() override;
  void SaveFoldStates() override;

  // The objects whose type the view state shows, in the order of the selection.
  QList<oAny*> GetShownObjects() const;
  // The type codes among all objects, lowest first.
  QList<int> GetTypeCodes() const;
  cFoldWidget* GetShownTypesFold() const { return shownTypesFold; }
  cFoldWidget* GetSelectedObjectsFold() const { return selectedObjectsFold; }
  cSelectedObjectsWidget* GetSelectedObjectsWidget() const { return selectedObjectsWidget; }
  // The check box of a type in "Shown Types", or null.
  QCheckBox* GetTypeBox(int type) const;

private:
  // The kinds every working object has and may change, with the last one's values.
  void CollectInto(PrimitiveAttributeValues& record) const;
  void ShowType(int type, bool on);
  // The selected-objects table, made for the working objects of now, inside its fold.
  void CreateSelectedObjectsWidget();

  QList<oAny*> objects;
  mutable cLayerSet differingKinds;
  mutable bool differingValid = false;
  mutable cLayerSet typeCodes;
  mutable bool typesValid = false;
  mutable QList<oAny*> shownObjects;
  mutable bool shownValid = false;
  QPointer<cFoldWidget> shownTypesFold;
  QPointer<cSelectedObjectsWidget> selectedObjectsWidget;
  QPointer<cFoldWidget> selectedObjectsFold;
};
