// The editing parameters of one drawing: the settings block that every drawing holds
// by value and that any object finds through oAny::GetDrawingSettings. It holds the
// values the parameter bar shows and the drawing commands use for the next object,
// the lists of recently used lengths, the grid snapping record, the selection filter
// and the layer table, and the option setters that change the parameters from text.
#pragma once

#include "checks/dfvias.h"
#include "geometry/gridsnap.h"
#include "geometry/primitiv.h"
#include "model/dflayers.h"
#include "model/layerset.h"

#include <QHash>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>

class cDesignRules;
class cSelectionFilter;
class oAny;
class oDevice;
class oGate;
class oSheet;

// Editor modes: one bit per kind of drawing being edited; 0 is not yet known.
enum : int {
  emBoard = 1,
  emSchematic = 2,
  emLibrary = 4,
  emSymbol = 8,
  emFootprint = 16,
  emDeviceSet = 32,
};

// The aspect of UpdateActiveWindow that refreshes the parameter bar.
constexpr int ParameterDisplayAspect = 7;

// ---------------------------------------------------------------------------------
// Lists of recently used lengths

// A length parameter: up to 16 values, most recently used first; the first is the
// current value. Texts are read and written in the display unit of the grid record.
class cParameterList
{
public:
  enum { MaxValues = 16 };

  // presets: ended by a negative number, or null. autoText: the word for 0, or null.
  cParameterList(const cGridSnap* grid, const char* name, int minimum, int maximum,
                 int defaultValue, const int* presets = nullptr, const char* autoText = nullptr);

  void Reset(bool notify);
  // Leaves the list without values, for a new set of them.
  void Clear() { count = 0; }
  bool Add(int value, bool notify);
  // With out given, the value only goes there and the list stays as it is.
  bool Parse(const QString& text, bool notify, int* out = nullptr);
  // The drop-down texts in ascending order; extra is merged in once.
  QStringList GetTexts(int* currentIndex = nullptr, const int* extra = nullptr) const;
  // The same texts rounded to the unit's shown decimals, in the same order.
  QStringList GetShownTexts(const int* extra = nullptr) const;
  // Count and values; name, range, presets, default and grid stay.
  void CopyFrom(const cParameterList& other);

  int GetCount() const { return count; }
  int GetCurrent() const { return values[0]; }
  int GetMinimum() const { return minimum; }
  int GetMaximum() const { return maximum; }
  const char* GetName() const { return name; }
  void SetGrid(const cGridSnap* newGrid) { grid = newGrid; }
  // The word shown for 0 ("auto"), or null when 0 shows as a length.
  const char* GetAutoText() const { return autoText; }

private:
  friend int GetParameterListValue(const cParameterList& list, int index);
  QString FormatValue(int value, bool shown = false) const;
  QVector<int> SortedValues(const int* extra) const;

  int count = 0;
  const cGridSnap* grid;
  const char* name;
  const char* autoText;
  int minimum;
  int maximum;
  int values[MaxValues] = {};
  const int* presets;
  int defaultValue;
};

// values[index]; an index below 0 counts as 0; -1 at or beyond the count.
int GetParameterListValue(const cParameterList& list, int index);

// A pair of lengths (the SMD size), otherwise like cParameterList.
class cParameterPairList
{
public:
  enum { MaxValues = 16 };

  // presets: pairs ended by a pair with a negative member, or null.
  cParameterPairList(const cGridSnap* grid, const char* name, int minimum, int maximum,
                     int defaultX, int defaultY, const int* presets = nullptr);

  void Reset(bool notify);
  void Clear() { count = 0; }
  bool Add(int x, int y, bool notify);
  // "1.27x0.635", "1.27 x 0.635" and "1.27X0.635" alike; outPair gets x and y.
  bool Parse(const QString& text, bool notify, int* outPair = nullptr);
  QStringList GetTexts(int* currentIndex = nullptr, const int* extraPair = nullptr) const;
  // The same texts rounded to the unit's shown decimals, in the same order.
  QStringList GetShownTexts(const int* extraPair = nullptr) const;
  void CopyFrom(const cParameterPairList& other);

  int GetCount() const { return count; }
  int GetCurrentX() const { return xValues[0]; }
  int GetCurrentY() const { return yValues[0]; }
  const char* GetName() const { return name; }
  void SetGrid(const cGridSnap* newGrid) { grid = newGrid; }

private:
  friend int GetParameterPairFirst(const cParameterPairList& list, int index);
  friend int GetParameterPairSecond(const cParameterPairList& list, int index);
  bool InRange(int value) const { return value >= minimum && value <= maximum; }
  QVector<QPair<int, int>> SortedPairs(const int* extraPair) const;

