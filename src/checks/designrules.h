// The design rules of a drawing: sixteen net classes with their clearance matrix, the
// layer set-up with its parsed layer stack, and one block of numeric parameters
// (clearances, distances, sizes, annular rings, shapes, masks, supply, check switches,
// stack thicknesses). Pads, vias and SMDs take their copper and mask sizes from the
// queries here; the rules travel as ".dru" files and inside board and schematic files.
#pragma once

#include "checks/dfvias.h"
#include "model/layerset.h"

#include <QByteArray>
#include <QSharedPointer>
#include <QString>
#include <QVector>

#include <cstdint>
#include <map>

class QTextStream;
class cXmlReadContext;
class oDrawing;

// The layer set-up text parsed: which of the copper layers 1 to 16 the board has, what
// joins neighbouring layers (core "*" or prepreg "+"), and the via spans: "(a...b)"
// through or buried vias from a to b, "[d:a...b:e]" blind vias from a down to d and
// from b up to e. A stack lives for one job: built from a text, parsed once, read,
// perhaps edited and formatted. The via-span table and copper layer set attached at
// construction are refilled by every successful parse and every edit.
class cLayerStack
{
public:
  // One via span ("layer step"), in the order in which parsing completed it.
  struct cStep {
    // The deepest nesting reached when the step was completed minus its own nesting.
    int level = 0;
    // The span's first and last layer; 0 where an edit left only the other side.
    int layerT = 0;
    int layerB = 0;
    // Blind vias reach from layerT down to depthT and from layerB up to depthB; 0 = none.
    int depthT = 0;
    int depthB = 0;
    bool throughOrBuried = false;
  };
  static constexpr int MaxSteps = 64;

  explicit cLayerStack(const QString& setup, cViaSpanTable* viaTable = nullptr, cLayerSet* layerSet = nullptr);

  // Empties the model and the attached table and layer set.
  void Reset();
  // Takes another set-up text (kept as Latin-1) and empties the model, for the next parse.
  void SetSetup(const QString& setup);
  // Parses the set-up text; on failure the error text holds the message and, where
  // the position is known, the text with a caret under it.
  bool ParseSetup();
  // Refills the attached via-span table and copper layer set from the model.
  void Update();
  void BuildViaTable();

  // "1*16": the present layers with the material that follows each.
  QString FormatLayers() const;
  // The model as a set-up text that parses back to the same layers and via pairs.
  QString FormatSetup() const;

  // ---- Editing of symmetric stacks (the dialog offers it only when this is false) ----
  bool IsAsymmetric() const;
  // The layer at the mirrored position; 0 for an odd count or an absent layer.
  int GetMirrorLayer(int layer) const;
  // Present, and present layers lie on one side of it only.
  bool IsOutermostLayer(int layer) const;
  // The first step that holds the via pair of the two layers (any order); -1 when none.
  int FindViaPair(int a, int b) const;
  // Adds the outermost free pair of inner layers; false at sixteen layers.
  bool AddLayerPair();
  // Removes the innermost pair of layers and the steps that name them; false below
  // three layers.
  bool RemoveLayerPair();
  void SetCoreAfter(int layer, bool core);
  bool AddViaPair(int a, int b);
  bool RemoveViaPair(int a, int b);

  // ---- The model ----
  int GetLayerCount() const { return layerCount; }
  int GetStepCount() const { return stepCount; }
  const cStep& GetStep(int index) const { return steps[index]; }
  bool IsPresent(int layer) const { return layer >= 1 && layer <= 16 && present[layer]; }
  bool IsCoreAfter(int layer) const { return layer >= 1 && layer <= 16 && coreAfter[layer]; }
  // Rich text; empty when no error was raised.
  const QString& GetErrorText() const { return errorText; }

private:
  bool ParseRange(int begin, int end, int* firstOut, int* lastOut, int depth);
  bool ParseSpan(int& position, int begin, int end, int& first, int& last, int depth);
  // The layer number at the position (reading backwards: the number that ends there);
  // 0 when no digit stands there, -1 after the error for a number outside 1..16.
  int ReadLayerNumber(int position, int begin, int end, bool backwards);
  int FindClosingBracket(int position, int end) const;
  void SetError(const QString& message, int position = -1);
  void AppendStep(const cStep& step);
  void RemoveStep(int index);
  void SetAlternatingCores();

