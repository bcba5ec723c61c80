// What a Gerber layer file is for: copper layer, solder mask, drill span, profile and
// so on. Each kind answers the value of the file's ".FileFunction" attribute.
#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

enum class eGerberX2Side : int32_t { Top = 0, Inner = 1, Bottom = 2 };
enum class eGerberX2CopperType : int32_t { Plane = 0, Signal = 1, Mixed = 2, Hatched = 3, None = 4 };
enum class eGerberX2DrillType : int32_t { NPTH = 0, PTH = 1, Blind = 2, Buried = 3 };
enum class eGerberX2DrillLabel : int32_t { Drill = 0, Route = 1, Mixed = 2, None = 3 };
enum class eGerberX2Plating : int32_t { NonPlated = 0, Plated = 1 };

// A value of a config key: the lower-case word that chooses it in a CAM job and the part
// it adds to the attribute value.
template <typename Value> struct tGerberX2Word {
  const char* read;
  Value value;
  const char* written;
};

// The words of the CAM job's "config" keys "layer_type", "layer_details", "drill_type",
// "drill_label" and "plating".
inline constexpr tGerberX2Word<eGerberX2Side> GerberX2SideWords[] = {
    {"top", eGerberX2Side::Top, ",Top"},
    {"inner", eGerberX2Side::Inner, ",Inr"},
    {"bottom", eGerberX2Side::Bottom, ",Bot"}};
inline constexpr tGerberX2Word<eGerberX2CopperType> GerberX2CopperTypeWords[] = {
    {"plane", eGerberX2CopperType::Plane, ",Plane"},
    {"signal", eGerberX2CopperType::Signal, ",Signal"},
    {"mixed", eGerberX2CopperType::Mixed, ",Mixed"},
    {"hatched", eGerberX2CopperType::Hatched, ",Hatched"},
    {"none", eGerberX2CopperType::None, ""}};
inline constexpr tGerberX2Word<eGerberX2DrillType> GerberX2DrillTypeWords[] = {
    {"npth", eGerberX2DrillType::NPTH, ",NPTH"},
    {"pth", eGerberX2DrillType::PTH, ",PTH"},
    {"blind", eGerberX2DrillType::Blind, ",Blind"},
    {"buried", eGerberX2DrillType::Buried, ",Buried"}};
inline constexpr tGerberX2Word<eGerberX2DrillLabel> GerberX2DrillLabelWords[] = {
    {"drill", eGerberX2DrillLabel::Drill, ",Drill"},
    {"route", eGerberX2DrillLabel::Route, ",Route"},
    {"mixed", eGerberX2DrillLabel::Mixed, ",Mixed"},
    {"none", eGerberX2DrillLabel::None, ""}};
inline constexpr tGerberX2Word<eGerberX2Plating> GerberX2PlatingWords[] = {
    {"non-plated", eGerberX2Plating::NonPlated, ",NP"}, {"plated", eGerberX2Plating::Plated, ",P"}};

class GerberX2FileFunctionType {
public:
  // The attribute value without its name and without the "%TF." and "*%" framing,
  // such as "Copper,L1,Top".
  virtual QString GetAttributeValue() const = 0;
  // The kinds are owned through this base.
  virtual ~GerberX2FileFunctionType() = default;
};

// Every kind, in the order of the table of kinds.
enum class eGerberX2FileFunction : int32_t {
  Copper,
  Plated,
  NonPlated,
  Profile,
  Soldermask,
  Legend,
  Goldmask,
  Silvermask,
  Tinmask,
  Carbonmask,
  PeelableSoldermask,
  Heatsinkmask,
  Glue,
  Paste,
  KeepOut,
  Pads,
  AssemblyDrawing,
  ViaTenting,
  Other,
  OtherDrawing,
  ArrayDrawing,
  DrillMap,
  FabricationDrawing,
  Vcut,
  ViaFill
};
constexpr size_t GerberX2FileFunctionCount = size_t(eGerberX2FileFunction::ViaFill) + 1;

// Which fields a kind has, and so how it is read from a CAM job and written.
enum class eGerberX2FileFunctionForm : int32_t {
  Copper,      // a layer, a side (inner too) and a copper type
  Span,        // a drill span from layer i to layer j, a drill type and a label
  Profile,     // the plating
  SideIndex,   // the masks and the legend: top or bottom and an index, 0 for none
  Side,        // top or bottom
  Description, // a free description, never empty once read
  Bare         // nothing but the kind
};

// One kind: its words, the texts its reader fails with and what writing it checks. The
// reading texts are marked here but translated by the reader, so that they keep the
// reader's catalogue context.
struct tGerberX2FileFunctionRow {
  eGerberX2FileFunction kind;
  eGerberX2FileFunctionForm form;
  // The first word of the attribute value.
  const char* attribute;
  // The name for the "%FF" placeholder, or its start where the form adds the fields.
  const char* name;
  // The lower-case "file_function" words that choose the kind; none where no CAM job
  // can choose it.
  const char* jobWords[2] = {};
  // In the order the reader checks the keys. Copper: "layer", "layer_details",
  // "layer_type"; span: "drill_label", "i", "j" (a bad "drill_type" names its value);
  // the sided forms: "layer_type", "index"; profile: "plating"; description:
  // "description".
  const char* readErrors[3] = {};
  // Shown when the object is written with a value its reader lets through: a copper
  // layer 0, or for a span the drill type that contradicts its plating.
  const char* writeError = nullptr;
  // Spans: the drill type of a new object, the contradicting one, and whether the
  // reader wants layer numbers above 0.
  eGerberX2DrillType drillType = eGerberX2DrillType::NPTH;
  eGerberX2DrillType wrongDrillType = eGerberX2DrillType::NPTH;
  bool layersAboveZero = false;
};

