// gerbv, an independent Gerber viewer, run on the files the writers produce.
#pragma once

#include "file_contents.h"

#include <QLatin1Char>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace output_test {

// gerbv's messages, except blank lines and its notes on the X2 attributes it does not know.
inline QString RunGerbv(const QString& gerbv, const QStringList& arguments)
{
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(gerbv, arguments);
  EXPECT_TRUE(process.waitForFinished(60000));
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

// The flashes of a drill or Gerber file as gerbv reads them: it writes what it read
// as RS-274X beside the file, and that is parsed, never its exit code, which says
// nothing about the file. Its messages go into messages.
inline std::vector<tGerbvFlash> ReadGerbvFlashes(const QString& gerbv, const QString& path, QString* messages)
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
  const QRegularExpression flash(QStringLiteral("X(-?\\d+)Y(-?\\d+)D03\\*$"));
  std::vector<tGerbvFlash> flashes;
  double diameter = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    QRegularExpressionMatch match = aperture.match(line);
    if (match.hasMatch()) {
      apertures[match.captured(1).toInt()] = match.captured(2).toDouble() * mmPerSize;
      continue;
    }
    match = flash.match(line);
    if (match.hasMatch()) {
      flashes.push_back({match.captured(1).toDouble() * mmPerUnit, match.captured(2).toDouble() * mmPerUnit, diameter});
      continue;
    }
    match = select.match(line);
    if (line.startsWith(QStringLiteral("G54")) && match.hasMatch())
      diameter = apertures[match.captured(1).toInt()];
  }
  return flashes;
}

} // namespace output_test
