// The board as a Specctra DSN design file for the external quick-route engine: one
// exporter object per export, written section by section as 8-bit text. Sizes are
// internal units (320000 to the millimetre) and reach the file as exact millimetres.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

class oAny;
class oBoard;
class oDrawing;
class oPackage;
class oSignal;
class oWire;

// The via of a fanout that the engine must be able to place: a padstack is made for it.
// Shape 0 square, 1 round, 2 octagon; sizes in internal units.
struct ExtraVia {
  int32_t viaDrill = 0;
  int32_t viaShape = 1;
  int32_t viaDiameter = 0;
};

// An airwire or pin-pair end on plain copper, exported as a one-pin component whose pin
// joins the signal's net.
struct VirtualPin {
  QString name;
  int32_t x = 0;
  int32_t y = 0;
  oSignal* signal = nullptr;
  oWire* airWire = nullptr;
};

// Exported name to the name as the board has it, for every name the export changed.
using tDsnNameMap = std::map<QByteArray, QByteArray>;

// ---- Text conventions shared by every section

// The exact millimetres of a length in internal units: no exponent, no trailing zeros.
QByteArray FormatDsnLength(int32_t value);
// A computed length, truncated toward zero to whole units first (and held to the range
// of a length).
QByteArray FormatDsnLength(double value);
QByteArray FormatDsnInteger(int value);
// Degrees with exactly six decimals.
QByteArray FormatDsnAngle(double degrees);
// The UTF-8 bytes of the name with every byte of a multi-byte character, every blank,
// parenthesis and double quote turned into "_".
QByteArray SanitizeDsnName(const QString& name);
// A name the file quotes as it is (board, element, contact and class names): its UTF-8
// bytes with only the double quote turned into "_", which would end the quoted name
// early. The engine script writes these names the same way, so that pins keep one name.
QByteArray MakeDsnQuotedName(const QString& name);

// The names the file gives what it sanitises (layers of the setup, libraries, packages,
// signals), one to one: the engine's result is read back through them, so two objects
// must never share one. A name that sanitising leaves as it is keeps it; every other
// one, and one that differs from a kept name only in letter case (the layer lookup and
// the engine do not tell case apart), takes its sanitised form, with "_2", "_3", ...
// appended until no name of the table has it. A setup layer the drawing's layer list
// lacks is named by its number the same way. The table depends on the set of names
// alone, not on the order in which they are asked for, so the command script names the
// nets as the export wrote them.
class cDsnNames
{
public:
  cDsnNames(const std::vector<QString>& names, const std::vector<int>& unnamedLayers);
  // The exported form; a name the table was not made with is added to it.
  QByteArray Get(const QString& name);
  // The name made for a setup layer without a name; a layer the table was not made with
  // is added to it.
  QByteArray GetUnnamedLayer(int layer);

private:
  QByteArray MakeFree(const QByteArray& sanitised);

  std::map<QString, QByteArray> exported;
  std::map<int, QByteArray> unnamedLayers;
  // Every name handed out, in lower case.
  std::set<QByteArray> taken;
};

// The layer number a result names with the exported name of a setup layer the drawing
// has no layer for: the number and, when that was taken, "_" and a count; 0 for every
// other name.
int ReadUnnamedDsnLayer(const QByteArray& name);

class cDsnExport
{
public:
  // The lists are copied; the name map stays the caller's and receives the names the
  // export changes. sorted: every list of board objects in natural name order.
  cDsnExport(oBoard* board, const QString& path, int sorted, tDsnNameMap* nameMap,
             const std::vector<ExtraVia>& extraVias, const std::vector<VirtualPin>& virtualPins);

  // Writes the whole file; nothing when the file cannot be opened. Once per object.
  void Write();

  // ---- The steps of Write, each usable on its own (in this order)
  void CopyDesignRules();
  // Layers, their order and the via spans of the design rules' layer setup.
  void ParseLayerSetup();
  void NameSetupLayers();
  // Every padstack of the board, before any text is written.
  void RegisterBoardPadstacks();
  QByteArray WriteHeader() const;
  QByteArray WriteStructure();
  QByteArray WritePlacement();
  QByteArray WriteImages();
  QByteArray WritePadstacks();
  QByteArray WriteNetwork();
  QByteArray WriteWiring();

  QByteArray WriteComponent(const QString& packageName, const QString& libraryName, const QString& componentName,
                            int32_t x, int32_t y, bool mirrored, double angle);

  // ---- Names
  // The name in the file (see cDsnNames); a changed name enters the name map. The first
  // call makes the table from the board's names and the setup layers parsed so far.
  QByteArray ExportName(const QString& name);
  // The quoted name of the setup layer with that number, "signal" when the setup has none.
  QByteArray GetLayerName(int layer) const;
  // The keyword and layer text of the keepout layers 39 to 43, which boards and packages
  // share; false for other layers.
  bool GetKeepoutLayer(int number, QByteArray& keyword, QByteArray& layerText) const;

  // ---- Padstack registry: the quoted name of a key, registered on first use
  QByteArray GetViaPadstack(int32_t shape, int32_t diameter, int32_t drill, int32_t firstLayer, int32_t lastLayer);
  QByteArray GetPadPadstack(int32_t shape, int32_t diameter, int32_t drill, int32_t elongation);
  QByteArray GetSmdPadstack(int32_t roundness, int32_t dx, int32_t dy, int32_t layer);
  // The via name without quotes: shape word, drill, outer and inner diameter, layers.
  QByteArray MakeViaPadstackName(int32_t shape, int32_t diameter, int32_t drill, int32_t firstLayer,
                                 int32_t lastLayer) const;

