// Small boards for the DSN export: a board document with the given libraries, elements,
// signals, plain objects and extra layers, its export written to a temporary folder and
// read back, and every export checked by the test reader of the format.
#pragma once

#include "checks/designrules.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "routing/export_dsn.h"

#include "../model/board_file.h"
#include "dsn_reader.h"
#include "message_answers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <vector>

namespace DsnFixture {

constexpr int32_t kMm = 320000;

struct tParts {
  QString libraries;
  QString elements;
  QString nets;
  QString plain;
  // <layer> lines added to the drawing's layers.
  QString layers;
  QString layerSetup = QStringLiteral("(1*16)");
};

inline QString BoardText(const tParts& parts)
{
  QString text = BoardFileTest::BoardDocument([&](const QString& empty) {
    QString body = empty;
    body.replace(QLatin1String("<plain>\n</plain>\n"), QStringLiteral("<plain>\n") + parts.plain + "</plain>\n");
    body.replace(QLatin1String("<libraries>\n</libraries>\n"),
                 QStringLiteral("<libraries>\n") + parts.libraries + "</libraries>\n");
    body.replace(QLatin1String("<elements>\n</elements>\n"),
                 QStringLiteral("<elements>\n") + parts.elements + "</elements>\n");
    body.replace(QLatin1String("<signals>\n</signals>\n"),
                 QStringLiteral("<signals>\n") + parts.nets + "</signals>\n");
    return body;
  });
  text.replace(QLatin1String("</layers>"), parts.layers + QStringLiteral("</layers>"));
  text.replace(QLatin1String("<param name=\"layerSetup\" value=\"(1*16)\"/>"),
               QStringLiteral("<param name=\"layerSetup\" value=\"%1\"/>").arg(parts.layerSetup));
  return text;
}

// One library "lib" holding the packages given as their XML.
inline QString Library(const QString& packages)
{
  return QStringLiteral("<library name=\"lib\">\n<packages>\n") + packages + "</packages>\n</library>\n";
}

struct tExport {
  QByteArray text;
  tDsnNameMap names;
};

struct tDsnBoard {
  cMessageAnswers answers;
  BoardFileTest::tLoadedBoard loaded;

  explicit tDsnBoard(const tParts& parts) : tDsnBoard(BoardText(parts)) {}
  explicit tDsnBoard(const QString& text) : loaded(BoardFileTest::LoadBoard(text))
  {
    EXPECT_TRUE(loaded.Board()) << loaded.report.toStdString();
  }
  oBoard* Board() const { return loaded.Board(); }
  oDrawing* Drawing() const { return loaded.drawing.get(); }
  cDesignRules& Rules() const { return *loaded.drawing->GetDesignRules(); }

  // The whole file, checked by the reader.
  tExport Export(const std::vector<ExtraVia>& extraVias = {}, const std::vector<VirtualPin>& virtualPins = {},
                 int sorted = 1) const
  {
    tExport result;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("temp.dsn"));
    cDsnExport(Board(), path, sorted, &result.names, extraVias, virtualPins).Write();
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    result.text = file.readAll();
    EXPECT_EQ(DsnReader::Check(result.text, Board(), result.names).join(QLatin1Char('\n')).toStdString(), "");
    return result;
  }
};

// The lines of the text that hold the fragment.
inline QByteArrayList LinesWith(const QByteArray& text, const QByteArray& fragment)
{
  QByteArrayList found;
  for (const QByteArray& line : text.split('\n'))
    if (line.contains(fragment))
      found << line;
  return found;
}

} // namespace DsnFixture
