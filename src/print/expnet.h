// The text exports of the EXPORT command: netlists, the net script, the SPICE
// netlist, part and pin lists, and the library directory and script. Each writes into
// the open text file it is given and answers whether it wrote its export; the caller
// closes the file.
#pragma once

#include "geometry/decomposer.h"
#include "geometry/gridsnap.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

class cFile;
class oAny;
class oBoard;
class oCircle;
class oDevice;
class oDeviceSet;
class oDimension;
class oDrawing;
class oFrame;
class oGate;
class oHole;
class oLayer;
class oLibrary;
class oPackage;
class oPad;
class oPin;
class oPolygon;
class oRectangle;
class oSchematic;
class oSchematicBase;
class oSmd;
class oSymbol;
class oText;
class oWire;

// Of the current edit object: a sheet's schematic or a board.
bool ExportNetlist(cFile& file, oAny* editObject);
bool ExportSpiceNetlist(cFile& file, oAny* editObject);
bool ExportPartList(cFile& file, oAny* editObject);
bool ExportPinList(cFile& file, oAny* editObject);
// Of the drawing's schematic.
bool ExportNetScript(cFile& file, oDrawing* drawing);
// Of the drawing's library.
bool ExportLibraryDirectory(cFile& file, oDrawing* drawing);
bool ExportLibraryScript(cFile& file, oDrawing* drawing);

// The text helpers the writers share.
namespace ExportText {
// Left-justified with blanks, never cut.
QString Padded(const QString& text, int width);
// In the local 8-bit encoding.
void Put(std::FILE* file, const QString& text);
} // namespace ExportText

// ---- Netlists and the net script ----

class oInstance;
class oModule;
class oNet;
class oPart;
class oSheet;

// What a run of the connection collection writes: the netlist table and the net script,
// or the SPICE netlist.
enum class NetListForm { Netlist, Spice };

// Collects every pin-to-net connection of a schematic (its own sheets, the modules
// through every instance path, the implicit supply pins) and writes them through the
// output form of a subclass. Lives for one export call.
class NetLister
{
public:
  NetLister(std::FILE* output, const oSchematic* schematic);
  NetLister(const NetLister&) = delete;
  NetLister& operator=(const NetLister&) = delete;
  virtual ~NetLister();

  // Everything collected; the schematic locates model files of the SPICE form, the net
  // script passes none.
  virtual void Write(NetListForm form, const oSchematic* schematic);
  // The row of one connection; the sheet and the pad may be absent. False: no row.
  virtual bool FormatConnection(QString& row, const oSheet* sheet, const QString& partName, const oPin* pin,
                                const QString* pad, NetListForm form, const oPart* part) = 0;
  virtual void BeginNet(const QString& name, int netClass) = 0;
  virtual void WriteConnection(const QString& row) = 0;
  virtual void EndNet() = 0;
  // The rest of an element line after its nodes: vector name, value, model, extra text
  // and initial condition, each written and appended to the device text.
  virtual void WriteDeviceTail(const QString& prefix, const QString& vectorName, const QString& value,
                               const QString& model, const QString& extra, const QString& initialCondition,
                               QString& deviceText);
  // One element line up to its end: name, nodes in the order of the pin mapping, tail.
  virtual void WriteDevice(const QString& partName, const QStringList& pins, const QString& value,
                           const QString& prefix, const QString& model, const QString& extra, QString& deviceText);
  // The parameter lines of a text whose first line asks for them.
  virtual void WriteParamText(const QString& text);

  // The width pass, then a measure pass and an emit pass of the collection.
  void Prepare(NetListForm form);
  void CollectNets(bool measure, NetListForm form);
  // Of the module, or of the schematic (and then of each of its modules) when none.
  void CollectSupplyPins(bool measure, const oModule* module, NetListForm form);
  // The nets in natural order, each with its rows sorted and without repeats.
  void WriteNets();

