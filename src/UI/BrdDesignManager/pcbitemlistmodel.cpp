/*
 * Lays out and fills the nine-column rows that the item lists have in common. AppendCopperRows
 * hands the children of a chosen object to the appenders by kind; those pass a filler on to the
 * base class, and the subclass's filler calls FillItemCells for the shared cells before it adds
 * its own. UpdateHeaders, FillItemCells and AlignItemColumns all use fixed column numbers, so they
 * have to change together.
 */
#include "UI/BrdDesignManager/pcbitemlistmodel.h"

#include "UI/BrdDesignManager/designmanagerrows.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_list.h"
#include "model/o_via.h"
#include "model/o_wire.h"

#include <QCoreApplication>

#include <functional>

namespace Rows = DesignManagerRows;

// Only the pointer to the context is kept, so the text must outlive the model, as a string literal
// does. The list isn't filled here: a virtual call from this constructor would not reach the
// subclass's overrides.
PcbItemListModel::PcbItemListModel(IDesignDocument* document, QObject* parent, const char* context,
                                   int autoHideColumn)
    : KelvoBaseModelClass(document, parent), context(context), autoHideColumn(autoHideColumn)
{
}

void PcbItemListModel::AppendViaRow(oVia* object)
{
  AppendShownRow(object, &KelvoBaseModelClass::FillViaRow);
}

void PcbItemListModel::AppendWireRow(oWire* object)
{
  AppendShownRow(object, &KelvoBaseModelClass::FillWireRow);
}

void PcbItemListModel::UpdateHeaders()
{
  ClearHeaderTexts();
  // Written over the columns there are: a dropped column would take its cells along.
  setColumnCount(9);
  const QString unit = UnitName();
  // Hides QObject::tr, so that the texts are looked up in the context the subclass gave.
  const auto tr = [this](const char* text) { return QCoreApplication::translate(context, text); };
  // The type column shows icons only; its header is not translated.
  AddHeader(QStringLiteral("Type"));
  // The order of the texts is the order of columns 1 to 8. The unit goes in after the translation,
  // so a translated text has to keep its %1.
  for (const QString& text : {tr("Device"), tr("Name"), tr("Signal"), tr("Layer"), tr("Size (%1)").arg(unit),
                              tr("Pos. (%1)").arg(unit), tr("Angle"), tr("Length (%1)").arg(unit)})
    AddHeader(text);
  setHeaderData(0, Qt::Horizontal, int(DelegateType::Decoration), UserRole::DelegateTypeRole);
  setHeaderData(0, Qt::Horizontal, int(UserRole::SortRole), UserRole::SortRole);
  // 0 is the value of Qt::DisplayRole.
  for (int column = 1; column <= 4; ++column)
    setHeaderData(column, Qt::Horizontal, 0, UserRole::SortRole);
  setHeaderData(autoHideColumn, Qt::Horizontal, int(HideableType::AutoHide), UserRole::HideableRole);
  const DelegateType::Type delegates[] = {DelegateType::ObjectSize, DelegateType::Coordinate, DelegateType::Rotation,
                                          DelegateType::GridUnits};
  // Column 5 takes entry 0, the size, and column 8 entry 3, the grid units; one more column here
  // needs one more entry in the table.
  for (int column = 5; column <= 8; ++column)
    setHeaderData(column, Qt::Horizontal, int(delegates[column - 5]), UserRole::DelegateTypeRole);
}

void PcbItemListModel::FillItemCells(int row, oAny* object, const QString& device, const QString& name,
                                     const QVariant& signal)
{
  Rows::SetTypeCell(*this, row, object->GetTypeId());
  RegisterRowObject(index(row, 0), object);
  Rows::SetCell(*this, row, 1, device);
  Rows::SetCell(*this, row, 2, name);
  Rows::SetCell(*this, row, 3, signal);
  Rows::SetCell(*this, row, 4, LayerText(object));
  // Size, position and angle get the same value, the object; the delegate set for the column in
  // UpdateHeaders tells them apart.
  for (int column = 5; column <= 7; ++column)
    Rows::SetCell(*this, row, column, ObjectValue(object));
  // Clears the length a refilled row may still show. A filler with a length must write it after
  // this call, or it is lost here.
  Rows::SetCell(*this, row, 8, QVariant());
  AlignItemColumns(row);
}

void PcbItemListModel::AlignItemColumns(int row)
{
  Rows::AlignNineItemColumns(*this, row);
}

void PcbItemListModel::AppendCopperRows(const cObjectList& children)
{
  // Contacts lie in packages and contact references in signals: a list holds one kind
  // of the two, and each list appends rows for its own kind only.
  const std::function<void(oAny*)> passes[] = {
      [this](oAny* child) {
        if (oContact* contact = child->ToContact())
          AppendContactRow(contact);
        if (oContactRef* reference = child->ToContactRef())
          AppendContactRefRow(reference);
      },
      [this](oAny* child) {
        if (oVia* via = child->ToVia())
          AppendViaRow(via);
      },
      [this](oAny* child) {
        if (oWire* wire = child->ToWire())
          AppendWireRow(wire);
      }};
  // One walk over the list for each kind: wire A, via B, wire C give the rows B, A, C. The cast
  // only serves the iterator, which takes a list that isn't const.
  for (const auto& pass : passes)
    for (cObjectListIterator it(const_cast<cObjectList&>(children)); oAny* child = it.Current(); it.Next())
      pass(child);
}
