// The colour palettes of the editors.
#pragma once

#include <QBrush>
#include <QColor>
#include <QPixmap>
#include <QVector>

// Reads the palettes from the settings store into the program-wide tables; called
// once at start-up before any window exists.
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
