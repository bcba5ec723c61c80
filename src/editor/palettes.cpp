/*
 * Keeps the three colour tables of the editors and makes colours, fill bitmaps and layer swatches
 * from them. The tables start with built-in defaults during static initialisation; LoadPalettes
 * then replaces entries 0 to 63 from the settings store, and SavePalettes writes everything back.
 * Entries 64 to 127 are always computed from the lower half, so code that changes a lower entry or
 * a highlight option must call RecomputeHighlightColours to bring them up to date.
 */
#include "editor/palettes.h"

#include "kelvorc.h"
#include "optionvariables.h"

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QTransform>
#include <algorithm>


namespace Palettes {
// Entries 0 to 63 of the three palettes; the highlight half is derived.
const QRgb Defaults[3][64] = {
    {0xFF000000, 0xCC0696D7, 0xCC3DDC97, 0xCC32C8C8, 0xCCC90D0C, 0xCCFFBA08, 0xCCC8C832, 0xCCC8C8C8,
     0xB4282828, 0xB40000FF, 0xB400FF00, 0xB400FFFF, 0xCCFF0000, 0xCCFF00FF, 0xCCFFCD07, 0xCCAFD134,
     0xCCFFE74C, 0xCC91D178, 0xCCFFDDA1, 0xCC5FAD56, 0xCC00BFB2, 0xCC65DEF1, 0xCCC55EA3, 0xCCF56416,
     0xCCEEC643, 0xCC5E897C, 0xCC6F45B4, 0xCC516363, 0xCCD6A2AD, 0xCCEF476F, 0xCCD4DCFF, 0xCCAFD134,
     0xC8996699, 0xC8CC9999, 0xC8CC6666, 0xC8660033, 0xC8663366, 0xC8996666, 0xC8336699, 0xC8339999,
     0xC8CC99CC, 0xC8FFCCCC, 0xC8FF9999, 0xC8990033, 0xC8996699, 0xC8CC9999, 0xC86699CC, 0xC866CCCC,
     0xC8FBAF5D, 0xC8AFD134, 0x64666666, 0xCCC8C8C8, 0xC87E7E7E, 0xC8969696, 0xC8969696, 0xC8969696,
     0x00646464, 0x00C8C8C8, 0xC8E3E3E3, 0xC8D62525, 0xC839D437, 0xC8E6E600, 0xC82C7BCE, 0xC89526DE},
    {0xFFFFFFFF, 0xCC0696D7, 0xCC0DAB76, 0xB432C8C8, 0xCCC90D0C, 0xCCFFBA08, 0xBBC8C832, 0xBB808080,
     0xB4282828, 0xCC8252C2, 0xB400FF00, 0xB400FFFF, 0xB4FF0000, 0xB4FF00FF, 0xCCFFCD07, 0xCCAFD134,
     0xCCFFE74C, 0xCC91D178, 0xCCFFDDA1, 0xCC5FAD56, 0xCC00BFB2, 0xCC65DEF1, 0xCCC55EA3, 0xCCF56416,
     0xCCEEC643, 0xCC5E897C, 0xCC6F45B4, 0xCC516363, 0xCCD6A2AD, 0xCCEF476F, 0xCCD4DCFF, 0xCCAFD134,
     0xC8996699, 0xC8CC9999, 0xC8CC6666, 0xC8660033, 0xC8663366, 0xC8996666, 0xC8336699, 0xC8339999,
     0xC8CC99CC, 0xC8FFCCCC, 0xC8FF9999, 0xC8990033, 0xC8996699, 0xC8CC9999, 0xC86699CC, 0xC866CCCC,
     0xC8FBAF5D, 0xCC282828, 0xB4B4B4B4, 0x48C0C0C0, 0xC87E7E7E, 0xC8969696, 0xC8969696, 0xC8969696,
     0xC8FDC689, 0xC8D9FF3D, 0xC8E3E3E3, 0xC8D62525, 0xC839D437, 0xC8E6E600, 0xC82C7BCE, 0xC89526DE},
    {0xFFF6F4D2, 0xCC0696D7, 0xCC0DAB76, 0xB432C8C8, 0xCCC90D0C, 0xCCFFBA08, 0xBBC8C832, 0xBB808080,
     0xB4282828, 0xCC8252C2, 0xB400FF00, 0xB400FFFF, 0xB4FF0000, 0xB4FF00FF, 0xCCFFCD07, 0xCCAFD134,
     0xCCFFE74C, 0xCC91D178, 0xCCFFDDA1, 0xCC5FAD56, 0xCC00BFB2, 0xCC65DEF1, 0xCCC55EA3, 0xCCF56416,
     0xCCEEC643, 0xCC5E897C, 0xCC6F45B4, 0xCC516363, 0xCCD6A2AD, 0xCCEF476F, 0xCCD4DCFF, 0xCCAFD134,
     0xC8996699, 0xC8CC9999, 0xC8CC6666, 0xC8660033, 0xC8663366, 0xC8996666, 0xC8336699, 0xC8339999,
     0xC8CC99CC, 0xC8FFCCCC, 0xC8FF9999, 0xC8990033, 0xC8996699, 0xC8CC9999, 0xC86699CC, 0xC866CCCC,
     0xC8FBAF5D, 0xC8AFD134, 0x32666666, 0xCCC8C8C8, 0xC87E7E7E, 0xC8969696, 0xC8969696, 0xC8969696,
     0xC8FDC689, 0xC8D9FF3D, 0xC8E3E3E3, 0xC8D62525, 0xC839D437, 0xC8E6E600, 0xC82C7BCE, 0xC89526DE},
};

const uchar FillPatterns[FillPatternCount][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}, {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},
    {0x1C, 0x0E, 0x07, 0x83, 0xC1, 0xE0, 0x70, 0x38}, {0x38, 0x70, 0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C},
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, {0xFF, 0x11, 0x11, 0x11, 0xFF, 0x11, 0x11, 0x11},
    {0x18, 0x24, 0x42, 0x81, 0x81, 0x42, 0x24, 0x18}, {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA},
    {0x01, 0x00, 0x10, 0x00, 0x01, 0x00, 0x10, 0x00}, {0x11, 0x00, 0x44, 0x00, 0x11, 0x00, 0x44, 0x00},
    {0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00}, {0x55, 0x00, 0x55, 0x00, 0x55, 0x00, 0x55, 0x00},
    {0x00, 0x55, 0x00, 0x55, 0x00, 0x55, 0x00, 0x55}, {0x00, 0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0xAA},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
};

