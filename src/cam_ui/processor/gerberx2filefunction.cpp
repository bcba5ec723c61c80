/*
 * Builds the attribute text of a file function from one constant table with a row per kind. The
 * constructor takes a new object's drill type from its kind's row. GetAttributeValue goes back to
 * the same row, starts the text with its word and lets its form decide which fields follow. The
 * kind itself is the index into the table, so the order of the rows must be that of the
 * enumeration, which is checked while compiling. Values that contradict the kind are reported
 * through ShowError while the text is made, and a text is returned all the same.
 */
#include "cam_ui/processor/gerberx2filefunction.h"

#include "kelvoassert.h"
#include "messages.h"

#include <QLatin1String>

namespace GerberX2FileFunctionText {

// A value outside its enumeration writes the fallback.
template <typename Value, size_t N>
QString WrittenPart(const tGerberX2Word<Value> (&words)[N], Value value, const char* fallback = "")
{
  // Entries are found by value, not by position, so the word arrays may be reordered freely.
  for (const tGerberX2Word<Value>& word : words)
    if (word.value == value)
      return QLatin1String(word.written);
  // With the default fallback the part simply drops out: a copper type of 9 on top layer 1 gives
  // "Copper,L1,Top".
  return QLatin1String(fallback);
}

// Whatever is neither top nor inner is written as the bottom.
QString SidePart(eGerberX2Side side)
{
  // Copper and the sided forms share these words, and the form is not looked at here: Inner gives
  // ",Inr" for a mask too.
  return WrittenPart(GerberX2SideWords, side, ",Bot");
}

// A span with a layer index 0 names no layer; the file is still written.
QString SpanPart(uint8_t i, uint8_t j)
{
  // The indices are unsigned, so 0 is the only value to catch. Both span kinds pass through here,
  // and the order of i and j is not compared.
  if (i == 0 || j == 0)
    ShowError(TR("Plated layer indices should be strictly positive"));
  return QStringLiteral(",%1,%2").arg(i).arg(j);
}

using K = eGerberX2FileFunction;
using F = eGerberX2FileFunctionForm;
using D = eGerberX2DrillType;

// The reading texts differ from kind to kind in case and wording; each is kept as jobs
// and their users have always seen it.
// clang-format off
constexpr std::array<tGerberX2FileFunctionRow, GerberX2FileFunctionCount> Rows = {{
    {K::Copper, F::Copper, "Copper", "copper_l", {"copper"},
     {QT_TR_NOOP("wrong value for layer of FileFunctionCopper, should be an integer"),
      QT_TR_NOOP("invalid layer detail for function copper"),
      QT_TR_NOOP("invalid layer type for function copper")},
     QT_TR_NOOP("Copper layer index must be strictly larger than 0.")},
    {K::Plated, F::Span, "Plated", "Plated", {"plated"},
     {QT_TR_NOOP("Invalid Drill Label on file function Plated"),
      QT_TR_NOOP("wrong value for layer i on Plated FileFunction, should be an integer"),
      QT_TR_NOOP("wrong value for layer j on Plated FileFunction, should be an integer")},
     QT_TR_NOOP("Plated layer drill type should be PTH, Blind or Buried."), D::PTH, D::NPTH, true},
    {K::NonPlated, F::Span, "NonPlated", "NonPlated", {"nonplated"},
     {QT_TR_NOOP("Invalid Drill Label"),
      QT_TR_NOOP("wrong value for layer i on NonPlated FileFunction, should be an integer"),
      QT_TR_NOOP("wrong value for layer j on NonPlated FileFunction, should be an integer")},
     QT_TR_NOOP("Non-plated layer drill type should be NPTH, Blind or Buried."), D::NPTH, D::PTH, false},
    {K::Profile, F::Profile, "Profile", "Profile", {"profile"}, {QT_TR_NOOP("Invalid Profile Type")}},
    {K::Soldermask, F::SideIndex, "Soldermask", "Soldermask", {"soldermask"},
     {QT_TR_NOOP("Invalid layer type for SolderMask, should be top or bottom"),
      QT_TR_NOOP("wrong value for index on Soldermask FileFunction, should be an integer")}},
    {K::Legend, F::SideIndex, "Legend", "Legend", {"legend"},
     {QT_TR_NOOP("invalid layer type for Legend, should be top or bottom"),
      QT_TR_NOOP("wrong value for index on Legend FileFunction, should be an integer")}},
    {K::Goldmask, F::SideIndex, "Goldmask", "Goldmask", {"goldmask"},
     {QT_TR_NOOP("invalid layer type for Goldmask, should be top or bottom"),
      QT_TR_NOOP("wrong value for index on Goldmask FileFunction, should be an integer")}},
    {K::Silvermask, F::SideIndex, "Silvermask", "Silvermask", {"silvermask"},
     {QT_TR_NOOP("invalid layer type for silvermask, should be top or bottom"),
      QT_TR_NOOP("wrong value for index on Silvermask FileFunction, should be an integer")}},
    {K::Tinmask, F::SideIndex, "Tinmask", "Tinmask", {"tinmask"},
     {QT_TR_NOOP("invalid layer type for Tinmask, should be top or bottom"),
      QT_TR_NOOP("wrong value for index on Tinmask FileFunction, should be an integer")}},
    {K::Carbonmask, F::SideIndex, "Carbonmask", "Carbonmask", {"carbonmask"},
     {QT_TR_NOOP("invalid layer type for Carbonmask, should be top or bottom"),
      QT_TR_NOOP("wrong value for index on Carbonmask FileFunction, should be an integer")}},
    {K::PeelableSoldermask, F::SideIndex, "Peelablesoldermask", "PeelableSoldermask", {"peelablesoldermask"},
     {QT_TR_NOOP("invalid layer type for PeelableSoldermask, should be top or bottom"),
      QT_TR_NOOP("wrong value for index on PeelableSoldermask FileFunction, should be an integer")}},
    {K::Heatsinkmask, F::SideIndex, "Heatsinkmask", "Heatsinkmask", {"heatsinkmask"},
     {QT_TR_NOOP("invalid layer type for Heatsinkmask, should be top or bottom"),
      QT_TR_NOOP("wrong value for index on Heatsinkmask FileFunction, should be an integer")}},
    {K::Glue, F::Side, "Glue", "Glue", {"glue"},
     {QT_TR_NOOP("invalid layer type for Glue, should be top or bottom")}},
    {K::Paste, F::Side, "Paste", "Paste", {"paste"},
     {QT_TR_NOOP("invalid layer type for Paste, should be top or bottom")}},
    // Both spellings of keep-out choose it.
    {K::KeepOut, F::Side, "Keep-out", "KeepOut", {"keepout", "keep-out"},
     {QT_TR_NOOP("invalid layer type for KeepOut, should be top or bottom")}},
    {K::Pads, F::Side, "Pads", "Pads", {"pads"},
     {QT_TR_NOOP("invalid layer type for Pads, should be top or bottom")}},
    {K::AssemblyDrawing, F::Side, "AssemblyDrawing", "AssemblyDrawing", {"assemblydrawing"},
     {QT_TR_NOOP("invalid layer type for AssemblyDrawing, should be top or bottom")}},
    // No CAM job can choose it: no reader makes one.
    {K::ViaTenting, F::Side, "Viatenting", nullptr},
    {K::Other, F::Description, "Other", "Other", {"other"},
     {QT_TR_NOOP("Invalid Layer description for Other")}},
    {K::OtherDrawing, F::Description, "OtherDrawing", "OtherDrawing", {"otherdrawing"},
     {QT_TR_NOOP("Invalid Layer description for OtherDrawing")}},
    {K::ArrayDrawing, F::Bare, "ArrayDrawing", "ArrayDrawing", {"arraydrawing"}},
    {K::DrillMap, F::Bare, "Drillmap", "drillmap", {"drillmap"}},
    {K::FabricationDrawing, F::Bare, "FabricationDrawing", "FabricationDrawing", {"fabricationdrawing"}},
    {K::Vcut, F::Bare, "Vcut", "Vcut", {"vcut"}},
    {K::ViaFill, F::Bare, "ViaFill", "ViaFill", {"viafill"}},
}};
// clang-format on

constexpr bool RowsFollowTheKinds()
{
  // A missing row is caught as well: std::array fills the tail with zeroed rows, whose kind 0 is
  // Copper and does not match n = 24.
  for (size_t n = 0; n < Rows.size(); ++n)
    if (size_t(Rows[n].kind) != n)
      return false;
  return true;
}
// A kind added after ViaFill goes unnoticed here until GerberX2FileFunctionCount is derived from
// the new last kind.
static_assert(RowsFollowTheKinds(), "row n of the table is the one of kind n");

} // namespace GerberX2FileFunctionText