  int count = 0;
  const cGridSnap* grid;
  const char* name;
  int minimum;
  int maximum;
  int xValues[MaxValues] = {};
  int yValues[MaxValues] = {};
  const int* presets;
  int defaultX;
  int defaultY;
};

int GetParameterPairFirst(const cParameterPairList& list, int index);
int GetParameterPairSecond(const cParameterPairList& list, int index);

// ---------------------------------------------------------------------------------
// Keyword tables of the options (index = stored value), each ended by a null entry.
// On/off words and pad shapes are read by ParseOnOff and ParsePadShape, dimension units
// by the unit names; the CHANGE keywords, whose positions are the option codes, are the
// property keywords.

extern const char* const WireStyleWords[];
extern const char* const WireCapWords[];
extern const char* const ArcDirectionWords[];
extern const char* const PolygonPourWords[];
extern const char* const TextFontWords[];
extern const char* const PinDirectionWords[];
extern const char* const PinFunctionWords[];
extern const char* const PinLengthWords[];
extern const char* const PinVisibleWords[];
extern const char* const AddLevelWords[];
extern const char* const AttributeDisplayWords[];
extern const char* const DimensionTypeWords[];
extern const char* const ReplaceModeWords[];
extern const char* const FrameBorderWords[];
extern const char* const TextAlignWords[];
extern const char* const PadOptionWords[];

// Option codes of CHANGE and the parameter bar.
enum : int {
  ocLayer = 0,
  ocWidth = 1,
  ocStyle = 2,
  ocCap = 3,
  ocDiameter = 4,
  ocDrill = 5,
  ocShape = 6,
  ocSmd = 7,
  ocSpacing = 8,
  ocIsolate = 9,
  ocPour = 10,
  ocRank = 11,
  ocThermals = 12,
  ocOrphans = 13,
  ocCream = 14,
  ocStop = 15,
  ocFirst = 16,
  ocSize = 17,
  ocRatio = 18,
  ocFont = 19,
  ocText = 20,
  ocAlign = 21,
  ocDirection = 22,
  ocFunction = 23,
  ocLength = 24,
  ocVisible = 25,
  ocSwapLevel = 26,
  ocAddLevel = 27,
  ocRoundness = 28,
  ocClass = 29,
  ocPackage = 30,
  ocPackage3d = 31,
  ocTechnology = 32,
  ocVia = 33,
  ocDisplay = 34,
  ocColumns = 35,
  ocRows = 36,
  ocBorder = 37,
  ocXref = 38,
  ocDtype = 39,
  ocDline = 40,
  ocDunit = 41,
  ocLineDistance = 42,
  ocPopulate = 43,
  // The parameter bar's own codes.
  ocDimensionLineWidth = 44,
  ocExtensionLineWidth = 45,
  ocExtensionLineLength = 46,
  ocExtensionLineOffset = 47,
  ocRotation = 50,
  ocPadDrill = 55,
  ocViaDrill = 56,
  ocHoleDrill = 57,
  ocReplaceMode = 58,
  ocMiterRadius = 59,
  ocRouteRadius = 60,
  ocNameValueDisplay = 109,
  // Sent by the picture-only boxes of the parameter bar after they stored their value
  // themselves; the block takes it without a change.
  paIconParameter = 116,
};

// The code a parameter control sends with its text: one of the option codes above.
using ePrimitiveAttributes = int;

// Wire bend styles grouped on the parameter bar's buttons; scheme 0 for the line
// commands, 1 for single-track routing, 2 for multi-track routing.
enum : int { BendSchemeCount = 3 };
bool IsBendStyleInScheme(int scheme, int style);

// One entry of a wire-bend table: the key of its picture in the icon set and the bend
// styles it stands for, its own first.
struct tWireBendEntry {
  QString iconKey;
  QVector<int> bends;
};
using cWireBendTable = QVector<tWireBendEntry>;
// The entries of the scheme, in the order the bend box shows them; an unknown scheme
// gives the nearest one.
cWireBendTable GetWireBendTable(int scheme);

// "Brd." for boards, "Sch." for schematics, "Lbr." for every other mode.
QString GetSettingsKeyPrefix(int mode);

// ---------------------------------------------------------------------------------
// The settings block

