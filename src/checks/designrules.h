// The design rules of a drawing: a named rule set with its layer set-up and net
// classes, copied into a drawing's rules and compared with another set.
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
  void SetName(const QString& text) { name = text; }
  const QString& GetDescription() const { return description; }
  void SetDescription(const QString& text) { description = text; }
  // Which copper layers a board has and how they are joined; two layers by default.
  const QString& GetLayerSetup() const { return layerSetup; }
  void SetLayerSetup(const QString& text) { layerSetup = text; }
  bool IsLibraryMode() const { return libraryMode; }
  void SetLibraryMode(bool on) { libraryMode = on; }
  oDrawing* GetOwner() const { return owner; }

  // Reads a ".dru" file: its name becomes the rules' name. False after a message when
  // the file can't be read or holds a line that is no entry.
  bool Load(const QString& path);

  // Copies the rules themselves; the owner link and the net classes stay.
  void CopyRulesOnly(const cDesignRules& other);
  // Whether the two sets differ in name, description or layer set-up.
  bool Differs(const cDesignRules& other) const;

  int GetNetClassCount() const { return netClasses.size(); }
  // The index must be below the count.
  const cNetClass* GetNetClassConst(int index) const;
  void AddNetClass(const QString& className);

private:
  bool libraryMode = false;
  QString name = QStringLiteral("default");
  QString description;
  QString layerSetup = QStringLiteral("(1*16)");
  oDrawing* owner;
  QVector<QSharedPointer<cNetClass>> netClasses;
};