  // ---- The SPICE form ----
  // One simulated pin of a part, met by the collection under the node name.
  void AddSpicePin(const oPart* part, const QString& partName, const oInstance* instance, const oPin* pin,
                   const QString& node);
  // "0" for a net that a SPICE ground part joins on a sheet of the schematic itself.
  QString SpiceNodeName(const QString& netName);
  // The model name and the smallest number from 1 that is not yet emitted.
  QString UniqueModelName(const QString& modelName) const;
  void WriteOptionsHeader();
  void WriteParams();
  // Answers the text of all element lines.
  QString WriteDevices();
  void WriteModels(const oSchematic* drawingSchematic);
  bool WriteLibraryModel(const QString& modelName);
  bool WriteModelFile(const oSchematic* drawingSchematic, const QString& modelName, const QString& partName);
  void CopyModelFile(const QString& path);
  void WriteDigitalSourceModel(const oSchematic* drawingSchematic, const QString& partName);
  void WriteSimulation(const QString& deviceText);
  void WriteEnd();

  int NetWidth() const { return netWidth; }
  int PartWidth() const { return partWidth; }
  const QHash<QString, QStringList>& NetRows() const { return netRows; }

protected:
  void Put(const QString& text);
  // The row list of the net, created empty, and the class last seen under its name.
  QStringList& NetEntry(const QString& name, int netClass, bool measure);
  void AddPadRows(bool measure, NetListForm form, const QString& netName, const oSheet* sheet,
                  const QString& partName, const oPin* pin, const QStringList& pads, const oPart* part,
                  bool skipSupplyWithoutPackage);

  int32_t netWidth = 8;
  int32_t partWidth = 8;
  std::FILE* output;
  const oSchematic* schematic;
  QHash<QString, QStringList> netRows;
  // Part name to its pins, each a triple of pin name, order number and node name.
  QHash<QString, QStringList> partPins;
  // Key prefix, "_", part name to its current vectors.
  QHash<QString, QStringList> currentVectors;
  // Part name to prefix, model name and extra text.
  QHash<QString, QStringList> partSpiceData;
  // Part name to model name, unique model name and source file.
  QHash<QString, QStringList> digitalSources;
  QStringList modelNames;
  QStringList emittedModelNames;
  QStringList modelPartNames;
  QList<bool> modelFromAttributes;
  QHash<QString, QString> libraryModels;
  QHash<QString, QString> partValues;
  QHash<QString, QString> partVectorNames;
  QHash<QString, QString> partInitialConditions;
  QHash<QString, uint8_t> netClasses;
  QStringList probeTexts;

private:
  // What the SPICE form asks of a part more than once; each answer reads the part's
  // attributes or its model file.
  struct tSpicePartFacts {
    bool ground = false;
    bool digitalModel = false;
    bool digitalSource = false;
    // The pin mapping covers every pin of the device: its orders count.
    bool mappedPins = false;
    QString vectorName;
  };
  const tSpicePartFacts& SpiceFacts(const oPart* part);
  QHash<const oPart*, tSpicePartFacts> spiceFacts;

  void GatherProbeTexts(const oAny* segment);
  // The nets of the own sheets that a SPICE ground part joins, found once.
  QStringList groundNets;
  bool groundNetsFound = false;
};

// The netlist table.
class SchematicNetLister : public NetLister
{
public:
  using NetLister::NetLister;
  void Write(NetListForm form, const oSchematic* schematic) override;
  bool FormatConnection(QString& row, const oSheet* sheet, const QString& partName, const oPin* pin,
                        const QString* pad, NetListForm form, const oPart* part) override;
  void BeginNet(const QString& name, int netClass) override;
  void WriteConnection(const QString& row) override;
  void EndNet() override;

private:
  uint16_t indent = 0;
};