// The plain values of the block, copied member by member. New parameters go here.
struct cDrawingSettingsValues {
  explicit cDrawingSettingsValues(int mode);

  int mode;
  cGridSnap grid;
  cLayerInfo layerInfo;
  QSharedPointer<cSelectionFilter> selectionFilter;
  // The via spans and copper layers of the design rules' layer set-up.
  cViaSpanTable viaSpans;
  cLayerSet copperLayers;

  // Single-layer restriction: while on, only objects on the current layer can be picked.
  bool singleLayerMode = false;
  // Set while a device that draws each layer in its own pass draws this drawing; the
  // pass layer is the layer of the running pass.
  bool layerPass = false;
  int passLayer = 0;
  // Leaves texts out of the drawing altogether.
  bool suppressTexts = false;
  // Leaves out the origin markers of texts (a probe draws its text without one).
  mutable bool suppressTextOrigins = false;
  // The current edit object, or the element whose objects are being indexed.
  oAny* currentObject = nullptr;
  // The sheet whose objects are being drawn, set by the sheet while it draws them.
  mutable const oSheet* drawnSheet = nullptr;
  // While a gate instance or the device-set editor draws a gate: the device whose pad
  // names the pins show and the gate they belong to; the device set draws for the
  // device of that name and is marked while it draws its gates. The drawn object is
  // the gate being drawn.
  mutable const oDevice* currentDevice = nullptr;
  mutable const oGate* currentGate = nullptr;
  mutable QString currentDeviceName;
  // The technology the device-set editor shows.
  QString currentTechnology;
  mutable bool drawingDeviceSet = false;
  mutable const oAny* drawnObject = nullptr;
  // Pin names show cut before their first "@" (the library editor shows them whole).
  bool cutPinNameSuffixes = true;
  // Leaves out the direction and swap texts of pins and the level texts of gates.
  bool hidePinAnnotations = false;
  // The current assembly variant; null when none.
  QString currentVariant;

  int currentLayer = 16;
  int wireStyle = 0;
  int wireCap = 1;
  int wireBend = 0;
  int allowedBends = 0;
  int bendScheme = 0;
  int arcDirection = 0;
  bool miterSign = true;
  int padShape = 0;
  int viaShape = 1;
  cViaSpan viaLayers = ThroughViaSpan;
  bool thermals = true;
  bool cream = true;
  bool stop = true;
  bool first = false;
  int textRatio = 8;
  int lineDistance = 50;
  int textFont = 1;
  int textAlign = 0;
  int polygonPour = 0;
  int polygonRank = 0;
  bool polygonOrphans = false;
  int roundness = 0;
  int netClass = 0;
  int attributeDisplay = 1;
  int nameValueDisplay = 0;
  // The REPOSITION button chosen: 0 none, 2 to 10 top-left to bottom-right.
  int repositionPosition = 0;
  bool populate = true;
  cRotation rotation;
  int pinDirection = 3;
  int pinFunction = 0;
  int pinLength = 2;
  int pinVisible = 3;
  int swapLevel = 0;
  int addLevel = 2;
  // Kept with the window's state in a project file.
  int padsSameType = 0;
  int replaceMode = 0;
  // Modes of the routing and editing commands, set by SET and the parameter bar:
  // obstacles 0 ignore, 1 walk around, 2 push; the via pattern 0 to 3 of multi-track
  // routing; the move mode (0 preserve angles, 1 free, 2 disconnect, up to 32); the
  // RIPUP mode 0 to 6.
  int obstacleMode = 0;
  bool removeLoops = false;
  int viaPattern = 0;
  int moveMode = 0;
  int ripupMode = 0;
  // What SLICE removes besides cutting: 0 nothing, 1 the pieces left of the slice line,
  // 2 those right of it.
  int sliceMode = 0;
  // FANOUT: the target (0 device, 1 signal, 2 BGA autorouter), where the vias go (0
  // outside, 1 inside, 2 alternating) and whether design rule violations are allowed.
  int fanoutTarget = 0;
  int fanoutViaPlacement = 0;
  uint8_t allowViolations = 0;
  // LOCK: 0 lock all, 1 unlock all, 2 lock the current layer.
  int lockMode = 0;
  // EDIT3D: 0 edit, 1 add a custom 3D package, 2 remove the custom one.
  int package3dMode = 0;
  int frameColumns = 8;
  int frameRows = 5;
  int frameBorder = 15;
  bool xref = false;
  int alignMode = 0;
  int dimensionType = 0;
  int dimensionUnit = 1;
  bool dimensionUnitShown = false;
  int dimensionPrecision = 2;

