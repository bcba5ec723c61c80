/*
 * Shows the user attributes of the inspected objects as a flat table of name, value and origin
 * icon, and lets the user add, rename, change or delete them. The table model merges all selected
 * objects into one set of rows, and the tree view sees it through a sorting proxy, so a view index
 * must be mapped to the source before its row number is used. Edits run from the delegate, input
 * row or context menu into the model, which passes them to the inspector by attribute name and
 * then rebuilds its rows with Reload. Row numbers and indexes therefore hold only until the next
 * Reload.
 */
#include "UI/Inspector/attributeeditor.h"

#include "UI/BrdDesignManager/contextmenutreeview.h"
#include "UI/Inspector/anypropertiesinspector.h"
#include "dialogs/widgets/contextmenuheaderview.h"
#include "dialogs/widgets/foldwidget.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_attribute.h"
#include "model/o_basegroup.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_instan.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_variant.h"
#include "model/objecttypes.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>

namespace AttributeEditorInternals {

// Values of one name over several objects: a value that differs shows empty.
void MergeAttributeValue(QHash<QString, QString>& merged, const QString& name, const QString& value)
{
  // Once emptied, a value stays empty: "10k", "22k", "10k" gives "" at the second value, and the
  // third differs from "" and leaves it so. An attribute that is really empty on all objects looks
  // the same.
  const auto found = merged.find(name);
  if (found == merged.end())
    merged.insert(name, value);
  else if (*found != value)
    *found = QString();
}

// The user attribute objects of an owner, in list order.
QList<oAttribute*> UserAttributeChildren(oAny* owner)
{
  QList<oAttribute*> found;
  for (cObjectList* list : owner->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (oAttribute* attribute = child->ToAttribute())
        if (!IsReservedAttributeName(attribute->GetName()))
          found.append(attribute);
  return found;
}

// Gates both ways the inspector can place an attribute editor; for other object types no editor is
// built.
bool IsAttributedType(int type)
{
  return type == otInstance || type == otDevice || type == otGroup;
}

} // namespace AttributeEditorInternals

using namespace AttributeEditorInternals;

// ---------------------------------------------------------------------------
// cAttributesTableModel

cAttributesTableModel::cAttributesTableModel(cAnyPropertiesInspector* inspector, QSortFilterProxyModel* proxy,
                                             bool readOnly, QObject* parent)
    : QAbstractItemModel(parent), inspector(inspector), proxy(proxy), readOnly(readOnly)
{
  // mode is set once and matters in IsNameEditable, where 128 makes an origin in the part lock the
  // name; 64 and 0 behave alike there. The Reload here fills the rows before a view is attached.
  const int type = inspector->GetObjectType();
  mode = type == otDevice ? 128 : type == otInstance ? 64 : 0;
  Reload();
}

QModelIndex cAttributesTableModel::index(int row, int column, const QModelIndex& parent) const
{
  if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
    return QModelIndex();
  return createIndex(row, column);
}

QModelIndex cAttributesTableModel::parent(const QModelIndex& child) const
{
  (void)child;
  return QModelIndex();
}

int cAttributesTableModel::rowCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : rows.size();
}

int cAttributesTableModel::columnCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : 3;
}

// A row out of range, such as the -1 passed for a click outside the rows, gives an empty string
// instead of failing.
QString cAttributesTableModel::RowText(int row, int column) const
{
  return row >= 0 && row < rowList.size() ? rowList[row].value(column) : QString();
}

// Qt::EditRole gets no value, so an editor must take its text from Qt::DisplayRole. The third
// column answers with an icon and a tooltip only, and its display text is empty.
QVariant cAttributesTableModel::data(const QModelIndex& index, int role) const
{
  if (!index.isValid() || index.row() >= rowList.size())
    return QVariant();
  const QString name = RowText(index.row(), 0);
  const QString value = RowText(index.row(), 1);
  if (role == Qt::DisplayRole)
    return index.column() == 0 ? name : index.column() == 1 ? value : QString();
  if (index.column() != 2 || (role != Qt::DecorationRole && role != Qt::ToolTipRole))
    return QVariant();
  QIcon base;
  QIcon overlay;
  QString text;
  // libraryValues leaves out empty values, so libraryNames tells separately that an instance's
  // library defines the name.
  GetAttributeOriginIndicator(GetOriginFlags(name), libraryValues.value(name), value, libraryNames.contains(name),
                              QString(), base, overlay, text);
  if (role == Qt::DecorationRole)
    return base;
  return text;
}

