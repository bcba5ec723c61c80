// Board files in the tests: a new board drawing's document with the inside of
// <board> replaced, loading such a text, and the top-level tags of <board>.
#pragma once

#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/parsexml.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace BoardFileTest {

// A new board drawing's file with the inside of <board> replaced by the text given;
// the design rules of the new drawing stay.
inline QString BoardDocument(const std::function<QString(const QString& inside)>& body)
{
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("b"), emBoard);
  const QString text = drawing.WriteString();
  const int start = text.indexOf(QLatin1String("<board>\n")) + 8;
  const int end = text.indexOf(QLatin1String("</board>"));
  return text.left(start) + body(text.mid(start, end - start)) + text.mid(end);
}

struct tLoadedBoard {
  std::unique_ptr<oDrawing> drawing;
  QString report;
  oBoard* Board() const { return drawing ? drawing->GetBoard() : nullptr; }
};

inline tLoadedBoard LoadBoard(const QString& text)
{
  tLoadedBoard loaded;
  loaded.drawing.reset(LoadDrawingFromXml(QStringLiteral("t.brd"), text, &loaded.report));
  return loaded;
}

// The top-level tags of <board> as written.
inline QStringList BoardChildTags(const QString& text)
{
  QStringList tags;
  int depth = 0;
  const int start = text.indexOf(QLatin1String("<board>"));
  const int end = text.indexOf(QLatin1String("</board>"));
  cXmlReadContext reader(text.mid(start, end - start + 8));
  reader.readNextStartElement();
  while (!reader.atEnd()) {
    const auto token = reader.readNext();
    if (token == QXmlStreamReader::StartElement && depth++ == 0)
      tags << reader.name().toString();
    else if (token == QXmlStreamReader::EndElement)
      --depth;
  }
  return tags;
}

} // namespace BoardFileTest