  QByteArray setupText;
  cViaSpanTable* viaTable;
  cLayerSet* layerSet;
  int maxDepth = 0;
  int stepCount = 0;
  cStep steps[MaxSteps];
  // Indexed by layer number; entry 0 is unused.
  bool present[17] = {};
  bool coreAfter[17] = {};
  int layerCount = 0;
  int lastLayer = 0;
  bool expectLayer = true;
  // Where the text being parsed ends: an error inside brackets echoes the text up to here.
  int textEnd = 0;
  QString errorText;
};

// One net class; an empty name marks a class that is not in use. Its clearance row
// holds, under each class number not above its own, the clearance demanded against
// signals of that class (0 = not set); the entry under its own number is its own.
class cNetClass
{
public:
  // Width and drill 0, clearance entries 0..15 all 0.
  cNetClass(int number, const QString& name);

  // Names ignoring case, widths and drills; number and clearances take no part.
  bool operator==(const cNetClass& other) const;
  bool operator!=(const cNetClass& other) const { return !(*this == other); }
  // Empty name, width and drill 0, no clearance entries.
  void Clear();
  void Assign(const cNetClass& other);

  int GetNumber() const { return number; }
  void SetNumber(int value) { number = value; }
  const QString& GetName() const { return name; }
  void SetName(const QString& text) { name = text; }
  int GetWidth() const { return width; }
  void SetWidth(int value) { width = value; }
  int GetDrill() const { return drill; }
  void SetDrill(int value) { drill = value; }
  // 0 for a class number without an entry; never adds one.
  int GetClearance(int classNumber) const;
  void SetClearance(int classNumber, int value) { clearances[classNumber] = value; }
  const std::map<int, int>& GetClearances() const { return clearances; }

private:
  int number;
  QString name;
  int width = 0;
  int drill = 0;
  std::map<int, int> clearances;
};

// The numeric parameters of a rule set: lengths in internal units, ratios as fractions
// (0.25 is 25 %). The block is copied and compared as one run of bytes, so its members
// are grouped by size to leave no padding between them; the text forms keep their own
// order.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
#endif
struct cDesignRuleParameters {
  uint32_t startCheck = 0x12345678;

  // Clearances between different signals.
  int mdWireWire = 48768;
  int mdWirePad = 48768;
  int mdWireVia = 48768;
  int mdPadPad = 48768;
  int mdPadVia = 48768;
  int mdViaVia = 48768;
  // Distances within one signal; 0 switches the check off.
  int mdSmdPad = 48768;
  int mdSmdVia = 48768;
  int mdSmdSmd = 48768;
  int mdViaViaSameLayer = 48768;
  int mnLayersViaInSmd = 2;
  // Copper to the board dimension; 0 switches the check off.
  int mdCopperDimension = 325120;
  // Distance to restrict areas: read by the checks and the routers, set by no text form.
  int mdRestrict = 0;
  int mdDrill = 48768;
  // A further distance the checks read; set by no text form either.
  int mdExtra = 0;
  int mdSmdStop = 0;
  int msWidth = 48768;
  int msDrill = 112000;
  // Micro vias exist only while this is below msDrill.
  int msMicroVia = 3196800;
  // Limits of the annular rings.
  int rlMinPadTop = 81280;
  int rlMaxPadTop = 162560;
  int rlMinPadInner = 81280;
  int rlMaxPadInner = 162560;
  int rlMinPadBottom = 81280;
  int rlMaxPadBottom = 162560;
  int rlMinViaOuter = 65024;
  int rlMaxViaOuter = 162560;
  int rlMinViaInner = 65024;
  int rlMaxViaInner = 162560;
  int rlMinMicroViaOuter = 32512;
  int rlMaxMicroViaOuter = 162560;
  int rlMinMicroViaInner = 32512;
  int rlMaxMicroViaInner = 162560;
  // Pad shapes on top and bottom and of a package's first pad: -1 keeps the library's.
  int psTop = -1;
  int psBottom = -1;
  int psFirst = -1;
  int mlMinStopFrame = 32512;
  int mlMaxStopFrame = 32512;
  int mlMinCreamFrame = 0;
  int mlMaxCreamFrame = 0;
  // A via with a larger drill gets a stop mask opening.
  int mlViaStopLimit = 0;
  int srMinRoundness = 0;
  int srMaxRoundness = 0;
  int slThermalIsolate = 81280;
  int maxErrors = 999999;
  // Copper thickness of layer k + 1, and of the core or prepreg below it.
  int mtCopper[16] = {11200, 11200, 11200, 11200, 11200, 11200, 11200, 11200,
                      11200, 11200, 11200, 11200, 11200, 11200, 11200, 11200};
  int mtIsolate[15] = {48000, 48000, 64000, 48000, 64000, 48000, 64000, 48000,
                       64000, 48000, 64000, 48000, 64000, 48000, 64000};
  int dpMaxLengthDifference = 3200000;