QVariant cAttributesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return QVariant();
  switch (section) {
  case 0:
    return QStringLiteral("Name");
  case 1:
    return QStringLiteral("Value");
  case 2:
    return QString();
  default:
    return QVariant();
  }
}

// Values can be edited unless the table is read-only, whatever their origin. The other two columns
// follow IsNameEditable: for a locked name both cells are disabled, while the value cell beside
// them stays open.
Qt::ItemFlags cAttributesTableModel::flags(const QModelIndex& index) const
{
  Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  if (readOnly || !index.isValid())
    return result;
  if (index.column() == 1)
    return result | Qt::ItemIsEditable;
  if (IsNameEditable(RowText(index.row(), 0)))
    return result | Qt::ItemIsEditable;
  return result & ~Qt::ItemIsEnabled;
}

// Refuses every write. Changes come in through RenameAttribute and SetAttributeValue, which the
// delegate calls directly.
bool cAttributesTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
  (void)index;
  (void)value;
  (void)role;
  return false;
}

// The reset brackets must enclose both steps, since rows and rowList disagree until the copy is
// done: rowCount reads rows, while RowText finds its text by number in rowList. A reset also makes
// views drop their selection and open editors.
void cAttributesTableModel::Reload()
{
  beginResetModel();
  rowList.clear();
  CollectAttributes();
  for (auto it = rows.cbegin(); it != rows.cend(); ++it)
    rowList.append(QStringList{it.key(), it.value()});
  endResetModel();
}

// Gathers names, values and origin bits per object, then keeps only the names that all objects
// share. With {A, B} on one object and {B, C} on the next, only B becomes a row. An object that is
// no group, instance or element, or an instance without a part, adds an empty set and so empties
// the table.
void cAttributesTableModel::CollectAttributes()
{
  rows.clear();
  libraryValues.clear();
  // Not kept from the last reload: a bit of an attribute since removed (the part's, the
  // technology's) would still tell an origin it no longer has and lock its name.
  originFlags.clear();
  libraryNames.clear();
  QSet<QString> common;
  QHash<QString, QString> merged;
  QHash<QString, QString> instanceLibraryValues;
  QHash<QString, QString> schematicTechnologyValues;
  const QList<oAny*> objects = inspector->GetObjects();
  // The first object's drawing serves for all of them when elements look up their schematic part.
  oDrawing* drawing = objects.isEmpty() ? nullptr : objects.first()->GetOwnerDrawing();
  bool first = true;
  for (oAny* object : objects) {
    QSet<QString> names;
    if (oBaseGroup* group = object->ToBaseGroup()) {
      for (oAttribute* attribute : UserAttributeChildren(group)) {
        const QString name = attribute->GetName();
        originFlags[name] |= AttributeOriginPart | AttributeOriginSchematic;
        names.insert(name);
        MergeAttributeValue(merged, name, attribute->GetOwnValue());
      }
    } else if (oInstance* instance = object->ToInstance()) {
      // The technology attributes of the part's device only mark origin and library value here.
      // Rows come from the part's effective attributes below, so a technology attribute missing
      // there gives no row.
      oPart* part = instance->GetPart();
      QHash<QString, int> own;
      if (oDevice* device = part ? part->GetDevice() : nullptr) {
        const QString technology = part->GetTechnology();
        const QHash<QString, QString> technologyAttributes = device->GetTechnologyAttributes(technology, false, true);
        for (auto it = technologyAttributes.cbegin(); it != technologyAttributes.cend(); ++it) {
          instanceLibraryValues.insert(it.key(), device->GetAttributeValue(technology, it.key(), true));
          libraryNames.insert(it.key());
          own[it.key()] |= AttributeOriginLibrary;
        }
      }
      if (part) {
        const QHash<QString, QString> effective = part->GetAllAttributes(true, nullptr, true);
        for (auto it = effective.cbegin(); it != effective.cend(); ++it) {
          own[it.key()] |= AttributeOriginPart;
          // A name that the technology also defines ends with the library, part and schematic bits
          // and is locked. One found on the part alone gets part and schematic, and can be renamed
          // unless mode is 128.
          originFlags[it.key()] |= own[it.key()] | AttributeOriginSchematic;
          names.insert(it.key());
          MergeAttributeValue(merged, it.key(), it.value());
        }
      }
    } else if (oElement* element = object->ToElement()) {
      // An element's schematic part is found by name through the partner drawing. Each link may be
      // null; then effective stays empty and the attributes carry just the element and board bits.
      oDrawing* partner = drawing ? drawing->GetPartner() : nullptr;
      oSchematic* schematic = partner ? partner->GetSchematic() : nullptr;
      oVariant* entry = nullptr;
      oPart* part = schematic ? schematic->FindPart(element->GetName(), true, &entry) : nullptr;
      QHash<QString, QString> effective;
      if (part) {
        effective = part->GetAllAttributes(true, entry, true);
        // FindPart may also deliver a variant entry, whose technology then takes the place of the
        // part's own.
        const QString technology = entry ? entry->GetTechnology() : part->GetTechnology();
        if (oDevice* device = part->GetDevice()) {
          const QHash<QString, QString> technologyAttributes = device->GetTechnologyAttributes(technology, true, true);
          for (auto it = technologyAttributes.cbegin(); it != technologyAttributes.cend(); ++it)
            schematicTechnologyValues.insert(it.key(), it.value());
        }
      }
      // Rows for an element come from its own attribute objects. The part's effective attributes
      // serve only to tell whether a name also exists in the schematic.
      for (oAttribute* attribute : UserAttributeChildren(element)) {
        const QString name = attribute->GetName();
        int bits = AttributeOriginElement | AttributeOriginBoard;
        if (effective.contains(name))
          bits |= schematicTechnologyValues.contains(name) ? AttributeOriginLibrary : AttributeOriginPart;
        originFlags[name] |= bits;
        names.insert(name);
        MergeAttributeValue(merged, name, attribute->GetOwnValue());
      }
    }
    // The first object must seed the set: intersecting with the initial empty set would leave no
    // names at all.
    if (first)
      common = names;
    else
      common.intersect(names);
    first = false;
  }
  for (const QString& name : common) {
    rows.insert(name, merged.value(name));
    const QString instanceValue = instanceLibraryValues.value(name);
    if (!instanceValue.isEmpty())
      libraryValues.insert(name, instanceValue);
    // Inserted after the instance's value, so this one wins when both exist. The first character
    // is cut off: "x10k" is kept as "10k".
    const QString schematicValue = schematicTechnologyValues.value(name);
    if (!schematicValue.isEmpty())
      libraryValues.insert(name, schematicValue.mid(1));
  }
}