// The net script: a CHANGE CLASS and a SIGNAL command per net.
class SchematicNetScripter : public NetLister
{
public:
  using NetLister::NetLister;
  bool FormatConnection(QString& row, const oSheet* sheet, const QString& partName, const oPin* pin,
                        const QString* pad, NetListForm form, const oPart* part) override;
  void BeginNet(const QString& name, int netClass) override;
  void WriteConnection(const QString& row) override;
  void EndNet() override;

private:
  uint16_t indent = 0;
};

namespace ListExports {
// The schematic of a sheet, also of a sheet of a module; null for anything else.
const oSchematic* SchematicOfSheet(const oAny* object);
// The schematic or module whose sheet the object is; null for anything else.
const oAny* OwnerOfSheet(const oAny* object);
// The name the file header shows: the object's name and the extension.
QString SourceName(const oAny* object, const char* extension);
} // namespace ListExports

void ExportSchematicNetlist(cFile& file, const oSchematic* schematic);
// The SPICE netlist of the schematic after the header.
void WriteSpiceNetlist(cFile& file, const oSchematic* schematic);
// A text written into an element line stays on that line: line breaks become blanks.
QString SpiceLineText(const QString& text);

// What the last connection collection met on the nets of the schematic's own sheets: a
// pin of a SPICE ground part, a pin of a part with a digital model. Cleared at the start
// of every collection, read by the check of the SPICE netlist that follows it.
extern bool SpiceGroundSeen;
extern bool SpiceDigitalModelSeen;

// Whether the SPICE netlist can go to the simulator; each failure found is shown in an
// error message. The ground and end checks run only with full checks.
bool CheckSpiceNetlist(const QString& netlist, bool fullChecks);
void WriteBoardNetlist(std::FILE* file, const oBoard* board);

// ---- Part list ----

// The columns of the list being written: the first pass only measures (the columns
// grow to their longest text), the second writes with the widths found. Fields are
// padded, never cut: a longer one pushes the rest of its own row.
struct PartListColumnWidths {
  bool measure = false;
  // Part, Value, Device or Package, Package or Library, Library or Position.
  int widths[5] = {};
};
extern PartListColumnWidths PartListWidths;

// The minimum widths of the schematic's or the board's list.
void ResetPartListWidths(bool board);
void WriteAssemblyVariantLine(std::FILE* file, const QString& name);
void WriteSchematicPartList(std::FILE* file, const oSchematic* schematic);
void WriteBoardPartList(std::FILE* file, const oBoard* board);
// Measures or writes one row of six fields.
void WriteSchematicPartRow(std::FILE* file, const QStringList& fields);
void WriteBoardPartRow(std::FILE* file, const QStringList& fields);
// "mic", "mm", "mil" or "inch"; empty without a drawing.
QString GetGridUnitName(const oDrawing* drawing);

// The placed gates of a schematic's parts, each gate's first instance over the sheets in
// their order; look one up with PlacedGateKey.
using PlacedGateInstances = QHash<QString, const oInstance*>;
PlacedGateInstances CollectPlacedGateInstances(const oSchematicBase* schematic);
QString PlacedGateKey(const oPart* part, const oGate* gate);

// ---- Pin list ----

// One row of a part: its pad and the rest of the row after the pad field.
struct PinListRow {
  QString pad;
  QString rest;
  // The pad right-aligned in 8, then the rest: what the rows of a part are sorted by.
  QString Text() const;
  // The pad left-justified in 8, then the rest.
  QString Printed() const;
};
// Part names (hierarchical ones for the parts of modules) to their rows.
using PinRowTable = QHash<QString, QList<PinListRow>>;

void WriteSchematicPinList(std::FILE* file, const oSchematic* schematic);
// The rows of the parts of the schematic or module; the schematic goes on to its modules.
void CollectSchematicPinRows(PinRowTable& table, const oSchematicBase* schematic);
void WriteBoardPinList(std::FILE* file, const oBoard* board);

// ---- Library directory ----

