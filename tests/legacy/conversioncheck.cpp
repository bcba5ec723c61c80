/*
 * Converts legacy drawings for the tests and checks that the resulting text is a sound design.
 * Convert passes the writer's bytes to ConvertBytes, which puts them in a file of the test's
 * folder and runs the converter in this process. CheckDesign then takes the text through xmllint,
 * the reader and the writer, stopping at the first failure.
 */
#include "conversioncheck.h"

#include "legacy/legacyconv.h"
#include "legacy/xmlvalues.h"

#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "model/parsexml.h"
#include "process_runner.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <memory>

void cConversionTest::SetUp()
{
  // The replaced names outlive a single conversion, so each test starts with none left from an
  // earlier one.
  Update60Functions::ReplacedNames().clear();
}

QString cConversionTest::Convert(const cLegacyFileWriter& writer, const QString& name)
{
  return ConvertBytes(writer.Bytes(), name);
}

QString cConversionTest::ConvertBytes(const QByteArray& bytes, const QString& name)
{
  const QString path = PathOf(name);
  {
    // The block closes the file, so its bytes are on disk before the converter opens it by path.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
      return QString();
  }
  QString text;
  QTextStream stream(&text);
  stream.setCodec("utf-8");
  report = QString();
  if (!ConvertLegacyDrawing(stream, path, report, false))
    return QString();
  stream.flush();
  return text;
}

QString cConversionTest::CheckDesign(const QString& text, const QString& name)
{
  const QString file = PathOf(QStringLiteral("checked-") + name);
  {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0)
      return QStringLiteral("cannot write ") + file;
  }
  const QString lint = XmlLintErrors(file);
  if (!lint.isEmpty())
    return QStringLiteral("xmllint: ") + lint;
  const auto read = [&](const QString& xml, QString& readerReport) {
    cXmlReadContext reader(xml);
    return std::unique_ptr<oDrawing>(ReadXmlRoot(reader, QString(), PathOf(QStringLiteral("new-") + name), cFileLocation(), &readerReport));
  };
  QString readerReport;
  std::unique_ptr<oDrawing> drawing = read(text, readerReport);
  // A drawing that was read with any remark in the report fails too.
  if (!drawing || !readerReport.isEmpty())
    return QStringLiteral("reader: ") + readerReport;
  const QString written = drawing->WriteString();
  QString secondReport;
  std::unique_ptr<oDrawing> again = read(written, secondReport);
  if (!again || !secondReport.isEmpty())
    return QStringLiteral("reader of the written text: ") + secondReport;
  // Compares the two written texts, not the converter's own text, which may differ in form from
  // what the writer produces.
  if (again->WriteString() != written)
    return QStringLiteral("the written text does not write itself again");
  return QString();
}

QString cConversionTest::Between(const QString& text, const QString& from, const QString& to)
{
  const int start = text.indexOf(from);
  if (start < 0)
    return QString();
  const int end = text.indexOf(to, start);
  // With from "[" and to "]", the text "x[ab]y" has start 1 and end 4, so 4 characters are taken:
  // "[ab]". The result is null if either is not found.
  return end < 0 ? QString() : text.mid(start, end - start + to.size());
}

cProcessResult cConversionTest::WriteConvertedOnCommandLine(const QString& path)
{
  cProcessOptions options;
  options.home = dir.filePath(QStringLiteral("home"));
  QDir().mkpath(options.home);
  options.workingDirectory = dir.path();
  options.environment.insert(QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS"), QString());
  return RunKelvo({QStringLiteral("-C"), QStringLiteral("WRITE @conv.brd; QUIT"), path}, options);
}