// Guards both adding and renaming. Empty and malformed names are refused silently, reserved and
// duplicate ones with a message. Duplicates are sought among the rows, so a name that only some of
// the selected objects carry passes.
bool cAttributesTableModel::CheckNewName(const QString& name) const
{
  if (name.isEmpty())
    return false;
  // The design file's reader takes no other name: a rename in the table's cell, which
  // the input row's validator does not guard, must not write one.
  if (!IsValidAttributeName(name, true))
    return false;
  if (IsReservedAttributeName(name)) {
    ShowError(TR("Reserved attribute name: '%1'").arg(name));
    return false;
  }
  if (rows.contains(name)) {
    ShowError(TR("Attribute name '%1' is already in use!").arg(name));
    return false;
  }
  return true;
}

// A false result means nothing was added, and the caller can keep the typed text for correction.
bool cAttributesTableModel::AddAttribute(const QString& name, const QString& value, int display)
{
  if (!CheckNewName(name))
    return false;
  inspector->AddAttribute(name, value, display);
  Reload();
  return true;
}

bool cAttributesTableModel::RenameAttribute(int row, const QString& newName)
{
  const QString oldName = RowText(row, 0);
  // The unchanged name is tested first. It is itself among the rows, so closing the editor without
  // a change would otherwise report it as already in use.
  if (newName == oldName || !CheckNewName(newName))
    return false;
  inspector->RenameAttribute(oldName, newName, RowText(row, 1));
  Reload();
  return true;
}

bool cAttributesTableModel::SetAttributeValue(int row, const QString& value)
{
  // Skipping an unchanged value protects mixed selections: "10k" and "22k" show as an empty cell,
  // and closing its editor untouched must not write "" over both.
  if (RowText(row, 1) != value)
    inspector->SetAttributeValue(RowText(row, 0), value);
  Reload();
  return true;
}