// Hue turned by 10 degrees (with high contrast by the hue value, at full brightness),
// full saturation; without high contrast lighter by the factor in percent. Greyish
// colours stay as they are.
QRgb Highlight(QRgb colour, int lighterPercent, bool highContrast = false, int hueValue = 0)
{
  // The alpha of the source is not carried over: a turned colour comes out opaque, while a greyish
  // one is returned unchanged, alpha included.
  const QColor source = QColor::fromRgba(colour);
  int hue = 0, saturation = 0, value = 0;
  source.getHsv(&hue, &saturation, &value);
  // Saturation runs from 0 to 255. Pure greys have saturation 0 and hue -1, so they leave here and
  // never get a made-up hue.
  if (saturation <= 15)
    return colour;
  if (highContrast) {
    // Hue 350 with a hue value of 30 gives 380, which wraps to 20. Only one turn is taken off; the
    // clamp keeps larger shifts within 0 to 359, the range fromHsv accepts.
    int turned = std::max(hue, 0) + hueValue;
    if (turned < 0)
      turned += 360;
    else if (turned >= 360)
      turned -= 360;
    return QColor::fromHsv(std::clamp(turned, 0, 359), 255, 255, 255).rgba();
  }
  // Hue 355 becomes 365 % 360 = 5. The brightness is kept and then scaled by lighter: value 100
  // with 128 percent gives 128.
  return QColor::fromHsv((std::max(hue, 0) + 10) % 360, 255, value, 255).lighter(lighterPercent).rgba();
}

// Raised by each SavePalettes, so by RecomputeHighlightColours too, and lowered only by
// ClearPalettesSaved.
bool palettesSaved = false;

// Filled before main without the settings, which may not exist yet.
struct cInitialTable {
  cInitialTable()
  {
    for (int palette = 0; palette < 3; ++palette)
      for (int entry = 0; entry < 64; ++entry) {
        DisplayPalettes[palette][entry] = Defaults[palette][entry];
        // Uses a fixed 128 percent instead of HighlightColor, which would read OptionVariables
        // during static initialisation.
        DisplayPalettes[palette][entry + 64] = Highlight(Defaults[palette][entry], 128);
      }
  }
};
}  // namespace Palettes

// A plain array, zero-filled before any constructor runs, so the table object below can write into
// it. Static initialisers of other source files may still find zeros here.
QRgb DisplayPalettes[3][128];

namespace Palettes {
// After the table itself, in this file.
const cInitialTable initialTable;
}  // namespace Palettes

QColor PaletteColor(int palette, int index, bool highlight)
{
  // Index 15 with highlight reads entry 79. An index from 64 up already names a highlight entry
  // and is not moved again, which keeps the access inside the 128 entries.
  if (palette < 0 || palette > 2 || index < 0 || index > 127)
    return QColor(Qt::black);
  // A highlight value of 0 switches highlighting off altogether.
  if (highlight && OptionVariables.highlightValue > 0 && index < 64)
    index += 64;
  return QColor::fromRgba(DisplayPalettes[palette][index]);
}

QColor PaletteColorFor(int index, int palette, bool monochrome, bool highlight)
{
  if (!monochrome)
    return PaletteColor(palette, index, highlight);
  // Palette 0 gives black for index 0 and white for the rest; the other palettes give white for
  // index 0 and black for the rest. Highlighting has no effect in monochrome.
  const bool background = index == 0;
  const bool blackBackground = palette == 0;
  return QColor(background == blackBackground ? Qt::black : Qt::white);
}

