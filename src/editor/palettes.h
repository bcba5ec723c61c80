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

// The three display palettes (0 black, 1 white, 2 coloured background), 128 ARGB
// entries each: 0 to 63 the colours layers refer to (0 the background), 64 + n the
// highlight colour of entry n. Dialogs read and write the table in place; it starts
// with the program's default colours.
extern QRgb DisplayPalettes[3][128];

// Entry index of a palette, alpha included; with highlight the entry's highlight
// variant, unless the highlight value is 0. Outside the table: opaque black.
QColor PaletteColor(int palette, int index, bool highlight);
// The colour an output sees: monochrome output knows only its background (index 0)
// and one ink, black on white and white on black.
QColor PaletteColorFor(int index, int palette, bool monochrome, bool highlight);
// The highlight variant of a colour from the program's highlight options: with high
// contrast the hue turned by the hue value at full saturation and brightness, else
// the hue turned by 10 degrees at full saturation, made lighter by the highlight value
// in percent. Greyish colours keep their hue, and with high contrast stay as they are.
QRgb HighlightColor(QRgb colour);
// Entries 64 to 127 of the three palettes from their entries 0 to 63, then saved.
void RecomputeHighlightColours();
// The number of layer fill patterns: 0 and 16 empty, 1 solid, the others hatchings.
enum : int { FillPatternCount = 17 };
// The 8 x 8 bitmap of a fill pattern; an index outside the table gives the empty one.
// Each row is a byte, read from bit 0 as the leftmost pixel unless msbFirst; a scale
// above 1 enlarges every pattern pixel to scale x scale (printers whose pixels are
// too small for the pattern to show).
QBitmap MakeFillPattern(int index, bool msbFirst, int scale);
// The swatch of a layer on a palette's background: the square filled with entry 0,
// then drawn with a pen of the layer colour and a brush of it in the fill pattern.
QPixmap MakeLayerSwatch(int size, int colourIndex, int fillIndex, int palette);
// Writes the three palettes, 128 entries each, as "Palette.<p>.<n>" = "0x%06X", and
// raises the palettes-saved flag.
void SavePalettes();
// Whether the palettes were saved since the flag was last cleared; the SET command
// redraws its canvas when they were.
bool ArePalettesSaved();
void ClearPalettesSaved();
