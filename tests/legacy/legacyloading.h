// Loads a drawing written by the file writer as the reader does, up to the update
// chain: records and trailing blocks, no updates and no clean-ups.
#pragma once

#include "legacy/legacyobjects.h"
#include "legacyfilewriter.h"

#include <QString>

namespace Update60Functions {
class cContactMap;
}

bool LoadWrittenDrawing(Update60Functions::DrawingObject& drawing, const cLegacyFileWriter& writer, const QString& path);

// A drawing whose store takes blocks of at most 21 records and can be told to get no
// more: for the edits that must keep the drawing as it was when the store is full.
class cTightDrawing : public Update60Functions::DrawingObject {
public:
  bool noMoreArrays = false;

protected:
  Update60Functions::tPrimitive* NewArray(int capacity) override;
};

// A device's contact map as "contact>gate.pin" entries separated by blanks, contacts
// without a pin left out.
QString ContactMapText(const Update60Functions::cContactMap& map);
