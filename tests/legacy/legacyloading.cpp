#include "legacyloading.h"

#include "files.h"
#include "legacy/legacyobjects.h"
#include "legacy/legacyreader.h"
#include "legacy/updatereport.h"

using namespace Update60Functions;

bool LoadWrittenDrawing(DrawingObject& drawing, const cLegacyFileWriter& writer, const QString& path)
{
  if (!writer.Write(path))
    return false;
  cFile file(path, "rb");
  if (!file.stream || !LoadLegacyRecords(file, drawing, path))
    return false;
  drawing.record = drawing.FirstRecord();
  drawing.path = path;
  drawing.name = StripFileExtension(GetFileNamePart(path));
  LongStrings().Reset();
  return ReadTrailingBlocks(file, drawing);
}