// A device in one of its technologies, with the name the list sorts by: the full name
// with an empty technology shown as a blank, so that it comes before the letters.
struct LibraryDeviceEntry {
  LibraryDeviceEntry(oDevice* device, const QString& technology);
  QString sortName;
  oDevice* device = nullptr;
  QString technology;
};

// The devices of a library in every technology, read from First on with Next.
class LibraryDeviceList
{
public:
  void Add(oDevice* device, const QString& technology);
  int Count() const { return int(entries.size()); }
  bool IsEmpty() const { return entries.empty(); }
  // Natural order of the sort names.
  void Sort();
  // Null for an empty list.
  const LibraryDeviceEntry* First();
  // Null once the last entry was passed, and from then on.
  const LibraryDeviceEntry* Next();

private:
  std::vector<std::unique_ptr<LibraryDeviceEntry>> entries;
  int cursor = 0;
};

// ---- Library script ----

class cLibraryScriptWriter
{
public:
  // No wire, font, ratio or dimension value written yet.
  static constexpr int None = INT_MIN;

  explicit cLibraryScriptWriter(std::FILE* out);
  cLibraryScriptWriter(const cLibraryScriptWriter&) = delete;
  cLibraryScriptWriter& operator=(const cLibraryScriptWriter&) = delete;

  // The body after the header: the settings, the walk over the drawing, the end.
  void Write(oDrawing* drawing);
  // Writes one visited object; true when the walk is to enter its children.
  bool WriteObject(oAny* object);

  // Null ends an open Wire command.
  void WriteWire(const oWire* wire);
  void WriteLayer(const oLayer* layer);
  void WriteLibrary(const oLibrary* library);
  void WriteSymbol(const oSymbol* symbol);
  void WritePackage(const oPackage* package);
  void WriteDeviceSet(const oDeviceSet* deviceSet);
  void WriteGate(const oGate* gate);
  void WriteDevice(const oDevice* device);
  void WriteConnects(const oDevice* device);
  void WritePin(const oPin* pin);
  void WritePad(const oPad* pad);
  void WriteSmd(const oSmd* smd);
  void WriteCircle(const oCircle* circle);
  void WriteHole(const oHole* hole);
  void WriteRectangle(const oRectangle* rectangle);
  void WriteFrame(const oFrame* frame);
  void WriteDimension(const oDimension* dimension);
  void WriteText(const oText* text);
  void WritePolygon(const oPolygon* polygon);
  void WritePoint(int32_t x, int32_t y, int modifiers = 0);
  void WriteDescription(const QString& text);
  void WriteRatio(int ratio);
  void WriteCap(int cap);

private:
  void Print(const QString& text);
  QString Length(int32_t value) const;
  QString Point(int32_t x, int32_t y, int modifiers = 0) const;

  std::FILE* out;
  int pointsOnLine = 0;
  bool wireOpen = false;
  unsigned layer = ~0u;
  // A new editor draws continuous lines, so the first wire of that style needs no
  // "Change Style".
  int style = 0;
  int width = None;
  int32_t lastEndX = INT_MAX;
  int32_t lastEndY = INT_MAX;
  int font = None;
  int cap = 1;
  // An arc's curve is in effect in the open Wire command: a straight segment after it
  // needs a curve of 0.
  bool curveInEffect = false;
  uint8_t lineDistance = 50;
  uint8_t dimensionUnit = 255;
  uint8_t dimensionUnitVisible = 0;
  int dimensionPrecision = None;
  int32_t dimensionLine[4] = {None, 0, 0, 0};
  int ratio = None;
  cGridSnap units;
};

// Hands every object of the walk to the running library script writer.
class cDecomposeLink : public cDecomposer
{
public:
  bool Visit(oAny* object, const cTransformation& transformation) override;
};

// The writer of the export that runs, null between exports.
extern cLibraryScriptWriter* RunningLibraryScriptWriter;