  cParameterList wireWidth;
  cParameterList padDiameter;
  cParameterList padDrill;
  cParameterList viaDiameter;
  cParameterList viaDrill;
  cParameterList holeDrill;
  cParameterPairList smdSize;
  cParameterList textSize;
  cParameterList polygonSpacing;
  cParameterList polygonIsolate;
  cParameterList miterRadius;
  cParameterList routeRadius;
  cParameterList dimensionLineWidth;
  cParameterList extensionLineWidth;
  cParameterList extensionLineLength;
  cParameterList extensionLineOffset;

  // Contact cross-reference numbers of the schematic sheets and the look-ups beside
  // them; the sheets fill and read them.
  QVector<int> xrefCache;
  // Frame cells (column in the high byte, row in the low byte) of the nets' left and
  // right ends, top-left and bottom-right corners (kinds 0 to 3) and of the placed
  // gates and modules (4), filled per sheet; the valid flags of kinds 0, 1 and 4.
  QHash<const oAny*, uint16_t> frameCells[5];
  bool frameCellsValid[3] = {false, false, false};
  QHash<QString, int> lookupTables[6];
};

class cDrawingSettings : public cDrawingSettingsValues
{
public:
  explicit cDrawingSettings(int mode = 0);
  // Copies keep their lists bound to their own grid record.
  cDrawingSettings(const cDrawingSettings& other);
  cDrawingSettings& operator=(const cDrawingSettings& other);

  int GetMode() const { return mode; }
  // The mode-dependent defaults are applied only when the mode was not known yet.
  void SetMode(int newMode);
  QString GetSettingsKeyPrefix() const { return ::GetSettingsKeyPrefix(mode); }

  // The object type codes the selection filter allows by default in this mode.
  cLayerSet GetDefaultSelectionTypes() const;
  // The object type codes that may join persistent groups in this mode.
  cLayerSet GetGroupableTypes() const;

  // Shared with the drawings that took over this block's editing parameters.
  const QSharedPointer<cSelectionFilter>& GetSelectionFilter() const { return selectionFilter; }

  bool IsSingleLayerMode() const { return singleLayerMode; }
  void SetSingleLayerMode(bool on) { singleLayerMode = on; }
  int GetCurrentLayer() const { return currentLayer; }
  void SetCurrentLayer(int layer) { currentLayer = layer; }

  // The layer table of the drawing.
  const cLayerInfo& GetLayerInfo() const { return layerInfo; }
  cLayerInfo& GetLayerInfo() { return layerInfo; }

  cGridSnap& GetGridSnap() { return grid; }
  const cGridSnap& GetGridSnap() const { return grid; }

  // First off and cream on; pads and SMDs also stop and thermals on, vias stop off.
  void ResetPadFlags(bool forVias);
  // What CHANGE starts from: first off, cream on; stop on and thermals on, except in a
  // board, where stop is off and the thermals are left alone.
  void ResetChangeFlags();
  // 1 stop off, 2 cream off, 4 thermals off, 8 first on.
  int GetPadFlags() const;
  // Layers of the current via span; 0 for an invalid span.
  int GetViaLayerCount() const;

  // Takes over another drawing's editing parameters (not its layer, rotation, grid,
  // via layers, dimension lines and units, or caches).
  void CopyEditingParameters(const cDrawingSettings& other);

  void SetBendScheme(int scheme);
  // A copy of the table of the scheme in use.
  cWireBendTable GetWireBendTable() const { return ::GetWireBendTable(bendScheme); }
  void ResetBendStyle();
  // The right click of the line and route commands; false when no style is allowed.
  bool NextBendStyle(int modifiers);

  int GetXrefCacheEntry(int index) const;
  void SetXrefCacheEntry(int index, int value);
  void ClearCaches();
  // Empties the frame cells and marks them stale: they are computed again when a cross
  // reference or an element asks for them next.
  void ClearFrameCells();

  // The parameter bar's entry: sets the parameter of the option code from text.
  bool SetParameter(int code, const QString& text);

private:
  void BindListsToGrid();
  int GroupOfStyle(int style) const;
  int NextGroupStyle(int style) const;
  int PreviousGroupStyle(int style) const;
  int ToggleInGroup(int style) const;
  int HighestStyle() const;
};

