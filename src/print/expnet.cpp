/*
 * Gives the export writers column padding and local 8-bit output to a stream.
 */
#include "print/expnet.h"

#include <QString>

QString ExportText::Padded(const QString& text, int width)
{
  return text.leftJustified(width, QLatin1Char(' '));
}

void ExportText::Put(std::FILE* file, const QString& text)
{
  std::fputs(text.toLocal8Bit().constData(), file);
}
