// The design rules of a drawing: a named rule set with its layer set-up and net
// classes, copied into a drawing's rules and compared with another set.
#pragma once

#include <QSharedPointer>
#include <QString>
#include <QVector>

#include <cstdint>

class oDrawing;

// The copper layers of a layer set-up text such as "(1*16)" or "[2:1+2*15+15:16]":
// layer numbers 1 to 16 joined by "*" (core) and "+" (prepreg), grouped by parentheses
// and by brackets whose "a:" and ":b" give the layers of a via span.
class cLayerStack
{
public:
  explicit cLayerStack(const QString& setup);

  bool IsValid() const { return valid; }
  bool ContainsLayer(int layer) const { return layer >= 1 && layer <= 16 && (layers & (1u << layer)) != 0; }

private:
  bool valid = false;
  uint32_t layers = 0;
};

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
