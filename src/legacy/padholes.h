// Pads and vias of older drawings whose diameter is not larger than their drill
// become holes of that drill at their place; pads that something is connected to
// stay and are listed instead.
#pragma once

namespace Update60Functions {

class DrawingObject;
class LibraryObject;
struct tUpdateProgress;

// The board's package pads and signal vias, or the package pads of every library of
// the schematic or of the library drawing. Always true.
bool ReplaceBadPadsAndVias(tUpdateProgress& progress, DrawingObject& drawing);
// The package pads of one library; a pad that a device's table connects to a pin
// stays. Always true.
bool ReplaceBadLibraryPads(tUpdateProgress& progress, LibraryObject& library);

} // namespace Update60Functions
