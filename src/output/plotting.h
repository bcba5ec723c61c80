// Legacy plot runs of the CAM processor.
#pragma once

#include "model/layerset.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <memory>

class cPlotDevice;

// The layers of a span packed in one byte: from (low four bits + 1) to (high four
// bits + 1); 0xF0 gives layers 1 to 16.
cLayerSet GetLayerSpanSet(uint8_t span);

// The device of the description file's section labelled name (in any case), of the
// class its first parameter "Type" names and filled from the rest of the section.
// Values the section gives to CAM options stay behind those set at the source level
// given or above. Null when the file cannot be read; every other failure is shown.
std::unique_ptr<cPlotDevice> CreatePlotDevice(const QString& descriptionFile, const QString& name, int level);

// With the command line's device "?": prints "Available CAM device drivers:", an empty
// line and one line per device of "kelvo.def" (name in 16 columns, its long
// description), sorted by name; true. Otherwise false without output.
bool ListLegacyCamDevices();
// The same list from a description file to a stream; false when it cannot be read.
bool WriteLegacyCamDeviceList(const QString& descriptionFile, std::FILE* output);
// Runs the command line's legacy device on its drawing file: 0 on success, 2 on any
// failure (reported here).
int RunLegacyCamDevice();
