// The colour palettes of the editors.
#pragma once

#include <QBitmap>
#include <QBrush>
#include <QColor>
#include <QPixmap>
#include <QVector>
#include <QtGlobal>

// Reads the palettes from the settings store into the program-wide tables; called
// once at start-up before any window exists. Entries 0 to 63 come from the settings
// (the white palette's background always stays white), the highlight half is derived.
// Values written before colours had an alpha channel get the usual transparency.
void LoadPalettes();

// A window's palette: entry 0 is the background, the others the layer colours by
// colour index.
using cPalette = QVector<QColor>;
// The palette of windows with a white background.
const cPalette& GetDefaultPalette();

// A brush of the colour in a layer fill pattern (0 none, 1 solid, the others
// hatchings; an unknown number gives a dense dot pattern).
QBrush MakePatternBrush(int fillIndex, const QColor& colour);

// A square sample of a layer: its colour in its fill pattern (0 none, 1 solid, the
// others hatchings) on the palette's background. A colour index outside the palette
// paints black.
QPixmap MakeLayerSwatch(int size, int colourIndex, int fillIndex, const cPalette& palette);

// The three display palettes (0 black, 1 white, 2 coloured background), 128 ARGB
// entries each: 0 to 63 the colours layers refer to (0 the background), 64 + n the
// highlight colour of entry n. Dialogs read and write the table in place; it starts
// with the program's default colours.
extern QRgb DisplayPalettes[3][128];

// Entry index of a palette, alpha included.
QColor GetPaletteColor(int index, int palette);
// The highlight variant of a colour from the program's highlight options: with high
// contrast the hue turned by the hue value at full saturation and brightness, else
// the hue turned by 10 degrees at full saturation, made lighter by the highlight value
// in percent. Greyish colours keep their hue, and with high contrast stay as they are.
QRgb HighlightColor(QRgb colour);
// The same for a colour of a palette; the palette does not change the result.
QRgb MakeHighlightColor(QRgb colour, int palette);
// Entries 64 to 127 of the three palettes from their entries 0 to 63, then saved.
void RecomputeHighlightColours();
// The 8 x 8 bitmap of a fill style (0 none, 1 solid, 2 to 15 patterns), bit 0 of each
// row's byte the leftmost pixel.
QBitmap GetFillPattern(int fillStyle);
// The swatch of a layer on a palette's background: the square filled with entry 0,
// then drawn with a pen of the layer colour and a brush of it in the fill pattern.
QPixmap MakeLayerSwatch(int size, int colourIndex, int fillStyle, int palette);
// Writes the three palettes, 128 entries each, as "Palette.<p>.<n>" = "0x%06X", and
// raises the palettes-saved flag.
void SavePalettes();
// Whether the palettes were saved since the flag was last cleared; the SET command
// redraws its canvas when they were.
bool ArePalettesSaved();
void ClearPalettesSaved();
