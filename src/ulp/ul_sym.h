// The names of a user program: keywords and built-in names, object types, the members
// of object types, built-in constants and the program's own names in up to 100 nested
// scopes. One table exists per run.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <QString>

#include <bitset>
#include <cstdint>
#include <vector>

class cUlpNode;

// Class bits of a symbol entry's flags byte.
enum : uint8_t {
  usProgram = 0x00,
  usKeyword = 0x80,
  usMember = 0xa0,
  usObjectType = 0xc0,
  usConstant = 0xe0,
  usClassMask = 0xe0,
};

enum : int {
  UlpHashBuckets = 257,
  UlpMaxScopes = 100,
  UlpMemberCount = 193,
  UlpObjectTypeCount = 54,  // codes 0 to 53
};

// The object type codes, in the order of the object type table.
enum eUlpObjectType : int {
  UL_ARC = 6, UL_AREA, UL_ATTRIBUTE, UL_BOARD, UL_BUS, UL_CIRCLE, UL_CLASS, UL_CONTACT, UL_CONTACTREF, UL_DEVICE,
  UL_DEVICESET, UL_DIMENSION, UL_ELEMENT, UL_ERROR, UL_FRAME, UL_GATE, UL_GRID, UL_HOLE, UL_INSTANCE, UL_JUNCTION,
  UL_LABEL, UL_LAYER, UL_LIBRARY, UL_MODULE, UL_MODULEINST, UL_NET, UL_PACKAGE, UL_PACKAGE3D, UL_PAD, UL_PART,
  UL_PIN, UL_PINREF, UL_POLYGON, UL_PORT, UL_PORTREF, UL_RECTANGLE, UL_SCHEMATIC, UL_SEGMENT, UL_SHEET, UL_SIGNAL,
  UL_SMD, UL_SPLINE, UL_SYMBOL, UL_TEXT, UL_VARIANT, UL_VARIANTDEF, UL_VIA, UL_WIRE
};

// Member numbers: the positions of the member names in ASCII order.
enum eUlpMember : int {
  umActivedevice = 0, umActivetechnology = 1, umAddlevel = 2, umAirwireshidden = 3, umAlign = 4, umAllnets = 5,
  umAllparts = 6, umAlwaysvectorfont = 7, umAngle = 8, umAngle1 = 9, umAngle2 = 10, umArc = 11, umArcs = 12,
  umArea = 13, umArea2 = 14, umAttribute = 15, umAttributes = 16, umBorder = 17, umBus = 18, umBusses = 19,
  umCap = 20, umChecked = 21, umCircles = 22, umClass = 23, umClasses = 24, umClearance = 25, umCode = 26,
  umColor = 27, umColumn = 28, umColumns = 29, umConstant = 30, umContact = 31, umContactrefs = 32,
  umContacts = 33, umContours = 34, umCurve = 35, umDefaultvalue = 36, umDescription = 37, umDevice = 38,
  umDevices = 39, umDeviceset = 40, umDevicesets = 41, umDiameter = 42, umDimensions = 43, umDirection = 44,
  umDisplay = 45, umDistance = 46, umDots = 47, umDrill = 48, umDrillsymbol = 49, umDtype = 50, umDx = 51,
  umDy = 52, umEditable = 53, umElement = 54, umElements = 55, umElongation = 56, umEnd = 57, umErrors = 58,
  umExtlength = 59, umExtoffset = 60, umExtwidth = 61, umFill = 62, umFillings = 63, umFlags = 64, umFont = 65,
  umFrames = 66, umFunction = 67, umGate = 68, umGates = 69, umGrid = 70, umHeadline = 71, umHoles = 72,
  umId = 73, umInstance = 74, umInstances = 75, umIsolate = 76, umJunctions = 77, umLabels = 78, umLayer = 79,
  umLayers = 80, umLength = 81, umLibraries = 82, umLibrary = 83, umLibrarylocallymodified = 84,
  umLibraryurn = 85, umLibraryversion = 86, umLinedistance = 87, umLocallymodified = 88, umLocked = 89,
  umMirror = 90, umModule = 91, umModuleinst = 92, umModuleinsts = 93, umModulename = 94, umModulepart = 95,
  umModulepath = 96, umModules = 97, umModulevariant = 98, umMultiple = 99, umName = 100, umNet = 101,
  umNets = 102, umNumber = 103, umOffset = 104, umOn = 105, umOrphans = 106, umPackage = 107,
  umPackage3d = 108, umPackages = 109, umPackages3d = 110, umPad = 111, umPart = 112, umParts = 113,
  umPieces = 114, umPin = 115, umPinrefs = 116, umPins = 117, umPolygons = 118, umPopulate = 119, umPort = 120,
  umPortrefs = 121, umPorts = 122, umPour = 123, umPrecision = 124, umPrefix = 125, umRadius = 126,
  umRank = 127, umRatio = 128, umRectangles = 129, umRoundness = 130, umRoute = 131, umRoutetag = 132,
  umRow = 133, umRows = 134, umS1 = 135, umS2 = 136, umS3 = 137, umS4 = 138, umS5 = 139, umS6 = 140,
  umSegments = 141, umShape = 142, umSheet = 143, umSheets = 144, umSignal = 145, umSignals = 146,
  umSignature = 147, umSize = 148, umSmashed = 149, umSmd = 150, umSpacing = 151, umSpin = 152,
  umSplines = 153, umStart = 154, umState = 155, umStyle = 156, umSwaplevel = 157, umSymbol = 158,
  umSymbols = 159, umTechnologies = 160, umTechnology = 161, umText = 162, umTexts = 163, umThermals = 164,
  umType = 165, umUnit = 166, umUnitdist = 167, umUrn = 168, umUsed = 169, umValue = 170, umVariantdef = 171,
  umVariantdefs = 172, umVariants = 173, umVerticaltext = 174, umVias = 175, umVisible = 176, umWidth = 177,
  umWires = 178, umX = 179, umX1 = 180, umX2 = 181, umX3 = 182, umXc = 183, umXref = 184, umXreflabel = 185,
  umXrefpart = 186, umXrefs = 187, umY = 188, umY1 = 189, umY2 = 190, umY3 = 191, umYc = 192,
};