  // The smallest blind via drill per thickness of the layers it passes.
  double msBlindViaRatio = 0.5;
  // Annular rings as fractions of the drill.
  double rvPadTop = 0.25;
  double rvPadInner = 0.25;
  double rvPadBottom = 0.25;
  double rvViaOuter = 0.25;
  double rvViaInner = 0.25;
  double rvMicroViaOuter = 0.25;
  double rvMicroViaInner = 0.25;
  // Mask frames as fractions of the object's smaller dimension.
  double mvStopFrame = 1.0;
  double mvCreamFrame = 0.0;
  // SMD corner radius as a fraction of half the smaller side.
  double srRoundness = 0.0;
  // Meander loops of a differential pair keep this many times its clearance apart.
  double dpGapFactor = 2.5;

  bool slThermalsForVias = false;
  bool checkAngle = false;
  bool checkFont = true;
  bool checkRestrict = true;
  bool checkStop = false;
  bool checkValues = false;
  bool checkNames = true;
  bool checkWireStubs = true;
  bool checkPolygonWidth = false;
  // Where an object's own diameter is a lower bound: 1 pads on top, 2 pads inner,
  // 4 pads on bottom, 8 vias outer, 16 vias inner.
  uint8_t useDiameter = 13;
  // Elongation of long and offset pads in percent.
  uint8_t psElongationLong = 100;
  uint8_t psElongationOffset = 100;

  uint32_t endCheck = 0xfedcba98;
};
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// The rule set of one drawing. Every query only reads, so that the autorouter's worker
// threads can ask concurrently; the rules change on the main thread only.
class cDesignRules : public cDesignRuleParameters
{
public:
  explicit cDesignRules(oDrawing* owner = nullptr);
  // Copies share the net class objects with their source.
  cDesignRules(const cDesignRules& other) = default;
  cDesignRules& operator=(const cDesignRules& other) = default;
  void Assign(const cDesignRules& other) { *this = other; }

  const QString& GetName() const { return name; }
  void SetName(const QString& text) { name = text; }
  // Multi-language HTML, one language section per text.
  const QString& GetDescription() const { return description; }
  void SetDescription(const QString& text) { description = text; }
  const QString& GetLayerSetup() const { return layerSetup; }
  void SetLayerSetup(const QString& text);
  bool IsLibraryMode() const { return libraryMode; }
  void SetLibraryMode(bool on) { libraryMode = on; }
  oDrawing* GetOwner() const { return owner; }

  // Everything but the net classes; the classes stay the drawing's own.
  void CopyRulesOnly(const cDesignRules& other);
  // Name, description, layer set-up or any parameter differ; the net classes, the owner
  // and the library mode take no part.
  bool Differs(const cDesignRules& other) const;

