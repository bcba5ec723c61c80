// The record into which a design object reports its properties, read by the inspector,
// the paint roller and its dialog, and the design managers: which property kinds it holds
// (present), which the object may change (changeable, filled by the reader) and which an
// editor of the record is applying (toChange), and one value per kind. Objects fill it
// from their fields and apply it back, taking each kind out as they apply it.
#pragma once

#include "model/layerset.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// A point as the inspector edits it: the value shown and the offset typed on top of
// it. The new coordinate is the value plus the offset.
struct cPropertyPoint {
  int32_t x = 0, y = 0;
  int32_t dx = 0, dy = 0;

  int32_t NewX() const { return int32_t(int64_t(x) + dx); }
  int32_t NewY() const { return int32_t(int64_t(y) + dy); }
};

struct PrimitiveAttributeValues {
  // The name (kind 48); empty when the record holds none.
  QString GetName() const;

  bool Has(int kind) const { return present.Contains(kind); }
  void Mark(int kind) { present.Insert(kind); }
  // Takes the kind out of the record; whether it was there.
  bool Take(int kind);
  // Takes the newer record's values, its present and changeable sets included. The set
  // to change becomes the kinds whose values differ (the display and library texts only
  // with includeTexts), and each point stays where it was here and carries the movement
  // to the newer one in its offsets, so that applying the record moves every object by
  // the same amount. A curve that is not a number always counts as changed; attribute
  // names and values, the arc centre and the 3D package texts are never compared.
  void TakeChanges(const PrimitiveAttributeValues& newer, bool includeTexts);
  cLayerSet GetChangedKinds() const { return toChange; }
  void SetChangedKinds(const cLayerSet& kinds) { toChange = kinds; }
  void SetPresentKinds(const cLayerSet& kinds) { present = kinds; }
  // The partner part and the module path it lies in (kind 108).
  void SetHierarchy(const QString& partName, const QString& modulePath);

  // The first, second or third point with its offset, as one value.
  cPropertyPoint GetPoint(int point) const;
  void SetPoint(int point, const cPropertyPoint& value);

  // Store a value and mark its kind.
  void SetFirst(bool on);
  // A rectangle's width and height texts (kinds 106 and 107).
  void SetWidthText(const QString& text);
  void SetHeightText(const QString& text);
  // The read-only texts of library objects and partners (kinds 83 to 97 and 108, the
  // location of 108 apart), by kind; other kinds hold no text here.
  void SetInfoText(int kind, const QString& text);
  QString GetInfoText(int kind) const;
  int GetOffset() const { return moduleOffset; }
  void SetOffset(int value);
  int GetModuleVariantIndex() const { return moduleVariant; }
  void SetModuleVariantIndex(int index);

  cLayerSet present;
  cLayerSet changeable;
  cLayerSet toChange;

  bool airwiresHidden = false;      // 66
  bool thermals = false;            // 12
  bool orphans = false;             // 13
  bool cream = false;               // 14
  bool stop = false;                // 15
  bool first = false;               // 16
  bool locked = false;              // 61
  bool populate = false;            // 43
  bool showAnnotations = false;     // 110
  bool selectable = false;          // 111
  bool dimensionVisible = false;    // 41
  int dimensionPrecision = 0;       // 41
  int rank = 0;                     // 11
  int32_t width = 0;                // 1
  int32_t diameter = 0;             // 4
  int32_t drill = 0;                // 5
  int32_t titleSize = 0;            // 113
  int32_t x1 = 0, y1 = 0;           // 67, 68, 69
  int32_t x2 = 0, y2 = 0;           // 70, 71, 72
  int32_t x3 = 0, y3 = 0;           // 73, 74, 75
  // Offsets of the three points; the inspector fills them when it moves a point.
  int32_t dx1 = 0, dy1 = 0, dx2 = 0, dy2 = 0, dx3 = 0, dy3 = 0;
  int32_t smdWidth = 0, smdHeight = 0; // 7
  int32_t spacing = 0;              // 8
  int32_t isolate = 0;              // 9
  int32_t textSize = 0;             // 17
  int32_t radius = 0;               // 77
  // A dimension's line width, extension line width, length and offset (40).
  int32_t dimensionWidth = 0, dimensionExtWidth = 0, dimensionExtLength = 0, dimensionExtOffset = 0;
  uint8_t layer = 0;                // 0
  uint8_t groupLayer = 0;           // 115
  int align = 0;                    // 21
  int addLevel = 0;                 // 27
  int cap = 0;                      // 3
  int direction = 0;                // 22
  int font = 0;                     // 19
  int function = 0;                 // 23
  int titleFont = 0;                // 114
  int length = 0;                   // 24
  int lineDistance = 0;             // 42
  int netClass = 0;                 // 29
  int pour = 0;                     // 10
  int ratio = 0;                    // 18
  int roundness = 0;                // 28
  int shape = 0;                    // 6
  int style = 0;                    // 2
  int swapLevel = 0;                // 26
  int visible = 0;                  // 25
  int display = 0;                  // 34
  int dimensionType = 0;            // 39
  int dimensionUnit = 0;            // 41
  uint16_t rotation = 0;            // 50
  // A via's span: the first layer index in the low four bits, the last in the high four.
  uint8_t viaSpan = 1;              // 33
  double curve = 0;                 // 76, degrees
  int columns = 0, rows = 0, border = 0; // 35, 36, 37
  bool xref = false;                // 38
  QString name;                     // 48
  QString value;                    // 49: a text's content, an element's or instance's value
  QString attributeName;            // 78
  QString attributeValue;           // 79
  QString moduleName, modulePrefix; // 80
  int32_t moduleDx = 0, moduleDy = 0; // 80
  int moduleOffset = 0;             // 81
  int moduleVariant = 0;            // 82: 1-based position of the module variant, 0 for none
  int32_t arcCenterX = 0, arcCenterY = 0; // 101
  QString description;              // 102
  QString wireLength;               // 104
  QString wireAngle;                // 103
  QString arcStartAngle, arcEndAngle; // 101
  QString device;                   // 83
  QString deviceSetUrn, deviceSetVersion; // 84, 85
  QString gate;                     // 86
  QString package, packageUrn, packageVersion; // 90, 91, 92
  QString package3d, package3dUrn, package3dVersion; // 93, 94, 95
  QString libraryPackage3d;         // 96
  QString customPackage3d;          // 97
  QString library, libraryUrn, libraryVersion; // 87, 88, 89
  QString symbol, symbolUrn, symbolVersion; // 98, 99, 100
  // A via's copper diameters on the outer and the inner layers (105).
  QString viaOuterDiameter, viaInnerDiameter;
  QString rectWidth, rectHeight;    // 106, 107
  QString partnerPart, partnerLocation; // 108
  QStringList groups;               // 112
};

// A fresh record: the three sets empty, rotation 0, the via span 1, every text and the
// group list empty, the other values zero.
void InitPrimitiveAttributeValues(PrimitiveAttributeValues& record);
// Lets go of the record's texts, group list and sets.
void FreePrimitiveAttributeValues(PrimitiveAttributeValues& record);
