#include "editor/palettes.h"

void LoadPalettes()
{
  // The editors' palette tables and their settings come with the editor windows.
}
