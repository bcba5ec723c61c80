/*
 * Turns a written drawing back into an object tree, records first and trailing blocks second, and
 * supplies a store that can refuse blocks and a text form of contact maps for comparison.
 */
#include "legacyloading.h"

#include "files.h"
#include "legacy/connecttables.h"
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
  // The drawing's record can be bound only once the store holds it.
  drawing.record = drawing.FirstRecord();
  drawing.path = path;
  drawing.name = StripFileExtension(GetFileNamePart(path));
  LongStrings().Reset();
  return ReadTrailingBlocks(file, drawing);
}

tPrimitive* cTightDrawing::NewArray(int capacity)
{
  if (noMoreArrays || capacity > 21)
    return nullptr;
  return DrawingObject::NewArray(capacity);
}

QString ContactMapText(const cContactMap& map)
{
  QStringList entries;
  // Contacts count from 1, so the bound is inclusive.
  for (int contact = 1; contact <= map.Count(); ++contact) {
    int gate = 0, pin = 0;
    if (map.Get(contact, gate, pin))
      entries.append(QStringLiteral("%1>%2.%3").arg(contact).arg(gate).arg(pin));
  }
  return entries.join(QLatin1Char(' '));
}
