// Property kinds: the small numbers through which the CHANGE command, the paint
// roller, the properties dialog and the inspector name the properties of objects.
#pragma once

class cLayerSet;

enum ePropertyKind : int {
  // 0..43: the positions of the CHANGE command's keywords.
  pkLayer = 0,
  pkWidth = 1,
  pkStyle = 2,
  pkCap = 3,
  pkDiameter = 4,
  pkDrill = 5,
  pkShape = 6,
  pkSmd = 7,
  pkSpacing = 8,
  pkIsolate = 9,
  pkPour = 10,
  pkRank = 11,
  pkThermals = 12,
  pkOrphans = 13,
  pkCream = 14,
  pkStop = 15,
  pkFirst = 16,
  pkSize = 17,
  pkRatio = 18,
  pkFont = 19,
  pkText = 20,
  pkAlign = 21,
  pkDirection = 22,
  pkFunction = 23,
  pkLength = 24,
  pkVisible = 25,
  pkSwapLevel = 26,
  pkAddLevel = 27,
  pkRoundness = 28,
  pkClass = 29,
  pkPackage = 30,
  pkPackage3d = 31,
  pkTechnology = 32,
  pkVia = 33,
  pkDisplay = 34,
  pkColumns = 35,
  pkRows = 36,
  pkBorder = 37,
  pkXref = 38,
  pkDtype = 39,
  pkDline = 40,
  pkDunit = 41,
  pkLineDistance = 42,
  pkPopulate = 43,
  pkLastKeyword = pkPopulate,
  // The four parts of a dimension's lines (40), for the property tables.
  pkDline1 = 44,
  pkDline2 = 45,
  pkDline3 = 46,
  pkDline4 = 47,
  // Kinds without a keyword, used by the inspector, the groups and the objects.
  pkName = 48,
  pkValue = 49, // a text's string
  pkRotation = 50,
  pkTextMarker = 51, // in the supported sets of texts and SMDs; nothing reads it
  pkMirror = 51,     // a rectangle's "Mirror"
  // Kinds of the CHANGE command and the property tables that no record holds a value of.
  pkMaster = 52,
  pkPadDiameter = 53,
  pkViaDiameter = 54,
  pkPadDrill = 55,
  pkViaDrill = 56,
  pkHoleDrill = 57,
  pkPadsSameType = 58,
  pkMiter = 59,
  pkLocked = 61,
  pkSmash = 65,
  pkAirwiresHidden = 66,
  pkX = 67,
  pkY = 68,
  pkPosition = 69, // a wire's first end
  pkX2 = 70,
  pkY2 = 71,
  pkPosition2 = 72,
  pkX3 = 73,
  pkY3 = 74,
  pkPosition3 = 75,
  pkCurve = 76,
  pkRadius = 77,
  pkAttributeName = 78,
  pkAttributeValue = 79,
  pkModule = 80,         // a module's name, prefix and frame size
  pkOffset = 81,         // a module instance's part-name offset
  pkModuleVariant = 82,  // a module instance's variant, by position in the module
  // Read-only texts of an element's library objects and partner part.
  pkDeviceName = 83,
  // A gate instance's device set and gate.
  pkDeviceSetUrn = 84,
  pkDeviceSetVersion = 85,
  pkGateName = 86,
  pkLibraryName = 87,
  pkLibraryUrn = 88,
  pkLibraryVersion = 89,
  pkPackageName = 90,
  pkPackageUrn = 91,
  pkPackageVersion = 92,
  pkPackage3dName = 93,
  pkPackage3dUrn = 94,
  pkPackage3dVersion = 95,
  pkOverridden3dPackage = 96,
  pkCustom3dPackage = 97,
  pkSymbolName = 98,
  pkSymbolUrn = 99,
  pkSymbolVersion = 100,
  pkArc = 101,
  pkDescription = 102,
  pkWireDirection = 103,
  pkWireLength = 104,
  pkViaDiameters = 105,
  pkWidthText = 106,  // a rectangle's width and height in the drawing's unit
  pkHeightText = 107,
  pkModuleLocation = 108,
  pkRepositionAttributes = 109,
  pkShowAnnotations = 110,
  pkGroupSelectable = 111,
  pkGroupRefs = 112,
  pkTitleSize = 113,
  pkTitleFont = 114,
  pkGroupLayer = 115,
  pkSelf = 116, // answered by the object itself in a strict GetPropertyOwner
};

// The CHANGE command's keywords in kind order, closed by a null entry.
extern const char* const PropertyKeywords[];
// The keyword of a kind, or null for a kind without one.
const char* GetPropertyKeyword(int kind);
