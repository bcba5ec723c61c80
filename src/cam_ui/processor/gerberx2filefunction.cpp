#include "cam_ui/processor/gerberx2filefunction.h"

#include "kelvoassert.h"
#include "messages.h"

#include <QLatin1String>

const std::map<QString, eGerberX2Side>& GerberX2SideWords()
{
  static const std::map<QString, eGerberX2Side> words{{QStringLiteral("top"), eGerberX2Side::Top},
                                                      {QStringLiteral("inner"), eGerberX2Side::Inner},
                                                      {QStringLiteral("bottom"), eGerberX2Side::Bottom}};
  return words;
}

const std::map<QString, eGerberX2CopperType>& GerberX2CopperTypeWords()
{
  static const std::map<QString, eGerberX2CopperType> words{
      {QStringLiteral("plane"), eGerberX2CopperType::Plane},
      {QStringLiteral("signal"), eGerberX2CopperType::Signal},
      {QStringLiteral("mixed"), eGerberX2CopperType::Mixed},
      {QStringLiteral("hatched"), eGerberX2CopperType::Hatched},
      {QStringLiteral("none"), eGerberX2CopperType::None}};
  return words;
}

const std::map<QString, eGerberX2DrillType>& GerberX2DrillTypeWords()
{
  static const std::map<QString, eGerberX2DrillType> words{
      {QStringLiteral("npth"), eGerberX2DrillType::NPTH},
      {QStringLiteral("pth"), eGerberX2DrillType::PTH},
      {QStringLiteral("blind"), eGerberX2DrillType::Blind},
      {QStringLiteral("buried"), eGerberX2DrillType::Buried}};
  return words;
}

const std::map<QString, eGerberX2DrillLabel>& GerberX2DrillLabelWords()
{
  static const std::map<QString, eGerberX2DrillLabel> words{
      {QStringLiteral("drill"), eGerberX2DrillLabel::Drill},
      {QStringLiteral("route"), eGerberX2DrillLabel::Route},
      {QStringLiteral("mixed"), eGerberX2DrillLabel::Mixed},
      {QStringLiteral("none"), eGerberX2DrillLabel::None}};
  return words;
}

const std::map<QString, eGerberX2Plating>& GerberX2PlatingWords()
{
  static const std::map<QString, eGerberX2Plating> words{
      {QStringLiteral("non-plated"), eGerberX2Plating::NonPlated},
      {QStringLiteral("plated"), eGerberX2Plating::Plated}};
  return words;
}

namespace GerberX2FileFunctionText {

QString SidePart(eGerberX2Side side)
{
  switch (side) {
  case eGerberX2Side::Top:
    return QStringLiteral(",Top");
  case eGerberX2Side::Inner:
    return QStringLiteral(",Inr");
  case eGerberX2Side::Bottom:
    break;
  }
  return QStringLiteral(",Bot");
}

QString IndexedSide(const char* word, eGerberX2Side side, uint8_t index)
{
  QString text = QLatin1String(word) + SidePart(side);
  if (index != 0)
    text += QStringLiteral(",%1").arg(index);
  return text;
}

QString LabelPart(eGerberX2DrillLabel label)
{
  switch (label) {
  case eGerberX2DrillLabel::Drill:
    return QStringLiteral(",Drill");
  case eGerberX2DrillLabel::Route:
    return QStringLiteral(",Route");
  case eGerberX2DrillLabel::Mixed:
    return QStringLiteral(",Mixed");
  case eGerberX2DrillLabel::None:
    break;
  }
  return QString();
}

// A span with a layer index 0 names no layer; the file is still written.
QString SpanPart(uint8_t i, uint8_t j)
{
  if (i == 0 || j == 0)
    ShowError(TR("Plated layer indices should be strictly positive"));
  return QStringLiteral(",%1,%2").arg(i).arg(j);
}

} // namespace GerberX2FileFunctionText

QString GerberX2FileFunctionCopper::GetAttributeValue() const
{
  using namespace GerberX2FileFunctionText;
  if (layer == 0)
    ShowError(TR("Copper layer index must be strictly larger than 0."));
  QString text = QStringLiteral("Copper,L%1").arg(layer) + SidePart(side);
  switch (copperType) {
  case eGerberX2CopperType::Plane:
    return text + QStringLiteral(",Plane");
  case eGerberX2CopperType::Signal:
    return text + QStringLiteral(",Signal");
  case eGerberX2CopperType::Mixed:
    return text + QStringLiteral(",Mixed");
  case eGerberX2CopperType::Hatched:
    return text + QStringLiteral(",Hatched");
  case eGerberX2CopperType::None:
    break;
  }
  return text;
}

