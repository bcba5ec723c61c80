// The "Add To" and "Remove From" submenus of the object context menu and the design
// managers: the persistent groups that a list of objects may join or leave, sorted by
// name, and the choice carried out as one undoable edit.
#pragma once

#include <QList>
#include <QMenu>
#include <QSet>
#include <QString>

class QAction;
class QSignalMapper;
class oAny;
class oBaseGroup;

class cMenuAddToGroup : public QMenu
{
  Q_OBJECT
public:
  explicit cMenuAddToGroup(const QString& title, QWidget* parent = nullptr);

  void AddObject(oAny* object) { m_objects.append(object); }
  void ClearObjects() { m_objects.clear(); }
  const QList<oAny*>& GetObjects() const { return m_objects; }
  // Replaces the entries by those of the groups that one object of the list may join.
  void BuildMenu();
  // The entry of the group for the object, or null when the object may not join it or
  // the group is offered already.
  QAction* MakeAction(oAny* object, oBaseGroup* group, QSet<oBaseGroup*>& offered, QSignalMapper* mapper);

public slots:
  void SlotAddObjsToGroup(const QString& name);

private:
  QList<oAny*> m_objects;
};

class cMenuRemoveFromGroup : public QMenu
{
  Q_OBJECT
public:
  explicit cMenuRemoveFromGroup(const QString& title, QWidget* parent = nullptr);

  void AddObject(oAny* object) { m_objects.append(object); }
  void ClearObjects() { m_objects.clear(); }
  const QList<oAny*>& GetObjects() const { return m_objects; }
  // Replaces the entries by those of the groups that one object of the list is a
  // direct member of.
  void BuildMenu();
  QAction* MakeAction(oAny* object, oBaseGroup* group, QSet<oBaseGroup*>& offered, QSignalMapper* mapper);

public slots:
  void SlotRemoveObjsFromGroup(const QString& name);

private:
  QList<oAny*> m_objects;
};