  // ---- Net classes: always sixteen, index = class number ----
  int GetNetClassCount() const { return netClasses.size(); }
  // The index must be below the count; after reporting a bad one, class 0 answers.
  cNetClass* GetNetClass(int index) const;
  const cNetClass* GetNetClassConst(int index) const { return GetNetClass(index); }
  QVector<QSharedPointer<cNetClass>> GetNetClasses() const { return netClasses; }
  const QVector<QSharedPointer<cNetClass>>& GetNetClassVector() const { return netClasses; }
  QVector<cNetClass*> GetNetClassPointers() const;
  // The class object stays the same, so every holder of it sees the new values; an
  // index at or above the count changes nothing.
  void SetNetClass(const cNetClass& source, int index);
  // Class i from element i; the classes beyond the vector become fresh empty ones.
  void SetNetClasses(const QVector<const cNetClass*>& classes);
  int GetMinWidth(int classIndex) const;
  int GetMinDrill(int classIndex) const;
  // The clearance demanded between signals of two classes (a negative class is none),
  // never below the base; decider is the class whose entry won, -1 when the base did.
  int GetClassClearance(int base, int classA, int classB, int& decider) const;
  int GetNetClassClearance(int base, int classA, int classB) const;
  // The largest clearance or distance the rules can demand.
  int GetMaxClearance() const;

  // ---- Copper and mask sizes per layer (1 top, 16 bottom, 29 and 30 their stop masks) ----
  int GetPadDiameter(int layer, int drill, int diameter) const;
  // The own diameter is a lower bound where the rules let it count.
  int GetViaDiameter(int layer, int drill, int diameter, bool microVia) const;
  int GetPadShape(int layer, int shape, bool firstPad) const;
  // The own shape on the outer layers, round on inner ones.
  int GetViaShape(int layer, int shape) const;
  // The elongation of a long or offset pad as a length; 0 for other shapes.
  int GetPadElongation(int shape, int diameter) const;
  // The corner roundness in percent an SMD of that size gets; never below its own.
  int GetSmdRoundness(int dx, int dy, int roundness) const;
  int GetStopMaskFrame(int size) const;
  int GetStopMaskDiameter(int size) const { return size + 2 * GetStopMaskFrame(size); }
  int GetCreamMaskFrame(int size) const;
  int GetCreamMaskSize(int size) const { return size - 2 * GetCreamMaskFrame(size); }
  // Whether a via of that span and drill counts as a micro via in a board whose copper
  // layers are given; drill 0 stands for the smallest micro-via drill.
  bool IsMicroViaSpan(uint8_t span, const cLayerSet& layers, int drill) const;
  // The copper layers of the layer set-up; empty while the set-up does not parse.
  const cLayerSet& GetSetupLayers() const { return setupLayers; }
  // Copper and insulation of the stack's layers added up.
  int GetBoardThickness(const cLayerStack& stack) const;
  // Whether every copper and insulation thickness that GetBoardThickness adds up for the
  // stack is still the built-in one: rules nobody gave a real stack.
  bool HasBuiltInThicknesses(const cLayerStack& stack) const;
  // After the stack gained or lost layers: shares the insulation between its layers so
  // that the board is as thick as before, each prepreg 0.2 mm and the cores the rest
  // alike (all layers alike where the cores would come out thinner than a prepreg). A
  // stack without room for its copper is left as it is.
  void KeepBoardThickness(const cLayerStack& stack, int thickness);

  // Looks for values that can hardly be meant (zero clearances, sizes and rings, same
  // signal clearances above different signal ones, minimum rings above their maximum)
  // and lets the user go on anyway or go back. True without such values or when the
  // user goes on.
  bool CheckPlausibility() const;

  // ---- ".dru" files ----
  // Reads the name from the file name and every entry of the file; the net classes and
  // parameters without an entry stay. False after an error message.
  bool ReadDruFile(const QString& path);
  // Renames the rules after the file.
  bool WriteDruFile(const QString& path);

  // ---- Design files ----
  // The inside of <designrules>: the reader stands on its start tag; the writer writes
  // the children, the caller the element's own tags and name.
  void ReadXml(cXmlReadContext& reader);
  void WriteXml(QTextStream& out) const;
  // One <class> element into the class of its number.
  void ReadXmlNetClass(cXmlReadContext& reader);
  // The <class> elements of the classes in use, for the caller's <classes> element.
  void WriteXmlNetClasses(QTextStream& out) const;

private:
  bool ReadDruLines(const QStringList& lines, int& errorLine);

  bool libraryMode = false;
  QString name = QStringLiteral("default");
  QString description;
  QString layerSetup;
  // The copper layers of layerSetup, kept beside it so that the queries never parse.
  cLayerSet setupLayers;
  oDrawing* owner;
  QVector<QSharedPointer<cNetClass>> netClasses;
};
