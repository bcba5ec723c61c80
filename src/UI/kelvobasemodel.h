// The base item model of the design managers' lists, board and schematic. Every row
// stands for one design object (its column-0 item carries it under AnyObjectRole and
// is found again through the object map); the header announces per column the
// delegate that draws it, whether it can be hidden and the role it sorts by, and per
// row the context actions that apply. A derived model decides what it lists and how a
// row looks; the base keeps the rows current across edit steps without rebuilding.
// Texts can be pinned to sort before or after all others.
#pragma once

#include "UI/Inspector/allobjectpropertiestable.h"
#include "checks/designrules.h"
#include "dialogs/widgets/userrole.h"
#include "model/o_any.h"
#include "model/objecttypes.h"

#include <QFlags>
#include <QIcon>
#include <QItemSelection>
#include <QMetaType>
#include <QStandardItemModel>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class IDesignDocument;
class QAbstractItemModel;
class QItemSelectionModel;
class QStandardItem;

Q_DECLARE_METATYPE(oAny*)
Q_DECLARE_METATYPE(std::vector<oAny*>)
// The net class of a net class row, board or schematic; readers must use this type.
Q_DECLARE_METATYPE(const cNetClass*)

namespace DelegateType {
Q_NAMESPACE
// The kind of item delegate a column asks for, as header data under DelegateTypeRole.
enum Type { None = 0, Decoration = 1, GridUnits = 2, ObjectSize = 3, Coordinate = 4, Rotation = 5 };
Q_ENUM_NS(Type)
}  // namespace DelegateType

namespace DesignManagerContextActions {
Q_NAMESPACE
// The context actions that make sense for a row, as vertical header data under
// ContextActionRole.
enum Action {
  None = 0,
  ContactRef = 1,
  Locked = 2,
  Unlocked = 4,
  RipupTracesVias = 8,
  RipupConnectedCopper = 16,
  RipupSignal = 32,
  Delete = 64,
  RouteAirwire = 128,
  RouteSignal = 256,
};
Q_DECLARE_FLAGS(Actions, Action)
Q_FLAG_NS(Actions)
}  // namespace DesignManagerContextActions
Q_DECLARE_OPERATORS_FOR_FLAGS(DesignManagerContextActions::Actions)
// Action masks of menu entries are stored as single values of the enumeration.
Q_DECLARE_METATYPE(DesignManagerContextActions::Action)

// The object of a cell value: null for a value that holds none.
oAny* AnyObjectFromVariant(const QVariant& value);

class KelvoBaseModelClass : public QStandardItemModel {
  Q_OBJECT
public:
  using ObjectSet = std::set<oAny*>;
  using ParentSet = std::unordered_set<oAny*>;
  using ObjectTypeSet = std::unordered_set<eObjectType>;

  explicit KelvoBaseModelClass(IDesignDocument* document = nullptr, QObject* parent = nullptr);

  // No cell is ever editable.
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  IDesignDocument* GetDocument() const { return document; }
  // The drawing behind the document; null without one.
  oDrawing* GetDrawing() const;
  // The board the drawing holds; null without one.
  oBoard* GetBoard() const;
  const QString& GetModelName() const { return modelName; }
  const ParentSet& GetParentSet() const { return parentSet; }
  bool GetShowAllLayers() const { return showAllLayers; }
  const QIcon& LockedIcon() const { return lockedIcon; }
  const QIcon& UnlockedIcon() const { return unlockedIcon; }
  cAllObjectPropertiesTable& GetPropertyTable() { return propertyTable; }
  // The row item of a listed object; null when it has no row.
  QStandardItem* RowItemOf(oAny* object) const;

  // ---- Row fillers: rewrite every column of an existing row. ----
  virtual void FillAttributeRow(int row, oAttribute* object) {}
  virtual void FillGroupRow(int row, oBoardGroup* object) {}
  virtual void FillBusRow(int row, oBus* object) {}
  virtual void FillCircleRow(int row, oCircle* object) {}
  virtual void FillContactRow(int row, oContact* object) {}
  virtual void FillContactRefRow(int row, oContactRef* object) {}
  virtual void FillDimensionRow(int row, oDimension* object) {}
  virtual void FillElementRow(int row, oElement* object) {}
  virtual void FillFrameRow(int row, oFrame* object) {}
  virtual void FillHoleRow(int row, oHole* object) {}
  virtual void FillInstanceRow(int row, oInstance* object) {}
  virtual void FillJunctionRow(int row, oJunction* object) {}
  virtual void FillLabelRow(int row, oLabel* object) {}
  virtual void FillModInstRow(int row, oModInst* object) {}
  virtual void FillNetRow(int row, oNet* object) {}
  virtual void FillPinRefRow(int row, oSheet* sheet, oPinRef* object, oNet* net) {}
  virtual void FillPinRow(int row, oAny* context, oPin* object, oAny* owner) {}
  virtual void FillPortRefRow(int row, oSheet* sheet, oPortRef* object, oAny* owner) {}
  virtual void FillPortRow(int row, oAny* context, oPort* object, oAny* owner) {}
  virtual void FillProbeRow(int row, oProbe* object) {}
  virtual void FillRectangleRow(int row, oRectangle* object) {}
  virtual void FillSchematicBaseRow(int row, oSchematicBase* object) {}
  virtual void FillSchematicGroupRow(int row, oSchematicGroup* object) {}
  virtual void FillSignalRow(int row, oSignal* object) {}
  virtual void FillViaRow(int row, oVia* object) {}
  virtual void FillWireRow(int row, oWire* object) {}
  virtual void FillTextRow(int row, oText* object) {}