bool cAttributesTableModel::RemoveAttribute(int row)
{
  const bool removed = inspector->RemoveAttribute(RowText(row, 0));
  // If the inspector refuses, the rows are still right, and leaving out the reset keeps the
  // selection.
  if (removed)
    Reload();
  return removed;
}

// A library origin locks the name in every mode. A part origin locks it only in mode 128, so the
// same bits can be editable for an instance and locked for a device.
bool cAttributesTableModel::IsNameEditable(const QString& name) const
{
  const int flags = GetOriginFlags(name);
  if (flags & AttributeOriginLibrary)
    return false;
  if (mode == 128 && (flags & AttributeOriginPart))
    return false;
  return true;
}

// ---------------------------------------------------------------------------
// cAttributeDelegate

cAttributeDelegate::cAttributeDelegate(QWidget* view, cAttributesTableModel* model, QSortFilterProxyModel* proxy)
    : QStyledItemDelegate(view), model(model), view(view), proxy(proxy)
{
}

QWidget* cAttributeDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
  (void)option;
  // The index belongs to the proxy: with sorting on, the view's row 0 may be the model's row 2.
  const QModelIndex source = proxy->mapToSource(index);
  // The icon cell can carry the editable flag as well. It gets a blank widget, which setModelData
  // ignores because it is no QLineEdit.
  if (source.column() == 2)
    return new QWidget(parent);
  auto* line = new QLineEdit(parent);
  // A name is typed as in the input row, upper case and only the characters it may hold.
  if (source.column() == 0)
    line->setValidator(GetAttrNameValidator());
  line->setText(model->data(source, Qt::DisplayRole).toString());
  return line;
}

// Left empty on purpose of createEditor, which has already filled the line. The base class would
// read Qt::EditRole, get nothing and clear the text.
void cAttributeDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
  (void)editor;
  (void)index;
}

// Calls the model's own methods, since setData accepts nothing. After a refused rename the cell
// keeps showing the old name.
void cAttributeDelegate::setModelData(QWidget* editor, QAbstractItemModel* itemModel, const QModelIndex& index) const
{
  (void)itemModel;
  auto* line = qobject_cast<QLineEdit*>(editor);
  if (!line)
    return;
  const QModelIndex source = proxy->mapToSource(index);
  if (source.column() == 0)
    model->RenameAttribute(source.row(), line->text());
  else if (source.column() == 1)
    model->SetAttributeValue(source.row(), line->text());
}

// The height of 24 matches the fields of the input row.
QSize cAttributeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
  return QSize(QStyledItemDelegate::sizeHint(option, index).width(), 24);
}

// ---------------------------------------------------------------------------
// cInspectorAttributeEditor

cInspectorAttributeEditor::cInspectorAttributeEditor(cAnyPropertiesInspector* inspector, bool readOnly)
    : QWidget(nullptr), inspector(inspector), readOnly(readOnly)
{
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(readOnly ? 0 : 6, readOnly ? 0 : 6, readOnly ? 0 : 6, readOnly ? 0 : 6);
  layout->setSpacing(readOnly ? 0 : 6);

  view = new ContextMenuTreeView(this);
  layout->addWidget(view);
  view->setHeader(new ContextMenuHeaderView(Qt::Horizontal, view));
  view->setRootIsDecorated(false);
  view->setSortingEnabled(true);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setAlternatingRowColors(true);

  proxy = new QSortFilterProxyModel(this);
  model = new cAttributesTableModel(inspector, proxy, readOnly, this);
  proxy->setSourceModel(model);
  view->setModel(proxy);
  view->setSortingEnabled(true);
  // A new header sorts descending: names first appear from Z to A.
  view->sortByColumn(0, view->header()->sortIndicatorOrder());

  if (!readOnly) {
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, &cInspectorAttributeEditor::ShowContextMenu);
  }
  // Resize modes are set per section, and the sections exist only once the view has its model, so
  // this must follow setModel.
  view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  view->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  view->header()->setSectionResizeMode(2, QHeaderView::Fixed);
  view->setColumnWidth(2, 24);
  // A read-only editor is just the table: no delegate, input row or context menu. Its cells lack
  // the editable flag, so the default delegate opens no editor.
  if (readOnly)
    return;

  view->setItemDelegate(new cAttributeDelegate(view, model, proxy));
  auto* input = new QWidget(this);
  auto* grid = new QGridLayout(input);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setVerticalSpacing(0);
  grid->setHorizontalSpacing(6);
  grid->addWidget(new QLabel(TR("Name"), input), 0, 0);
  grid->addWidget(new QLabel(TR("Value"), input), 0, 1);
  grid->addWidget(new QLabel(TR("Display"), input), 0, 2);
  nameEdit = new QLineEdit(input);
  nameEdit->setValidator(GetAttrNameValidator());
  valueEdit = new QLineEdit(input);
  displayBox = new QComboBox(input);
  // The position in this list is what AddAttribute receives as display: 0 is off, 1 value, 2 name
  // and 3 both.
  displayBox->addItems({QStringLiteral("off"), QStringLiteral("value"), QStringLiteral("name"), QStringLiteral("both")});
  displayBox->setCurrentIndex(0);
  addButton = new QPushButton(QStringLiteral("+"), input);
  nameEdit->setFixedHeight(24);
  valueEdit->setFixedHeight(24);
  displayBox->setFixedHeight(24);
  addButton->setFixedSize(24, 24);
  grid->addWidget(nameEdit, 1, 0);
  grid->addWidget(valueEdit, 1, 1);
  grid->addWidget(displayBox, 1, 2);
  grid->addWidget(addButton, 1, 3);
  layout->addWidget(input);
  connect(addButton, &QPushButton::released, this, &cInspectorAttributeEditor::AddFromInputRow);
}

