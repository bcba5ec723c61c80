/*
 * Checks the quick scan against the stream reader at two levels. For tokens, both readers' output
 * is turned into lists of lines in one common form, which are then compared line by line. For
 * loading, the same bytes are read twice, with the quick scan switched on and then off, and the
 * reports and the written drawings are compared. An empty string means that no difference was
 * found, anything else describes the first one.
 */
#include "quick_scan_check.h"

#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "model/parsexml.h"
#include "model/xmlquickscan.h"

#include <QStringList>
#include <QXmlStreamReader>

#include <memory>

namespace {

// One line per token; the characters between two other tokens as one.
QStringList StreamReaderTokens(const QByteArray& bytes, QString& error)
{
  QXmlStreamReader reader(bytes);
  QStringList tokens;
  QString characters;
  bool inCharacters = false;
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    // The two readers may cut the same text at different places, so pieces are gathered until
    // another token comes: "a" and "b" give the same line, Characters [ab], as "ab" in one piece.
    if (token == QXmlStreamReader::Characters) {
      characters += reader.text();
      // Kept apart from the text, so that a run of empty text still gives a line.
      inCharacters = true;
      continue;
    }
    if (inCharacters)
      tokens << QStringLiteral("Characters [%1]").arg(characters);
    inCharacters = false;
    characters.clear();
    QString line = reader.tokenString();
    if (token == QXmlStreamReader::StartElement || token == QXmlStreamReader::EndElement)
      line += QStringLiteral(" <%1>").arg(reader.name().toString());
    for (const QXmlStreamAttribute& attribute : reader.attributes())
      line += QStringLiteral(" %1=[%2]").arg(attribute.qualifiedName().toString(), attribute.value().toString());
    // An error leaves no line in the list; the caller learns of it through error.
    if (token != QXmlStreamReader::Invalid)
      tokens << line;
  }
  error = reader.hasError() ? reader.errorString() : QString();
  return tokens;
}

QStringList QuickScanTokens(const QByteArray& bytes, bool& gaveUp)
{
  cXmlQuickScan scan(bytes);
  QStringList tokens;
  QString characters;
  bool inCharacters = false;
  while (!scan.AtEnd()) {
    const QXmlStreamReader::TokenType token = scan.Next();
    if (token == QXmlStreamReader::Characters) {
      characters += scan.Text();
      inCharacters = true;
      continue;
    }
    if (inCharacters)
      tokens << QStringLiteral("Characters [%1]").arg(characters);
    inCharacters = false;
    characters.clear();
    // Ends the loop without a line. Text gathered before it has already been added, and GaveUp is
    // asked below.
    if (token == QXmlStreamReader::Invalid)
      break;
    QString line;
    // The words must match what tokenString() returns for the stream reader, or equal tokens would
    // count as different.
    switch (token) {
    case QXmlStreamReader::StartDocument:
      line = QStringLiteral("StartDocument");
      break;
    case QXmlStreamReader::EndDocument:
      line = QStringLiteral("EndDocument");
      break;
    case QXmlStreamReader::DTD:
      line = QStringLiteral("DTD");
      break;
    case QXmlStreamReader::StartElement:
      line = QStringLiteral("StartElement <%1>").arg(scan.Name());
      break;
    case QXmlStreamReader::EndElement:
      line = QStringLiteral("EndElement <%1>").arg(scan.Name());
      break;
    default:
      // No line of the stream reader's list looks like this, so a token of another type shows up
      // as a difference.
      line = QStringLiteral("unexpected token %1").arg(int(token));
      break;
    }
    for (int i = 0; i < scan.AttributeCount(); ++i)
      line += QStringLiteral(" %1=[%2]").arg(scan.Attribute(i).name, scan.Attribute(i).value);
    tokens << line;
  }
  gaveUp = scan.GaveUp();
  return tokens;
}

} // namespace

QString CompareQuickScanTokens(const QByteArray& bytes, bool* scanned)
{
  bool gaveUp = false;
  const QStringList quick = QuickScanTokens(bytes, gaveUp);
  if (scanned)
    *scanned = !gaveUp;
  // A scan that gave up has nothing to prove and counts as agreement. A caller that needs to know
  // whether a comparison took place has to look at scanned.
  if (gaveUp)
    return QString();
  QString error;
  const QStringList stream = StreamReaderTokens(bytes, error);
  if (!error.isEmpty())
    return QStringLiteral("the quick scan read what the stream reader refuses: %1").arg(error);
  // Compares the common part first, so that a differing token is named before a mere difference in
  // number: with 3 and 4 tokens, 0 to 2 are compared here and the count only afterwards.
  for (int i = 0; i < std::min(quick.size(), stream.size()); ++i)
    if (quick[i] != stream[i])
      return QStringLiteral("token %1: the quick scan gave \"%2\", the stream reader \"%3\"").arg(i).arg(quick[i], stream[i]);
  if (quick.size() != stream.size())
    return QStringLiteral("the quick scan gave %1 tokens, the stream reader %2").arg(quick.size()).arg(stream.size());
  return QString();
}

QString CompareQuickScanLoad(const QByteArray& bytes)
{
  // The switch outlives this call, so its earlier value is kept and put back before the first
  // return below.
  const bool was = cXmlReadContext::QuickScanning();
  QString quickReport, streamReport;
  cXmlReadContext::SetQuickScanning(true);
  const std::unique_ptr<oDrawing> quick(LoadDrawingFromBytes(QStringLiteral("t.brd"), bytes, &quickReport));
  cXmlReadContext::SetQuickScanning(false);
  const std::unique_ptr<oDrawing> stream(LoadDrawingFromBytes(QStringLiteral("t.brd"), bytes, &streamReport));
  cXmlReadContext::SetQuickScanning(was);
  if (quickReport != streamReport)
    return QStringLiteral("the reports differ:\n%1\nagainst the stream reader's:\n%2").arg(quickReport, streamReport);
  if (bool(quick) != bool(stream))
    return QStringLiteral("with the quick scan the file %1, with the stream reader alone it %2")
        .arg(QLatin1String(quick ? "reads" : "does not read"), QLatin1String(stream ? "reads" : "does not"));
  // Both drawings exist or neither does at this point, so testing one is enough. Two failed loads
  // with the same report count as agreement.
  if (quick && quick->WriteString() != stream->WriteString())
    return QStringLiteral("the drawings read write differently");
  return QString();
}
