// Loads a drawing written by the file writer as the reader does, up to the update
// chain: records and trailing blocks, no updates and no clean-ups.
#pragma once

#include "legacyfilewriter.h"

#include <QString>

namespace Update60Functions {
class DrawingObject;
}

bool LoadWrittenDrawing(Update60Functions::DrawingObject& drawing, const cLegacyFileWriter& writer, const QString& path);