  // ---- Wire table
  // A new entry when the wire lies on the layer.
  void AddWire(const oWire* wire, int layer);
  // A new entry that is a chain of its own, whatever its layer.
  void AddWireUnchained(const oWire* wire);
  void ChainWires();
  // One line per chain, then the table is empty again.
  QByteArray WritePaths(const QByteArray& prefix, const QByteArray& suffix);

  // ---- What the steps found
  int GetLayerCount() const { return layerCount; }
  // The copper layer numbers in setup order.
  std::vector<int> GetSetupLayers() const;
  // The via padstack names (quoted) in registration order.
  const std::vector<QByteArray>& GetViaPadstackNames() const { return viaRegistry.names; }
  std::vector<std::pair<int, int>> GetViaPadstackSpans() const;

  // Ends of chained wires closer than this join.
  static constexpr int32_t chainTolerance = 10000;

private:
  struct tViaKey {
    int32_t shape, diameter, drill, firstLayer, lastLayer;
    bool operator==(const tViaKey& o) const
    {
      return shape == o.shape && diameter == o.diameter && drill == o.drill && firstLayer == o.firstLayer &&
             lastLayer == o.lastLayer;
    }
  };
  struct tPadKey {
    int32_t shape, diameter, drill, elongation;
    bool operator==(const tPadKey& o) const
    {
      return shape == o.shape && diameter == o.diameter && drill == o.drill && elongation == o.elongation;
    }
  };
  struct tSmdKey {
    int32_t roundness, dx, dy, layer;
    bool operator==(const tSmdKey& o) const
    {
      return roundness == o.roundness && dx == o.dx && dy == o.dy && layer == o.layer;
    }
  };
  template <class Key>
  struct tRegistry {
    std::vector<Key> keys;
    std::vector<QByteArray> names;
    // The name of the equal key; a new key is appended with the name made for it.
    template <class MakeName>
    const QByteArray& Get(const Key& key, MakeName makeName);
  };
  struct tWireEntry {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int32_t width = 0;
    int link = 0;
    int32_t centreX = 0, centreY = 0, radius = 0;
    double startAngle = 0, endAngle = 0;
    int32_t arcStartX = 0, arcStartY = 0;
  };

  // The board's lists, in natural name order when sorted is set.
  std::vector<oAny*> Ordered(const std::vector<oAny*>& objects) const;
  std::vector<oAny*> Libraries() const;
  std::vector<oAny*> PackagesOf(const oAny* library) const;
  std::vector<oAny*> ContactsOf(const oPackage* package) const;
  std::vector<oAny*> Elements() const;
  std::vector<oAny*> Signals() const;

  void RegisterViaSpan(int first, int last);
  int32_t PadElongation(int ownShape) const;
  // One keepout or outline item of a board or package object (not wires) on a layer.
  QByteArray WriteKeepoutShapes(const std::vector<oAny*>& objects, int layer, const QByteArray& keyword,
                                const QByteArray& layerText, const QByteArray& indent,
                                const QByteArray& polygonIndent, bool polygonWidth);
  QByteArray WriteImage(const oPackage* package);
  QByteArray WriteArcPoints(const tWireEntry& entry) const;
  int AddEntry(const oWire* wire);
  // The entry whose end is nearest the open end: its index (0 for none) and whether it
  // matched with its end point.
  int FindNextEntry(int32_t openX, int32_t openY, bool& reversed) const;
  QByteArray SetupLayerText(int index) const;
  cDsnNames& Names();

  // Shapes of the padstack section.
  static QByteArray CircleShape(const QByteArray& layer, int32_t diameter);
  static QByteArray RectShape(const QByteArray& layer, int32_t a, int32_t b);
  static QByteArray OctagonShape(const QByteArray& layer, int32_t diameter);
  static QByteArray PathShape(const QByteArray& layer, int32_t diameter, int32_t elongation, bool offset);
  QByteArray RoundedSmdShape(const QByteArray& layer, const tSmdKey& key) const;
  QByteArray PadShape(const QByteArray& layer, const tPadKey& key) const;

  int sorted;
  std::vector<VirtualPin> virtualPins;
  std::vector<ExtraVia> extraVias;
  tDsnNameMap* nameMap;
  std::unique_ptr<cDsnNames> names;
  oDrawing* drawing;
  oBoard* board;
  int restrictLayerFirst = 110;
  int restrictLayerLast = 120;

  double msWidth = 0, msDrill = 0, mdWireWire = 0, mdWirePad = 0, mdWireVia = 0, mdPadPad = 0, mdPadVia = 0,
         mdViaVia = 0, mdSmdPad = 0, mdSmdVia = 0, mdSmdSmd = 0, mdCopperDimension = 0, rlMinViaOuter = 0,
         defaultViaDiameter = 0;

  int layerCount = 0;
  std::map<int, int> layerNumbers;
  std::map<int, QByteArray> layerNames;

  tRegistry<tViaKey> viaRegistry;
  tRegistry<tPadKey> padRegistry;
  tRegistry<tSmdKey> smdRegistry;

  // Index 0 is no entry: the table counts from 1.
  std::vector<tWireEntry> wireTable{1};

  QString path;
};