struct cUlpSymbol {
  cUlpSymbol* next = nullptr;
  QByteArray name;
  uint8_t flags = 0;
  uint8_t code = 0;
  union {
    cUlpNode* node;          // program names: the definition
    const int* intValue;     // built-in constants, by type
    const double* realValue;
    const QByteArray* stringValue;
  } value{nullptr};

  uint8_t GetClass() const { return flags & usClassMask; }
  uint16_t GetKind() const { return static_cast<uint16_t>(code << 8 | flags); }
  // Keywords: the token (class byte low bits above the code byte).
  int GetToken() const { return (flags & 0x1f) << 8 | code; }
  bool IsUndefined() const { return flags == 0; }
};

// The bucket of a name: the ELF hash of its bytes modulo 257.
unsigned UlpHash(const QByteArray& name);

class cUlpSymbolTable {
public:
  cUlpSymbolTable();
  ~cUlpSymbolTable();
  cUlpSymbolTable(const cUlpSymbolTable&) = delete;
  cUlpSymbolTable& operator=(const cUlpSymbolTable&) = delete;

  cUlpSymbol* LookupOrDeclare(const QByteArray& name);
  cUlpSymbol* Define(const QByteArray& name, uint16_t kind);
  static void SetKind(cUlpSymbol* entry, uint16_t kind);
  bool PushScope();
  void PopScope();
  void SetMemberContext(int objectType) { memberContext = objectType; }
  int GetMemberContext() const { return memberContext; }
  QString GetKeywordName(int token) const;
  QString GetMemberName(int member) const;

  // Open scopes above the outermost one.
  int GetScopeDepth() const { return static_cast<int>(scopes.size()) - 1; }
  // The program names of the innermost scope.
  cUlpSymbol* FindInScope(const QByteArray& name) const { return Find(scopes.back().buckets, name); }
  // The member's value type: 2 int, 3 real, 4 string, an object type, or an object
  // type plus 0x80 for a loop member; 0 for a number out of range.
  static uint8_t GetMemberType(int member);
  bool IsMemberOf(int objectType, int member) const;
  // Built-in constants by name, for tests and messages; null when there is none.
  const cUlpSymbol* FindConstant(const QByteArray& name) const;
  // The entries of a class (usProgram: of the innermost scope).
  int CountEntries(uint8_t symbolClass) const;
  // The names of a class, sorted (usProgram: of the innermost scope); those of the
  // built-in classes are what the manual has to explain.
  QStringList GetBuiltInNames(uint8_t symbolClass) const;

private:
  using cBuckets = std::vector<cUlpSymbol*>;
  struct cScope {
    cBuckets buckets;
    int declarationType = 0;
  };

  // The table of a class (usProgram: the innermost scope).
  const cBuckets& TableOf(uint8_t symbolClass) const;
  static cUlpSymbol* Find(const cBuckets& table, const QByteArray& name);
  static cUlpSymbol* Enter(cBuckets& table, const QByteArray& name, uint8_t flags, uint8_t code);
  static void FreeTable(cBuckets& table);
  void BuildMemberSets();

  std::vector<cScope> scopes;
  cBuckets keywords;
  cBuckets objectTypes;
  cBuckets members;
  cBuckets constants;
  std::vector<std::bitset<UlpMemberCount>> memberSets;
  int memberContext = 0;
  // Scopes the parser opened beyond the limit: they hold nothing and close first.
  int refusedScopes = 0;
  QByteArray kelvoEpf;
};

// The value-type table of the members checked against its end marker; false when it
// is inconsistent (the table's builder then stops the program).
bool CheckUlpMemberTypes(const uint8_t* types, int size);
