// Cell writing shared by the design manager's list models.
#pragma once

#include "UI/kelvobasemodel.h"
#include "dialogs/widgets/contextmenuheaderview.h"

#include <QCoreApplication>
#include <QStandardItemModel>
#include <QVariant>

namespace DesignManagerRows {

inline void SetCell(QStandardItemModel& model, int row, int column, const QVariant& value, int role = Qt::EditRole)
{
  model.setData(model.index(row, column), value, role);
}

inline void SetAlignment(QStandardItemModel& model, int row, int column, Qt::Alignment alignment)
{
  SetCell(model, row, column, int(alignment), Qt::TextAlignmentRole);
}

// An invalid delegate kind or sort role stays unset.
inline void SetHeader(QStandardItemModel& model, int column, const QString& text, const QVariant& delegate,
                      HideableType::Type hideable, const QVariant& sortRole)
{
  model.setHeaderData(column, Qt::Horizontal, text, Qt::EditRole);
  if (delegate.isValid())
    model.setHeaderData(column, Qt::Horizontal, delegate, UserRole::DelegateTypeRole);
  model.setHeaderData(column, Qt::Horizontal, int(hideable), UserRole::HideableRole);
  if (sortRole.isValid())
    model.setHeaderData(column, Qt::Horizontal, sortRole, UserRole::SortRole);
}

// Column 0 of an item row: the type's icon, its name as tooltip and sort text.
inline void SetTypeCell(QStandardItemModel& model, int row, int type)
{
  SetCell(model, row, 0, GetObjectTypeIcon(type), Qt::DecorationRole);
  SetCell(model, row, 0, GetObjectTypeName(type), Qt::ToolTipRole);
  SetCell(model, row, 0, GetObjectTypeName(type), UserRole::SortRole);
}

// Columns 0 to 4 of the nine item columns left, 5 to 8 right.
inline void AlignNineItemColumns(QStandardItemModel& model, int row)
{
  for (int column = 0; column < 9; ++column)
    SetAlignment(model, row, column, column < 5 ? Qt::AlignLeft : Qt::AlignRight);
}

// Headers shared by many lists are translated in the generic context.
inline QString QObjectTr(const char* text)
{
  return QCoreApplication::translate("QObject", text);
}

inline QString EmptyIfNull(const QString& text)
{
  return text.isNull() ? QString(QLatin1String("")) : text;
}

}  // namespace DesignManagerRows
