// What every converted older drawing must stand: xmllint finds nothing in its text,
// the design-file readers read it without a warning, and the drawing they make
// writes a text that reads back and writes itself again unchanged.
#pragma once

#include "legacyfilewriter.h"

#include "message_answers.h"
#include "process_runner.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class cConversionTest : public ::testing::Test {
protected:
  void SetUp() override;

  QString PathOf(const QString& name) const { return dir.filePath(name); }
  // The converted text of the file written under name, the null text when the
  // converter refused; the update report in report.
  QString Convert(const cLegacyFileWriter& writer, const QString& name);
  // The same for a file of these bytes.
  QString ConvertBytes(const QByteArray& bytes, const QString& name);
  // Empty when text passes every check, otherwise what failed. name gives the kind of
  // drawing by its extension.
  QString CheckDesign(const QString& text, const QString& name);
  // The text from the first start of from up to and including the end of to.
  static QString Between(const QString& text, const QString& from, const QString& to);
  // `kelvo -C "WRITE @conv.brd; QUIT"` on the file at path, with a home of its own in the
  // test's folder, which is also the run's working folder.
  cProcessResult WriteConvertedOnCommandLine(const QString& path);

  QTemporaryDir dir;
  cMessageAnswers messages;
  QString report;
};
