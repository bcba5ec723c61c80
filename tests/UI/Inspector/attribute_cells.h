// The attribute table of an inspector page as the user works in it: its rows as shown,
// a cell found by the attribute's name, and a cell edited in place.
#pragma once

#include "UI/BrdDesignManager/contextmenutreeview.h"
#include "UI/Inspector/attributeeditor.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QModelIndex>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

namespace AttributeCells {

// "NAME=value" in the order the table shows.
inline QStringList Rows(const cInspectorAttributeEditor* editor)
{
  QStringList rows;
  const QAbstractItemModel* shown = editor ? editor->GetProxy() : nullptr;
  for (int row = 0; shown && row < shown->rowCount(); ++row)
    rows << shown->index(row, 0).data().toString() + QLatin1Char('=') + shown->index(row, 1).data().toString();
  return rows;
}

inline QModelIndex Cell(const cInspectorAttributeEditor* editor, const QString& name, int column)
{
  const QAbstractItemModel* shown = editor ? editor->GetProxy() : nullptr;
  for (int row = 0; shown && row < shown->rowCount(); ++row)
    if (shown->index(row, 0).data().toString() == name)
      return shown->index(row, column);
  ADD_FAILURE() << "no row " << name.toStdString();
  return QModelIndex();
}

// The cell's editor opened as a double click does, its text replaced and Return typed.
inline void EditCell(cInspectorAttributeEditor* editor, const QString& name, int column, const QString& text)
{
  ASSERT_NE(editor, nullptr);
  ContextMenuTreeView* view = editor->GetView();
  const QModelIndex cell = Cell(editor, name, column);
  view->edit(cell);
  auto* line = qobject_cast<QLineEdit*>(view->indexWidget(cell));
  ASSERT_NE(line, nullptr) << "no editor in " << name.toStdString() << " " << column;
  line->setText(text);
  QTest::keyClick(line, Qt::Key_Return);
  // The delegate commits after the key's event has returned.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace AttributeCells