QString GerberX2FileFunctionPlated::GetAttributeValue() const
{
  using namespace GerberX2FileFunctionText;
  QString text = QStringLiteral("Plated") + SpanPart(i, j);
  switch (drillType) {
  case eGerberX2DrillType::NPTH:
    ShowError(TR("Plated layer drill type should be PTH, Blind or Buried."));
    break;
  case eGerberX2DrillType::PTH:
    text += QStringLiteral(",PTH");
    break;
  case eGerberX2DrillType::Blind:
    text += QStringLiteral(",Blind");
    break;
  case eGerberX2DrillType::Buried:
    text += QStringLiteral(",Buried");
    break;
  }
  return text + LabelPart(drillLabel);
}

QString GerberX2FileFunctionNonPlated::GetAttributeValue() const
{
  using namespace GerberX2FileFunctionText;
  QString text = QStringLiteral("NonPlated") + SpanPart(i, j);
  switch (drillType) {
  case eGerberX2DrillType::PTH:
    ShowError(TR("Non-plated layer drill type should be NPTH, Blind or Buried."));
    break;
  case eGerberX2DrillType::NPTH:
    text += QStringLiteral(",NPTH");
    break;
  case eGerberX2DrillType::Blind:
    text += QStringLiteral(",Blind");
    break;
  case eGerberX2DrillType::Buried:
    text += QStringLiteral(",Buried");
    break;
  }
  return text + LabelPart(drillLabel);
}

QString GerberX2FileFunctionProfile::GetAttributeValue() const
{
  return plating == eGerberX2Plating::Plated ? QStringLiteral("Profile,P") : QStringLiteral("Profile,NP");
}

QString GerberX2FileFunctionSoldermask::GetAttributeValue() const
{
  using namespace GerberX2FileFunctionText;
  return IndexedSide("Soldermask", side, index);
}

QString GerberX2FileFunctionLegend::GetAttributeValue() const
{
  using namespace GerberX2FileFunctionText;
  return IndexedSide("Legend", side, index);
}

QString GerberX2FileFunctionGoldmask::GetAttributeValue() const
{
  using namespace GerberX2FileFunctionText;
  return IndexedSide("Goldmask", side, index);
}

QString GerberX2FileFunctionSilvermask::GetAttributeValue() const
{
  using namespace GerberX2FileFunctionText;
  return IndexedSide("Silvermask", side, index);
}

QString GerberX2FileFunctionTinmask::GetAttributeValue() const
{
  using namespace GerberX2FileFunctionText;
  return IndexedSide("Tinmask", side, index);
}

QString GerberX2FileFunctionCarbonmask::GetAttributeValue() const
{
  using namespace GerberX2FileFunctionText;
  return IndexedSide("Carbonmask", side, index);
}

QString GerberX2FileFunctionPeelableSoldermask::GetAttributeValue() const
{
  using namespace GerberX2FileFunctionText;
  return IndexedSide("Peelablesoldermask", side, index);
}

QString GerberX2FileFunctionHeatsinkmask::GetAttributeValue() const
{
  using namespace GerberX2FileFunctionText;
  return IndexedSide("Heatsinkmask", side, index);
}

QString GerberX2FileFunctionGlue::GetAttributeValue() const
{
  using namespace GerberX2FileFunctionText;
  return QStringLiteral("Glue") + SidePart(side);
}

QString GerberX2FileFunctionPaste::GetAttributeValue() const
{
  using namespace GerberX2FileFunctionText;
  return QStringLiteral("Paste") + SidePart(side);
}

QString GerberX2FileFunctionKeepOut::GetAttributeValue() const
{
  using namespace GerberX2FileFunctionText;
  return QStringLiteral("Keep-out") + SidePart(side);
}

QString GerberX2FileFunctionPads::GetAttributeValue() const
{
  using namespace GerberX2FileFunctionText;
  return QStringLiteral("Pads") + SidePart(side);
}

QString GerberX2FileFunctionAssemblyDrawing::GetAttributeValue() const
{
  using namespace GerberX2FileFunctionText;
  return QStringLiteral("AssemblyDrawing") + SidePart(side);
}

QString GerberX2FileFunctionViaTenting::GetAttributeValue() const
{
  using namespace GerberX2FileFunctionText;
  return QStringLiteral("Viatenting") + SidePart(side);
}

QString GerberX2FileFunctionOther::GetAttributeValue() const
{
  return QStringLiteral("Other,") + description;
}

QString GerberX2FileFunctionOtherDrawing::GetAttributeValue() const
{
  return QStringLiteral("OtherDrawing,") + description;
}

QString GerberX2FileFunctionArrayDrawing::GetAttributeValue() const
{
  return QStringLiteral("ArrayDrawing");
}

QString GerberX2FileFunctionDrillMap::GetAttributeValue() const
{
  return QStringLiteral("Drillmap");
}

QString GerberX2FileFunctionFabricationDrawing::GetAttributeValue() const
{
  return QStringLiteral("FabricationDrawing");
}

QString GerberX2FileFunctionVcut::GetAttributeValue() const
{
  return QStringLiteral("Vcut");
}

QString GerberX2FileFunctionViaFill::GetAttributeValue() const
{
  return QStringLiteral("ViaFill");
}
