// The check every test makes of a design file a command wrote: the program's own
// reader opens it again, so that a command writing a file the program refuses fails.
#pragma once

#include "file_contents.h"

#include "model/drawfile.h"
#include "model/o_drawin.h"

#include <QString>
#include <gtest/gtest.h>

#include <memory>

// Empty when the reader takes the file; else what it reported.
inline QString DesignFileReadErrors(const QString& path)
{
  QString report;
  const std::unique_ptr<oDrawing> drawing(LoadDrawingFromBytes(path, ReadFileBytes(path), &report));
  if (drawing)
    return QString();
  return report.isEmpty() ? QStringLiteral("not readable") : report;
}

#define EXPECT_DESIGN_FILE_READS(path)                                                                                \
  EXPECT_EQ(DesignFileReadErrors(path), QString()) << (path).toStdString()