  // ---- Row appenders: add a row for a new object when the list wants it. ----
  virtual void AppendAttributeRow(oAttribute* object) {}
  virtual void AppendGroupRow(oBoardGroup* object) {}
  virtual void AppendBusRow(oBus* object) {}
  virtual void AppendCircleRow(oCircle* object) {}
  virtual void AppendContactRow(oContact* object) {}
  virtual void AppendContactRefRow(oContactRef* object) {}
  virtual void AppendDimensionRow(oDimension* object) {}
  virtual void AppendElementRow(oElement* object) {}
  virtual void AppendFrameRow(oFrame* object) {}
  virtual void AppendHoleRow(oHole* object) {}
  virtual void AppendModInstRow(oModInst* object) {}
  virtual void AppendNetRow(oNet* object) {}
  virtual void AppendInstanceRow(oInstance* object) {}
  virtual void AppendJunctionRow(oJunction* object) {}
  virtual void AppendLabelRow(oLabel* object) {}
  virtual void AppendPinRefRow(oSheet* sheet, oPinRef* object, oNet* net) {}
  virtual void AppendPinRow(oAny* context, oPin* object, oAny* owner) {}
  virtual void AppendPortRefRow(oSheet* sheet, oPortRef* object, oAny* owner) {}
  virtual void AppendPortRow(oAny* context, oPort* object, oAny* owner) {}
  virtual void AppendProbeRow(oProbe* object) {}
  virtual void AppendRectangleRow(oRectangle* object) {}
  virtual void AppendSchematicBaseRow(oSchematicBase* object) {}
  virtual void AppendSchematicGroupRow(oSchematicGroup* object) {}
  virtual void AppendSignalRow(oSignal* object) {}
  virtual void AppendViaRow(oVia* object) {}
  virtual void AppendWireRow(oWire* object) {}
  virtual void AppendTextRow(oText* object) {}

  // Whether the object belongs in this list: by default, whether its parent object is
  // one of the master list's selected objects.
  virtual bool Accepts(oAny* object);
  // The whole rows that show the object; none in the base.
  virtual QItemSelection SelectionFor(oAny* object);
  // Adds the master list's selected column-0 objects to the parent set, which only
  // Clear empties.
  virtual void CollectSelection(QItemSelectionModel* selection);
  virtual void AddPinnedSortText(const QString& text, bool last);
  // Lists everything anew for the master selection (may be null).
  virtual void Rebuild(QItemSelectionModel* master) {}
  // Rebuild inside one model reset, with the rebuild's own row and cell signals held
  // back: a view's sorting proxy would otherwise sort the whole list again at every cell
  // (minutes for a list of thousands of rows).
  void RebuildInOneReset(QItemSelectionModel* master);
  // The object types this list can show; the type filter offers exactly these.
  virtual ObjectTypeSet ShownTypes() const { return ObjectTypeSet(); }
  // Attaches another document (or none) and lists everything anew.
  virtual void SetDrawing(IDesignDocument* newDocument);
  virtual void UpdateObject(oAny* object);
  // One finished edit step; parents as CollectChangedParents made them for this model.
  virtual void ApplyPartialUpdate(const ObjectSet& inserted, const ObjectSet& removed, const ObjectSet& changed,
                                  const ParentSet& parents);
  virtual void ApplyNetClassesUpdate(const std::vector<int>& added, const std::vector<int>& removed,
                                     const std::vector<int>& changed)
  {
  }
  // Whether every row appender of the list makes its row whole through AppendWholeRow,
  // so that the rows one step adds can join the list in one insertion.
  virtual bool AppendsWholeRows() const { return false; }
  // Puts the new objects of a step, all accepted and without rows, into the order their
  // rows take in a list that appends whole rows; they come in the order of their
  // addresses.
  virtual void OrderInsertedObjects(std::vector<oAny*>& objects) const {}
  // Exact, case-sensitive comparisons.
  virtual bool IsPinnedLast(const QString& text) const { return sortLast.contains(text); }
  virtual bool IsPinnedFirst(const QString& text) const { return sortFirst.contains(text); }
  // Removes the top-level row of the object; child rows are not searched.
  virtual void RemoveObjectRow(oAny* object);

  // The names the sorting proxy and the older lists use.
  bool IsSortedFirst(const QString& text) const { return IsPinnedFirst(text); }
  bool IsSortedLast(const QString& text) const { return IsPinnedLast(text); }
  void AddPinnedText(const QString& text, bool last) { AddPinnedSortText(text, last); }

