// The design rules of a board as far as the drawing settings read them: the net
// classes.
#pragma once

#include <QSharedPointer>
#include <QString>
#include <QVector>

class oDrawing;

// One net class; an empty name marks a class that is not in use.
class cNetClass
{
public:
  cNetClass(int number, const QString& name) : number(number), name(name) {}

  int GetNumber() const { return number; }
  const QString& GetName() const { return name; }

private:
  int number;
  QString name;
};

class cDesignRules
{
public:
  explicit cDesignRules(oDrawing* owner = nullptr) : owner(owner) {}

  const QString& GetName() const { return name; }
  oDrawing* GetOwner() const { return owner; }

  int GetNetClassCount() const { return netClasses.size(); }
  // The index must be below the count.
  const cNetClass* GetNetClassConst(int index) const;
  void AddNetClass(const QString& className);

private:
  oDrawing* owner;
  QString name = QStringLiteral("default");
  QVector<QSharedPointer<cNetClass>> netClasses;
};