// The table has static storage, so the reference and pointers to its rows stay valid for the whole
// run.
const std::array<tGerberX2FileFunctionRow, GerberX2FileFunctionCount>& GerberX2FileFunctionRows()
{
  return GerberX2FileFunctionText::Rows;
}

// Here kind is the parameter, which hides the member of that name. That matters because drillType
// is declared, and so initialized, before the member kind. The index is not range-checked: the
// caller must pass a real enumerator.
GerberX2FileFunction::GerberX2FileFunction(eGerberX2FileFunction kind)
    : drillType(GerberX2FileFunctionText::Rows[size_t(kind)].drillType), kind(kind)
{
}

// Appends the fields in the fixed order of the form, as in "Plated,1,4,PTH" for a plated span from
// 1 to 4 without a label. Although const, it is not silent: each call on a contradictory object
// shows its message again.
QString GerberX2FileFunction::GetAttributeValue() const
{
  using namespace GerberX2FileFunctionText;
  const tGerberX2FileFunctionRow& row = Rows[size_t(kind)];
  // The attribute word can differ from the row's name: the keep-out kind starts with "Keep-out",
  // not "KeepOut".
  QString text = QLatin1String(row.attribute);
  switch (row.form) {
  case F::Copper:
    if (layer == 0)
      ShowError(TR(row.writeError));
    // Layer 2, Inner and Signal give "Copper,L2,Inr,Signal"; the type None adds nothing, not even
    // a comma.
    return text + QStringLiteral(",L%1").arg(layer) + SidePart(side) +
           WrittenPart(GerberX2CopperTypeWords, copperType);
  case F::Span:
    text += SpanPart(i, j);
    // A contradicting type is left out rather than written: Plated from 1 to 4 with NPTH and the
    // label Drill gives "Plated,1,4,Drill". Blind and Buried suit both span kinds.
    if (drillType == row.wrongDrillType)
      ShowError(TR(row.writeError));
    else
      text += WrittenPart(GerberX2DrillTypeWords, drillType);
    return text + WrittenPart(GerberX2DrillLabelWords, drillLabel);
  case F::Profile:
    // A new object's plating is NonPlated, so an untouched profile gives "Profile,NP".
    return text + WrittenPart(GerberX2PlatingWords, plating, ",NP");
  case F::SideIndex:
    text += SidePart(side);
    // Bottom with index 2 gives "Soldermask,Bot,2", while top with index 0 stays "Soldermask,Top".
    return index == 0 ? text : text + QStringLiteral(",%1").arg(index);
  case F::Side:
    // An index set on such an object is ignored.
    return text + SidePart(side);
  case F::Description:
    // The description goes in unchanged; an empty one still leaves the comma, as in "Other,".
    return text + QLatin1Char(',') + description;
  case F::Bare:
    break;
  }
  return text;
}
