#include "cam_ui/mfgpreviewcolors.h"

void cMfgPreviewColors::SetColor(const QString& keyword, const QColor& colour)
{
  const QString key = keyword.toUpper();
  if (key == QLatin1String("SOLDERMASKCOLOR"))
    SetSolderMaskColor(colour);
  else if (key == QLatin1String("SILKSCREENCOLOR"))
    SetSilkscreenColor(colour);
  else if (key == QLatin1String("BACKGROUNDCOLOR"))
    SetBackgroundColor(colour);
  else if (key == QLatin1String("COPPERCOLOR"))
    SetCopperColor(colour);
  else if (key == QLatin1String("SUBSTRATECOLOR"))
    SetSubstrateColor(colour);
}
