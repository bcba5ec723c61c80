// The property record of the inspector and the paint roller: which property kinds it
// holds, which of them the user changed, and one value per kind. Objects fill it from
// their fields and apply it back, taking each kind out as they apply it.
#pragma once

#include "model/layerset.h"

#include <QHash>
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

class cPropertySet
{
public:
  // The name (kind 48); empty when the record holds none.
  QString GetName() const;

  bool Has(int kind) const { return present.Contains(kind); }
  void Mark(int kind) { present.Insert(kind); }
  // Takes the kind out of the record; whether it was there.
  bool Take(int kind);
  // Takes the other record's values. The changed set becomes the kinds whose values
  // differ, and a point that differs becomes the movement from where it was here.
  void Compare(const cPropertySet& other);

  // Store a value and mark its kind.
  void SetFirst(bool on);
  void SetWidthText(const QString& text);
  void SetHeightText(const QString& text);
  // A read-only text of its kind.
  void SetInfoText(int kind, const QString& text)
  {
    infoTexts[kind] = text;
    Mark(kind);
  }
  QString GetInfoText(int kind) const { return infoTexts.value(kind); }

  cLayerSet present;
  cLayerSet changed;

  QString name, value, text;
  QString attributeName, attributeValue; // kinds 78 and 79
  cPropertyPoint position; // the first point (kinds 67, 68, 69)
  cPropertyPoint point2;   // kinds 70, 71, 72
  cPropertyPoint point3;   // kinds 73, 74, 75
  uint16_t rotation = 0;
  int layer = 0;
  int32_t width = 0;
  int style = 0;
  int cap = 0;
  double curve = 0; // degrees
  int32_t radius = 0;
  int32_t size = 0;
  int ratio = 0;
  int font = 0;
  int align = 0;
  int display = 0;
  bool xref = false; // kind 38
  bool locked = false, first = false, stop = false, thermals = false, visible = false;
  int32_t diameter = 0, drill = 0;
  bool cream = false;
  int roundness = 0;
  int32_t smdDx = 0, smdDy = 0; // an SMD's size (kind 7)
  int lineDistance = 0;
  int span = 0;                 // a via's layer span (kind 33)
  uint8_t netClass = 0;         // kind 29
  // A via's diameters that the rules give on the outer and on the inner layers (kind 105).
  QString outerDiameterText, innerDiameterText;
  int shape = 0;
  // Derived values shown as texts: an arc's centre x, centre y, start and end angle
  // (kind 101), a straight wire's direction (103), a length (104).
  QStringList arcTexts;
  QString directionText;
  QString lengthText;
  QString widthText, heightText;
  int dimensionType = 0;
  int32_t dimensionLines[4] = {0, 0, 0, 0}; // width, extension width, length, offset
  int dimensionUnit[3] = {0, 0, 0};         // unit, visible, precision
  int columns = 0, rows = 0, border = 0;
  QStringList groupNames;
  // Signals (kinds 66 and 29) and polygons (kinds 8 to 13).
  bool airwiresHidden = false;
  // Board and schematic groups (kinds 102 and 111).
  QString description;
  bool groupSelectable = false;
  // The boundary and title of schematic groups (kinds 110, 113 to 115).
  bool showAnnotations = false;
  int32_t titleSize = 0;
  int titleFont = 0;
  int groupLayer = 0;
  int32_t spacing = 0, isolate = 0;
  int pour = 0, rank = 0;
  bool orphans = false;
  // Modules (kind 80: the name, prefix and frame size) and module instances (81 the
  // part-name offset, 82 the 1-based position of the module variant, 0 for none).
  QString moduleName, modulePrefix;
  int32_t moduleDx = 0, moduleDy = 0;
  int offset = 0;
  int moduleVariantIndex = 0;
  int GetOffset() const { return offset; }
  void SetOffset(int value)
  {
    offset = value;
    Mark(81);
  }
  int GetModuleVariantIndex() const { return moduleVariantIndex; }
  void SetModuleVariantIndex(int index)
  {
    moduleVariantIndex = index;
    Mark(82);
  }
  // Pins and gates: the keyword fields (kinds 22 to 25, 27) and the swap level (26);
  // a gate's symbol by name, URN and version (kinds 98 to 100).
  int direction = 0, function = 0, length = 0, visibleMode = 0, swapLevel = 0, addLevel = 0;
  QString symbolName, symbolUrn, symbolVersion;
  // The read-only texts of an element's library objects and partner part (kinds 83, 87
  // to 97, 108).
  QHash<int, QString> infoTexts;
};
