// The colour palettes of the editors.
#pragma once

// Reads the palettes from the settings store into the program-wide tables; called
// once at start-up before any window exists.
void LoadPalettes();