// Row n is the one of kind n.
const std::array<tGerberX2FileFunctionRow, GerberX2FileFunctionCount>& GerberX2FileFunctionRows();

// A file function of any kind. Only the fields of its kind's form are read and written;
// the others keep their defaults. The kinds that a reader of the CAM job lets through
// unchecked (layer 0, layer indices 0, a drill type that contradicts the plating) are
// shown as an error when their text is made; the text is still made, so that the output
// goes on.
class GerberX2FileFunction : public GerberX2FileFunctionType {
public:
  explicit GerberX2FileFunction(eGerberX2FileFunction kind);
  QString GetAttributeValue() const override;

  // Copper.
  uint8_t layer = 0;
  eGerberX2CopperType copperType = eGerberX2CopperType::None;
  // Spans.
  uint8_t i = 0;
  uint8_t j = 0;
  eGerberX2DrillType drillType;
  eGerberX2DrillLabel drillLabel = eGerberX2DrillLabel::None;
  // Profile.
  eGerberX2Plating plating = eGerberX2Plating::NonPlated;
  // The sided forms and copper; only the masks and the legend have an index.
  eGerberX2Side side = eGerberX2Side::Top;
  uint8_t index = 0;
  // Description.
  QString description;

  eGerberX2FileFunction GetKind() const { return kind; }

private:
  eGerberX2FileFunction kind;
};

// Whether a file's function says it is a plated drill or route file.
inline bool IsPlatedFileFunction(const GerberX2FileFunctionType* function)
{
  const auto* known = dynamic_cast<const GerberX2FileFunction*>(function);
  return known && known->GetKind() == eGerberX2FileFunction::Plated;
}

// A kind fixed by its type, for code that makes one by its name rather than through a
// reader of the CAM job; it behaves as the kind made from the table.
template <eGerberX2FileFunction Kind> class GerberX2FileFunctionOf : public GerberX2FileFunction {
public:
  GerberX2FileFunctionOf() : GerberX2FileFunction(Kind) {}
};

using GerberX2FileFunctionCopper = GerberX2FileFunctionOf<eGerberX2FileFunction::Copper>;
using GerberX2FileFunctionPlated = GerberX2FileFunctionOf<eGerberX2FileFunction::Plated>;
using GerberX2FileFunctionNonPlated = GerberX2FileFunctionOf<eGerberX2FileFunction::NonPlated>;
using GerberX2FileFunctionProfile = GerberX2FileFunctionOf<eGerberX2FileFunction::Profile>;
using GerberX2FileFunctionSoldermask = GerberX2FileFunctionOf<eGerberX2FileFunction::Soldermask>;
using GerberX2FileFunctionLegend = GerberX2FileFunctionOf<eGerberX2FileFunction::Legend>;
using GerberX2FileFunctionGoldmask = GerberX2FileFunctionOf<eGerberX2FileFunction::Goldmask>;
using GerberX2FileFunctionSilvermask = GerberX2FileFunctionOf<eGerberX2FileFunction::Silvermask>;
using GerberX2FileFunctionTinmask = GerberX2FileFunctionOf<eGerberX2FileFunction::Tinmask>;
using GerberX2FileFunctionCarbonmask = GerberX2FileFunctionOf<eGerberX2FileFunction::Carbonmask>;
using GerberX2FileFunctionPeelableSoldermask = GerberX2FileFunctionOf<eGerberX2FileFunction::PeelableSoldermask>;
using GerberX2FileFunctionHeatsinkmask = GerberX2FileFunctionOf<eGerberX2FileFunction::Heatsinkmask>;
using GerberX2FileFunctionGlue = GerberX2FileFunctionOf<eGerberX2FileFunction::Glue>;
using GerberX2FileFunctionPaste = GerberX2FileFunctionOf<eGerberX2FileFunction::Paste>;
using GerberX2FileFunctionKeepOut = GerberX2FileFunctionOf<eGerberX2FileFunction::KeepOut>;
using GerberX2FileFunctionPads = GerberX2FileFunctionOf<eGerberX2FileFunction::Pads>;
using GerberX2FileFunctionAssemblyDrawing = GerberX2FileFunctionOf<eGerberX2FileFunction::AssemblyDrawing>;
using GerberX2FileFunctionViaTenting = GerberX2FileFunctionOf<eGerberX2FileFunction::ViaTenting>;
using GerberX2FileFunctionOther = GerberX2FileFunctionOf<eGerberX2FileFunction::Other>;
using GerberX2FileFunctionOtherDrawing = GerberX2FileFunctionOf<eGerberX2FileFunction::OtherDrawing>;
using GerberX2FileFunctionArrayDrawing = GerberX2FileFunctionOf<eGerberX2FileFunction::ArrayDrawing>;
using GerberX2FileFunctionDrillMap = GerberX2FileFunctionOf<eGerberX2FileFunction::DrillMap>;
using GerberX2FileFunctionFabricationDrawing = GerberX2FileFunctionOf<eGerberX2FileFunction::FabricationDrawing>;
using GerberX2FileFunctionVcut = GerberX2FileFunctionOf<eGerberX2FileFunction::Vcut>;
using GerberX2FileFunctionViaFill = GerberX2FileFunctionOf<eGerberX2FileFunction::ViaFill>;