void cInspectorAttributeEditor::AddFromInputRow()
{
  // A read-only editor has no input row to read.
  if (!nameEdit)
    return;
  // On refusal the typed name and value stay for correction. On success they are cleared and the
  // focus returns to the name for the next entry, while the display choice is kept.
  if (!model->AddAttribute(nameEdit->text(), valueEdit->text(), displayBox->currentIndex()))
    return;
  nameEdit->clear();
  valueEdit->clear();
  nameEdit->setFocus();
}

void cInspectorAttributeEditor::ShowContextMenu(const QPoint& position)
{
  // The row is taken from the clicked position, not from the selection, and is looked up before
  // the menu opens.
  const QModelIndex source = proxy->mapToSource(view->indexAt(position));
  QMenu menu(this);
  QAction* remove = menu.addAction(QStringLiteral("Delete"));
  // A dismissed menu returns null, which never equals the Delete action.
  if (menu.exec(QCursor::pos()) == remove)
    model->RemoveAttribute(source.isValid() ? source.row() : -1);
}

void cInspectorAttributeEditor::Refresh()
{
  model->Reload();
}

// ---------------------------------------------------------------------------
// Its places in the inspector

cInspectorAttributeEditor* cAnyPropertiesInspector::GetAttributeEditor() const
{
  // Gives the editor built last, whether editable or read-only, as both functions below store
  // theirs in the same field.
  return attributeEditor;
}

// Adds the editable form in a foldable section that starts in the remembered fold state and saves
// it on each toggle. In dialog mode nothing is added.
void cAnyPropertiesInspector::AddAttributesSection(QVBoxLayout* layout)
{
  if (dialogMode || !IsAttributedType(GetObjectType()))
    return;
  attributeEditor = new cInspectorAttributeEditor(this, false);
  attributesFold = new cFoldWidget(QStringLiteral("<b>Attributes</b>"), attributeEditor,
                                   viewState.IsFolded(cInspectorViewState::sectionAttributes), this);
  connect(attributesFold, &cFoldWidget::Toggled, this, &cAnyPropertiesInspector::SaveFoldStates);
  layout->addWidget(attributesFold);
}

// Adds the read-only form and moves row past what it used: from row 4, the heading goes in 4, the
// table in 5 across two columns, and row returns as 6. For other object types row is unchanged.
void cAnyPropertiesInspector::AddAttributesRows(QGridLayout* grid, int& row)
{
  if (!IsAttributedType(GetObjectType()))
    return;
  grid->addWidget(new QLabel(QStringLiteral("<b>Attributes</b>"), grid->parentWidget()), row++, 0, Qt::AlignTop);
  attributeEditor = new cInspectorAttributeEditor(this, true);
  grid->addWidget(attributeEditor, row++, 0, 1, 2);
}
