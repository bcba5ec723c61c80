// The program's item-data roles, from Qt's user role on.
#pragma once

#include <QObject>

namespace UserRole {
Q_NAMESPACE
enum Role {
  AnyObjectRole = Qt::UserRole + 1,  // 257: the row's design object
  NetClassIndexRole,                 // 258
  NetClassObjectRole,                // 259
  SchematicSheetContextRole,         // 260
  ParentObjectRole,                  // 261: rows that stand for a set of objects
  DelegateTypeRole,                  // 262: header: the column's delegate kind
  HideableRole,                      // 263: header: the column's visibility class
  SortRole,                          // 264: header: the role a column sorts by; cell: sort text
  ContextActionRole,                 // 265: vertical header: the row's context actions
  TreeHierarchyStringRole,           // 266
};
Q_ENUM_NS(Role)
}  // namespace UserRole