QRgb HighlightColor(QRgb colour)
{
  return Palettes::Highlight(colour, OptionVariables.highlightValue, OptionVariables.highContrast,
                             OptionVariables.hueValue);
}

void LoadPalettes()
{
  for (int palette = 0; palette < 3; ++palette) {
    // Set as soon as one stored value of this palette has alpha bits: "0xB4282828" sets it,
    // "0x282828" does not. From then on alpha 0 in this palette counts as intended and is left
    // alone. Built-in defaults do not set it.
    bool withAlpha = false;
    for (int entry = 0; entry < 64; ++entry) {
      const QString text = KelvoRc.GetStringWithDefault(QStringLiteral("Palette.%1.%2").arg(palette).arg(entry), "");
      QRgb value = Palettes::Defaults[palette][entry];
      if (!text.isEmpty() && !(palette == 1 && entry == 0)) {
        QString digits = text.trimmed();
        if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
          digits = digits.mid(2);
        bool ok = false;
        value = digits.toUInt(&ok, 16);
        // Text that is not a hexadecimal number counts as 0, that is black without alpha.
        if (!ok)
          value = 0;
        withAlpha = withAlpha || value > 0xFFFFFFu;
      }
      DisplayPalettes[palette][entry] = value;
      DisplayPalettes[palette][entry + 64] = HighlightColor(value);
    }
    // Colours stored before the alpha channel existed get the usual transparency.
    if (!withAlpha)
      for (int entry = 1; entry < 128; ++entry) {
        // Runs through the highlight half as well, because greyish highlights are copies that also
        // have alpha 0. Since the alpha bits are clear, the OR simply sets them: 0x00282828
        // becomes 0xB4282828.
        QRgb& value = DisplayPalettes[palette][entry];
        if (qAlpha(value) == 0)
          value |= entry == 50 ? 0x64000000u : 0xB4000000u;
      }
    // The background is made opaque whatever was stored; the loop above leaves entry 0 out.
    DisplayPalettes[palette][0] |= 0xFF000000u;
  }
}

void RecomputeHighlightColours()
{
  // Works from the table in memory, not from the settings, so colours edited in place are included
  // and saved with the result.
  for (int palette = 0; palette < 3; ++palette)
    for (int entry = 0; entry < 64; ++entry)
      DisplayPalettes[palette][entry + 64] = HighlightColor(DisplayPalettes[palette][entry]);
  SavePalettes();
}

QBitmap MakeFillPattern(int index, bool msbFirst, int scale)
{
  const int pattern = index >= 0 && index < FillPatternCount ? index : 0;
  QBitmap bitmap = QBitmap::fromData(QSize(8, 8), Palettes::FillPatterns[pattern],
                                     msbFirst ? QImage::Format_Mono : QImage::Format_MonoLSB);
  // The default transformation does not smooth, so pattern pixels stay sharp: scale 3 turns 8 x 8
  // into 24 x 24. A scale of 1 or less leaves the bitmap as it is.
  if (scale > 1)
    bitmap = bitmap.transformed(QTransform::fromScale(scale, scale));
  return bitmap;
}

QPixmap MakeLayerSwatch(int size, int colourIndex, int fillIndex, int palette)
{
  // The new image has undefined pixels. For size 16 the fill covers 0 to 14 and the outline drawn
  // below reaches 15, so the two together cover the whole square.
  QImage image(size, size, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.fillRect(QRect(0, 0, size - 1, size - 1), PaletteColor(palette, 0, false));
  QColor colour = PaletteColor(palette, colourIndex, false);
  // Layer colours are mostly translucent; made opaque, the swatch shows the pure colour instead of
  // a mix with the background.
  colour.setAlpha(255);
  painter.setPen(QPen(colour, 0));
  painter.setBrush(QBrush(colour, MakeFillPattern(fillIndex, false, 1)));
  painter.drawRect(QRect(0, 0, size - 1, size - 1));
  painter.end();
  return QPixmap::fromImage(image);
}

void SavePalettes()
{
  // Six digits are the minimum, not the limit: 0xFF000000 is written with eight, while 0x00646464
  // becomes "0x646464". LoadPalettes reads back only entries 0 to 63 and derives the rest again.
  for (int palette = 0; palette < 3; ++palette)
    for (int entry = 0; entry < 128; ++entry)
      KelvoRc.Set(QStringLiteral("Palette.%1.%2").arg(palette).arg(entry),
                  QString::asprintf("0x%06X", unsigned(DisplayPalettes[palette][entry])));
  Palettes::palettesSaved = true;
}

bool ArePalettesSaved()
{
  return Palettes::palettesSaved;
}

void ClearPalettesSaved()
{
  Palettes::palettesSaved = false;
}
