// gerbv, an independent Gerber viewer, run on the files the writers produce.
#pragma once

#include "file_contents.h"

#include <QLatin1Char>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace output_test {

// gerbv's messages, except blank lines and its notes on the X2 attributes it does not know.
inline QString RunGerbv(const QString& gerbv, const QStringList& arguments)
{
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(gerbv, arguments);
  // A watchdog only: on a busy machine gerbv may take a minute to start.
  EXPECT_TRUE(process.waitForFinished(180000));
  QStringList messages;
  for (const QString& line : QString::fromLocal8Bit(process.readAll()).split(QLatin1Char('\n'))) {
    if (line.trimmed().isEmpty() || line.contains(QStringLiteral("Unknown RS-274X extension found %TF%")))
      continue;
    messages << line;
  }
  return messages.join(QLatin1Char('\n'));
}

// One flash of a file as gerbv read it, in millimetres.
struct tGerbvFlash {
  double x = 0;
  double y = 0;
  double diameter = 0;
};

// One draw (D01) of a file as gerbv read it, in millimetres: from the point before it
// to its own, with the diameter of the round aperture selected (0 for another shape); an arc
// counts by its ends.
struct tGerbvStroke {
  double x1 = 0;
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;
  double diameter = 0;
};

struct tGerbvRead {
  std::vector<tGerbvFlash> flashes;
  std::vector<tGerbvStroke> strokes;
};

// The flashes and draws of a drill or Gerber file as gerbv reads them: it writes what it
// read as RS-274X beside the file, and that is parsed, never its exit code, which says
// nothing about the file. Its messages go into messages.
inline tGerbvRead ReadGerbvExport(const QString& gerbv, const QString& path, QString* messages)
{
  const QString exported = path + QStringLiteral(".round.gbr");
  const QString said = RunGerbv(gerbv, {QStringLiteral("-x"), QStringLiteral("rs274x"), QStringLiteral("-o"),
                                        exported, path});
  if (messages)
    *messages = said;
  const QString text = QString::fromLatin1(ReadFileBytes(exported));
  // It writes inches with six decimals and round apertures with their diameter.
  const double mmPerUnit = text.contains(QStringLiteral("%MOMM*%")) ? 1e-6 : 25.4e-6;
  const double mmPerSize = text.contains(QStringLiteral("%MOMM*%")) ? 1 : 25.4;
  std::map<int, double> apertures;
  const QRegularExpression aperture(QStringLiteral("^%ADD(\\d+)C,([0-9.]+)"));
  const QRegularExpression select(QStringLiteral("D(\\d+)\\*$"));
  const QRegularExpression operation(QStringLiteral("X(-?\\d+)Y(-?\\d+)(?:I-?\\d+J-?\\d+)?D0([123])\\*$"));
  tGerbvRead read;
  double diameter = 0;
  double x = 0, y = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    QRegularExpressionMatch match = aperture.match(line);
    if (match.hasMatch()) {
      apertures[match.captured(1).toInt()] = match.captured(2).toDouble() * mmPerSize;
      continue;
    }
    match = operation.match(line);
    if (match.hasMatch()) {
      const double toX = match.captured(1).toDouble() * mmPerUnit;
      const double toY = match.captured(2).toDouble() * mmPerUnit;
      if (match.captured(3) == QLatin1String("3"))
        read.flashes.push_back({toX, toY, diameter});
      else if (match.captured(3) == QLatin1String("1"))
        read.strokes.push_back({x, y, toX, toY, diameter});
      x = toX;
      y = toY;
      continue;
    }
    match = select.match(line);
    if (line.startsWith(QStringLiteral("G54")) && match.hasMatch())
      diameter = apertures[match.captured(1).toInt()];
  }
  return read;
}

inline std::vector<tGerbvFlash> ReadGerbvFlashes(const QString& gerbv, const QString& path, QString* messages)
{
  return ReadGerbvExport(gerbv, path, messages).flashes;
}

// The draws of the round aperture of that diameter, in millimetres.
inline std::vector<tGerbvStroke> StrokesOfDiameter(const std::vector<tGerbvStroke>& strokes, double diameter)
{
  std::vector<tGerbvStroke> found;
  for (const tGerbvStroke& stroke : strokes)
    if (std::abs(stroke.diameter - diameter) < 0.0005)
      found.push_back(stroke);
  return found;
}

// The box around the ends of the strokes; an empty list gives left above right.
struct tGerbvBox {
  double left = 1e9, bottom = 1e9, right = -1e9, top = -1e9;
  // Whether the box lies within another box of the same four edges.
  template <class Box>
  bool Within(const Box& outer) const
  {
    return left >= outer.left && bottom >= outer.bottom && right <= outer.right && top <= outer.top;
  }
};

inline tGerbvBox BoxOf(const std::vector<tGerbvStroke>& strokes)
{
  tGerbvBox box;
  for (const tGerbvStroke& s : strokes) {
    box.left = std::min({box.left, s.x1, s.x2});
    box.right = std::max({box.right, s.x1, s.x2});
    box.bottom = std::min({box.bottom, s.y1, s.y2});
    box.top = std::max({box.top, s.y1, s.y2});
  }
  return box;
}

} // namespace output_test
