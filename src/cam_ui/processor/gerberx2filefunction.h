// What a Gerber layer file is for: copper layer, solder mask, drill span, profile and
// so on. Each kind answers the value of the file's ".FileFunction" attribute.
#pragma once

#include <QString>

#include <cstdint>
#include <map>

enum class eGerberX2Side : int32_t { Top = 0, Inner = 1, Bottom = 2 };
enum class eGerberX2CopperType : int32_t { Plane = 0, Signal = 1, Mixed = 2, Hatched = 3, None = 4 };
enum class eGerberX2DrillType : int32_t { NPTH = 0, PTH = 1, Blind = 2, Buried = 3 };
enum class eGerberX2DrillLabel : int32_t { Drill = 0, Route = 1, Mixed = 2, None = 3 };
enum class eGerberX2Plating : int32_t { NonPlated = 0, Plated = 1 };

// The words of the CAM job's "config" keys, in lower case: "layer_type",
// "layer_details", "drill_type", "drill_label" and "plating".
const std::map<QString, eGerberX2Side>& GerberX2SideWords();
const std::map<QString, eGerberX2CopperType>& GerberX2CopperTypeWords();
const std::map<QString, eGerberX2DrillType>& GerberX2DrillTypeWords();
const std::map<QString, eGerberX2DrillLabel>& GerberX2DrillLabelWords();
const std::map<QString, eGerberX2Plating>& GerberX2PlatingWords();

class GerberX2FileFunctionType {
public:
  // The attribute value without its name and without the "%TF." and "*%" framing,
  // such as "Copper,L1,Top".
  virtual QString GetAttributeValue() const = 0;
  // The kinds are owned through this base.
  virtual ~GerberX2FileFunctionType() = default;
};

// The kinds that a reader of the CAM job lets through unchecked (layer 0, layer
// indices 0, a drill type that contradicts the plating) are shown as an error when
// their text is made; the text is still made, so that the output goes on.

class GerberX2FileFunctionCopper : public GerberX2FileFunctionType {
public:
  QString GetAttributeValue() const override;
  uint8_t layer = 0;
  eGerberX2Side side = eGerberX2Side::Top;
  eGerberX2CopperType copperType = eGerberX2CopperType::None;
};

// A drill span from layer i to layer j.
class GerberX2FileFunctionPlated : public GerberX2FileFunctionType {
public:
  QString GetAttributeValue() const override;
  uint8_t i = 0;
  uint8_t j = 0;
  eGerberX2DrillType drillType = eGerberX2DrillType::PTH;
  eGerberX2DrillLabel drillLabel = eGerberX2DrillLabel::None;
};

class GerberX2FileFunctionNonPlated : public GerberX2FileFunctionType {
public:
  QString GetAttributeValue() const override;
  uint8_t i = 0;
  uint8_t j = 0;
  eGerberX2DrillType drillType = eGerberX2DrillType::NPTH;
  eGerberX2DrillLabel drillLabel = eGerberX2DrillLabel::None;
};

class GerberX2FileFunctionProfile : public GerberX2FileFunctionType {
public:
  QString GetAttributeValue() const override;
  eGerberX2Plating plating = eGerberX2Plating::NonPlated;
};

// The masks and the legend: a side (top or bottom) and an index, 0 for none.

class GerberX2FileFunctionSoldermask : public GerberX2FileFunctionType {
public:
  QString GetAttributeValue() const override;
  uint8_t index = 0;
  eGerberX2Side side = eGerberX2Side::Top;
};

class GerberX2FileFunctionLegend : public GerberX2FileFunctionType {
public:
  QString GetAttributeValue() const override;
  uint8_t index = 0;
  eGerberX2Side side = eGerberX2Side::Top;
};

class GerberX2FileFunctionGoldmask : public GerberX2FileFunctionType {
public:
  QString GetAttributeValue() const override;
  uint8_t index = 0;
  eGerberX2Side side = eGerberX2Side::Top;
};

class GerberX2FileFunctionSilvermask : public GerberX2FileFunctionType {
public:
  QString GetAttributeValue() const override;
  uint8_t index = 0;
  eGerberX2Side side = eGerberX2Side::Top;
};

class GerberX2FileFunctionTinmask : public GerberX2FileFunctionType {
public:
  QString GetAttributeValue() const override;
  uint8_t index = 0;
  eGerberX2Side side = eGerberX2Side::Top;
};

class GerberX2FileFunctionCarbonmask : public GerberX2FileFunctionType {
public:
  QString GetAttributeValue() const override;
  uint8_t index = 0;
  eGerberX2Side side = eGerberX2Side::Top;
};

class GerberX2FileFunctionPeelableSoldermask : public GerberX2FileFunctionType {
public:
  QString GetAttributeValue() const override;
  uint8_t index = 0;
  eGerberX2Side side = eGerberX2Side::Top;
};

class GerberX2FileFunctionHeatsinkmask : public GerberX2FileFunctionType {
public:
  QString GetAttributeValue() const override;
  uint8_t index = 0;
  eGerberX2Side side = eGerberX2Side::Top;
};

// One side, top or bottom.

class GerberX2FileFunctionGlue : public GerberX2FileFunctionType {
public:
  QString GetAttributeValue() const override;
  eGerberX2Side side = eGerberX2Side::Top;
};

class GerberX2FileFunctionPaste : public GerberX2FileFunctionType {
public:
  QString GetAttributeValue() const override;
  eGerberX2Side side = eGerberX2Side::Top;
};

class GerberX2FileFunctionKeepOut : public GerberX2FileFunctionType {
public:
  QString GetAttributeValue() const override;
  eGerberX2Side side = eGerberX2Side::Top;
};

class GerberX2FileFunctionPads : public GerberX2FileFunctionType {
public:
  QString GetAttributeValue() const override;
  eGerberX2Side side = eGerberX2Side::Top;
};

class GerberX2FileFunctionAssemblyDrawing : public GerberX2FileFunctionType {
public:
  QString GetAttributeValue() const override;
  eGerberX2Side side = eGerberX2Side::Top;
};

// No CAM job can choose it: no reader makes one.
class GerberX2FileFunctionViaTenting : public GerberX2FileFunctionType {
public:
  QString GetAttributeValue() const override;
  eGerberX2Side side = eGerberX2Side::Top;
};

// A free description, never empty once read.

class GerberX2FileFunctionOther : public GerberX2FileFunctionType {
public:
  QString GetAttributeValue() const override;
  QString description;
};

class GerberX2FileFunctionOtherDrawing : public GerberX2FileFunctionType {
public:
  QString GetAttributeValue() const override;
  QString description;
};

// Nothing but the kind.

class GerberX2FileFunctionArrayDrawing : public GerberX2FileFunctionType {
public:
  QString GetAttributeValue() const override;
};

class GerberX2FileFunctionDrillMap : public GerberX2FileFunctionType {
public:
  QString GetAttributeValue() const override;
};

class GerberX2FileFunctionFabricationDrawing : public GerberX2FileFunctionType {
public:
  QString GetAttributeValue() const override;
};

class GerberX2FileFunctionVcut : public GerberX2FileFunctionType {
public:
  QString GetAttributeValue() const override;
};

class GerberX2FileFunctionViaFill : public GerberX2FileFunctionType {
public:
  QString GetAttributeValue() const override;
};
