#include "legacy/legacyconv.h"

#include "kelvoassert.h"
#include "legacy/legacyobjects.h"
#include "legacy/legacyreader.h"
#include "legacy/updatereport.h"
#include "messages.h"

#include <QDir>

bool ConvertLegacyDrawing(QTextStream& stream, const QString& path, QString& report, bool forOutput)
{
  Q_UNUSED(stream);
  Q_UNUSED(report);
  Update60Functions::cUpdateReport updateReport;
  Update60Functions::DrawingObject drawing;
  if (!Update60Functions::ReadLegacyFile(drawing, path, forOutput))
    return false;
  // The records read and check, but the drawing is not written as a design yet:
  // saying so beats a drawing that silently misses what the conversion would have
  // brought over.
  ShowError(TR("The file %1\nis in the older binary format, which this version can't read yet.")
              .arg(QDir::toNativeSeparators(path)));
  return false;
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