// ---------------------------------------------------------------------------------
// Option setters: each reads one option text into the block and returns whether it
// was taken. They refresh the parameter display on success.

// The suffix (ignoring case) and then trailing blanks are cut off before the number.
bool ParseIntegerWithSuffix(const QString& text, int& result, const char* suffix = nullptr);

bool SetWireWidth(cDrawingSettings& settings, const QString& text);
bool SetWireStyle(cDrawingSettings& settings, const QString& text);
bool SetWireCap(cDrawingSettings& settings, const QString& text);
bool SetArcDirection(cDrawingSettings& settings, const QString& text);
bool SetMiter(cDrawingSettings& settings, const QString& text);
bool SetDiameter(cDrawingSettings& settings, const QString& text);
bool SetDrill(cDrawingSettings& settings, const QString& text);
bool SetShape(cDrawingSettings& settings, const QString& text, bool forVias);
bool SetSmdSize(cDrawingSettings& settings, const QString& text);
bool SetPadOption(cDrawingSettings& settings, const QString& text, bool forSmd);
bool SetThermals(cDrawingSettings& settings, const QString& text);
bool SetOrphans(cDrawingSettings& settings, const QString& text);
bool SetCream(cDrawingSettings& settings, const QString& text);
bool SetStop(cDrawingSettings& settings, const QString& text);
bool SetFirst(cDrawingSettings& settings, const QString& text);
bool SetPopulate(cDrawingSettings& settings, const QString& text);
bool SetXref(cDrawingSettings& settings, const QString& text);
bool SetViaStop(cDrawingSettings& settings, const QString& text);
bool SetPolygonSpacing(cDrawingSettings& settings, const QString& text);
bool SetPolygonIsolate(cDrawingSettings& settings, const QString& text);
bool SetTextSize(cDrawingSettings& settings, const QString& text);
bool SetPolygonPour(cDrawingSettings& settings, const QString& text);
bool SetPolygonRank(cDrawingSettings& settings, const QString& text);
bool SetTextRatio(cDrawingSettings& settings, const QString& text);
bool SetLineDistance(cDrawingSettings& settings, const QString& text);
bool SetRoundness(cDrawingSettings& settings, const QString& text);
bool SetFont(cDrawingSettings& settings, const QString& text);
bool SetTextAlign(cDrawingSettings& settings, const QString& text);
bool SetTextAlignCode(cDrawingSettings& settings, int code);
bool SetPinDirection(cDrawingSettings& settings, const QString& text);
bool SetPinFunction(cDrawingSettings& settings, const QString& text);
bool SetPinLength(cDrawingSettings& settings, const QString& text);
bool SetPinVisible(cDrawingSettings& settings, const QString& text);
bool SetSwapLevel(cDrawingSettings& settings, const QString& text);
bool SetAddLevel(cDrawingSettings& settings, const QString& text);
// rules: the drawing's design rules; without them no class name is known.
bool SetNetClass(cDrawingSettings& settings, const QString& text, const cDesignRules* rules);
// Makes the class the current one when the rules hold it under a name, and has the
// controls that show it refresh; false, with nothing changed, otherwise.
bool SetCurrentNetClass(cDrawingSettings& settings, int netClass, const cDesignRules* rules);
bool SetAttributeDisplay(cDrawingSettings& settings, const QString& text);
bool SetNameValueDisplay(cDrawingSettings& settings, const QString& text);
bool SetReplaceMode(cDrawingSettings& settings, const QString& text);
bool SetAlignMode(cDrawingSettings& settings, const QString& text);
bool SetFrameColumns(cDrawingSettings& settings, const QString& text);
bool SetFrameRows(cDrawingSettings& settings, const QString& text);
bool SetFrameBorder(cDrawingSettings& settings, const QString& text);
bool SetDimensionType(cDrawingSettings& settings, const QString& text);
// firstIndex: 0 line width, 1 extension width, 2 extension length, 3 extension offset.
// givenMask gets 16, 32, 64 and 128 for the values given.
bool SetDimensionLines(cDrawingSettings& settings, const QString& text, int* givenMask,
                       int firstIndex);
// givenMask gets 1 for the unit, 2 for its display and 4 for the precision.
bool SetDimensionUnit(cDrawingSettings& settings, const QString& text, int* givenMask);
bool SetViaLayers(cDrawingSettings& settings, const QString& text);
bool ParseOrthogonalRotation(cDrawingSettings& settings, const QString& text);
