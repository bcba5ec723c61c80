#include "legacy/legacyconv.h"

#include "kelvoassert.h"
#include "legacy/legacyobjects.h"
#include "legacy/legacyreader.h"
#include "legacy/updatereport.h"
#include "legacy/xmldrawing.h"
#include "messages.h"

#include <QDir>
#include <QTextStream>

bool ConvertLegacyDrawing(QTextStream& stream, const QString& path, QString& report, bool forOutput)
{
  using namespace Update60Functions;
  SetSupplyLayerObjectsFound(false);
  cUpdateReport updateReport;
  DrawingObject drawing;
  if (!ReadLegacyFile(drawing, path, forOutput))
    return false;
  if (!drawing.GetLibrary()) {
    // Boards and schematics read and check, but are not written as designs yet:
    // saying so beats a drawing that silently misses what the conversion would have
    // brought over.
    ShowError(TR("The file %1\nis in the older binary format, which this version can't read yet.")
                .arg(QDir::toNativeSeparators(path)));
    return false;
  }
  // The text is made aside first, so that a drawing refused while it is written
  // leaves the caller's stream as it was.
  QString text;
  if (!WriteConvertedDocument(drawing, text)) {
    ShowConversionError(TR("Inconsistent data in file %1!").arg(path));
    return false;
  }
  stream << text;
  report = BuildUpdateReport(updateReport.lines, tDrawingRec(*drawing.record).Version());
  return true;
}

QString ReadLegacyDescription(const QString& path)
{
  Q_UNUSED(path);
  return QString();
}

bool ScanLegacyLibraryFile(const QString& path, cLbrTocLibrary& library)
{
  Q_UNUSED(path);
  Q_UNUSED(library);
  return false;
}
