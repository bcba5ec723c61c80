// The design rules of a drawing: a named rule set with its layer set-up and net
// classes, copied into a drawing's rules and compared with another set.
#pragma once

#include "model/layerset.h"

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

// The numeric parameters of a rule set (lengths in internal units).
struct cDesignRuleParameters {
  double rvViaOuter = 0.25;
  double rvViaInner = 0.25;
  double rvMicroViaOuter = 0.25;
  double rvMicroViaInner = 0.25;
  int rlMinViaOuter = 65024;
  int rlMaxViaOuter = 162560;
  int rlMinViaInner = 65024;
  int rlMaxViaInner = 162560;
  int rlMinMicroViaOuter = 32512;
  int rlMaxMicroViaOuter = 162560;
  int rlMinMicroViaInner = 32512;
  int rlMaxMicroViaInner = 162560;
  double mvStopFrame = 1.0;
  double mvCreamFrame = 0.0;
  int mlMinStopFrame = 32512;
  int mlMaxStopFrame = 32512;
  int mlMinCreamFrame = 0;
  int mlMaxCreamFrame = 0;
  int mlViaStopLimit = 0;
  double srRoundness = 0.0;
  int srMinRoundness = 0;
  int srMaxRoundness = 0;
  int slThermalIsolate = 81280;
  bool slThermalsForVias = false;
  int msDrill = 112000;
  int msMicroVia = 3196800;
  // Bit 8: a via's own diameter counts on outer layers; bit 16: on inner layers.
  uint8_t useDiameter = 13;
  uint8_t psElongationLong = 100;
  uint8_t psElongationOffset = 100;
};

class cDesignRules : public cDesignRuleParameters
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

  // ---- Sizes of copper and masks that follow from the rules ----
  // Mask frames of an object whose (smaller) size is given.
  int GetStopMaskFrame(int size) const;
  int GetCreamMaskFrame(int size) const;
  // The corner roundness in percent an SMD of that size gets; never below its own.
  int GetSmdRoundness(int dx, int dy, int roundness) const;
  // Copper diameter of a via on a layer; the own diameter is a lower bound where the
  // rules let it count.
  int GetViaDiameter(int layer, int drill, int diameter, bool microVia) const;
  // The own shape on the outer layers, round on inner ones.
  int GetViaShape(int layer, int shape) const;
  // Whether a via of that span and drill counts as a micro via in a board whose copper
  // layers are given; drill 0 stands for the smallest micro-via drill.
  bool IsMicroViaSpan(uint8_t span, const cLayerSet& layers, int drill) const;
  // The copper layers 1 to 16 that the layer set-up text names.
  cLayerSet GetSetupLayers() const;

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