  // The parents of the objects of an edit step, without the removed objects themselves.
  static void CollectChangedParents(const ObjectSet& inserted, const ObjectSet& removed, const ObjectSet& changed,
                                    ParentSet& out);
  // The rows of the object as the view shows them, through the view's proxies; empty
  // when the view does not show this model.
  QItemSelection SelectionForInView(oAny* object, const QAbstractItemModel* viewModel);

  // ---- Support of the derived models. ----
  // Puts the text into the header of the next column.
  void AddHeader(const QString& text);
  // The name of the drawing grid's unit ("mic", "mm", "mil", "inch"); empty without a
  // document.
  QString UnitName() const;
  void Clear();
  void RegisterRowObject(const QModelIndex& index, oAny* object);
  // The type column and one column per property of the table: the type sorted by its
  // tool tip, the first property always shown, the others hideable; each property
  // column's text is set by the caller's hook. No columns at all without properties.
  void SetPropertyTableHeaders(const std::function<void(int column)>& setHeaderFromTable);
  // Rewrites a row's cells from the property table as it stands for that row: icon and
  // tool tip in the first column, the text in the others, and every cell's sort key.
  void CopyPropertyTableRow(int row);
  static QVariant ObjectValue(oAny* object);
  static QString ObjectName(const oAny* object);
  static QString SignalNameOf(const oAny* object);
  // Element: layer 1; via: the names of its first and last layer "%1-%2"; otherwise the
  // object's layer. Null for no object or a layer the drawing does not have.
  static QString LayerText(const oAny* object);
  bool IsOnShownLayer(const oAny* object) const;
  // Inserts a row at the end for an object that passes the layer test (all pass while
  // every layer is shown); -1 otherwise.
  int AppendItemRow(oAny* object);
  // The owner, or the element that owns the owner package (a placed package's pads,
  // wires and texts belong to the device).
  static oAny* ParentObjectOf(const oAny* object);
  static oElement* OwningElementOf(const oAny* object);
  void AppendFixedRow(const QString& text);
  void AddObjectRows(oAny* object);
  void RefillObjectRow(oAny* object, QStandardItem* item);
  // Inserts a row at the end for the object and fills it through the filler; the row,
  // or -1 for no object.
  template <class Model, class Object>
  int AppendFilledRow(Object* object, void (Model::*fill)(int, Object*));
  // The same for an object that passes the layer test of AppendItemRow.
  template <class Model, class Object>
  int AppendShownRow(Object* object, void (Model::*fill)(int, Object*));
  // Appends, through the appender of each one's kind, the rows of the objects of the
  // list that this list accepts, in the list's order.
  void AppendAcceptedRows(const cObjectList& objects);

public slots:
  // Sets the columns and header data; every listing model overrides it.
  virtual void UpdateHeaders() {}
  // Takes effect at the next rebuild or append.
  void SetShowAllLayers(bool Value) { showAllLayers = Value; }

protected:
  // The last step of a list's constructor: the name, the columns and the rows for the
  // master selection (may be null).
  void Populate(const QString& name, QItemSelectionModel* master);
  // The start of a rebuild: empties the list and takes the master selection in. The
  // board to list from; null, with nothing to list, without a master or a board.
  oBoard* BeginRebuild(QItemSelectionModel* master);
  // Empties the header texts before a model adds its headers anew.
  void ClearHeaderTexts() { headerTexts.clear(); }
  // Trees build their rows before the rows join the model: these take the item.
  void RegisterRowItem(QStandardItem* item, oAny* object);
  void InsertParent(oAny* object) { parentSet.insert(object); }
  // Appends a row made whole; while a step's new rows are gathered, it waits for them.
  void AppendWholeRow(const QList<QStandardItem*>& cells);
  void ForgetObject(oAny* object) { objectMap.erase(object); }

  QString modelName;

private:
  // Runs the refill inside one model reset with the model's own signals held back.
  void ResetQuietly(const std::function<void()>& refill);
  // Appends the gathered rows as one insertion.
  void AppendGatheredRows();

  IDesignDocument* document = nullptr;
  std::vector<QString> headerTexts;
  ParentSet parentSet;
  bool showAllLayers = false;
  QIcon lockedIcon;
  QIcon unlockedIcon;
  QStringList sortLast;
  QStringList sortFirst;
  cAllObjectPropertiesTable propertyTable;
  std::unordered_map<oAny*, QStandardItem*> objectMap;
  bool gatheringRows = false;
  std::vector<QList<QStandardItem*>> gatheredRows;
};

template <class Model, class Object>
int KelvoBaseModelClass::AppendFilledRow(Object* object, void (Model::*fill)(int, Object*))
{
  if (!object)
    return -1;
  const int row = rowCount();
  insertRow(row);
  (static_cast<Model*>(this)->*fill)(row, object);
  return row;
}

template <class Model, class Object>
int KelvoBaseModelClass::AppendShownRow(Object* object, void (Model::*fill)(int, Object*))
{
  const int row = AppendItemRow(object);
  if (row >= 0)
    (static_cast<Model*>(this)->*fill)(row, object);
  return row;
}
